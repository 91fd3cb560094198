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

// The lines of an 8-bit text decoded into one buffer of characters, each in
// a slot of its own (as long as the line can become), so that threads fill
// their runs of lines at once and nothing is copied afterwards.
void decodeLines(QByteArrayView text, bool scrambled, const Limits& limits, ReadResult& result,
                 Progress& progress) {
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

    std::vector<MeasurementDocument::Span> spans(n);
    qsizetype room = 0;
    for (std::size_t i = 0; i < n; ++i) {
        spans[i].start = room;
        // A scrambled line becomes at most one character for each two digits
        // of its whole blocks.
        room += scrambled ? lines[i].size() / 2 / 4 * 4 : lines[i].size();
    }
    QString characters = LargeString(room);
    QChar* const out = characters.data();
    std::vector<LineFault> faults(n, LineFault::None);

    const char* const start = text.data();
    const auto endOf = [&](std::size_t i) { return lines[i].data() + lines[i].size() - start; };
    const int parts = partsFor(text.size(), n);
    const std::vector<std::size_t> firstLine = runsOfLines(n, text.size(), parts, endOf);
    const auto decodeRun = [&](int p) {
        const std::size_t from = firstLine[p];
        const std::size_t to = firstLine[p + 1];
        const qsizetype runStart = from < to ? lines[from].data() - start : 0;
        QByteArray scratch;
        for (std::size_t i = from; i < to; ++i) {
            const QByteArrayView line = lines[i];
            MeasurementDocument::Span& span = spans[i];
            QByteArrayView bytes = line;
            if (scrambled) {
                if (scratch.size() < line.size() / 2)
                    scratch.resize(line.size());
                const qsizetype decoded = TCrypt::DecodeTo(line, scratch.data());
                if (decoded <= 0) {
                    span.size = 0;
                    // A blank line, or digits too few for one block, holds no
                    // text of the document.
                    if (!isBlank(line) && !isHexFragment(line))
                        faults[i] = LineFault::Unreadable;
                    continue;
                }
                bytes = trimmedBytes(QByteArrayView(scratch.constData(), decoded));
            }
            codepage::decodeInto(bytes, out + span.start);
            span.size = bytes.size();
            // Judged on the bytes: no code page gives a control character
            // for a byte from 0x80 on, nor a blank.
            if (hasControl(trimmedBytes(bytes)))
                faults[i] = LineFault::Control;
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
    result.document = MeasurementDocument(std::move(characters), std::move(spans));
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

bool decompress(QByteArrayView file, QByteArray& text, Problem& problem, int threads) {
    text.clear();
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
    PrefixCode code;
    for (const Entry& e : entries) {
        if (std::all_of(e.word.begin(), e.word.end(), [](char c) { return c == '0' || c == '1'; }))
            code.add(e.word, e.character);
    }
    if (code.isEmpty()) {
        problem = damaged("DAMAGED_NOCODE");
        return false;
    }

    const qsizetype countAt = 2 + tableLength;
    const quint32 count = qFromLittleEndian<quint32>(file.data() + countAt);
    const QByteArrayView stream = file.sliced(countAt + 4);
    // Every character takes at least the shortest code word's bits.
    const qint64 possible = stream.size() * 8 / code.shortest();
    if (static_cast<qint64>(count) > possible) {
        problem = damaged("DAMAGED_COUNT", {QString::number(count), QString::number(possible)});
        return false;
    }

    QByteArray out;
    switch (code.decode(stream, count, out, threads)) {
    case PrefixCode::Outcome::Complete:
        text = std::move(out);
        return true;
    case PrefixCode::Outcome::Mismatch:
        problem = damaged("DAMAGED_MISMATCH");
        return false;
    case PrefixCode::Outcome::Ended:
        problem = damaged("DAMAGED_ENDED", {QString::number(out.size()), QString::number(count)});
        return false;
    }
    return false;
}

bool withinLimits(qint64 fileBytes, const Limits& limits) {
    // No stored form holds fewer characters than half its bytes, the code
    // table and count of a compressed file aside.
    return fileBytes <= 2 * limits.characters + 2 + 255 + 4;
}

namespace {

// `owner`, when given, holds the bytes and is emptied as soon as they are
// no longer needed.
ReadResult readBytes(QByteArrayView bytes, QByteArray* owner,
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
        QByteArray text;
        if (progress)
            progress(0);
        if (!decompress(bytes, text, result.problem)) {
            result.error = Describe(result.problem, DefaultMessageText);
            return result;
        }
        // Unpacked, the file's bytes are of no more use: given back before
        // the document takes its room.
        if (owner)
            *owner = QByteArray();
        // Unpacking takes about as long as decoding what it gives.
        Progress decoding(progress, 50, 100, text.size());
        decoding(0);
        decodeLines(text, true, limits, result, decoding);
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
    decodeLines(bytes, !plain, limits, result, reading);
    if (result.tooLarge)
        return result;
    reading(bytes.size());
    result.ok = true;
    return result;
}

} // namespace

ReadResult read(QByteArrayView bytes, const std::function<void(int)>& progress,
                const Limits& limits) {
    return readBytes(bytes, nullptr, progress, limits);
}

ReadResult read(QByteArray&& bytes, const std::function<void(int)>& progress,
                const Limits& limits) {
    QByteArray owned = std::move(bytes);
    return readBytes(owned, &owned, progress, limits);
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
