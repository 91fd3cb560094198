#include "documents/MeasurementDocument.h"

namespace {

bool keyMatches(const QString& line, const QString& key) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq >= 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0;
}

} // namespace

QString KeyOfLine(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq);
}

QString ValueOfLine(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

QString KeyLine(QStringView key, QStringView value) {
    QString line;
    line.reserve(key.size() + 1 + value.size());
    line += key;
    line += QLatin1Char('=');
    line += value;
    return line;
}

int MeasurementDocument::indexOfKey(const QString& key) const {
    for (int i = 0; i < count(); ++i) {
        const QString& line = at(i);
        if (!isSectionLine(line) && keyMatches(line, key))
            return i;
    }
    return -1;
}

QString MeasurementDocument::value(const QString& key) const {
    const int i = indexOfKey(key);
    return i < 0 ? QString() : ValueOfLine(at(i));
}

void MeasurementDocument::setValue(const QString& key, const QString& value) {
    const int i = indexOfKey(key);
    if (!value.isEmpty()) {
        if (i < 0)
            add(KeyLine(key, value));
        else
            set(i, KeyLine(key, value));
    } else if (i >= 0) {
        removeAt(i);
    }
}

int MeasurementDocument::indexOfSection(const QString& name) const {
    const QString line = QLatin1Char('[') + name + QLatin1Char(']');
    for (int i = 0; i < count(); ++i) {
        if (at(i) == line)
            return i;
    }
    return -1;
}

int MeasurementDocument::sectionEnd(int sectionLine) const {
    int i = sectionLine + 1;
    while (i < count() && !isSectionLine(at(i)))
        ++i;
    return i;
}

int MeasurementDocument::indexOfKeyInSection(const QString& section, const QString& key) const {
    const int start = indexOfSection(section);
    if (start < 0)
        return -1;
    const int end = sectionEnd(start);
    for (int i = start + 1; i < end; ++i) {
        if (keyMatches(at(i), key))
            return i;
    }
    return -1;
}

QString MeasurementDocument::sectionValue(const QString& section, const QString& key) const {
    const int i = indexOfKeyInSection(section, key);
    return i < 0 ? QString() : ValueOfLine(at(i));
}

bool MeasurementDocument::valueIs(const QString& key, const QString& code) const {
    return key + value(key) == key + code;
}
