// The main window's frame: its widgets, commands and shut-down.
#include "app/Tformzqd640.h"

#include "core/Errorfromsystem.h"

#include "app/Tformzqd640_start.h"
#include "core/CommandLine.h"
#include "core/LineBreaks.h"
#include "core/MessageTable.h"
#include "core/Rejestr.h"
#include "core/StatusTextPanel.h"
#include "core/Tlog.h"
#include "core/WindowMetrics.h"
#include "core/Zasoby.h"
#include "documents/MeasurementDocument.h"
#include "documents/SessionTreeView.h"
#include "documents/TreeNode.h"
#include "link/ReplyFrame.h"
#include "link/ScannerLink.h"
#include "platform/Environment.h"
#include "platform/MessageBoxes.h"
#include "platform/ScreenFit.h"
#include "platform/TImageList.h"
#include "platform/ToolBarStyle.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

// Set first thing in the constructor's body, so code that runs during the start can already reach
// the window through it. The destructor clears it only while it still points to the window going
// away, so a window made later is not lost.
TFormZQD640* FormZQD640 = nullptr;

namespace {

// Sizes in pixels. Those of the buttons are lower bounds that a longer caption may exceed; the
// separator width is not applied to the bar, only counted in updateMinimumSize.
constexpr int kButtonWidth = 52;
constexpr int kDropDownButtonWidth = 65;
constexpr int kButtonHeight = 36;
constexpr int kSeparatorWidth = 8;

} // namespace

// Runs the start in a fixed order: the port named on the command line is found, the read-ahead is
// started with it, the window is built meanwhile, and FormCreate picks up the results. FormCreate
// has to come last, because it fills widgets that buildWindow makes. Code placed before it must
// not touch the status bar, which does not exist yet.
TFormZQD640::TFormZQD640(const QStringList& arguments,
                         std::shared_ptr<const Environment> environment, QWidget* parent)
    : QMainWindow(parent), FArguments(arguments) {
    FormZQD640 = this;
    setObjectName(QStringLiteral("FormZQD640"));
    if (environment)
        giveEnvironment(this, std::move(environment));
    // What needs no window is read (and the start counted) while it is built.
    const QString languageDirectory = ReadLanguageDirectory();
    // The command line is parsed twice. Here just the port is taken, since the read-ahead needs
    // it; readCommandLine parses again for the timeout and the debug switch.
    FExtraComPort = ParseCommandLine(FArguments).comPort;
    FReadAhead = std::make_unique<StartReadAhead>(languageDirectory, objectName(),
                                                  FScanner.comPorts().source(), FExtraComPort);
    buildWindow();

    // Must be null before FormCreate: readCommandLine makes a log only if there is none, and
    // FormShow takes null to mean that there is nothing to announce.
    Log = nullptr;

    FLangTexts.reset();
    FZQDsDirectory.clear();
    FTXTsDirectory.clear();
    FRTFsDirectory.clear();
    FSelectedNode = nullptr;
    FShownNode = nullptr;

    // An empty language directory is taken as a first start. The icon is set before the page
    // opens, because FormCreate, which sets it as well, has not run yet.
    if (languageDirectory.isEmpty()) {
        UseProgramIcon();
        ShowFirstStartLanguagePage();
    }
    FormCreate();
}

// The shut-down runs here while the members and child widgets still exist; its own guard makes
// this call harmless if FormDestroy has already run.
TFormZQD640::~TFormZQD640() {
    FormDestroy();
    if (FormZQD640 == this)
        FormZQD640 = nullptr;
}

// The window as designed: tool bar, the two trees side by side, the menus
// and the timer; the status bar follows in FormCreate.
void TFormZQD640::buildWindow() {
    setWindowTitle(QStringLiteral("ZQD 640"));
    move(192, 107);
    resize(696, 480);

    // Made before the session view, which is given its address. It holds no pictures until
    // FormCreate adds them.
    ImageList = std::make_unique<TImageList>();

    // The menus come first because three tool buttons are given menus made there: MenuItemZQD640
    // and the two drop-down menus.
    buildMenus();
    buildToolBar();

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    Splitter = splitter;
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(2);
    Splitter->setChildrenCollapsible(false);

    PanelLeft = new QFrame(Splitter);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    PanelLeft->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelLeft->setMinimumWidth(96);
    auto* leftLayout = new QHBoxLayout(PanelLeft);
    leftLayout->setContentsMargins(1, 1, 1, 1);
    TreeView = new QTreeWidget(PanelLeft);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setFrameShape(QFrame::NoFrame);
    TreeView->setIndentation(19);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setIconSize(QSize(16, 16));
    leftLayout->addWidget(TreeView);
    FSessionView = std::make_unique<SessionTreeView>(FSession, TreeView, ImageList.get());

    Panel = new QFrame(Splitter);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameShape(QFrame::NoFrame);
    auto* panelLayout = new QHBoxLayout(Panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    PanelClient = new QFrame(Panel);
    PanelClient->setObjectName(QStringLiteral("PanelClient"));
    PanelClient->setFrameStyle(QFrame::Box | QFrame::Plain);
    PanelClient->setBackgroundRole(QPalette::Dark);
    PanelClient->setAutoFillBackground(true);
    panelLayout->addWidget(PanelClient);
    auto* clientLayout = new QHBoxLayout(PanelClient);
    clientLayout->setContentsMargins(1, 1, 1, 1);
    TreeViewData = new QTreeWidget(PanelClient);
    TreeViewData->setObjectName(QStringLiteral("TreeViewData"));
    TreeViewData->setHeaderHidden(true);
    TreeViewData->setFrameShape(QFrame::NoFrame);
    TreeViewData->setIndentation(19);
    TreeViewData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A row wider than the view is scrolled to, not cut short with "…": a
    // long manufacturer or remark, or a narrow view, would hide the value.
    TreeViewData->header()->setStretchLastSection(false);
    TreeViewData->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    TreeViewData->setVisible(false);
    clientLayout->addWidget(TreeViewData);

    Splitter->addWidget(PanelLeft);
    Splitter->addWidget(Panel);
    // With factors 0 and 1 a wider window gives its extra width to the data side. The sizes below
    // start the tree at 185 and leave 696 - 185 = 511 for the rest, 696 being the window width set
    // above.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({185, 696 - 185});
    setCentralWidget(Splitter);

    // Both objects are watched because Qt sends key presses to the tree itself but mouse presses
    // to its viewport; eventFilter tests for each separately.
    TreeView->installEventFilter(this);
    TreeView->viewport()->installEventFilter(this);
    installTreeDelegates();
    // Last, since it connects actions, buttons and the tree, and hands many of them to the scanner
    // side: every one of them must exist by now.
    connectCommands();
}

// The status bar with its panels and progress bar. It is the first part of
// the window to need a font (for its height), and the start makes it once
// the steps that need none are done: the system's fonts are still being
// listed meanwhile (see StartReadAhead).
void TFormZQD640::buildStatusBar() {
    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    StatusPanel0 = new StatusTextPanel(bar);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    // The panel gets a function and not a value, so the figure can be fetched when it is needed.
    // FDeviceRoot is tested on each call: it is null until FormCreate adds the root, and again
    // after ForgetNode or FormDestroy has cleared it. An empty text then means that no figure is
    // known.
    StatusPanel0->setUsedMemorySource([this]() {
        return FDeviceRoot && FDeviceRoot->document()
                   ? FDeviceRoot->document()->value(QStringLiteral("USEDMEM"))
                   : QString();
    });
    StatusPanel1 = new QWidget(bar);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    auto* progressLayout = new QHBoxLayout(StatusPanel1);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    ProgressBar = new QProgressBar(StatusPanel1);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->setVisible(false);
    // The status bar keeps the bar's height while it is hidden: otherwise
    // every import, save and decoding would shift the whole window by a few
    // pixels as the bar comes and goes, and lay it out and paint it again.
    QSizePolicy keepRoom = ProgressBar->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    ProgressBar->setSizePolicy(keepRoom);
    progressLayout->addWidget(ProgressBar);
    StatusPanel2 = new QWidget(bar);
    StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
    StatusPanel2->setFixedWidth(50);
    bar->addWidget(StatusPanel0);
    // Stretch 1 gives the progress panel the spare width; the text panel beside it, with no
    // stretch, gets what it asks for.
    bar->addWidget(StatusPanel1, 1);
    bar->addPermanentWidget(StatusPanel2);
}

// The action is a child of the window and not of the menu, so it lives as long as the window,
// wherever it is shown. The image number is only noted as a property, because the pictures are not
// loaded yet; FormCreate turns it into an icon. A negative number notes nothing. The test must let
// 0 through, which is a real picture: MenuItemKoniec uses it.
QAction* TFormZQD640::addMenuAction(QMenu* menu, const char* name, const QString& caption,
                                    const QKeySequence& shortcut, int image) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    if (image >= 0)
        action->setProperty("imageIndex", image);
    menu->addAction(action);
    return action;
}

