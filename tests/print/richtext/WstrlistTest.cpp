/*
 * Pins down how the wide string lists behave: quoting and comma text, stream and file formats,
 * name=value entries, sorting, growth, change events and errors. Many tests fill a
 * TWideStringList, act on it and compare its whole content through lines(), so order, count and
 * text are checked at once. Table-driven tests build a fresh list for each row, except where a
 * list has to survive a failed load. Errors are expected as exceptions: EFileError with a code,
 * EStringListError with an exact message, EAbstractError from the bare base class.
 */
#include "print/richtext/Wstrlist.h"
#include "print/richtext/RichTextErrors.h"

#include "core/ReadableFile.h"
#include "platform/TStringList.h"
#include "support/WaitingPipe.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

QStringList lines(const TWideStrings& list) {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list[i];
    return out;
}

// Goes through Add item by item, so the list's own rules on events, order and duplicates apply to
// the filling too.
void fill(TWideStringList& list, const QStringList& items) {
    for (const QString& s : items)
        list.Add(s);
}

} // namespace

TEST(WideQuoting, QuotesAndExtractsItems) {
    // The quote inside the text is doubled, so a"b becomes "a""b" with the outer pair.
    EXPECT_EQ(WideQuotedStr(QStringLiteral("a\"b"), u'"'), QStringLiteral("\"a\"\"b\""));
    struct Case {
        const char* text;
        const char* item;
        // Where the position must stand afterwards: in the first row the quoted part is six
        // characters long, so 6 is the index of the blank before "rest".
        qsizetype end;
    };
    const Case cases[] = {
        {"\"a\"\"b\" rest", "a\"b", 6},
        {"\"\"x", "", 2},
        {"\"abc", "ab", 4}, // no closing quote: the last character is dropped
        {"plain", "", 0},   // not on a quote: nothing read
    };
    for (const Case& c : cases) {
        qsizetype pos = 0;
        EXPECT_EQ(WideExtractQuotedStr(QString::fromUtf8(c.text), pos, u'"'),
                  QString::fromUtf8(c.item))
            << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
    }
}

TEST(WideStringList, CommaTextBothWays) {
    TWideStringList list;
    fill(list, {QStringLiteral("a b"), QStringLiteral("c"), QString()});
    // Only the item with a blank needs quotes; the empty third item shows as nothing but the
    // trailing comma.
    EXPECT_EQ(list.CommaText(), QStringLiteral("\"a b\",c,"));
    TWideStringList one;
    one.Add(QString());
    // A lone empty item is written as a pair of quotes, since plain empty text already stands for
    // a list without items.
    EXPECT_EQ(one.CommaText(), QStringLiteral("\"\""));
    EXPECT_EQ(TWideStringList().CommaText(), QString());

    struct Case {
        const char* text;
        QStringList items;
    };
    // Blanks around items are trimmed, and a blank between items separates them as a comma does.
    // Nothing between two commas is an empty item, while quotes keep commas and blanks inside one
    // item. An unclosed quote costs the last character, so "open gives ope.
    const Case cases[] = {
        {"  a ,  b  ", {"a", "b"}}, {"\"x, y\",\"say \"\"hi\"\"\"", {"x, y", "say \"hi\""}},
        {"a,,b", {"a", "", "b"}},   {"\"open", {"ope"}},
        {"a b", {"a", "b"}},
    };
    for (const Case& c : cases) {
        TWideStringList l;
        l.SetCommaText(QString::fromUtf8(c.text));
        EXPECT_EQ(lines(l), c.items) << c.text;
    }
}

