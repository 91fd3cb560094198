#pragma once

#include "documents/SessionNode.h"

#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>

class MeasurementDocument;
class ReplyFrame;

// The rules of the commands that manage the scanner's memory (delete,
// erase, tidy, rename, make a directory, move), apart from the windows that
// ask the user. Every scanner entry is a node whose document holds its
// IDENT, its TYPE (0 for a directory) and its name; the scanner's root
// stands for IDENT "00000000".
namespace memory {

// The longest name the scanner keeps.
constexpr int kMaxNameLength = 24;

// Whether every character of the text can be written into one of the
// scanner's names: a character of the scanner's code page, and no control
// character.
bool NameCharactersAllowed(const QString& text);

// Whether a typed name may be given: not empty once trimmed, every
// character allowed, and unlike each of the taken names, both trimmed and
// compared in lower case. Without a list only the first two count.
bool NameAcceptable(const QString& name, const QStringList* taken);

// The names of a node's children, in order.
QStringList ChildNames(const SessionNode* node);

// The entry's IDENT; "" when it has no document or none is recorded.
QString IdentOf(const SessionNode* node);
// The same for an entry of the scanner's branch only (below its root); ""
// for any other node, so that nothing else is ever named to the scanner.
QString EntryIdent(const SessionNode* node, const SessionNode* deviceRoot);

// The message key of the rename dialog's label: a directory, a file, or an
// entry whose TYPE is missing or no number.
QString RenameLabelKey(const MeasurementDocument* document);

// Where a new directory goes: the IDENT of the directory ("" when there is
// none) and the names it already holds, which the new one may not repeat.
struct DirectoryTarget {
    QString ident;
    QStringList names;
};

// A selected directory receives the new directory; a selected file's
// directory does, and so does the root when the root itself is selected.
// Nothing outside the scanner's branch is a target.
DirectoryTarget MakeDirectoryTarget(const SessionNode* selected, const SessionNode* deviceRoot);

// The folder a selected entry lies in: its parent's IDENT, "00000000" for
// the scanner's root, "" when there is none.
QString FolderOf(const SessionNode* entry, const SessionNode* deviceRoot);

// An IDENT read as a number, 0 when it is no hexadecimal number; and back,
// as 8 upper-case hexadecimal digits.
quint32 IdentValue(const QString& ident);
QString IdentText(quint32 value);

// The data role of the folder picker's nodes: the folder's IDENT as a number.
constexpr int kFolderRole = Qt::UserRole;

// Whether the node is a folder a file can be moved into: a directory of the
// scanner's memory that has an IDENT.
bool IsFolder(const SessionNode* node);

// Copies the directories below the source node (not its files) under the
// target, with their names and their IDENTs as numbers, recursively. The
// target is an item of a tree made as the folder picker's are (QTreeWidgetItem):
// an item is made under its parent with its texts and takes data by role.
template <class Item> void CopyFolderTree(Item* target, const SessionNode* source) {
    if (!target || !source)
        return;
    for (int i = 0; i < source->childCount(); ++i) {
        const SessionNode* child = source->child(i);
        if (!IsFolder(child))
            continue;
        auto* folder = new Item(target, QStringList{child->name()});
        folder->setData(0, kFolderRole, IdentValue(IdentOf(child)));
        CopyFolderTree(folder, child);
    }
}

// What a STAT reply says of the memory: the percentage used and whether
// the scanner recommends tidying it.
struct MemoryUse {
    int usedPercent = 0;
    bool tidyRecommended = false;
};

// false for a reply of another sub-code, which says nothing of the memory.
bool ReadMemoryUse(const ReplyFrame& reply, MemoryUse& use);

// The status bar's text: "<label>: <used>%".
QString MemoryUseText(const QString& label, const MemoryUse& use);

// Records the memory use in the scanner root's document: USEDMEM and
// OPTYMIZEMEM are replaced where they are, or put in front as new lines.
void WriteMemoryUse(MeasurementDocument& rootDocument, const MemoryUse& use);

} // namespace memory
