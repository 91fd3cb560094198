// The scanner's replies, any of them in any order, go through the program's
// own reply handling: the scanner's directory tree, the identification
// blocks and an import built from file chunks. Nothing may crash, every
// request the program queues must be a well-formed frame, and every entry
// of the scanner's tree must keep its address.
//
// Input: records of a flag byte, a length byte and that many bytes of a
// reply. The reply answers the request at the head of the queue (START
// while nothing is queued), or, with flag bit 1, comes while the line is
// idle. Flag bit 0 answers the questions it raises with Yes; bit 2 selects
// the first importable entry and starts its import before the reply.
#include "FuzzCheck.h"
#include "app/Tformzqd640.h"
#include "documents/MeasurementDocument.h"
#include "documents/TreeNode.h"
#include "link/ScannerLink.h"
#include "link/Zqd640protocol.h"
#include "platform/Environment.h"
#include "platform/Hexascii.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

bool g_yes = false;

TFormZQD640* g_window = nullptr;

TFormZQD640& window() {
    if (!g_window) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        static int argc = 1;
        static char name[] = "fuzz_link_dispatch";
        static char* argv[] = {name, nullptr};
        // Replayed as a test, the test's application is there already.
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
        static QTemporaryDir settings;
        QSettings::setDefaultFormat(QSettings::IniFormat);
        for (auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(QSettings::IniFormat, scope, settings.path());
        // The window's own environment answers its questions, whichever
        // application it runs in.
        auto environment = std::make_shared<Environment>();
        environment->dialogs = [](QDialog&) { return 0; };
        environment->boxes = [](const msgbox::Request& r) {
            if (r.buttons == msgbox::Buttons::Ok)
                return msgbox::Result::Ok;
            return g_yes ? msgbox::Result::Yes : msgbox::Result::No;
        };
        g_window = new TFormZQD640(QStringList{"zqd640"}, environment);
        qAddPostRoutine([] {
            delete g_window;
            g_window = nullptr;
        });
    }
    return *g_window;
}

void forEachEntry(TreeNode* node, const std::function<void(TreeNode*)>& fn) {
    for (int i = 0; i < node->childCount(); ++i) {
        TreeNode* child = node->childNode(i);
        fn(child);
        forEachEntry(child, fn);
    }
}

TreeNode* firstImportable(TreeNode* root) {
    TreeNode* found = nullptr;
    forEachEntry(root, [&found](TreeNode* n) {
        if (!found && n->document() && n->document()->value(QStringLiteral("CHUNKS")).toInt() > 0)
            found = n;
    });
    return found;
}

// What the program's event loop does between two replies: queued calls,
// timers that are due, windows released for deletion.
void runPendingEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Back to a connection's start: nothing queued, no scanner entries, no
// imported documents. Made at the end of every input, so that an input
// leaves nothing of its own behind (libFuzzer runs an input again, and
// looks for leaks, when it ends with more allocated than freed).
void reset(TFormZQD640& w) {
    w.link().Shutdown();
    w.scannerCommands().EmptyDeviceBranch();
    SessionNode& session = w.session();
    for (int i = session.childCount() - 1; i >= 0; --i) {
        if (session.child(i) != &w.deviceRoot()->sessionNode())
            w.documentCommands().DeleteNodeRecursive(session.child(i));
    }
    // A fresh document rather than an emptied one: emptied, it keeps the
    // room its lines took, as the status bar keeps the last memory use, and
    // an input that ends holding more than it found costs libFuzzer a
    // search of the whole heap for leaks.
    *w.deviceRoot()->document() = MeasurementDocument();
    w.scannerCommands().SetLinkStatusText(QString());
    // The data view shows the root as it is now, not the rows of the input:
    // the rows it showed of the root during the input are dropped first.
    w.TreeViewDataChange(nullptr);
    w.treeView()->setCurrentItem(w.deviceRoot());
    w.TreeViewChange(w.deviceRoot());
    runPendingEvents();
    // A shown window lays its tree out when the event loop runs, and lets
    // go of the expanded rows that are gone then; this one is never shown
    // (it would be painted after every reply). The timers the layout starts
    // run at once.
    w.treeView()->doItemsLayout();
    runPendingEvents();
}

} // namespace

// The system's font library keeps a few bytes it never frees; that is no
// leak of the program's (the tests' suppressions say the same).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libdbus\n";
}

// The window and what it loads on first use (fonts, icons) are made once,
// before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    window();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFormZQD640& w = window();
    ScannerLink& link = w.link();
    std::size_t at = 0;
    int records = 0;
    while (at + 2 <= size && records++ < 64) {
        const std::uint8_t flags = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const QByteArray reply(reinterpret_cast<const char*>(data + at + 2),
                               static_cast<qsizetype>(length));
        at += 2 + length;
        g_yes = flags & 1;
        if (flags & 4) {
            if (TreeNode* entry = firstImportable(w.deviceRoot())) {
                w.treeView()->setCurrentItem(entry);
                w.documentCommands().MenuItemImportujClick();
            }
        }
        QString request;
        if (!(flags & 2))
            request = link.QueueEmpty() ? link.StartRequest() : link.QueuedRequests().first();
        link.HandleReply(request, BytesToHex(reply));
        runPendingEvents();

        for (const QString& queued : link.QueuedRequests())
            check(VerifyFrame(queued));
        forEachEntry(w.deviceRoot(), [](TreeNode* n) {
            check(n->document() != nullptr);
            check(n->document()->value(QStringLiteral("IDENT")).size() == 8);
        });
    }
    reset(w);
    return 0;
}
