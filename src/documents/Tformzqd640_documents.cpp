// The main window's document commands: open, save, close, and the left tree's state.
#include "app/Tformzqd640.h"

#include "core/Errorfromsystem.h"
#include "core/Myutils.h"
#include "documents/DataViewFiller.h"
#include "documents/DocumentKeys.h"
#include "documents/DocumentView.h"
#include "documents/MeasurementDocument.h"
#include "documents/MeasurementFile.h"
#include "documents/RecordType.h"
#include "documents/SaveAsRules.h"
#include "documents/SectionWriters.h"
#include "documents/TreeNode.h"
#include "link/ScannerLink.h"
#include "platform/HexDigits.h"
#include "platform/LargeBuffers.h"
#include "platform/MessageBoxes.h"
#include "platform/SafeFile.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPalette>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>

namespace {

// Draws a selected node of the left tree as unselected when no document
// command can act on it.
class LeftTreeDelegate : public QStyledItemDelegate {
public:
    LeftTreeDelegate(TFormZQD640* window, QTreeWidget* tree)
        : QStyledItemDelegate(tree), m_window(window), m_tree(tree) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const TreeNode* node = TreeNode::fromIndex(m_tree, index);
        if (node && node->incomplete())
            option->font.setItalic(true);
        if (!(option->state & QStyle::State_Selected))
            return;
        if (!m_window->TreeNodeDrawnSelected(TreeNode::fromIndex(m_tree, index)))
            option->state &= ~QStyle::State_Selected;
    }

private:
    TFormZQD640* m_window;
    const QTreeWidget* m_tree;
};

bool isDocumentType(const MeasurementDocument& doc, std::initializer_list<RecordType> types) {
    return RecordTypeIn(RecordTypeOf(doc), types);
}

// Whether a recorded run of the document can be charted: a run of type 1
// that has samples (or does not say how many). The first line of each key is
// indexed in one pass, so a crafted run count cannot make this endless.
bool hasChartableRun(const MeasurementDocument& doc) {
    bool ok = false;
    int runs = doc.value(keys::RunCount).toInt(&ok);
    if (!ok)
        runs = 0;
    runs = std::min(runs, doc.count());
    if (runs <= 0)
        return false;
    QHash<QString, int> firstLine;
    for (int i = 0; i < doc.count(); ++i) {
        const QString& line = doc.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || MeasurementDocument::isSectionLine(line))
            continue;
        const QString key = line.left(eq).toCaseFolded();
        if (!firstLine.contains(key))
            firstLine.insert(key, i);
    }
    for (int i = 1; i <= runs; ++i) {
        const QString n = QString::number(i);
        const int typeLine = firstLine.value(QStringLiteral("06type") + n, -1);
        if (typeLine < 0)
            continue;
        bool typeOk = false;
        if (ValueOfLine(doc.at(typeLine)).toInt(&typeOk) != 1 || !typeOk)
            continue;
        const int countLine = firstLine.value(QStringLiteral("06datacount") + n, -1);
        if (countLine < 0)
            return true;
        bool countOk = false;
        if (ValueOfLine(doc.at(countLine)).toInt(&countOk) > 0 && countOk)
            return true;
    }
    return false;
}

// Marks a document command as reading or writing a file for as long as it
// runs, so that the commands that would delete or replace its node wait.
// Files from this size on show the progress bar while they are read.
constexpr qsizetype kShowReadProgressBytes = 1024 * 1024;
constexpr qint64 kReadProgressPaintMs = 40;

class DocumentIoScope {
public:
    explicit DocumentIoScope(bool& busy) : m_busy(busy) { m_busy = true; }
    ~DocumentIoScope() { m_busy = false; }
    DocumentIoScope(const DocumentIoScope&) = delete;
    DocumentIoScope& operator=(const DocumentIoScope&) = delete;

private:
    bool& m_busy;
};

