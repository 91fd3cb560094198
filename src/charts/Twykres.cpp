// One recorded run in the standard chart: its samples, ranges, colour and line.
#include "charts/Twykres.h"

#include "charts/ChartLabels.h"
#include "charts/ChartMath.h"
#include "charts/RunLinePainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>

// Holds one series as two parallel vectors, times and values, and draws its line and its value
// axis from them. After ResetView, Draw does nothing until AutoRange has run, so AutoRange belongs
// after the last AddSample of a load. AutoRange changes only the data range; the range shown,
// which Draw and DrawAxis use, is set separately through SetRange. Draw leaves the line to
// PaintRunLine, keeps the index it returns and passes the sample's texts to the callback.
// FindSample works on the samples alone and needs no earlier drawing.
TWykres::TWykres(bool left) : FLeft(left), FColor(0, 255, 0) {
    Clear();
}

TWykres::~TWykres() {
    FOnCursor = nullptr;
}

void TWykres::SetName(const QString& name) {
    FName = name;
}

float TWykres::FirstTime() const {
    return FTimes.empty() ? 0.0f : static_cast<float>(FTimes.front()) * 0.1f;
}

float TWykres::LastTime() const {
    return FTimes.empty() ? 0.0f : static_cast<float>(FTimes.back()) * 0.1f;
}

void TWykres::SetCzasPrzerwy(float seconds) {
    // The comparison with 0 is false for NaN as well, so NaN is ignored like a negative time.
    if (seconds >= 0 && seconds != FCzasPrzerwy)
        FCzasPrzerwy = seconds;
}

int TWykres::AddSample(int tenths, double value) {
    // Refused before either vector grows, so FTimes and FValues keep the same length and share
    // their indexes.
    if (!std::isfinite(value))
        return -1;
    FTimes.push_back(tenths);
    FValues.push_back(value);
    if (FTimes.size() == 1) {
        // The first sample replaces the 0 left by Clear; otherwise the values 40 and 50 would give
        // the range 0 .. 50.
        FMin = FMax = value;
    } else {
        FMin = std::min(FMin, value);
        FMax = std::max(FMax, value);
    }
    FMid = FMin + (FMax - FMin) * 0.5;
    return Count() - 1;
}

// The gap time goes back to 0 too, so it has to be set again after this. Name, colour, callback
// and the pending state stay.
void TWykres::Clear() {
    FMarked = -1;
    FTimes.clear();
    FValues.clear();
    FMin = FMax = FMid = 0;
    FLow = -1;
    FHigh = 1;
    FCzasPrzerwy = 0;
}

void TWykres::ResetView() {
    FRangePending = true;
    FFirstIndex = 0;
}

void TWykres::AutoRange() {
    // The values 0 .. 200 get a margin of 2 and become -2 .. 202; the single value 5 becomes 4 ..
    // 6. The widened bounds overwrite the data range, so a second call would widen them again.
    double margin = FMin != FMax ? (FMax - FMin) * 0.01 : 1.0;
    // A single value beyond 2^53 does not move by 1: widen it by a part of
    // itself, so that the range still has a height.
    if (FMin == FMax && FMin - margin == FMin)
        margin = std::fabs(FMin) * 0.01;
    FMin -= margin;
    FMax += margin;
    FMid = FMin + (FMax - FMin) * 0.5;
    FRangePending = false;
}

void TWykres::SetRange(double low, double high) {
    // Infinite bounds need their own test, as they can pass low < high. DrawAxis divides by FHigh
    // - FLow and relies on this check for a finite low below a finite high.
    if (!std::isfinite(low) || !std::isfinite(high) || !(low < high))
        return;
    if (low == FLow && high == FHigh)
        return;
    FLow = low;
    FHigh = high;
}

int TWykres::Draw(QPainter& painter, const QRect& rect, double startTenths, double endTenths,
                  double cursorTenths) {
    // Leaves FMarked as the last drawing set it and does not run the callback.
    if (FRangePending || FTimes.empty())
        return -1;
    painter.save();
    QPen pen(FColor);
    pen.setCosmetic(true);
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    RunLineView view;
    view.rect = rect;
    view.startTenths = startTenths;
    view.endTenths = endTenths;
    view.low = FLow;
    view.high = FHigh;
    view.cursorTenths = cursorTenths;
    view.breakSeconds = FCzasPrzerwy;
    const int marked = PaintRunLine(painter, RunLineSamples{FTimes, FValues}, view, FFirstIndex);
    painter.restore();
    // Stored before the callback runs, so that Marked() already gives the new sample inside it.
    FMarked = marked;

    QString time;
    QString value;
    if (marked >= 0) {
        time = FormatSampleValue(QStringLiteral("0.0"), FTimes[marked] / 10.0);
        value = FormatSampleValue(SampleValuePicture(FValues[marked]), FValues[marked]);
    }
    // Called after each drawing, with two empty texts when no sample is marked, so that a read-out
    // can be emptied.
    if (FOnCursor)
        FOnCursor(this, time, value);
    return marked;
}

