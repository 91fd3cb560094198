#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

class MeasurementDocument;

// What a scanner entry or a document made of one holds, by its TYPE value.
// The value is compared as exact text: "09" or "9 " is no type the program
// knows (Other), and such an entry is listed but cannot be imported.
enum class RecordType {
    Other,
    Directory,           // "0"
    OxygenSensorTest,    // "3"
    Run,                 // "6", recorded live parameters
    InspectionProcedure, // "8"
    Report,              // "9", a recorded RTF report
};

RecordType ParseRecordType(QStringView text);

// The stored text of the type; empty for Other.
QString RecordTypeText(RecordType type);

// The type named by the document's first TYPE line; Other without one.
RecordType RecordTypeOf(const MeasurementDocument& document);

bool RecordTypeIn(RecordType type, std::initializer_list<RecordType> types);

// Oxygen-sensor tests and inspection-station procedures are decoded,
// shown and printed alike.
inline bool IsInspection(RecordType type) {
    return type == RecordType::OxygenSensorTest || type == RecordType::InspectionProcedure;
}

// A file the program can import from the scanner: any known type but a directory.
inline bool IsImportable(RecordType type) {
    return type != RecordType::Other && type != RecordType::Directory;
}
