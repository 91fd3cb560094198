// The document commands: open, save, close, import, properties, and the runs' text export.
#include "documents/DocumentCommands.h"

#include "core/Errorfromsystem.h"
#include "core/MessageTable.h"
#include "core/Myutils.h"
#include "core/ReadableFile.h"
#include "documents/DocumentKeys.h"
#include "documents/DocumentValues.h"
#include "documents/FileImport.h"
#include "documents/MeasurementDocument.h"
#include "documents/MeasurementFile.h"
#include "documents/PropertyEditorModel.h"
#include "documents/RecordType.h"
#include "documents/RunTextExport.h"
#include "documents/SaveAsRules.h"
#include "documents/SessionNode.h"
#include "documents/SessionTreeView.h"
#include "documents/Tformzqd640modify.h"
#include "platform/HexDigits.h"
#include "platform/MessageBoxes.h"
#include "platform/SafeFile.h"
#include "platform/WindowRelease.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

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

SessionNode* DocumentCommands::AddDocumentNode(const QString& path, const QString& caption,
                                               std::unique_ptr<MeasurementDocument> document) {
    if (!document)
        return nullptr;
    auto node = std::make_unique<SessionNode>(SessionNode::Kind::Document, caption);
    node->setDocument(std::move(document));
    return AddDocumentNode(path, std::move(node));
}

SessionNode* DocumentCommands::AddDocumentNode(const QString& path,
                                               std::unique_ptr<SessionNode> made) {
    if (!made || !made->document())
        return nullptr;
    made->setSaved(!path.isEmpty());
    SessionNode* added = m_host.session().append(std::move(made));
    FOpenFiles.add(path, added);
    m_host.sessionView().setCurrent(added);
    // Selecting an item that already was current sends no change of its own.
    if (m_host.selectedNode() != added)
        m_host.ShowCurrentNode();
    return added;
}

void DocumentCommands::DeleteNodeRecursive(SessionNode* node) {
    if (!node || !node->owner())
        return;
    while (node->childCount() > 0)
        DeleteNodeRecursive(node->child(node->childCount() - 1));
    const bool ours = node->session() == &m_host.session();
    if (ours) {
        node->takeDocument().reset();
        FOpenFiles.remove(node);
    }
    // Deleting the current item makes the tree pick another one and report
    // it; the callers refresh the selection themselves once they are done.
    const QSignalBlocker blocker(ours ? m_host.sessionView().tree() : nullptr);
    if (ours)
        m_host.ForgetNode(node);
    node->owner()->remove(node);
}

void DocumentCommands::UpdateCaption() {
    QString caption = m_host.baseCaption();
    const SessionNode* node = m_host.sessionView().current();
    if (node && !node->parent() && node != m_host.scannerRoot()) {
        const QString path = FOpenFiles.pathOf(node);
        const QString name = path.isEmpty() ? QString() : QFileInfo(path).fileName();
        if (!name.isEmpty() && !m_host.baseCaption().isEmpty())
            caption = name + QStringLiteral(" - ") + m_host.baseCaption();
        if (!node->saved())
            caption += QStringLiteral(" *");
    }
    QWidget* const window = m_host.DocumentsOwner();
    if (caption != window->windowTitle())
        window->setWindowTitle(caption);
}

bool DocumentCommands::IsNodeSaved(const SessionNode* node) const {
    if (!node)
        return true;
    for (int i = 0; i < node->childCount(); ++i) {
        if (!IsNodeSaved(node->child(i)))
            return false;
    }
    return !(node->document() && !node->saved());
}

