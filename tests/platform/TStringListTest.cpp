#include "platform/TStringList.h"

#include <gtest/gtest.h>

namespace {

TStringList lines(std::initializer_list<const char*> texts) {
    TStringList l;
    for (const char* t : texts)
        l.add(QString::fromUtf8(t));
    return l;
}

} // namespace

TEST(TStringList, NameValueLookupTakesFirstMatchIgnoringCase) {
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
    EXPECT_FALSE(l.find("c", at));
    EXPECT_EQ(at, 2);
    l.setDuplicates(TStringList::Duplicates::Accept);
    l.add("BETA");
    EXPECT_EQ(l.count(), 4);
    EXPECT_TRUE(l.find("beta", at));
    EXPECT_EQ(at, 1) << "the first of equal lines";
}
