#pragma once

#include "charts/ChartCommands.h"
#include "documents/OpenFileList.h"
#include "link/ScannerCommands.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/OwnerLock.h"
#include "platform/TStringList.h"
#include "print/PrintCommands.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QCloseEvent;
class QDialog;
class QFrame;
class QMenu;
class QPixmap;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class ConfigurationChoices;
class DeviceTree;
struct Environment;
class MeasurementDocument;
class ProtocolPrinter;
class ScannerLink;
class StatusTextPanel;
class TFormLaczenie;
class TFormZQD640;
class TFormZQD640Queries;
class TImageList;
class TPrintPreview;
class TUSBPortMonitor;
class TreeNode;

// The program's one main window. Its methods belong to several parts of the
// program: this file and Tformzqd640.cpp hold the frame (start-up, shell,
// shut-down); the document commands are implemented beside their subsystem
// (Tformzqd640_<subsystem>.cpp). The chart, the print and the scanner
// connection's commands are objects of their subsystems (ChartCommands,
// PrintCommands, ScannerCommands), which the window composes and serves
// through ChartsHost, PrintHost and LinkHost.
class TFormZQD640 : public QMainWindow, private ChartsHost, private PrintHost, private LinkHost {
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

    // The message table: the text of a key ("" when missing), and the same
    // text with its line-break escapes turned into line breaks.
    QString Msg(const QString& key) const override;
    QString MsgShown(const QString& key) const override;
    // Why the system refused a file or a device (an errno value), said in
    // the chosen language.
    QString SystemReason(int errorCode) const override;
    const TStringList& LangTexts() const override { return *FLangTexts; }

    // The command a key ran on the left tree's selected node; the key goes
    // on to the tree either way.
    enum class TreeCommand { None, MakeDirectory, Delete };
    TreeCommand TreeViewKeyDown(int key);
    bool TreeViewMouseDown(Qt::MouseButton button, const QPoint& position);
    void ToolButtonZapiszClick();
    void MenuItemPodkreslajOpisyClick();

    // --- documents ------------------------------------------------------------
    // An open document's node at the end of the left tree, selected, with
    // the file the document came from ("" when it was never saved); null
    // without a document.
    TreeNode* AddDocumentNode(const QString& path, const QString& caption,
                              std::unique_ptr<MeasurementDocument> document);
    // The same with a node made by the caller, which holds the document.
    TreeNode* AddDocumentNode(const QString& path, std::unique_ptr<TreeNode> node);
    void DeleteNodeRecursive(QTreeWidgetItem* node) override;
    void UpdateCaption();
    bool IsNodeSaved(QTreeWidgetItem* node) const;
    // Whether the left tree draws this selected node as selected.
    bool TreeNodeDrawnSelected(QTreeWidgetItem* node) const;
    void TreeViewChange(QTreeWidgetItem* node = nullptr) override;
    void TreeViewDataChange(QTreeWidgetItem* node);
    void MenuItemOtworzClick();
    void MenuItemZamknijClick();
    void MenuItemZapiszClick(QObject* sender = nullptr);
    void MenuItemZapiszJakoClick(QObject* sender = nullptr);
    void MenuItemZapiszJakoTXTClick(QObject* sender = nullptr);
    void MenuItemKoniecClick();
    void MenuItemImportujClick();
    void MenuItemModyfikujClick();
    // The property editor on a document just decoded from the scanner, before
    // its node exists: the diagnostician completes the manual MIL checks.
    void ModifyImportedDocument(MeasurementDocument& document);
    bool HasUnsavedDocuments() const;

    // --- documents: files, data view, verdicts, run export -------------------
    // The text export of recorded runs of the shown document: the chosen
    // runs written side by side into the file.
    void ExportRunsToTxt(const QString& fileName, const QList<int>& runs);
    // Whether a document command is reading or writing a file right now.
    bool documentIoBusy() const { return FDocumentIoBusy; }

    // --- configuration, languages, about ------------------------------------
    void MenuItemBazaClick(QObject* sender = nullptr);
    // The working directories chosen, and the language when it is new.
    void UseConfiguration(const ConfigurationChoices& choices, bool newLanguage);
    void ApplyLanguage();
    void MenuItemInfoClick();
    void MenuItemDistributorsClick();
    // The configuration dialog on its language page, as at the first start,
    // before anything is translated.
    void ShowFirstStartLanguagePage();

    // --- scanner link -------------------------------------------------------
    // The scanner connection's commands; what the window and its users most
    // often read of them.
    ScannerCommands& scannerCommands() { return FScanner; }
    const ScannerCommands& scannerCommands() const { return FScanner; }
    ScannerLink& link() { return FScanner.link(); }
    const ScannerLink& link() const { return FScanner.link(); }
    TFormLaczenie* connectingWindow() const { return FScanner.connectingWindow(); }
    TFormZQD640Queries* busyWindow() const { return FScanner.busyWindow(); }
    bool portOpen() const { return FScanner.portOpen(); }

