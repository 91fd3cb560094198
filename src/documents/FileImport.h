#pragma once

#include "documents/InspectionRecordDecoder.h"
#include "documents/RunRecordDecoder.h"

#include <QString>

#include <functional>
#include <memory>

class MeasurementDocument;

// The bookkeeping of an import of a scanner file. While the file arrives,
// its chunks are kept as lines of the scanner entry's own document, keyed by
// the chunk number in decimal from 0 and in arrival order; when the file is
// complete they are joined, and a new document is put together from the
// scanner's root document, the entry's PROPERTIES section and the decoded
// record.
namespace FileImport {

// Deletes every line whose key is a decimal number of 0 or more: the chunks
// of an earlier import that did not end.
void DeleteChunkLines(MeasurementDocument& entry);

// The key of the document's last line as a number; -1 when it is none (no
// chunk has arrived yet).
int LastChunkNumber(const MeasurementDocument& entry);

// Joins the values of the chunk lines 0 to `last` in that order and deletes
// those lines. `progress` (may be empty) receives 0 to 20 while the length is
// measured and 20 to 40 while the chunks are copied. The joined text is built
// in one allocation, however many chunks there are.
QString JoinChunks(MeasurementDocument& entry, int last,
                   const std::function<void(int)>& progress = {});

// A new document with the root document's lines from its first section line
// on (a null root gives none) and the entry's PROPERTIES section.
std::unique_ptr<MeasurementDocument> AssembleHead(const MeasurementDocument* root,
                                                  const MeasurementDocument& entry);

struct DecodeSteps {
    // The progress of a recorded run's decoding, 40 to 100.
    RunRecordDecoder::Progress progress;
    // The diagnostician's manual MIL checks of an inspection record.
    InspectionRecordDecoder::ManualChecks manualChecks;
};

// Decodes the joined file by the record type of the entry (its TYPE, not
// anything in the file) and appends the result to the document. False for a
// type no decoder reads: such a document is not to be opened.
bool DecodeRecord(const QString& file, MeasurementDocument& document,
                  const MeasurementDocument& entry, const DecodeSteps& steps = {});

} // namespace FileImport
