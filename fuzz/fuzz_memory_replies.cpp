// The scanner's memory commands work on what its replies said: the names,
// types and IDENTs of its tree, and its memory use. Whatever the replies
// held, a command may name only an entry of the scanner's branch, a new
// name may repeat none of its directory's, the folder picker lists the
// directories with their IDENTs, and the root's document holds the memory
// use once.
//
// Input: records of a kind byte and a length byte with that many bytes:
//  kind 0: an entry under the node numbered by the first byte (in the order
//          made, 0 the root), its TYPE the second byte's digit, its IDENT the
//          next eight bytes as text, its name the rest;
//  kind 1: a STAT reply;
//  kind 2: a FUN reply;
//  kind 3: a name typed for the node numbered by the first byte, the rest.
//  kind 4: the node numbered by the first byte is selected.
#include "FuzzCheck.h"
#include "documents/MeasurementDocument.h"
#include "documents/SessionNode.h"
#include "link/MemoryCommands.h"
#include "link/ReplyFrame.h"
#include "link/Zqd640protocol.h"
#include "platform/CodePage.h"
#include "platform/Hexascii.h"

#include <QTreeWidgetItem>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<SessionNode> node(const QString& text, const QString& ident, const QString& type) {
    auto n = std::make_unique<SessionNode>(
        type == QLatin1String("0") ? SessionNode::Kind::Directory : SessionNode::Kind::File, text);
    auto doc = std::make_unique<MeasurementDocument>();
    if (!ident.isEmpty())
        doc->add(QStringLiteral("IDENT=") + ident);
    if (!type.isEmpty())
        doc->add(QStringLiteral("TYPE=") + type);
    n->setDocument(std::move(doc));
    return n;
}

bool isDirectory(const SessionNode* n) {
    return n->document()->value(QStringLiteral("TYPE")) == QLatin1String("0");
}

// The folders the picker must list below a node: its directories that have
// an IDENT, each with the folders below it.
int countFolders(const SessionNode* n) {
    int count = 0;
    for (int i = 0; i < n->childCount(); ++i) {
        const SessionNode* child = n->child(i);
        if (isDirectory(child) && !memory::IdentOf(child).isEmpty())
            count += 1 + countFolders(child);
    }
    return count;
}

void checkFolders(const QTreeWidgetItem* folder, const SessionNode* source) {
    int listed = 0;
    for (int i = 0; i < source->childCount(); ++i) {
        const SessionNode* child = source->child(i);
        if (!isDirectory(child) || memory::IdentOf(child).isEmpty())
            continue;
        check(listed < folder->childCount());
        const QTreeWidgetItem* item = folder->child(listed++);
        check(item->text(0) == child->name());
        check(item->data(0, memory::kFolderRole).toUInt() ==
              memory::IdentValue(memory::IdentOf(child)));
        checkFolders(item, child);
    }
    check(listed == folder->childCount());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The scanner's branch and, beside it, an open document.
    std::unique_ptr<SessionNode> root = node(QStringLiteral("ZQD640"), QString(), QString());
    std::unique_ptr<SessionNode> other =
        node(QStringLiteral("TEST.zqd"), QStringLiteral("00000001"), QStringLiteral("3"));
    std::vector<SessionNode*> nodes{root.get()};

    std::size_t at = 0;
    while (at + 2 <= size && nodes.size() < 200) {
        const std::uint8_t kind = data[at] % 5;
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const QByteArrayView record(reinterpret_cast<const char*>(data + at + 2),
                                    static_cast<qsizetype>(length));
        at += 2 + length;
        SessionNode* target =
            record.isEmpty() ? root.get() : nodes[std::uint8_t(record[0]) % nodes.size()];
        switch (kind) {
        case 0: {
            const QString type =
                record.size() > 1 ? QString::number(std::uint8_t(record[1]) % 10) : QString();
            const QByteArrayView rest = record.size() > 2 ? record.sliced(2) : QByteArrayView();
            const QString ident = codepage::decode(rest.first(qMin<qsizetype>(8, rest.size())));
            const QString name =
                codepage::decode(rest.size() > 8 ? rest.sliced(8) : QByteArrayView());
            nodes.push_back(target->append(node(name, ident, type)));
            break;
        }
        case 1: {
            const QString reply = BytesToHex(record);
            memory::MemoryUse use;
            const bool read = memory::ReadMemoryUse(ReplyFrame::Parse(reply), use);
            check(read == (ZqdCode::SubCodeOf(StatReplySubCode(reply)) == ZqdCode::STAT_SUB));
            if (!read)
                break;
            memory::WriteMemoryUse(*root->document(), use);
            MeasurementDocument& doc = *root->document();
            int used = 0, tidy = 0;
            for (int i = 0; i < doc.count(); ++i) {
                used += KeyOfLine(doc.at(i)) == QLatin1String("USEDMEM");
                tidy += KeyOfLine(doc.at(i)) == QLatin1String("OPTYMIZEMEM");
            }
            check(used == 1 && tidy == 1);
            check(doc.value(QStringLiteral("USEDMEM")) == QString::number(use.usedPercent));
            check(memory::MemoryUseText(QStringLiteral("Zużycie pamięci"), use)
                      .endsWith(QString::number(use.usedPercent) + QLatin1Char('%')));
            break;
        }
        case 2: {
            const QString result = FunReplyResult(BytesToHex(record));
            check(result.isEmpty() || result.size() == 2);
            break;
        }
        case 3: {
            // Typed, so any character at all.
            const QString name =
                QString::fromUtf8(record.size() > 1 ? record.sliced(1) : QByteArrayView());
            const QStringList taken = memory::ChildNames(target);
            check(taken.size() == target->childCount());
            if (memory::NameAcceptable(name, &taken)) {
                // Not empty, writable in the scanner's code page, and no
                // name of the directory again, in any letter case.
                const QString wanted = trimAnsi(name).toLower();
                check(!wanted.isEmpty());
                check(codepage::decode(codepage::encode(name)) == name);
                for (const QString& t : taken)
                    check(trimAnsi(t).toLower() != wanted);
            }
            break;
        }
        default: {
            const QString ident = memory::EntryIdent(target, root.get());
            check(ident.isEmpty() || ident == memory::IdentOf(target));
            check(target != root.get() || ident.isEmpty());
            check(memory::EntryIdent(other.get(), root.get()).isEmpty());
            const memory::DirectoryTarget dir = memory::MakeDirectoryTarget(target, root.get());
            const SessionNode* directory =
                isDirectory(target) || target == root.get() ? target : target->parent();
            if (!directory)
                directory = root.get();
            check(dir.names == memory::ChildNames(directory));
            check(dir.ident ==
                  (directory == root.get() ? ZqdCode::ROOT_IDENT : memory::IdentOf(directory)));
            check(memory::MakeDirectoryTarget(other.get(), root.get()).ident.isEmpty());
            (void)memory::FolderOf(target, root.get());
            (void)memory::RenameLabelKey(target->document());
            check(memory::IdentText(memory::IdentValue(ident)).size() == 8);
            break;
        }
        }
    }

    // The folder picker of a move.
    QTreeWidgetItem picker;
    memory::CopyFolderTree(&picker, root.get());
    checkFolders(&picker, root.get());
    int listed = 0;
    std::function<void(const QTreeWidgetItem*)> count = [&](const QTreeWidgetItem* item) {
        for (int i = 0; i < item->childCount(); ++i) {
            ++listed;
            count(item->child(i));
        }
    };
    count(&picker);
    check(listed == countFolders(root.get()));
    return 0;
}
