// Measurement files come from disks and mail: the reader must take any
// bytes in any of its three forms, refuse a damaged compressed file with a
// reason, and what it reads must survive being saved and read again.
#include "documents/MeasurementFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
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
    // The words by length; of equal words the first in the table counts.
    std::map<std::size_t, std::map<std::string, char>> byLength;
    for (const Entry& e : entries)
        byLength[e.word.size()].emplace(e.word, e.character);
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
        for (bool found = true; found && text.size() < qsizetype(count);) {
            found = false;
            for (const auto& [length, words] : byLength) {
                if (length > pending.size())
                    break;
                const auto match = words.find(pending.substr(0, length));
                if (match == words.end())
                    continue;
                text += match->second;
                pending.erase(0, length);
                found = true;
                break;
            }
        }
    }
    return text.size() == qsizetype(count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const MeasurementFile::ReadResult first = MeasurementFile::read(bytes);
    if (first.form == MeasurementFile::Form::Compressed) {
        // The slow way gives the text the reader's look-up tables give, and
        // parts of the stream decoded apart and joined give what one pass
        // gives, failures and their reasons included. The parts run in
        // threads of their own, and a thread costs more than all the rest:
        // inputs of an even length are decoded in two parts, the others in
        // one, which the reader's own pass then must match all the same.
        const int parts = size % 2 == 0 ? 2 : 1;
        QByteArray text;
        QString error;
        const bool ok = MeasurementFile::decompress(bytes, text, error, parts);
        if (ok != first.ok || error != first.error)
            std::abort();
        if (ok) {
            // Never more characters than the stream has bits.
            QByteArray slow;
            if (text.size() > 8 * bytes.size() || !slowDecompress(bytes, slow) || slow != text)
                std::abort();
        }
    }
    if (!first.ok) {
        if (first.form != MeasurementFile::Form::Compressed || first.error.isEmpty() ||
            first.document.count() != 0)
            std::abort();
        return 0;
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