const char* const kProgressHoldTimer = "SaveProgressHold";

// How long the full progress bar stays up after a file was written.
constexpr qint64 kFullProgressMs = 250;

// Keeps the full bar up for its time, then hides it, without holding the
// program up meanwhile. A timer may fire a little early (a coarse one by up
// to a twentieth): the time is checked, and the rest waited for.
class ProgressHold : public QTimer {
public:
    ProgressHold(QObject* parent, std::function<void()> hide) : QTimer(parent) {
        setObjectName(QString::fromLatin1(kProgressHoldTimer));
        setSingleShot(true);
        setTimerType(Qt::PreciseTimer);
        connect(this, &QTimer::timeout, this, [this, hide = std::move(hide)] {
            const qint64 left = kFullProgressMs - m_full.elapsed();
            if (left > 0)
                start(static_cast<int>(left));
            else
                hide();
        });
    }
    void hold() {
        m_full.start();
        start(static_cast<int>(kFullProgressMs));
    }

private:
    QElapsedTimer m_full;
};

} // namespace

void TFormZQD640::installTreeDelegates() {
    TreeView->setItemDelegate(new LeftTreeDelegate(this, TreeView));
    TreeViewData->setItemDelegate(
        new DataViewDelegate([this] { return underlineDescriptions(); }, TreeViewData));
    // A selected row of the data view is never highlighted, not even in the
    // branch area beside it, which the style paints outside the delegate.
    QPalette palette = TreeViewData->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Highlight, palette.color(group, QPalette::Base));
        palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
    }
    TreeViewData->setPalette(palette);
}

TreeNode* TFormZQD640::AddDocumentNode(const QString& path, const QString& caption,
                                       std::unique_ptr<MeasurementDocument> document) {
    if (!document)
        return nullptr;
    auto node = std::make_unique<TreeNode>(caption, ImageList.get());
    node->setDocument(std::move(document));
    return AddDocumentNode(path, std::move(node));
}

TreeNode* TFormZQD640::AddDocumentNode(const QString& path, std::unique_ptr<TreeNode> made) {
    if (!made || !made->document())
        return nullptr;
    TreeNode* node = made.release();
    TreeView->addTopLevelItem(node);
    FOpenFiles.add(path, node);
    node->setImageIndex(path.isEmpty() ? 4 : 3);
    TreeView->setCurrentItem(node);
    // Selecting an item that already was current sends no change of its own.
    if (FSelectedNode != node)
        TreeViewChange(node);
    return node;
}

void TFormZQD640::DeleteNodeRecursive(QTreeWidgetItem* node) {
    if (!node)
        return;
    while (node->childCount() > 0)
        DeleteNodeRecursive(node->child(node->childCount() - 1));
    if (node->treeWidget() == TreeView) {
        if (TreeNode* tn = asNode(node)) {
            tn->takeDocument().reset();
            FOpenFiles.remove(tn);
            if (FSelectedNode == tn)
                FSelectedNode = nullptr;
            if (FDeviceRoot == tn)
                FDeviceRoot = nullptr;
        }
    }
    // Deleting the current item makes the tree pick another one and report
    // it; the callers refresh the selection themselves once they are done.
    QTreeWidget* tree = node->treeWidget();
    const QSignalBlocker blocker(tree);
    if (FShownNode == node)
        FShownNode = nullptr;
    delete node;
}

void TFormZQD640::UpdateCaption() {
    QString caption = FBaseCaption;
    TreeNode* node = asNode(TreeView->currentItem());
    if (node && !node->parent() && node != FDeviceRoot) {
        const QString path = FOpenFiles.pathOf(node);
        const QString name = path.isEmpty() ? QString() : QFileInfo(path).fileName();
        if (!name.isEmpty() && !FBaseCaption.isEmpty())
            caption = name + QStringLiteral(" - ") + FBaseCaption;
        if (node->imageIndex() != 3)
            caption += QStringLiteral(" *");
    }
    if (caption != windowTitle())
        setWindowTitle(caption);
}

