#pragma once

#include <QString>

#include <functional>

class MeasurementDocument;

// Decoder of the scanner's inspection records: the oxygen-sensor test (type
// 3) and the inspection-station procedure (type 8), which share one layout
// of five 250-byte blocks (the main block, four sensor blocks) followed by
// the stored trouble codes. It appends the DIAGNOSTICIAN and DATA sections
// to a new document through the section writers, puts the verdicts the
// scanner stored in place of the computed ones, and lets the diagnostician
// add manual MIL checks the record lacks.
class InspectionRecordDecoder {
public:
    // Called on the new document when the record lacks a manual MIL check
    // that can be made; it may set MANUAL2 and MANUAL3.
    using ManualChecks = std::function<void(MeasurementDocument&)>;

    // The record as hex text, however short or damaged; `type` is the record
    // type of the scanner entry, written as the document's TYPE. Always
    // completes the document.
    static void Decode(const QString& file, MeasurementDocument& document, const QString& type,
                       const ManualChecks& manualChecks);

    static constexpr int kBlockBytes = 250;
    static constexpr int kSensorBlocks = 4;
    static constexpr int kSlots = 8;
    static constexpr int kTroubleCodeBytes = 102;
    static constexpr int kMaxModules = 8;
};
