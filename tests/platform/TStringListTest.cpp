/*
 * Pins down how a list of text lines answers name=value look-ups, edits itself by name, splits and
 * joins text, carries objects and keeps itself sorted. The tests use small lists with known
 * positions, since which of several equal names wins matters as much as the value found. The last
 * test applies one running series of changes to two equal lists, one with a name index, and takes
 * the plain search as the reference.
 */
#include "platform/TStringList.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Lines go through add() on a list with default settings, so they keep the order given and the
// tests can count off their positions.
TStringList lines(std::initializer_list<const char*> texts) {
    TStringList l;
    for (const char* t : texts)
        l.add(QString::fromUtf8(t));
    return l;
}

} // namespace

TEST(TStringList, NameValueLookupTakesFirstMatchIgnoringCase) {
    // A name ends at the first '=', so "other=a=b" gives the value "a=b". A line without '=' has
    // no name: value() answers with an empty text, and it takes indexOfName() to tell it (-1) from
    // a line such as "empty=" (5).
    TStringList l = lines({"[DATA]", "Key=first", "KEY=second", "other=a=b", "novalue", "empty="});
    EXPECT_EQ(l.value("key"), "first");
    EXPECT_EQ(l.indexOfName("KEY"), 1);
    EXPECT_EQ(l.value("OTHER"), "a=b");
    EXPECT_EQ(l.value("novalue"), "");
    EXPECT_EQ(l.indexOfName("novalue"), -1);
    EXPECT_EQ(l.indexOfName("empty"), 5);
    EXPECT_EQ(l.value("[DATA]"), "");
    EXPECT_EQ(l.name(3), "other");
    EXPECT_EQ(l.name(4), "");
    EXPECT_EQ(l.valueFromIndex(3), "a=b");
}

TEST(TStringList, CaseSensitiveListComparesExactly) {
    TStringList l = lines({"Key=1", "KEY=2"});
    l.setCaseSensitive(true);
    EXPECT_EQ(l.value("KEY"), "2");
    EXPECT_EQ(l.indexOfName("key"), -1);
    EXPECT_EQ(l.indexOf("key=1"), -1);
    l.setCaseSensitive(false);
    EXPECT_EQ(l.indexOf("key=1"), 0);
}

TEST(TStringList, SettingValuesReplacesAppendsOrDeletes) {
    TStringList l = lines({"[A]", "x=1", "[B]", "y=2", "x=3"});
    // The whole line is rewritten, so the name takes the caller's case: "x=1" becomes "X=9".
    // Section headers are ordinary lines here and do not bound the search.
    l.setValue("X", "9");
    EXPECT_EQ(l[1], "X=9") << "replaced in place, first match only";
    EXPECT_EQ(l[4], "x=3");
    l.setValue("z", "new");
    EXPECT_EQ(l.count(), 6);
    EXPECT_EQ(l[5], "z=new") << "a missing name goes to the very end";
    l.setValue("x", "");
    EXPECT_EQ(l.count(), 5);
    EXPECT_EQ(l[1], "[B]") << "an empty value deletes the first match";
    EXPECT_EQ(l.value("x"), "3");
    l.setValue("absent", "");
    EXPECT_EQ(l.count(), 5);
}

TEST(TStringList, TextJoinsWithCrLfAndSplitsAnyLineBreak) {
    TStringList l;
    l.setText("a\r\nb\nc\rd\r\n\r\ne");
    EXPECT_EQ(l.toStringList(), QStringList({"a", "b", "c", "d", "", "e"}));
    // A break at the end closes the last line and starts no new one, so a lone break is one empty
    // line and an empty text is no line at all.
    l.setText("one\r\n");
    EXPECT_EQ(l.count(), 1);
    l.setText("");
    EXPECT_EQ(l.count(), 0);
    l.setText("\n");
    EXPECT_EQ(l.toStringList(), QStringList({""}));
    TStringList m = lines({"x", "", "y"});
    EXPECT_EQ(m.text(), "x\r\n\r\ny\r\n");
}

TEST(TStringList, ObjectsTravelWithTheirLines) {
    int a = 0;
    int b = 0;
    TStringList l;
    l.addObject("pathA", &a);
    // Both lines have the same text, so only the object shows which of them is left after the
    // removal below.
    l.addObject("pathA", &b);
    l.add("plain", 7);
    EXPECT_EQ(l.indexOfObject(&b), 1);
    EXPECT_EQ(l.objectAs<int>(0), &a);
    EXPECT_EQ(l.object(2), 7);
    l.removeAt(0);
    EXPECT_EQ(l.indexOfObject(&b), 0);
    EXPECT_EQ(l.indexOfObject(&a), -1);
}

TEST(TStringList, SortedListInsertsInOrderAndFindsWithoutCase) {
    TStringList l;
    l.setSorted(true);
    l.add("beta");
    l.add("Alpha");
    l.add("gamma");
    EXPECT_EQ(l.toStringList(), QStringList({"Alpha", "beta", "gamma"}));
    EXPECT_EQ(l.add("ALPHA"), 0) << "duplicates are ignored by default";
    EXPECT_EQ(l.count(), 3);
    EXPECT_EQ(l.indexOf("GAMMA"), 2);
    int at = -1;
    // A failed find() still sets the position, to where the line would be inserted: "c" belongs
    // after "beta" at 1, so at 2, where "gamma" is now.
    EXPECT_FALSE(l.find("c", at));
    EXPECT_EQ(at, 2);
    l.setDuplicates(TStringList::Duplicates::Accept);
    l.add("BETA");
    EXPECT_EQ(l.count(), 4);
    EXPECT_TRUE(l.find("beta", at));
    EXPECT_EQ(at, 1) << "the first of equal lines";
}

