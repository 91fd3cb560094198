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

using KeyValue = std::pair<const char*, QString>;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

void append(MeasurementDocument* doc, const QString& k, const QString& value) {
    doc->add(KeyLine(k, value));
}

void append(MeasurementDocument* doc, const QString& k, int value) {
    append(doc, k, QString::number(value));
}

// Removes the section line (any letter case) and the first line of each of
// the section's keys wherever it stands, then appends the section anew.
void replaceSection(MeasurementDocument* doc, const char* section,
                    std::initializer_list<const char*> keys,
                    std::initializer_list<KeyValue> lines) {
    const QString sectionLine = QLatin1Char('[') + key(section) + QLatin1Char(']');
    if (doc->count() > 0) {
        for (int i = 0; i < doc->count(); ++i) {
            if (doc->at(i).compare(sectionLine, Qt::CaseInsensitive) == 0) {
                doc->removeAt(i);
                break;
            }
        }
        for (const char* k : keys) {
            const int i = doc->indexOfKey(key(k));
            if (i >= 0)
                doc->removeAt(i);
        }
    }
    doc->add(sectionLine);
    for (const KeyValue& line : lines)
        append(doc, key(line.first), line.second);
}

} // namespace

void WritePropertiesSection(MeasurementDocument* doc, const DocumentProperties& properties) {
    if (!doc)
        return;
    const DocumentProperties& p = properties;
    replaceSection(doc, "PROPERTIES",
                   {"P_NAME", "P_DATE", "P_TIME", "P_REGISTRATION", "P_MANUFACTURER", "P_CAR",
                    "P_ENGINE", "P_VIN", "P_VINHASH", "P_MILEAGE", "P_DESCRIPTION"},
                   {{"P_NAME", p.name},
                    {"P_DATE", p.date},
                    {"P_TIME", p.time},
                    {"P_REGISTRATION", p.registration},
                    {"P_MANUFACTURER", p.manufacturer},
                    {"P_CAR", p.car},
                    {"P_ENGINE", p.engine},
                    {"P_VIN", p.vin},
                    {"P_VINHASH", p.vinHash},
                    {"P_MILEAGE", p.mileage},
                    {"P_DESCRIPTION", p.description}});
}

void WriteDeviceSection(MeasurementDocument* doc, const QString& name, const QString& version,
                        const QString& programVersion, const QString& productionDate,
                        const QString& itsCertificate, const QString& serialNumber) {
    if (!doc)
        return;
    replaceSection(doc, "DEVICE",
                   {"D_NAME", "D_VERSION", "D_VERPRG", "D_DATETIME", "D_ITS", "D_SERIAL"}, {});
    append(doc, key("D_NAME"), name);
    if (!version.isEmpty())
        append(doc, key("D_VERSION"), version);
    append(doc, key("D_VERPRG"), programVersion);
    append(doc, key("D_DATETIME"), productionDate);
    if (!itsCertificate.isEmpty())
        append(doc, key("D_ITS"), itsCertificate);
    if (!serialNumber.isEmpty())
        append(doc, key("D_SERIAL"), serialNumber);
}

void WriteOwnerSection(MeasurementDocument* doc, const QString& seal) {
    if (!doc)
        return;
    QString stored = trimAnsi(seal);
    stored.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    if (stored.isEmpty())
        stored = QStringLiteral("\\n");
    replaceSection(doc, "OWNER", {"O_SEAL"}, {{"O_SEAL", stored}});
}

void WriteDiagnosticianSection(MeasurementDocument* doc, const QString& name,
                               const QString& surname, const QString& code) {
    if (!doc)
        return;
    replaceSection(doc, "DIAGNOSTICIAN", {"DIAG_NAME", "DIAG_SURNAME", "DIAG_CODE"},
                   {{"DIAG_NAME", name}, {"DIAG_SURNAME", surname}, {"DIAG_CODE", code}});
}

void WriteDataHeader(MeasurementDocument* doc, const QString& type, const QString& standard,
                     const QString& status) {
    if (!doc)
        return;
    doc->add(keys::DataSection);
    append(doc, keys::Type, type);
    append(doc, key("STANDARD"), standard);
    append(doc, key("STATUS"), status);
}

void WriteEngineTemperature(MeasurementDocument* doc, int nominal, int measured, int status) {
    if (!doc)
        return;
    if (status < 0)
        status = nominal <= measured ? 1 : 0;
    if (status < 2) {
        append(doc, key("ENGINETEMPNOM"), nominal);
        append(doc, key("ENGINETEMPSMP"), measured);
    }
    append(doc, key("ENGINETEMPSTATUS"), status);
}

