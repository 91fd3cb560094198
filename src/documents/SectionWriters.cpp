// Writers of a measurement document's sections.
#include "documents/SectionWriters.h"

#include "core/MessageTable.h"
#include "documents/DocumentKeys.h"
#include "documents/DocumentValues.h"
#include "documents/MeasurementDocument.h"
#include "platform/CodePage.h"

#include <cmath>
#include <utility>

namespace {

using KeyValue = std::pair<QString, QString>;

void append(MeasurementDocument* doc, const QString& k, const QString& value) {
    doc->add(KeyLine(k, value));
}

void append(MeasurementDocument* doc, const QString& k, int value) {
    append(doc, k, QString::number(value));
}

// Removes the section line (any letter case) and the first line of each of
// the section's keys wherever it stands, then appends the section anew.
void replaceSection(MeasurementDocument* doc, const QString& section,
                    std::initializer_list<QString> sectionKeys,
                    std::initializer_list<KeyValue> lines) {
    // The section line is built once and serves both for finding the old line and for writing the
    // new one.
    const QString sectionLine = QLatin1Char('[') + section + QLatin1Char(']');
    if (doc->count() > 0) {
        for (int i = 0; i < doc->count(); ++i) {
            if (doc->at(i).compare(sectionLine, Qt::CaseInsensitive) == 0) {
                doc->removeAt(i);
                // Stopping after one removal also keeps the index valid, since the following lines
                // have just moved up by one.
                break;
            }
        }
        // The keys are looked up one by one in the whole document, not only below the section
        // line, so the caller has to name every key the section may hold.
        for (const QString& k : sectionKeys) {
            const int i = doc->indexOfKey(k);
            if (i >= 0)
                doc->removeAt(i);
        }
    }
    // The section always lands at the end of the document, even if it stood earlier, with its
    // lines in the order given.
    doc->add(sectionLine);
    for (const KeyValue& line : lines)
        append(doc, line.first, line.second);
}

} // namespace

void WritePropertiesSection(MeasurementDocument* doc, const DocumentProperties& properties) {
    if (!doc)
        return;
    const DocumentProperties& p = properties;
    using namespace keys;
    // The first list says what is removed, the second what is written. A key added to the second
    // list alone would leave its old line behind at each rewrite. Empty properties are written
    // too.
    replaceSection(doc, section::Properties,
                   {PropName, PropDate, PropTime, PropRegistration, PropManufacturer, PropCar,
                    PropEngine, PropVin, PropVinHash, PropMileage, PropDescription},
                   {{PropName, p.name},
                    {PropDate, p.date},
                    {PropTime, p.time},
                    {PropRegistration, p.registration},
                    {PropManufacturer, p.manufacturer},
                    {PropCar, p.car},
                    {PropEngine, p.engine},
                    {PropVin, p.vin},
                    {PropVinHash, p.vinHash},
                    {PropMileage, p.mileage},
                    {PropDescription, p.description}});
}

void WriteDeviceSection(MeasurementDocument* doc, const QString& name, const QString& version,
                        const QString& programVersion, const QString& productionDate,
                        const QString& itsCertificate, const QString& serialNumber) {
    if (!doc)
        return;
    using namespace keys;
    // The list of new lines is empty because three of the lines depend on their values and follow
    // below. All six keys are still named for removal, so an old version, certificate or serial
    // number disappears when the new one is empty.
    replaceSection(doc, section::Device,
                   {DeviceName, DeviceVersion, DeviceProgramVersion, DeviceProductionDate,
                    DeviceCertificate, DeviceSerial},
                   {});
    append(doc, keys::DeviceName, name);
    if (!version.isEmpty())
        append(doc, keys::DeviceVersion, version);
    append(doc, keys::DeviceProgramVersion, programVersion);
    append(doc, keys::DeviceProductionDate, productionDate);
    if (!itsCertificate.isEmpty())
        append(doc, keys::DeviceCertificate, itsCertificate);
    if (!serialNumber.isEmpty())
        append(doc, keys::DeviceSerial, serialNumber);
}

void WriteOwnerSection(MeasurementDocument* doc, const QString& seal) {
    if (!doc)
        return;
    QString stored = trimAnsi(seal);
    // The line breaks of the seal become the two characters backslash and "n", so that a seal of
    // several lines fits on one document line.
    stored.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    // A seal with nothing left after trimming is stored as one escaped line break, not as an empty
    // value.
    if (stored.isEmpty())
        stored = QStringLiteral("\\n");
    replaceSection(doc, keys::section::Owner, {keys::OwnerSeal}, {{keys::OwnerSeal, stored}});
}

