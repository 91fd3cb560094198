#pragma once

#include "documents/MeasurementDocument.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

// A document of the given lines, written as UTF-8 literals.
inline MeasurementDocument documentOf(std::initializer_list<const char*> lines) {
    MeasurementDocument doc;
    for (const char* line : lines)
        doc.add(QString::fromUtf8(line));
    return doc;
}

// The lines themselves, for comparing with a document's.
inline QStringList linesOf(std::initializer_list<const char*> lines) {
    QStringList out;
    for (const char* line : lines)
        out.append(QString::fromUtf8(line));
    return out;
}
