// The control's lines and its loading and saving through streams and files.
#include "RichTextProbe.h"

#include "print/richtext/RichTextErrors.h"
#include "print/richtext/Richeditqorv.h"
#include "print/richtext/Wstrlist.h"
#include "support/FileSizeLimit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {} // namespace

TEST(RichEditLines, CountInsertDeleteAndPut) {
    TRichEditQorv edit;
    edit.SetLanguage(1045);
    edit.SetWideText(QStringLiteral("one\rtwo\r"));
    EXPECT_EQ(edit.Lines().Count(), 2); // the empty last line does not count
    // After an empty last line nothing is inserted, nor further out.
    edit.WideLines().Insert(3, QStringLiteral("x"));
    edit.WideLines().Insert(9, QStringLiteral("x"));
    EXPECT_EQ(edit.WideText(), QStringLiteral("one\rtwo\r"));

    edit.SetWideText(QStringLiteral("one\rtwo"));
    edit.WideLines().Insert(2, QStringLiteral("three")); // just after a non-empty last line
    EXPECT_EQ(edit.WideText(), QStringLiteral("one\rtwo\rthree"));
    edit.WideLines().Insert(0, QStringLiteral("zero"));
    EXPECT_EQ(edit.WideText(), QStringLiteral("zero\rone\rtwo\rthree"));
    edit.WideLines().Delete(1);
    EXPECT_EQ(edit.WideText(), QStringLiteral("zero\rtwo\rthree"));
    edit.WideLines().Put(1, QStringLiteral("TWO"));
    EXPECT_EQ(edit.WideText(), QStringLiteral("zero\rTWO\rthree"));
    edit.WideLines().Delete(2); // the last line: its text goes, the mark before stays
    EXPECT_EQ(edit.WideText(), QStringLiteral("zero\rTWO\r"));
    edit.Lines().Add(QString::fromUtf8("Жółw"));
    EXPECT_EQ(edit.WideLines()[2], QString::fromUtf8("?ółw")); // through code page 1250
    EXPECT_EQ(edit.Lines().Text(), QString::fromUtf8("zero\r\nTWO\r\n?ółw\r\n"));
}

TEST(RichEditLines, ALongLineIsReadWhole) {
    TRichEditQorv edit;
    const QString longLine(10000, QLatin1Char('x'));
    edit.SetWideText(longLine + QStringLiteral("\rend"));
    EXPECT_EQ(edit.WideLines()[0].size(), 10000);
    EXPECT_EQ(edit.Lines()[1], QStringLiteral("end"));
}

TEST(RichEditLines, PlainTextIsTakenWhenRtfCannotBeRead) {
    TRichEditQorv edit;
    edit.SetLanguage(1045);
    edit.SetWideText(QStringLiteral("old"));
    probe::load(edit, QByteArray("Za\xbf\xf3\xb3\xe6\r\nx\r\n"));
    EXPECT_EQ(edit.WideText(), QString::fromUtf8("Zażółć\rx\r"));
    EXPECT_FALSE(edit.Modified());
    EXPECT_FALSE(edit.CanUndo());
    // An empty stream gives an empty text.
    probe::load(edit, QByteArray());
    EXPECT_EQ(edit.WideText(), QString());
}

TEST(RichEditLines, FormatsInAndOut) {
    TRichEditQorv edit;
    edit.SetLanguage(1045);
    edit.SetWideText(QString::fromUtf8("ąb\rЖ"));

    edit.SetOutputFormat(ofText);
    EXPECT_EQ(probe::save(edit), QByteArray("\xb9"
                                            "b\r\n?"));
    edit.SetOutputFormat(ofUnicode);
    const QByteArray utf16 = probe::save(edit);
    EXPECT_EQ(utf16, QByteArray("\x05\x01"
                                "b\x00\r\x00\n\x00\x16\x04",
                                10));
    edit.SetOutputFormat(ofRTF);
    EXPECT_TRUE(probe::save(edit).startsWith("{\\rtf1\\ansi\\ansicpg1250"));

    TRichEditQorv back;
    back.SetInputFormat(ifUnicode);
    probe::load(back, utf16);
    EXPECT_EQ(back.WideText(), QString::fromUtf8("ąb\rЖ"));
    // Text read as text even when it looks like RTF.
    back.SetInputFormat(ifText);
    probe::load(back, "{\\rtf1 x}");
    EXPECT_EQ(back.WideText(), QStringLiteral("{\\rtf1 x}"));
}

