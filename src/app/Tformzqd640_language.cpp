// The main window's language: its texts translated and the first start's settings pages.
#include "app/Tformzqd640.h"

#include "app/Tformzqd640_start.h"
#include "core/ConfigurationChoices.h"
#include "core/Distributors.h"
#include "core/Locales.h"
#include "core/MessageTable.h"
#include "core/QtTranslations.h"
#include "core/Rejestr.h"
#include "core/Tformkonfiguracja.h"
#include "core/Tformo.h"
#include "core/Tlanguage.h"
#include "link/ScannerLink.h"
#include "platform/ModalDialogs.h"
#include "platform/WaitCursor.h"
#include "platform/WindowRelease.h"

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

// The window's language, its configuration command, the first-start pages
// and the about and distributor windows.

namespace {

// The language object counts as busy while the window starts.
class BusyLanguage {
public:
    // The earlier state is saved before SetBusy changes it. Passing false therefore leaves the
    // flag as it was, and nested guards unwind in order: a busy language stays busy until the
    // outermost guard ends.
    explicit BusyLanguage(bool on) : m_previous(L->Busy()) { L->SetBusy(on || m_previous); }
    ~BusyLanguage() { L->SetBusy(m_previous); }
    BusyLanguage(const BusyLanguage&) = delete;
    BusyLanguage& operator=(const BusyLanguage&) = delete;

private:
    bool m_previous;
};

// The object name is the lookup key and the caption now on the action goes in as the second
// argument. After one language change that caption is already a translated one, so a later call
// hands over the previous result, not the built-in text. The overloads below work alike.
void translate(QAction* action) {
    action->setText(L->Text(action->objectName(), action->text()));
}

void translate(QMenu* menu) {
    menu->setTitle(L->Text(menu->objectName(), menu->title()));
}

void translate(QToolButton* button) {
    button->setText(L->Text(button->objectName(), button->text()));
}

} // namespace

void TFormZQD640::ShowFirstStartLanguagePage() {
    // The window opens on the named tab with ButtonAnuluj hidden and disabled, as on the stamp
    // page below. The result of modal::run is not looked at, so neither page tells its caller how
    // it was closed.
    const OneUseWindow<TFormKonfiguracja> dialog(&FormKonfiguracja, this, true,
                                                 QStringLiteral("TabSheetRegionalne"), QString());
    dialog->ButtonAnuluj->setVisible(false);
    dialog->ButtonAnuluj->setEnabled(false);
    modal::run(*dialog);
}

void TFormZQD640::ShowFirstStartStampPage() {
    const OneUseWindow<TFormKonfiguracja> dialog(&FormKonfiguracja, this, true,
                                                 QStringLiteral("TabSheetPieczatka"), QString());
    dialog->ButtonAnuluj->setVisible(false);
    dialog->ButtonAnuluj->setEnabled(false);
    modal::run(*dialog);
}

bool TFormZQD640::HasDistributors() const {
    return CountDistributors() > 0;
}

// Both ways end in UseConfiguration. Without a sender the choices are loaded directly and the
// language is applied in any case; with one they come from the dialog, and the language is applied
// only if its directory has changed.
void TFormZQD640::MenuItemBazaClick(QObject* sender) {
    // Without a sender this is the start-up, inside FormCreate.
    const BusyLanguage busy(sender == nullptr);
    if (!sender) {
        // Nothing shows the dialog at the start: what it would read is read
        // without building it.
        ConfigurationChoices choices(GetExeDirectory());
        choices.Load();
        UseConfiguration(choices, true);
        return;
    }
    const OneUseWindow<TFormKonfiguracja> dialog(&FormKonfiguracja, this, false, QString(),
                                                 QString());
    // Read before the dialog runs, so that the comparison below is with the directory in force
    // when the command was chosen.
    const QString previousLanguage = ReadLanguageDirectory();
    // The pointer is tested once more after the modal loop has ended, before the choices are read
    // through it.
    if (modal::run(*dialog) != QDialog::Accepted || !dialog)
        return;
    UseConfiguration(dialog->choices(), dialog->FLanguageDirectory() != previousLanguage);
}

void TFormZQD640::UseConfiguration(const ConfigurationChoices& choices, bool newLanguage) {
    FZQDsDirectory = choices.ZQDsDirectory;
    FTXTsDirectory = choices.TXTsDirectory;
    FRTFsDirectory = choices.RTFsDirectory;
    // The arguments go TXTs, ZQDs, RTFs, which is not the order of the assignments above.
    SetDirectories(FTXTsDirectory, FZQDsDirectory, FRTFsDirectory);
    if (newLanguage) {
        const WaitCursor wait;
        ApplyLanguage();
        // TreeViewDataChange returns early when the node is the one in FShownNode. Without this
        // reset the data view would keep rows built from the old message texts; TreeViewChange
        // then sets both pointers anew.
        FSelectedNode = nullptr;
        FShownNode = nullptr;
        TreeViewChange(TreeView->currentItem());
    }
}

