#pragma once

#include <QString>
#include <QStringList>

class MeasurementDocument;
class TStringList;

// Writers of a measurement document's sections. The first four replace a
// section that a document holds once (it moves to the end of the document);
// the others append the DATA section of an inspection record and compute the
// verdicts of its checks as they go. A null document makes every writer do
// nothing.

// A document's PROPERTIES section: what the record is called and when it was
// made, and the vehicle it was taken of (empty for a record of no vehicle).
struct DocumentProperties {
    QString name;         // P_NAME
    QString date;         // P_DATE
    QString time;         // P_TIME
    QString registration; // P_REGISTRATION
    QString manufacturer; // P_MANUFACTURER
    QString car;          // P_CAR
    QString engine;       // P_ENGINE
    QString vin;          // P_VIN
    QString vinHash;      // P_VINHASH
    QString mileage;      // P_MILEAGE
    QString description;  // P_DESCRIPTION
};

void WritePropertiesSection(MeasurementDocument* doc, const DocumentProperties& properties);
void WriteDeviceSection(MeasurementDocument* doc, const QString& name, const QString& version,
                        const QString& programVersion, const QString& productionDate,
                        const QString& itsCertificate, const QString& serialNumber);
void WriteOwnerSection(MeasurementDocument* doc, const QString& seal);
void WriteDiagnosticianSection(MeasurementDocument* doc, const QString& name,
                               const QString& surname, const QString& code);

void WriteDataHeader(MeasurementDocument* doc, const QString& type, const QString& standard,
                     const QString& status);
// A negative status is computed: in range (1) when nominal <= measured.
void WriteEngineTemperature(MeasurementDocument* doc, int nominal, int measured, int status);
void WriteOxygenSensorCount(MeasurementDocument* doc, int count, int testStatus);
void WriteOxygenSensorLocation(MeasurementDocument* doc, int n, const QString& location);
void WriteOxygenSensorMode(MeasurementDocument* doc, int n, int state, int continuous, int units);
void WriteOxygenSensorResults(MeasurementDocument* doc, int n, int rpmLow, int rpmHigh,
                              int rpmAverage, double signalMin, double signalMax,
                              double signalAverage);
void WriteMonitors(MeasurementDocument* doc, const QString& supported, const QString& completed);
void WriteStoredDtcs(MeasurementDocument* doc, const QStringList& codes);
void WriteMilAndManualChecks(MeasurementDocument* doc, int milStatus, int manual2, int manual3,
                             int testMilStatus, int dtcMilStatus);
void WriteEcmList(MeasurementDocument* doc, const QStringList& addresses);
void WriteTestVerdict(MeasurementDocument* doc, const QString& problemMask, int conditions,
                      const QString& userDescription);

// The verdicts of single checks, as the writers above compute them.
// Engine speed of a sensor: the average lies within [low, high] and is above 0.
bool EngineSpeedInRange(int rpmLow, int rpmHigh, int rpmAverage);
// Signal of a sensor, before the speed verdict is applied.
bool SignalInRange(bool continuous, double signalMin, double signalMax, double signalAverage);
// Whether every supported monitor has completed.
bool MonitorsCompleted(const QString& supported, const QString& completed);

// The MIL verdict key of a document: "", "MANUALSTATUSOK", "MANUALSTATUSNOK",
// "MANUALSTATUSEMPTY", or "TESTMILSTATUS" + the stored result.
QString MilTestVerdict(const MeasurementDocument* doc, bool ignoreStored);
// The shown text of the verdict key in the message table; "" for no verdict.
QString MilVerdictText(const MeasurementDocument& doc, const TStringList& messages);
