// Reads and writes measurement files (.zqd) in their plain, scrambled and compressed forms.
#include "documents/MeasurementFile.h"

#include "core/MessageTable.h"
#include "core/Tcrypt.h"
#include "documents/DocumentView.h"
#include "documents/PrefixCode.h"
#include "platform/CodePage.h"
#include "platform/HexDigits.h"
#include "platform/LargeBuffers.h"
#include "platform/ParallelParts.h"
#include "platform/TextLines.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace MeasurementFile {

namespace {

bool isBlank(QByteArrayView line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// Lines that hold anything but blanks and control characters.
int contentLines(QByteArrayView text) {
    int n = 0;
    ForEachLine(text, [&n](QByteArrayView line) {
        if (!isBlank(line))
            ++n;
    });
    return n;
}

// A few hex digits, too few to make one block: what the scrambler ignores
// after the last whole block of a line, standing alone. It holds no text, so
// nothing of the document is lost with it.
bool isHexFragment(QByteArrayView line) {
    const QByteArrayView digits = line.trimmed();
    return digits.size() < 8 && std::all_of(digits.begin(), digits.end(), IsHexDigit);
}

// A zero byte ends the text; what follows it is not read.
QByteArrayView untilZero(QByteArrayView text, int& droppedLines) {
    if (text.isEmpty())
        return text;
    const char* zero = static_cast<const char*>(
        std::memchr(text.data(), '\0', static_cast<std::size_t>(text.size())));
    if (!zero)
        return text;
    const qsizetype at = zero - text.data();
    droppedLines += contentLines(text.sliced(at + 1));
    return text.first(at);
}

// Reports whole per cents between `from` and `to` as `done` of `total` goes.
class Progress {
public:
    Progress(const std::function<void(int)>& report, int from, int to, qsizetype total)
        : m_report(report), m_from(from), m_to(to), m_total(total) {}
    void operator()(qsizetype done) {
        if (!m_report || m_total <= 0)
            return;
        done = std::min(done, m_total);
        const int percent = m_from + static_cast<int>(qint64(m_to - m_from) * done / m_total);
        if (percent != m_last) {
            m_last = percent;
            m_report(percent);
        }
    }

private:
    const std::function<void(int)>& m_report;
    int m_from;
    int m_to;
    qsizetype m_total;
    int m_last = -1;
};

// Texts from this size on are decoded by several threads, each taking a run
// of whole lines: the lines do not depend on each other.
constexpr qsizetype kParallelBytes = 2 * 1024 * 1024;

// Runs of whole lines of about equal bytes, one for each part: the first
// line of every run, and the end after the last.
template <typename EndOf>
std::vector<std::size_t> runsOfLines(std::size_t lines, qsizetype bytes, int parts, EndOf endOf) {
    std::vector<std::size_t> first(static_cast<std::size_t>(parts) + 1, lines);
    first[0] = 0;
    std::size_t i = 0;
    for (int p = 1; p < parts; ++p) {
        const qsizetype boundary = bytes * p / parts;
        while (i < lines && endOf(i) <= boundary)
            ++i;
        first[p] = std::max(i, first[p - 1]);
    }
    return first;
}

int partsFor(qsizetype bytes, std::size_t lines) {
    if (bytes < kParallelBytes || lines < 2)
        return 1;
    return static_cast<int>(std::min<std::size_t>(ParallelPartsAvailable(), lines));
}

// A control character other than the tab.
bool hasControl(QByteArrayView bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    const __m128i tab = _mm_set1_epi8('\t');
    __m128i found = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(c, lastControl), c);
        found = _mm_or_si128(found, _mm_andnot_si128(_mm_cmpeq_epi8(c, tab), control));
    }
    if (_mm_movemask_epi8(found) != 0)
        return true;
#endif
    for (; i < n; ++i) {
        if (in[i] < 0x20 && in[i] != '\t')
            return true;
    }
    return false;
}

// The sections whose lines are all key lines: a line of one of them that is
// neither a key line nor the start of another section cannot be held.
bool isKeySection(QStringView line) {
    static const QStringList sections = ShownSections(ViewNodeKind::Document);
    if (line.size() < 3 || line.back() != QLatin1Char(']'))
        return false;
    const QStringView name = line.sliced(1, line.size() - 2);
    return std::any_of(sections.begin(), sections.end(),
                       [name](const QString& s) { return name == QStringView(s); });
}

