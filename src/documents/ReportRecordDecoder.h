#pragma once

#include <QString>

class MeasurementDocument;

// Decoder of a recorded report (record type 9): the file is an RTF document,
// kept whole as hex text, once as the scanner made it (RTF_ORYGINAL) and once
// as the copy the report editor changes (RTF_USER).
class ReportRecordDecoder {
public:
    static void Decode(const QString& file, MeasurementDocument& document,
                       const MeasurementDocument& entry);
};