TEST(WideStringList, StreamFormatWithItsMark) {
    TWideStringList list;
    fill(list, {QStringLiteral("A"), QStringLiteral("B")});
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    list.SaveToStream(buffer);
    // The mark is the bytes FE FF, while the characters after it are stored low byte first (41 00
    // is A). Each item ends in CR LF, which makes 2 + 2 * 6 = 14 bytes; the length is spelled out
    // because the literal contains zero bytes.
    EXPECT_EQ(buffer.data(),
              QByteArray("\xFE\xFF\x41\x00\x0D\x00\x0A\x00\x42\x00\x0D\x00\x0A\x00", 14));

    struct Case {
        QByteArray bytes;
        QStringList expected;
    };
    // After FF FE the high byte comes first, so 00 41 is A. Without a mark the low byte comes
    // first, and a single byte left at the end is dropped. An empty stream gives an empty list.
    const Case cases[] = {
        {buffer.data(), {"A", "B"}},
        {QByteArray("\xFF\xFE\x00\x41", 4), {"A"}},  // swapped bytes
        {QByteArray("\x43\x00\x44\x00", 4), {"CD"}}, // no mark
        {QByteArray("\x43\x00\x44", 3), {"C"}},      // an odd last byte
        {QByteArray(), {}},
    };
    for (const Case& c : cases) {
        QBuffer in;
        // The data must be set before the buffer is opened: QBuffer ignores setData while it is
        // open.
        in.setData(c.bytes);
        in.open(QIODevice::ReadOnly);
        TWideStringList back;
        back.LoadFromStream(in);
        EXPECT_EQ(lines(back), c.expected) << c.bytes.toHex().toStdString();
    }
}

TEST(WideStringList, FilesRoundTripAndReportTheirErrors) {
    QTemporaryDir dir;
    TWideStringList list;
    // Polish and Cyrillic letters together fit no single ANSI code page, so a trip through narrow
    // text would lose some of them.
    fill(list, {QString::fromUtf8("Żółw"), QString::fromUtf8("Жук")});
    const QString path = dir.filePath("list.txt");
    list.SaveToFile(path);
    TWideStringList back;
    back.LoadFromFile(path);
    EXPECT_TRUE(back.Equals(list));
    try {
        back.LoadFromFile(dir.filePath("missing.txt"));
        FAIL() << "no error for a missing file";
    } catch (const EFileError& e) {
        EXPECT_TRUE(e.message().contains("missing.txt"));
        EXPECT_EQ(e.errorCode(), ENOENT);
    }
}

// What is no file is refused before anything is read: a pipe would hold
// the caller until something wrote into it, a device may never end. The
// list read before stays.
TEST(WideStringList, APipeADeviceOrAFolderIsRefusedWithoutWaiting) {
    QTemporaryDir dir;
    const WaitingPipe pipe(dir.filePath("potok.txt"));
    ASSERT_TRUE(pipe.made());
    const QString zero = dir.filePath("zera.txt");
    // A symbolic link with the name of a text file: the refusal has to go by what the link leads
    // to, not by the name or the link itself.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const struct {
        QString path;
        int code;
    } refused[] = {
        {dir.filePath("potok.txt"), kNotRegularFile},
        {zero, kNotRegularFile},
        {dir.path(), EISDIR},
    };
    // One list serves all the rows, so each refused load is also shown to leave the earlier
    // content alone.
    TWideStringList list;
    fill(list, {QStringLiteral("zostaje")});
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            list.LoadFromFile(c.path);
            // Does not leave the test as FAIL would, so the remaining rows are still tried.
            ADD_FAILURE() << "read";
        } catch (const EFileError& e) {
            EXPECT_EQ(e.errorCode(), c.code);
        }
        EXPECT_EQ(lines(list), QStringList{"zostaje"});
    }
    EXPECT_FALSE(pipe.rescued());
}

