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

// A key followed by a run's number, as the runs are read, answers as the key
// with the number written after it does; a key longer than any run's too.
TEST(KeyedValues, AKeyAndANumberAnswerAsTheKeyWithTheNumberWrittenAfterIt) {
    const QString longKey = "06" + QString(70, 'L');
    MeasurementDocument doc;
    doc.setText("06DATA1=one\n06data12=twelve\n06TYPE-1=minus\n06Type0=zero\n"
                "06TYPE2147483647=max\n06TYPE-2147483648=min\nOTHER3=o\n" +
                longKey.toLower() + "5=long\n");
    const KeyedValues values(doc, u"06");
    for (const QString& key : {QString("06DATA"), QString("06data"), QString("06TYPE"),
                               QString("other"), QString("06"), QString(), longKey}) {
        for (const int number : {1, 12, -1, 0, 5, 2147483647, int(-2147483648LL)}) {
            EXPECT_EQ(values.value(key, number), doc.value(key + QString::number(number)))
                << key.toStdString() << number;
        }
    }
    EXPECT_EQ(values.value(u"06Data", 12), "twelve");
    EXPECT_EQ(values.value(longKey, 5), "long");
    EXPECT_EQ(values.value(u"06type", -2147483647 - 1), "min");
}

// Keys are alike as the document compares them, in any letter case and
// beyond the 16-bit characters, and keys alike hash alike.
TEST(FoldedKey, KeysAlikeInAnyLetterCaseHashAlike) {
    const struct {
        const char* a;
        const char* b;
        bool alike;
    } cases[] = {
        {"06DATA1", "06data1", true},
        {"ŻÓŁW", "żółw", true},
        {"\U00010400", "\U00010428", true},
        {"K", "\u212A", true},
        {"Σ", "ς", true},
        {"", "", true},
        {"ß", "ss", false},
        {"06A", "06B", false},
        {"06DATA", "06DATA1", false},
        {"\U00010400", "\U00010401", false},
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(FoldedKey{a} == FoldedKey{b}, c.alike) << c.a << " " << c.b;
        EXPECT_EQ(FoldedKey{a} == FoldedKey{b}, a.compare(b, Qt::CaseInsensitive) == 0) << c.a;
        if (c.alike) {
            EXPECT_EQ(qHash(FoldedKey{a}, 7), qHash(FoldedKey{b}, 7)) << c.a << " " << c.b;
        }
    }
}
