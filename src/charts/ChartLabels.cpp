// The charts' labels and read-outs, placed where they are read whole.
#include "charts/ChartLabels.h"

#include "charts/ChartMath.h"
#include "core/Myutils.h"

#include <algorithm>
#include <cmath>

namespace {

// The decimals become zeros of a picture, so 2 gives "0.00", and FormatValue does the rounding;
// `trim` only adds its flag for dropping trailing zeros.
QString fixedForm(double value, int decimals, bool trim) {
    QString picture = QStringLiteral("0");
    if (decimals > 0)
        picture += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return Myutils::FormatValue(picture, trim ? Myutils::kRemoveTrailingZeros : 0, value);
}

// "1.5E+38": the mantissa's trailing zeros dropped, the regional separator.
QString powerForm(double value, int decimals) {
    QString text = QString::number(value, 'E', decimals);
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    qsizetype end = e;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0 && point < e) {
        while (end > point + 1 && text[end - 1] == QLatin1Char('0'))
            --end;
        // With no decimal left the point goes too: "2.000E+05" becomes "2E+05", not "2.E+05".
        if (end == point + 1)
            end = point;
        text.remove(end, e - end);
        if (end > point)
            text.replace(point, 1, Myutils::DecimalSeparator());
    }
    return text;
}

// Leading zeros do not count, zeros after the first other digit do: "0.05" has 1, "12.50" has 4,
// and a zero value has none.
int significantDigits(const QString& text) {
    int digits = 0;
    bool leading = true;
    for (const QChar c : text) {
        if (!c.isDigit())
            continue;
        if (leading && c == QLatin1Char('0'))
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

} // namespace

int PictureDecimals(const QString& picture) {
    const qsizetype point = picture.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : static_cast<int>(picture.size() - point - 1);
}

QString FitChartNumber(double value, int decimals, bool trim, int room,
                       const ChartTextWidth& widthOf) {
    decimals = std::clamp(decimals, 0, Myutils::kMaxDecimals);
    const auto fits = [&](const QString& text) { return widthOf(text) <= room; };
    const QString full = fixedForm(value, decimals, trim);
    // Infinities and NaN have no shorter form and are returned even when they are too wide.
    if (fits(full) || !std::isfinite(value))
        return full;
    const QString exact = fixedForm(value, decimals, true);
    for (int d = decimals - 1; d >= 0; --d) {
        const QString shorter = fixedForm(value, d, trim);
        // Lossless means that only zeros were dropped: 0.50 may become 0.5 with a single digit
        // left, while 12.34 may become 12.3 but not 12, so the loop ends there and powers of ten
        // take over.
        const bool lossless = fixedForm(value, d, true) == exact;
        if (!lossless && significantDigits(shorter) < 3)
            break;
        if (fits(shorter))
            return shorter;
    }
    QString shortest;
    for (int d = 6; d >= 0; --d) {
        shortest = powerForm(value, d);
        if (fits(shortest))
            break;
    }
    return shortest;
}

QString FitSampleValue(double value, int room, const ChartTextWidth& widthOf) {
    return FitChartNumber(value, PictureDecimals(SampleValuePicture(value)), true, room, widthOf);
}

ChartTextPlacer::ChartTextPlacer(const QRect& bounds, int gap) : m_bounds(bounds), m_gap(gap) {}

bool ChartTextPlacer::Free(const QRect& rect) const {
    if (!m_bounds.contains(rect))
        return false;
    // Only the sides are widened, so texts on neighbouring rows may touch. With a gap of 4, a text
    // ending at pixel 9 leaves the next one free from pixel 14 on.
    const QRect spaced = rect.adjusted(-m_gap, 0, m_gap, 0);
    return std::none_of(m_taken.begin(), m_taken.end(),
                        [&spaced](const QRect& taken) { return spaced.intersects(taken); });
}

void ChartTextPlacer::Take(const QRect& rect) {
    m_taken.push_back(rect);
}

int ChartTextPlacer::TakeFirstFree(const std::vector<QRect>& candidates) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (Free(candidates[i])) {
            Take(candidates[i]);
            return static_cast<int>(i);
        }
    }
    return -1;
}

QRect ChartTextPlacer::Inside(const QRect& rect) const {
    QRect moved = rect;
    // The lower bound is applied last, so a text larger than the chart starts at its left and top
    // edge and runs over the other side. right() is the last pixel inside, hence the + 1: in a
    // chart of pixels 0 to 99 a text 30 wide starts at 70 at the latest.
    moved.moveLeft(
        std::max(m_bounds.left(), std::min(rect.left(), m_bounds.right() + 1 - rect.width())));
    moved.moveTop(
        std::max(m_bounds.top(), std::min(rect.top(), m_bounds.bottom() + 1 - rect.height())));
    return moved;
}
