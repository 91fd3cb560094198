#pragma once

#include <QString>

#include <functional>

class ReplyFrame;
class SessionNode;
class TStringList;

// The scanner's entries in the session, under the scanner's root node:
// built from the listing replies, breadth first, and filled from the
// identification replies. Each entry's node carries a small document.
// Whoever shows the session hears of each node added.
class DeviceTree {
public:
    // The message table's text of a key, for the debug log's lines.
    using TextFunction = std::function<QString(const QString& key)>;

    explicit DeviceTree(TextFunction text);

    void SetRoot(SessionNode* root) { m_root = root; }
    SessionNode* Root() const { return m_root; }

    // Adds an entry as the parent's last child; an entry whose parent is
    // not known is listed under the root, so that it goes with the scanner.
    SessionNode* AddDeviceNode(SessionNode* parent, const QString& ident, int type,
                               const QString& name, int chunks) const;
    // "00000000" is the root; other entries are searched depth first.
    SessionNode* FindDeviceNode(const QString& ident) const;
    static SessionNode* FindDeviceNodeUnder(SessionNode* node, const QString& ident);

    // A listing reply: a count queues a request for every item, an item
    // becomes a node and queues its identification (and a directory's own
    // listing). Requests go to the end of the queue.
    void HandleTreeReply(const ReplyFrame& reply, TStringList& queue) const;
    // The identification of the device, its owner, or an entry. Returns
    // false for a block that is none of those.
    bool HandleIdnReply(const ReplyFrame& reply) const;

private:
    void LogText(const QString& line) const;

    TextFunction m_text;
    SessionNode* m_root = nullptr;
};