TEST(WideStringList, NamesAndValues) {
    TWideStringList list;
    fill(list, {QStringLiteral("plain"), QStringLiteral("Key=1"), QString::fromUtf8("Ж=cyr")});
    // An entry without an equals sign has an empty name.
    EXPECT_EQ(list.Names(0), QString());
    EXPECT_EQ(list.Names(1), QStringLiteral("Key"));
    // Names are looked up without regard to case. A missing name gives an empty string, not an
    // error.
    EXPECT_EQ(list.Values(QStringLiteral("key")), QStringLiteral("1"));
    EXPECT_EQ(list.Values(QStringLiteral("missing")), QString());
    // Names that share no character of the ANSI code page are told apart.
    EXPECT_EQ(list.IndexOfName(QString::fromUtf8("Ф")), -1);
    EXPECT_EQ(list.IndexOfName(QString::fromUtf8("Ж")), 2);
    // An unknown name is appended, here as the fourth entry.
    list.SetValues(QStringLiteral("New"), QStringLiteral("x"));
    EXPECT_EQ(list[3], QStringLiteral("New=x"));
    // A known name keeps its place, but the whole entry is rewritten, so Key=1 becomes KEY=2 with
    // the new spelling.
    list.SetValues(QStringLiteral("KEY"), QStringLiteral("2"));
    EXPECT_EQ(list[1], QStringLiteral("KEY=2"));
    // An empty value deletes the entry, which takes the count from four back to three.
    list.SetValues(QStringLiteral("Key"), QString());
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("Key")), -1);
}

TEST(WideStringList, SortedListsAndDuplicates) {
    TWideStringList list;
    list.SetSorted(true);
    // Add returns where the item landed: "b" goes to 0, then "a" goes in before it, also at 0, and
    // moves "b" to 1.
    EXPECT_EQ(list.Add(QStringLiteral("b")), 0);
    EXPECT_EQ(list.Add(QStringLiteral("a")), 0);
    EXPECT_EQ(list.Add(QStringLiteral("B")), 1); // dupIgnore: the entry already there
    EXPECT_EQ(list.Add(QStringLiteral("b")), 1);
    EXPECT_EQ(lines(list), QStringList({"a", "b"}));
    EXPECT_EQ(list.IndexOf(QStringLiteral("A")), 0);
    EXPECT_EQ(list.IndexOf(QStringLiteral("c")), -1);
    // In a sorted list the order decides the position, so writing or inserting at a chosen index
    // throws.
    EXPECT_THROW(list.Put(0, QStringLiteral("x")), EStringListError);
    EXPECT_THROW(list.Insert(0, QStringLiteral("x")), EStringListError);

    list.SetDuplicates(TWideStringList::dupError);
    try {
        list.Add(QStringLiteral("a"));
        FAIL() << "duplicate accepted";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("String list does not allow duplicates"));
    }
    // Now "A" may stand beside "a", giving three entries; Find must still report the lower index
    // of the two.
    list.SetDuplicates(TWideStringList::dupAccept);
    list.Add(QStringLiteral("A"));
    EXPECT_EQ(list.Count(), 3);
    int index = -1;
    EXPECT_TRUE(list.Find(QStringLiteral("a"), index));
    EXPECT_EQ(index, 0); // the first equal entry
}

TEST(WideStringList, SortingFollowsTheLanguage) {
    TWideStringList list;
    // The language is set before Sort, which compares by it. Plain code point order would give Ab,
    // b, zebra, ąb, żaba instead.
    list.SetLanguage(1045);
    fill(list, {QString::fromUtf8("żaba"), QStringLiteral("zebra"), QString::fromUtf8("ąb"),
                QStringLiteral("Ab"), QStringLiteral("b")});
    list.Sort();
    // Polish collation puts ą after a and ż after z; case is ignored.
    EXPECT_EQ(lines(list), QStringList({"Ab", QString::fromUtf8("ąb"), "b", "zebra",
                                        QString::fromUtf8("żaba")}));
}

TEST(WideStringList, CapacityGrowsAsTheClassLibraryDoes) {
    TWideStringList list;
    QList<int> capacities{list.Capacity()};
    for (int i = 0; i < 77; ++i) {
        list.Add(QString::number(i));
        if (capacities.last() != list.Capacity())
            capacities.append(list.Capacity());
    }
    // The steps are 4 up to 12, then 16 up to 76, then a quarter of the capacity: 76 + 19 = 95.
    // The 77th item is the first that does not fit in 76, hence the number of rounds above.
    EXPECT_EQ(capacities, QList<int>({0, 4, 8, 12, 28, 44, 60, 76, 95}));
}