void WriteDiagnosticianSection(MeasurementDocument* doc, const QString& name,
                               const QString& surname, const QString& code) {
    if (!doc)
        return;
    using namespace keys;
    replaceSection(
        doc, section::Diagnostician, {DiagnosticianName, DiagnosticianSurname, DiagnosticianCode},
        {{DiagnosticianName, name}, {DiagnosticianSurname, surname}, {DiagnosticianCode, code}});
}

void WriteDataHeader(MeasurementDocument* doc, const QString& type, const QString& standard,
                     const QString& status) {
    if (!doc)
        return;
    // Unlike the section writers above, this one removes nothing: a second call adds a second
    // header.
    doc->add(keys::DataSection);
    append(doc, keys::Type, type);
    append(doc, keys::Standard, standard);
    append(doc, keys::Status, status);
}

void WriteEngineTemperature(MeasurementDocument* doc, int nominal, int measured, int status) {
    if (!doc)
        return;
    // Equal temperatures pass: nominal 80 and measured 80 give 1, measured 79 gives 0. A status of
    // 0 or more from the caller is taken as it is, without a look at the temperatures.
    if (status < 0)
        status = nominal <= measured ? 1 : 0;
    // From status 2 on the two temperatures are left out and only the status is written.
    if (status < 2) {
        append(doc, keys::EngineTempNominal, nominal);
        append(doc, keys::EngineTempMeasured, measured);
    }
    append(doc, keys::EngineTempStatus, status);
}

void WriteOxygenSensorCount(MeasurementDocument* doc, int count, int testStatus) {
    if (!doc)
        return;
    // WriteTestVerdict reads this count back to know how many sensors to look at.
    append(doc, keys::SensorCount, count);
    append(doc, keys::SensorTestStatus, testStatus);
}

void WriteOxygenSensorLocation(MeasurementDocument* doc, int n, const QString& location) {
    if (!doc)
        return;
    append(doc, NumberedKey(keys::SensorLocation, n), location);
}

void WriteOxygenSensorMode(MeasurementDocument* doc, int n, int state, int continuous, int units) {
    if (!doc)
        return;
    append(doc, NumberedKey(keys::SensorState, n), state);
    // WriteOxygenSensorResults reads this line back to choose its signal test, so the mode of
    // sensor n has to be written before its results.
    append(doc, NumberedKey(keys::SensorContinuous, n), continuous);
    if (units != 0)
        append(doc, NumberedKey(keys::SensorUnits, n), units);
}

bool EngineSpeedInRange(int rpmLow, int rpmHigh, int rpmAverage) {
    // Both limits belong to the range: with 700 to 900, an average of 900 passes and 901 does not.
    // An average of 0 fails even when the low limit is 0.
    return rpmAverage > 0 && rpmLow <= rpmAverage && rpmAverage <= rpmHigh;
}

bool SignalInRange(bool continuous, double signalMin, double signalMax, double signalAverage) {
    // A reading that is no number (or infinite) proves nothing; every
    // comparison with a NaN is false, so it would otherwise pass.
    if (!std::isfinite(signalMin) || !std::isfinite(signalAverage))
        return false;
    // Only a continuous signal is tested against its maximum. The minimum must lie truly below the
    // maximum, while the average may equal either: 0.1, 0.9 and average 0.9 pass, but 0.5 for all
    // three fails.
    if (continuous) {
        if (!std::isfinite(signalMax))
            return false;
        return !(signalMin >= signalMax || signalMin > signalAverage || signalAverage > signalMax);
    }
    // Here the maximum plays no part, not even when it is infinite; the average only has to reach
    // the minimum.
    return !(signalMin > signalAverage);
}

void WriteOxygenSensorResults(MeasurementDocument* doc, int n, int rpmLow, int rpmHigh,
                              int rpmAverage, double signalMin, double signalMax,
                              double signalAverage) {
    if (!doc)
        return;
    append(doc, NumberedKey(keys::SensorRpmLow, n), rpmLow);
    append(doc, NumberedKey(keys::SensorRpmHigh, n), rpmHigh);
    append(doc, NumberedKey(keys::SensorRpmAverage, n), rpmAverage);
    append(doc, NumberedKey(keys::SensorRpmStatus, n),
           EngineSpeedInRange(rpmLow, rpmHigh, rpmAverage) ? 1 : 0);
    append(doc, NumberedKey(keys::SensorMin, n), FormatGeneralNumber(signalMin));
    append(doc, NumberedKey(keys::SensorMax, n), FormatGeneralNumber(signalMax));
    append(doc, NumberedKey(keys::SensorAverage, n), FormatGeneralNumber(signalAverage));

    // The mode comes from the document, not from a parameter. Any value but "1" selects the test
    // without a maximum.
    const bool continuous =
        doc->value(NumberedKey(keys::SensorContinuous, n)) == QLatin1String("1");
    bool pass = SignalInRange(continuous, signalMin, signalMax, signalAverage);
    // The speed verdict written above overrules a good signal, so the sensor passes only if both
    // are in range.
    if (pass && doc->value(NumberedKey(keys::SensorRpmStatus, n)) == QLatin1String("0"))
        pass = false;
    append(doc, NumberedKey(keys::SensorStatus, n), pass ? 1 : 0);
}