void WriteOxygenSensorCount(MeasurementDocument* doc, int count, int testStatus) {
    if (!doc)
        return;
    append(doc, key("O2SCOUNT"), count);
    append(doc, key("O2STESTSTATUS"), testStatus);
}

void WriteOxygenSensorLocation(MeasurementDocument* doc, int n, const QString& location) {
    if (!doc)
        return;
    append(doc, NumberedKey("O2SLOCATION", n), location);
}

void WriteOxygenSensorMode(MeasurementDocument* doc, int n, int state, int continuous, int units) {
    if (!doc)
        return;
    append(doc, NumberedKey("O2SSTAT", n), state);
    append(doc, NumberedKey("O2SCONTINOUS", n), continuous);
    if (units != 0)
        append(doc, NumberedKey("O2SUNITS", n), units);
}

bool EngineSpeedInRange(int rpmLow, int rpmHigh, int rpmAverage) {
    return rpmAverage > 0 && rpmLow <= rpmAverage && rpmAverage <= rpmHigh;
}

bool SignalInRange(bool continuous, double signalMin, double signalMax, double signalAverage) {
    // A reading that is no number (or infinite) proves nothing; every
    // comparison with a NaN is false, so it would otherwise pass.
    if (!std::isfinite(signalMin) || !std::isfinite(signalAverage))
        return false;
    if (continuous) {
        if (!std::isfinite(signalMax))
            return false;
        return !(signalMin >= signalMax || signalMin > signalAverage || signalAverage > signalMax);
    }
    return !(signalMin > signalAverage);
}

void WriteOxygenSensorResults(MeasurementDocument* doc, int n, int rpmLow, int rpmHigh,
                              int rpmAverage, double signalMin, double signalMax,
                              double signalAverage) {
    if (!doc)
        return;
    append(doc, NumberedKey("O2SRPMLOW", n), rpmLow);
    append(doc, NumberedKey("O2SRPMHIGH", n), rpmHigh);
    append(doc, NumberedKey("O2SRPMAVG", n), rpmAverage);
    append(doc, NumberedKey("O2SRPMSTATUS", n),
           EngineSpeedInRange(rpmLow, rpmHigh, rpmAverage) ? 1 : 0);
    append(doc, NumberedKey("O2SMIN", n), FormatGeneralNumber(signalMin));
    append(doc, NumberedKey("O2SMAX", n), FormatGeneralNumber(signalMax));
    append(doc, NumberedKey("O2SAVG", n), FormatGeneralNumber(signalAverage));

    const bool continuous = doc->value(NumberedKey("O2SCONTINOUS", n)) == QLatin1String("1");
    bool pass = SignalInRange(continuous, signalMin, signalMax, signalAverage);
    if (pass && doc->value(NumberedKey("O2SRPMSTATUS", n)) == QLatin1String("0"))
        pass = false;
    append(doc, NumberedKey("O2SSTATUS", n), pass ? 1 : 0);
}

bool MonitorsCompleted(const QString& supported, const QString& completed) {
    bool anySupported = false;
    for (QChar c : supported) {
        if (c != QLatin1Char('0')) {
            anySupported = true;
            break;
        }
    }
    return anySupported && completed == supported;
}

void WriteMonitors(MeasurementDocument* doc, const QString& supported, const QString& completed) {
    if (!doc)
        return;
    append(doc, key("SUPPMON"), supported);
    append(doc, key("CMPLMON"), completed);
    doc->setValue(key("MONSTATUS"), MonitorsCompleted(supported, completed) ? QStringLiteral("1")
                                                                            : QStringLiteral("0"));
}

void WriteStoredDtcs(MeasurementDocument* doc, const QStringList& codes) {
    if (!doc)
        return;
    append(doc, key("STOREDCOUNT"), static_cast<int>(codes.size()));
    for (int i = 0; i < codes.size(); ++i)
        append(doc, NumberedKey("STORED", i + 1), codes.at(i));
}

void WriteMilAndManualChecks(MeasurementDocument* doc, int milStatus, int manual2, int manual3,
                             int testMilStatus, int dtcMilStatus) {
    if (!doc)
        return;
    append(doc, key("MILSTATUS"), milStatus);
    // The two manual checks are coded in opposite senses.
    append(doc, key("MANUAL2"),
           manual2 == 1   ? QStringLiteral("NOK")
           : manual2 == 2 ? QStringLiteral("EMPTY")
                          : QStringLiteral("OK"));
    append(doc, key("MANUAL3"),
           manual3 == 1   ? QStringLiteral("OK")
           : manual3 == 2 ? QStringLiteral("EMPTY")
                          : QStringLiteral("NOK"));
    if (testMilStatus >= 0)
        append(doc, key("TESTMILSTATUS"), testMilStatus);
    if (dtcMilStatus >= 0)
        append(doc, key("DTCMILSTATUS"), dtcMilStatus);
}