bool TFormZQD640::IsNodeSaved(QTreeWidgetItem* item) const {
    if (!item)
        return true;
    for (int i = 0; i < item->childCount(); ++i) {
        if (!IsNodeSaved(item->child(i)))
            return false;
    }
    const TreeNode* node = asNode(item);
    return !(node && node->document() && node->imageIndex() != 3);
}

bool TFormZQD640::HasUnsavedDocuments() const {
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = TreeView->topLevelItem(i);
        if (top == FDeviceRoot) {
            for (int c = 0; c < top->childCount(); ++c) {
                if (!IsNodeSaved(top->child(c)))
                    return true;
            }
        } else if (!IsNodeSaved(top)) {
            return true;
        }
    }
    return false;
}

bool TFormZQD640::TreeNodeDrawnSelected(QTreeWidgetItem* item) const {
    TreeNode* node = asNode(item);
    if (!node || FOpenFiles.contains(node))
        return true;
    if (!portOpen())
        return false;
    if (node == FDeviceRoot)
        return true;
    if (node->topLevelAncestor() == FDeviceRoot && node->document() &&
        node->document()->hasKey(keys::Type))
        return RecordTypeOf(*node->document()) != RecordType::Other;
    return false;
}

void TFormZQD640::TreeViewChange(QTreeWidgetItem* item) {
    const bool hasNodes = TreeView->topLevelItemCount() > 0;
    if (TreeViewData->isHidden() == hasNodes) {
        TreeViewData->setVisible(hasNodes);
        PanelClient->setFrameStyle(hasNodes ? (QFrame::Panel | QFrame::Sunken)
                                            : (QFrame::Box | QFrame::Plain));
    }
    if (!item)
        item = TreeView->currentItem();
    TreeNode* node = asNode(item);
    TreeNode* selected = asNode(TreeView->currentItem());

    const bool documentSelected =
        selected && selected != FDeviceRoot && !selected->parent() && selected->document();
    const MeasurementDocument* doc = documentSelected ? selected->document() : nullptr;
    const bool saved = documentSelected && selected->selectedIndex() == 3;
    const auto typeIs = [doc](std::initializer_list<RecordType> types) {
        return doc && isDocumentType(*doc, types);
    };

    for (QObject* c :
         {static_cast<QObject*>(MenuItemZamknij), static_cast<QObject*>(ToolButtonZamknij),
          static_cast<QObject*>(MenuItemZapiszJako), static_cast<QObject*>(MenuItemPopupZapiszJako),
          static_cast<QObject*>(MenuItemModyfikuj), static_cast<QObject*>(ToolButtonModyfikuj),
          static_cast<QObject*>(MenuItemPopupModyfikuj)})
        setCommandEnabled(c, documentSelected);
    setCommandEnabled(MenuItemZapisz, documentSelected && !saved);
    setCommandEnabled(MenuItemPopupZapisz, documentSelected && !saved);
    setCommandEnabled(ToolButtonZapisz,
                      MenuItemZapisz->isEnabled() || MenuItemPopupZapiszJako->isEnabled());
    const bool printable =
        typeIs({RecordType::OxygenSensorTest, RecordType::InspectionProcedure, RecordType::Report});
    for (QObject* c :
         {static_cast<QObject*>(MenuItemPodglad), static_cast<QObject*>(MenuItemDrukuj),
          static_cast<QObject*>(ToolButtonPodglad), static_cast<QObject*>(ToolButtonDrukuj)})
        setCommandEnabled(c, printable);
    const bool report = typeIs({RecordType::Report});
    setCommandEnabled(MenuItemRaport, report);
    setCommandEnabled(MenuItemPopupRaport, report);
    setCommandEnabled(MenuItemRaportZapisz, report && saved);
    setCommandEnabled(MenuItemPopupZapiszJakoRTF, report && saved);
    const bool runs = typeIs({RecordType::Run}) && saved;
    setCommandEnabled(MenuItemZapiszJakoTXT, runs);
    setCommandEnabled(MenuItemPopupZapiszJakoTXT, runs);
    const bool chartable = runs && hasChartableRun(*doc);
    setCommandEnabled(MenuItemWykres, chartable);
    setCommandEnabled(ToolButtonWykres, chartable);

    const bool entry = node && node->parent();
    setCommandEnabled(MenuItem0x01, entry);
    setCommandEnabled(MenuItem0x04, entry);
    setCommandEnabled(MenuItem0x06, entry && MenuItem0x06->isVisible());
    // A port object exists from the moment a connection is tried; the
    // scanner's memory is reachable only once its device is open.
    const bool memory = (entry || (selected && selected == FDeviceRoot)) &&
                        MenuItemPolacz->isEnabled() && FScanner.link().PortConnected();
    setCommandEnabled(MenuItemZQD640->menuAction(), memory);
    setCommandEnabled(ToolButtonZQD640, memory);
    const bool importable = entry && node->topLevelAncestor() == FDeviceRoot && node->document() &&
                            node->document()->hasKey(keys::Type) &&
                            IsImportable(RecordTypeOf(*node->document()));
    setCommandEnabled(MenuItemImportuj, importable);
    setCommandEnabled(ToolButtonImportuj, importable);

    FSelectedNode = node && node == TreeView->currentItem() && node->document() ? node : nullptr;
    TreeViewDataChange(FSelectedNode);
    SyncTreeHighlight();
}

