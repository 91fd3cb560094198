// The scanner's entries in the session, built from its listing and identification replies.
#include "link/DeviceTree.h"

#include "core/Rejestr.h"
#include "core/Tlog.h"
#include "documents/DocumentKeys.h"
#include "documents/MeasurementDocument.h"
#include "documents/RecordType.h"
#include "documents/SectionWriters.h"
#include "documents/SessionNode.h"
#include "link/ReplyFrame.h"
#include "link/Zqd640protocol.h"
#include "platform/CodePage.h"
#include "platform/TStringList.h"

#include <memory>

// Turns the scanner's replies into session nodes and queues the requests that follow from them, so
// that the tree is walked level by level. A count reply queues one request for each child; an item
// reply adds a node, asks for its identification and, for a directory, for its own count.
// Identification replies then fill the document of the node with the same IDENT, so a node has to
// be added before its identification is handled. Both paths start from m_root: without it nothing
// is found or added.
DeviceTree::DeviceTree(TextFunction text) : m_text(std::move(text)) {}

void DeviceTree::LogText(const QString& line) const {
    if (Log)
        Log->Write(line);
}

// Builds the node with a small document whose lines describe the entry; the IDENT line is what
// FindDeviceNode later searches for. An entry without a name is shown by its ident.
SessionNode* DeviceTree::AddDeviceNode(SessionNode* parent, const QString& ident, int type,
                                       const QString& name, int chunks) const {
    const QString shown = name.isEmpty() ? ident : name;
    auto node = std::make_unique<SessionNode>(
        type == 0 ? SessionNode::Kind::Directory : SessionNode::Kind::File, shown);
    auto doc = std::make_unique<MeasurementDocument>();
    doc->add(QStringLiteral("IDENT=") + ident);
    doc->add(QStringLiteral("TYPE=") + QString::number(type));
    doc->add(QStringLiteral("P_NAME=") + shown);
    doc->add(QStringLiteral("CHUNKS=") + QString::number(chunks));
    node->setDocument(std::move(doc));
    // An entry whose parent is unknown hangs from the root. Without a root either, the node is
    // freed on return and the result is null.
    SessionNode* owner = parent ? parent : m_root;
    return owner ? owner->append(std::move(node)) : nullptr;
}

SessionNode* DeviceTree::FindDeviceNode(const QString& ident) const {
    // The root is known by its fixed ident, so it is found even when it has no document.
    if (ident == ZqdCode::ROOT_IDENT)
        return m_root;
    return FindDeviceNodeUnder(m_root, ident);
}

// Searches depth first, the node itself before its children, and returns the first match. Nodes
// without a document are passed over, but their children are still searched.
SessionNode* DeviceTree::FindDeviceNodeUnder(SessionNode* node, const QString& ident) {
    if (!node)
        return nullptr;
    if (node->document() && node->document()->value(keys::Ident) == ident)
        return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (SessionNode* found = FindDeviceNodeUnder(node->child(i), ident))
            return found;
    return nullptr;
}

void DeviceTree::HandleTreeReply(const ReplyFrame& reply, TStringList& queue) const {
    if (reply.SubCode() != ZqdCode::TREE_SUB)
        return;
    const QString ident = reply.Ident();
    int count = 0;
    // The same sub-code carries two kinds of reply; one that does not read as a count is taken as
    // an item below.
    if (reply.TreeCount(count)) {
        LogText(m_text(QStringLiteral("LOG_INFO1")));
        if (count != 0) {
            LogText(m_text(QStringLiteral("LOG_INFO2")) + QLatin1Char(' ') +
                    QString::number(count));
            // A count of 3 queues requests for the items 0, 1 and 2. A count of 0 queues nothing,
            // which ends this branch of the walk.
            for (int i = 0; i < count; ++i)
                queue.add(BuildTreeItemRequest(i, ident));
        }
        return;
    }

    LogText(m_text(QStringLiteral("LOG_INFO3")));
    // Values no valid item can give: an item without them is not used.
    int type = 256;
    int chunks = 65536;
    QString name;
    const bool parsed = reply.TreeItem(type, name, chunks);
    LogText(QStringLiteral(" - IDENT: '") + ident + QLatin1Char('\''));
    LogText(QStringLiteral(" - FileNAME: '") + name + QLatin1Char('\''));
    LogText(QStringLiteral(" - FileTYPE: ") + QString::number(type));
    LogText(QStringLiteral(" - FileCHUNKS: ") + QString::number(chunks));
    // Checked after logging, so that a rejected item still appears in the log. An ident must have
    // 8 characters, because the parent's is cut from it.
    if (!parsed || type > 255 || chunks > 65535 || ident.size() != 8)
        return;

    // The parent's ident is the child's without its first two characters, filled up with 00 at the
    // end: 03020000 lies under 02000000.
    SessionNode* parent = FindDeviceNode(ident.mid(2) + QStringLiteral("00"));
    AddDeviceNode(parent, ident, type, name, chunks);
    // Queued after the node is added, since the reply is matched to it by ident.
    queue.add(BuildIdnRequest(ZqdCode::IDN_FILE, ident));
    if (type == 0)
        queue.add(BuildTreeCountRequest(ident));
}

