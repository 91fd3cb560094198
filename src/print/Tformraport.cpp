// The report editor window: RTF text with its tool bar, ruler and printing.
#include "print/Tformraport.h"

#include "core/Errorfromsystem.h"
#include "core/MessageTable.h"
#include "core/Tlanguage.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/ModalDialogs.h"
#include "platform/WaitCursor.h"
#include "platform/WindowRelease.h"
#include "print/MarginsDialog.h"
#include "print/PrintIcons.h"
#include "print/PrinterService.h"
#include "print/Tformpreview.h"
#include "print/Tprintpreview.h"
#include "print/richtext/RichFonts.h"
#include "print/richtext/RichTextErrors.h"
#include "print/richtext/Richeditqorv.h"
#include "print/richtext/Rulerqorv.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Runs an editor window for RTF text: buildWindow makes the widgets and their connections, then
// FormCreate makes the print engine and fills in texts, fonts, ruler and page margins. User
// actions mostly go through RunCommand, which turns exceptions into message boxes, to a handler
// that changes the text control. The text control's signals come back to handlers that update the
// tool bar, ruler and status bar. Printing and preview share one engine, which has to be paginated
// before it renders pages. FormDestroy stops whatever reaches the engine before deleting it.
TFormRaport* FormRaport = nullptr;

namespace {

// Both cases: file names on this system match their patterns exactly.
const QString kRtfFilter = QStringLiteral("Rich Text Files|*.rtf;*.RTF");
// The language of the report's text: Polish, whose code page the RTF is
// written in.
constexpr int kReportLanguage = 1045;

// The text laid out for printing and the preview is let go when the
// command ends: the editor may stay open long after, and the layout takes
// several times the memory of the text.
class PrintLayoutReleased {
public:
    // Made as the first local of a print command, so its destructor runs last, after the preview
    // window or a temporary document is gone. It also runs on an early return or an exception. The
    // engine is not owned and may be null.
    explicit PrintLayoutReleased(TPrintPreview* engine) : m_engine(engine) {}
    ~PrintLayoutReleased() {
        if (m_engine)
            m_engine->ReleaseRichTextLayout();
    }
    // A copy would release the engine's layout a second time, perhaps while the command still
    // prints from it.
    PrintLayoutReleased(const PrintLayoutReleased&) = delete;
    PrintLayoutReleased& operator=(const PrintLayoutReleased&) = delete;

private:
    TPrintPreview* m_engine;
};

// The section of the language file for the editor's own texts, when the
// file has one; else the built-in texts.
class EditorTexts {
public:
    // The chosen section is state of L, not of this object, so the texts have to be read before
    // something else selects another section. FormCreate reads them all in one go for this reason.
    EditorTexts() : m_selected(L->SelectSection(QStringLiteral("FormRaport"))) {}
    QString text(const QString& key, const QString& defaultText) const {
        return m_selected ? L->Text(key, defaultText) : defaultText;
    }

private:
    bool m_selected;
};

} // namespace

// buildWindow has to come before FormCreate, which uses the text control's document, the buttons
// and the ruler. InitialDir can be set last because it is first needed when a file dialog opens.
TFormRaport::TFormRaport(QWidget* owner, const QString& initialDir) : QDialog(owner) {
    FormRaport = this;
    buildWindow();
    FormCreate();
    InitialDir = initialDir;
}

TFormRaport::~TFormRaport() {
    FormDestroy();
    // Another editor made later may have taken over the global pointer, so it is cleared only
    // while it still points to this one.
    if (FormRaport == this)
        FormRaport = nullptr;
}

// --- the window --------------------------------------------------------------

