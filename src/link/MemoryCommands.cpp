// The rules of the commands that manage the scanner's memory, apart from their windows.
#include "link/MemoryCommands.h"

#include "documents/DocumentKeys.h"
#include "documents/MeasurementDocument.h"
#include "documents/RecordType.h"
#include "documents/SessionNode.h"
#include "link/ReplyFrame.h"
#include "link/Zqd640protocol.h"
#include "platform/CodePage.h"

namespace memory {

namespace {

const QString kUsedMemory = QStringLiteral("USEDMEM");
const QString kTidyMemory = QStringLiteral("OPTYMIZEMEM");

bool isDirectory(const SessionNode* node) {
    return node && node->document() && RecordTypeOf(*node->document()) == RecordType::Directory;
}

bool inBranch(const SessionNode* node, const SessionNode* deviceRoot) {
    while (node && node != deviceRoot)
        node = node->parent();
    return node && node == deviceRoot;
}

// The IDENT of a directory node, the root standing for "00000000" when its
// document records none.
QString directoryIdent(const SessionNode* directory, const SessionNode* deviceRoot) {
    const QString ident = IdentOf(directory);
    if (ident.isEmpty() && directory && directory == deviceRoot)
        return ZqdCode::ROOT_IDENT;
    return ident;
}

// A value is replaced where its key stands; a new key goes in front.
void putInFront(MeasurementDocument& document, const QString& key, const QString& value) {
    if (document.hasKey(key))
        document.setValue(key, value);
    else
        document.insert(0, key + QLatin1Char('=') + value);
}

} // namespace

bool NameCharactersAllowed(const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 32)
            return false;
        // An unmappable character comes back as '?', which is itself allowed.
        if (ch != QLatin1Char('?') && codepage::fromChar(ch) == '?')
            return false;
    }
    return true;
}

bool NameAcceptable(const QString& name, const QStringList* taken) {
    // The characters are those sent, not their lower case: a character the
    // scanner lacks may have one it holds (the Kelvin sign's is 'k').
    const QString trimmed = trimAnsi(name);
    if (trimmed.isEmpty() || !NameCharactersAllowed(trimmed))
        return false;
    const QString wanted = trimmed.toLower();
    if (!taken)
        return true;
    for (const QString& other : *taken) {
        if (trimAnsi(other).toLower() == wanted)
            return false;
    }
    return true;
}

QStringList ChildNames(const SessionNode* node) {
    QStringList names;
    if (!node)
        return names;
    for (int i = 0; i < node->childCount(); ++i)
        names.append(node->child(i)->name());
    return names;
}

QString IdentOf(const SessionNode* node) {
    return node && node->document() ? node->document()->value(keys::Ident) : QString();
}

QString EntryIdent(const SessionNode* node, const SessionNode* deviceRoot) {
    if (!node || node == deviceRoot || !inBranch(node, deviceRoot))
        return QString();
    return IdentOf(node);
}

QString RenameLabelKey(const MeasurementDocument* document) {
    bool number = false;
    const int type = document ? document->value(keys::Type).toInt(&number) : -1;
    if (!number || type == -1)
        return QStringLiteral("REQFUN04A");
    return type == 0 ? QStringLiteral("REQFUN04B") : QStringLiteral("REQFUN04C");
}

DirectoryTarget MakeDirectoryTarget(const SessionNode* selected, const SessionNode* deviceRoot) {
    if (!selected || !inBranch(selected, deviceRoot))
        return {};
    const SessionNode* directory = selected;
    if (!isDirectory(selected)) {
        directory = selected->parent();
        if (!directory)
            directory = deviceRoot;
    }
    DirectoryTarget target;
    target.ident = directoryIdent(directory, deviceRoot);
    // The directory's own entries are the names a new one may not repeat,
    // whichever node was selected to reach it.
    target.names = ChildNames(directory);
    return target;
}

QString FolderOf(const SessionNode* entry, const SessionNode* deviceRoot) {
    if (!entry)
        return QString();
    return directoryIdent(entry->parent(), deviceRoot);
}

quint32 IdentValue(const QString& ident) {
    bool ok = false;
    const quint32 value = ident.toUInt(&ok, 16);
    return ok ? value : 0;
}

QString IdentText(quint32 value) {
    return QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

bool IsFolder(const SessionNode* node) {
    return isDirectory(node) && !IdentOf(node).isEmpty();
}

bool ReadMemoryUse(const ReplyFrame& reply, MemoryUse& use) {
    if (reply.SubCode() != ZqdCode::STAT_SUB)
        return false;
    use.usedPercent = reply.UsedPercent();
    use.tidyRecommended = reply.TidyFlag();
    return true;
}

QString MemoryUseText(const QString& label, const MemoryUse& use) {
    return label + QStringLiteral(": ") + QString::number(use.usedPercent) + QLatin1Char('%');
}

void WriteMemoryUse(MeasurementDocument& rootDocument, const MemoryUse& use) {
    putInFront(rootDocument, kUsedMemory, QString::number(use.usedPercent));
    putInFront(rootDocument, kTidyMemory,
               use.tidyRecommended ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace memory
