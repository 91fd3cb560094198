// Pictures, kept objects, the clipboard, drag and drop, and links.
#include "RichTextProbe.h"

#include "print/richtext/RichPictures.h"
#include "print/richtext/Richeditqorv.h"
#include "print/richtext/Richole.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Green, with a red top row and a blue left column: what is upside down
// or has its colours swapped shows.
QImage picture() {
    // The red row goes in first and the blue column second, so the shared corner (0,0) ends up
    // blue. The four corners then read blue at (0,0), red at (29,0), blue at (0,19) and green at
    // (29,19), which tells a flip in either direction from a colour swap.
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    for (int x = 0; x < 30; ++x)
        image.setPixelColor(x, 0, Qt::red);
    for (int y = 0; y < 20; ++y)
        image.setPixelColor(0, y, Qt::blue);
    return image;
}

} // namespace

TEST(RichEditObjects, DropEffectRule) {
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    struct Case {
        bool drag;
        Qt::KeyboardModifiers keys;
        Qt::DropActions offered;
        Qt::DropAction expected;
    };
    // Ctrl with Shift asks for a link, Ctrl alone for a copy, anything else for a move. A choice
    // the source does not offer has no second best: in the sixth row copy and move are both on
    // offer, yet Ctrl with Shift takes neither.
    const Case cases[] = {
        {false, Qt::ControlModifier | Qt::ShiftModifier, all, Qt::LinkAction},
        {false, Qt::ControlModifier, all, Qt::CopyAction},
        {false, Qt::NoModifier, all, Qt::MoveAction},
        {false, Qt::ShiftModifier, all, Qt::MoveAction},
        {false, Qt::ControlModifier, Qt::MoveAction,
         Qt::IgnoreAction}, // not offered: proposed stays
        {false, Qt::ControlModifier | Qt::ShiftModifier, Qt::CopyAction | Qt::MoveAction,
         Qt::IgnoreAction},
        {true, Qt::ControlModifier, all, Qt::IgnoreAction}, // the source side keeps its effect
    };
    // The last argument is the effect proposed so far. It is IgnoreAction here, which no key
    // combination picks, so an expected IgnoreAction means the proposal was handed back untouched.
    for (const Case& c : cases)
        EXPECT_EQ(richole::DragDropEffect(c.drag, c.keys, c.offered, Qt::IgnoreAction), c.expected);
}

TEST(RichEditObjects, ADropTakesTheEffectTheKeysChoose) {
    TRichEditQorv edit;
    edit.resize(400, 200);
    edit.show();
    edit.SetWideText(QStringLiteral("target"));
    QMimeData mime;
    mime.setText(QStringLiteral("dropped "));
    // The caret rectangle of position 0, so the dropped text must land in front of "target".
    const QPoint at = edit.cursorRect(QTextCursor(edit.document())).center();
    // As a drag over the control delivers it: enter, move, drop.
    const auto dragAndDrop = [&](Qt::KeyboardModifiers keys) {
        // Link is left out of the offer, since the two calls below need copy and move.
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, keys);
        // The events go to the viewport, because a scroll area receives its drag and mouse events
        // there. The enter event has to come before the move, and the move before the drop, as in
        // a real drag.
        QApplication::sendEvent(edit.viewport(), &enter);
        QDragMoveEvent move(at, offered, &mime, Qt::LeftButton, keys);
        QApplication::sendEvent(edit.viewport(), &move);
        EXPECT_TRUE(move.isAccepted());
        QDropEvent drop(at, offered, &mime, Qt::LeftButton, keys);
        QApplication::sendEvent(edit.viewport(), &drop);
        // The effect announced while dragging must be the one carried out. A source that is told
        // "move" deletes its own text, so a difference between the two could lose or double it.
        EXPECT_EQ(move.dropAction(), drop.dropAction());
        return drop.dropAction();
    };
    EXPECT_EQ(dragAndDrop(Qt::ControlModifier), Qt::CopyAction);
    EXPECT_EQ(edit.WideText(), QStringLiteral("dropped target"));
    EXPECT_EQ(edit.UndoName(), unDragDrop);
    EXPECT_EQ(dragAndDrop(Qt::NoModifier), Qt::MoveAction);
}