// Why a line is left out of the document: no text the scrambler can read,
// a control character (a tab aside), or no key where its section needs one.
enum class LineFault : std::uint8_t { None, Unreadable, Control, NoKey };

QByteArrayView trimmedBytes(QByteArrayView bytes) {
    qsizetype b = 0;
    qsizetype e = bytes.size();
    while (b < e && static_cast<unsigned char>(bytes[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(bytes[e - 1]) <= 32)
        --e;
    return bytes.sliced(b, e - b);
}

// A scrambled line's characters, trimmed, to `at`: the line's fault, and
// the characters' number in `size` (0 for a line left out). The line goes
// in pieces small enough to stay in the processor's cache from the digits
// to the characters, rather than in whole passes over a line of megabytes.
// The digits of the next piece are read before the characters of this one
// are written: where the line is decoded in its own place, the last
// character of a piece may take the place of the next one's first digit.
LineFault decodeScrambledLine(QByteArrayView line, QChar* at, qsizetype& size) {
    constexpr qsizetype kPiece = 4096; // bytes, whole blocks
    size = 0;
    // Only whole blocks count; a line with less than one holds no text.
    const qsizetype n = line.size() / 8 * 4;
    alignas(32) char pieces[2][kPiece];
    const auto unscramble = [&](qsizetype first, char* raw) {
        const qsizetype length = std::min(kPiece, n - first);
        return TCrypt::DecodeTo(line.sliced(2 * first, 2 * length), raw) == length;
    };
    if (n == 0 || !unscramble(0, pieces[0])) {
        // A blank line, or digits too few for one block, holds no text of
        // the document.
        return isBlank(line) || isHexFragment(line) ? LineFault::None : LineFault::Unreadable;
    }
    bool leading = true;
    bool control = false;
    qsizetype written = 0;
    for (qsizetype first = 0, k = 0; first < n; first += kPiece, k ^= 1) {
        // A later piece that fails follows one of digits: the line was no
        // blank and no fragment.
        if (first + kPiece < n && !unscramble(first + kPiece, pieces[k ^ 1]))
            return LineFault::Unreadable;
        QByteArrayView bytes(pieces[k], std::min(kPiece, n - first));
        if (leading) {
            qsizetype blanks = 0;
            while (blanks < bytes.size() && static_cast<unsigned char>(bytes[blanks]) <= 32)
                ++blanks;
            bytes = bytes.sliced(blanks);
            leading = bytes.isEmpty();
        }
        control = control || hasControl(bytes);
        codepage::decodeInto(bytes, at + written);
        written += bytes.size();
    }
    // No code page gives a blank for a byte from 0x80 on: the characters
    // are trimmed as the bytes would be.
    while (written > 0 && at[written - 1].unicode() <= 32)
        --written;
    size = written;
    // Judged within the trimmed line: no code page gives a control
    // character for a byte from 0x80 on either.
    if (control && std::any_of(at, at + written, [](QChar c) {
            return c.unicode() < 0x20 && c != QLatin1Char('\t');
        }))
        return LineFault::Control;
    return LineFault::None;
}

// The characters of a scrambled line take two bytes each where its hex
// digits took two each, so that each line's characters fit where its bytes
// were: the first character goes to the first even byte of the line.
qsizetype slotOf(qsizetype byteOffset, bool scrambled) {
    return scrambled ? (byteOffset + 1) / 2 : byteOffset;
}

// Characters of room that the lines of a text of that many bytes take.
qsizetype roomFor(qsizetype bytes, bool scrambled) {
    // A slot may begin one byte past its line's first byte and so end one
    // byte past its last: room for that byte past the text's end too.
    return scrambled ? bytes / 2 + 1 : bytes;
}

// The lines of an 8-bit text decoded into one buffer of characters, each in
// a slot of its own (where its bytes stand, as long as the line can become),
// so that threads fill their runs of lines at once and nothing is copied
// afterwards. `storage`, when not empty, is that buffer, and the text lies
// at its start (a file read into it): each line is decoded in its own
// place, its digits read before its characters are written over them.
void decodeLines(QByteArrayView text, QString storage, bool scrambled, const Limits& limits,
                 ReadResult& result, Progress& progress) {
    text = untilZero(text, result.droppedLines);
    // One pass over the bytes finds the lines; past the limit none is kept.
    std::vector<QByteArrayView> lines;
    const auto most = static_cast<std::size_t>(std::max<qint64>(limits.lines, 0));
    bool tooMany = false;
    ForEachLine(text, [&](QByteArrayView line) {
        if (lines.size() < most)
            lines.push_back(line);
        else
            tooMany = true;
    });
    if (tooMany) {
        result.tooLarge = true;
        return;
    }
    const std::size_t n = lines.size();

    const char* const start = text.data();
    std::vector<MeasurementDocument::Span> spans(n);
    for (std::size_t i = 0; i < n; ++i)
        spans[i].start = slotOf(lines[i].data() - start, scrambled);
    if (storage.isEmpty())
        storage = LargeString(roomFor(text.size(), scrambled));
    Q_ASSERT(storage.size() >= roomFor(text.size(), scrambled));
    QChar* const out = storage.data();
    std::vector<LineFault> faults(n, LineFault::None);

    const auto endOf = [&](std::size_t i) { return lines[i].data() + lines[i].size() - start; };
    const int parts = partsFor(text.size(), n);
    const std::vector<std::size_t> firstLine = runsOfLines(n, text.size(), parts, endOf);
    const auto decodeRun = [&](int p) {
        const std::size_t from = firstLine[p];
        const std::size_t to = firstLine[p + 1];
        const qsizetype runStart = from < to ? lines[from].data() - start : 0;
        for (std::size_t i = from; i < to; ++i) {
            const QByteArrayView line = lines[i];
            MeasurementDocument::Span& span = spans[i];
            if (scrambled) {
                faults[i] = decodeScrambledLine(line, out + span.start, span.size);
            } else {
                codepage::decodeInto(line, out + span.start);
                span.size = line.size();
                // Judged on the bytes: no code page gives a control character
                // for a byte from 0x80 on, nor a blank.
                if (hasControl(trimmedBytes(line)))
                    faults[i] = LineFault::Control;
            }
            if (p == 0)
                progress((endOf(i) - runStart) * parts);
        }
    };
    RunInParts(parts, decodeRun);

    // The lines of a section that holds key lines only are judged in order:
    // a section begins where a line begins with "[". Each is judged as it
    // reads once saved (the scrambled form loses blanks at the line ends),
    // so that saving and reading the document again leaves out nothing more.
    bool keySection = false;
    for (std::size_t i = 0; i < n; ++i) {
        MeasurementDocument::Span& span = spans[i];
        const QStringView line = trimAnsiView(QStringView(out + span.start, span.size));
        if (faults[i] == LineFault::None) {
            if (line.startsWith(QLatin1Char('[')))
                keySection = isKeySection(line);
            else if (keySection && !line.isEmpty() && !line.contains(QLatin1Char('=')))
                faults[i] = LineFault::NoKey;
        }
        if (faults[i] != LineFault::None) {
            span.size = 0;
            ++result.droppedLines;
        }
    }
    result.document = MeasurementDocument(std::move(storage), std::move(spans));
}

// The character code of a code table line: hex digits, read as one number
// of any length of which only the low 8 bits count; anything that is no
// number counts as 0.
int parseCharacterCode(QByteArrayView hex) {
    if (hex.isEmpty())
        return 0;
    unsigned value = 0;
    for (char c : hex) {
        if (!IsHexDigit(c))
            return 0;
        value = (value * 16 + kHexDigitValues[static_cast<unsigned char>(c)]) & 0xFF;
    }
    return static_cast<int>(value);
}

Problem damaged(const char* key, const QStringList& arguments = {}) {
    return Problem{QString::fromLatin1(key), arguments};
}

// A code table entry: the character a code word stands for.
struct Entry {
    QByteArray word;
    unsigned char character;
};

} // namespace

QList<QByteArray> splitLines(QByteArrayView text) {
    int dropped = 0;
    text = untilZero(text, dropped);
    QList<QByteArray> lines;
    ForEachLine(text, [&lines](QByteArrayView line) { lines.append(line.toByteArray()); });
    return lines;
}

int CompareLengthFirst(const QString& first, const QString& second) {
    if (first.size() != second.size())
        return static_cast<int>(first.size() - second.size());
    return QString::compare(first, second, Qt::CaseSensitive);
}

QString Describe(const Problem& problem, const std::function<QString(const QString&)>& text) {
    QString detail = text(problem.key);
    for (const QString& argument : problem.arguments)
        detail = detail.arg(argument);
    return text(QStringLiteral("FILE_DAMAGED")).arg(detail);
}

bool decompress(QByteArrayView file, QByteArray& text, QString& error, int threads) {
    Problem problem;
    const bool ok = decompress(file, text, problem, threads);
    error = ok ? QString() : Describe(problem, DefaultMessageText);
    return ok;
}

namespace {

// A compressed file's code and bit stream, and the number of characters
// they decode to; false with the reason when the file is damaged.
struct Packed {
    PrefixCode code;
    quint32 count = 0;
    QByteArrayView stream;
};

bool unpackHeader(QByteArrayView file, Packed& packed, Problem& problem) {
    problem = {};
    if (file.size() < 2 || file[0] != 'H') {
        problem = damaged("DAMAGED_NOHEADER");
        return false;
    }
    const auto tableLength = static_cast<unsigned char>(file[1]);
    if (file.size() < 2 + tableLength + 4) {
        problem = damaged("DAMAGED_SHORTHEADER");
        return false;
    }

    std::vector<Entry> entries;
    for (const QByteArray& line : splitLines(file.sliced(2, tableLength))) {
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) {
            problem = damaged("DAMAGED_NOEQUALS");
            return false;
        }
        const QByteArray word = line.mid(eq + 1);
        if (word.isEmpty()) {
            problem = damaged("DAMAGED_EMPTYWORD");
            return false;
        }
        const auto character = static_cast<unsigned char>(parseCharacterCode(line.first(eq)));
        entries.push_back({word, character});
    }
    if (entries.empty()) {
        problem = damaged("DAMAGED_EMPTYTABLE");
        return false;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return CompareLengthFirst(QString::fromLatin1(a.word), QString::fromLatin1(b.word)) < 0;
    });

    // Words of other characters than 0 and 1 can never match and are left out.
    PrefixCode& code = packed.code;
    for (const Entry& e : entries) {
        if (std::all_of(e.word.begin(), e.word.end(), [](char c) { return c == '0' || c == '1'; }))
            code.add(e.word, e.character);
    }
    if (code.isEmpty()) {
        problem = damaged("DAMAGED_NOCODE");
        return false;
    }

    const qsizetype countAt = 2 + tableLength;
    packed.count = qFromLittleEndian<quint32>(file.data() + countAt);
    packed.stream = file.sliced(countAt + 4);
    // Every character takes at least the shortest code word's bits.
    const qint64 possible = packed.stream.size() * 8 / code.shortest();
    if (static_cast<qint64>(packed.count) > possible) {
        problem =
            damaged("DAMAGED_COUNT", {QString::number(packed.count), QString::number(possible)});
        return false;
    }
    return true;
}

