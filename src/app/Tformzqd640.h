#pragma once

#include "charts/ChartCommands.h"
#include "core/MessageTable.h"
#include "documents/DocumentCommands.h"
#include "documents/SessionNode.h"
#include "link/ScannerCommands.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/TStringList.h"
#include "print/PrintCommands.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QCloseEvent;
class QFrame;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class ConfigurationChoices;
class SessionTreeView;
struct Environment;
class MeasurementDocument;
class ScannerLink;
class StatusTextPanel;
class TFormZQD640;
class TImageList;
class TreeNode;

// The program's one main window. Its methods belong to several parts of the
// program: this file and Tformzqd640.cpp hold the frame (start-up, shell,
// shut-down). The document, chart, print and scanner connection's commands
// are objects of their subsystems (DocumentCommands, ChartCommands,
// PrintCommands, ScannerCommands), which the window composes and serves
// through DocumentsHost, ChartsHost, PrintHost and LinkHost.
class TFormZQD640 : public QMainWindow,
                    private DocumentsHost,
                    private ChartsHost,
                    private PrintHost,
                    private LinkHost {
    Q_OBJECT
public:
    // The window of a program started with the command line (the program's
    // name first). The window and every window it owns answer the user's
    // questions, pick files and open links through the environment, when one
    // is given; else through the application's.
    explicit TFormZQD640(const QStringList& arguments,
                         std::shared_ptr<const Environment> environment = {},
                         QWidget* parent = nullptr);
    ~TFormZQD640() override;

    // --- frame --------------------------------------------------------------
    void FormShow();
    void FormDestroy();
    void SetDirectories(const QString& txtDirectory, const QString& zqdDirectory,
                        const QString& rtfDirectory);
    void SetProgress(int percent) override;
    void SetStatusText(const QString& text) override;
    QString StatusText() const override;

    // The message table in the chosen language, as the window and its
    // subsystems read it.
    const MessageReader& messages() const { return FMessages; }

    // The command a key ran on the left tree's selected node; the key goes
    // on to the tree either way.
    enum class TreeCommand { None, MakeDirectory, Delete };
    TreeCommand TreeViewKeyDown(int key);
    bool TreeViewMouseDown(Qt::MouseButton button, const QPoint& position);

    // --- the left tree and the data view ------------------------------------
    // Whether the left tree draws this selected node as selected.
    bool TreeNodeDrawnSelected(QTreeWidgetItem* node) const;
    void TreeViewChange(QTreeWidgetItem* node = nullptr);
    // The data view shows the node's document, unless it shows it already.
    void TreeViewDataChange(SessionNode* node);

    // --- configuration, languages, about ------------------------------------
    // The working directories chosen, and the language when it is new.
    void UseConfiguration(const ConfigurationChoices& choices, bool newLanguage);
    void ApplyLanguage();
    // The configuration dialog on its language page, as at the first start,
    // before anything is translated.
    void ShowFirstStartLanguagePage();

    // --- scanner link -------------------------------------------------------
    // The scanner connection's commands, and the connection they own.
    ScannerCommands& scannerCommands() { return FScanner; }
    const ScannerCommands& scannerCommands() const { return FScanner; }
    ScannerLink& link() { return FScanner.link(); }
    const ScannerLink& link() const { return FScanner.link(); }

    // The document commands, the chart commands, and the printout and
    // report commands.
    DocumentCommands& documentCommands() override { return FDocuments; }
    ChartCommands& chartCommands() { return FCharts; }
    PrintCommands& printCommands() { return FPrint; }

    // Accessors for the parts of the program and for tests.
    QTreeWidget* treeView() const { return TreeView; }
    QTreeWidget* treeViewData() const override { return TreeViewData; }
    // The session the left tree shows: the scanner's root node, the tree's
    // current node when it holds a document, and the node whose document
    // the data view shows.
    SessionNode& session() override { return FSession; }
    SessionNode* scannerRoot() const override { return FDeviceRoot; }
    SessionNode* selectedNode() const override { return FSelectedNode; }
    SessionNode* shownNode() const override { return FShownNode; }
    // The left tree's item of the scanner's root; null for none.
    TreeNode* deviceRoot() const;
    // The images of the commands and of the tree's nodes, by their index.
    TImageList* imageList() const { return ImageList.get(); }
    QProgressBar* progressBar() const override { return ProgressBar; }
    const QString& baseCaption() const override { return FBaseCaption; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The shell's own commands: reached through their menu items and tool
    // buttons.
    void ToolButtonZapiszClick();
    void MenuItemKoniecClick();
    // Without a sender, the start-up's reading of the configuration.
    void MenuItemBazaClick(QObject* sender = nullptr);
    void MenuItemInfoClick();
    void MenuItemDistributorsClick();

    // What the chart commands ask of the window: reached through ChartsHost
    // only.
    QWidget* ChartsOwner() override { return this; }
    const MeasurementDocument* ChartedDocument() const override;
    // What the print and report commands ask of the window: reached through
    // PrintHost only.
    QWidget* PrintOwner() override { return this; }
    // The node's document was changed in the property editor or its report
    // in the report editor: the node is marked changed and the data view
    // built again.
    void ShowEditedDocument(SessionNode& node) override;

    // What the scanner connection's commands ask of the window: reached
    // through LinkHost only.
    QWidget* LinkOwner() override { return this; }
    SessionTreeView& sessionView() override;
    void ShowCurrentNode() override { TreeViewChange(nullptr); }
    void ForgetShownNode() override;
    void EndImportProgress() override;
    void ReceiveFileChunk(const ReplyFrame& reply) override;
    void KeepPartialFile(const ReplyFrame& endOfFile) override;
    // The tree has the keyboard again after a command that held the window.
    void KeepKeyboardInTree() override;
    // A chunk of the file being imported; the node of the document it
    // completed, else null.
    SessionNode* TakeFileChunk(const ReplyFrame& reply);

    void FormCreate();
    // The start-up work that runs beside the building of the window; null
    // once the start has taken all of it over.
    struct StartReadAhead;
    std::unique_ptr<StartReadAhead> FReadAhead;
    // The program's icon, read ahead, becomes the application's.
    void UseProgramIcon();
    void ToolButtonZQD640Click();
    // Highlights the left tree's current node exactly when it is drawn
    // selected.
    void SyncTreeHighlight();
    // Appends the rows of one section of the document to the data view.
    void ShowSection(const QString& name, const MeasurementDocument& document);
    // The configuration dialog on its stamp page, at the first start.
    void ShowFirstStartStampPage();
    bool HasDistributors() const;
    // Whether the data view underlines the descriptions (the option's menu
    // item).
    bool underlineDescriptions() const;

    void buildWindow();
    void buildStatusBar();
    void buildMenus();
    void buildToolBar();
    QAction* addMenuAction(QMenu* menu, const char* name, const QString& caption,
                           const QKeySequence& shortcut = {}, int image = -1);
    QToolButton* addToolButton(const char* name, const QString& caption, int image);
    void connectCommands();
    void installTreeDelegates();
    void readCommandLine();
    void updateMinimumSize();
    void setCommandEnabled(QObject* control, bool enabled) override;

    // Components, named as the window's design names them (also their objectName).
    QToolBar* ToolBar = nullptr;
    QToolButton* ToolButtonKoniec = nullptr;
    QAction* ToolButton1 = nullptr;
    QToolButton* ToolButtonPolacz = nullptr;
    QToolButton* ToolButtonZQD640 = nullptr;
    QToolButton* ToolButtonImportuj = nullptr;
    QAction* ToolButton2 = nullptr;
    QToolButton* ToolButtonOtworz = nullptr;
    QToolButton* ToolButtonZamknij = nullptr;
    QToolButton* ToolButtonZapisz = nullptr;
    QToolButton* ToolButtonModyfikuj = nullptr;
    QToolButton* ToolButtonDrukuj = nullptr;
    QToolButton* ToolButtonPodglad = nullptr;
    QToolButton* ToolButtonWykres = nullptr;

    QFrame* PanelLeft = nullptr;
    QTreeWidget* TreeView = nullptr;
    QSplitter* Splitter = nullptr;
    QFrame* Panel = nullptr;
    QFrame* PanelClient = nullptr;
    QTreeWidget* TreeViewData = nullptr;
    StatusTextPanel* StatusPanel0 = nullptr;
    QWidget* StatusPanel1 = nullptr;
    QWidget* StatusPanel2 = nullptr;
    QProgressBar* ProgressBar = nullptr;
    std::unique_ptr<TImageList> ImageList;

    QMenu* MenuItemPlik = nullptr;
    QAction* MenuItemPolacz = nullptr;
    QMenu* MenuItemZQD640 = nullptr;
    QAction* MenuItem0x03 = nullptr;
    QAction* MenuItem0x02 = nullptr;
    QAction* N4 = nullptr;
    QAction* MenuItem0x05 = nullptr;
    QAction* MenuItem0x06 = nullptr;
    QAction* MenuItem0x04 = nullptr;
    QAction* MenuItem0x01 = nullptr;
    QAction* MenuItemImportuj = nullptr;
    QAction* MenuItemSerwis = nullptr;
    QAction* N1 = nullptr;
    QAction* MenuItemOtworz = nullptr;
    QAction* MenuItemZamknij = nullptr;
    QAction* MenuItemZapisz = nullptr;
    QMenu* MenuItemEksport = nullptr;
    QAction* MenuItemZapiszJako = nullptr;
    QAction* MenuItemZapiszJakoTXT = nullptr;
    QAction* MenuItemRaportZapisz = nullptr;
    QAction* MenuItemModyfikuj = nullptr;
    QAction* MenuItemRaport = nullptr;
    QAction* N2 = nullptr;
    QAction* MenuItemPodglad = nullptr;
    QAction* MenuItemDrukuj = nullptr;
    QAction* N6 = nullptr;
    QAction* MenuItemWykres = nullptr;
    QAction* N3 = nullptr;
    QAction* MenuItemKoniec = nullptr;
    QMenu* MenuItemOpcje = nullptr;
    QMenu* MenuItemCOM = nullptr;
    QAction* MenuItemUSB = nullptr;
    QAction* N7 = nullptr;
    QActionGroup* ComGroup = nullptr;
    QAction* N5 = nullptr;
    QAction* MenuItemBaza = nullptr;
    QAction* MenuItemPodkreslajOpisy = nullptr;
    QMenu* MenuItemPomoc = nullptr;
    QAction* MenuItemInfo = nullptr;
    QAction* MenuItemDistributors = nullptr;
    QMenu* PopupMenuDropDownMenuForToolButtonZapisz = nullptr;
    QAction* MenuItemPopupZapisz = nullptr;
    QAction* MenuItemPopupZapiszJako = nullptr;
    QAction* MenuItemPopupZapiszJakoTXT = nullptr;
    QAction* MenuItemPopupZapiszJakoRTF = nullptr;
    QMenu* PopupMenuDropDownMenuForToolButtonModyfikuj = nullptr;
    QAction* MenuItemPopupModyfikuj = nullptr;
    QAction* MenuItemPopupRaport = nullptr;

    // Fields, in the order and with the start values of the window's design.
    QString FZQDsDirectory;
    QString FTXTsDirectory;
    QString FRTFsDirectory;
    // The scanner's entries and the open documents, and the left tree that
    // shows them.
    SessionNode FSession{SessionNode::Kind::Session};
    std::unique_ptr<SessionTreeView> FSessionView;
    SessionNode* FSelectedNode = nullptr;
    SessionNode* FShownNode = nullptr;
    QString FBaseCaption;
    std::unique_ptr<TStringList> FLangTexts;
    // What every subsystem reads the message table through.
    const MessageReader FMessages{FLangTexts};
    SessionNode* FDeviceRoot = nullptr;
    QStringList FArguments;
    QString FExtraComPort;
    bool FFormShown = false;
    bool FExitConfirmed = false;
    bool FDestroyed = false;

    // What the document commands ask of the window: reached through
    // DocumentsHost only.
    QWidget* DocumentsOwner() override { return this; }
    QString DocumentDirectory(DocumentFolder folder) const override;
    void ForgetNode(const SessionNode* node) override;
    QList<int> SelectRunsForExport(const MeasurementDocument* doc) override;
    SessionNode* FindDeviceNode(const QString& ident) const override;
    void ImportScannerFile(const QString& ident) override;
    bool ImportAborted() const override;
    void ImportChunkReceived(const QString& ident, int previous, const QString& data) override;
    void CloseBusy() override;
    DocumentCommands FDocuments{*this, FMessages};

    ChartCommands FCharts{*this};
    PrintCommands FPrint{*this, FMessages};
    ScannerCommands FScanner{*this, FMessages};
};

// The live main window; null before it is created and after it is destroyed.
extern TFormZQD640* FormZQD640;
