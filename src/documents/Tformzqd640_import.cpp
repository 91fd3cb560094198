// The main window's import of a scanner file into a new document.
#include "app/Tformzqd640.h"

#include "documents/DocumentKeys.h"
#include "documents/FileImport.h"
#include "documents/MeasurementDocument.h"
#include "documents/TreeNode.h"
#include "link/ScannerLink.h"
#include "link/Zqd640protocol.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

namespace {
constexpr qint64 kImportProgressMs = 150;
} // namespace

// Import of a scanner file, chunk by chunk, into a new document. The chunks
// wait in the scanner entry's document; each reply queues the request for
// the next chunk, and the request path sends it once this handler returns.

// The progress bar paints itself at once when its value changes; for every
// chunk that would cost the import more than the chunk's own handling. It
// moves a few times a second, to the latest value; -1 ends the showing.
// Even then it is painted once this reply's handling has returned, that is
// while the next chunk's request is on the line rather than before it goes.
void TFormZQD640::ShowImportProgress(int percent) {
    if (percent < 0) {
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
        FImportProgressShownValue = ProgressBar->value();
    QTimer::singleShot(wait, this, [this] {
        // Nothing to show once the import has ended, or when the bar was
        // set otherwise since (the end of the connection hides it).
        const int pending = FImportProgressPending;
        FImportProgressPending = -1;
        if (pending < 0 || ProgressBar->value() != FImportProgressShownValue)
            return;
        SetProgress(pending);
        FImportProgressOnBar = true;
        FImportProgressShownValue = pending;
        FImportProgressShown.start();
    });
}

void TFormZQD640::MenuItemImportujClick() {
    FScanner.link().BeginCommand();
    if (FSelectedNode && FSelectedNode->document()) {
        MeasurementDocument& entry = *FSelectedNode->document();
        const QString ident = entry.value(keys::Ident);
        bool ok = false;
        int chunks = entry.value(keys::Chunks).toInt(&ok);
        if (!ok)
            chunks = 0;
        if (!ident.isEmpty() && chunks != 0) {
            FileImport::DeleteChunkLines(entry);
            FScanner.link().BeginImport(ident);
        }
    }
    FScanner.link().WMSendNext();
}

void TFormZQD640::ReceiveFileChunk(const QString& reply) {
    TakeFileChunk(reply);
}

void TFormZQD640::KeepPartialFile(const QString& endOfFile) {
    // Said before the document is put together (the property editor may
    // come up on it meanwhile), so that no part of it is taken for whole.
    FScanner.LinkAsk(LinkUi::BoxOwner::Main, Msg(QStringLiteral("WARNING")),
                     MsgShown(QStringLiteral("IMPORT_INCOMPLETE")), msgbox::Icon::Warning,
                     msgbox::Buttons::Ok);
    if (TreeNode* node = TakeFileChunk(endOfFile))
        node->setIncomplete(Msg(QStringLiteral("IMPORT_INCOMPLETE_MARK")),
                            MsgShown(QStringLiteral("IMPORT_INCOMPLETE")));
}

void TFormZQD640::ShowIncompleteMarks() {
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i) {
        TreeNode* node = asNode(TreeView->topLevelItem(i));
        if (node && node->incomplete())
            node->setIncomplete(Msg(QStringLiteral("IMPORT_INCOMPLETE_MARK")),
                                MsgShown(QStringLiteral("IMPORT_INCOMPLETE")));
    }
}

TreeNode* TFormZQD640::TakeFileChunk(const QString& reply) {
    if (FScanner.link().ServiceMode())
        return nullptr;
    if (FileReplySubCode(reply) != QLatin1String("00"))
        return nullptr;
    const QString ident = FileReplyIdent(reply);
    if (ident.isEmpty())
        return nullptr;
    TreeNode* node = FScanner.FindDeviceNode(ident);
    if (!node || !node->document())
        return nullptr;
    MeasurementDocument& entry = *node->document();

    int progress = 0;
    int secondByte = 0;
    QString data;
    ParseFileChunk(reply, progress, secondByte, data);
    // The chunk that was on its way when the user aborted still comes in;
    // the import has ended, and so has its progress.
    ShowImportProgress(data.isEmpty() || FScanner.link().Aborted() ? -1 : progress * 100 / 255);

    const int last = FileImport::LastChunkNumber(entry);
    FScanner.link().ImportChunkReceived(ident, last, data);
    if (!data.isEmpty()) {
        entry.add(QString::number(last + 1) + QLatin1Char('=') + data);
        return nullptr;
    }

    SetProgress(0);
    // The bar paints itself with every value; a small file would spend more
    // time painting its join and decoding than doing them. So the bar shows
    // only once they have lasted long enough for anyone to see it, and then
    // a few times a second; it goes when the document is there.
    QElapsedTimer painted;
    painted.start();
    const auto showProgress = [this, &painted](int p) {
        if (painted.elapsed() < kImportProgressMs)
            return;
        SetProgress(p);
        painted.start();
    };
    const QString file = FileImport::JoinChunks(entry, last, showProgress);
    std::unique_ptr<MeasurementDocument> doc =
        FileImport::AssembleHead(FDeviceRoot ? FDeviceRoot->document() : nullptr, entry);
    // The property editor may run its own event loop while an inspection
    // record is decoded; nothing of the entry is used after the decoding.
    const QString caption = node->text() + QStringLiteral(".zqd");
    FileImport::DecodeSteps steps;
    steps.progress = showProgress;
    steps.manualChecks = [this](MeasurementDocument& d) { ModifyImportedDocument(d); };
    TreeNode* added = nullptr;
    if (FileImport::DecodeRecord(file, *doc, entry, steps))
        added = AddDocumentNode(QString(), caption, std::move(doc));
    SetProgress(0);
    return added;
}