// The order matters: first the language is loaded and its section selected, then the message table
// is refreshed, and only then are captions and file filters made from them.
void TFormZQD640::ApplyLanguage() {
    // At the start, the language file was read while the window was built.
    const QString directory = ReadLanguageDirectory();
    // At the start, get() waits for the worker thread if it is still reading, and the table is
    // handed over to L. With no FReadAhead, or when TakeReadAhead gives false, the directory is
    // loaded here instead.
    const bool readAhead =
        FReadAhead && L->TakeReadAhead(directory, std::move(FReadAhead->language.get().table));
    if (!readAhead)
        L->SetLanguage(directory);
    // The boxes' and file dialogs' own texts follow the language; without a
    // language file the program speaks Polish.
    QLocale qtLanguage = locales::qtLocale(L->LocaleId());
    if (qtLanguage == QLocale::c())
        qtLanguage = QLocale(QLocale::Polish, QLocale::Poland);
    ApplyQtTranslations(qtLanguage);
    // Needed before the first Text call below, as the window's texts are looked up in the section
    // named after it.
    L->SelectSection(objectName());
    setWindowTitle(L->Text(QStringLiteral("FormZQD640"), FBaseCaption));
    FBaseCaption = windowTitle();

    if (FLangTexts) {
        // The start's built-in table was translated with the file.
        if (readAhead)
            *FLangTexts = FReadAhead->language.get().messages;
        else
            TranslateMessages(*FLangTexts, *L);
    }

    translate(MenuItemPlik);
    translate(MenuItemPolacz);
    // One command carries either a connect or a disconnect caption. The connect texts are read
    // back from the item and button once translated; the disconnect texts are looked up under keys
    // of their own. FScanner gets all four together further down.
    ConnectCaptions captions;
    captions.connect = MenuItemPolacz->text();
    captions.disconnect = L->Text(QStringLiteral("MenuItemRozlacz"), QStringLiteral("Rozłą&cz"));
    translate(MenuItemZQD640);
    for (QAction* a :
         {MenuItem0x01, MenuItem0x02, MenuItem0x03, MenuItem0x04, MenuItem0x05, MenuItem0x06,
          MenuItemImportuj, MenuItemSerwis, MenuItemOtworz, MenuItemZamknij, MenuItemZapisz})
        translate(a);
    translate(MenuItemEksport);
    for (QAction* a : {MenuItemZapiszJako, MenuItemZapiszJakoTXT, MenuItemRaportZapisz})
        translate(a);

    // These popup items copy the main menu's captions instead of looking up their own, so they
    // must come after the loops that translate MenuItemZapisz, MenuItemZapiszJako,
    // MenuItemZapiszJakoTXT and MenuItemRaportZapisz.
    MenuItemPopupZapisz->setText(MenuItemZapisz->text());
    MenuItemPopupZapiszJako->setText(MenuItemZapiszJako->text());
    MenuItemPopupZapiszJakoTXT->setText(MenuItemZapiszJakoTXT->text());
    MenuItemPopupZapiszJakoRTF->setText(MenuItemRaportZapisz->text());

    for (QAction* a : {MenuItemModyfikuj, MenuItemRaport, MenuItemPopupModyfikuj,
                       MenuItemPopupRaport, MenuItemPodglad, MenuItemDrukuj, MenuItemWykres})
        translate(a);
    translate(MenuItemPomoc);
    for (QAction* a : {MenuItemInfo, MenuItemDistributors, MenuItemKoniec})
        translate(a);

    translate(ToolButtonKoniec);
    translate(ToolButtonPolacz);
    captions.connectButton = ToolButtonPolacz->text();
    captions.disconnectButton =
        L->Text(QStringLiteral("ToolButtonRozlacz"), QStringLiteral("Rozłącz"));
    for (QToolButton* b : {ToolButtonZQD640, ToolButtonImportuj, ToolButtonOtworz,
                           ToolButtonZamknij, ToolButtonZapisz, ToolButtonModyfikuj,
                           ToolButtonDrukuj, ToolButtonPodglad, ToolButtonWykres})
        translate(b);

    ToolBar->setWindowTitle(L->Text(QStringLiteral("ToolBar"), ToolBar->windowTitle()));
    translate(MenuItemOpcje);
    translate(MenuItemCOM);
    for (QAction* a : {MenuItemUSB, MenuItemBaza, MenuItemPodkreslajOpisy})
        translate(a);

    FScanner.UseConnectCaptions(captions);
    FDocuments.ShowIncompleteMarks();

    // Built after the message table is refreshed. A message "Files" would give "Files
    // (*.zqd)|*.zqd", shared by both dialogs.
    const QString zqdFilter =
        FMessages.Msg(QStringLiteral("FILEFILTER")) + QStringLiteral(" (*.zqd)|*.zqd");
    FDocuments.OpenDialog.filter = zqdFilter;
    FDocuments.OpenDialog.mode = filedialog::Mode::Open;
    FDocuments.OpenDialog.defaultExt = QStringLiteral("ZQD");
    FDocuments.OpenDialog.mustExist = true;
    FDocuments.OpenDialog.owner = this;
    FDocuments.SaveDialog.filter = zqdFilter;
    FDocuments.SaveDialog.mode = filedialog::Mode::Save;
    FDocuments.SaveDialog.defaultExt = QStringLiteral("ZQD");
    // Set at each language change too, so a name left in the save dialog gives way to this one.
    FDocuments.SaveDialog.fileName = QStringLiteral("BezNazwy.zqd");
    FDocuments.SaveDialog.confirmOverwrite = true;
    FDocuments.SaveDialog.owner = this;
}

// TFormO serves this command and the distributors one below; only the last constructor argument,
// false here and true there, tells them apart.
void TFormZQD640::MenuItemInfoClick() {
    const OneUseWindow<TFormO> window(&FormO, this, false);
    modal::run(*window);
}

void TFormZQD640::MenuItemDistributorsClick() {
    const OneUseWindow<TFormO> window(&FormO, this, true);
    modal::run(*window);
}