QToolButton* TFormRaport::addToolButton(const char* name, const QString& hint, int image,
                                        bool checkable) {
    // The object name is more than a label: FormCreate uses it as the key of the button's tooltip
    // in the language file. Taking no focus leaves the keyboard in the text when the button is
    // clicked.
    auto* button = new QToolButton(ToolBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setIcon(ReportEditorIcon(image));
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    ToolBar->addWidget(button);
    return button;
}

void TFormRaport::buildToolBar() {
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setMovable(false);

    ToolButtonExit = addToolButton("ToolButtonExit", QStringLiteral("Wyjście"), 0);
    ToolButtonOpen = addToolButton("ToolButtonOpen", QStringLiteral("Otwórz"), 1);
    ToolButtonSave = addToolButton("ToolButtonSave", QStringLiteral("Zapisz"), 2);
    ToolButtonPrint = addToolButton("ToolButtonPrint", QStringLiteral("Podgląd wydruku"), 3);
    ToolBar->addSeparator();
    ToolButtonUndo = addToolButton("ToolButtonUndo", QStringLiteral("Cofnij"), 4);
    ToolButtonCut = addToolButton("ToolButtonCut", QStringLiteral("Wytnij"), 5);
    ToolButtonCopy = addToolButton("ToolButtonCopy", QStringLiteral("Kopiuj"), 6);
    ToolButtonPaste = addToolButton("ToolButtonPaste", QStringLiteral("Wklej"), 7);
    ToolBar->addSeparator();

    ComboBoxFontName = new QComboBox(ToolBar);
    ComboBoxFontName->setObjectName(QStringLiteral("ComboBoxFontName"));
    ComboBoxFontName->setFixedWidth(145);
    ComboBoxFontName->setIconSize(QSize(16, 16));
    ComboBoxFontName->setFocusPolicy(Qt::ClickFocus);
    ToolBar->addWidget(ComboBoxFontName);

    EditFontSize = new QLineEdit(QStringLiteral("0"), ToolBar);
    EditFontSize->setObjectName(QStringLiteral("EditFontSize"));
    // Wide enough for five digits in the current font plus 8 pixels of frame, and never below 30.
    // Digits 40 pixels wide give 48; digits 20 pixels wide would give 28, so 30 is used.
    EditFontSize->setFixedWidth(
        std::max(30, EditFontSize->fontMetrics().horizontalAdvance(QStringLiteral("16380")) + 8));
    ToolBar->addWidget(EditFontSize);

    PanelUpDown = new QFrame(ToolBar);
    PanelUpDown->setObjectName(QStringLiteral("PanelUpDown"));
    PanelUpDown->setFixedWidth(16);
    auto* upDown = new QHBoxLayout(PanelUpDown);
    upDown->setContentsMargins(0, 0, 0, 0);
    upDown->addStretch();
    PanelUpDownRight = new QFrame(PanelUpDown);
    PanelUpDownRight->setObjectName(QStringLiteral("PanelUpDownRight"));
    // The outer panel is fixed at 16 pixels, so the inner one gets 14, and the stretch before it
    // pushes it to the right edge. Both arrow buttons below take their width from it, 14 by 10
    // pixels each.
    PanelUpDownRight->setFixedWidth(PanelUpDown->width() - 2);
    upDown->addWidget(PanelUpDownRight);
    auto* spin = new QVBoxLayout(PanelUpDownRight);
    spin->setContentsMargins(0, 0, 0, 0);
    spin->setSpacing(0);
    SpeedButtonUp = new QToolButton(PanelUpDownRight);
    SpeedButtonUp->setObjectName(QStringLiteral("SpeedButtonUp"));
    SpeedButtonUp->setArrowType(Qt::UpArrow);
    // SpeedButtonClick reads this property as the step, 1 for up and -1 for down, so one handler
    // serves both buttons.
    SpeedButtonUp->setProperty("Tag", 1);
    SpeedButtonDown = new QToolButton(PanelUpDownRight);
    SpeedButtonDown->setObjectName(QStringLiteral("SpeedButtonDown"));
    SpeedButtonDown->setArrowType(Qt::DownArrow);
    SpeedButtonDown->setProperty("Tag", -1);
    for (QToolButton* b : {SpeedButtonUp, SpeedButtonDown}) {
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(PanelUpDownRight->width(), 10);
        spin->addWidget(b);
    }
    ToolBar->addWidget(PanelUpDown);
    ToolBar->addSeparator();

    ToolButtonBold = addToolButton("ToolButtonBold", QStringLiteral("Pogrubienie"), 8, true);
    ToolButtonItalic = addToolButton("ToolButtonItalic", QStringLiteral("Kursywa"), 9, true);
    ToolButtonUnderline =
        addToolButton("ToolButtonUnderline", QStringLiteral("Podkreślenie"), 10, true);
    ToolBar->addSeparator();
    ToolButtonLeftAlign =
        addToolButton("ToolButtonLeftAlign", QStringLiteral("Wyrównaj do lewej"), 11, true);
    ToolButtonCenterAlign =
        addToolButton("ToolButtonCenterAlign", QStringLiteral("Wyśrodkuj"), 12, true);
    ToolButtonRightAlign =
        addToolButton("ToolButtonRightAlign", QStringLiteral("Wyrównaj do prawej"), 13, true);
    // The alignment value travels in the property: ToolButtonAlignClick casts it back to
    // TAlignmentQorv, so a button without it would read as 0.
    ToolButtonLeftAlign->setProperty("Tag", int(taLeft));
    ToolButtonCenterAlign->setProperty("Tag", int(taCenter));
    ToolButtonRightAlign->setProperty("Tag", int(taRight));
    // A button group is exclusive by default: checking one button unchecks the others, and a click
    // on the checked one leaves it checked. RichEditQorvSelectionChange relies on this and checks
    // only the new button.
    auto* alignment = new QButtonGroup(this);
    for (QToolButton* b : {ToolButtonLeftAlign, ToolButtonCenterAlign, ToolButtonRightAlign})
        alignment->addButton(b);
    ToolBar->addSeparator();
    ToolButtonBullets =
        addToolButton("ToolButtonBullets", QStringLiteral("Wypunktowanie"), 14, true);

    PopupMenuPrint = new QMenu(this);
    PopupMenuPrint->setObjectName(QStringLiteral("PopupMenuPrint"));
    // The object name given here is the key under which FormCreate looks up the menu caption, as
    // for the tool buttons.
    const auto item = [this](const char* name, const QString& caption, const QKeySequence& key) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        PopupMenuPrint->addAction(action);
        // The shortcuts work wherever the focus is in the window.
        addAction(action);
        return action;
    };
    MenuItemPrint =
        item("MenuItemPrint", QStringLiteral("&Drukuj"), QKeySequence(Qt::CTRL | Qt::Key_D));
    MenuItemPreview = item("MenuItemPreview", QStringLiteral("&Podgląd wydruku"),
                           QKeySequence(Qt::CTRL | Qt::Key_P));
    MenuItemPageSettings = item("MenuItemPageSettings", QStringLiteral("&Ustawienia strony"),
                                QKeySequence(Qt::CTRL | Qt::Key_U));
    ToolButtonPrint->setMenu(PopupMenuPrint);
    // In this mode a click on the button itself emits clicked and opens the preview, while the
    // small arrow beside it opens the menu.
    ToolButtonPrint->setPopupMode(QToolButton::MenuButtonPopup);
}