void TFormZQD640::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    const auto sep = [this](QMenu* menu, const char* name) {
        QAction* s = menu->addSeparator();
        s->setObjectName(QString::fromLatin1(name));
        // Qt makes the separator a child of the menu; this gives it the same owner as the entries
        // from addMenuAction.
        s->setParent(this);
        return s;
    };
    const auto submenu = [this](QMenu* parent, const char* name, const QString& caption) {
        // A null parent stands for the menu bar, which is how the top-level menus are made.
        QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    MenuItemPlik = submenu(nullptr, "MenuItemPlik", QStringLiteral("&Plik"));
    MenuItemPolacz = addMenuAction(MenuItemPlik, "MenuItemPolacz", QStringLiteral("Połą&cz"),
                                   QKeySequence(Qt::CTRL | Qt::Key_C), 1);
    // The memory submenu belongs to the window, not to the "Plik" menu: it is
    // also its tool button's menu and the tree's right-button menu, and a
    // menu that the busy window's hold on the menu bar disabled would enable
    // its item again when the hold ends, whatever the selection allows.
    MenuItemZQD640 = new QMenu(QStringLiteral("ZQD 640"), this);
    MenuItemZQD640->setObjectName(QStringLiteral("MenuItemZQD640"));
    MenuItemPlik->addMenu(MenuItemZQD640);
    MenuItemZQD640->menuAction()->setProperty("imageIndex", 13);
    MenuItem0x03 =
        addMenuAction(MenuItemZQD640, "MenuItem0x03", QStringLiteral("Porządkuj pamięć"));
    // Hidden and disabled but still made, because connectCommands hands it to the scanner side
    // with the other memory commands; the same goes for MenuItem0x06.
    MenuItem0x03->setVisible(false);
    MenuItem0x03->setEnabled(false);
    MenuItem0x02 =
        addMenuAction(MenuItemZQD640, "MenuItem0x02", QStringLiteral("Skasuj całą pamięć"));
    N4 = sep(MenuItemZQD640, "N4");
    MenuItem0x05 = addMenuAction(MenuItemZQD640, "MenuItem0x05", QStringLiteral("Utwórz katalog"));
    MenuItem0x06 = addMenuAction(MenuItemZQD640, "MenuItem0x06", QStringLiteral("Przenieś plik"));
    MenuItem0x06->setVisible(false);
    MenuItem0x06->setEnabled(false);
    MenuItem0x04 =
        addMenuAction(MenuItemZQD640, "MenuItem0x04", QStringLiteral("Zmień nazwę pliku/katalogu"));
    MenuItem0x01 =
        addMenuAction(MenuItemZQD640, "MenuItem0x01", QStringLiteral("Skasuj plik/katalog"));
    MenuItemImportuj = addMenuAction(MenuItemPlik, "MenuItemImportuj", QStringLiteral("&Importuj"),
                                     QKeySequence(Qt::CTRL | Qt::Key_I), 8);
    MenuItemSerwis =
        addMenuAction(MenuItemPlik, "MenuItemSerwis", QStringLiteral("Połączenie serwisowe"));
    N1 = sep(MenuItemPlik, "N1");
    MenuItemOtworz = addMenuAction(MenuItemPlik, "MenuItemOtworz", QStringLiteral("&Otwórz"),
                                   QKeySequence(Qt::CTRL | Qt::Key_O), 11);
    MenuItemZamknij = addMenuAction(MenuItemPlik, "MenuItemZamknij", QStringLiteral("&Zamknij"),
                                    QKeySequence(Qt::CTRL | Qt::Key_F4), 12);
    MenuItemZapisz = addMenuAction(MenuItemPlik, "MenuItemZapisz", QStringLiteral("Zapi&sz"),
                                   QKeySequence(Qt::CTRL | Qt::Key_S), 3);
    MenuItemEksport = submenu(MenuItemPlik, "MenuItemEksport", QStringLiteral("&Eksport"));
    MenuItemZapiszJako =
        addMenuAction(MenuItemEksport, "MenuItemZapiszJako", QStringLiteral("Zapisz jako"),
                      QKeySequence(Qt::CTRL | Qt::Key_A));
    MenuItemZapiszJakoTXT =
        addMenuAction(MenuItemEksport, "MenuItemZapiszJakoTXT", QStringLiteral("Zapisz jako TXT"),
                      QKeySequence(Qt::CTRL | Qt::Key_E));
    MenuItemRaportZapisz = addMenuAction(MenuItemEksport, "MenuItemRaportZapisz",
                                         QStringLiteral("Zapisz raport (RTF)"),
                                         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    MenuItemModyfikuj =
        addMenuAction(MenuItemPlik, "MenuItemModyfikuj", QStringLiteral("&Modyfikuj"),
                      QKeySequence(Qt::CTRL | Qt::Key_M), 4);
    MenuItemRaport =
        addMenuAction(MenuItemPlik, "MenuItemRaport", QStringLiteral("Modyfikuj &raport"),
                      QKeySequence(Qt::CTRL | Qt::Key_R), 15);
    N2 = sep(MenuItemPlik, "N2");
    MenuItemPodglad =
        addMenuAction(MenuItemPlik, "MenuItemPodglad", QStringLiteral("Podgląd wydruku"),
                      QKeySequence(Qt::CTRL | Qt::Key_V), 6);
    MenuItemDrukuj = addMenuAction(MenuItemPlik, "MenuItemDrukuj", QStringLiteral("&Drukuj"),
                                   QKeySequence(Qt::CTRL | Qt::Key_P), 5);
    N6 = sep(MenuItemPlik, "N6");
    MenuItemWykres = addMenuAction(MenuItemPlik, "MenuItemWykres", QStringLiteral("&Wykres"),
                                   QKeySequence(Qt::CTRL | Qt::Key_G));
    N3 = sep(MenuItemPlik, "N3");
    MenuItemKoniec = addMenuAction(MenuItemPlik, "MenuItemKoniec", QStringLiteral("&Koniec"),
                                   QKeySequence(Qt::ALT | Qt::Key_F4), 0);

    MenuItemOpcje = submenu(nullptr, "MenuItemOpcje", QStringLiteral("&Opcje"));
    MenuItemCOM = submenu(MenuItemOpcje, "MenuItemCOM", QStringLiteral("COM"));
    ComGroup = new QActionGroup(this);
    ComGroup->setObjectName(QStringLiteral("ComGroup"));
    // Checking one port clears the mark of the others. USB is the only entry added here; the
    // group, the menu and N7 are passed to FScanner, which gets the list of ports later in
    // FormCreate.
    ComGroup->setExclusive(true);
    MenuItemUSB = addMenuAction(MenuItemCOM, "MenuItemUSB", QStringLiteral("USB"));
    MenuItemUSB->setCheckable(true);
    ComGroup->addAction(MenuItemUSB);
    N7 = sep(MenuItemCOM, "N7");
    N5 = sep(MenuItemOpcje, "N5");
    MenuItemBaza = addMenuAction(MenuItemOpcje, "MenuItemBaza", QStringLiteral("Baza"));
    MenuItemPodkreslajOpisy =
        addMenuAction(MenuItemOpcje, "MenuItemPodkreslajOpisy", QStringLiteral("Podkreślaj opisy"));
    MenuItemPodkreslajOpisy->setCheckable(true);

    MenuItemPomoc = submenu(nullptr, "MenuItemPomoc", QStringLiteral("Pomo&c"));
    MenuItemInfo = addMenuAction(MenuItemPomoc, "MenuItemInfo", QStringLiteral("O programie..."));
    MenuItemDistributors =
        addMenuAction(MenuItemPomoc, "MenuItemDistributors", QStringLiteral("Dystrybutorzy"));

    // The drop-down menus of two tool buttons repeat commands of the main
    // menu. Their shortcuts are shown, but act only while the drop-down is
    // open, so that each key has one owner in the window.
    PopupMenuDropDownMenuForToolButtonZapisz = new QMenu(this);
    PopupMenuDropDownMenuForToolButtonZapisz->setObjectName(
        QStringLiteral("PopupMenuDropDownMenuForToolButtonZapisz"));
    auto* zapisz = PopupMenuDropDownMenuForToolButtonZapisz;
    MenuItemPopupZapisz = addMenuAction(zapisz, "MenuItemPopupZapisz", QStringLiteral("Zapisz"),
                                        QKeySequence(Qt::CTRL | Qt::Key_S));
    MenuItemPopupZapiszJako =
        addMenuAction(zapisz, "MenuItemPopupZapiszJako", QStringLiteral("Zapisz jako"),
                      QKeySequence(Qt::CTRL | Qt::Key_A));
    MenuItemPopupZapiszJakoTXT =
        addMenuAction(zapisz, "MenuItemPopupZapiszJakoTXT", QStringLiteral("Zapisz jako TXT"),
                      QKeySequence(Qt::CTRL | Qt::Key_E));
    MenuItemPopupZapiszJakoRTF =
        addMenuAction(zapisz, "MenuItemPopupZapiszJakoRTF", QStringLiteral("Zapisz jako RTF"),
                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    PopupMenuDropDownMenuForToolButtonModyfikuj = new QMenu(this);
    PopupMenuDropDownMenuForToolButtonModyfikuj->setObjectName(
        QStringLiteral("PopupMenuDropDownMenuForToolButtonModyfikuj"));
    auto* modyfikuj = PopupMenuDropDownMenuForToolButtonModyfikuj;
    MenuItemPopupModyfikuj =
        addMenuAction(modyfikuj, "MenuItemPopupModyfikuj", QStringLiteral("&Właściwości"),
                      QKeySequence(Qt::CTRL | Qt::Key_M));
    MenuItemPopupRaport = addMenuAction(modyfikuj, "MenuItemPopupRaport", QStringLiteral("&Raport"),
                                        QKeySequence(Qt::CTRL | Qt::Key_R));
    // Qt treats a key shared by two active actions as ambiguous and triggers neither. Ctrl+S, for
    // example, is carried by both MenuItemZapisz and MenuItemPopupZapisz, and would stop working
    // without the narrower context.
    for (QMenu* popup : {zapisz, modyfikuj}) {
        for (QAction* a : popup->actions())
            a->setShortcutContext(Qt::WidgetShortcut);
    }
}

// As with the menu entries, the image number waits in a property until FormCreate sets the icon.
// The tool bar wraps the button in an action of its own, which is why updateMinimumSize has to ask
// the bar for the widget behind each action.
QToolButton* TFormZQD640::addToolButton(const char* name, const QString& caption, int image) {
    auto* button = new QToolButton(ToolBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setProperty("imageIndex", image);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumSize(kButtonWidth, kButtonHeight);
    ToolBar->addWidget(button);
    return button;
}

void TFormZQD640::buildToolBar() {
    // Its title names it in the window's context menu and to assistive
    // tools.
    ToolBar = addToolBar(QString::fromUtf8("Pasek narzędzi"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    // A widget does not take ownership of a style set on it, so the style is made a child of the
    // tool bar and is deleted with it.
    auto* style = new ToolBarStyle;
    style->setParent(ToolBar);
    ToolBar->setStyle(style);
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(16, 16));
    const auto separator = [this](const char* name) {
        QAction* s = ToolBar->addSeparator();
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };
    // The button is split in two: its face still sends clicked, and only the arrow opens the menu.
    // The minimum width grows from 52 to 65 to make room for the arrow.
    const auto dropDown = [](QToolButton* button, QMenu* menu) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setMinimumWidth(kDropDownButtonWidth);
    };

    ToolButtonKoniec = addToolButton("ToolButtonKoniec", QStringLiteral("Koniec"), 0);
    ToolButton1 = separator("ToolButton1");
    ToolButton1->setVisible(false);
    ToolButton1->setEnabled(false);
    ToolButtonPolacz = addToolButton("ToolButtonPolacz", QStringLiteral("Połącz"), 1);
    ToolButtonZQD640 = addToolButton("ToolButtonZQD640", QStringLiteral("ZQD 640"), 13);
    dropDown(ToolButtonZQD640, MenuItemZQD640);
    ToolButtonImportuj = addToolButton("ToolButtonImportuj", QStringLiteral("Importuj"), 8);
    ToolButton2 = separator("ToolButton2");
    ToolButtonOtworz = addToolButton("ToolButtonOtworz", QStringLiteral("Otwórz"), 11);
    ToolButtonZamknij = addToolButton("ToolButtonZamknij", QStringLiteral("Zamknij"), 12);
    ToolButtonZapisz = addToolButton("ToolButtonZapisz", QStringLiteral("Zapisz"), 3);
    dropDown(ToolButtonZapisz, PopupMenuDropDownMenuForToolButtonZapisz);
    ToolButtonModyfikuj = addToolButton("ToolButtonModyfikuj", QStringLiteral("Modyfikuj"), 4);
    dropDown(ToolButtonModyfikuj, PopupMenuDropDownMenuForToolButtonModyfikuj);
    ToolButtonDrukuj = addToolButton("ToolButtonDrukuj", QStringLiteral("Drukuj"), 5);
    ToolButtonPodglad = addToolButton("ToolButtonPodglad", QStringLiteral("Podgląd"), 6);
    ToolButtonWykres = addToolButton("ToolButtonWykres", QStringLiteral("Wykres"), 14);
}

// A menu entry, its copy in a drop-down menu and its tool button lead to the same method, so a
// command is changed in one place. ToolButtonZapisz differs: it chooses between two commands in
// ToolButtonZapiszClick. The lambdas also drop the checked flag that Qt sends along. With the
// window as the context object, the connections end when it is destroyed.
void TFormZQD640::connectCommands() {
    const auto onClick = [this](QToolButton* button, auto handler) {
        connect(button, &QToolButton::clicked, this, handler);
    };
    const auto onTrigger = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, handler);
    };

    onClick(ToolButtonKoniec, [this] { MenuItemKoniecClick(); });
    onClick(ToolButtonZQD640, [this] { ToolButtonZQD640Click(); });
    onClick(ToolButtonImportuj, [this] { FDocuments.MenuItemImportujClick(); });
    onClick(ToolButtonOtworz, [this] { FDocuments.MenuItemOtworzClick(); });
    onClick(ToolButtonZamknij, [this] { FDocuments.MenuItemZamknijClick(); });
    onClick(ToolButtonZapisz, [this] { ToolButtonZapiszClick(); });
    onClick(ToolButtonModyfikuj, [this] { FDocuments.MenuItemModyfikujClick(); });
    // The flag asks for the preview: false for the print commands, true for the preview ones, here
    // and in the menu.
    onClick(ToolButtonDrukuj, [this] { FPrint.MenuItemPrintClick(false); });
    onClick(ToolButtonPodglad, [this] { FPrint.MenuItemPrintClick(true); });
    onClick(ToolButtonWykres, [this] { FCharts.MenuItemWykresClick(); });

    onTrigger(MenuItemImportuj, [this] { FDocuments.MenuItemImportujClick(); });
    onTrigger(MenuItemOtworz, [this] { FDocuments.MenuItemOtworzClick(); });
    onTrigger(MenuItemZamknij, [this] { FDocuments.MenuItemZamknijClick(); });
    onTrigger(MenuItemZapisz, [this] { FDocuments.MenuItemZapiszClick(); });
    onTrigger(MenuItemZapiszJako, [this] { FDocuments.MenuItemZapiszJakoClick(); });
    onTrigger(MenuItemZapiszJakoTXT, [this] { FDocuments.MenuItemZapiszJakoTXTClick(); });
    onTrigger(MenuItemRaportZapisz, [this] { FDocuments.MenuItemRaportZapiszClick(); });
    onTrigger(MenuItemModyfikuj, [this] { FDocuments.MenuItemModyfikujClick(); });
    onTrigger(MenuItemRaport, [this] { FPrint.MenuItemRaportClick(); });
    onTrigger(MenuItemPodglad, [this] { FPrint.MenuItemPrintClick(true); });
    onTrigger(MenuItemDrukuj, [this] { FPrint.MenuItemPrintClick(false); });
    onTrigger(MenuItemWykres, [this] { FCharts.MenuItemWykresClick(); });
    onTrigger(MenuItemKoniec, [this] { MenuItemKoniecClick(); });
    onTrigger(MenuItemBaza, [this] { MenuItemBazaClick(MenuItemBaza); });
    // Qt has already moved the check mark when this arrives.
    onTrigger(MenuItemPodkreslajOpisy, [this] {
        // The current node has not changed, only the way it is drawn. Clearing FShownNode has the
        // data view built again and not left as it stands.
        FShownNode = nullptr;
        TreeViewDataChange(FSessionView->current());
    });
    onTrigger(MenuItemInfo, [this] { MenuItemInfoClick(); });
    onTrigger(MenuItemDistributors, [this] { MenuItemDistributorsClick(); });
    onTrigger(MenuItemPopupZapisz, [this] { FDocuments.MenuItemZapiszClick(); });
    onTrigger(MenuItemPopupZapiszJako, [this] { FDocuments.MenuItemZapiszJakoClick(); });
    onTrigger(MenuItemPopupZapiszJakoTXT, [this] { FDocuments.MenuItemZapiszJakoTXTClick(); });
    onTrigger(MenuItemPopupZapiszJakoRTF, [this] { FDocuments.MenuItemRaportZapiszClick(); });
    onTrigger(MenuItemPopupModyfikuj, [this] { FDocuments.MenuItemModyfikujClick(); });
    onTrigger(MenuItemPopupRaport, [this] { FPrint.MenuItemRaportClick(); });

    // The scanner connection's commands connect their own controls.
    FScanner.UseControls({MenuItemPolacz, ToolButtonPolacz, MenuItemZQD640, ToolButtonZQD640,
                          MenuItemSerwis, MenuItemKoniec, ToolButtonKoniec, MenuItem0x01,
                          MenuItem0x02, MenuItem0x03, MenuItem0x04, MenuItem0x05, MenuItem0x06,
                          MenuItemCOM, MenuItemUSB, ComGroup, N7});

    // The previous row, which the signal also carries, is not used. The new one is null when no
    // row is current, so TreeViewChange has to accept null.
    connect(TreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { TreeViewChange(current); });
    // A click selects the pressed row after it has become current.
    connect(TreeView, &QTreeWidget::itemSelectionChanged, this, [this] { SyncTreeHighlight(); });
}

// Second half of the start. Results of the read-ahead are fetched one at a time, each where it is
// first needed: pictures, messages, ports, then the start count. The order is tied together: icons
// need the pictures, the minimum size needs the tool bar with its icons, and the device root needs
// the session view. FReadAhead is gone when this method returns.
void TFormZQD640::FormCreate() {

    AddMaskedImages(ImageList.get(), FReadAhead->images.get().list);
    UseProgramIcon();
    // Gives an icon to each object with an image number noted at building time; those without one,
    // such as separators, are passed over. The pictures must be in ImageList already, because the
    // icons are handed out just once.
    const auto applyImage = [this](QObject* o) {
        const QVariant index = o->property("imageIndex");
        if (!index.isValid())
            return;
        if (auto* a = qobject_cast<QAction*>(o))
            a->setIcon(ImageList->icon(index.toInt()));
        else if (auto* b = qobject_cast<QToolButton*>(o))
            b->setIcon(ImageList->icon(index.toInt()));
    };
    for (QAction* a : findChildren<QAction*>())
        applyImage(a);
    for (QToolButton* b : ToolBar->findChildren<QToolButton*>())
        applyImage(b);
    MenuItemZQD640->menuAction()->setIcon(ImageList->icon(13));

    // The window needs a list of its own, since the read-ahead that holds this one is released at
    // the end of the method.
    FLangTexts = std::make_unique<TStringList>(FReadAhead->language.get().defaultMessages);
    // The plain title from buildWindow is kept before FDocuments.UpdateCaption runs below.
    FBaseCaption = windowTitle();

    MenuItemBazaClick(nullptr);

    buildStatusBar();
    updateMinimumSize();
    TreeViewChange(TreeView->currentItem());
    FDocuments.UpdateCaption();

    // The submenu is enabled and disabled through its item only: a disabled
    // menu widget ignores the mouse and the keys wherever it is opened from.
    MenuItemZQD640->menuAction()->setEnabled(false);
    // No scanner is connected during the start. A command's menu entry and tool button are
    // separate objects, so both have to be switched off.
    MenuItemImportuj->setEnabled(false);
    ToolButtonZQD640->setEnabled(false);
    ToolButtonImportuj->setEnabled(false);

    // With no distributors to show, the entry disappears and is not just greyed.
    MenuItemDistributors->setEnabled(HasDistributors());
    MenuItemDistributors->setVisible(MenuItemDistributors->isEnabled());

    ToolButton1->setEnabled(true);
    ToolButton1->setVisible(true);

    FDeviceRoot = nullptr;

    // Sets the link's timeout and makes the log before the port choice is set up below.
    readCommandLine();

    // The bridges and ports were listed while the window was built.
    StartReadAhead::Ports& ports = FReadAhead->ports.get();
    // Both parts are moved out, so the port result of the read-ahead must not be read again after
    // this.
    FScanner.SetUpPortChoice(std::move(ports.usb), std::move(ports.list));

    // The session owns the node once it is appended; FDeviceRoot merely points to it, which is why
    // ForgetNode has to clear it. The root gets a document of its own, from which the status panel
    // reads USEDMEM. The node is made current last, when the view can find it.
    auto root =
        std::make_unique<SessionNode>(SessionNode::Kind::ScannerRoot, LoadResourceString(1));
    root->setDocument(std::make_unique<MeasurementDocument>());
    FDeviceRoot = FSession.append(std::move(root));
    FSessionView->setCurrent(FDeviceRoot);

    // The count is the one from before this start, so 0 means that the program has not been
    // started before.
    const StartReadAhead::Count count = FReadAhead->counter.get();
    if (count.before == 0)
        ShowFirstStartStampPage();

    // The read-ahead normally counts the start itself. Adding it here without this test would
    // count the same start twice.
    if (!count.counted)
        IncrementStartCounter();
    // From here on FReadAhead is null, so UseProgramIcon, which reads the icon from it, can no
    // longer be called.
    FReadAhead.reset();
    // The keyboard starts in the tree, not on the first tool button.
    TreeView->setFocus();
}

void TFormZQD640::UseProgramIcon() {
    // For every window the program shows, the first-start pages included.
    QApplication::setWindowIcon(QIcon(MaskedPixmap(FReadAhead->images.get().programIcon)));
}

void TFormZQD640::KeepKeyboardInTree() {
    // A command that held the window leaves the keyboard nowhere, or on a
    // tool button where Space would act; the tree takes it back.
    QWidget* focus = focusWidget();
    // A usable widget that is no tool button keeps the focus, so a user working in the data view
    // is not pulled away.
    if (!focus || !focus->isEnabled() || !focus->isVisible() || qobject_cast<QToolButton*>(focus))
        TreeView->setFocus();
}

// The 1000 is set first so that ParseCommandLine is handed it as the link's current timeout; the
// value that comes back, changed or not, is then written to the link.
void TFormZQD640::readCommandLine() {
    FScanner.link().SetReadTimeout(1000);
    const CommandLine line = ParseCommandLine(FArguments, FScanner.link().ReadTimeout());
    FScanner.link().SetReadTimeout(line.readTimeout);
    // The log exists only with the debug switch. It is created with new and deleted in
    // FormDestroy.
    if (line.debug && !Log)
        Log = new TLog(QString());
}

void TFormZQD640::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The window frame's width is known only once the window is shown.
    updateMinimumSize();
    // Show events come again each time the window is hidden and shown, but FormShow may run just
    // once. It is queued because it can open a message box, which would otherwise block inside the
    // show event before the window is fully up.
    if (!FFormShown) {
        FFormShown = true;
        QMetaObject::invokeMethod(
            this, [this] { FormShow(); }, Qt::QueuedConnection);
    }
}

