// The text of the settings files in the INI syntax QSettings reads.
#include "platform/SettingsIni.h"

#include "platform/HexDigits.h"

#include <QIODevice>

#include <utility>
#include <vector>

namespace settings::ini {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// One logical line of the file: [start, end), with the first '=' outside
// quotes at `equals` (-1 when there is none).
struct Line {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype equals = -1;
};

// The next logical line from `pos`. Blanks and line ends before it and
// lines that are only a comment are passed over. A line ends before a line
// end or a ';' (a comment follows), unless inside quotes; a backslash takes
// the character after it along, a line end too (a CR LF or LF CR pair as
// one).
bool nextLine(QByteArrayView data, qsizetype& pos, Line& line) {
    const qsizetype n = data.size();
    for (;;) {
        while (pos < n && (isBlank(data[pos]) || isLineEnd(data[pos])))
            ++pos;
        if (pos >= n)
            return false;
        if (data[pos] != ';')
            break;
        while (pos < n && !isLineEnd(data[pos]))
            ++pos;
    }
    line = Line{pos, pos, -1};
    bool quoted = false;
    qsizetype i = pos;
    while (i < n) {
        const char c = data[i];
        if ((isLineEnd(c) || c == ';') && !quoted)
            break;
        ++i;
        if (c == '=' && !quoted && line.equals < 0) {
            line.equals = i - 1;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && i < n) {
            const char escaped = data[i++];
            if (i < n && isLineEnd(escaped) && isLineEnd(data[i]) && data[i] != escaped)
                ++i;
        }
    }
    line.end = pos = i;
    return true;
}

// A key or section name: '%' with two hex digits or 'U' with four stands
// for that character, a backslash for '/'.
QString unescapeKey(QByteArrayView bytes) {
    const QString text = QString::fromUtf8(bytes);
    QString key;
    key.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            key += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const bool wide = text[i + 1] == QLatin1Char('U');
            const qsizetype first = i + (wide ? 2 : 1);
            const qsizetype digits = wide ? 4 : 2;
            if (first + digits <= text.size()) {
                int value = 0;
                for (qsizetype d = first; d < first + digits && value >= 0; ++d) {
                    const char16_t u = text[d].unicode();
                    const int v = u < 128 ? HexDigitValue(char(u)) : -1;
                    value = v < 0 ? -1 : value * 16 + v;
                }
                if (value >= 0) {
                    key += QChar(char16_t(value));
                    i = first + digits;
                    continue;
                }
            }
        }
        key += c;
        ++i;
    }
    return key;
}

// The character of the escape whose letter stands at `i` (after its
// backslash) appended; returns where the text goes on. An escape of no
// known kind stands for nothing, and so does a backslash at a line end,
// which carries the value on to the next line.
qsizetype appendEscape(QByteArrayView bytes, qsizetype i, QString& text) {
    static const char kSimple[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                      {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                      {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    const qsizetype n = bytes.size();
    const char e = bytes[i++];
    for (const auto& s : kSimple) {
        if (e == s[0]) {
            text += QLatin1Char(s[1]);
            return i;
        }
    }
    if (e == 'x' || (e >= '0' && e <= '7')) {
        // As many digits as follow; the character keeps the low 16 bits.
        const unsigned base = e == 'x' ? 16 : 8;
        unsigned value = e == 'x' ? 0 : unsigned(e - '0');
        bool any = e != 'x';
        for (int d; i < n && (d = HexDigitValue(bytes[i])) >= 0 && unsigned(d) < base; ++i) {
            value = (value * base + unsigned(d)) & 0xFFFF;
            any = true;
        }
        if (any)
            text += QChar(char16_t(value));
    } else if (isLineEnd(e) && i < n && isLineEnd(bytes[i]) && bytes[i] != e) {
        ++i;
    }
    return i;
}

// The text of a value, its escapes and quotes undone, as QSettings reads
// one plain text. False for a list (a ',' outside quotes), which is no
// plain text.
bool unescapeValue(QByteArrayView bytes, QString& text) {
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n && isBlank(bytes[i]))
        ++i;
    bool inQuotes = false;
    bool quoted = false;
    // Blanks at the end are dropped unless quoted or made by an escape.
    qsizetype kept = 0;
    while (i < n) {
        const char c = bytes[i];
        if (c == '\\') {
            if (++i >= n)
                break;
            i = appendEscape(bytes, i, text);
            kept = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                while (i < n && isBlank(bytes[i]))
                    ++i;
            }
            kept = text.size();
        } else if (c == ',' && !inQuotes) {
            return false;
        } else {
            qsizetype j = i + 1;
            while (j < n && bytes[j] != '\\' && bytes[j] != '"' && bytes[j] != ',')
                ++j;
            text += QString::fromUtf8(bytes.sliced(i, j - i));
            i = j;
        }
    }
    if (!quoted) {
        qsizetype end = text.size();
        while (end > kept &&
               (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QLatin1Char('\t')))
            --end;
        text.truncate(end);
    }
    return true;
}

QVariant valueOf(QByteArrayView raw) {
    QString text;
    if (!unescapeValue(raw, text))
        return QVariant::fromValue(Unreadable{raw.toByteArray()});
    if (text.startsWith(QLatin1Char('@'))) {
        if (!text.startsWith(QLatin1String("@@")))
            return QVariant::fromValue(Unreadable{raw.toByteArray()});
        text.remove(0, 1);
    }
    return text;
}

void escapeKey(const QString& key, QByteArray& out) {
    static const char kHex[] = "0123456789ABCDEF";
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == '-' || c == '.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(c >> shift) & 15];
        }
    }
}

