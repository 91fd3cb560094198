#include "documents/MeasurementFile.h"

#include "app/Tcrypt.h"
#include "platform/CodePage.h"

#include <QSaveFile>

#include <algorithm>
#include <vector>

namespace MeasurementFile {

namespace {

QByteArrayView untilZero(QByteArrayView text) {
    const qsizetype zero = text.indexOf('\0');
    return zero < 0 ? text : text.first(zero);
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Whether the scrambler can read the line: at least one whole block, and hex
// digits only in the whole blocks (anything after them is ignored).
bool isScrambledLine(QByteArrayView line) {
    const qsizetype counted = line.size() / 8 * 8;
    if (counted == 0)
        return false;
    return std::all_of(line.begin(), line.begin() + counted, isHexDigit);
}

bool isBlank(QByteArrayView line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

void decodeScrambled(const QList<QByteArray>& lines, ReadResult& result) {
    for (const QByteArray& line : lines) {
        if (!isScrambledLine(line) && !isBlank(line))
            ++result.undecodableLines;
        result.document.add(codepage::decode(TCrypt::Decode(line)));
    }
}

// A code table entry: the character a code word stands for.
struct Entry {
    QString word;
    unsigned char character;
};

int parseCharacterCode(QByteArrayView hex) {
    // Read as "0x" + the text: a text that is no number gives 0, and only the
    // low 8 bits count.
    if (hex.isEmpty() || hex.size() > 8)
        return 0;
    unsigned value = 0;
    for (char c : hex) {
        if (!isHexDigit(c))
            return 0;
        value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c & 0x0F) + 9);
    }
    return static_cast<int>(value & 0xFF);
}

QString damaged(const QString& why) {
    return QStringLiteral("Plik jest uszkodzony: %1.").arg(why);
}

} // namespace

QList<QByteArray> splitLines(QByteArrayView text) {
    text = untilZero(text);
    QList<QByteArray> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.append(text.sliced(start, i - start).toByteArray());
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < text.size())
        lines.append(text.sliced(start).toByteArray());
    return lines;
}

int CompareLengthFirst(const QString& first, const QString& second) {
    if (first.size() != second.size())
        return static_cast<int>(first.size() - second.size());
    return QString::compare(first, second, Qt::CaseSensitive);
}

