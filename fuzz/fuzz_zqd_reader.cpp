// Measurement files come from disks and mail: the reader must take any
// bytes in any of its three forms, refuse a damaged compressed file with a
// reason, and what it reads must survive being saved and read again.
#include "documents/MeasurementFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const MeasurementFile::ReadResult first = MeasurementFile::read(bytes);
    if (!first.ok) {
        if (first.form != MeasurementFile::Form::Compressed || first.error.isEmpty() ||
            first.document.count() != 0)
            std::abort();
        return 0;
    }
    if (first.form == MeasurementFile::Form::Compressed && bytes.size() > 0) {
        QByteArray text;
        QString error;
        if (!MeasurementFile::decompress(bytes, text, error))
            std::abort();
        // Never more characters than the stream has bits.
        if (text.size() > 8 * bytes.size())
            std::abort();
    }

    // Saved and read again, a document keeps its lines (blanks at their ends
    // aside), and a second round changes nothing more.
    const MeasurementFile::ReadResult second =
        MeasurementFile::read(MeasurementFile::encode(first.document));
    if (!second.ok || second.form != MeasurementFile::Form::Scrambled ||
        second.document.count() != first.document.count() || second.undecodableLines != 0)
        std::abort();
    const MeasurementFile::ReadResult third =
        MeasurementFile::read(MeasurementFile::encode(second.document));
    if (third.document.toStringList() != second.document.toStringList())
        std::abort();
    return 0;
}