bool isHexDigit(char16_t c) {
    return c < 128 && HexDigitValue(char(c)) >= 0;
}

bool isLoneSurrogate(const QString& text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

// Escaped as QSettings escapes a text: control characters, quotes and
// backslashes escaped, the rest in UTF-8, and the whole in quotes when it
// holds ';', ',' or '=' or begins or ends with a blank. Half of a surrogate
// pair and a byte order mark are escaped too, which either reader reads
// back as they were.
void escapeText(const QString& text, QByteArray& out) {
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool hexAfterEscape = false; // a hex digit would extend the escape before it
    QString plain;
    const auto flush = [&] {
        out += plain.toUtf8();
        plain.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar qc = text[i];
        const char16_t c = qc.unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        if (hexAfterEscape && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        hexAfterEscape = false;
        static const char kNamed[][2] = {{'\a', 'a'}, {'\b', 'b'}, {'\f', 'f'},
                                         {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'},
                                         {'\v', 'v'}, {'"', '"'},  {'\\', '\\'}};
        const char* named = nullptr;
        for (const auto& e : kNamed) {
            if (c == char16_t(e[0]))
                named = &e[1];
        }
        if (named) {
            flush();
            out += '\\';
            out += *named;
        } else if (c == 0) {
            flush();
            out += "\\0";
            hexAfterEscape = true;
        } else if (c <= 0x1F || c == 0xFEFF || isLoneSurrogate(text, i)) {
            // UTF-8 would turn a surrogate without its pair into '?', and
            // the reader drops a byte order mark that begins a run of UTF-8
            // (after an escape, say).
            flush();
            out += "\\x" + QByteArray::number(c, 16);
            hexAfterEscape = true;
        } else {
            plain += qc;
        }
    }
    flush();
    if (needsQuotes || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// Whether the bytes, written as a value and followed by a line end, make a
// line that ends at that line end.
bool staysOnItsLine(const QByteArray& raw) {
    const QByteArray probe = "k=" + raw + "\n";
    qsizetype pos = 0;
    Line line;
    return nextLine(probe, pos, line) && line.start == 0 && line.end == probe.size() - 1;
}

// QSettings names a value by a key without an empty part; one that a file
// spells otherwise could never be asked for.
bool addressable(const QString& key) {
    return !key.isEmpty() && !key.startsWith(QLatin1Char('/')) && !key.endsWith(QLatin1Char('/')) &&
           !key.contains(QLatin1String("//"));
}

bool readDevice(QIODevice& device, QSettings::SettingsMap& map) {
    map = read(device.readAll());
    return true;
}

bool writeDevice(QIODevice& device, const QSettings::SettingsMap& map) {
    const QByteArray bytes = write(map);
    return device.write(bytes) == bytes.size();
}

} // namespace

Map read(QByteArrayView data) {
    Map map;
    qsizetype pos = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    QString section; // with its '/' at the end; empty at the top level
    Line line;
    while (nextLine(data, pos, line)) {
        const QByteArrayView text = data.sliced(line.start, line.end - line.start);
        if (text.front() == '[') {
            const qsizetype close = text.indexOf(']');
            const QByteArray name =
                text.sliced(1, (close < 0 ? text.size() : close) - 1).toByteArray().trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
            else
                section = unescapeKey(name) + QLatin1Char('/');
            continue;
        }
        if (line.equals < 0)
            continue;
        qsizetype keyEnd = line.equals - line.start;
        while (keyEnd > 0 && isBlank(text[keyEnd - 1]))
            --keyEnd;
        const QString key = section + unescapeKey(text.first(keyEnd));
        if (!addressable(key))
            continue;
        map.insert(key, valueOf(text.sliced(line.equals - line.start + 1)));
    }
    return map;
}

QByteArray write(const Map& map) {
    // Top-level names first, under "[General]", then each group.
    QMap<QString, std::vector<std::pair<QString, const QVariant*>>> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        const QString name = slash < 0 ? it.key() : it.key().mid(slash + 1);
        sections[section].emplace_back(name, &it.value());
    }
    QByteArray out;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        QByteArray header;
        escapeKey(it.key(), header);
        if (header.isEmpty())
            header = "[General]";
        else if (header.compare("general", Qt::CaseInsensitive) == 0)
            header = "[%" + header + ']'; // "[General]" is the top level
        else
            header = '[' + header + ']';
        if (!out.isEmpty())
            out += '\n';
        out += header + '\n';
        for (const auto& [name, value] : it.value()) {
            QByteArray line;
            escapeKey(name, line);
            line += '=';
            if (value->metaType() == QMetaType::fromType<Unreadable>()) {
                const QByteArray& raw = value->value<Unreadable>().raw;
                if (!staysOnItsLine(raw))
                    continue;
                line += raw;
            } else {
                QString text = value->toString();
                if (text.startsWith(QLatin1Char('@')))
                    text.prepend(QLatin1Char('@'));
                escapeText(text, line);
            }
            out += line + '\n';
        }
    }
    return out;
}

QSettings::Format format() {
    static const QSettings::Format registered = QSettings::registerFormat(
        QStringLiteral("ini"), readDevice, writeDevice, Qt::CaseSensitive);
    return registered;
}

} // namespace settings::ini
