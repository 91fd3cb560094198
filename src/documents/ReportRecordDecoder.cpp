#include "documents/ReportRecordDecoder.h"

#include "documents/MeasurementDocument.h"
#include "documents/RunRecordDecoder.h"

void ReportRecordDecoder::Decode(const QString& file, MeasurementDocument& doc,
                                 const MeasurementDocument& entry) {
    AppendDataSectionOfEntry(doc, entry);
    doc.add(QStringLiteral("RTF_ORYGINAL=") + file);
    doc.add(QStringLiteral("RTF_USER=") + file);
}
