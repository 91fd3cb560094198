#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

class MeasurementDocument;

// The values of a document's keys that begin with one prefix, found in one
// pass over its lines. A look-up in the document itself passes over the
// lines again every time, and a record's runs are read key by key and run
// by run: hundreds of look-ups over thousands of lines. Answers as the
// document's value() does, while the document stays unchanged.
class KeyedValues {
public:
    KeyedValues(const MeasurementDocument& doc, QStringView prefix);

    QString value(const QString& key) const;

private:
    const MeasurementDocument& m_doc;
    QString m_prefix;
    // The first key line of each key with the prefix, by its key in one
    // letter case.
    QHash<QString, int> m_lines;
};