// Tells the user that logging is on and where the files go. There are three outcomes: the folder
// works and an information box names it; it fails but the log has moved, and a warning gives the
// reason and the new folder; it fails with no other place, and the warning says that there will be
// no log. Without a log or a folder nothing is shown.
void TFormZQD640::FormShow() {
    if (!Log || Log->Directory().isEmpty())
        return;
    // The folder is promised only once a file could be made there; where it
    // could not, the user hears why and where the files go instead, if
    // anywhere.
    const TLog::DirectoryCheck check = Log->CheckDirectory();
    const QString crlf = QStringLiteral("\r\n");
    QString text = FMessages.MsgShown(QStringLiteral("DEBUG_INFO1")) + crlf;
    if (check.errorCode != 0) {
        text += FMessages.MsgShown(QStringLiteral("DEBUG_NODIR")) + QStringLiteral(" '") +
                check.checked + QStringLiteral("'") + crlf +
                FMessages.SystemReason(check.errorCode) + crlf;
        if (!check.moved) {
            msgbox::show(this, FMessages.Msg(QStringLiteral("WARNING")),
                         text + FMessages.MsgShown(QStringLiteral("DEBUG_NOLOG")),
                         msgbox::Icon::Warning);
            return;
        }
    }
    // Directory is read after the check, so following a move it names the new folder, while
    // check.checked above names the one that failed.
    text += FMessages.MsgShown(QStringLiteral("DEBUG_INFO2")) + crlf +
            FMessages.MsgShown(QStringLiteral("DEBUG_INFO3")) + QStringLiteral(" '") +
            Log->Directory() + QStringLiteral("'") + crlf +
            FMessages.MsgShown(QStringLiteral("DEBUG_INFO4"));
    if (check.errorCode != 0)
        msgbox::show(this, FMessages.Msg(QStringLiteral("WARNING")), text, msgbox::Icon::Warning);
    else
        msgbox::show(this, FMessages.Msg(QStringLiteral("INFORMATION")), text,
                     msgbox::Icon::Information);
}