bool decompress(QByteArrayView file, QByteArray& text, QString& error) {
    text.clear();
    if (file.size() < 2 || file[0] != 'H') {
        error = damaged(QStringLiteral("brak nagłówka tablicy kodów"));
        return false;
    }
    const auto tableLength = static_cast<unsigned char>(file[1]);
    if (file.size() < 2 + tableLength + 4) {
        error = damaged(QStringLiteral("plik kończy się w nagłówku"));
        return false;
    }

    std::vector<Entry> entries;
    for (const QByteArray& line : splitLines(file.sliced(2, tableLength))) {
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) {
            error = damaged(QStringLiteral("wiersz tablicy kodów bez znaku „=”"));
            return false;
        }
        const QByteArray word = line.mid(eq + 1);
        if (word.isEmpty()) {
            error = damaged(QStringLiteral("tablica kodów zawiera pusty kod"));
            return false;
        }
        const auto character = static_cast<unsigned char>(parseCharacterCode(line.first(eq)));
        entries.push_back({QString::fromLatin1(word), character});
    }
    if (entries.empty()) {
        error = damaged(QStringLiteral("tablica kodów jest pusta"));
        return false;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return CompareLengthFirst(a.word, b.word) < 0;
    });

    // The table as a binary tree: following the bits of the stream from the
    // root, the first code word reached is the shortest one that matches, as
    // trying the lengths from the shortest upward finds it. Words of other
    // characters than 0 and 1 can never match and are left out.
    struct Node {
        int next[2] = {-1, -1};
        int character = -1;
    };
    std::vector<Node> tree(1);
    qsizetype shortest = 0;
    for (const Entry& e : entries) {
        bool usable = true;
        for (QChar c : e.word)
            usable = usable && (c == QLatin1Char('0') || c == QLatin1Char('1'));
        if (!usable)
            continue;
        if (shortest == 0 || e.word.size() < shortest)
            shortest = e.word.size();
        std::size_t at = 0;
        for (QChar c : e.word) {
            const int bit = c == QLatin1Char('1') ? 1 : 0;
            if (tree[at].next[bit] < 0) {
                tree[at].next[bit] = static_cast<int>(tree.size());
                tree.emplace_back();
            }
            at = static_cast<std::size_t>(tree[at].next[bit]);
        }
        if (tree[at].character < 0)
            tree[at].character = e.character;
    }
    if (shortest == 0) {
        error = damaged(QStringLiteral("tablica kodów nie zawiera żadnego kodu"));
        return false;
    }

    const qsizetype countAt = 2 + tableLength;
    const quint32 count = static_cast<quint32>(static_cast<unsigned char>(file[countAt])) |
                          static_cast<quint32>(static_cast<unsigned char>(file[countAt + 1])) << 8 |
                          static_cast<quint32>(static_cast<unsigned char>(file[countAt + 2]))
                              << 16 |
                          static_cast<quint32>(static_cast<unsigned char>(file[countAt + 3])) << 24;
    const QByteArrayView stream = file.sliced(countAt + 4);
    // Every character takes at least the shortest code word's bits.
    const qint64 possible = stream.size() * 8 / shortest;
    if (static_cast<qint64>(count) > possible) {
        error = damaged(QStringLiteral("zapowiada %1 znaków, a dane mieszczą najwyżej %2")
                            .arg(count)
                            .arg(possible));
        return false;
    }

    text.reserve(static_cast<qsizetype>(count));
    std::size_t at = 0;
    for (qsizetype i = 0; i < stream.size() && static_cast<quint32>(text.size()) < count; ++i) {
        const auto byte = static_cast<unsigned char>(stream[i]);
        for (int bit = 7; bit >= 0; --bit) {
            const int next = tree[at].next[(byte >> bit) & 1];
            if (next < 0) {
                error = damaged(QStringLiteral("dane nie odpowiadają tablicy kodów"));
                text.clear();
                return false;
            }
            at = static_cast<std::size_t>(next);
            if (tree[at].character >= 0) {
                text.append(static_cast<char>(tree[at].character));
                at = 0;
                if (static_cast<quint32>(text.size()) == count)
                    break;
            }
        }
    }
    if (static_cast<quint32>(text.size()) < count) {
        error = damaged(
            QStringLiteral("dane kończą się po %1 z %2 znaków").arg(text.size()).arg(count));
        text.clear();
        return false;
    }
    return true;
}

ReadResult read(QByteArrayView bytes) {
    ReadResult result;
    if (!bytes.isEmpty() && bytes[0] == 'H') {
        result.form = Form::Compressed;
        QByteArray text;
        if (!decompress(bytes, text, result.error))
            return result;
        decodeScrambled(splitLines(text), result);
        result.ok = true;
        return result;
    }
    const QList<QByteArray> lines = splitLines(bytes);
    if (!lines.isEmpty() && lines.first().startsWith('[')) {
        result.form = Form::Plain;
        for (const QByteArray& line : lines)
            result.document.add(codepage::decode(line));
    } else {
        result.form = Form::Scrambled;
        decodeScrambled(lines, result);
    }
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
    qsizetype size = 0;
    for (int i = 0; i < n; ++i)
        size += (document.at(i).size() + 3) / 4 * 8 + 2;
    QByteArray out;
    out.reserve(size);
    report(10);
    const TCrypt crypt(' ');
    for (int i = 0; i < n; ++i) {
        out += crypt.Encode(codepage::encode(document.at(i)));
        out += "\r\n";
        report(10 + static_cast<int>(static_cast<qint64>(i) * 80 / n));
    }
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes, QString& error) {
    // Unbuffered, so that a write the system takes only in part (a full
    // disk, a size limit) shows as such: a buffered one is reported whole
    // and the cut file would be committed in place of the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = file.errorString();
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            error = file.errorString();
            file.cancelWriting();
            return false;
        }
        done += written;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace MeasurementFile
