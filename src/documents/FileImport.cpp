// The import of a scanner file: its chunks, the new document's head and its decoding.
#include "documents/FileImport.h"

#include "documents/DocumentKeys.h"
#include "documents/DocumentValues.h"
#include "documents/MeasurementDocument.h"
#include "documents/RecordType.h"
#include "documents/ReportRecordDecoder.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace FileImport {

namespace {

int chunkNumberOfLine(QStringView line) {
    if (MeasurementDocument::isSectionLine(line))
        return -1;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return -1;
    return ReadInteger(line.left(eq), -1);
}

} // namespace

void DeleteChunkLines(MeasurementDocument& entry) {
    for (int i = entry.count() - 1; i >= 0; --i) {
        if (chunkNumberOfLine(entry.line(i)) >= 0)
            entry.removeAt(i);
    }
}

int LastChunkNumber(const MeasurementDocument& entry) {
    if (entry.isEmpty())
        return -1;
    return chunkNumberOfLine(entry.at(entry.count() - 1));
}

QString JoinChunks(MeasurementDocument& entry, int last, const std::function<void(int)>& progress) {
    if (last < 0)
        return QString();
    // The first line of each chunk's key, found in one pass: looking each
    // chunk up on its own would cost the square of the number of chunks.
    QHash<int, int> lineOfChunk;
    lineOfChunk.reserve(last + 1);
    for (int i = 0; i < entry.count(); ++i) {
        const QStringView line = entry.line(i);
        const int n = chunkNumberOfLine(line);
        if (n < 0 || n > last || lineOfChunk.contains(n))
            continue;
        // The key of chunk n is its number as written, "n" and nothing else.
        if (line.left(line.indexOf(QLatin1Char('='))) == QString::number(n))
            lineOfChunk.insert(n, i);
    }
    const qint64 chunks = qint64(last) + 1;

    qsizetype total = 0;
    for (int i = 0; i <= last; ++i) {
        const int line = lineOfChunk.value(i, -1);
        if (line >= 0)
            total += entry.line(line).size() - QString::number(i).size() - 1;
        if (progress)
            progress(static_cast<int>((i + 1) * 20 / chunks));
    }

    QString joined;
    joined.reserve(total);
    std::vector<int> copied;
    copied.reserve(lineOfChunk.size());
    for (int i = 0; i <= last; ++i) {
        const int line = lineOfChunk.value(i, -1);
        if (line >= 0) {
            joined += entry.line(line).mid(QString::number(i).size() + 1);
            copied.push_back(line);
        }
        if (progress)
            progress(static_cast<int>(20 + (i + 1) * 20 / chunks));
    }
    // From the last line backwards, so that each removal leaves the lines
    // before it where they were (and chunks sit at the end of the document).
    std::sort(copied.begin(), copied.end(), std::greater<int>());
    for (int line : copied)
        entry.removeAt(line);
    return joined;
}

std::unique_ptr<MeasurementDocument> AssembleHead(const MeasurementDocument* root,
                                                  const MeasurementDocument& entry) {
    auto doc = std::make_unique<MeasurementDocument>();
    if (root) {
        int first = 0;
        while (first < root->count() && !MeasurementDocument::isSectionLine(root->at(first)))
            ++first;
        for (int i = first; i < root->count(); ++i)
            doc->add(root->at(i));
    }
    bool copying = false;
    for (int i = 0; i < entry.count(); ++i) {
        const QString& line = entry.at(i);
        if (MeasurementDocument::isSectionLine(line))
            copying = line == keys::PropertiesSection;
        if (copying)
            doc->add(line);
    }
    return doc;
}

bool DecodeRecord(const QString& file, MeasurementDocument& doc, const MeasurementDocument& entry,
                  const DecodeSteps& steps) {
    const QString type = entry.value(keys::Type);
    switch (ParseRecordType(type)) {
    case RecordType::OxygenSensorTest:
    case RecordType::InspectionProcedure:
        InspectionRecordDecoder::Decode(file, doc, type, steps.manualChecks);
        return true;
    case RecordType::Run:
        RunRecordDecoder::Decode(file, doc, entry, steps.progress);
        return true;
    case RecordType::Report:
        ReportRecordDecoder::Decode(file, doc, entry);
        return true;
    case RecordType::Directory:
    case RecordType::Other:
        break;
    }
    return false;
}

} // namespace FileImport
