// The name dialog and the folder picker of the scanner's memory commands,
// worked as the user works them.
#include "support/QtPrinters.h"

#include "app/LanguageFixtures.h"
#include "core/Tlanguage.h"
#include "link/MemoryCommands.h"
#include "link/Tformfilename.h"
#include "link/Tformfolders.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

// The text field is driven with setText here, so what is tested is the check that runs on each
// change of the text. The two siblings are compared trimmed and without regard to letter case:
// "ARCHIWUM " with its trailing blank still rules out "archiwum".
TEST(NameDialog, OkOnlyForANewName) {
    const QStringList siblings{"SKP1", "ARCHIWUM "};
    TFormFileName dialog(nullptr, &siblings);
    EXPECT_EQ(FormFileName, &dialog);
    EXPECT_EQ(dialog.EditFileName->maxLength(), 24);
    EXPECT_FALSE(dialog.ButtonOK->isEnabled()) << "an empty name, checked on creation";

    // The order of the rows matters, because one dialog goes through them all. Refused names come
    // before and after accepted ones, so OK has to switch off again for the second "SKP1" and not
    // merely switch on once.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"SKP1", false}, {"Skp1", false},     {" SKP1  ", false}, {"archiwum", false},
        {"", false},     {"    ", false},     {"SKP3", true},     {"Zażółć", true},
        {"SKP1", false}, {"Nowy plik", true},
    };
    for (const auto& c : cases) {
        dialog.EditFileName->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(dialog.ButtonOK->isEnabled(), c.ok) << c.text;
    }
    dialog.EditFileName->setText("  NOWY ");
    EXPECT_EQ(dialog.Name(), "NOWY") << "the name is taken trimmed";
}

// A null list means there are no names to compare with, so "SKP1" passes here. A single blank
// still counts as empty.
TEST(NameDialog, WithoutAListAnyNameThatIsNotEmpty) {
    TFormFileName dialog(nullptr, nullptr);
    dialog.EditFileName->setText("SKP1");
    EXPECT_TRUE(dialog.ButtonOK->isEnabled());
    dialog.EditFileName->setText(" ");
    EXPECT_FALSE(dialog.ButtonOK->isEnabled());
}

