#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

class MeasurementDocument;

// A key of a document's lines as the document compares keys: alike in any
// letter case, character by character. Hashed and compared where the text
// lies, without a folded copy: keys are looked up by the thousand.
struct FoldedKey {
    QStringView text;
    bool operator==(const FoldedKey& other) const;
};

size_t qHash(const FoldedKey& key, size_t seed = 0) noexcept;

// The values of a document's keys that begin with one prefix, found in one
// pass over its lines. A look-up in the document itself passes over the
// lines again every time, and a record's runs are read key by key and run
// by run: hundreds of look-ups over thousands of lines. Answers as the
// document's value() does, while the document stays unchanged.
class KeyedValues {
public:
    KeyedValues(const MeasurementDocument& doc, QStringView prefix);

    QString value(const QString& key) const;
    // The value of the key followed by a number in decimal digits ("06DATA"
    // and 3: "06DATA3").
    QString value(QStringView key, int number) const;

private:
    QString valueOf(QStringView key) const;

    const MeasurementDocument& m_doc;
    QString m_prefix;
    // The first key line of each key with the prefix, by the key as the
    // line holds it.
    QHash<FoldedKey, int> m_lines;
};