bool DocumentCommands::HasUnsavedDocuments() const {
    const SessionNode& session = m_host.session();
    const SessionNode* root = m_host.scannerRoot();
    for (int i = 0; i < session.childCount(); ++i) {
        const SessionNode* top = session.child(i);
        if (top == root) {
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

void DocumentCommands::MenuItemZamknijClick() {
    if (FDocumentIoBusy)
        return;
    SessionNode* node = m_host.sessionView().current();
    if (!node || node == m_host.scannerRoot() || node->parent())
        return;
    if (!IsNodeSaved(node)) {
        const QString text = m_messages.MsgShown(QStringLiteral("CLOSE_INFO1")) +
                             QStringLiteral("\r\n") +
                             m_messages.MsgShown(QStringLiteral("CLOSE_INFO2"));
        if (!msgbox::askBeforeLoss(m_host.DocumentsOwner(),
                                   m_messages.Msg(QStringLiteral("QUESTION")), text))
            return;
    }
    DeleteNodeRecursive(node);
    m_host.ShowCurrentNode();
}

void DocumentCommands::ShowFileError(const QString& key, const QString& path, const QString& why,
                                     QWidget* owner) {
    msgbox::show(owner ? owner : m_host.DocumentsOwner(), m_messages.Msg(QStringLiteral("ERROR")),
                 FileErrorText(m_messages.MsgShown(key), path, why), msgbox::Icon::Error);
}

void DocumentCommands::ShowFileError(const QString& key, const QString& path, int errorCode,
                                     QWidget* owner) {
    ShowFileError(key, path, m_messages.SystemReason(errorCode), owner);
}

namespace {

// What reading a file came to: the document, or why there is none.
struct FileRead {
    // The file could not be read; `savedErrno` is the system's code, read
    // right after the call that failed, or kNotRegularFile.
    bool failed = false;
    int savedErrno = 0;
    MeasurementFile::ReadResult result;
};

FileRead readDocumentFile(const QString& path, const std::function<void(int)>& progress) {
    FileRead read;
    QFile file(path);
    if (const int code = OpenRegularFile(file); code != 0) {
        read.failed = true;
        read.savedErrno = code;
        return read;
    }
    if (!MeasurementFile::withinLimits(file.size())) {
        read.result.tooLarge = true;
        return read;
    }
    MeasurementFile::FileBytes bytes(file.size());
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

void DocumentCommands::MenuItemOtworzClick() {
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
        m_host.SetProgress(1);
        m_host.progressBar()->repaint();
        QEventLoop loop;
        QTimer bar;
        QObject::connect(&bar, &QTimer::timeout, m_host.DocumentsOwner(),
                         [this, &percent] { m_host.SetProgress(qMax(1, percent.load())); });
        bar.start(static_cast<int>(kReadProgressPaintMs));
        std::thread reader([&] {
            read = readDocumentFile(path, [&percent](int p) { percent = p; });
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        reader.join();
    }
    m_host.SetProgress(0);
    if (read.failed) {
        refuseFailure(read.savedErrno);
        return;
    }
    MeasurementFile::ReadResult& result = read.result;
    if (result.tooLarge) {
        const MeasurementFile::Limits limits;
        const QLocale numbers = Myutils::RegionalSettings();
        refuse(m_messages.MsgShown(QStringLiteral("OPEN_TOOLARGE"))
                   .arg(numbers.toString(limits.lines), numbers.toString(limits.characters)));
        return;
    }
    if (!result.ok) {
        refuse(MeasurementFile::Describe(
            result.problem, [this](const QString& key) { return m_messages.MsgShown(key); }));
        return;
    }

    if (!AddDocumentNode(path, QFileInfo(path).fileName(),
                         std::make_unique<MeasurementDocument>(std::move(result.document))))
        return;
    // Such lines are not in the document; saving it again would lose them
    // in the file too, so the user hears of it now.
    if (result.droppedLines > 0) {
        msgbox::show(m_host.DocumentsOwner(), m_messages.Msg(QStringLiteral("WARNING")),
                     path + QStringLiteral("\r\n") +
                         m_messages.MsgShown(QStringLiteral("OPEN_LINESDROPPED")) +
                         QStringLiteral(": ") + QString::number(result.droppedLines),
                     msgbox::Icon::Warning);
    }
}

bool DocumentCommands::SaveCoded(const MeasurementDocument& document, const QString& path) {
    QWidget* const window = m_host.DocumentsOwner();
    auto* hold = dynamic_cast<ProgressHold*>(window->findChild<QTimer*>(
        QString::fromLatin1(kProgressHoldTimer), Qt::FindDirectChildrenOnly));
    if (!hold)
        hold = new ProgressHold(window, [this] { m_host.SetProgress(0); });
    hold->stop();

    // Nothing runs between the steps of a save, so the bar is painted as it
    // moves rather than when the save is over.
    int shown = -1;
    const auto progress = [this, &shown](int percent) {
        if (percent == shown)
            return;
        shown = percent;
        m_host.SetProgress(percent);
        m_host.progressBar()->repaint();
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

SessionNode* DocumentCommands::ShownDocumentNode() const {
    SessionNode* node = m_host.sessionView().current();
    return node && node == m_host.shownNode() && node->document() ? node : nullptr;
}

void DocumentCommands::MenuItemZapiszClick() {
    if (FDocumentIoBusy)
        return;
    SessionNode* node = ShownDocumentNode();
    if (!node)
        return;
    SessionNode& opened = *node;
    if (!FOpenFiles.contains(&opened))
        return;
    const QString path = FOpenFiles.pathOf(&opened);
    if (path.isEmpty()) {
        MenuItemZapiszJakoClick();
        return;
    }
    const DocumentIoScope busy(FDocumentIoBusy);
    if (!SaveCoded(*node->document(), path))
        return;
    opened.setSaved(true);
    m_host.ShowCurrentNode();
    UpdateCaption();
}

void DocumentCommands::MenuItemZapiszJakoClick(SaveTarget target) {
    if (FDocumentIoBusy)
        return;
    SessionNode* node = ShownDocumentNode();
    if (!node)
        return;
    SessionNode& opened = *node;
    if (!FOpenFiles.contains(&opened))
        return;
    const DocumentIoScope busy(FDocumentIoBusy);

    using Target = SaveTarget;

    // The dialog's own filter comes back on every way out.
    struct Restore {
        DocumentCommands* commands;
        QString filter;
        ~Restore() { commands->SaveDialog.filter = filter; }
    } restore{this, SaveDialog.filter};
    SaveDialog.filterIndex = 1;
    SaveDialog.initialDir.clear();

    const MeasurementDocument& doc = *node->document();
    const bool saved = opened.saved();
    const QString txtFilter =
        m_messages.Msg(QStringLiteral("FILEFILTERTXT")) + QStringLiteral(" (*.txt)|*.txt");
    const QString rtfFilter =
        m_messages.Msg(QStringLiteral("FILEFILTERRTF")) + QStringLiteral(" (*.rtf)|*.rtf");
    Target second = Target::Zqd;
    QList<int> runs;
    switch (target) {
    case Target::Txt:
        SaveDialog.filter = txtFilter;
        SaveDialog.initialDir = m_host.DocumentDirectory(DocumentFolder::Txt);
        runs = SelectRunsForExport();
        if (runs.isEmpty())
            return;
        break;
    case Target::Rtf:
        SaveDialog.filter = rtfFilter;
        SaveDialog.initialDir = m_host.DocumentDirectory(DocumentFolder::Rtf);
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

    SaveDialog.fileName = m_messages.Msg(QStringLiteral("NONAME"));
    if (target == Target::Zqd) {
        if (second == Target::Zqd) {
            SaveDialog.fileName += QStringLiteral(".zqd");
            SaveDialog.initialDir = m_host.DocumentDirectory(DocumentFolder::Zqd);
        } else {
            SaveDialog.initialDir = CommonDirectory(
                m_host.DocumentDirectory(DocumentFolder::Zqd),
                second == Target::Txt ? m_host.DocumentDirectory(DocumentFolder::Txt)
                                      : m_host.DocumentDirectory(DocumentFolder::Rtf));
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
    if (const SessionNode* other = FOpenFiles.otherNodeOfFile(name, &opened)) {
        ShowFileError(QStringLiteral("SAVE_ERROR"), name,
                      m_messages.MsgShown(QStringLiteral("SAVE_OPENDOC")).arg(other->name()));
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
    FOpenFiles.setPath(&opened, name);
    opened.setSaved(true);
    opened.setName(QFileInfo(name).fileName());
    m_host.ShowCurrentNode();
    UpdateCaption();
}

void DocumentCommands::MenuItemZapiszJakoTXTClick() {
    MenuItemZapiszJakoClick(SaveTarget::Txt);
}

namespace {
constexpr qint64 kImportProgressMs = 150;
} // namespace

DocumentCommands::DocumentCommands(DocumentsHost& host, const MessageReader& messages)
    : m_host(host), m_messages(messages) {
    FImportProgressTimer.setSingleShot(true);
    QObject::connect(&FImportProgressTimer, &QTimer::timeout,
                     [this] { ShowPendingImportProgress(); });
}

// Import of a scanner file, chunk by chunk, into a new document. The chunks
// wait in the scanner entry's document; each reply queues the request for
// the next chunk, and the request path sends it once this handler returns.

// The progress bar paints itself at once when its value changes; for every
// chunk that would cost the import more than the chunk's own handling. It
// moves a few times a second, to the latest value; -1 ends the showing.
// Even then it is painted once this reply's handling has returned, that is
// while the next chunk's request is on the line rather than before it goes.
void DocumentCommands::ShowImportProgress(int percent) {
    if (percent < 0) {
        FImportProgressTimer.stop();
        FImportProgressPending = -1;
        FImportProgressOnBar = false;
        return;
    }
    const bool scheduled = FImportProgressPending >= 0;
    FImportProgressPending = percent;
    if (scheduled)
        return;
    const qint64 wait = FImportProgressShown.isValid()
                            ? qMax<qint64>(0, kImportProgressMs - FImportProgressShown.elapsed())
                            : 0;
    // A value due now shows over whatever the bar holds; one held back
    // shows only over the value shown last.
    if (wait == 0)
        FImportProgressShownValue = m_host.progressBar()->value();
    FImportProgressTimer.start(int(wait));
}

void DocumentCommands::ShowPendingImportProgress() {
    // Nothing to show once the import has ended, or when the bar was
    // set otherwise since (the end of the connection hides it).
    const int pending = FImportProgressPending;
    FImportProgressPending = -1;
    if (pending < 0 || m_host.progressBar()->value() != FImportProgressShownValue)
        return;
    m_host.SetProgress(pending);
    FImportProgressOnBar = true;
    FImportProgressShownValue = pending;
    FImportProgressShown.start();
}

void DocumentCommands::MenuItemImportujClick() {
    QString import;
    if (SessionNode* selected = m_host.selectedNode(); selected && selected->document()) {
        MeasurementDocument& entry = *selected->document();
        const QString ident = entry.value(keys::Ident);
        bool ok = false;
        int chunks = entry.value(keys::Chunks).toInt(&ok);
        if (!ok)
            chunks = 0;
        if (!ident.isEmpty() && chunks != 0) {
            FileImport::DeleteChunkLines(entry);
            import = ident;
        }
    }
    m_host.ImportScannerFile(import);
}

void DocumentCommands::EndImportProgress() {
    // An import whose chain ended without its last chunk (a reply that never
    // came, neither kept nor ended on) leaves no progress behind; a bar that
    // shows something else (a save's) is left alone.
    if (FImportProgressOnBar)
        m_host.SetProgress(0);
    ShowImportProgress(-1);
}

void DocumentCommands::MarkIncomplete(SessionNode& node) {
    node.setIncomplete(m_messages.Msg(QStringLiteral("IMPORT_INCOMPLETE_MARK")),
                       m_messages.MsgShown(QStringLiteral("IMPORT_INCOMPLETE")));
}

void DocumentCommands::ShowIncompleteMarks() {
    SessionNode& session = m_host.session();
    for (int i = 0; i < session.childCount(); ++i) {
        SessionNode* node = session.child(i);
        if (node->incomplete())
            MarkIncomplete(*node);
    }
}

SessionNode* DocumentCommands::TakeFileChunk(const QString& ident, int progress,
                                             const QString& data) {
    if (ident.isEmpty())
        return nullptr;
    SessionNode* node = m_host.FindDeviceNode(ident);
    if (!node || !node->document())
        return nullptr;
    MeasurementDocument& entry = *node->document();

    // The chunk that was on its way when the user aborted still comes in;
    // the import has ended, and so has its progress.
    ShowImportProgress(data.isEmpty() || m_host.ImportAborted() ? -1 : progress * 100 / 255);

    const int last = FileImport::LastChunkNumber(entry);
    m_host.ImportChunkReceived(ident, last, data);
    if (!data.isEmpty()) {
        entry.add(QString::number(last + 1) + QLatin1Char('=') + data);
        return nullptr;
    }

    m_host.SetProgress(0);
    // The bar paints itself with every value; a small file would spend more
    // time painting its join and decoding than doing them. So the bar shows
    // only once they have lasted long enough for anyone to see it, and then
    // a few times a second; it goes when the document is there.
    QElapsedTimer painted;
    painted.start();
    const auto showProgress = [this, &painted](int p) {
        if (painted.elapsed() < kImportProgressMs)
            return;
        m_host.SetProgress(p);
        painted.start();
    };
    const QString file = FileImport::JoinChunks(entry, last, showProgress);
    std::unique_ptr<MeasurementDocument> doc = FileImport::AssembleHead(
        m_host.scannerRoot() ? m_host.scannerRoot()->document() : nullptr, entry);
    // The property editor may run its own event loop while an inspection
    // record is decoded; nothing of the entry is used after the decoding.
    const QString caption = node->name() + QStringLiteral(".zqd");
    FileImport::DecodeSteps steps;
    steps.progress = showProgress;
    steps.manualChecks = [this](MeasurementDocument& d) { ModifyImportedDocument(d); };
    SessionNode* added = nullptr;
    if (FileImport::DecodeRecord(file, *doc, entry, steps))
        added = AddDocumentNode(QString(), caption, std::move(doc));
    m_host.SetProgress(0);
    return added;
}

// The text export of recorded runs: the user picks runs of the shown
// document, and the chosen ones are written side by side into a text file.

namespace {

const MeasurementDocument* shownDocument(const SessionNode* shown) {
    return shown ? shown->document() : nullptr;
}

} // namespace

void DocumentCommands::MenuItemRaportZapiszClick() {
    MenuItemZapiszJakoClick(SaveTarget::Rtf);
}

QList<int> DocumentCommands::SelectRunsForExport() {
    return m_host.SelectRunsForExport(shownDocument(m_host.shownNode()));
}

void DocumentCommands::ExportRunsToTxt(const QString& fileName, const QList<int>& runs) {
    const MeasurementDocument* doc = shownDocument(m_host.shownNode());
    if (!doc)
        return;
    if (RecordTypeOf(*doc) != RecordType::Run) {
        msgbox::show(m_host.DocumentsOwner(), m_messages.Msg(QStringLiteral("INFORMATION")),
                     m_messages.MsgShown(QStringLiteral("EXPORTTXTINFO")),
                     msgbox::Icon::Information);
        return;
    }
    if (ReadInteger(doc->value(keys::RunCount), 0) <= 0)
        return;

    const std::vector<int> chosen(runs.cbegin(), runs.cend());
    const QByteArray bytes =
        RunTextExportBytes(BuildRunTextExport(*doc, chosen, m_messages.Msg(QStringLiteral("TIME")),
                                              m_messages.Msg(QStringLiteral("VALUE"))));
    safefile::Failure failure;
    if (!safefile::write(fileName, bytes, failure)) {
        ShowFileError(QStringLiteral("SAVE_ERROR"), fileName,
                      FileErrorCode(failure.savedErrno, fileName));
    }
}

// The property editor's driver: manual MIL checks after an import, vehicle
// and diagnostician data and remarks of any open document.

namespace {

// The editor window for one use; it goes, and the global with it, however
// the use ends.
using ModifyWindow = OneUseWindow<TFormZQD640Modify>;

} // namespace

void DocumentCommands::MenuItemModyfikujClick() {
    SessionNode* node = ShownDocumentNode();
    if (!node || !m_messages.table())
        return;
    MeasurementDocument& doc = *node->document();

    const ModifyWindow window(&FormZQD640Modify, m_host.DocumentsOwner(), false);
    window->setWindowTitle(node->name());
    const QStringList keys =
        AddPropertyRows(window->rows(), *m_host.treeViewData(), doc, *m_messages.table());
    if (window->rows().rowCount() == 0)
        return;
    if (window->ShowModal() != TFormZQD640Modify::ResultOk || !window)
        return;
    if (!ApplyPropertyChanges(window->rows(), keys, doc))
        return;

    // The view shows the document anew, and the node is marked modified.
    m_host.ShowEditedDocument(*node);
}

void DocumentCommands::ModifyImportedDocument(MeasurementDocument& document) {
    if (!m_messages.table())
        return;
    // The file has come whole: nothing is exchanged while the editor is up,
    // and the busy window must not stand under it as if something were.
    m_host.CloseBusy();
    const ModifyWindow window(&FormZQD640Modify, m_host.DocumentsOwner(), true);
    window->setWindowTitle(m_messages.Msg(QStringLiteral("MANUAL")));
    if (AddManualCheckRows(window->rows(), document, *m_messages.table()) == 0)
        return;
    if (window->ShowModal() != TFormZQD640Modify::ResultOk || !window)
        return;
    // The document is not in the tree yet: nothing to mark or show.
    ApplyManualChecks(window->rows(), document, *m_messages.table());
}
