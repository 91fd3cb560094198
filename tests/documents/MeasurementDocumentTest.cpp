#include "documents/MeasurementDocument.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

MeasurementDocument doc(std::initializer_list<const char*> lines) {
    MeasurementDocument d;
    for (const char* l : lines)
        d.add(QString::fromUtf8(l));
    return d;
}

} // namespace

TEST(MeasurementDocument, LookupTakesTheFirstKeyLineAnywhereInAnyCase) {
    const MeasurementDocument d = doc(
        {"IDENT=00000001", "[PROPERTIES]", "P_NAME=BADANIE", "[DATA=x]", "[DATA]", "MILSTATUS=1",
         "EQ=a=b", "EMPTY=", "MILSTATUS=2", "NOEQUALS", "ŁĄKA=łąka", "=bez klucza", "A=B=c"});
    const struct {
        const char* key;
        const char* value;
        bool present;
    } cases[] = {
        {"milstatus", "1", true},
        {"MILSTATUS", "1", true},
        {"ident", "00000001", true},
        {"EQ", "a=b", true},
        {"EMPTY", "", true},
        {"ABSENT", "", false},
        {"[DATA", "", false},
        {"NOEQUALS", "", false},
        {"p_name", "BADANIE", true},
        // Only the whole key before the first "=" answers.
        {"MIL", "", false},
        {"MILSTATUSX", "", false},
        {"MILSTATUS=1", "", false},
        {"EQ=a", "", false},
        {"A=B", "", false},
        {"A", "B=c", true},
        {"łąKa", "łąka", true},
        {"", "bez klucza", true},
        {"IDENT=00000001X", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d.value(c.key), QString::fromUtf8(c.value)) << c.key;
        EXPECT_EQ(d.hasKey(c.key), c.present) << c.key;
    }
}

TEST(MeasurementDocument, SettingAppendsAtTheEndReplacesInPlaceAndDeletesOnEmpty) {
    MeasurementDocument d =
        doc({"[PROPERTIES]", "P_NAME=A", "[DATA]", "TESTCONDITIONS=4", "USERDESCRIPTION="});
    d.setValue("P_NAME", "B");
    EXPECT_EQ(d.at(1), "P_NAME=B");
    d.setValue("NEWKEY", "x");
    EXPECT_EQ(d.at(d.count() - 1), "NEWKEY=x") << "appended outside any section, at the end";
    d.setValue("TESTCONDITIONS", "");
    EXPECT_FALSE(d.hasKey("TESTCONDITIONS"));
    EXPECT_EQ(d.count(), 5);
    d.setValue("NOT_THERE", "");
    EXPECT_EQ(d.count(), 5);
    d.setValue("userdescription", "Uwagi");
    EXPECT_EQ(d.at(3), "userdescription=Uwagi");
}

TEST(MeasurementDocument, EnumeratedValuesMatchOnlyTheirExactCode) {
    const struct {
        const char* line;
        bool isNine;
    } cases[] = {
        {"TYPE=9", true},   {"TYPE=09", false}, {"TYPE=9 ", false},
        {"TYPE= 9", false}, {"type=9", true},   {"TYPE=", false},
    };
    for (const auto& c : cases) {
        const MeasurementDocument d = doc({"[DATA]", c.line});
        EXPECT_EQ(d.valueIs("TYPE", "9"), c.isNine) << c.line;
    }
    EXPECT_FALSE(doc({"[DATA]"}).valueIs("TYPE", "9"));
    EXPECT_TRUE(doc({"[DATA]", "TYPE="}).valueIs("TYPE", ""));
}

TEST(MeasurementDocument, SectionsRunToTheNextBracketLine) {
    const MeasurementDocument d = doc({"P_NAME=outside", "[PROPERTIES]", "P_NAME=inside",
                                       "[DEVICE]", "D_NAME=ZQD640", "[DATA]", "TYPE=6"});
    EXPECT_EQ(d.indexOfSection("DEVICE"), 3);
    EXPECT_EQ(d.indexOfSection("device"), -1) << "section names compare exactly";
    EXPECT_EQ(d.sectionEnd(1), 3);
    EXPECT_EQ(d.sectionEnd(5), 7);
    EXPECT_EQ(d.sectionValue("PROPERTIES", "P_NAME"), "inside");
    EXPECT_EQ(d.value("P_NAME"), "outside");
    EXPECT_EQ(d.sectionValue("DEVICE", "TYPE"), "");
    EXPECT_EQ(d.sectionValue("MISSING", "TYPE"), "");
}

// The lines live in one buffer: every kind of change, also with a line of
// the document itself as the new text, keeps the lines a list of strings
// would hold, and the buffer does not keep what changes left behind.
TEST(MeasurementDocument, OneBufferHoldsTheLinesThroughEveryChange) {
    QRandomGenerator random(1250);
    MeasurementDocument d;
    QStringList model;
    const auto text = [&random] {
        return QString(random.bounded(0, 40), QChar(u'a' + random.bounded(26)));
    };
    for (int step = 0; step < 20000; ++step) {
        const int n = d.count();
        const int at = n > 0 ? random.bounded(n) : 0;
        switch (n == 0 ? 0 : random.bounded(8)) {
        case 0:
        case 1:
            model.append(text());
            d.add(model.last());
            break;
        case 2:
            model.insert(at, text());
            d.insert(at, model.at(at));
            break;
        case 3:
            model[at] = text();
            d.set(at, model.at(at));
            break;
        case 4: {
            // Shorter, longer or as long as the line it replaces, taken from
            // the document itself.
            const int from = random.bounded(n);
            const qsizetype cut = qMin<qsizetype>(random.bounded(3), model.at(from).size());
            model[at] = model.at(from).mid(cut);
            d.set(at, d.line(from).mid(cut));
            break;
        }
        case 5: {
            const int from = random.bounded(n);
            model.append(model.at(from));
            d.add(d.line(from));
            model.insert(at, model.at(from));
            d.insert(at, d.line(from));
            break;
        }
        default:
            model.removeAt(at);
            d.removeAt(at);
            break;
        }
        ASSERT_EQ(d.count(), model.size()) << "step " << step;
        if (step % 97 == 0) {
            ASSERT_EQ(d.toStringList(), model) << "step " << step;
        }
    }
    EXPECT_EQ(d.toStringList(), model);
    qsizetype characters = 0;
    for (const QString& line : model)
        characters += line.size();
    EXPECT_EQ(d.characters(), characters);
    // What lines left behind is written away once it outweighs them.
    EXPECT_LE(d.bufferCapacity(), 4 * characters + 4 * 64 * 1024);
    const QString all = d.text();
    EXPECT_EQ(all, model.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}