bool MonitorsCompleted(const QString& supported, const QString& completed) {
    // A mask that is empty or all zeros supports nothing, and that counts as not completed even
    // when both masks are equal.
    bool anySupported = false;
    for (QChar c : supported) {
        if (c != QLatin1Char('0')) {
            anySupported = true;
            break;
        }
    }
    // The masks are compared as whole texts: "0110" with "0110" is complete, "0110" with "0100" is
    // not.
    return anySupported && completed == supported;
}

void WriteMonitors(MeasurementDocument* doc, const QString& supported, const QString& completed) {
    if (!doc)
        return;
    append(doc, keys::SupportedMonitors, supported);
    append(doc, keys::CompletedMonitors, completed);
    // WriteTestVerdict chooses its sensor test by this status, so the monitors have to be written
    // before the verdict.
    doc->setValue(keys::MonitorStatus, MonitorsCompleted(supported, completed)
                                           ? QStringLiteral("1")
                                           : QStringLiteral("0"));
}

void WriteStoredDtcs(MeasurementDocument* doc, const QStringList& codes) {
    if (!doc)
        return;
    // The count is written even for an empty list; the codes themselves are numbered from 1.
    append(doc, keys::StoredCount, static_cast<int>(codes.size()));
    for (int i = 0; i < codes.size(); ++i)
        append(doc, NumberedKey(keys::Stored, i + 1), codes.at(i));
}

void WriteMilAndManualChecks(MeasurementDocument* doc, int milStatus, int manual2, int manual3,
                             int testMilStatus, int dtcMilStatus) {
    if (!doc)
        return;
    append(doc, keys::MilStatus, milStatus);
    // The two manual checks are coded in opposite senses.
    append(doc, keys::ManualMilSeen,
           manual2 == 1   ? QStringLiteral("NOK")
           : manual2 == 2 ? QStringLiteral("EMPTY")
                          : QStringLiteral("OK"));
    // The same number thus gives opposite words: 1 is NOK above but OK here, and values other than
    // 1 and 2 give OK above but NOK here. Only 2 means EMPTY for both. MilTestVerdict relies on
    // this coding.
    append(doc, keys::ManualMilAtIgnition,
           manual3 == 1   ? QStringLiteral("OK")
           : manual3 == 2 ? QStringLiteral("EMPTY")
                          : QStringLiteral("NOK"));
    // A negative value means no result and writes no line. Once written, the result takes
    // precedence over the manual checks in MilTestVerdict.
    if (testMilStatus >= 0)
        append(doc, keys::TestMilStatus, testMilStatus);
    if (dtcMilStatus >= 0)
        append(doc, keys::DtcMilStatus, dtcMilStatus);
}

void WriteEcmList(MeasurementDocument* doc, const QStringList& addresses) {
    if (!doc)
        return;
    append(doc, keys::EcmCount, static_cast<int>(addresses.size()));
    for (int i = 0; i < addresses.size(); ++i)
        append(doc, NumberedKey(keys::Ecm, i + 1), addresses.at(i));
}

