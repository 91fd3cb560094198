#include "documents/KeyedValues.h"
#include "documents/MeasurementDocument.h"

#include <gtest/gtest.h>

// The values read once for many look-ups answer as the document's own
// look-up does: the first key line in any letter case, never a section line,
// keys without the prefix too.
TEST(KeyedValues, AnswerAsTheDocumentDoes) {
    MeasurementDocument doc;
    doc.setText(QString::fromUtf8("[06DATA1]\n"
                                  "06data1=first\n"
                                  "06DATA1=second\n"
                                  "06Type1=4\n"
                                  "[RUNS]\n"
                                  "06TYPE1=later\n"
                                  "06UNIT1=\n"
                                  "06 SPACED=s\n"
                                  "06line without a value\n"
                                  "06ŻÓŁW=pl\n"
                                  "06\U00010400=deseret\n"
                                  "06X=a=b\n"
                                  "OTHER=o\n"
                                  "06COUNT=2\n"));
    const KeyedValues values(doc, u"06");
    for (const char* key : {"06DATA1", "06data1",      "06TYPE1",   "06type1",
                            "06UNIT1", "06 SPACED",    "06SPACED",  "06line without a value",
                            "06żółw",  "06\U00010428", "06X",       "06x=a",
                            "OTHER",   "other",        "06COUNT",   "06",
                            "",        "06DATA2",      "[06DATA1]", "MISSING"}) {
        const QString name = QString::fromUtf8(key);
        EXPECT_EQ(values.value(name), doc.value(name)) << key;
    }
    EXPECT_EQ(values.value("06Data1"), "first");
    EXPECT_EQ(values.value("06TYPE1"), "4");
    EXPECT_EQ(values.value("other"), "o")
        << "a key without the prefix is looked up in the document";
}
