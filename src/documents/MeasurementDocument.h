#pragma once

#include "platform/TStringList.h"

#include <QString>

#include <charconv>

// The key of a numbered item: "ECM" and 2 give "ECM2".
inline QString NumberedKey(const char* key, int n) {
    // In one allocation: a record's numbered keys are made by the hundred.
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    QString out;
    const QLatin1StringView name(key);
    out.reserve(name.size() + (end - digits));
    out += name;
    out += QLatin1StringView(digits, end - digits);
    return out;
}

// A measurement document: an ordered list of section lines "[NAME]" and
// key=value lines. Keys are unique across sections, so readers look a value
// up by key alone; the first key line whose key equals the name in any
// letter case answers, and section lines never do.
class MeasurementDocument : public TStringList {
public:
    MeasurementDocument() = default;

    static bool isSectionLine(const QString& line) { return line.startsWith(QLatin1Char('[')); }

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
};

// The key and value of a key line, split at its first "=".
QString KeyOfLine(const QString& line);
QString ValueOfLine(const QString& line);
// The line "key=value", made in one allocation: records write hundreds.
QString KeyLine(QStringView key, QStringView value);
