/*
 * Checks the way from a stored TYPE text to a RecordType and back, and the groups the types fall
 * into. ParseRecordType and RecordTypeText are held against each other, RecordTypeOf applies the
 * same strict reading to the lines of a document, and the last test fixes which types count as
 * inspections or can be imported. Text that is no known code ends as Other.
 */
#include "documents/RecordType.h"
#include "documents/DocumentKeys.h"
#include "documents/MeasurementDocument.h"

#include <gtest/gtest.h>

namespace {

// The type is the exact stored text: a padded or zero-led code is no type,
// so that such an entry is never imported or printed as one.
TEST(RecordType, ParsesOnlyTheExactCodes) {
    const struct {
        const char* text;
        RecordType type;
    } cases[] = {
        {"0", RecordType::Directory}, {"3", RecordType::OxygenSensorTest},
        {"6", RecordType::Run},       {"8", RecordType::InspectionProcedure},
        {"9", RecordType::Report},    {"09", RecordType::Other},
        {"9 ", RecordType::Other},    {" 9", RecordType::Other},
        {"1", RecordType::Other},     {"", RecordType::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseRecordType(QString::fromLatin1(c.text)), c.type) << '"' << c.text << '"';
}

TEST(RecordType, TextIsWhatTheFilesStore) {
    for (const RecordType type :
         {RecordType::Directory, RecordType::OxygenSensorTest, RecordType::Run,
          RecordType::InspectionProcedure, RecordType::Report}) {
        const QString text = RecordTypeText(type);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(ParseRecordType(text), type) << text.toStdString();
    }
    EXPECT_EQ(RecordTypeText(RecordType::Report), "9");
    // Other has no code of its own. Its empty text parses to Other again, as the first test shows,
    // so the round trip holds there too.
    EXPECT_EQ(RecordTypeText(RecordType::Other), "");
}

// The first TYPE line decides, wherever it stands; a document without one
// has no type.
TEST(RecordType, OfADocument) {
    MeasurementDocument entry;
    entry.add(QStringLiteral("IDENT=0000000A"));
    EXPECT_EQ(RecordTypeOf(entry), RecordType::Other);
    entry.add(keys::DataSection);
    entry.add(QStringLiteral("TYPE=6"));
    entry.add(QStringLiteral("TYPE=9"));
    EXPECT_EQ(RecordTypeOf(entry), RecordType::Run);
    MeasurementDocument padded;
    padded.add(QStringLiteral("TYPE=9 "));
    // A padded TYPE line still counts as the document's TYPE line, but its text "9 " is no exact
    // code.
    EXPECT_EQ(RecordTypeOf(padded), RecordType::Other);
}

// Directory and Other are the two types refused for import. RecordTypeIn is a plain membership
// test, so Other is not in a list that does not name it.
TEST(RecordType, KindsOfType) {
    EXPECT_TRUE(IsInspection(RecordType::OxygenSensorTest));
    EXPECT_TRUE(IsInspection(RecordType::InspectionProcedure));
    EXPECT_FALSE(IsInspection(RecordType::Run));
    EXPECT_TRUE(IsImportable(RecordType::Report));
    EXPECT_TRUE(IsImportable(RecordType::Run));
    EXPECT_FALSE(IsImportable(RecordType::Directory));
    EXPECT_FALSE(IsImportable(RecordType::Other));
    EXPECT_TRUE(RecordTypeIn(RecordType::Run, {RecordType::Report, RecordType::Run}));
    EXPECT_FALSE(RecordTypeIn(RecordType::Other, {RecordType::Report, RecordType::Run}));
}

} // namespace