    // The shown document's report saved as an RTF file.
    void MenuItemRaportZapiszClick();

    // The chart commands, and the printout and report commands.
    ChartCommands& chartCommands() { return FCharts; }
    PrintCommands& printCommands() { return FPrint; }

    // Accessors for the parts of the program and for tests.
    QTreeWidget* treeView() const override { return TreeView; }
    QTreeWidget* treeViewData() const { return TreeViewData; }
    TreeNode* deviceRoot() const override { return FDeviceRoot; }
    TreeNode* selectedNode() const override { return FSelectedNode; }
    QTreeWidgetItem* shownNode() const { return FShownNode; }
    const OpenFileList& openFiles() const { return FOpenFiles; }
    TImageList* imageList() const override { return ImageList.get(); }
    QProgressBar* progressBar() const { return ProgressBar; }
    StatusTextPanel* statusPanel() const { return StatusPanel0; }
    const QString& baseCaption() const { return FBaseCaption; }
    bool underlineDescriptions() const;
    QString zqdDirectory() const { return FZQDsDirectory; }
    // The command-line device path given with "COMPORT=", empty when none.
    const QString& extraComPort() const { return FExtraComPort; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the chart commands ask of the window: reached through ChartsHost
    // only.
    QWidget* ChartsOwner() override { return this; }
    const MeasurementDocument* ChartedDocument() const override;
    // What the print and report commands ask of the window: reached through
    // PrintHost only.
    QWidget* PrintOwner() override { return this; }
    TreeNode* PrintedNode() const override;
    void ShowEditedReport(TreeNode& node) override;

    // What the scanner connection's commands ask of the window: reached
    // through LinkHost only.
    QWidget* LinkOwner() override { return this; }
    void ForgetShownNode() override;
    void EndImportProgress() override;
    void ReceiveFileChunk(const QString& reply) override;
    void KeepPartialFile(const QString& endOfFile) override;
    // The box of a file that could not be opened or saved (OPEN_ERROR,
    // SAVE_ERROR): the message, the path and the reason.
    // owner: the window the box belongs to; null for the main window.
    void ShowFileError(const QString& key, const QString& path, const QString& why,
                       QWidget* owner = nullptr);
    // The same for a failure the system gave a code (errno): its reason in
    // the chosen language.
    void ShowFileError(const QString& key, const QString& path, int errorCode,
                       QWidget* owner = nullptr) override;
    // The tree has the keyboard again after a command that held the window.
    void KeepKeyboardInTree() override;
    // A chunk of the file being imported; the node of the document it
    // completed, else null.
    TreeNode* TakeFileChunk(const QString& reply);
    // The marks of the open documents that hold part of a file only, in the
    // chosen language.
    void ShowIncompleteMarks();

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
    // Writes the document to the path in the scrambled form, showing the
    // progress; false when it could not (the user is told why, and the old
    // file stays as it was).
    bool SaveCoded(const MeasurementDocument& document, const QString& path);
    // Appends the rows of one section of the document to the data view.
    void ShowSection(const QString& name, const MeasurementDocument& document);
    // The runs of the shown document the user chooses for the text export;
    // none when the user chose none.
    QList<int> SelectRunsForExport();
    // The configuration dialog on its stamp page, at the first start.
    void ShowFirstStartStampPage();
    bool HasDistributors() const;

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

    // The window's two file dialogs, as set up by start-up and the language.
    filedialog::Request OpenDialog;
    filedialog::Request SaveDialog;

    // Fields, in the order and with the start values of the window's design.
    QString FZQDsDirectory;
    QString FTXTsDirectory;
    QString FRTFsDirectory;
    OpenFileList FOpenFiles;
    TreeNode* FSelectedNode = nullptr;
    QTreeWidgetItem* FShownNode = nullptr;
    QString FBaseCaption;
    std::unique_ptr<TStringList> FLangTexts;
    TreeNode* FDeviceRoot = nullptr;
    QStringList FArguments;
    QString FExtraComPort;
    bool FFormShown = false;
    bool FExitConfirmed = false;
    bool FDestroyed = false;
    // Set while a document command reads or writes a file, so that no other
    // document command runs inside it (from a dialog's or a box's loop).
    bool FDocumentIoBusy = false;
    // An import's progress: when it last moved the bar, the value it showed
    // then, and the latest value waiting to be shown (-1: none).
    QElapsedTimer FImportProgressShown;
    int FImportProgressShownValue = -1;
    int FImportProgressPending = -1;
    // The bar shows an import's progress now.
    bool FImportProgressOnBar = false;
    void ShowImportProgress(int percent);

    ChartCommands FCharts{*this};
    PrintCommands FPrint{*this};
    ScannerCommands FScanner{*this};
};

// The live main window; null before it is created and after it is destroyed.
extern TFormZQD640* FormZQD640;