// Why decoding the stream failed, when it did.
Problem outcomeProblem(PrefixCode::Outcome outcome, qint64 produced, quint32 count) {
    switch (outcome) {
    case PrefixCode::Outcome::Complete:
        return {};
    case PrefixCode::Outcome::Mismatch:
        return damaged("DAMAGED_MISMATCH");
    case PrefixCode::Outcome::Ended:
        return damaged("DAMAGED_ENDED", {QString::number(produced), QString::number(count)});
    }
    return {};
}

} // namespace

bool decompress(QByteArrayView file, QByteArray& text, Problem& problem, int threads) {
    text.clear();
    Packed packed;
    if (!unpackHeader(file, packed, problem))
        return false;
    QByteArray out;
    const PrefixCode::Outcome outcome =
        packed.code.decode(packed.stream, packed.count, out, threads);
    problem = outcomeProblem(outcome, out.size(), packed.count);
    if (!problem.isEmpty())
        return false;
    text = std::move(out);
    return true;
}

bool withinLimits(qint64 fileBytes, const Limits& limits) {
    // No stored form holds fewer characters than half its bytes, the code
    // table and count of a compressed file aside.
    return fileBytes <= 2 * limits.characters + 2 + 255 + 4;
}

namespace {

// `release`, when given, gives the bytes back once they are no longer
// needed. `inPlace`, when given, is room of roomFor(bytes.size(), true)
// characters or more at whose start the bytes stand.
ReadResult readBytes(QByteArrayView bytes, const std::function<void()>& release, QString* inPlace,
                     const std::function<void(int)>& progress, const Limits& limits) {
    ReadResult result;
    if (!withinLimits(bytes.size(), limits)) {
        result.tooLarge = true;
        return result;
    }
    if (!bytes.isEmpty() && bytes[0] == 'H') {
        result.form = Form::Compressed;
        // The count of characters comes before the text: a document too
        // large to hold is refused before anything is unpacked. A count
        // beyond every bit of the stream is damage, which unpacking tells.
        if (bytes.size() >= 2) {
            const qsizetype countAt = 2 + static_cast<unsigned char>(bytes[1]);
            if (bytes.size() >= countAt + 4) {
                const quint32 count = qFromLittleEndian<quint32>(bytes.data() + countAt);
                if (count / 2 > limits.characters && count <= 8 * (bytes.size() - countAt - 4)) {
                    result.tooLarge = true;
                    return result;
                }
            }
        }
        if (progress)
            progress(0);
        Packed packed;
        if (!unpackHeader(bytes, packed, result.problem)) {
            result.error = Describe(result.problem, DefaultMessageText);
            return result;
        }
        // Unpacked straight into the room of the document's characters,
        // where the lines are then decoded in place.
        const qint64 count = packed.count;
        QString storage = LargeString(
            std::max<qsizetype>(roomFor(count, true), (count + PrefixCode::kOutputSlack + 1) / 2));
        qint64 produced = 0;
        const PrefixCode::Outcome outcome = packed.code.decode(
            packed.stream, count, reinterpret_cast<char*>(storage.data()), produced);
        result.problem = outcomeProblem(outcome, produced, packed.count);
        if (!result.problem.isEmpty()) {
            result.error = Describe(result.problem, DefaultMessageText);
            return result;
        }
        // Unpacked, the file's bytes are of no more use: given back before
        // the document takes its room.
        if (release)
            release();
        const QByteArrayView text(reinterpret_cast<const char*>(storage.constData()), count);
        // Unpacking takes about as long as decoding what it gives.
        Progress decoding(progress, 50, 100, text.size());
        decoding(0);
        decodeLines(text, std::move(storage), true, limits, result, decoding);
        if (result.tooLarge)
            return result;
        decoding(text.size());
        result.ok = true;
        return result;
    }
    const bool plain = bytes.startsWith('[');
    result.form = plain ? Form::Plain : Form::Scrambled;
    if ((plain ? bytes.size() : bytes.size() / 2) > limits.characters) {
        result.tooLarge = true;
        return result;
    }
    Progress reading(progress, 0, 100, bytes.size());
    reading(0);
    decodeLines(bytes, plain || !inPlace ? QString() : std::move(*inPlace), !plain, limits, result,
                reading);
    if (result.tooLarge)
        return result;
    reading(bytes.size());
    result.ok = true;
    return result;
}

} // namespace

