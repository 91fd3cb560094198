// The record type of a scanner entry or a document, from its stored TYPE text.
#include "documents/RecordType.h"

#include "documents/DocumentKeys.h"
#include "documents/MeasurementDocument.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Translates between record types and their stored texts through one table, which ParseRecordType
// searches by text and RecordTypeText by type. The first match wins, so each type and each text
// may stand here just once for the two to undo each other. RecordTypeOf feeds a document's TYPE
// value through the same search.
constexpr std::array<std::pair<RecordType, const char*>, 5> kTexts{{
    {RecordType::Directory, "0"},
    {RecordType::OxygenSensorTest, "3"},
    {RecordType::Run, "6"},
    {RecordType::InspectionProcedure, "8"},
    {RecordType::Report, "9"},
}};

} // namespace

RecordType ParseRecordType(QStringView text) {
    for (const auto& [type, code] : kTexts) {
        if (text == QLatin1String(code))
            return type;
    }
    return RecordType::Other;
}

QString RecordTypeText(RecordType type) {
    for (const auto& [known, code] : kTexts) {
        if (known == type)
            return QString::fromLatin1(code);
    }
    // Other has no entry in the table, so it ends here.
    return QString();
}

RecordType RecordTypeOf(const MeasurementDocument& document) {
    const int line = document.indexOfKey(keys::Type);
    return line < 0 ? RecordType::Other : ParseRecordType(ValueViewOfLine(document.line(line)));
}

bool RecordTypeIn(RecordType type, std::initializer_list<RecordType> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}