// The captions given here and in buildToolBar are also the fallback texts: FormCreate passes the
// current title, tooltips and menu captions as defaults when it looks up translations. A widget's
// caption therefore has to be set before FormCreate runs.
void TFormRaport::buildWindow() {
    setObjectName(QStringLiteral("FormRaport"));
    setWindowTitle(QStringLiteral("Raport"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(696, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(ToolBar);

    PanelEditor = new QFrame(this);
    PanelEditor->setObjectName(QStringLiteral("PanelEditor"));
    auto* editor = new QVBoxLayout(PanelEditor);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(0);
    RulerQorv = new TRulerQorv(PanelEditor);
    RulerQorv->setObjectName(QStringLiteral("RulerQorv"));
    RulerQorv->SetColor(palette().color(QPalette::Button));
    RulerQorv->SetRulerColor(palette().color(QPalette::Base));
    RulerQorv->SetBorderColor(Qt::black);
    editor->addWidget(RulerQorv);
    PanelRichEdit = new QFrame(PanelEditor);
    PanelRichEdit->setObjectName(QStringLiteral("PanelRichEdit"));
    PanelRichEdit->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* text = new QVBoxLayout(PanelRichEdit);
    text->setContentsMargins(1, 1, 1, 1);
    RichEditQorv = new TRichEditQorv(PanelRichEdit);
    RichEditQorv->setObjectName(QStringLiteral("RichEditQorv"));
    RichEditQorv->setFrameShape(QFrame::NoFrame);
    RichEditQorv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab then types a tab character into the report instead of moving the focus to the next
    // control.
    RichEditQorv->setTabChangesFocus(false);
    RichEditQorv->SetLanguage(kReportLanguage);
    RichEditQorv->SetAutoURLDetect(adNone);
    RichEditQorv->SetIncludeOLE(true);
    RichEditQorv->SetAllowInPlace(false);
    text->addWidget(RichEditQorv);
    // The stretch factor of 1 gives the spare height to the text, so the ruler above keeps its own
    // height when the window grows.
    editor->addWidget(PanelRichEdit, 1);
    layout->addWidget(PanelEditor, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(true);
    const auto panel = [this](const char* name, const QString& text, int width) {
        auto* label = new QLabel(text, StatusBar);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setFixedWidth(width);
        StatusBar->addWidget(label);
        return label;
    };
    StatusPanel0 = panel("StatusPanel0", QStringLiteral("INS"), 30);
    StatusPanel1 = panel("StatusPanel1", QString(), 75);
    StatusPanel2 = panel("StatusPanel2", QString(), 50);
    StatusPanel2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A label has no double-click signal, so the click is caught in eventFilter, which passes it
    // on to StatusBarDblClick.
    StatusPanel0->installEventFilter(this);
    layout->addWidget(StatusBar);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(200);

    // Handlers that may throw are wrapped in RunCommand, because an exception must not pass
    // through Qt's event loop. A new command that touches files, the clipboard or the printer
    // should be connected the same way.
    connect(ToolButtonExit, &QToolButton::clicked, this, [this] { close(); });
    connect(ToolButtonOpen, &QToolButton::clicked, this,
            [this] { RunCommand(&TFormRaport::ToolButtonOpenClick); });
    connect(ToolButtonSave, &QToolButton::clicked, this,
            [this] { RunCommand(&TFormRaport::ToolButtonSaveClick); });
    // The second argument, true, makes RunCommand refresh the engine's print device before the
    // command runs. The button is passed as sender, but it is not a window, so the preview is
    // owned by the editor.
    connect(ToolButtonPrint, &QToolButton::clicked, this,
            [this] { RunCommand([this] { MenuItemPreviewClick(ToolButtonPrint); }, true); });
    connect(MenuItemPrint, &QAction::triggered, this,
            [this] { RunCommand([this] { MenuItemPrintClick(); }, true); });
    connect(MenuItemPreview, &QAction::triggered, this,
            [this] { RunCommand([this] { MenuItemPreviewClick(MenuItemPreview); }, true); });
    connect(MenuItemPageSettings, &QAction::triggered, this, [this] {
        RunCommand([this] { MenuItemPageSettingsClick(MenuItemPageSettings); }, true);
    });
    connect(ToolButtonUndo, &QToolButton::clicked, this, [this] { RichEditQorv->Undo(); });
    connect(ToolButtonCut, &QToolButton::clicked, this,
            [this] { RunCommand([this] { RichEditQorv->CutToClipboard(); }); });
    connect(ToolButtonCopy, &QToolButton::clicked, this,
            [this] { RunCommand([this] { RichEditQorv->CopyToClipboard(); }); });
    connect(ToolButtonPaste, &QToolButton::clicked, this,
            [this] { RunCommand([this] { RichEditQorv->PasteFromClipboard(); }); });
    // The activated signal comes from the user's choice, not from setCurrentIndex. Showing the
    // caret's font in the box therefore does not format the text.
    connect(ComboBoxFontName, &QComboBox::activated, this,
            [this] { RunCommand(&TFormRaport::ComboBoxFontNameChange); });
    // Unlike textEdited, textChanged is also emitted by setText. SpeedButtonClick depends on that
    // to apply its new size, while ShowFontSize has to block the signal to avoid formatting the
    // text.
    connect(EditFontSize, &QLineEdit::textChanged, this,
            [this] { RunCommand(&TFormRaport::EditFontSizeChange); });
    connect(EditFontSize, &QLineEdit::returnPressed, this, [this] { FocusText(); });
    for (QToolButton* b : {SpeedButtonUp, SpeedButtonDown})
        connect(b, &QToolButton::clicked, this,
                [this, b] { RunCommand([this, b] { SpeedButtonClick(b); }); });
    connect(ToolButtonBold, &QToolButton::clicked, this,
            [this] { RunCommand(&TFormRaport::ToolButtonBoldClick); });
    connect(ToolButtonItalic, &QToolButton::clicked, this,
            [this] { RunCommand(&TFormRaport::ToolButtonItalicClick); });
    connect(ToolButtonUnderline, &QToolButton::clicked, this,
            [this] { RunCommand(&TFormRaport::ToolButtonUnderlineClick); });
    for (QToolButton* b : {ToolButtonLeftAlign, ToolButtonCenterAlign, ToolButtonRightAlign})
        connect(b, &QToolButton::clicked, this,
                [this, b] { RunCommand([this, b] { ToolButtonAlignClick(b); }); });
    connect(ToolButtonBullets, &QToolButton::clicked, this,
            [this] { RunCommand(&TFormRaport::ToolButtonBulletsClick); });
    connect(RichEditQorv, &TCustomRichEditQorv::Change, this, [this] { RichEditQorvChange(); });
    connect(RichEditQorv, &TCustomRichEditQorv::SelectionChange, this,
            [this] { RichEditQorvSelectionChange(); });
    connect(RichEditQorv, &TCustomRichEditQorv::KeyDown, this,
            [this](QKeyEvent* event) { RichEditQorvKeyDown(event); });
    // The ruler reports through a callback rather than a signal. The name tells which slider moved
    // and the value is in the ruler's unit; RulerQorvSliderMoved converts it.
    RulerQorv->OnSliderMoved = [this](TRulerQorv*, QChar name, double value) {
        RunCommand([this, name, value] { RulerQorvSliderMoved(name, value); });
    };
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
}

void TFormRaport::FormCreate() {
    // The engine works on the live document of the text control, not on a copy, so the control has
    // to exist by now and outlive the engine. FormDestroy deletes the engine.
    PrintEngine = new TPrintPreview(PrintDeviceOf(this), RichEditQorv->document());

    // Four inches wide and three high at the screen's logical resolution: 96 dots per inch give
    // 384 by 288 pixels.
    const int minimumWidth = 4 * logicalDpiX();
    setMinimumSize(minimumWidth, minimumWidth * 3 / 4);
    // The working directory of the process is remembered here and put back by FormDestroy,
    // whatever changed it while the editor was open.
    StartDir = QDir::currentPath();

    const EditorTexts texts;
    // The title set in buildWindow is the default. BaseCaption keeps the bare title, because
    // SetFileName later puts the file name in front of it and the print job's title starts with
    // it.
    BaseCaption = texts.text(QStringLiteral("FormRaport"), windowTitle());
    setWindowTitle(BaseCaption);
    for (QToolButton* b :
         {ToolButtonExit, ToolButtonOpen, ToolButtonSave, ToolButtonPrint, ToolButtonUndo,
          ToolButtonCut, ToolButtonCopy, ToolButtonPaste, ToolButtonBold, ToolButtonItalic,
          ToolButtonUnderline, ToolButtonLeftAlign, ToolButtonCenterAlign, ToolButtonRightAlign,
          ToolButtonBullets})
        b->setToolTip(texts.text(b->objectName(), b->toolTip()));
    for (QAction* a : {MenuItemPrint, MenuItemPreview, MenuItemPageSettings})
        a->setText(texts.text(a->objectName(), a->text()));

    NoNameText = texts.text(QStringLiteral("BezNazwy"), QStringLiteral("BezNazwy"));
    MinFontText =
        texts.text(QStringLiteral("minfont"), QStringLiteral("Minimalna wielkość czcionki to 1"));
    MaxFontText = texts.text(QStringLiteral("maxfont"),
                             QStringLiteral("Maksymalna wielkość czcionki to 1638"));
    ModifiedText = texts.text(QStringLiteral("modified"), QStringLiteral("Modified"));
    m_informationCaption = texts.text(QStringLiteral("Information"), QStringLiteral("Informacja"));
    m_errorCaption = texts.text(QStringLiteral("Error"), QStringLiteral("Błąd"));
    m_openErrorText =
        texts.text(QStringLiteral("OpenError"), QStringLiteral("Nie można otworzyć pliku"));
    m_saveErrorText =
        texts.text(QStringLiteral("SaveError"), QStringLiteral("Nie można zapisać pliku"));
    m_printErrorText =
        texts.text(QStringLiteral("PrintError"), QStringLiteral("Drukowanie jest niemożliwe."));

    // Needs both NoNameText and BaseCaption, so it follows the lookups. With the built-in texts
    // the title becomes "BezNazwy - Raport".
    SetFileName(NoNameText);
    // The panel has a fixed width, so it is measured from the word in the language in use, with
    // four wide letters as a margin. This has to follow the lookup of ModifiedText.
    StatusPanel1->setFixedWidth(
        fontMetrics().horizontalAdvance(ModifiedText + QStringLiteral("WWWW")));
    SetInsertMode(true);
    FillFontList();

    // The ruler measures the page the engine prints on, in the engine's unit,
    // at the resolution the engine takes for the screen; all of it is what
    // the engine already holds, so the ruler's timer asks nothing of the
    // print system.
    RulerQorv->SetScreenPixelsPerInch(PrintEngine->device().screenPixelsPerInch());
    // The function reads PrintEngine each time it is called instead of keeping a copy. With no
    // engine or no printer it returns a default page, on which hasPrinter has not been set here.
    RulerQorv->SetPageSource([this] {
        TRulerPrinterPage page;
        if (PrintEngine && PrintEngine->HasPrinters() > 0) {
            page.hasPrinter = true;
            page.pixelsPerInch = PrintEngine->PixelsPerInchX();
            page.pageWidthPx = PrintEngine->PrintableWidthPx();
        }
        return page;
    });
    // The unit is set before the margins are copied in the next call, since the engine's margins
    // are in that same unit.
    RulerQorv->SetUnits(USMeasure() ? rauInches : rauCentimeters);
    // A null sender skips the dialog and only copies the engine's margins to the ruler.
    MenuItemPageSettingsClick(nullptr);
    RichEditQorvSelectionChange();
    Timer->start();
    // Called once by hand so that the print menu items are right from the start and not only after
    // the first 200 millisecond tick.
    TimerTimer();
}

void TFormRaport::FormDestroy() {
    // Makes a second call harmless, so the clean-up can run before the destructor as well as from
    // it.
    if (m_destroyed)
        return;
    m_destroyed = true;
    // The order matters: TimerTimer uses the engine without a null check and the ruler asks it for
    // the page, so both are cut off before the engine is deleted. The child widgets are still
    // alive here and are destroyed later by the base class.
    Timer->stop();
    RulerQorv->SetPageSource({});
    delete PrintEngine;
    PrintEngine = nullptr;
    QDir::setCurrent(StartDir);
}

void TFormRaport::FillFontList() {
    // A family some makers both supply is one font to the user.
    const QStringList families = richfonts::installedFamilies();
    const QIcon scalable = FontTypeIcon(0);
    const QIcon other = FontTypeIcon(1);
    ComboBoxFontName->clear();
    for (const QString& family : families)
        ComboBoxFontName->addItem(QFontDatabase::isSmoothlyScalable(family) ? scalable : other,
                                  family);
    // The match ignores case. If the window's font is not in the list, findText gives -1 and the
    // box shows no choice.
    ComboBoxFontName->setCurrentIndex(
        ComboBoxFontName->findText(font().family(), Qt::MatchFixedString));
}

bool TFormRaport::USMeasure() const {
    // Without an engine the answer is false, which means centimetres. The ruler, the indents and
    // the tool state all have to use this one answer, or the same number would mean two different
    // lengths.
    return PrintEngine && PrintEngine->USMeasure;
}

void TFormRaport::HideToolButton(QToolButton* button) {
    // A widget on a tool bar is shown and hidden through its action.
    for (QAction* action : ToolBar->actions()) {
        if (ToolBar->widgetForAction(action) == button) {
            action->setVisible(false);
            action->setEnabled(false);
        }
    }
    // The button is disabled directly as well, so it cannot be clicked even if it is not found
    // among the bar's actions.
    button->setEnabled(false);
}

// --- state shown -------------------------------------------------------------

void TFormRaport::SetFileName(const QString& name) {
    // The title shows the name without its folder: "/home/a/list.rtf" gives "list.rtf - Raport"
    // with the built-in caption. FileName keeps the full path, which the save dialog then
    // proposes.
    const QString caption = QFileInfo(name).fileName() + QStringLiteral(" - ") + BaseCaption;
    if (windowTitle() != caption)
        setWindowTitle(caption);
    FileName = name;
}

void TFormRaport::SetInsertMode(bool insert) {
    // An unchanged mode needs no work, except while the panel is still empty. This method only
    // keeps the flag and the panel; it sends nothing to the text control.
    if (insert == InsertMode && !StatusPanel0->text().isEmpty())
        return;
    InsertMode = insert;
    const QString text = insert ? QStringLiteral("INS") : QStringLiteral("OVR");
    if (StatusPanel0->text() != text)
        StatusPanel0->setText(text);
}

void TFormRaport::RichEditQorvChange() {
    // The panel is read from the control's own modified flag. Opening and saving call this after
    // SetModified(false), so that the panel is right without waiting for a signal.
    const QString text = RichEditQorv->Modified() ? ModifiedText : QString();
    if (StatusPanel1->text() != text)
        StatusPanel1->setText(text);
}

void TFormRaport::RichEditQorvKeyDown(QKeyEvent* event) {
    // Shift+Insert and Ctrl+Insert are paste and copy, so they must not switch the mode. Other
    // modifiers are masked out, so the keypad's Insert, which carries the keypad flag, still
    // counts.
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Insert && held == Qt::NoModifier)
        SetInsertMode(!InsertMode);
}

void TFormRaport::StatusBarDblClick() {
    // The mode is not switched here: a made-up Insert press goes to the text control, so the
    // control sees the same key as when the user types it and the panel follows through
    // RichEditQorvKeyDown. sendEvent returns after the event is handled, so the event may live on
    // the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QCoreApplication::sendEvent(RichEditQorv, &press);
    RichEditQorv->setFocus();
}

bool TFormRaport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StatusPanel0 && event->type() == QEvent::MouseButtonDblClick) {
        StatusBarDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormRaport::FocusText() {
    if (!RichEditQorv->hasFocus())
        RichEditQorv->setFocus();
}

// --- the selection and the tool bar ----------------------------------------

void TFormRaport::RichEditQorvSelectionChange() {
    // While text is selected the tool bar keeps its last state. Otherwise the format at the caret
    // and the state now shown are gathered, report::ToolStateAfter works out the next state, and
    // only the controls that differ are written, which avoids needless repaints as the caret
    // moves.
    if (RichEditQorv->textCursor().hasSelection())
        return;
    report::SelectionFormat format;
    TTextAttributesQorv& attributes = RichEditQorv->SelAttributes();
    TParaAttributesQorv& paragraph = RichEditQorv->Paragraph();
    format.style = attributes.Style();
    format.alignment = paragraph.Alignment();
    format.bullets = paragraph.Numbering() != nsNone;
    format.startIndentTwips = paragraph.StartIndentTwips();
    format.offsetTwips = paragraph.OffsetTwips();
    format.rightIndentTwips = paragraph.RightIndentTwips();
    format.size = attributes.Size();
    format.fontName = attributes.Name();

    report::ToolState current;
    current.bold = ToolButtonBold->isChecked();
    current.italic = ToolButtonItalic->isChecked();
    current.underline = ToolButtonUnderline->isChecked();
    // With no alignment button checked this reads as left, which is the case on the first call
    // from FormCreate.
    current.alignment = ToolButtonRightAlign->isChecked()    ? taRight
                        : ToolButtonCenterAlign->isChecked() ? taCenter
                                                             : taLeft;
    current.bullets = ToolButtonBullets->isChecked();
    current.startIndent = RulerQorv->StartIndent();
    current.offset = RulerQorv->Offset();
    current.rightIndent = RulerQorv->RightIndent();
    current.fontSize = EditFontSize->text();
    current.fontName = ComboBoxFontName->currentText();
    const report::ToolState next = report::ToolStateAfter(format, current, USMeasure());

    const auto check = [](QToolButton* button, bool down) {
        if (button->isChecked() != down)
            button->setChecked(down);
    };
    check(ToolButtonBold, next.bold);
    check(ToolButtonItalic, next.italic);
    check(ToolButtonUnderline, next.underline);
    // Comparing alignments is not enough: at the start none of the three buttons is checked, yet
    // current.alignment is taLeft. For a left-aligned paragraph the two would be equal and no
    // button would ever be pressed.
    if (next.alignment != current.alignment || !ToolButtonLeftAlign->group()->checkedButton())
        check(next.alignment == taRight    ? ToolButtonRightAlign
              : next.alignment == taCenter ? ToolButtonCenterAlign
                                           : ToolButtonLeftAlign,
              true);
    if (RulerQorv->StartIndent() != next.startIndent)
        RulerQorv->SetStartIndent(next.startIndent);
    if (RulerQorv->Offset() != next.offset)
        RulerQorv->SetOffset(next.offset);
    if (RulerQorv->RightIndent() != next.rightIndent)
        RulerQorv->SetRightIndent(next.rightIndent);
    check(ToolButtonBullets, next.bullets);
    ShowFontSize(next.fontSize);
    // A font that is not installed gives -1, which empties the box instead of showing a wrong
    // name.
    const int font = ComboBoxFontName->findText(next.fontName, Qt::MatchFixedString);
    if (ComboBoxFontName->currentIndex() != font) {
        const QSignalBlocker quiet(ComboBoxFontName);
        ComboBoxFontName->setCurrentIndex(font);
    }
}

void TFormRaport::RulerQorvSliderMoved(QChar name, double value) {
    // The value is in inches or centimetres as USMeasure says, and the paragraph takes twips. A
    // twip is 1/1440 inch, so half an inch is 720 twips. 'O' sets the offset, 'S' the start
    // indent, and any other name the right indent.
    const int twips = report::UnitsToTwips(value, USMeasure());
    TParaAttributesQorv& paragraph = RichEditQorv->Paragraph();
    if (name == QLatin1Char('O'))
        paragraph.SetOffsetTwips(twips);
    else if (name == QLatin1Char('S'))
        paragraph.SetStartIndentTwips(twips);
    else
        paragraph.SetRightIndentTwips(twips);
    FocusText();
}

// --- font -------------------------------------------------------------------

void TFormRaport::SetFontSizeButtons(int size) {
    // Each button is enabled by its own test of the size. Every path that changes the size box
    // ends here, so the buttons match the size shown.
    const bool down = report::FontSizeDownEnabled(size);
    const bool up = report::FontSizeUpEnabled(size);
    if (SpeedButtonDown->isEnabled() != down)
        SpeedButtonDown->setEnabled(down);
    if (SpeedButtonUp->isEnabled() != up)
        SpeedButtonUp->setEnabled(up);
}

void TFormRaport::ShowFontSize(const QString& text) {
    // Only shown: moving the caret never formats the text.
    if (EditFontSize->text() != text) {
        // Without the blocker setText would emit textChanged and run EditFontSizeChange, which
        // would write the size into the text.
        const QSignalBlocker quiet(EditFontSize);
        EditFontSize->setText(text);
    }
    SetFontSizeButtons(report::FontSizeOfText(text));
}

void TFormRaport::EditFontSizeChange() {
    // Runs on each change of the box, so also after each key typed. When input.apply is false the
    // text is left alone and only the arrow buttons are updated, so an unfinished entry does no
    // harm.
    const report::FontSizeInput input = report::FontSizeTyped(EditFontSize->text());
    if (input.apply) {
        if (input.message == report::FontSizeInput::Message::Minimum)
            ShowMessage(m_informationCaption, MinFontText, false);
        else if (input.message == report::FontSizeInput::Message::Maximum)
            ShowMessage(m_informationCaption, MaxFontText, false);
        if (input.rewrite) {
            // The corrected size goes into the edit without coming back here.
            const QSignalBlocker quiet(EditFontSize);
            EditFontSize->setText(QString::number(input.size));
        }
        // The size applied is the one from the check, after any correction, not the raw text that
        // was typed.
        RichEditQorv->SelAttributes().SetSize(input.size);
    }
    SetFontSizeButtons(input.size);
    // While the user types in the box the focus has to stay there. After a click on an arrow
    // button the box may not have it, and then the keyboard goes back to the text.
    if (!EditFontSize->hasFocus())
        FocusText();
}

void TFormRaport::SpeedButtonClick(QObject* sender) {
    const int step = sender ? sender->property("Tag").toInt() : 0;
    const QString text = report::FontSizeSpun(EditFontSize->text(), step);
    // An empty result means there is nothing to change. Otherwise setText is left unblocked on
    // purpose: its textChanged signal runs EditFontSizeChange, which checks the size and applies
    // it to the text.
    if (!text.isEmpty())
        EditFontSize->setText(text);
}

void TFormRaport::ComboBoxFontNameChange() {
    // The index is -1 when the box shows no font, and then there is no name to apply.
    if (ComboBoxFontName->currentIndex() >= 0)
        RichEditQorv->SelAttributes().SetName(ComboBoxFontName->currentText());
    FocusText();
}

// --- character and paragraph buttons ----------------------------------------

void TFormRaport::ToolButtonBoldClick() {
    // A checkable button has already switched when clicked arrives, so isChecked gives the state
    // wanted now. The italic, underline and bullet handlers count on the same.
    RichEditQorv->SelAttributes().SetBold(ToolButtonBold->isChecked());
}

void TFormRaport::ToolButtonItalicClick() {
    RichEditQorv->SelAttributes().SetItalic(ToolButtonItalic->isChecked());
}

void TFormRaport::ToolButtonUnderlineClick() {
    RichEditQorv->SelAttributes().SetUnderlineType(ToolButtonUnderline->isChecked() ? ultSingle
                                                                                    : ultNone);
}

void TFormRaport::ToolButtonAlignClick(QObject* sender) {
    if (sender)
        RichEditQorv->Paragraph().SetAlignment(
            static_cast<TAlignmentQorv>(sender->property("Tag").toInt()));
}

void TFormRaport::ToolButtonBulletsClick() {
    RichEditQorv->Paragraph().SetNumbering(ToolButtonBullets->isChecked() ? nsBullet : nsNone);
}

// --- files -------------------------------------------------------------------

void TFormRaport::ToolButtonOpenClick() {
    // Loading replaces the whole text, so the same check as for closing the window comes first. A
    // refusal leaves the editor as it is, before any dialog opens.
    if (!CanClose())
        return;
    filedialog::Request request;
    request.mode = filedialog::Mode::Open;
    request.owner = this;
    request.filter = kRtfFilter;
    request.initialDir = InitialDir;
    request.defaultExt = QStringLiteral("rtf");
    request.mustExist = true;
    const filedialog::Result chosen = filedialog::run(request);
    if (!chosen.accepted || chosen.fileName.isEmpty())
        return;
    try {
        RichEditQorv->WideLines().LoadFromFile(chosen.fileName);
    } catch (const EFileError& e) {
        // Both error paths return before SetFileName, so the title and the save proposal do not
        // take the name of a file that could not be opened. File errors are explained by the
        // system's reason, RTF errors by their own message.
        ShowFileError(m_openErrorText, chosen.fileName, SystemReasonOf(e, chosen.fileName));
        return;
    } catch (const RichTextError& e) {
        ShowFileError(m_openErrorText, chosen.fileName, e.message());
        return;
    }
    SetFileName(chosen.fileName);
    RichEditQorv->setFocus();
    RichEditQorv->setReadOnly(false);
    // The text now matches the file, so it counts as unmodified. This has to come before
    // RichEditQorvChange, which reads the flag to fill the status panel.
    RichEditQorv->SetModified(false);
    RichEditQorvChange();
}

void TFormRaport::ToolButtonSaveClick() {
    filedialog::Request request;
    request.mode = filedialog::Mode::Save;
    request.owner = this;
    request.filter = kRtfFilter;
    request.initialDir = InitialDir;
    // Proposes the full path of the open file, or NoNameText for a report that has no file yet.
    request.fileName = FileName;
    request.defaultExt = QStringLiteral("rtf");
    request.confirmOverwrite = true;
    const filedialog::Result chosen = filedialog::run(request);
    if (!chosen.accepted || chosen.fileName.isEmpty())
        return;
    try {
        RichEditQorv->WideLines().SaveToFile(chosen.fileName);
    } catch (const EFileError& e) {
        ShowFileError(m_saveErrorText, chosen.fileName, SystemReasonOf(e, chosen.fileName));
        return;
    } catch (const RichTextError& e) {
        ShowFileError(m_saveErrorText, chosen.fileName, e.message());
        return;
    }
    // Reached only when the file was written. After a failed save the old name and the modified
    // flag stay, so the changes are still known to be unsaved.
    SetFileName(chosen.fileName);
    RichEditQorv->SetModified(false);
    RichEditQorvChange();
}

QString TFormRaport::SystemReasonOf(const EFileError& error, const QString& fileName) const {
    return SystemReasonOf(error.errorCode(), fileName);
}

QString TFormRaport::SystemReasonOf(int savedErrno, const QString& fileName) const {
    // The saved errno is first turned into an error code with the file name's help. If
    // SystemReason is set it words the reason; otherwise SystemErrorReason does, with the default
    // message texts.
    const int code = FileErrorCode(savedErrno, fileName);
    if (SystemReason)
        return SystemReason(code);
    return SystemErrorReason(code, [](const QString& key) { return DefaultMessageText(key); });
}

void TFormRaport::ShowFileError(const QString& action, const QString& fileName,
                                const QString& reason, QWidget* owner) {
    // A null owner means the window chosen by DialogOwner. Printing from the preview passes the
    // preview itself, so that the message does not open behind it.
    msgbox::show(owner ? owner : DialogOwner(), m_errorCaption,
                 FileErrorText(action, fileName, reason), msgbox::Icon::Error);
}

void TFormRaport::ShowMessage(const QString& caption, const QString& text, bool error) {
    msgbox::show(DialogOwner(), caption, text,
                 error ? msgbox::Icon::Error : msgbox::Icon::Information);
}

// --- commands ----------------------------------------------------------------

QWidget* TFormRaport::DialogOwner() {
    // Commands may run while the editor is not shown; their dialogs then belong to the parent's
    // window, because a hidden one is no use as an owner. Without a parent the editor is used all
    // the same.
    if (!isVisible() && parentWidget())
        return parentWidget()->window();
    return this;
}

void TFormRaport::RunCommand(void (TFormRaport::*command)(), bool asksPrinters) {
    RunCommand([this, command] { (this->*command)(); }, asksPrinters);
}

void TFormRaport::RunCommand(const std::function<void()>& command, bool asksPrinters) {
    // Catches what the command throws and shows it, so the editor stays open. RichTextError is
    // caught first because its message is already a QString, while the text of other exceptions is
    // read as local 8-bit.
    try {
        // The refresh is inside the try block too, so a failing print system ends in a message. It
        // comes before the command so that the dialogs see the printers of this moment.
        if (asksPrinters && PrintEngine)
            PrintEngine->device().refresh();
        command();
    } catch (const RichTextError& e) {
        ShowMessage(m_errorCaption, e.message(), true);
    } catch (const std::exception& e) {
        ShowMessage(m_errorCaption, QString::fromLocal8Bit(e.what()), true);
    }
}

// --- printing ----------------------------------------------------------------

int TFormRaport::Paginate() {
    return PrintEngine->Paginate();
}

void TFormRaport::MenuItemPrintClick() {
    const PrintLayoutReleased released(PrintEngine);
    // This first count is for the dialog, which offers pages 1 to pageCount.
    int pageCount = Paginate();
    const bool selection = RichEditQorv->textCursor().hasSelection();
    PrintRangeChoice choice;
    PrintEngine->SetTitle(BaseCaption + QStringLiteral(" ") + FileName);
    PrintEngine->ProposeFileName(DocumentName.isEmpty() ? QFileInfo(FileName).fileName()
                                                        : DocumentName);
    if (!PrintEngine->PrintPagesDialog(DialogOwner(), 1, pageCount, selection, choice))
        return;
    bool printed = false;
    {
        const WaitCursor wait;
        // The selection is printed only if it was both chosen and really there; otherwise the
        // range is worked out from the pages of the whole text.
        if (choice.range == PrintRangeChoice::Range::Selection && selection) {
            PrintSelection();
            printed = true;
        } else {
            // Another printer or paper chosen in the dialog breaks the text
            // anew: the pages are counted again, so that none is lost.
            pageCount = Paginate();
            const report::PagesToPrint pages = report::PagesFor(choice, pageCount);
            // A range that holds no page prints nothing and leaves printed false, so no failure is
            // reported for a job that never started.
            if (pages.count > 0) {
                PrintEngine->RenderRichEditPages(false, pages.first, pages.count);
                printed = true;
            }
        }
        if (!StatusPanel2->text().isEmpty())
            StatusPanel2->clear();
    }
    PrintEngine->device().jobFinished();
    if (printed && PrintEngine->LastPrintFailed())
        ShowPrintFailure(DialogOwner());
}

void TFormRaport::ShowPrintFailure(QWidget* owner) {
    // A path in the last failure means the output went to a file, so the user gets the file's name
    // and the system's reason. An empty path gets the general printing message.
    const PageDevice::FileFailure file = PrintEngine->device().lastFileFailure();
    if (file.path.isEmpty())
        msgbox::show(owner, m_errorCaption, m_printErrorText, msgbox::Icon::Error);
    else
        ShowFileError(m_saveErrorText, file.path, SystemReasonOf(file.savedErrno, file.path),
                      owner);
}

void TFormRaport::PrintSelection() {
    // The selection is copied into a document of its own and the engine is pointed at it for one
    // job. The default font is copied too, so that text without a font of its own looks as it does
    // in the report.
    QTextDocument selected;
    selected.setDefaultFont(RichEditQorv->document()->defaultFont());
    QTextCursor(&selected).insertFragment(RichEditQorv->textCursor().selection());
    struct Restore {
        TPrintPreview* engine;
        QTextDocument* text;
        // Runs even if printing throws. Restore is declared after the document, so it is destroyed
        // first and the engine never points to a dead document. The page starts belong to the
        // temporary text and are cleared; Paginate has to run again before pages of the report are
        // rendered.
        ~Restore() {
            engine->RichEditHandle = text;
            engine->PageStarts.clear();
        }
    } const restore{PrintEngine, PrintEngine->RichEditHandle};
    PrintEngine->RichEditHandle = &selected;
    const int pages = PrintEngine->Paginate();
    PrintEngine->RenderRichEditPages(false, 1, pages);
}

void TFormRaport::MenuItemPreviewClick(QObject* sender) {
    const PrintLayoutReleased released(PrintEngine);
    const int pageCount = Paginate();
    FormPreview = nullptr;
    auto* window = qobject_cast<QWidget*>(sender);
    // A sender that is itself a window becomes the preview's owner. The tool button and the menu
    // action are not windows, so for them the editor owns it.
    QWidget* owner = window && window->isWindow() ? window : this;
    const OneUseWindow<TFormPreview> form(&FormPreview, owner, pageCount,
                                          PrintEngine->PreviewPrinterCount());
    // Both callbacks have to be in place before modal::run, as the window gets its pages through
    // them. They use the editor and its engine, which stay alive because the preview ends before
    // this method returns.
    form->OnRenderPage = [this](bool preview, int page) { PreviewPrint(preview, page); };
    form->OnPaintPage = [this](QPixmap& picture, int zoom) { PreviewPaintPage(picture, zoom); };
    modal::run(*form);
}

void TFormRaport::PreviewPrint(bool preview, int page) {
    // With preview true the page is only laid out for PreviewPaintPage to draw later, without a
    // dialog or a print job.
    if (preview) {
        PrintEngine->RenderRichEditPages(true, page, 1);
        return;
    }
    QWidget* owner = FormPreview ? static_cast<QWidget*>(FormPreview) : DialogOwner();
    PrintEngine->SetTitle(BaseCaption + QStringLiteral(" ") + FileName);
    // Without a printer a file is chosen in the print dialog, on a sheet of
    // its own: the text is broken into its pages, and again into the
    // preview's after.
    const bool sheetChosen = PrintEngine->HasPrinters() == 0;
    if (sheetChosen)
        PrintEngine->ProposeFileName(DocumentName.isEmpty() ? QFileInfo(FileName).fileName()
                                                            : DocumentName);
    if (!PrintEngine->PagePrintDialog(owner, page))
        return;
    {
        const WaitCursor wait;
        // On the newly chosen sheet the text may take fewer pages than in the preview. If page 5
        // is shown and the text now fits 3 pages, page 3 is printed instead of a page that does
        // not exist.
        const int target = sheetChosen ? std::min(page, Paginate()) : page;
        PrintEngine->RenderRichEditPages(false, target, 1);
    }
    const bool failed = PrintEngine->LastPrintFailed();
    PrintEngine->device().jobFinished();
    // Done whether or not printing failed, and before the message box: its event loop can let the
    // preview ask for pages, which must again be those of the preview's sheet.
    if (sheetChosen)
        Paginate();
    if (failed)
        ShowPrintFailure(owner);
}

void TFormRaport::PreviewPaintPage(QPixmap& picture, int zoom) {
    // Takes the pixel ratio of the screen the preview is on, which may differ from the editor's;
    // without a preview the editor's own ratio is used.
    const qreal ratio = FormPreview ? FormPreview->devicePixelRatioF() : devicePixelRatioF();
    PrintEngine->DrawPageImage(picture, zoom, ratio);
}

void TFormRaport::MenuItemPageSettingsClick(QObject* sender) {
    // The dialog changes the engine, and the ruler then copies the margins from it. The engine
    // holds the valid margins; the ruler only shows them.
    if (sender)
        PageSetupDialog(*PrintEngine, DialogOwner());
    if (RulerQorv->LeftMargin() != PrintEngine->MarginLeft)
        RulerQorv->SetLeftMargin(PrintEngine->MarginLeft);
    if (RulerQorv->RightMargin() != PrintEngine->MarginRight)
        RulerQorv->SetRightMargin(PrintEngine->MarginRight);
}

void TFormRaport::TimerTimer() {
    // The printers as last asked for: the print system itself is asked only
    // when a command prints.
    const bool print = PrintEngine->CanPrint();
    if (MenuItemPrint->isEnabled() != print)
        MenuItemPrint->setEnabled(print);
    // Page setup follows the print item, so both are available or greyed together.
    if (MenuItemPageSettings->isEnabled() != MenuItemPrint->isEnabled())
        MenuItemPageSettings->setEnabled(MenuItemPrint->isEnabled());
}

// --- closing -----------------------------------------------------------------

void TFormRaport::closeEvent(QCloseEvent* event) {
    // A refusal has to ignore the event, or Qt would close the window anyway.
    if (!CanClose()) {
        event->ignore();
        return;
    }
    // Hides the window and ends a modal loop with the accepted result. The base closeEvent is not
    // called, since the closing is already complete here.
    done(QDialog::Accepted);
    event->accept();
}

void TFormRaport::showEvent(QShowEvent* event) {
    // The user types into the report as soon as it opens. Left to itself the
    // window would give the keyboard to its first control that takes it, the
    // size box, which would take the keys (and the window's own Ctrl keys)
    // as font sizes.
    FocusText();
    QDialog::showEvent(event);
}

void TFormRaport::done(int) {
    // However the editor is closed, it ends as confirmed, without a question.
    QDialog::done(QDialog::Accepted);
}

void TFormRaport::keyPressEvent(QKeyEvent* event) {
    // Escape does not throw the editor away.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would answer Escape with reject, which ends the dialog through done without
        // asking CanClose. Accepting the key also keeps it from going on to the parent.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