// Lets the reader take over a file's room.
struct InPlace {
    static QString& storage(FileBytes& bytes) { return bytes.m_storage; }
};

FileBytes::FileBytes(qsizetype size) : m_storage(LargeString(roomFor(size, true))), m_size(size) {}

void FileBytes::truncate(qsizetype size) {
    m_size = std::clamp<qsizetype>(size, 0, m_size);
}

ReadResult read(QByteArrayView bytes, const std::function<void(int)>& progress,
                const Limits& limits) {
    return readBytes(bytes, {}, nullptr, progress, limits);
}

ReadResult read(QByteArray&& bytes, const std::function<void(int)>& progress,
                const Limits& limits) {
    QByteArray owned = std::move(bytes);
    return readBytes(
        owned, [&owned] { owned = QByteArray(); }, nullptr, progress, limits);
}

ReadResult read(FileBytes&& bytes, const std::function<void(int)>& progress, const Limits& limits) {
    FileBytes owned = std::move(bytes);
    QString& storage = InPlace::storage(owned);
    return readBytes(
        owned, [&storage] { storage = QString(); }, &storage, progress, limits);
}

namespace {

// One line of the scrambled form, ended by CR LF, at `out`: the end of what
// was written. `text` is room for the line's bytes, grown as needed.
char* encodeLine(QStringView line, const TCrypt& crypt, QByteArray& text, char* out) {
    if (text.size() < line.size())
        text.resize(line.size());
    const qsizetype length = codepage::encodeInto(line, text.data());
    char* end = crypt.EncodeTo(QByteArrayView(text.constData(), length), out);
    *end++ = '\r';
    *end++ = '\n';
    return end;
}

qsizetype encodedRoom(QStringView line) {
    return TCrypt::EncodedSize(line.size()) + 2;
}

// The lines a piece of the scrambled form gathers before it is handed on:
// enough for a write to be worth its call, little enough to stay in the
// processor's cache until it is written.
constexpr qsizetype kPieceBytes = 1024 * 1024;

} // namespace