void WriteEcmList(MeasurementDocument* doc, const QStringList& addresses) {
    if (!doc)
        return;
    append(doc, key("ECMCOUNT"), static_cast<int>(addresses.size()));
    for (int i = 0; i < addresses.size(); ++i)
        append(doc, NumberedKey("ECM", i + 1), addresses.at(i));
}

void WriteTestVerdict(MeasurementDocument* doc, const QString& problemMask, int conditions,
                      const QString& userDescription) {
    if (!doc)
        return;
    const QString allMonitors = QStringLiteral("128");
    bool pass = true;
    if (!problemMask.isEmpty() && problemMask != allMonitors) {
        pass = false;
    } else {
        const QString monitors = doc->value(key("MONSTATUS"));
        // A sensor counts only through its own lines, so there are never
        // more sensors to look at than lines in the document.
        const int count = std::min(ReadInteger(doc->value(key("O2SCOUNT")), 0), doc->count());
        for (int n = 1; n <= count && pass; ++n) {
            const QString location = doc->value(NumberedKey("O2SLOCATION", n));
            if (location.size() <= 3 || location.at(3) != QLatin1Char('1'))
                continue;
            if (monitors == QLatin1String("1")) {
                const int line = doc->indexOfKey(NumberedKey("O2SSTAT", n));
                if (line >= 0) {
                    const QString state = ValueOfLine(doc->at(line));
                    if (!state.isEmpty() && state != QLatin1String("0") &&
                        state != QLatin1String("1"))
                        pass = false;
                }
            } else if (doc->value(NumberedKey("O2SSTATUS", n)) != QLatin1String("1")) {
                pass = false;
            }
        }
        if (pass) {
            const QString mil = MilTestVerdict(doc, false);
            if (!mil.isEmpty() && mil != QLatin1String("MANUALSTATUSEMPTY") &&
                mil != QLatin1String("MANUALSTATUSOK") && mil != QLatin1String("TESTMILSTATUS1"))
                pass = false;
        }
        if (pass && doc->value(key("MILSTATUS")) == QLatin1String("1"))
            pass = false;
    }
    append(doc, key("TESTSTATUS"), pass ? 1 : 0);
    if (problemMask == allMonitors || (!pass && !problemMask.isEmpty()))
        append(doc, key("TESTPROBLEMS"), problemMask);
    if (conditions != 0)
        append(doc, key("TESTCONDITIONS"), conditions);
    append(doc, key("USERDESCRIPTION"), userDescription);
}

QString MilTestVerdict(const MeasurementDocument* doc, bool ignoreStored) {
    if (!doc)
        return QString();
    if (!ignoreStored) {
        const QString stored = doc->value(key("TESTMILSTATUS"));
        if (!stored.isEmpty()) {
            if (stored == QLatin1String("0") || stored == QLatin1String("1") ||
                stored == QLatin1String("2"))
                return key("TESTMILSTATUS") + stored;
            return stored;
        }
    }
    const QString manual2 = doc->value(key("MANUAL2"));
    const QString manual3 = doc->value(key("MANUAL3"));
    const QString mil = doc->value(key("MILSTATUS"));
    const int seen = manual2 == QLatin1String("OK") ? 0 : manual2 == QLatin1String("NOK") ? 1 : 2;
    const int atIgnition = manual3 == QLatin1String("OK")    ? 1
                           : manual3 == QLatin1String("NOK") ? 0
                                                             : 2;
    const int commanded = mil == QLatin1String("0") ? 0 : mil == QLatin1String("1") ? 1 : 2;
    if (seen == 2 && atIgnition == 2)
        return QString();
    if (seen == 2 || atIgnition == 2)
        return QStringLiteral("MANUALSTATUSEMPTY");
    if (seen == commanded && atIgnition == 1)
        return QStringLiteral("MANUALSTATUSOK");
    return QStringLiteral("MANUALSTATUSNOK");
}

QString MilVerdictText(const MeasurementDocument& doc, const TStringList& messages) {
    const QString verdict = MilTestVerdict(&doc, false);
    return verdict.isEmpty() ? QString() : MessageText(messages, verdict);
}