TEST(RichEditObjects, APastedPictureIsShownSavedAndReadBack) {
    TRichEditQorv edit;
    // This switch lets a picture in from the clipboard. The control named plain, further down,
    // leaves it unset and refuses the same picture.
    edit.SetIncludeOLE(true);
    edit.show();
    edit.SetWideText(QStringLiteral("ab"));
    edit.SetSelStart(1);
    QApplication::clipboard()->setImage(picture());
    EXPECT_TRUE(edit.GetCanPaste());
    edit.PasteFromClipboard();
    EXPECT_EQ(probe::pictureCount(*edit.document()), 1);
    // A picture takes one character in the text, the object replacement character U+FFFC, so with
    // the caret at 1 it stands between "a" and "b" and counts as one position.
    EXPECT_EQ(edit.WideText(), QString::fromUtf8("a\uFFFCb"));
    edit.Select(1, 1);
    EXPECT_TRUE(edit.ObjectSelected());
    EXPECT_TRUE(edit.GetSelType().Contains(stObject));

    // A PNG for readers of shapes, then a metafile copy for the readers
    // that show no PNG, as word processors write a picture.
    const QByteArray rtf = probe::save(edit);
    // picw and pich are pixels, the goals are twips. At 96 dots per inch a pixel is 15 twips, so
    // 30 by 20 pixels give 450 by 300.
    const qsizetype png =
        rtf.indexOf("{\\*\\shppict{\\pict\\pngblip\\picw30\\pich20\\picwgoal450\\pichgoal300");
    // For a metafile picw and pich are hundredths of a millimetre: 30 / 96 * 2540 = 793.75,
    // rounded to 794, and 20 / 96 * 2540 = 529.17, rounded to 529. The leading braces require this
    // group to follow directly on the end of the PNG's group.
    const qsizetype metafile = rtf.indexOf(
        "}}{\\nonshppict{\\pict\\wmetafile8\\picw794\\pich529\\picwgoal450\\pichgoal300");
    EXPECT_GE(png, 0) << rtf.left(400).toStdString();
    EXPECT_GT(metafile, png) << rtf.left(400).toStdString();
    TRichEditQorv back;
    probe::load(back, rtf);
    ASSERT_EQ(probe::pictureCount(*back.document()), 1);
    EXPECT_EQ(back.WideText(), QString::fromUtf8("a\uFFFCb"));
    // Position 1 is the picture's own character. Its format carries just a name and a size; the
    // pixels are kept in the document as a resource under that name.
    const QTextImageFormat f = probe::charFormatAt(*back.document(), 1).toImageFormat();
    EXPECT_EQ(f.width(), 30);
    EXPECT_EQ(f.height(), 20);
    const QImage shown =
        back.document()->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    EXPECT_EQ(shown.size(), QSize(30, 20));
    // The point (5,5) lies off the red row and the blue column, so it has to be green.
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::green));

    EXPECT_EQ(probe::save(back), rtf) << "the picture goes back as it came";

    // The copy on its own, as an older reader takes it, is the same picture.
    const qsizetype copyStart = rtf.indexOf("{\\pict\\wmetafile8", metafile);
    const QByteArray older =
        "{\\rtf1\\ansi " + rtf.mid(copyStart, rtf.indexOf('}', copyStart) + 1 - copyStart) + "}";
    TRichEditQorv old;
    probe::load(old, older);
    ASSERT_EQ(probe::pictureCount(*old.document()), 1) << older.left(200).toStdString();
    const QTextImageFormat o = probe::charFormatAt(*old.document(), 0).toImageFormat();
    EXPECT_EQ(o.width(), 30);
    EXPECT_EQ(o.height(), 20);
    const QImage copied =
        old.document()->resource(QTextDocument::ImageResource, QUrl(o.name())).value<QImage>();
    // Checked with ASSERT, because the loop below reads pixels out to (29,19), which must exist.
    ASSERT_EQ(copied.size(), QSize(30, 20));
    for (const QPoint p : {QPoint(0, 0), QPoint(29, 0), QPoint(0, 19), QPoint(29, 19)})
        EXPECT_EQ(copied.pixelColor(p), picture().pixelColor(p)) << p.x() << "," << p.y();

    // The print engine lays out a copy of the document: the picture goes
    // with it.
    std::unique_ptr<QTextDocument> copy(back.document()->clone());
    EXPECT_TRUE(copy->resource(QTextDocument::ImageResource, QUrl(f.name())).isValid());

    // Without objects the picture is refused, and ofRTFNoObjs leaves it out.
    TRichEditQorv plain;
    plain.show();
    QApplication::clipboard()->setImage(picture());
    plain.PasteFromClipboard();
    EXPECT_EQ(probe::pictureCount(*plain.document()), 0);
    // The format affects what is written, not what is held: the picture is still in the document
    // while the saved text has no trace of it.
    back.SetOutputFormat(ofRTFNoObjs);
    EXPECT_FALSE(probe::save(back).contains("\\pict"));

    // Clearing must drop the undo history along with the text, so the picture cannot be brought
    // back by undoing.
    back.Clear();
    EXPECT_EQ(back.TextLength(), 0);
    EXPECT_FALSE(back.CanUndo());
}

