#pragma once

#include <QPointer>
#include <QString>

class TFormWykres;

// One listed run of a recorded-run document, as the run list and the charts
// use it: its number, where it came from, the range of its values and the
// texts that name it.
class TPrzebiegInfo {
public:
    // The range is widened so that a chart never draws the extremes on its
    // border: by a tenth of the span, by a tenth of the value when both
    // bounds are one value, to -1 .. 1 when both are 0. A unit stored in
    // square brackets loses them ("[km/h]" becomes "km/h").
    TPrzebiegInfo(int runNumber, int address, double minimum, double maximum,
                  const QString& description, const QString& shortName, const QString& unit);

    // The run's extended chart window while one is open; the run list owns
    // it.
    QPointer<TFormWykres> Window;
    int RunNumber = 0;
    // The control module's address, -1 when the run names none.
    int Address = -1;
    double Minimum = 0;
    double Maximum = 0;
    QString Description;
    QString ShortName;
    QString Unit;
    // Whether the document holds the run's range; integer runs are stored
    // without one.
    bool BoundsStored = true;

    // Takes the range of the run's samples in place of a missing stored
    // one, widened as a stored range is.
    void TakeRange(double minimum, double maximum);

private:
    void widen();
};

// A unit as the charts show it: a first "[" and a last "]" become blanks,
// and the text is trimmed.
QString CleanRunUnit(const QString& unit);