TEST(WideStringList, ChangeEventsOutsideUpdatesOnly) {
    TWideStringList list;
    int changing = 0;
    int changed = 0;
    list.OnChanging = [&] { ++changing; };
    list.OnChange = [&] { ++changed; };
    list.Add(QStringLiteral("a"));
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    list.BeginUpdate();
    list.Add(QStringLiteral("b"));
    list.Add(QStringLiteral("c"));
    // Turns a, b, c into c, b, a; it falls inside the update, so it raises no event of its own.
    list.Exchange(0, 2);
    list.EndUpdate();
    EXPECT_EQ(changing, 2); // once when the update opened
    EXPECT_EQ(changed, 2);  // once when it closed
    EXPECT_EQ(lines(list), QStringList({"c", "b", "a"}));
    // Takes "c" out of the front and puts it back at index 2, after the others have moved up.
    list.Move(0, 2);
    EXPECT_EQ(lines(list), QStringList({"b", "a", "c"}));
}

TEST(WideStringList, IndexErrorsNameTheIndex) {
    TWideStringList list;
    list.Add(QStringLiteral("a"));
    // Returns the text of the error the call throws, or an empty string when it throws none, so a
    // missing error shows up as a mismatch.
    const auto message = [&](auto&& op) {
        try {
            op();
        } catch (const EStringListError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message([&] { list.Get(1); }), QStringLiteral("List index out of bounds (1)"));
    EXPECT_EQ(message([&] { list.Delete(-1); }), QStringLiteral("List index out of bounds (-1)"));
    EXPECT_EQ(message([&] { list.Insert(2, "x"); }),
              QStringLiteral("List index out of bounds (2)"));
    // An index equal to the count is valid for Insert and appends: 1 is accepted in a list of one,
    // where 2 was refused.
    EXPECT_NO_THROW(list.Insert(1, QStringLiteral("x")));
}

TEST(WideStrings, TextAssignAndStoredForm) {
    TWideStringList list;
    // CR LF, a lone CR and a lone LF each end a line. Two LF in a row leave an empty item, and the
    // ending after "five" adds none. Text() then writes CR LF after every item.
    list.SetText(QStringLiteral("one\r\ntwo\rthree\n\nfive\r\n"));
    EXPECT_EQ(lines(list), QStringList({"one", "two", "three", "", "five"}));
    EXPECT_EQ(list.Text(), QStringLiteral("one\r\ntwo\r\nthree\r\n\r\nfive\r\n"));

    TStringList narrow;
    // The number stored beside the item has to travel with it when a narrow list is assigned.
    narrow.add(QStringLiteral("x"), 7);
    list.Assign(narrow);
    EXPECT_EQ(lines(list), QStringList({"x"}));
    EXPECT_EQ(list.Objects(0), 7);

    TWideStringList copy;
    copy.Assign(list);
    EXPECT_TRUE(copy.Equals(list));
    // The stored form is four hex digits for each UTF-16 unit, high digits first: x is 0078,
    // followed by CR LF as 000D000A.
    EXPECT_EQ(copy.WriteData(), QStringLiteral("0078000D000A"));
    TWideStringList read;
    // The last item needs no line ending: 0416 is read as Ж although nothing follows it.
    read.ReadData(QStringLiteral("0041000D000A0416"));
    EXPECT_EQ(lines(read), QStringList({"A", QString::fromUtf8("Ж")}));
    // A list is stored when it has items and differs from the one it is compared with; an equal
    // list or an empty one is not.
    EXPECT_TRUE(copy.ShouldStore(nullptr));
    EXPECT_FALSE(copy.ShouldStore(&list));
    EXPECT_FALSE(TWideStringList().ShouldStore(nullptr));
}

TEST(WideStrings, TheBaseRefusesWhatOnlyAStorageCanDo) {
    // The base class can be created, so the refusal comes only when a method is called.
    TWideStrings bare;
    EXPECT_THROW(bare.Count(), EAbstractError);
    EXPECT_THROW(bare.Add(QStringLiteral("x")), EAbstractError);
}