void TWykres::DrawAxis(QPainter& painter, const QRect& rect) const {
    const int h = rect.height();
    const int w = rect.width();
    const QFontMetrics metrics = painter.fontMetrics();
    const int th = metrics.height();
    // Asks for about one labelled tick per three text heights, and at least two: a height of 300
    // with 15-pixel text gives 6.
    const int count = std::max(2, h / std::max(1, 3 * th));
    const AxisTicks ticks = ValueAxisTicks(FLow, FHigh, count);
    const ChartTextWidth width = [&metrics](const QString& text) {
        return metrics.horizontalAdvance(text);
    };

    // The colour marker at the outer corner and the name along the outer
    // edge from it; the labels keep clear of both.
    const QRect marker = FLeft ? QRect(3, h - 1 - th, th, th) : QRect(w - 4 - th, 0, th, th);
    const int nameRoom = FLeft ? h - 3 - th : h - th - 2;
    const QString name = metrics.elidedText(FName, Qt::ElideRight, std::max(nameRoom, 0));
    const int nameLength = width(name);
    const QRect nameRect = FLeft ? QRect(3, h - 3 - th - nameLength, th, nameLength)
                                 : QRect(w - 4 - th, th + 2, th, nameLength);
    const int gap = std::max(2, width(QStringLiteral(" ")));
    ChartTextPlacer placer(QRect(0, 0, w, h), gap);
    // One pixel more to the right and below, because drawRect's outline reaches past the rectangle
    // there.
    placer.Take(marker.adjusted(0, 0, 1, 1));
    if (!name.isEmpty())
        placer.Take(nameRect);
    // Labels end two pixels from their tick, so that on the right axis the
    // tick is not read as a minus sign; beside the name they have the
    // room up to it.
    const int room = w - 10;
    // The width left between the name and the label's end at the tick side, less one gap. On the
    // left axis with w = 80, th = 15 and gap = 4 that is 70 - 17 - 1 - 4 = 48.
    const int besideName = FLeft ? room - nameRect.right() - 1 - gap : nameRect.left() - 10 - gap;
    const int decimals = PictureDecimals(ticks.picture);
    const auto labelAt = [&](const QString& label, int y) {
        const int labelWidth = width(label);
        const int left = FLeft ? w - 10 - labelWidth : 10;
        // The inner max keeps the upper limit from falling below 0 in a strip lower than one text
        // line, which std::clamp does not allow.
        const int top = std::clamp(y - th / 2, 0, std::max(h - th, 0));
        return QRect(left, top, labelWidth, th);
    };

    painter.save();
    painter.translate(rect.topLeft());
    const QColor ink = painter.pen().color();
    const double perUnit = h / (FHigh - FLow);
    const auto row = [&](double v) {
        // Rows count downwards, so the value is measured up from the bottom: with 0 .. 100 shown
        // over 200 pixels, 25 lands on row 150.
        return h == 0 ? RoundToInt((v - FLow) * perUnit) : RoundToInt(h - (v - FLow) * perUnit);
    };
    const int majors = ticks.majorCount();
    for (int k = 0; k < majors; ++k) {
        for (int j = 0; j < 10; ++j) {
            const double v = ticks.tick(k, j);
            const int y = row(v);
            if (y < -th || y > h + th)
                continue;
            const int length = j == 0 ? 8 : (j == 5 ? 5 : 3);
            if (FLeft)
                painter.drawLine(w - 1, y, w - length, y);
            else
                painter.drawLine(0, y, length - 1, y);
            if (j != 0 || y < 0 || y > h)
                continue;
            QString label = FitChartNumber(v, decimals, false, room, width);
            QRect place = labelAt(label, y);
            if (!placer.Free(place)) {
                // Second try with a shorter text that fits beside the name; if that place is taken
                // too, the tick stays without a label.
                label = FitChartNumber(v, decimals, false, besideName, width);
                place = labelAt(label, y);
            }
            if (!placer.Free(place))
                continue;
            placer.Take(place);
            painter.drawText(QPoint(place.left(), place.top() + metrics.ascent()), label);
        }
    }

    painter.setBrush(FColor);
    painter.drawRect(marker);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(ink);
    if (FLeft) {
        // After the turn the text's x axis runs up the strip on the left axis and down it on the
        // right, so the name fills the nameRect reserved above.
        painter.translate(3, h - 3 - th);
        painter.rotate(-90);
    } else {
        painter.translate(w - 4, th + 2);
        painter.rotate(90);
    }
    painter.drawText(QPoint(0, metrics.ascent()), name);
    painter.restore();
}

int TWykres::FindSample(int start, bool below, double threshold, bool backward, int& tenths) const {
    const int n = Count();
    if (n == 0)
        return -1;
    // A start that is no sample of this series begins a new round.
    if (start < 0 || start >= n)
        start = -1;
    int index = start;
    // Sets where the round ends, while index stays -1 so that the first step lands on sample 0, or
    // on the last one when backward.
    if (start < 0)
        start = backward ? 0 : n - 1;
    for (int step = 0; step < n; ++step) {
        index = backward ? (index <= 0 ? n - 1 : index - 1) : (index >= n - 1 ? 0 : index + 1);
        const double v = FValues[index];
        if (below ? v < threshold : v > threshold) {
            tenths = FTimes[index];
            return index;
        }
        // The start sample is tested last: from 3 of 5 samples the forward order is 4, 0, 1, 2, 3.
        // It is therefore found again when no other sample matches.
        if (index == start)
            break;
    }
    return -1;
}
