#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

class QPainter;
class QRect;

// One recorded run in the standard chart: its samples, the range of their
// values and the range shown, the gap time above which its line is broken,
// its colour and its name. It draws its line into the plot and its own value
// axis (ticks, labels, a colour marker and its name written upwards or
// downwards) into the strip beside the plot, and finds the next sample above
// or below a value.
//
// Times are tenths of a second since the recording began.
class TWykres {
public:
    // The sample nearest the cursor as the read-out shows it: its time and
    // its value; two empty texts when no sample is near the cursor.
    using CursorEvent =
        std::function<void(TWykres* sender, const QString& time, const QString& value)>;

    // A series for the left value axis, or for the right one. It is green
    // and empty, joins every sample and has no callback.
    explicit TWykres(bool left);
    ~TWykres();
    TWykres(const TWykres&) = delete;
    TWykres& operator=(const TWykres&) = delete;

    bool IsLeft() const { return FLeft; }
    void SetName(const QString& name);
    const QString& Name() const { return FName; }
    QColor Color() const { return FColor; }
    void SetColor(const QColor& color) { FColor = color; }

    int Count() const { return static_cast<int>(FTimes.size()); }
    // The time of the first and of the last sample in seconds; 0 without
    // samples.
    float FirstTime() const;
    float LastTime() const;
    int FirstTenth() const { return FTimes.empty() ? 0 : FTimes.front(); }
    int LastTenth() const { return FTimes.empty() ? 0 : FTimes.back(); }
    int TenthAt(int index) const { return FTimes[index]; }
    double ValueAt(int index) const { return FValues[index]; }

    // Samples at least this far apart are not joined; 0 joins all. A
    // negative time is ignored.
    void SetCzasPrzerwy(float seconds);
    float CzasPrzerwy() const { return FCzasPrzerwy; }

    // Appends a sample and widens the data range by it; returns its index.
    // A value that is no number (a single's NaN or infinity) cannot be drawn
    // and is not taken: the result is then -1.
    int AddSample(int tenths, double value);
    // No samples, the data range 0, the range shown -1 .. 1, gap time 0.
    void Clear();
    // Nothing is drawn until AutoRange has set the range for the new data.
    void ResetView();
    // Widens the data range by a hundredth of it (by 1 when it is a single
    // value) and ends ResetView.
    void AutoRange();
    bool RangePending() const { return FRangePending; }
    // The range shown; a range that is not from low to a higher high is
    // refused.
    void SetRange(double low, double high);

    // The data range (after AutoRange, widened) and its middle.
    double Min() const { return FMin; }
    double Max() const { return FMax; }
    double Mid() const { return FMid; }
    // The range shown.
    double Low() const { return FLow; }
    double High() const { return FHigh; }

    void SetOnCursor(CursorEvent event) { FOnCursor = std::move(event); }

    // Draws the line over `rect` for the times from start to end, marks the
    // sample nearest the cursor time and reports it through the callback.
    // Returns the marked sample's index, -1 for none. Nothing is drawn (and
    // nothing reported) before AutoRange or without samples.
    int Draw(QPainter& painter, const QRect& rect, double startTenths, double endTenths,
             double cursorTenths);
    // The sample the last drawing marked (while its callback runs too); -1
    // for none.
    int Marked() const { return FMarked; }
    // Draws the value axis of the range shown over `rect`, in the painter's
    // pen and font: on the left axis ticks and labels at the right edge,
    // the colour marker at the bottom left and the name upwards; on the
    // right axis mirrored, the name downwards. Every text is whole inside
    // the strip: a label is held inside at the top and the bottom, written
    // shorter where it is too wide, kept clear of the name and left out
    // where it would run into another; a name longer than the strip ends in
    // an ellipsis.
    void DrawAxis(QPainter& painter, const QRect& rect) const;

    // The next sample after `start` (before it when backward, wrapping at
    // the ends) whose value is below the threshold (or above it); its index
    // and its time, or -1 after one round without a match. A start of -1
    // (or one outside the samples) begins at the first sample (the last
    // when backward).
    int FindSample(int start, bool below, double threshold, bool backward, int& tenths) const;

private:
    bool FLeft;
    bool FRangePending = false;
    std::vector<int> FTimes;
    std::vector<double> FValues;
    double FMin = 0;
    double FMax = 0;
    double FMid = 0;
    double FLow = -1;
    double FHigh = 1;
    float FCzasPrzerwy = 0;
    int FFirstIndex = 0;
    int FMarked = -1;
    QColor FColor;
    QString FName;
    CursorEvent FOnCursor;
};