// The current node of the left tree is highlighted only where a command can
// act on it. The delegate alone cannot see to that: the style paints the
// row's branch area beside the icon outside it, so the selection itself
// follows the rule, the current node staying current either way.
void TFormZQD640::SyncTreeHighlight() {
    QItemSelectionModel* selection = TreeView->selectionModel();
    const QModelIndex current = TreeView->currentIndex();
    const bool drawn = current.isValid() && TreeNodeDrawnSelected(TreeView->currentItem());
    const QModelIndexList selected = selection->selectedRows();
    if (drawn ? (selected.size() == 1 && selected.first() == current) : selected.isEmpty())
        return;
    if (drawn)
        selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selection->clearSelection();
}

void TFormZQD640::TreeViewDataChange(QTreeWidgetItem* node) {
    if (TreeView->isHidden())
        return;
    // An empty selection always empties the view: the node shown last may
    // just have been deleted.
    if (node && node == FShownNode)
        return;
    FShownNode = node;
    TreeViewData->setUpdatesEnabled(false);
    TreeViewData->clear();
    const TreeNode* shown = asNode(node);
    if (shown && shown->document()) {
        const ViewNodeKind kind = shown == FDeviceRoot ? ViewNodeKind::DeviceRoot
                                  : shown->parent()    ? ViewNodeKind::DeviceEntry
                                                       : ViewNodeKind::Document;
        for (const QString& section : ShownSections(kind))
            ShowSection(section, *shown->document());
    }
    TreeViewData->setUpdatesEnabled(true);
    UpdateCaption();
}

void TFormZQD640::ShowSection(const QString& name, const MeasurementDocument& document) {
    if (FLangTexts)
        DataView::append(TreeViewData, BuildSectionRows(name, document, *FLangTexts));
}

void TFormZQD640::MenuItemZamknijClick() {
    if (FDocumentIoBusy)
        return;
    QTreeWidgetItem* node = TreeView->currentItem();
    if (!node || node == FDeviceRoot || node->parent())
        return;
    if (!IsNodeSaved(node)) {
        const QString text = MsgShown(QStringLiteral("CLOSE_INFO1")) + QStringLiteral("\r\n") +
                             MsgShown(QStringLiteral("CLOSE_INFO2"));
        if (!msgbox::askBeforeLoss(this, Msg(QStringLiteral("QUESTION")), text))
            return;
    }
    DeleteNodeRecursive(node);
    TreeViewChange(nullptr);
}