TEST(RichEditLines, TheSelectionInAndOut) {
    TRichEditQorv edit;
    edit.SetWideText(QStringLiteral("one two three"));
    edit.Select(4, 3);
    const QByteArray rtf = edit.RTFSelText();
    EXPECT_TRUE(rtf.contains(" two}")) << rtf.toStdString();
    EXPECT_FALSE(rtf.contains("one"));
    EXPECT_FALSE(rtf.contains("\\par\r"));
    edit.Select(0, 3);
    edit.SetRTFSelText("{\\rtf1 {\\b ONE}}");
    EXPECT_EQ(edit.WideText(), QStringLiteral("ONE two three"));
    EXPECT_TRUE(edit.SelAttributes().Bold() || edit.SelLength() == 0);
    // A paragraph mark in the inserted RTF splits the paragraph.
    edit.Select(3, 0);
    edit.SetRTFSelText("{\\rtf1 !\\par}");
    EXPECT_EQ(edit.WideText(), QStringLiteral("ONE!\r two three"));
    EXPECT_EQ(edit.OutputFormat(), ofRTF);
}

TEST(RichEditLines, FilesKeepTheFormatWhateverTheirExtension) {
    QTemporaryDir dir;
    TRichEditQorv edit;
    edit.SetWideText(QStringLiteral("report"));
    const QString path = dir.filePath("report.txt");
    edit.WideLines().SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("{\\rtf1"));
    TRichEditQorv back;
    back.WideLines().LoadFromFile(path);
    EXPECT_EQ(back.WideText(), QStringLiteral("report"));

    edit.SetWideText(QStringLiteral("inserted "));
    back.SetSelStart(0);
    back.InsertFromFile(path);
    // The file holds a whole text, its last paragraph mark too.
    EXPECT_EQ(back.WideText(), QStringLiteral("report\rreport"));

    try {
        back.WideLines().LoadFromFile(dir.filePath("missing.rtf"));
        FAIL() << "a missing file loaded";
    } catch (const EFileError& e) {
        EXPECT_TRUE(e.message().contains("missing.rtf")) << e.what();
    }
    // A save that cannot be made leaves the old file as it was.
    EXPECT_THROW(edit.WideLines().SaveToFile(dir.filePath("no/such/dir/x.rtf")), EFileError);
}

// Both savers of files in the set, the text area's lines (the editor's
// Save) and the wide list: a save that breaks off half-way (a full disk;
// here the process may write no more than a few bytes) is refused, naming
// the file and why, and the old file stays whole, with nothing left beside
// it; also when the new text is small enough to be written in one go.
TEST(RichEditLines, ASaveThatBreaksOffLeavesTheOldFile) {
    const auto line = [](int i) { return QStringLiteral("Pomiar %1: temperatura 91,5").arg(i); };
    struct Saver {
        const char* name;
        std::function<void(const QString& path, int lines)> save;
    };
    const Saver savers[] = {
        {"text area",
         [&](const QString& path, int lines) {
             TRichEditQorv edit;
             QString text;
             for (int i = 0; i < lines; ++i)
                 text += line(i) + u'\r';
             edit.SetWideText(text);
             edit.WideLines().SaveToFile(path);
         }},
        {"wide list",
         [&](const QString& path, int lines) {
             TWideStringList list;
             for (int i = 0; i < lines; ++i)
                 list.Add(line(i));
             list.SaveToFile(path);
         }},
    };
    for (const Saver& saver : savers) {
        for (const int lines : {40, 2000}) {
            SCOPED_TRACE(std::string(saver.name) + ", " + std::to_string(lines) + " lines");
            QTemporaryDir dir;
            const QString path = dir.filePath("raport.rtf");
            saver.save(path, 2);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray old = file.readAll();
            file.close();
            ASSERT_FALSE(old.isEmpty());

            try {
                const FileSizeLimit limit(512);
                ASSERT_TRUE(limit.set());
                saver.save(path, lines);
                ADD_FAILURE() << "the save broke off without an error";
            } catch (const EFileError& e) {
                EXPECT_TRUE(e.message().contains(path)) << e.what();
            }
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), old);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{"raport.rtf"});
        }
    }
}

TEST(RichEditLines, ProgressIsReportedAndAFailingReportFailsTheLoad) {
    TRichEditQorv edit;
    QByteArray big = "{\\rtf1 ";
    big += QByteArray(20000, 'a');
    big += "}";
    QList<qint64> positions;
    const auto connection = QObject::connect(&edit, &TCustomRichEditQorv::LoadProgress,
                                             [&](qint64 position, qint64 size) {
                                                 positions << position;
                                                 EXPECT_EQ(size, big.size());
                                             });
    probe::load(edit, big);
    EXPECT_GE(positions.size(), 5);
    EXPECT_EQ(edit.TextLength(), 20000);
    QObject::disconnect(connection);

    QObject::connect(&edit, &TCustomRichEditQorv::LoadProgress,
                     [](qint64, qint64) { throw std::runtime_error("stop"); });
    try {
        probe::load(edit, big);
        FAIL() << "loaded";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Failed to Load Stream"));
    }
}
