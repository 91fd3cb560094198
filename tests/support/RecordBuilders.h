#pragma once

#include <QByteArray>
#include <QList>

#include <array>

// Builders of the scanner's file records, byte by byte, for the simulated
// scanner and for tests of the record decoders. Texts are bytes of the
// scanner's code page; multi-byte numbers are most significant byte first.
namespace records {

QByteArray U16(int value);
QByteArray Single(float value);
// Text padded with 00 bytes (or cut) to exactly the width.
QByteArray Text(const QByteArray& text, int width, char pad = '\0');

// One oxygen sensor's block of an inspection record.
struct SensorBlock {
    QByteArray location = "B1S1"; // 4 bytes; the same bytes fill the slot in block 1
    int state = 1;                // O2SSTAT
    int continuous = 0;           // O2SCONTINOUS
    int units = 2;                // O2SUNITS
    int rpmLow = 2400, rpmHigh = 2800, rpmAvg = 2600;
    int rpmStatus = 1;
    float minimum = 0.1f, maximum = 0.8f, average = 0.45f;
    int status = 1;
};

struct TroubleCode {
    QByteArray code = "P0420";
    int module = 0x10;
    QByteArray description = "Catalyst System Efficiency Below Threshold";
};

// Record types 3 (oxygen-sensor test) and 8 (inspection-station procedure):
// a main block of 250 bytes, four sensor blocks of 250 bytes, then the
// stored trouble codes of 102 bytes each.
struct InspectionRecord {
    QByteArray status = "ISO 15765-4";
    QList<SensorBlock> sensors = {SensorBlock{}};
    QByteArray supportedMonitors = "11111111111";
    QByteArray completedMonitors = "11111111111";
    int monitorStatus = 1;
    int engineTempNominal = 80;
    int engineTempMeasured = 90;
    int engineTempStatus = 1;
    int testStatus = 1;
    int o2sTestStatus = 1;
    int testProblems = 0;
    int milStatus = 0;
    int manual2 = 0;
    int manual3 = 1;
    int testMilStatus = 0;
    int dtcMilStatus = 0;
    int testConditions = 0;
    QByteArray standard = "EOBD";
    QList<int> modules = {0x10};
    QByteArray diagnosticianSurname = "Kowalski";
    QByteArray diagnosticianName = "Jan"; // at most 22 bytes before the code
    QByteArray diagnosticianCode = "D-001";
    QList<TroubleCode> troubleCodes;
    // Set to write the slots of block 1 apart from the sensor blocks (which
    // still follow `sensors` in order); empty: each sensor's own location.
    QList<QByteArray> slotLocations;
    // Counts written in place of the lengths of the lists; -1: the lengths.
    int sensorCount = -1;      // byte 39
    int troubleCodeCount = -1; // byte 97
    int moduleCount = -1;      // byte 143
};

QByteArray BuildInspectionRecord(const InspectionRecord& record);

// Record type 6: a header with parameter descriptors, then samples.
struct RunParameter {
    int id = 1;
    QByteArray description = "Engine speed";
    QByteArray shortName = "RPM";
    QByteArray unit = "1/min";
    int valueType = 1; // 1 single, 2 text, 4 u8, 5 s8, 6 u16, 7 s16
    int address = 0x10;
};

struct RunSample {
    int id = 1;
    int tenths = 0;
    QByteArray value; // the value bytes as they go on the stream
};

struct RecordedRun {
    QByteArray headerText = "Przebieg";
    QList<RunParameter> parameters;
    QList<RunSample> samples;
    // 00 bytes put before the header (the reader skips them).
    int leadingZeros = 0;
    // 00 bytes between the last descriptor and the end of the header.
    int headerPadding = 0;
    // The header length written at file bytes 102-103; -1: the real one.
    int headerLength = -1;
    // Bytes appended to the sample stream as they are (damaged records).
    QByteArray rawStream;
};

QByteArray BuildRecordedRun(const RecordedRun& run);

// Record type 9: the report's RTF bytes as they are.
QByteArray BuildReport(const QByteArray& rtf);

} // namespace records