void TFormZQD640::ShowFileError(const QString& key, const QString& path, const QString& why,
                                QWidget* owner) {
    msgbox::show(owner ? owner : this, Msg(QStringLiteral("ERROR")),
                 MsgShown(key) + QStringLiteral("\r\n") + path + QStringLiteral("\r\n") + why,
                 msgbox::Icon::Error);
}

void TFormZQD640::ShowFileError(const QString& key, const QString& path, int errorCode,
                                QWidget* owner) {
    ShowFileError(key, path, SystemReason(errorCode), owner);
}

namespace {

// What reading a file came to: the document, or why there is none.
struct FileRead {
    // The file could not be read; `savedErrno` is the system's code, read
    // right after the call that failed.
    bool failed = false;
    int savedErrno = 0;
    MeasurementFile::ReadResult result;
};

FileRead readDocumentFile(const QString& path, const std::function<void(int)>& progress) {
    FileRead read;
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        read.failed = true;
        read.savedErrno = errno;
        return read;
    }
    if (!MeasurementFile::withinLimits(file.size())) {
        read.result.tooLarge = true;
        return read;
    }
    QByteArray bytes = LargeByteArray(file.size());
    qint64 got = 0;
    int savedErrno = 0;
    while (got < bytes.size()) {
        errno = 0;
        const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
        if (n <= 0) {
            savedErrno = errno;
            break;
        }
        got += n;
    }
    if (file.error() != QFileDevice::NoError) {
        read.failed = true;
        read.savedErrno = savedErrno;
        return read;
    }
    // A file that shrank meanwhile is what could be read of it.
    bytes.truncate(got);
    file.close();
    read.result = MeasurementFile::read(std::move(bytes), progress);
    return read;
}

} // namespace

