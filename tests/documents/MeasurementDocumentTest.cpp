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

namespace {

// The first key line of a key as the document defines it, found the plain
// way: through every line.
int firstKeyLine(const QStringList& lines, const QString& key) {
    for (int i = 0; i < lines.size(); ++i) {
        const QString& l = lines.at(i);
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq >= 0 && !l.startsWith(QLatin1Char('[')) &&
            QStringView(l).first(eq).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// A document read many times without a change has its keys indexed; every
// change in between must leave the look-ups answering as a look through
// every line does, whichever line the change touched and in whatever case
// or alphabet the keys are written.
TEST(MeasurementDocument, KeyLookupsAnswerAsTheLinesSayThroughReadsAndChanges) {
    const QStringList start = {
        "IDENT=1",       "[A=1]",   "[PROPERTIES]", "Key=second", QString::fromUtf16(u"\u212Aey=kelvin"),
        "KEY=plain",     "NOEQUALS", "=empty key",  "ŁĄKA=łąka",  QString::fromUtf16(u"\u017Fort=long s"),
        "SORT=short s",  "a=b=c",    "MILSTATUS=1", "milstatus=2"};
    const QStringList keys = {"ident", "IDENT", "key", "KEY", "łąka", "ŁĄKA", "sort", "SORT",
                              "", "a", "a=b", "A", "[A", "absent", "MILSTATUS", "NOEQUALS",
                              QString::fromUtf16(u"\u212Aey"), "milstatus=1", "kex", "ke"};
    QStringList model = start;
    MeasurementDocument d;
    d.setText(model.join(QStringLiteral("\r\n")));
    const auto lookEverywhere = [&](const char* after) {
        // More look-ups than a document is read before it is indexed.
        for (int round = 0; round < 3; ++round) {
            for (const QString& key : keys) {
                ASSERT_EQ(d.indexOfKey(key), firstKeyLine(model, key))
                    << after << ", key \"" << key.toStdString() << "\", round " << round;
            }
        }
    };
    lookEverywhere("read");
    // A line's key changed in place, to one found before it and to a new one.
    model[3] = "ident=changed";
    d.set(3, model[3]);
    lookEverywhere("a key changed");
    // Lines shifted by one inserted first, which takes a key over.
    model.insert(0, "milStatus=0");
    d.insert(0, model[0]);
    lookEverywhere("a line inserted");
    model.removeAt(6); // the line "KEY=plain", after the Kelvin sign's
    d.removeAt(6);
    lookEverywhere("a line removed");
    model.append("kex=appended");
    d.add(model.last());
    lookEverywhere("a line added");
    d.setValue("IDENT", "2");
    model[firstKeyLine(model, "IDENT")] = "IDENT=2";
    lookEverywhere("a value set");
    d.setValue("milstatus", "");
    model.removeAt(firstKeyLine(model, "milstatus"));
    lookEverywhere("a value deleted");
    EXPECT_EQ(d.toStringList(), model);
    d.setText(QStringLiteral("[S]\r\nKE=x\r\nkey=y"));
    model = {"[S]", "KE=x", "key=y"};
    lookEverywhere("the text replaced");
    d.clear();
    model.clear();
    lookEverywhere("emptied");
}

// Many keys, changed at random between runs of look-ups: the index is
// made, dropped and made again, and always answers as the lines say.
TEST(MeasurementDocument, KeyLookupsHoldThroughRandomChanges) {
    QRandomGenerator random(640);
    const QString letters = QStringLiteral("abkK=[ \u212A");
    const auto key = [&] {
        QString k;
        for (int i = random.bounded(0, 4); i > 0; --i)
            k += letters.at(random.bounded(static_cast<int>(letters.size())));
        return k;
    };
    QStringList model;
    MeasurementDocument d;
    for (int i = 0; i < 300; ++i) {
        model.append(key() + "=" + QString::number(i));
        d.add(model.last());
    }
    for (int step = 0; step < 300; ++step) {
        const int at = random.bounded(static_cast<int>(model.size()));
        switch (random.bounded(4)) {
        case 0:
            model[at] = key() + "=" + QString::number(step);
            d.set(at, model[at]);
            break;
        case 1:
            model.insert(at, key() + "=" + QString::number(step));
            d.insert(at, model[at]);
            break;
        case 2:
            model.removeAt(at);
            d.removeAt(at);
            break;
        default:
            break; // read again without a change
        }
        for (int i = 0; i < 20; ++i) {
            const QString k = key();
            ASSERT_EQ(d.indexOfKey(k), firstKeyLine(model, k))
                << "step " << step << ", key \"" << k.toStdString() << "\"";
        }
    }
}
