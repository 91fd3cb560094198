// The main window's commands on the scanner's memory.
#include "link/ScannerCommands.h"

#include "core/LineBreaks.h"
#include "documents/MeasurementDocument.h"
#include "documents/SessionTreeView.h"
#include "link/MemoryCommands.h"
#include "link/ReplyFrame.h"
#include "link/ScannerLink.h"
#include "link/Tformfilename.h"
#include "link/Tformfolders.h"
#include "link/Tformlaczenie.h"
#include "link/Zqd640protocol.h"
#include "platform/CodePage.h"
#include "platform/MessageBoxes.h"
#include "platform/ModalDialogs.h"
#include "platform/WindowRelease.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

// The scanner's memory commands: each one confirms, or asks for a name or a
// folder, queues one FUN request and starts sending. The rules they follow
// are in MemoryCommands; here are the questions and the tree.

bool ScannerCommands::MemoryCommandsAvailable() const {
    // As the memory menu is enabled: the tree's keys reach the commands in
    // any state, and a request queued without an open scanner connection
    // would wait for the next connection and reach a scanner it was never
    // meant for.
    return FLink->PortConnected() && !FLink->ServiceMode() && !FConnectingWindow &&
           m_controls.MenuItemPolacz->isEnabled();
}

bool ScannerCommands::ConfirmMemoryFunction(const QString& key) {
    const QString text = UnescapeLineBreaks(Msg(key) + QStringLiteral("\r\n\r\n") +
                                            Msg(QStringLiteral("REQFUNCONT")));
    return msgbox::askBeforeLoss(m_host.LinkOwner(), Msg(QStringLiteral("WARNING")), text,
                                 msgbox::Icon::Warning);
}

void ScannerCommands::QueueMemoryFunction(const QString& frame) {
    // The connection may have ended while the user was asked.
    if (MemoryCommandsAvailable())
        FLink->QueueRequest(frame);
}

void ScannerCommands::MenuItem0x01Click() {
    if (!MemoryCommandsAvailable())
        return;
    FLink->BeginCommand();
    const QString ident = memory::EntryIdent(m_host.selectedNode(), m_host.scannerRoot());
    if (!ident.isEmpty() && ConfirmMemoryFunction(QStringLiteral("REQFUN01")))
        QueueMemoryFunction(BuildFunDelete(ident));
    FLink->WMSendNext();
}

void ScannerCommands::MenuItem0x02Click() {
    if (!MemoryCommandsAvailable())
        return;
    FLink->BeginCommand();
    if (ConfirmMemoryFunction(QStringLiteral("REQFUN02")))
        QueueMemoryFunction(BuildFunEraseMemory());
    FLink->WMSendNext();
}

void ScannerCommands::MenuItem0x03Click() {
    if (!m_controls.MenuItem0x03->isVisible() || !MemoryCommandsAvailable())
        return;
    FLink->BeginCommand();
    if (ConfirmMemoryFunction(QStringLiteral("REQFUN03")))
        QueueMemoryFunction(BuildFunTidyMemory());
    FLink->WMSendNext();
}

void ScannerCommands::MenuItem0x04Click() {
    if (!MemoryCommandsAvailable())
        return;
    FLink->BeginCommand();
    const SessionNode* entry = m_host.selectedNode();
    const QString ident = memory::EntryIdent(entry, m_host.scannerRoot());
    if (!ident.isEmpty()) {
        // The entry's own name is among them: an unchanged name is no rename.
        const QStringList names = memory::ChildNames(entry->parent());
        const OneUseWindow<TFormFileName> dialog(nullptr, m_host.LinkOwner(), &names);
        const QString oldName = trimAnsi(entry->name());
        dialog->setWindowTitle(oldName);
        dialog->LabelFileName->setText(Msg(memory::RenameLabelKey(entry->document())));
        dialog->EditFileName->setText(oldName);
        // The entry may be gone once the dialog has closed (the connection
        // can end meanwhile): only copies are used after it.
        if (modal::run(*dialog) == QDialog::Accepted && dialog)
            QueueMemoryFunction(BuildFunRename(ident, dialog->Name()));
    }
    FLink->WMSendNext();
}