void TFormZQD640::MenuItemOtworzClick() {
    if (FDocumentIoBusy)
        return;
    const DocumentIoScope busy(FDocumentIoBusy);
    const filedialog::Result chosen = filedialog::run(OpenDialog);
    if (!chosen.accepted || chosen.fileName.isEmpty())
        return;
    const QString path = QFileInfo(chosen.fileName).absoluteFilePath();
    const auto refuse = [this, &path](const QString& why) {
        ShowFileError(QStringLiteral("OPEN_ERROR"), path, why);
    };
    // The system's code is read at once, before anything else may change it.
    const auto refuseFailure = [this, &path](int savedErrno) {
        ShowFileError(QStringLiteral("OPEN_ERROR"), path, FileErrorCode(savedErrno, path));
    };

    FileRead read;
    if (QFileInfo(path).size() < kShowReadProgressBytes) {
        read = readDocumentFile(path, {});
    } else {
        // A large file is read on a thread of its own while the window goes
        // on painting itself and the bar shows how far the reading has come.
        // What the user does waits until it is over: the document commands
        // are held by the busy mark, the rest by the loop.
        std::atomic<int> percent{1};
        SetProgress(1);
        ProgressBar->repaint();
        QEventLoop loop;
        QTimer bar;
        connect(&bar, &QTimer::timeout, this,
                [this, &percent] { SetProgress(qMax(1, percent.load())); });
        bar.start(static_cast<int>(kReadProgressPaintMs));
        std::thread reader([&] {
            read = readDocumentFile(path, [&percent](int p) { percent = p; });
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        reader.join();
    }
    SetProgress(0);
    if (read.failed) {
        refuseFailure(read.savedErrno);
        return;
    }
    MeasurementFile::ReadResult& result = read.result;
    if (result.tooLarge) {
        const MeasurementFile::Limits limits;
        const QLocale numbers = Myutils::RegionalSettings();
        refuse(MsgShown(QStringLiteral("OPEN_TOOLARGE"))
                   .arg(numbers.toString(limits.lines), numbers.toString(limits.characters)));
        return;
    }
    if (!result.ok) {
        refuse(MeasurementFile::Describe(result.problem,
                                         [this](const QString& key) { return MsgShown(key); }));
        return;
    }

    if (!AddDocumentNode(path, QFileInfo(path).fileName(),
                         std::make_unique<MeasurementDocument>(std::move(result.document))))
        return;
    // Such lines are not in the document; saving it again would lose them
    // in the file too, so the user hears of it now.
    if (result.droppedLines > 0) {
        msgbox::show(this, Msg(QStringLiteral("WARNING")),
                     path + QStringLiteral("\r\n") + MsgShown(QStringLiteral("OPEN_LINESDROPPED")) +
                         QStringLiteral(": ") + QString::number(result.droppedLines),
                     msgbox::Icon::Warning);
    }
}

bool TFormZQD640::SaveCoded(const MeasurementDocument& document, const QString& path) {
    auto* hold = dynamic_cast<ProgressHold*>(
        findChild<QTimer*>(QString::fromLatin1(kProgressHoldTimer), Qt::FindDirectChildrenOnly));
    if (!hold)
        hold = new ProgressHold(this, [this] { SetProgress(0); });
    hold->stop();

    // Nothing runs between the steps of a save, so the bar is painted as it
    // moves rather than when the save is over.
    int shown = -1;
    const auto progress = [this, &shown](int percent) {
        if (percent == shown)
            return;
        shown = percent;
        SetProgress(percent);
        ProgressBar->repaint();
    };
    progress(0);
    // Written while it is encoded: the disk takes the first lines while the
    // next are made.
    safefile::Failure failure;
    const bool written = safefile::write(
        path,
        [&](const safefile::Put& put) {
            if (!MeasurementFile::encodeInPieces(document, progress, put))
                return false;
            progress(90);
            return true;
        },
        failure);
    if (!written) {
        progress(0);
        ShowFileError(QStringLiteral("SAVE_ERROR"), path, FileErrorCode(failure.savedErrno, path));
        return false;
    }
    progress(100);
    hold->hold();
    return true;
}

void TFormZQD640::MenuItemZapiszClick(QObject* sender) {
    if (FDocumentIoBusy)
        return;
    TreeNode* node = asNode(TreeView->currentItem());
    if (!node || node != FShownNode || !node->document())
        return;
    if (!FOpenFiles.contains(node))
        return;
    const QString path = FOpenFiles.pathOf(node);
    if (path.isEmpty()) {
        MenuItemZapiszJakoClick(sender);
        return;
    }
    const DocumentIoScope busy(FDocumentIoBusy);
    if (!SaveCoded(*node->document(), path))
        return;
    node->setImageIndex(3);
    TreeViewChange(node);
    UpdateCaption();
}

void TFormZQD640::MenuItemZapiszJakoClick(QObject* sender) {
    if (FDocumentIoBusy)
        return;
    TreeNode* node = asNode(TreeView->currentItem());
    if (!node || node != FShownNode || !node->document() || !FOpenFiles.contains(node))
        return;
    const DocumentIoScope busy(FDocumentIoBusy);

    enum class Target { Zqd, Txt, Rtf };
    const Target target = (sender == MenuItemZapiszJakoTXT || sender == MenuItemPopupZapiszJakoTXT)
                              ? Target::Txt
                          : sender == MenuItemRaport ? Target::Rtf
                                                     : Target::Zqd;

    // The dialog's own filter comes back on every way out.
    struct Restore {
        TFormZQD640* window;
        QString filter;
        ~Restore() { window->SaveDialog.filter = filter; }
    } restore{this, SaveDialog.filter};
    SaveDialog.filterIndex = 1;
    SaveDialog.initialDir.clear();

    const MeasurementDocument& doc = *node->document();
    const bool saved = node->selectedIndex() == 3;
    const QString txtFilter =
        Msg(QStringLiteral("FILEFILTERTXT")) + QStringLiteral(" (*.txt)|*.txt");
    const QString rtfFilter =
        Msg(QStringLiteral("FILEFILTERRTF")) + QStringLiteral(" (*.rtf)|*.rtf");
    Target second = Target::Zqd;
    QList<int> runs;
    switch (target) {
    case Target::Txt:
        SaveDialog.filter = txtFilter;
        SaveDialog.initialDir = FTXTsDirectory;
        runs = SelectRunsForExport();
        if (runs.isEmpty())
            return;
        break;
    case Target::Rtf:
        SaveDialog.filter = rtfFilter;
        SaveDialog.initialDir = FRTFsDirectory;
        break;
    case Target::Zqd:
        if (saved && RecordTypeOf(doc) == RecordType::Run) {
            SaveDialog.filter += QLatin1Char('|') + txtFilter;
            second = Target::Txt;
        } else if (saved && RecordTypeOf(doc) == RecordType::Report) {
            SaveDialog.filter += QLatin1Char('|') + rtfFilter;
            second = Target::Rtf;
        }
        break;
    }

    SaveDialog.fileName = Msg(QStringLiteral("NONAME"));
    if (target == Target::Zqd) {
        if (second == Target::Zqd) {
            SaveDialog.fileName += QStringLiteral(".zqd");
            SaveDialog.initialDir = FZQDsDirectory;
        } else {
            SaveDialog.initialDir = CommonDirectory(
                FZQDsDirectory, second == Target::Txt ? FTXTsDirectory : FRTFsDirectory);
        }
    }

    const filedialog::Result chosen = filedialog::run(SaveDialog);
    if (!chosen.accepted || chosen.fileName.isEmpty())
        return;
    SaveDialog.fileName = chosen.fileName;
    SaveDialog.filterIndex = chosen.filterIndex;

    const bool secondChosen = second != Target::Zqd && chosen.filterIndex == 2;
    const bool toTxt = target == Target::Txt || (secondChosen && second == Target::Txt);
    const bool toRtf = !toTxt && (target == Target::Rtf || (secondChosen && second == Target::Rtf));
    const QString name =
        toTxt   ? chosen.fileName
        : toRtf ? WithDefaultExtension(chosen.fileName, QStringLiteral(".rtf"))
                : QFileInfo(WithDefaultExtension(chosen.fileName, QStringLiteral(".zqd")))
                      .absoluteFilePath();
    // Written over, the other document's file would be lost, and saving
    // that document later would write it back over this one.
    if (const TreeNode* other = FOpenFiles.otherNodeOfFile(name, node)) {
        ShowFileError(QStringLiteral("SAVE_ERROR"), name,
                      MsgShown(QStringLiteral("SAVE_OPENDOC")).arg(other->text()));
        return;
    }
    if (toTxt) {
        if (runs.isEmpty())
            runs = SelectRunsForExport();
        if (runs.isEmpty())
            return;
        ExportRunsToTxt(name, runs);
        return;
    }
    if (toRtf) {
        safefile::Failure failure;
        if (!safefile::write(name, HexTextBytes(doc.value(keys::ReportUser)), failure)) {
            ShowFileError(QStringLiteral("SAVE_ERROR"), name,
                          FileErrorCode(failure.savedErrno, name));
        }
        return;
    }

    if (!SaveCoded(doc, name))
        return;
    FOpenFiles.setPath(node, name);
    node->setImageIndex(3);
    node->setText(QFileInfo(name).fileName());
    TreeViewChange(TreeView->currentItem());
    UpdateCaption();
}

void TFormZQD640::MenuItemZapiszJakoTXTClick(QObject* sender) {
    MenuItemZapiszJakoClick(sender);
}
