// The settings window: working directories, the protocol's stamp, the language.
#include "core/Tformkonfiguracja.h"

#include "core/PathPanel.h"
#include "core/Rejestr.h"
#include "core/Tlanguage.h"
#include "core/WindowTranslation.h"
#include "platform/ModalDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the settings window in code and moves values between its widgets and a
// ConfigurationChoices object. The constructor creates the widgets first, then loads the stored
// directories, languages and stamp into them. While the dialog is open, the browse buttons and
// language checks change FChoices at once and the panels are refreshed from it; the stamp stays in
// its edit field. OK passes the stamp to FChoices.Write, while cancelling closes without that
// call. Object names are part of the logic, since pages and translated hints are looked up by
// them.
TFormKonfiguracja* FormKonfiguracja = nullptr;

namespace {

// Hands back the pointer it was given, with its own type, so that a widget can be created, named
// and stored in one expression. A name changed here also changes what tabPage finds and which hint
// key FormCreate asks for.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

PathPanel* pathPanel(QWidget* parent, const char* name) {
    return named(new PathPanel(parent), name);
}

QToolButton* browseButton(QWidget* parent, const char* name) {
    auto* button = named(new QToolButton(parent), name);
    button->setText(QStringLiteral("..."));
    button->setFixedSize(19, 19);
    return button;
}

} // namespace

// buildWindow has to run before FormCreate, which uses the widget pointers without testing them
// for null.
TFormKonfiguracja::TFormKonfiguracja(QWidget* owner, bool onlyPage, const QString& pageName,
                                     const QString& hiddenPageName)
    : QDialog(owner), FOnlyPage(onlyPage), FPageName(pageName), FHiddenPageName(hiddenPageName),
      FChoices(GetExeDirectory()) {
    buildWindow();
    FormCreate();
}

// The global pointer is cleared only when it points to this dialog, so destroying a second
// instance leaves the pointer to the first one intact.
TFormKonfiguracja::~TFormKonfiguracja() {
    if (FormKonfiguracja == this)
        FormKonfiguracja = nullptr;
}

