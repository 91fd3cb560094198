// Decodes a recorded report: its RTF kept whole as hex text.
#include "documents/ReportRecordDecoder.h"

#include "documents/DocumentKeys.h"
#include "documents/MeasurementDocument.h"
#include "documents/RunRecordDecoder.h"

void ReportRecordDecoder::Decode(const QString& file, MeasurementDocument& doc,
                                 const MeasurementDocument& entry) {
    AppendDataSectionOfEntry(doc, entry);
    doc.add(keys::ReportOriginal + QLatin1Char('=') + file);
    doc.add(keys::ReportUser + QLatin1Char('=') + file);
}