bool encodeInPieces(const MeasurementDocument& document, const std::function<void(int)>& progress,
                    const std::function<bool(QByteArrayView)>& put) {
    const auto report = [&progress](int percent) {
        if (progress)
            progress(percent);
    };
    const int n = document.count();
    report(10);
    const TCrypt crypt(' ');
    QByteArray piece;
    QByteArray text;
    char* at = nullptr;
    const auto flush = [&] {
        const QByteArrayView written(piece.constData(), at - piece.constData());
        at = piece.data();
        return written.isEmpty() || put(written);
    };
    for (int i = 0; i < n; ++i) {
        const QStringView line = document.line(i);
        const qsizetype room = encodedRoom(line);
        if (at && (at - piece.constData()) + room > piece.size() && !flush())
            return false;
        if (!at || room > piece.size()) {
            // A line longer than a piece makes a piece of its own.
            piece = QByteArray(std::max(room, kPieceBytes), Qt::Uninitialized);
            at = piece.data();
        }
        at = encodeLine(line, crypt, text, at);
        report(10 + static_cast<int>(static_cast<qint64>(i) * 80 / n));
    }
    return !at || flush();
}

QByteArray encode(const MeasurementDocument& document, const std::function<void(int)>& progress) {
    const auto report = [&progress](int percent) {
        if (progress)
            progress(percent);
    };
    const int n = document.count();
    // Every character takes at most one byte, every 4 bytes 8 hex digits:
    // each line gets that much room in the file's bytes. Only a character
    // beyond the basic plane (two of them, one '?') leaves some unused.
    std::vector<qsizetype> endOf(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i)
        endOf[i + 1] = endOf[i] + encodedRoom(document.line(i));
    const qsizetype size = endOf[n];
    report(10);
    QByteArray out = LargeByteArray(size);
    char* const bytes = out.data();
    std::vector<qsizetype> written(static_cast<std::size_t>(n), 0);

    // Large documents are encoded by several threads, each taking a run of
    // whole lines; this thread takes the first run and reports its progress.
    const int parts = partsFor(size, static_cast<std::size_t>(n));
    const std::vector<std::size_t> firstLine = runsOfLines(
        static_cast<std::size_t>(n), size, parts, [&endOf](std::size_t i) { return endOf[i + 1]; });
    const auto encodeRun = [&](int p) {
        const int from = static_cast<int>(firstLine[p]);
        const int to = static_cast<int>(firstLine[p + 1]);
        const TCrypt crypt(' ');
        QByteArray text;
        for (int i = from; i < to; ++i) {
            char* const end = encodeLine(document.line(i), crypt, text, bytes + endOf[i]);
            written[static_cast<std::size_t>(i)] = end - (bytes + endOf[i]);
            if (p != 0)
                continue;
            if (parts == 1)
                report(10 + static_cast<int>(static_cast<qint64>(i) * 80 / n));
            else
                report(10 + static_cast<int>(
                                std::min<qint64>(80, qint64(endOf[i + 1]) * parts * 80 / size)));
        }
    };
    RunInParts(parts, encodeRun);
    // Lines that took less than their room close up.
    qsizetype at = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype length = written[static_cast<std::size_t>(i)];
        if (at != endOf[i])
            std::memmove(bytes + at, bytes + endOf[i], static_cast<std::size_t>(length));
        at += length;
    }
    out.truncate(at);
    return out;
}

} // namespace MeasurementFile
