// One listed run of a document: its number, its value range and its names.
#include "charts/Tprzebieginfo.h"

#include "platform/CodePage.h"

#include <cmath>

// Prepares a run's unit text and value range for the charts. Both the constructor and TakeRange
// store raw bounds and then call widen, so the margin is added once for each range taken.
QString CleanRunUnit(const QString& unit) {
    if (unit.isEmpty())
        return unit;
    QString text = unit;
    if (text.startsWith(QLatin1Char('[')))
        text[0] = QLatin1Char(' ');
    if (text.endsWith(QLatin1Char(']')))
        text[text.size() - 1] = QLatin1Char(' ');
    return trimAnsi(text);
}

TPrzebiegInfo::TPrzebiegInfo(int runNumber, int address, double minimum, double maximum,
                             const QString& description, const QString& shortName,
                             const QString& unit)
    : RunNumber(runNumber), Address(address), Minimum(minimum), Maximum(maximum),
      Description(description), ShortName(shortName), Unit(CleanRunUnit(unit)) {
    widen();
}

void TPrzebiegInfo::TakeRange(double minimum, double maximum) {
    Minimum = minimum;
    Maximum = maximum;
    widen();
}

void TPrzebiegInfo::widen() {
    if (Maximum != Minimum) {
        const double d = (Maximum - Minimum) * 0.1;
        Maximum += d;
        Minimum -= d;
    } else if (Maximum != 0) {
        // The absolute value keeps Minimum below Maximum for negative values too: -50 gives d = 5
        // and the range -55 .. -45.
        const double d = std::fabs(Maximum * 0.1);
        Maximum += d;
        Minimum -= d;
    } else {
        Minimum = -1.0;
        Maximum = 1.0;
    }
}
