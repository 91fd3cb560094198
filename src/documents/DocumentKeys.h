#pragma once

#include <QString>

// Names of the keys and sections that more than one part of the program reads
// or writes. The stored files carry exactly these texts. A field's label in
// the message table has the key's own name, so the data view and the printed
// protocol look labels up by these names too.
namespace keys {

// The record type of a document or of a scanner entry (see RecordType.h).
inline const QString Type = QStringLiteral("TYPE");
// A scanner entry's identifier (8 hex digits) and its number of chunks.
inline const QString Ident = QStringLiteral("IDENT");
inline const QString Chunks = QStringLiteral("CHUNKS");
// A recorded report as the scanner made it and as the report editor left it.
inline const QString ReportOriginal = QStringLiteral("RTF_ORYGINAL");
inline const QString ReportUser = QStringLiteral("RTF_USER");
// A recorded-run document: every key of it starts with RunPrefix. The
// header and the number of runs stand alone; each run's own lines are
// numbered ("06DATA" and 3 give "06DATA3").
inline const QString RunPrefix = QStringLiteral("06");
inline const QString RunHeader = QStringLiteral("06HEADER");
inline const QString RunCount = QStringLiteral("06COUNT");
inline const QString RunId = QStringLiteral("06ID");
inline const QString RunDescription = QStringLiteral("06DESCRIPTION");
inline const QString RunShortName = QStringLiteral("06SHORTNAME");
inline const QString RunUnit = QStringLiteral("06UNIT");
// The kind of a run's samples (RunModel reads which are charted).
inline const QString RunType = QStringLiteral("06TYPE");
inline const QString RunAddress = QStringLiteral("06ADDRESS");
// The samples: their count, the samples themselves, and the least and
// greatest when the scanner gave them.
inline const QString RunDataCount = QStringLiteral("06DATACOUNT");
inline const QString RunData = QStringLiteral("06DATA");
inline const QString RunDataMin = QStringLiteral("06DATAMIN");
inline const QString RunDataMax = QStringLiteral("06DATAMAX");

// Section lines.
inline const QString DataSection = QStringLiteral("[DATA]");
inline const QString PropertiesSection = QStringLiteral("[PROPERTIES]");

// Section names, as a section line holds them between its brackets.
namespace section {
inline const QString Properties = QStringLiteral("PROPERTIES");
inline const QString Device = QStringLiteral("DEVICE");
inline const QString Owner = QStringLiteral("OWNER");
inline const QString Diagnostician = QStringLiteral("DIAGNOSTICIAN");
inline const QString Data = QStringLiteral("DATA");
} // namespace section

// [PROPERTIES]: the record and the vehicle. The VIN hash is "1" once the VIN
// was entered by hand.
inline const QString PropName = QStringLiteral("P_NAME");
inline const QString PropDate = QStringLiteral("P_DATE");
inline const QString PropTime = QStringLiteral("P_TIME");
inline const QString PropRegistration = QStringLiteral("P_REGISTRATION");
inline const QString PropManufacturer = QStringLiteral("P_MANUFACTURER");
inline const QString PropCar = QStringLiteral("P_CAR");
inline const QString PropEngine = QStringLiteral("P_ENGINE");
inline const QString PropVin = QStringLiteral("P_VIN");
inline const QString PropVinHash = QStringLiteral("P_VINHASH");
inline const QString PropMileage = QStringLiteral("P_MILEAGE");
inline const QString PropDescription = QStringLiteral("P_DESCRIPTION");

// [DEVICE]: the scanner that made the record.
inline const QString DeviceName = QStringLiteral("D_NAME");
inline const QString DeviceVersion = QStringLiteral("D_VERSION");
inline const QString DeviceProgramVersion = QStringLiteral("D_VERPRG");
inline const QString DeviceProductionDate = QStringLiteral("D_DATETIME");
inline const QString DeviceCertificate = QStringLiteral("D_ITS");
inline const QString DeviceSerial = QStringLiteral("D_SERIAL");

// [OWNER]: the station's stamp, its line breaks stored as "\n".
inline const QString OwnerSeal = QStringLiteral("O_SEAL");

// [DIAGNOSTICIAN]
inline const QString DiagnosticianName = QStringLiteral("DIAG_NAME");
inline const QString DiagnosticianSurname = QStringLiteral("DIAG_SURNAME");
inline const QString DiagnosticianCode = QStringLiteral("DIAG_CODE");

// [DATA] of an inspection. Those marked "numbered" name an item with its
// number after them (NumberedKey: "O2SMIN" and 2 give "O2SMIN2").
inline const QString Standard = QStringLiteral("STANDARD");
inline const QString Status = QStringLiteral("STATUS");
inline const QString EngineTempNominal = QStringLiteral("ENGINETEMPNOM");
inline const QString EngineTempMeasured = QStringLiteral("ENGINETEMPSMP");
inline const QString EngineTempStatus = QStringLiteral("ENGINETEMPSTATUS");
// The oxygen sensors: their count, the verdict over all of them, and each
// sensor's own lines (numbered).
inline const QString SensorCount = QStringLiteral("O2SCOUNT");
inline const QString SensorTestStatus = QStringLiteral("O2STESTSTATUS");
inline const QString SensorLocation = QStringLiteral("O2SLOCATION");
inline const QString SensorState = QStringLiteral("O2SSTAT");
inline const QString SensorContinuous = QStringLiteral("O2SCONTINOUS");
inline const QString SensorUnits = QStringLiteral("O2SUNITS");
inline const QString SensorRpmLow = QStringLiteral("O2SRPMLOW");
inline const QString SensorRpmHigh = QStringLiteral("O2SRPMHIGH");
inline const QString SensorRpmAverage = QStringLiteral("O2SRPMAVG");
inline const QString SensorRpmStatus = QStringLiteral("O2SRPMSTATUS");
inline const QString SensorMin = QStringLiteral("O2SMIN");
inline const QString SensorMax = QStringLiteral("O2SMAX");
inline const QString SensorAverage = QStringLiteral("O2SAVG");
inline const QString SensorStatus = QStringLiteral("O2SSTATUS");
// The readiness monitors: one character a monitor.
inline const QString SupportedMonitors = QStringLiteral("SUPPMON");
inline const QString CompletedMonitors = QStringLiteral("CMPLMON");
inline const QString MonitorStatus = QStringLiteral("MONSTATUS");
// Stored trouble codes: their count and each code (numbered).
inline const QString StoredCount = QStringLiteral("STOREDCOUNT");
inline const QString Stored = QStringLiteral("STORED");
// The MIL and the two checks by hand ("OK", "NOK" or "EMPTY"): lit when
// seen, and lit at ignition.
inline const QString MilStatus = QStringLiteral("MILSTATUS");
inline const QString ManualMilSeen = QStringLiteral("MANUAL2");
inline const QString ManualMilAtIgnition = QStringLiteral("MANUAL3");
inline const QString TestMilStatus = QStringLiteral("TESTMILSTATUS");
inline const QString DtcMilStatus = QStringLiteral("DTCMILSTATUS");
// The control modules: their count and each address (numbered); an older
// record holds one module alone.
inline const QString EcmCount = QStringLiteral("ECMCOUNT");
inline const QString Ecm = QStringLiteral("ECM");
inline const QString Module = QStringLiteral("MODULE");
// The test's verdict, the problems that failed it (a bit mask), its
// conditions and the user's remark.
inline const QString TestStatus = QStringLiteral("TESTSTATUS");
inline const QString TestProblems = QStringLiteral("TESTPROBLEMS");
inline const QString TestConditions = QStringLiteral("TESTCONDITIONS");
inline const QString UserDescription = QStringLiteral("USERDESCRIPTION");

} // namespace keys
