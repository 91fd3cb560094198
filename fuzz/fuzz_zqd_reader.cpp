// Measurement files come from disks and mail: the reader must take any
// bytes in any of its three forms, refuse a damaged compressed file with a
// reason, and what it reads must survive being saved and read again.
#include "documents/MeasurementFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The compressed form decoded the slow way, trying code word lengths from
// the shortest upward on a string of pending bits; the reader's look-up
// tables must give the same text. False when the stream cannot give `count`
// characters this way.
bool slowDecompress(QByteArrayView file, QByteArray& text) {
    if (file.size() < 2 || file[0] != 'H')
        return false;
    const int tableLength = static_cast<unsigned char>(file[1]);
    if (file.size() < 2 + tableLength + 4)
        return false;
    struct Entry {
        std::string word;
        char character;
    };
    std::vector<Entry> entries;
    for (const QByteArray& line : MeasurementFile::splitLines(file.sliced(2, tableLength))) {
        const qsizetype eq = line.indexOf('=');
        if (line.isEmpty() || eq < 0)
            continue;
        unsigned code = 0;
        bool number = eq > 0;
        for (char c : line.first(eq)) {
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            number = number && d >= 0;
            code = (code * 16 + static_cast<unsigned>(d < 0 ? 0 : d)) & 0xFF;
        }
        const std::string word = line.mid(eq + 1).toStdString();
        if (word.empty() || word.find_first_not_of("01") != std::string::npos)
            continue;
        entries.push_back({word, static_cast<char>(number ? code : 0)});
    }
    if (entries.empty())
        return false;
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.word.size() != b.word.size() ? a.word.size() < b.word.size() : a.word < b.word;
    });
    const std::size_t shortest = entries.front().word.size();
    const std::size_t longest = entries.back().word.size();
    const qsizetype at = 2 + tableLength;
    quint32 count = 0;
    for (int i = 3; i >= 0; --i)
        count = count << 8 | static_cast<unsigned char>(file[at + i]);
    if (count > 8 * (file.size() - at - 4))
        return false;
    text.clear();
    std::string pending;
    for (qsizetype i = at + 4; i < file.size() && text.size() < qsizetype(count); ++i) {
        for (int bit = 7; bit >= 0; --bit)
            pending += (file[i] >> bit) & 1 ? '1' : '0';
        for (std::size_t length = shortest; length <= std::min(longest, pending.size());) {
            const auto match = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
                return e.word.size() == length && pending.compare(0, length, e.word) == 0;
            });
            if (match == entries.end()) {
                ++length;
                continue;
            }
            if (text.size() < qsizetype(count))
                text += match->character;
            pending.erase(0, length);
            length = shortest;
        }
    }
    return text.size() == qsizetype(count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (size > 0 && data[0] == 'H') {
        // Parts of the stream decoded apart and joined give what one pass
        // gives, failures and their reasons included.
        QByteArray alone, together;
        QString aloneError, togetherError;
        const bool aloneOk = MeasurementFile::decompress(bytes, alone, aloneError, 1);
        const bool togetherOk = MeasurementFile::decompress(bytes, together, togetherError, 3);
        if (aloneOk != togetherOk || alone != together || aloneError != togetherError)
            std::abort();
    }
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
        QByteArray slow;
        if (!slowDecompress(bytes, slow) || slow != text)
            std::abort();
    }

    // Saved and read again, a document keeps its lines (blanks at their ends
    // aside), and a second round changes nothing more.
    const MeasurementFile::ReadResult second =
        MeasurementFile::read(MeasurementFile::encode(first.document));
    if (!second.ok || second.form != MeasurementFile::Form::Scrambled ||
        second.document.count() != first.document.count() || second.droppedLines != 0)
        std::abort();
    const MeasurementFile::ReadResult third =
        MeasurementFile::read(MeasurementFile::encode(second.document));
    if (third.document.toStringList() != second.document.toStringList())
        std::abort();
    return 0;
}
