#pragma once

#include <QString>

// Names of the keys and sections that more than one part of the program reads
// or writes. The stored files carry exactly these texts.
namespace keys {

// The record type of a document or of a scanner entry (see RecordType.h).
inline const QString Type = QStringLiteral("TYPE");
// A scanner entry's identifier (8 hex digits) and its number of chunks.
inline const QString Ident = QStringLiteral("IDENT");
inline const QString Chunks = QStringLiteral("CHUNKS");
// A recorded report as the scanner made it and as the report editor left it.
inline const QString ReportOriginal = QStringLiteral("RTF_ORYGINAL");
inline const QString ReportUser = QStringLiteral("RTF_USER");
// The number of recorded runs.
inline const QString RunCount = QStringLiteral("06COUNT");

// Section lines.
inline const QString DataSection = QStringLiteral("[DATA]");
inline const QString PropertiesSection = QStringLiteral("[PROPERTIES]");

} // namespace keys