// True means that the reply was an identification block and is dealt with, even when no node or
// document was there to take it. False leaves it to the caller.
bool DeviceTree::HandleIdnReply(const ReplyFrame& reply) const {
    const std::optional<ZqdCode::SubCode> block = reply.SubCode();
    if (block != ZqdCode::IDN_BLOCK_DEVICE && block != ZqdCode::IDN_BLOCK_OWNER &&
        block != ZqdCode::IDN_BLOCK_FILE)
        return false;
    SessionNode* node = FindDeviceNode(reply.Ident());
    MeasurementDocument* doc = node ? node->document() : nullptr;
    if (!doc)
        return true;

    if (block == ZqdCode::IDN_BLOCK_DEVICE) {
        LogText(m_text(QStringLiteral("LOG_INFO4")));
        IdnDeviceBlock d;
        reply.IdnDevice(d);
        WriteDeviceSection(doc, d.name, d.version, d.programVersion, d.dateTime, d.its, d.serial);
        // The device block brings no owner, so the stored stamp is used; an owner block writes its
        // own text.
        WriteOwnerSection(doc, trimAnsi(ReadStamp()));
    } else if (block == ZqdCode::IDN_BLOCK_OWNER) {
        LogText(m_text(QStringLiteral("LOG_INFO5")));
        IdnOwnerBlock o;
        reply.IdnOwner(o);
        // Three lines: field 1, then fields 4 and 5, then fields 2 and 3. When all are empty,
        // trimming also removes the separators, and the stamp is used instead.
        QString owner =
            trimAnsi(o.field1 + QStringLiteral("\r\n") + o.field4 + QLatin1Char(' ') + o.field5 +
                     QStringLiteral("\r\n") + o.field2 + QLatin1Char(' ') + o.field3);
        if (owner.isEmpty())
            owner = trimAnsi(ReadStamp());
        WriteOwnerSection(doc, owner);
    } else {
        LogText(m_text(QStringLiteral("LOG_INFO6")));
        IdnFileBlock f;
        reply.IdnFile(f);
        DocumentProperties properties;
        properties.name = f.name;
        properties.date = f.date;
        properties.time = f.time;
        properties.description = f.description;
        // An entry of type 0 was taken of no vehicle.
        if (ParseRecordType(f.type) != RecordType::Directory) {
            properties.registration = f.registration;
            properties.manufacturer = f.manufacturer;
            properties.car = f.car;
            properties.engine = f.engine;
            properties.vin = f.vin;
            properties.vinHash = f.vinCheck;
            properties.mileage = f.mileage;
        }
        WritePropertiesSection(doc, properties);
        if (doc->count() > 0) {
            // The entry's type moves into its DATA section, as in a document
            // made from its file.
            const int data = doc->indexOf(keys::DataSection);
            if (data >= 0)
                doc->removeAt(data);
            // Looked up only after the heading is gone, because removing a line shifts those
            // behind it: a TYPE at 6 moves to 5 when DATA at 5 is removed.
            const int type = doc->indexOfKey(keys::Type);
            if (type >= 0)
                doc->removeAt(type);
            doc->add(keys::DataSection);
            doc->add(keys::Type + QLatin1Char('=') + f.type);
        }
    }
    return true;
}
