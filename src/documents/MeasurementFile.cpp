#include "documents/MeasurementFile.h"

#include "app/MessageTable.h"
#include "app/Tcrypt.h"
#include "documents/PrefixCode.h"
#include "platform/CodePage.h"
#include "platform/HexDigits.h"
#include "platform/ParallelParts.h"
#include "platform/TextLines.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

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

// Whether the scrambler can read the line: at least one whole block, and hex
// digits only in the whole blocks (anything after them is ignored).
bool isScrambledLine(QByteArrayView line) {
    const qsizetype counted = line.size() / 8 * 8;
    if (counted == 0)
        return false;
    return std::all_of(line.begin(), line.begin() + counted, IsHexDigit);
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

QString decodeLine(QByteArrayView line, bool scrambled, int& dropped) {
    if (!scrambled)
        return codepage::decode(line);
    const QByteArray decoded = TCrypt::Decode(line);
    if (decoded.isEmpty() && !isScrambledLine(line) && !isBlank(line) && !isHexFragment(line))
        ++dropped;
    return codepage::decode(decoded);
}

// Texts from this size on are decoded by several threads, each taking a run
// of whole lines: the lines do not depend on each other.
constexpr qsizetype kParallelBytes = 2 * 1024 * 1024;

void decodeLines(QByteArrayView text, bool scrambled, ReadResult& result, Progress& progress) {
    text = untilZero(text, result.droppedLines);
    std::vector<QByteArrayView> lines;
    ForEachLine(text, [&lines](QByteArrayView line) { lines.push_back(line); });
    const char* const start = text.data();
    const auto endOf = [start](QByteArrayView line) { return line.data() + line.size() - start; };

    const int parts =
        text.size() < kParallelBytes || lines.size() < 2
            ? 1
            : static_cast<int>(std::min<std::size_t>(ParallelPartsAvailable(), lines.size()));
    // Runs of about equal bytes; this thread decodes the first and reports
    // its progress, which stands for everybody's.
    std::vector<std::size_t> firstLine(static_cast<std::size_t>(parts) + 1, lines.size());
    firstLine[0] = 0;
    for (int p = 1, i = 0; p < parts; ++p) {
        const qsizetype boundary = text.size() * p / parts;
        while (static_cast<std::size_t>(i) < lines.size() && endOf(lines[i]) <= boundary)
            ++i;
        firstLine[p] = std::max<std::size_t>(static_cast<std::size_t>(i), firstLine[p - 1]);
    }
    std::vector<QStringList> decoded(static_cast<std::size_t>(parts));
    std::vector<int> dropped(static_cast<std::size_t>(parts), 0);
    const auto decodeRun = [&](int p, bool report) {
        const std::size_t from = firstLine[p];
        const std::size_t to = firstLine[p + 1];
        QStringList& out = decoded[p];
        out.reserve(static_cast<qsizetype>(to - from));
        const qsizetype runStart = from < to ? lines[from].data() - start : 0;
        for (std::size_t i = from; i < to; ++i) {
            out.append(decodeLine(lines[i], scrambled, dropped[p]));
            if (report)
                progress((endOf(lines[i]) - runStart) * parts);
        }
    };
    RunInParts(parts, [&decodeRun](int p) { decodeRun(p, p == 0); });
    for (int p = 0; p < parts; ++p) {
        for (const QString& line : decoded[p])
            result.document.add(line);
        result.droppedLines += dropped[p];
    }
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

ReadResult read(QByteArrayView bytes, const std::function<void(int)>& progress) {
    ReadResult result;
    if (!bytes.isEmpty() && bytes[0] == 'H') {
        result.form = Form::Compressed;
        QByteArray text;
        if (progress)
            progress(0);
        if (!decompress(bytes, text, result.problem)) {
            result.error = Describe(result.problem, DefaultMessageText);
            return result;
        }
        // Unpacking takes about as long as decoding what it gives.
        Progress decoding(progress, 50, 100, text.size());
        decoding(0);
        decodeLines(text, true, result, decoding);
        decoding(text.size());
        result.ok = true;
        return result;
    }
    Progress reading(progress, 0, 100, bytes.size());
    reading(0);
    if (bytes.startsWith('[')) {
        result.form = Form::Plain;
        decodeLines(bytes, false, result, reading);
    } else {
        result.form = Form::Scrambled;
        decodeLines(bytes, true, result, reading);
    }
    reading(bytes.size());
    result.ok = true;
    return result;
}

QByteArray encode(const MeasurementDocument& document, const std::function<void(int)>& progress) {
    const auto report = [&progress](int percent) {
        if (progress)
            progress(percent);
    };
    const int n = document.count();
    // Every character takes at most one byte, every 4 bytes 8 hex digits.
    std::vector<qsizetype> endOf(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i)
        endOf[i + 1] = endOf[i] + (document.at(i).size() + 3) / 4 * 8 + 2;
    const qsizetype size = endOf[n];
    report(10);

    // Large documents are encoded by several threads, each taking a run of
    // whole lines; this thread takes the first run and reports its progress.
    const int parts = size < kParallelBytes || n < 2 ? 1 : std::min(ParallelPartsAvailable(), n);
    std::vector<int> firstLine(static_cast<std::size_t>(parts) + 1, n);
    firstLine[0] = 0;
    for (int p = 1, i = 0; p < parts; ++p) {
        while (i < n && endOf[i + 1] <= size * p / parts)
            ++i;
        firstLine[p] = std::max(i, firstLine[p - 1]);
    }
    std::vector<QByteArray> encoded(static_cast<std::size_t>(parts));
    const auto encodeRun = [&](int p, bool reporting) {
        const int from = firstLine[p];
        const int to = firstLine[p + 1];
        QByteArray& out = encoded[p];
        out.reserve(endOf[to] - endOf[from]);
        const TCrypt crypt(' ');
        for (int i = from; i < to; ++i) {
            out += crypt.Encode(codepage::encode(document.at(i)));
            out += "\r\n";
            if (!reporting)
                continue;
            if (parts == 1)
                report(10 + static_cast<int>(static_cast<qint64>(i) * 80 / n));
            else
                report(10 + static_cast<int>(
                                std::min<qint64>(80, qint64(endOf[i + 1]) * parts * 80 / size)));
        }
    };
    RunInParts(parts, [&encodeRun](int p) { encodeRun(p, p == 0); });
    if (parts == 1)
        return std::move(encoded[0]);
    QByteArray out;
    out.reserve(size);
    for (const QByteArray& run : encoded)
        out += run;
    return out;
}

} // namespace MeasurementFile