// Creates the widgets with their Polish captions, which FormCreate then has translated. The
// signals are connected at the end but before the data is loaded, so code that fills the language
// list later must block them itself.
void TFormKonfiguracja::buildWindow() {
    setObjectName(QStringLiteral("FormKonfiguracja"));
    setWindowTitle(QStringLiteral("Ustawienia"));
    // With CustomizeWindowHint the window gets just the decorations named here: a title bar,
    // without a system menu or close button being asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    PageControl = named(new QTabWidget(this), "PageControl");
    layout->addWidget(PageControl);

    // The pages are created without a parent; addTab hands them to the tab widget, which owns them
    // from then on.
    TabSheetKatalogi = named(new QWidget, "TabSheetKatalogi");
    auto* rows = new QVBoxLayout(TabSheetKatalogi);
    // The pointers come in by reference because the helper assigns the members themselves, and
    // buildWindow connects the buttons through those members further down.
    const auto addRow = [&](QLabel*& label, const char* labelName, const QString& caption,
                            QToolButton*& button, const char* buttonName, PathPanel*& panel,
                            const char* panelName) {
        label = named(new QLabel(caption, TabSheetKatalogi), labelName);
        button = browseButton(TabSheetKatalogi, buttonName);
        panel = pathPanel(TabSheetKatalogi, panelName);
        rows->addWidget(label);
        auto* line = new QHBoxLayout;
        line->addWidget(button);
        line->addWidget(panel, 1);
        rows->addLayout(line);
    };
    addRow(LabelZQD, "LabelZQD", QStringLiteral("Pliki testów czujników tlenu"), ButtonZQD,
           "ButtonZQD", PanelZQD, "PanelZQD");
    addRow(LabelTXT, "LabelTXT", QStringLiteral("Pliki tekstowe (dane eksportowane)"), ButtonTXT,
           "ButtonTXT", PanelTXT, "PanelTXT");
    addRow(LabelRTF, "LabelRTF", QStringLiteral("Pliki raportów"), ButtonRTF, "ButtonRTF", PanelRTF,
           "PanelRTF");
    addRow(LabelLOG, "LabelLOG", QStringLiteral("Pliki LOG"), ButtonLOG, "ButtonLOG", PanelLOG,
           "PanelLOG");
    // The stretch takes the spare height, which keeps the rows together at the top of the page.
    rows->addStretch(1);
    PageControl->addTab(TabSheetKatalogi, QStringLiteral("Katalogi"));

    TabSheetInterfejs = named(new QWidget, "TabSheetInterfejs");
    PageControl->addTab(TabSheetInterfejs, QStringLiteral("Interfejs"));

    TabSheetPieczatka = named(new QWidget, "TabSheetPieczatka");
    auto* stamp = new QVBoxLayout(TabSheetPieczatka);
    LabelPieczatka = named(
        new QLabel(QStringLiteral("Proszę podać nazwę firmy, adres i dodatkowy opis (telefon, "
                                  "NIP,...)"),
                   TabSheetPieczatka),
        "LabelPieczatka");
    LabelPieczatka->setWordWrap(true);
    RichEdit = named(new QPlainTextEdit(TabSheetPieczatka), "RichEdit");
    RichEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A tab would go into the printed stamp; Tab moves on, as in the rest
    // of the dialog.
    RichEdit->setTabChangesFocus(true);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PanelMiasto = named(new QWidget(TabSheetPieczatka), "PanelMiasto");
    auto* town = new QHBoxLayout(PanelMiasto);
    town->addWidget(named(new QLabel(QStringLiteral("Miasto"), PanelMiasto), "LabelMiasto"));
    town->addWidget(named(new QLineEdit(PanelMiasto), "EditMiasto"));
    stamp->addWidget(LabelPieczatka);
    stamp->addWidget(RichEdit, 1);
    stamp->addWidget(PanelMiasto);
    PageControl->addTab(TabSheetPieczatka, QStringLiteral("Pieczątka"));

    TabSheetRegionalne = named(new QWidget, "TabSheetRegionalne");
    auto* regional = new QVBoxLayout(TabSheetRegionalne);
    LabelBaza = named(new QLabel(QStringLiteral("Język"), TabSheetRegionalne), "LabelBaza");
    PanelBaza = pathPanel(TabSheetRegionalne, "PanelBaza");
    CheckListBox = named(new QListWidget(TabSheetRegionalne), "CheckListBox");
    regional->addWidget(LabelBaza);
    regional->addWidget(PanelBaza);
    regional->addWidget(CheckListBox, 1);
    PageControl->addTab(TabSheetRegionalne, QStringLiteral("Regionalne"));

    TabSheetEnglishUnits = named(new QWidget, "TabSheetEnglishUnits");
    PageControl->addTab(TabSheetEnglishUnits, QStringLiteral("Jednostki"));

    PanelBottom = named(new QWidget(this), "PanelBottom");
    auto* bottom = new QHBoxLayout(PanelBottom);
    // Without margins of its own the button row lines up with the tab widget above, as the outer
    // layout already adds its margins.
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch(1);
    ButtonOK = named(new QPushButton(QStringLiteral("&OK"), PanelBottom), "ButtonOK");
    ButtonAnuluj = named(new QPushButton(QStringLiteral("&Anuluj"), PanelBottom), "ButtonAnuluj");
    // Enter takes OK, as in the system's dialogs (a focused Anuluj takes it
    // for itself); Escape is the dialog's way out.
    for (QPushButton* b : {ButtonOK, ButtonAnuluj}) {
        b->setAutoDefault(true);
        bottom->addWidget(b);
    }
    ButtonOK->setDefault(true);
    layout->addWidget(PanelBottom);

    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    // Goes through the virtual reject(), the same way as Escape. A button that can be clicked is
    // visible, so this ends in QDialog::reject().
    connect(ButtonAnuluj, &QPushButton::clicked, this, [this] { reject(); });
    // The button is captured by value, since the loop variable is gone by the time of the click,
    // and tells KatalogiButtonClick which directory is meant.
    for (QToolButton* b : {ButtonZQD, ButtonTXT, ButtonRTF})
        connect(b, &QToolButton::clicked, this, [this, b] { KatalogiButtonClick(b); });
    // itemChanged is also sent when the program changes a check mark, not just on a click. That is
    // why fillLanguageList and showLanguageChecks block the list's signals; otherwise the handler
    // would be entered again from within itself.
    connect(CheckListBox, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { CheckListBoxClickCheck(item); });
}