// Safe to call twice: the flag is set before any work, so a second call, such as the destructor's,
// returns at once. The ports and the print preview are released first, then the link, the log and
// the USB monitor, and the documents go last.
void TFormZQD640::FormDestroy() {
    if (FDestroyed)
        return;
    FDestroyed = true;
    FScanner.ReleaseComPorts();
    FPrint.ReleasePrintPreview();
    // The connection (and the exchange it may still run) ends before the
    // log it writes to.
    FScanner.link().Shutdown();
    delete Log;
    Log = nullptr;
    FScanner.ReleaseUsbMonitor();

    // Nodes are deleted from the end, with the tree hidden, so that nothing
    // is moved or repainted while many go.
    TreeView->setVisible(false);
    // Without this, each deletion that moves the current row would call TreeViewChange in the
    // middle of the clearing.
    const QSignalBlocker blocker(TreeView);
    while (FSession.childCount() > 0) {
        // Starts at the last top-level node and follows the last child down to a leaf, so a node
        // goes only after everything below it. With a root holding directories A and B, and two
        // files in B, the order is file 2, file 1, B, A, root. The outer loop ends only because
        // DeleteNodeRecursive takes the node out of the session.
        SessionNode* last = FSession.child(FSession.childCount() - 1);
        while (last->childCount() > 0)
            last = last->child(last->childCount() - 1);
        FDocuments.DeleteNodeRecursive(last);
    }
    FDeviceRoot = nullptr;
    FSelectedNode = nullptr;
    FShownNode = nullptr;
    FDocuments.ClearOpenFiles();
    FLangTexts.reset();
}