TEST(RichEditObjects, CopyAndPasteInsideTheControlKeepTheFormatting) {
    TRichEditQorv edit;
    edit.show();
    probe::load(edit, "{\\rtf1 plain {\\b bold} end}");
    // Start and length: "plain " fills positions 0 to 5, so 6 and 4 pick out "bold".
    edit.Select(6, 4);
    edit.CopyToClipboard();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime->hasFormat("text/rtf"));
    EXPECT_EQ(mime->text(), QStringLiteral("bold"));
    edit.SetSelStart(edit.TextLength());
    edit.PasteFromClipboard();
    EXPECT_EQ(edit.WideText(), QStringLiteral("plain bold endbold"));
    // The text before the paste is 14 characters long, so the pasted word covers 14 to 17 and
    // position 15 is in it. Position 12 is the "n" of "end", which must not have turned bold.
    EXPECT_TRUE(richtext::isBold(probe::charFormatAt(*edit.document(), 15)));
    EXPECT_FALSE(richtext::isBold(probe::charFormatAt(*edit.document(), 12)));
}

// A list pasted from another program is numbered by that program's list
// table, which the report does not take in: the report keeps its own, here
// with a list of the same number that shows bullets. Saved and read again,
// the pasted paragraphs are numbered as they were shown.
TEST(RichEditObjects, AListPastedFromAnotherDocumentKeepsItsNumberingOnceSaved) {
    TRichEditQorv edit;
    edit.show();
    probe::load(edit,
                "{\\rtf1{\\*\\listtable{\\list\\listid10{\\listlevel\\levelnfc23"
                "\\levelstartat1{\\leveltext\\'01\\'b7;}}}}{\\*\\listoverridetable"
                "{\\listoverride\\listid10\\ls1}}\\pard\\ls1 punkt\\par\\pard koniec\\par\\par}");
    // Not deleted here, since the clipboard takes ownership of the data in setMimeData.
    auto* mime = new QMimeData;
    // Both documents call their list \ls1, which is the clash under test: here it means lower-case
    // roman from 3, in the report it means bullets.
    mime->setData("text/rtf", "{\\rtf1{\\*\\listtable{\\list\\listid20{\\listlevel\\levelnfc2"
                              "\\levelstartat3{\\leveltext\\'02\\'00.;}}}}{\\*\\listoverridetable"
                              "{\\listoverride\\listid20\\ls1}}\\pard\\ls1 trzeci\\par"
                              "\\pard\\ls1 czwarty\\par}");
    QApplication::clipboard()->setMimeData(mime);
    edit.SetSelStart(edit.TextLength());
    edit.PasteFromClipboard();
    // Gives style and start number, as in "lroman 3". The start belongs to the list, not to the
    // place in it, so the second item "czwarty" reports 3 as well, and a bullet reports 0.
    const auto numbering = [](const QTextDocument& doc, const QString& text) {
        const QTextBlock block = doc.findBlock(probe::find(doc, text));
        return probe::paraValue(block, "numbering") + " " + probe::paraValue(block, "start-number");
    };
    // Checked before saving, so that a wrong paste is not mistaken for a fault of the round trip.
    ASSERT_EQ(numbering(*edit.document(), "trzeci"), "lroman 3");
    ASSERT_EQ(numbering(*edit.document(), "punkt"), "bullet 0");

    TRichEditQorv again;
    probe::load(again, probe::save(edit));
    EXPECT_EQ(numbering(*again.document(), "trzeci"), "lroman 3");
    EXPECT_EQ(numbering(*again.document(), "czwarty"), "lroman 3");
    EXPECT_EQ(numbering(*again.document(), "punkt"), "bullet 0");
    // The fingerprint leaves out the start number, which is why it is compared on its own above.
    EXPECT_EQ(probe::fingerprint(*again.document()), probe::fingerprint(*edit.document()));
}