// Return and Enter are different key codes in Qt, the main key and the one on the keypad, and the
// test uses both. Neither may get past a disabled OK button.
TEST(NameDialog, EnterTakesTheNameOnlyWhileOkIsOffered) {
    const QStringList siblings{"SKP1"};
    TFormFileName dialog(nullptr, &siblings);
    dialog.show();
    QTest::keyClick(dialog.EditFileName, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "an empty name";
    // The result of a fresh QDialog is 0, the same number as QDialog::Rejected. This line
    // therefore only rules out an acceptance; that the dialog stayed open is shown by the
    // visibility check above.
    EXPECT_EQ(dialog.result(), 0);

    dialog.EditFileName->setText("skp1");
    QTest::keyClick(dialog.EditFileName, Qt::Key_Enter);
    EXPECT_TRUE(dialog.isVisible()) << "a sibling's name";

    dialog.EditFileName->setText("SKP2");
    QTest::keyClick(dialog.EditFileName, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

TEST(NameDialog, TheButtonsCloseWithTheirResults) {
    TFormFileName dialog(nullptr, nullptr);
    dialog.show();
    QTest::mouseClick(dialog.ButtonAnuluj, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));

    dialog.show();
    // The text has to come before the click: with an empty name OK is disabled, and a disabled
    // button ignores the mouse, which would leave the result at Rejected from the first half.
    dialog.EditFileName->setText("A");
    QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

namespace {

// Types the text key by key, as a keyboard of any layout does.
void type(QWidget* widget, const QString& text) {
    // The character travels as the event's text with no key code, so letters such as 'ł' or 'Д'
    // need no key of their own. sendEvent delivers at once, and the caller can read the field as
    // soon as this returns.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &release);
    }
}

} // namespace

// Typing is tested apart from setText because QLineEdit puts only typed input through its
// validator. Of "Ała-Дом" the first four characters stay and each of the three Cyrillic ones is
// dropped, which leaves a name that OK accepts.
TEST(NameDialog, TypingKeepsToWhatTheScannerCanName) {
    TFormFileName dialog(nullptr, nullptr);
    dialog.show();
    type(dialog.EditFileName, QString::fromUtf8("Ała-Дом"));
    EXPECT_EQ(dialog.EditFileName->text(), QString::fromUtf8("Ała-")) << "Cyrillic is refused";
    EXPECT_TRUE(dialog.ButtonOK->isEnabled());
    dialog.EditFileName->clear();
    // The field was cleared first, so the count starts from nothing: of 30 keystrokes the first 24
    // stay and the last 6 are ignored.
    type(dialog.EditFileName, QString(30, QLatin1Char('x')));
    EXPECT_EQ(dialog.EditFileName->text(), QString(24, QLatin1Char('x')));
}

// The inner blocks end each dialog's life before the pointer is read again. Code that looks at the
// pointer with no dialog open must find null, not the address of a dialog that is gone.
TEST(NameDialog, TheGlobalPointerLivesWithTheDialog) {
    {
        TFormFileName dialog(nullptr, nullptr);
        EXPECT_EQ(FormFileName, &dialog);
    }
    EXPECT_EQ(FormFileName, nullptr);
    {
        TFormFolders picker(nullptr, 1, 2);
        EXPECT_EQ(FormFolders, &picker);
    }
    EXPECT_EQ(FormFolders, nullptr);
}

namespace {

// ZQD 640 (0) > A (01000000) > B (01010000); C (02000000) beside A.
void fillPicker(TFormFolders& picker) {
    // Each item is made with its parent, which then owns it, so nothing here needs deleting. The
    // number under kFolderRole is the folder's IDENT, and it is what ChosenFolder gives back; the
    // root carries 0.
    auto* top = new QTreeWidgetItem(picker.TreeView, {"ZQD 640"});
    top->setData(0, memory::kFolderRole, quint32(0));
    auto* a = new QTreeWidgetItem(top, {"A"});
    a->setData(0, memory::kFolderRole, quint32(0x01000000));
    auto* b = new QTreeWidgetItem(a, {"B"});
    b->setData(0, memory::kFolderRole, quint32(0x01010000));
    auto* c = new QTreeWidgetItem(top, {"C"});
    c->setData(0, memory::kFolderRole, quint32(0x02000000));
    picker.TreeView->expandAll();
}

QTreeWidgetItem* folderNamed(QTreeWidget* tree, const QString& name) {
    // The recursive flag is needed because only "ZQD 640" is a top-level item, while B lies two
    // levels below it. A name that is not found gives null, and making null the current item
    // clears the choice, so a misspelt name would look like a refused folder.
    const QList<QTreeWidgetItem*> found =
        tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// The picker gets the number of the entry to move and then that of the folder it lies in. Here the
// second one rules out B, since moving the file there would change nothing, while the folders
// above and beside it stay open to choice.
TEST(FolderPicker, OkForAnyFolderButTheExcludedOnes) {
    // The file 01010300 lies in B.
    TFormFolders picker(nullptr, 0x01010300, 0x01010000);
    fillPicker(picker);
    EXPECT_FALSE(picker.ButtonOK->isEnabled()) << "nothing chosen yet";
    const struct {
        const char* folder;
        bool ok;
    } cases[] = {{"B", false}, {"A", true}, {"ZQD 640", true}, {"C", true}, {"B", false}};
    for (const auto& c : cases) {
        picker.TreeView->setCurrentItem(folderNamed(picker.TreeView, c.folder));
        EXPECT_EQ(picker.ButtonOK->isEnabled(), c.ok) << c.folder;
    }
    picker.TreeView->setCurrentItem(folderNamed(picker.TreeView, "C"));
    EXPECT_EQ(picker.ChosenFolder(), 0x02000000u);
    picker.TreeView->setCurrentItem(nullptr);
    // Losing the current item must switch OK off again, or the dialog could be accepted with no
    // folder chosen.
    EXPECT_FALSE(picker.ButtonOK->isEnabled());

    // A file in the root: the root itself is refused.
    TFormFolders inRoot(nullptr, 0x03000000, 0);
    fillPicker(inRoot);
    // The folder number 0 is a real value, the root's, and does not mean that no folder is
    // excluded.
    inRoot.TreeView->setCurrentItem(folderNamed(inRoot.TreeView, "ZQD 640"));
    EXPECT_FALSE(inRoot.ButtonOK->isEnabled());
}

TEST(FolderPicker, TheButtonsCloseWithTheirResults) {
    // The numbers 5 and 6 match no folder that fillPicker makes, so no exclusion interferes and A
    // can be accepted.
    TFormFolders picker(nullptr, 5, 6);
    fillPicker(picker);
    picker.show();
    QTest::mouseClick(picker.ButtonAnuluj, Qt::LeftButton);
    EXPECT_EQ(picker.result(), int(QDialog::Rejected));
    picker.show();
    picker.TreeView->setCurrentItem(folderNamed(picker.TreeView, "A"));
    QTest::mouseClick(picker.ButtonOK, Qt::LeftButton);
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
}

using MemoryDialogTranslation = ProgramDirTest;

TEST_F(MemoryDialogTranslation, BothDialogsTakeTheirTextsByName) {
    // The language is loaded before the dialogs are made, as they take their texts on creation.
    // Both sections have a ButtonOK, and each form must read its own: "O&K" in one, "Move" in the
    // other. The key that equals the form's name gives the window title.
    L->LoadFromBytes(ScrambledLines({"2057\tEnglish", "[FormFileName]", "LabelFileName=Name",
                                     "ButtonOK=O&K", "ButtonAnuluj=&Cancel", "EditFileName=xyz",
                                     "[FormFolders]", "FormFolders=Move to", "LabelFolders=Folders",
                                     "ButtonOK=Move", "ButtonAnuluj=Cancel"}));
    TFormFileName name(nullptr, nullptr);
    EXPECT_EQ(name.LabelFileName->text(), "Name");
    EXPECT_EQ(name.ButtonOK->text(), "O&K");
    EXPECT_EQ(name.ButtonAnuluj->text(), "&Cancel");
    EXPECT_EQ(name.EditFileName->text(), "") << "the name field is not translated";
    // Had "xyz" from the language file reached the name field, OK would be enabled now.
    EXPECT_FALSE(name.ButtonOK->isEnabled());

    TFormFolders folders(nullptr, 1, 2);
    EXPECT_EQ(folders.windowTitle(), "Move to");
    EXPECT_EQ(folders.LabelFolders->text(), "Folders");
    EXPECT_EQ(folders.ButtonOK->text(), "Move");
    EXPECT_EQ(folders.ButtonAnuluj->text(), "Cancel");
    EXPECT_FALSE(folders.ButtonOK->isEnabled());

    L->Unload();
    // With the language unloaded, a newly made dialog shows its built-in Polish texts.
    TFormFolders polish(nullptr, 1, 2);
    EXPECT_EQ(polish.LabelFolders->text(), "Katalogi");
    EXPECT_EQ(polish.ButtonAnuluj->text(), "&Anuluj");
}