// Mind the order of the arguments: TXT, ZQD, RTF. All three are strings, so the compiler does not
// notice two that are swapped.
void TFormZQD640::SetDirectories(const QString& txtDirectory, const QString& zqdDirectory,
                                 const QString& rtfDirectory) {
    FTXTsDirectory = txtDirectory;
    FZQDsDirectory = zqdDirectory;
    FRTFsDirectory = rtfDirectory;
    // An empty directory leaves the open dialog where it was, although FZQDsDirectory itself is
    // emptied.
    if (!zqdDirectory.isEmpty())
        FDocuments.OpenDialog.initialDir = zqdDirectory;
}

void TFormZQD640::updateMinimumSize() {
    // Adds up the tool bar so that every button stays in view. With each button at its minimum
    // this gives 8 * 52 + 3 * 65 = 611, and the two separators bring it to 627.
    int buttons = 0;
    for (QAction* action : ToolBar->actions()) {
        if (action->isSeparator()) {
            buttons += kSeparatorWidth;
        } else if (QWidget* w = ToolBar->widgetForAction(action)) {
            // A size hint does not include a minimum set by hand, so the larger one counts: a hint
            // of 40 gives 52 for a plain button, a hint of 70 gives 70.
            buttons += std::max(w->sizeHint().width(), w->minimumWidth());
        }
    }
    // Before the window is visible its frame counts as 0; the call from showEvent repeats the sum
    // with the real width.
    const int frame = isVisible() ? frameGeometry().width() - width() : 0;
    // Never more than the screen offers: at a high scale the tool bar may
    // be wider than the screen, and the window must still fit on it.
    const QSize size = MinimumWindowSize(buttons, frame).boundedTo(AvailableClientSize(this));
    // This runs on every show, so a size that has not changed is not set again.
    if (size != minimumSize())
        setMinimumSize(size);
}