// Pasted into the middle of a paragraph, a list's first paragraph joins
// that paragraph, which keeps its own format: not numbered, as it was not
// indented as numbers are, and so it stays once saved and read again.
TEST(RichEditObjects, AListPastedIntoAParagraphLeavesThatParagraphAsItWas) {
    TRichEditQorv edit;
    edit.show();
    probe::load(edit, "{\\rtf1\\pard Kroki: dalej\\par}");
    auto* mime = new QMimeData;
    mime->setData("text/rtf", "{\\rtf1\\pard\\fi-360\\li720{\\*\\pn\\pnlvlbody\\pndec"
                              "\\pnstart1{\\pntxta .}}jeden\\par\\pard\\fi-360\\li720{\\*\\pn"
                              "\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}dwa\\par}");
    QApplication::clipboard()->setMimeData(mime);
    // "Kroki: " is seven characters long, so the caret stands right before "dalej".
    edit.SetSelStart(7);
    edit.PasteFromClipboard();
    const auto numbering = [](const QTextDocument& doc, const QString& text) {
        const QTextBlock block = doc.findBlock(probe::find(doc, text));
        return probe::paraValue(block, "numbering");
    };
    // The pasted text ends its last paragraph too, so "dalej" is pushed into a paragraph of its
    // own and does not join "dwa".
    ASSERT_EQ(probe::paragraphs(*edit.document()), (QStringList{"Kroki: jeden", "dwa", "dalej"}));
    EXPECT_EQ(numbering(*edit.document(), "Kroki"), "none");
    EXPECT_EQ(numbering(*edit.document(), "dwa"), "number");

    TRichEditQorv again;
    probe::load(again, probe::save(edit));
    EXPECT_EQ(probe::fingerprint(*again.document()), probe::fingerprint(*edit.document()));
}