void WriteTestVerdict(MeasurementDocument* doc, const QString& problemMask, int conditions,
                      const QString& userDescription) {
    if (!doc)
        return;
    const QString allMonitors = QStringLiteral("128");
    bool pass = true;
    // Any mask other than empty or "128" fails the test at once, without a look at the checks in
    // the document.
    if (!problemMask.isEmpty() && problemMask != allMonitors) {
        pass = false;
    } else {
        // From here on the verdict rests on lines already in the document, so the writers of
        // monitors, sensors and MIL checks have to run first.
        const QString monitors = doc->value(keys::MonitorStatus);
        // A sensor counts only through its own lines, so there are never
        // more sensors to look at than lines in the document.
        const int count = std::min(ReadInteger(doc->value(keys::SensorCount), 0), doc->count());
        for (int n = 1; n <= count && pass; ++n) {
            const QString location = doc->value(NumberedKey(keys::SensorLocation, n));
            // Only sensors with "1" as the fourth character of their location take part: "0001" is
            // checked, while "0010" and the shorter "001" are passed over.
            if (location.size() <= 3 || location.at(3) != QLatin1Char('1'))
                continue;
            // With all monitors completed, the measured result of the sensor is not consulted. Its
            // state decides, and a missing or empty state does no harm, nor does 0 or 1; a state
            // of 2 fails the test.
            if (monitors == QLatin1String("1")) {
                const int line = doc->indexOfKey(NumberedKey(keys::SensorState, n));
                if (line >= 0) {
                    const QString state = ValueOfLine(doc->at(line));
                    if (!state.isEmpty() && state != QLatin1String("0") &&
                        state != QLatin1String("1"))
                        pass = false;
                }
            } else if (doc->value(NumberedKey(keys::SensorStatus, n)) != QLatin1String("1")) {
                // Without completed monitors each sensor taking part needs its own passed result.
                pass = false;
            }
        }
        if (pass) {
            // No verdict at all is accepted here, as is a manual check left open. What fails is
            // MANUALSTATUSNOK and any stored result other than 1.
            const QString mil = MilTestVerdict(doc, false);
            if (!mil.isEmpty() && mil != QLatin1String("MANUALSTATUSEMPTY") &&
                mil != QLatin1String("MANUALSTATUSOK") && mil != QLatin1String("TESTMILSTATUS1"))
                pass = false;
        }
        // This is not covered by the verdict above: a MIL seen on, commanded on and right at
        // ignition gives MANUALSTATUSOK, because sight and command agree. The test must still
        // fail.
        if (pass && doc->value(keys::MilStatus) == QLatin1String("1"))
            pass = false;
    }
    append(doc, keys::TestStatus, pass ? 1 : 0);
    // Every mask that is not empty ends up in the document: "128" by the first condition, and any
    // other because it has already made the test fail.
    if (problemMask == allMonitors || (!pass && !problemMask.isEmpty()))
        append(doc, keys::TestProblems, problemMask);
    if (conditions != 0)
        append(doc, keys::TestConditions, conditions);
    append(doc, keys::UserDescription, userDescription);
}

QString MilTestVerdict(const MeasurementDocument* doc, bool ignoreStored) {
    if (!doc)
        return QString();
    // Ignoring the stored result gives the verdict of the manual checks alone.
    if (!ignoreStored) {
        const QString stored = doc->value(keys::TestMilStatus);
        if (!stored.isEmpty()) {
            // The results 0, 1 and 2 are turned into a key of the message table, so 1 gives
            // "TESTMILSTATUS1"; any other stored text is returned unchanged.
            if (stored == QLatin1String("0") || stored == QLatin1String("1") ||
                stored == QLatin1String("2"))
                return keys::TestMilStatus + stored;
            return stored;
        }
    }
    const QString manual2 = doc->value(keys::ManualMilSeen);
    const QString manual3 = doc->value(keys::ManualMilAtIgnition);
    const QString mil = doc->value(keys::MilStatus);
    // The words are turned back into the numbers WriteMilAndManualChecks took, with 2 for EMPTY
    // and for anything unknown. That makes the sighting directly comparable with the commanded
    // status.
    const int seen = manual2 == QLatin1String("OK") ? 0 : manual2 == QLatin1String("NOK") ? 1 : 2;
    const int atIgnition = manual3 == QLatin1String("OK")    ? 1
                           : manual3 == QLatin1String("NOK") ? 0
                                                             : 2;
    // An unknown status becomes 2. It can never equal the sighting at the comparison below, since
    // a sighting of 2 has returned by then, so the verdict is MANUALSTATUSNOK.
    const int commanded = mil == QLatin1String("0") ? 0 : mil == QLatin1String("1") ? 1 : 2;
    // Two open checks give no verdict, a single open one gives MANUALSTATUSEMPTY; this order keeps
    // the two cases apart.
    if (seen == 2 && atIgnition == 2)
        return QString();
    if (seen == 2 || atIgnition == 2)
        return QStringLiteral("MANUALSTATUSEMPTY");
    // The sighting has to match the command, whichever it is: OK with status 0 passes, and so does
    // NOK with status 1, provided the check at ignition was OK.
    if (seen == commanded && atIgnition == 1)
        return QStringLiteral("MANUALSTATUSOK");
    return QStringLiteral("MANUALSTATUSNOK");
}

QString MilVerdictText(const MeasurementDocument& doc, const TStringList& messages) {
    const QString verdict = MilTestVerdict(&doc, false);
    // Without a verdict there is no key to look up, so the message table is not asked.
    return verdict.isEmpty() ? QString() : MessageText(messages, verdict);
}