void ScannerCommands::MenuItem0x05Click() {
    if (!MemoryCommandsAvailable())
        return;
    FLink->BeginCommand();
    const memory::DirectoryTarget target =
        memory::MakeDirectoryTarget(m_host.selectedNode(), m_host.scannerRoot());
    if (!target.ident.isEmpty()) {
        const OneUseWindow<TFormFileName> dialog(nullptr, m_host.LinkOwner(), &target.names);
        dialog->setWindowTitle(Msg(QStringLiteral("REQFUN05A")));
        dialog->LabelFileName->setText(Msg(QStringLiteral("REQFUN05B")));
        if (modal::run(*dialog) == QDialog::Accepted && dialog)
            QueueMemoryFunction(BuildFunMakeDir(target.ident, dialog->Name()));
    }
    FLink->WMSendNext();
}

void ScannerCommands::MenuItem0x06Click() {
    if (!m_controls.MenuItem0x06->isVisible() || !MemoryCommandsAvailable())
        return;
    FLink->BeginCommand();
    const SessionNode* file = m_host.selectedNode();
    const SessionNode* root = m_host.scannerRoot();
    const QString ident = memory::EntryIdent(file, root);
    const QString folder = ident.isEmpty() ? QString() : memory::FolderOf(file, root);
    if (!folder.isEmpty()) {
        const OneUseWindow<TFormFolders> dialog(
            nullptr, m_host.LinkOwner(), memory::IdentValue(ident), memory::IdentValue(folder));
        dialog->setWindowTitle(file->name());
        auto* top = new QTreeWidgetItem(dialog->TreeView, {root->name()});
        top->setData(0, memory::kFolderRole, quint32(0));
        CopyFolderTree(dialog->TreeView, top, root);
        dialog->TreeView->expandAll();
        if (modal::run(*dialog) == QDialog::Accepted && dialog && dialog->TreeView->currentItem())
            QueueMemoryFunction(BuildFunMove(ident, memory::IdentText(dialog->ChosenFolder())));
    }
    FLink->WMSendNext();
}

void ScannerCommands::CopyFolderTree(QTreeWidget* tree, QTreeWidgetItem* target,
                                     const SessionNode* source) {
    if (!target && tree)
        target = tree->invisibleRootItem();
    memory::CopyFolderTree(target, source);
}

void ScannerCommands::HandleFunReply(const ReplyFrame& reply) {
    const std::optional<ZqdCode::Status> result = reply.Status();
    if (result == ZqdCode::FUN_FAILED) {
        msgbox::show(m_host.LinkOwner(), Msg(QStringLiteral("INFORMATION")),
                     MsgShown(QStringLiteral("RESFUNFLG00")), msgbox::Icon::None);
        return;
    }
    if (result != ZqdCode::FUN_DONE)
        return;
    // The scanner's memory has changed: its branch is read again from the
    // root, the root selected meanwhile.
    if (SessionNode* root = m_host.scannerRoot(); root && root->childCount() > 0) {
        SessionTreeView& view = m_host.sessionView();
        view.collapse(root);
        if (view.current() != root)
            view.setCurrent(root);
        EmptyDeviceBranch();
    }
    SetStatusText(QString());
    FLink->QueueRequests(
        {BuildStatRequest(ZqdCode::STAT_SUB), BuildTreeCountRequest(ZqdCode::ROOT_IDENT)});
}

void ScannerCommands::RetranslateMemoryUse() {
    const SessionNode* root = m_host.scannerRoot();
    if (m_host.StatusText().isEmpty() || !root || !root->document())
        return;
    bool ok = false;
    memory::MemoryUse use;
    use.usedPercent = root->document()->value(QStringLiteral("USEDMEM")).toInt(&ok);
    if (ok)
        SetStatusText(memory::MemoryUseText(Msg(QStringLiteral("USEDMEM")), use));
}

void ScannerCommands::HandleStatReply(const ReplyFrame& reply) {
    memory::MemoryUse use;
    if (!memory::ReadMemoryUse(reply, use))
        return;
    SetStatusText(memory::MemoryUseText(Msg(QStringLiteral("USEDMEM")), use));
    if (const SessionNode* root = m_host.scannerRoot(); root && root->document())
        memory::WriteMemoryUse(*root->document(), use);
}