TEST(RichEditObjects, ARightClickShowsTheControlsMenu) {
    TRichEditQorv edit;
    edit.show();
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    edit.SetPopupMenu(&menu);
    // The event needs the point twice: in the widget's coordinates and on the screen, where a menu
    // is placed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit.viewport(), &event);
    // This is reached with the menu still open, so the control must show it without waiting for it
    // to close. A blocking call would hold up sendEvent above.
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST(RichEditLinks, WordsAndTheirTypes) {
    const TURLCollection types = TURLCollection::Defaults();
    ASSERT_EQ(types.Count(), 12);
    EXPECT_EQ(types.Items(0).Name, QStringLiteral("e-mail"));
    struct Case {
        const char* word;
        const char* type; // "" for no link
    };
    const Case cases[] = {
        {"HTTP:x", "http"},
        {"http:", ""},
        {"https://host/a", "https"},
        {"mailto:a", "mailto"},
        {"a@b.c", "e-mail"},
        {"@ab.c", ""},
        {"ab@", ""},
        {"a@.bc", ""},
        {"a@bc", ""},
        {"wais:x", "wais"},
        {"unknown:x", ""},
        {"plain", ""},
    };
    for (const Case& c : cases) {
        // A negative index means no link. The null string used for it compares equal to the empty
        // one in the table.
        const int t = richlinks::typeOf(QString::fromLatin1(c.word), types);
        EXPECT_EQ(t < 0 ? QString() : types.Items(t).Name, QString::fromLatin1(c.type)) << c.word;
    }
    TURLCollection changed = types;
    // Adding a name that is already there leaves the count at 12; the new name below raises it to
    // 13.
    changed.AddURLType(QStringLiteral("http"), QColor(Qt::red), crDefault, false);
    EXPECT_EQ(changed.Count(), 12);
    changed.AddURLType(QStringLiteral("zqd"), QColor(), crDefault, true);
    EXPECT_EQ(changed.Count(), 13);
}

TEST(RichEditLinks, OffAsTheProgramStoresIt) {
    TRichEditQorv edit;
    EXPECT_EQ(edit.AutoURLDetect(), adNone);
    edit.show();
    // Typed key by key, the way a user would. Position 6 is inside the address, which starts at 4
    // after "see ".
    QTest::keyClicks(&edit, "see http://x.pl now");
    EXPECT_FALSE(richtext::flag(probe::charFormatAt(*edit.document(), 6), richtext::LinkProperty));
}

TEST(RichEditLinks, DetectedWhenSwitchedOnAndOnlyFormerLinksLoseTheirLook) {
    TRichEditQorv edit;
    // Set before any text arrives, because the text inserted below is expected to be checked as it
    // comes in.
    edit.SetAutoURLDetect(adExtended);
    edit.show();
    // A user's own colour and underline on a word that never was a link.
    probe::load(edit, "{\\rtf1{\\colortbl ;\\red0\\green128\\blue0;}{\\cf1\\ul green} and more}");
    edit.SetSelStart(edit.TextLength());
    // Text inserted at once: every word of it is looked at, past blanks.
    edit.insertPlainText(QStringLiteral(" a b http://x.pl c me@host.pl"));
    const QTextDocument& doc = *edit.document();
    const int http = probe::find(doc, QStringLiteral("http://x.pl"));
    const int mail = probe::find(doc, QStringLiteral("me@host.pl"));
    EXPECT_TRUE(richtext::flag(probe::charFormatAt(doc, http + 3), richtext::LinkProperty));
    EXPECT_EQ(richtext::textColor(probe::charFormatAt(doc, http)), QColor(Qt::blue));
    EXPECT_EQ(richtext::underlineType(probe::charFormatAt(doc, http)), ultSingle);
    EXPECT_TRUE(richtext::flag(probe::charFormatAt(doc, mail), richtext::LinkProperty));
    EXPECT_EQ(richtext::textColor(probe::charFormatAt(doc, 1)), QColor(0, 128, 0));
    EXPECT_EQ(richtext::underlineType(probe::charFormatAt(doc, 1)), ultSingle);
    EXPECT_FALSE(richtext::flag(probe::charFormatAt(doc, 1), richtext::LinkProperty));

    // Breaking a link takes its look away; the green word keeps its own.
    QTextCursor c(edit.document());
    // The address has 11 characters; 4 to 11 selects "://x.pl" and leaves "http", which without
    // its colon is no link.
    c.setPosition(http + 4);
    c.setPosition(http + 11, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.WideText().mid(http, 4), QStringLiteral("http"));
    EXPECT_FALSE(richtext::flag(probe::charFormatAt(doc, http + 1), richtext::LinkProperty));
    // An invalid colour means that none is set, so the blue is removed, not replaced by black.
    EXPECT_FALSE(richtext::textColor(probe::charFormatAt(doc, http + 1)).isValid());
    EXPECT_EQ(richtext::underlineType(probe::charFormatAt(doc, http + 1)), ultNone);
    EXPECT_EQ(richtext::textColor(probe::charFormatAt(doc, 1)), QColor(0, 128, 0));

    // A click on a link tells its text.
    QSignalSpy clicks(&edit, &TCustomRichEditQorv::URLClick);
    QTextCursor at(edit.document());
    at.setPosition(mail + 2);
    // cursorRect answers in viewport coordinates, so the click has to go to the viewport as well.
    const QPoint point = edit.cursorRect(at).center();
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toString(), QStringLiteral("me@host.pl"));
}