// Zero hides the bar, and any other value shows it, so it stays up at 100 until a 0 follows.
// Visibility and value are both compared, which makes a repeated percentage cost nothing. The bar
// is made by buildStatusBar, so no progress may be reported before that.
void TFormZQD640::SetProgress(int percent) {
    const bool visible = percent != 0;
    if (ProgressBar->isVisible() == visible && ProgressBar->value() == percent)
        return;
    ProgressBar->setVisible(visible);
    ProgressBar->setValue(percent);
    ProgressBar->update();
}

// Like SetProgress, this needs the status bar to exist; StatusText can be asked earlier.
void TFormZQD640::SetStatusText(const QString& text) {
    StatusPanel0->setText(text);
}

QString TFormZQD640::StatusText() const {
    // The start applies the language before it makes the status bar.
    return StatusPanel0 ? StatusPanel0->text() : QString();
}

// Starts the memory command that belongs to a key and returns which one it was, or None if the key
// does not apply to the selection. Both the tree's current row and FSelectedNode must be set, as
// the first can exist while the second has been cleared.
TFormZQD640::TreeCommand TFormZQD640::TreeViewKeyDown(int key) {
    if (!TreeView->currentItem() || !FSelectedNode)
        return TreeCommand::None;
    // Open documents are top-level nodes other than the scanner's root, so
    // neither key ever acts on them.
    if (key == Qt::Key_Insert && (FSelectedNode->parent() || FSelectedNode == FDeviceRoot)) {
        FScanner.MakeDirectoryKey();
        return TreeCommand::MakeDirectory;
    }
    // Unlike Insert, Delete needs a parent, so the scanner's root can receive a new directory but
    // cannot itself be deleted.
    if (key == Qt::Key_Delete && FSelectedNode->parent()) {
        FScanner.DeleteEntryKey();
        return TreeCommand::Delete;
    }
    return TreeCommand::None;
}