// An indexed list must answer every look-up as the same list searched line
// by line does, whatever was done to its lines: the same steps go to a list
// without the index, whose answers are the ones to match.
TEST(TStringList, IndexedLookupsAnswerAsTheSearchAfterEveryChange) {
    const auto filled = [] {
        TStringList l;
        for (int i = 0; i < 40; ++i)
            l.add(QStringLiteral("Key%1=v%1").arg(i));
        // Case is not one to one for these letters: the Kelvin sign folds to a plain k, sigma has
        // two small forms, and the Deseret letter takes two UTF-16 units. The test does not fix
        // which answer such names get, only that both look-ups agree.
        for (const char* line :
             {"plain line", "=nameless", "KEY5=second of its name", "Zażółć=pl", "Straße=de",
              "ΣΊΣΥΦΟΣ=el", "\u212A=kelvin", "\u0130=dotted", "\U00010400=deseret"})
            l.add(QString::fromUtf8(line));
        // A high surrogate alone, which UTF-8 cannot carry.
        l.add(QString(QChar(0xD801)) + QStringLiteral("=lone"));
        return l;
    };
    TStringList indexed = filled();
    // Called once, after filling: the index has to stay right through the later changes without
    // another call.
    indexed.indexNames();
    TStringList searched = filled();

    // Some names, such as "new" and "missing", have no line until a later step adds one. U+D801
    // followed by U+DC28 is the same text as U+10428, asked for beside its first half alone.
    const QStringList names{"key0",
                            "KEY5",
                            "Key39",
                            "key40",
                            "new",
                            "Renamed",
                            "",
                            "plain line",
                            "ZAŻÓŁĆ",
                            "zażółć",
                            "STRASSE",
                            "straße",
                            "STRAẞE",
                            "σίσυφος",
                            "ΣΊΣΥΦΟς",
                            "k",
                            "K",
                            "i",
                            "i\u0307",
                            "\u0130",
                            QString::fromUtf8("\U00010428"),
                            QString::fromUtf8("\U00010400"),
                            QString(QChar(0xD801)),
                            QString(QChar(0xD801)) + QChar(0xDC28),
                            "missing"};
    const std::vector<std::pair<const char*, std::function<void(TStringList&)>>> steps{
        {"as filled", [](TStringList&) {}},
        {"appended again", [](TStringList& t) { t.add("key0=later"); }},
        {"appended new", [](TStringList& t) { t.add("new=1"); }},
        {"inserted first", [](TStringList& t) { t.insert(0, "KEY39=front"); }},
        {"inserted last", [](TStringList& t) { t.insert(t.count(), "Renamed=end"); }},
        {"removed first", [](TStringList& t) { t.removeAt(0); }},
        {"removed first of two", [](TStringList& t) { t.removeAt(5); }},
        {"renamed", [](TStringList& t) { t.set(1, "Renamed=x"); }},
        {"made nameless", [](TStringList& t) { t.set(2, "no name now"); }},
        {"recased", [](TStringList& t) { t.set(3, "KEY4=same name"); }},
        {"value replaced", [](TStringList& t) { t.setValue("key39", "changed"); }},
        {"value appended", [](TStringList& t) { t.setValue("missing", "found"); }},
        {"value deleted", [](TStringList& t) { t.setValue("Renamed", QString()); }},
        {"case-sensitive", [](TStringList& t) { t.setCaseSensitive(true); }},
        {"appended in case", [](TStringList& t) { t.add("k=lower"); }},
        {"case-insensitive", [](TStringList& t) { t.setCaseSensitive(false); }},
        {"sorted", [](TStringList& t) { t.setSorted(true); }},
        {"added in order", [](TStringList& t) { t.add("KEY10=sorted in"); }},
        {"unsorted", [](TStringList& t) { t.setSorted(false); }},
        {"text set", [](TStringList& t) { t.setText(t.text() + "key0=back\r\n"); }},
        {"cleared", [](TStringList& t) { t.clear(); }},
        {"refilled", [](TStringList& t) { t.add("KEY0=again"); }},
    };
    for (const auto& [what, change] : steps) {
        change(indexed);
        change(searched);
        // Positions can be compared only while both lists hold the same lines, so a difference
        // here ends the test.
        ASSERT_EQ(indexed.toStringList(), searched.toStringList()) << what;
        // A copy keeps the index, and its own changes leave the list's alone.
        TStringList copy = indexed;
        copy.add("new=copy");
        copy.insert(0, "plain line=copy");
        for (const QString& name : names) {
            EXPECT_EQ(indexed.indexOfName(name), searched.indexOfName(name))
                << what << ": " << name.toStdString();
            EXPECT_EQ(indexed.value(name), searched.value(name))
                << what << ": " << name.toStdString();
            // Gets the same two changes in the same order as the copy, or the positions would not
            // match.
            TStringList copySearched = searched;
            copySearched.add("new=copy");
            copySearched.insert(0, "plain line=copy");
            EXPECT_EQ(copy.indexOfName(name), copySearched.indexOfName(name))
                << what << " (copy): " << name.toStdString();
        }
    }
}