// The order matters: texts are translated first, then the choices are loaded and shown, and the
// tabs are hidden last, once the requested page is current.
void TFormKonfiguracja::FormCreate() {
    // A hidden page is also disabled: Ctrl+Tab passes over disabled pages
    // only, and would open a hidden one.
    const auto hideTab = [this](int index) {
        PageControl->setTabVisible(index, false);
        PageControl->setTabEnabled(index, false);
    };
    TranslateWindow(this);
    if (L->SelectSection(objectName())) {
        for (auto [label, panel, button] :
             {std::tuple{LabelZQD, PanelZQD, ButtonZQD}, std::tuple{LabelTXT, PanelTXT, ButtonTXT},
              std::tuple{LabelRTF, PanelRTF, ButtonRTF}}) {
            // The key is built from the label's object name, for example "LabelZQD_Hint". One hint
            // serves the label, panel and button of a row, and an empty one leaves their tool tips
            // as they are.
            const QString hint =
                L->Text(label->objectName() + QStringLiteral("_Hint"), label->toolTip());
            if (!hint.isEmpty()) {
                label->setToolTip(hint);
                panel->setHint(hint);
                button->setToolTip(hint);
            }
        }
    }
    // The titles are kept for KatalogiButtonClick. They are read here while this window's section
    // is selected, so a call that selects another section must not come in between.
    FBrowseTitleZQD = L->Text(QStringLiteral("zqd"), QStringLiteral("Katalog dla plików ZQD"));
    FBrowseTitleTXT = L->Text(QStringLiteral("txt"), QStringLiteral("Katalog dla plików TXT"));
    FBrowseTitleRTF = L->Text(QStringLiteral("rtf"), QStringLiteral("Katalog dla raportów"));

    PanelMiasto->setVisible(false);
    // Hiding a tab does not remove it: the page keeps its index, and the loop over indexes further
    // down still reaches the right pages.
    hideTab(PageControl->indexOf(TabSheetEnglishUnits));

    // Has to come before the panels and the language list are filled, as they show what FChoices
    // holds at that moment.
    FChoices.Load();
    PanelBaza->setPath(FChoices.DisplayPath(FChoices.LanguageDirectory));
    fillLanguageList();

    PanelZQD->setPath(FChoices.DisplayPath(FChoices.ZQDsDirectory));
    PanelTXT->setPath(FChoices.DisplayPath(FChoices.TXTsDirectory));
    PanelRTF->setPath(FChoices.DisplayPath(FChoices.RTFsDirectory));

    // The edit field works with single line feeds, so "A\r\nB" is shown as "A\nB"; ButtonOKClick
    // turns it back.
    RichEdit->setPlainText(ReadStamp().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    if (!FHiddenPageName.isEmpty()) {
        if (QWidget* page = tabPage(FHiddenPageName))
            hideTab(PageControl->indexOf(page));
    }
    if (!FPageName.isEmpty()) {
        if (QWidget* page = tabPage(FPageName))
            PageControl->setCurrentWidget(page);
        // For "TabSheetPieczatka", which has index 2, the tabs 0, 1, 3 and 4 are hidden. The page
        // must be made current beforehand, because the loop spares the current index. If no page
        // has the given name, the tab that is current anyway is the one spared.
        if (FOnlyPage) {
            for (int i = 0; i < PageControl->count(); ++i) {
                if (i != PageControl->currentIndex())
                    hideTab(i);
            }
        }
    }
    // Comes after the page names are handled, so this tab is hidden whatever they say.
    hideTab(PageControl->indexOf(TabSheetInterfejs));
    for (QWidget* w : {static_cast<QWidget*>(LabelLOG), static_cast<QWidget*>(ButtonLOG),
                       static_cast<QWidget*>(PanelLOG)}) {
        w->setVisible(false);
        w->setEnabled(false);
    }
    // Opened on the stamp, the user types the stamp at once (at the first
    // start, Enter would otherwise end the page with the stamp empty).
    if (PageControl->currentWidget() == TabSheetPieczatka)
        RichEdit->setFocus();
}

// Compares the object name exactly, including case, and not the translated caption of the tab.
// Gives null when no page matches; the callers test for that.
QWidget* TFormKonfiguracja::tabPage(const QString& name) const {
    for (int i = 0; i < PageControl->count(); ++i) {
        if (PageControl->widget(i)->objectName() == name)
            return PageControl->widget(i);
    }
    return nullptr;
}

// List row i stands for FLanguageItems[i]. The click handler and showLanguageChecks rely on this,
// so the list must not be sorted or filled in another order.
void TFormKonfiguracja::fillLanguageList() {
    FLanguageItems = FChoices.LanguageItems();
    {
        // The block ends with this scope, before the rule is run on the finished list.
        const QSignalBlocker blocker(CheckListBox);
        CheckListBox->clear();
        for (const auto& language : FLanguageItems) {
            auto* item = new QListWidgetItem(language.name, CheckListBox);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(language.checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Runs the check rule once on the loaded marks, with no item clicked. An empty list skips it,
    // and PanelBaza keeps the path FormCreate gave it.
    if (!FLanguageItems.isEmpty())
        CheckListBoxClickCheck(nullptr);
}

// Copies the marks from FLanguageItems to the list, with signals blocked so that the copying is
// not taken for clicks. The loop stops at the shorter of the two.
void TFormKonfiguracja::showLanguageChecks() {
    const QSignalBlocker blocker(CheckListBox);
    for (int i = 0; i < FLanguageItems.size() && i < CheckListBox->count(); ++i)
        CheckListBox->item(i)->setCheckState(FLanguageItems[i].checked ? Qt::Checked
                                                                       : Qt::Unchecked);
}

// The clicked mark goes into FLanguageItems first, then the rule is applied to the whole set, and
// the result is written back to the list, since the rule may change other rows too. The path comes
// last, to show the directory as the rule leaves it.
void TFormKonfiguracja::CheckListBoxClickCheck(QListWidgetItem* item) {
    if (item) {
        const int row = CheckListBox->row(item);
        if (row >= 0 && row < FLanguageItems.size())
            FLanguageItems[row].checked = item->checkState() == Qt::Checked;
    }
    FChoices.ApplyCheckRule(FLanguageItems);
    showLanguageChecks();
    PanelBaza->setPath(FChoices.DisplayPath(FChoices.LanguageDirectory));
}

void TFormKonfiguracja::KatalogiButtonClick(QToolButton* sender) {
    // Points at the member of FChoices that belongs to the button, so one piece of code below
    // serves the three directories. It stays null for another sender: the dialog then starts from
    // the program's directory and its result is dropped.
    QString* directory = nullptr;
    PathPanel* panel = nullptr;
    QString title;
    if (sender == ButtonZQD) {
        directory = &FChoices.ZQDsDirectory;
        panel = PanelZQD;
        title = FBrowseTitleZQD;
    } else if (sender == ButtonTXT) {
        directory = &FChoices.TXTsDirectory;
        panel = PanelTXT;
        title = FBrowseTitleTXT;
    } else if (sender == ButtonRTF) {
        directory = &FChoices.RTFsDirectory;
        panel = PanelRTF;
        title = FBrowseTitleRTF;
    }
    QString start = directory ? *directory : FChoices.ExeDirectory();
    FChoices.DisplayPath(start);
    const QString chosen = modal::chooseDirectory(this, title, start);
    if (!directory)
        return;
    FChoices.ChooseDirectory(*directory, chosen);
    // The panel shows the stored directory rather than the chosen text, so it reflects what
    // ChooseDirectory made of the choice.
    panel->setPath(FChoices.DisplayPath(*directory));
}

// The directories and the language are already in FChoices from the clicks; just the stamp is
// fetched from its widget. Splitting and joining turns "A\nB" into "A\r\nB" and leaves an empty
// stamp empty. Writing comes before accept(), so the values are stored when the caller sees the
// dialog closed.
void TFormKonfiguracja::ButtonOKClick() {
    // The stamp keeps the line ends it is stored with.
    const QString stamp =
        RichEdit->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
    FChoices.Write(stamp);
    accept();
}

// isVisibleTo(this) asks whether the button itself was hidden, regardless of whether the dialog is
// on screen. ButtonOKClick ends in accept(), so it does not come back here.
void TFormKonfiguracja::reject() {
    // Without Anuluj (the first start) OK is the only way out, and Escape
    // takes it, as it takes the one button of a message box.
    if (ButtonAnuluj->isVisibleTo(this))
        QDialog::reject();
    else
        ButtonOKClick();
}

// The size is fixed at the first showing and not in the constructor, so widgets hidden in between
// no longer count. FSized keeps later showings from measuring again.
void TFormKonfiguracja::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!FSized) {
        FSized = true;
        adjustSize();
        setFixedSize(size());
    }
}