// Opens the memory menu for a right click and returns true when it did, which makes eventFilter
// swallow the press. With false the tree handles the click as usual.
bool TFormZQD640::TreeViewMouseDown(Qt::MouseButton button, const QPoint& position) {
    if (button != Qt::RightButton)
        return false;
    // The position is relative to the viewport, as itemAt expects; eventFilter passes on only
    // presses made there.
    QTreeWidgetItem* node = TreeView->itemAt(position);
    if (!node)
        return false;
    // A row with a parent passes. Of the top-level rows only the scanner's root does, and only
    // while the port is open, so an open document gets no memory menu.
    if (!node->parent() && !(sessionNodeOf(node) == FDeviceRoot && FScanner.portOpen()))
        return false;
    // The row is made current before the menu opens, which runs TreeViewChange. The commands then
    // apply to the row under the pointer and not to the one selected earlier.
    if (TreeView->currentItem() != node)
        TreeView->setCurrentItem(node);
    ToolButtonZQD640Click();
    return true;
}

// Null when no document is shown, so callers have to test the result.
const MeasurementDocument* TFormZQD640::ChartedDocument() const {
    const SessionNode* node = FDocuments.ShownDocumentNode();
    return node ? node->document() : nullptr;
}

// Brings the window up to date after a document was edited. If it already had unsaved changes,
// only the data view is built again. If it was saved until now, its state changes too, and the
// whole selection is handled anew.
void TFormZQD640::ShowEditedDocument(SessionNode& node) {
    // The data view is built again from the changed document.
    FShownNode = nullptr;
    if (!node.saved()) {
        TreeViewDataChange(FSessionView->current());
        return;
    }
    // Cleared so that TreeViewChange meets the same row as a new selection. The saved mark has to
    // go before that call, so that the call finds the node's new state.
    FSelectedNode = nullptr;
    node.setSaved(false);
    TreeViewChange(TreeView->currentItem());
}

// The last return serves Zqd and would also serve a value outside the listed ones, so a new folder
// kind needs a case of its own or it silently gets the ZQD directory.
QString TFormZQD640::DocumentDirectory(DocumentFolder folder) const {
    switch (folder) {
    case DocumentFolder::Txt:
        return FTXTsDirectory;
    case DocumentFolder::Rtf:
        return FRTFsDirectory;
    case DocumentFolder::Zqd:
        break;
    }
    return FZQDsDirectory;
}

// Has to be called when a node goes away, because these pointers do not own what they point to.
// The tests are independent and not a chain, since one node can be all three at once: the
// scanner's root while it is selected and shown. The node is only compared, never read.
void TFormZQD640::ForgetNode(const SessionNode* node) {
    if (FSelectedNode == node)
        FSelectedNode = nullptr;
    if (FDeviceRoot == node)
        FDeviceRoot = nullptr;
    if (FShownNode == node)
        FShownNode = nullptr;
}

QList<int> TFormZQD640::SelectRunsForExport(const MeasurementDocument* doc) {
    return FCharts.SelectRunsForExport(doc);
}

// Returns the root's row in the tree, not the session node, and null while there is no view yet.
// sessionView makes no such test and may be used only after buildWindow has made the view.
TreeNode* TFormZQD640::deviceRoot() const {
    return FSessionView ? FSessionView->item(FDeviceRoot) : nullptr;
}

SessionTreeView& TFormZQD640::sessionView() {
    return *FSessionView;
}

SessionNode* TFormZQD640::FindDeviceNode(const QString& ident) const {
    return FScanner.FindDeviceNode(ident);
}

// The order is fixed: the command is opened, the file to import is named, and only then is the
// next request sent. With an empty ident no import is begun, but the sending still goes on.
void TFormZQD640::ImportScannerFile(const QString& ident) {
    ScannerLink& link = FScanner.link();
    link.BeginCommand();
    if (!ident.isEmpty())
        link.BeginImport(ident);
    link.WMSendNext();
}

bool TFormZQD640::ImportAborted() const {
    return FScanner.link().Aborted();
}

void TFormZQD640::ImportChunkReceived(const QString& ident, int previous, const QString& data) {
    FScanner.link().ImportChunkReceived(ident, previous, data);
}

void TFormZQD640::CloseBusy() {
    FScanner.CloseBusy();
}

// An ordinary chunk needs nothing more once it is stored, so the returned node is dropped.
// KeepPartialFile is the caller that uses it.
void TFormZQD640::ReceiveFileChunk(const ReplyFrame& reply) {
    TakeFileChunk(reply);
}

