#pragma once

// Readers of documents look their texts up in string lists.
#include "platform/TStringList.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <charconv>
#include <vector>

namespace numbered_key_detail {
template <typename View> inline QString make(View name, int n) {
    // In one allocation: a record's numbered keys are made by the hundred.
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    QString out;
    out.reserve(name.size() + (end - digits));
    out += name;
    out += QLatin1StringView(digits, end - digits);
    return out;
}
} // namespace numbered_key_detail

// The key of a numbered item: "ECM" and 2 give "ECM2".
inline QString NumberedKey(const char* key, int n) {
    return numbered_key_detail::make(QLatin1StringView(key), n);
}
inline QString NumberedKey(const QString& key, int n) {
    return numbered_key_detail::make(QStringView(key), n);
}

// A measurement document: an ordered list of section lines "[NAME]" and
// key=value lines. Keys are unique across sections, so readers look a value
// up by key alone; the first key line whose key equals the name in any
// letter case answers, and section lines never do.
//
// A document read many times over without a change (a protocol looks up
// hundreds of keys) is given an index of its keys, made by a look-up and
// dropped by the next change: a const document is therefore not to be read
// by several threads at once.
//
// The lines are held in one buffer of characters, each line a stretch of
// it: a document costs its characters and a few bytes a line, not a string
// of its own for every line. A file of millions of short lines would
// otherwise take many times its size.
class MeasurementDocument {
public:
    // Where a line stands in the buffer.
    struct Span {
        qsizetype start = 0;
        qsizetype size = 0;
    };

    MeasurementDocument() = default;
    // A document over lines already laid out in one buffer (readers of large
    // files fill it in place). Every span lies within the characters.
    MeasurementDocument(QString characters, std::vector<Span> lines);

    int count() const { return static_cast<int>(m_lines.size()); }
    bool isEmpty() const { return m_lines.empty(); }

    // A copy of one line.
    QString at(int index) const { return line(index).toString(); }
    QString operator[](int index) const { return at(index); }
    // The line itself, valid until the document next changes.
    QStringView line(int index) const {
        const Span& s = m_lines.at(static_cast<std::size_t>(index));
        return QStringView(m_chars.constData() + s.start, s.size);
    }

    void set(int index, QStringView text);
    void set(int index, const QString& text) { set(index, QStringView(text)); }
    // Appends a line and returns its index.
    int add(QStringView text);
    int add(const QString& text) { return add(QStringView(text)); }
    void insert(int index, QStringView text);
    void insert(int index, const QString& text) { insert(index, QStringView(text)); }
    void removeAt(int index);
    void clear();
    // Room for that many more lines and characters.
    void reserve(int lines, qsizetype characters);

    // All lines, each followed by CR LF.
    QString text() const;
    // Replaces the lines by those of the text (CR LF, CR or LF end a line).
    void setText(QStringView text);
    QStringList toStringList() const;

    static bool isSectionLine(QStringView line) { return line.startsWith(QLatin1Char('[')); }

    // The first key line of that key, or -1.
    int indexOfKey(const QString& key) const;
    // Present also when its value is empty ("KEY=").
    bool hasKey(const QString& key) const { return indexOfKey(key) >= 0; }
    // The value of the first key line of that key; "" when absent.
    QString value(const QString& key) const;
    // A non-empty value replaces the first line of the key in place, or is
    // appended as the document's last line, outside any section; an empty
    // value deletes that line.
    void setValue(const QString& key, const QString& value);

    // The first line equal to the text in any letter case, or -1.
    int indexOf(const QString& text) const;

    // The line "[name]" (compared exactly), or -1.
    int indexOfSection(const QString& name) const;
    // The line after the last line of the section that starts at a section
    // line: the next line beginning with "[", or the end of the document.
    int sectionEnd(int sectionLine) const;
    // The first key line of that key inside the section, or -1.
    int indexOfKeyInSection(const QString& section, const QString& key) const;
    QString sectionValue(const QString& section, const QString& key) const;

    // Whether the value of the key is exactly the code: the key followed by
    // its value equals the key followed by the code, letter case and blanks
    // counting ("TYPE" + "09" is not "TYPE9").
    bool valueIs(const QString& key, const QString& code) const;

    // The characters the document holds, and what its buffer takes.
    qsizetype characters() const { return m_chars.size() - m_unused; }
    qsizetype bufferCapacity() const { return m_chars.capacity(); }

private:
    // Appends text to the buffer and returns where it begins.
    qsizetype store(QStringView text);
    // Writes the buffer anew, line after line, once more of it is left
    // behind by changed and deleted lines than lines still use.
    void compactIfWasteful();

    // Every change of the lines goes through here: the key index no longer
    // holds.
    void changed() {
        m_keyIndexReady = false;
        m_lookupsSinceChange = 0;
    }
    int scanForKey(QStringView key) const;
    void buildKeyIndex() const;

    QString m_chars;
    std::vector<Span> m_lines;
    // Characters of the buffer no line uses any more.
    qsizetype m_unused = 0;

    // The key lines by a hash of their key in small letters, in the order
    // of their hashes and within one hash of the lines; only keys of ASCII
    // characters, as those compare in any case as in small letters. The
    // lines whose keys hold other characters are listed in order apart
    // (such a key may still equal an ASCII one: the Kelvin sign is a "K").
    struct KeyEntry {
        quint32 hash;
        int line;
    };
    mutable std::vector<KeyEntry> m_keyIndex;
    mutable std::vector<int> m_otherKeyLines;
    mutable bool m_keyIndexReady = false;
    // Look-ups since the last change: a document that is changed between
    // a few look-ups (a reader filling it in) is not worth an index.
    mutable int m_lookupsSinceChange = 0;
};

// The key and value of a key line, split at its first "=".
QString KeyOfLine(QStringView line);
QString ValueOfLine(QStringView line);
QStringView KeyViewOfLine(QStringView line);
QStringView ValueViewOfLine(QStringView line);
// The line "key=value", made in one allocation: records write hundreds.
QString KeyLine(QStringView key, QStringView value);