void TFormZQD640::KeepPartialFile(const ReplyFrame& endOfFile) {
    // Said before the document is put together (the property editor may
    // come up on it meanwhile), so that no part of it is taken for whole.
    FScanner.LinkAsk(LinkUi::BoxOwner::Main, FMessages.Msg(QStringLiteral("WARNING")),
                     FMessages.MsgShown(QStringLiteral("IMPORT_INCOMPLETE")), msgbox::Icon::Warning,
                     msgbox::Buttons::Ok);
    // Null means that the frame was not taken as file data, or that it yielded no node; there is
    // then nothing to mark as incomplete.
    if (SessionNode* node = TakeFileChunk(endOfFile))
        FDocuments.MarkIncomplete(*node);
}

// Common path for whole and broken-off files. Frames that arrive in service mode or carry another
// sub-code are refused with null before anything is unpacked, so they cannot reach a document.
// Otherwise the file's ident, progress and data go on to FDocuments.
SessionNode* TFormZQD640::TakeFileChunk(const ReplyFrame& reply) {
    if (FScanner.link().ServiceMode())
        return nullptr;
    if (reply.SubCode() != ZqdCode::FILE_SUB)
        return nullptr;
    int progress = 0;
    int secondByte = 0;
    QString data;
    // FileChunk fills all three values, but secondByte is not used further.
    reply.FileChunk(progress, secondByte, data);
    return FDocuments.TakeFileChunk(reply.Ident(), progress, data);
}

// Used by the tool button and by the tree's right click alike. popup returns at once, unlike exec,
// so the event that led here is finished while the menu is still open.
void TFormZQD640::ToolButtonZQD640Click() {
    // The memory functions open below their button, never at the pointer,
    // and without moving the user's pointer to get there.
    MenuItemZQD640->popup(ToolButtonZQD640->mapToGlobal(QPoint(0, ToolButtonZQD640->height())));
}

// Plain saving is preferred, and saving under a new name is the fallback when only that is
// allowed. With both entries disabled the click does nothing, so the button follows the menu's
// state.
void TFormZQD640::ToolButtonZapiszClick() {
    if (MenuItemZapisz->isEnabled())
        FDocuments.MenuItemZapiszClick();
    else if (MenuItemZapiszJako->isEnabled())
        FDocuments.MenuItemZapiszJakoClick();
}

// The check mark is itself the setting, so there is no second value to keep in step with it.
bool TFormZQD640::underlineDescriptions() const {
    return MenuItemPodkreslajOpisy->isChecked();
}

// Accepts an action or a widget and ignores anything else, null included. For a widget the
// attribute means "disabled on its own account", so it equals the wanted state exactly when a
// change is due: a button so disabled (true) that is to be enabled (true) gets the call, while one
// not so disabled (false) that is to be enabled is left alone.
void TFormZQD640::setCommandEnabled(QObject* control, bool enabled) {
    if (auto* a = qobject_cast<QAction*>(control)) {
        if (a->isEnabled() != enabled)
            a->setEnabled(enabled);
    } else if (auto* w = qobject_cast<QWidget*>(control)) {
        // A widget's own state, not isEnabled(): while the busy window holds
        // the tool bar every button reads disabled, and a button disabled
        // then must stay so when the tool bar is given back.
        if (w->testAttribute(Qt::WA_ForceDisabled) == enabled)
            w->setEnabled(enabled);
    }
}

// The two kinds of event end differently. Insert and Delete start their command and still travel
// on to the tree, as the result of TreeViewKeyDown is not used. A right click that opened the menu
// stops here, so the tree does not handle the same press again.
bool TFormZQD640::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TreeView && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete)
            TreeViewKeyDown(key->key());
    } else if (watched == TreeView->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (TreeViewMouseDown(mouse->button(), mouse->position().toPoint()))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Each way of closing the window passes through here. The checks run from the firmest to the
// mildest: a document being read refuses without a word, an open port refuses with an explanation,
// and unsaved documents lead to a question that the user can answer either way.
void TFormZQD640::closeEvent(QCloseEvent* event) {
    // A document file being read on a thread holds the window until it is
    // in; the close would pull the window from under it.
    if (FDocuments.documentIoBusy()) {
        event->ignore();
        return;
    }
    // The program is left only while disconnected; the title bar's close box
    // asks about unsaved documents just as the exit command does.
    if (FScanner.portOpen()) {
        event->ignore();
        // The box cannot be greyed out here as the exit command is: the
        // user is told why nothing happens.
        msgbox::show(this, FMessages.Msg(QStringLiteral("INFORMATION")),
                     FMessages.MsgShown(QStringLiteral("CLOSE_CONNECTED")),
                     msgbox::Icon::Information);
        return;
    }
    // The flag is set while MenuItemKoniecClick closes the window. That command has already asked,
    // so the user does not get the same question twice.
    if (!FExitConfirmed && FDocuments.HasUnsavedDocuments()) {
        const QString text = FMessages.MsgShown(QStringLiteral("CLOSE_INFO3")) +
                             QStringLiteral("\r\n") +
                             FMessages.MsgShown(QStringLiteral("CLOSE_INFO4"));
        if (!msgbox::askBeforeLoss(this, FMessages.Msg(QStringLiteral("QUESTION")), text)) {
            event->ignore();
            return;
        }
    }
    // The consent holds for one close only; if the window is shown again, the next close asks
    // afresh.
    FExitConfirmed = false;
    event->accept();
}

// Asks first and closes second. The question comes before close so that a refusal leaves the
// window untouched, and the flag carries the answer to closeEvent, which close calls before it
// returns.
void TFormZQD640::MenuItemKoniecClick() {
    if (FDocuments.HasUnsavedDocuments()) {
        const QString text = FMessages.MsgShown(QStringLiteral("CLOSE_INFO3")) +
                             QStringLiteral("\r\n") +
                             FMessages.MsgShown(QStringLiteral("CLOSE_INFO4"));
        if (!msgbox::askBeforeLoss(this, FMessages.Msg(QStringLiteral("QUESTION")), text))
            return;
    }
    FExitConfirmed = true;
    close();
    // Needed although closeEvent clears the flag too: closeEvent returns early when a document is
    // being read or the port is open. A flag left standing would let a later close drop unsaved
    // documents without a question.
    FExitConfirmed = false;
}

// For when the nodes stay but the window should treat the next selection as new. FDeviceRoot is
// kept, because the scanner's root is still in the session; ForgetNode is the method for a node
// that goes away.
void TFormZQD640::ForgetShownNode() {
    FSelectedNode = nullptr;
    FShownNode = nullptr;
}

void TFormZQD640::EndImportProgress() {
    FDocuments.EndImportProgress();
}
