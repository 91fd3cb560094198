#pragma once

#include <QList>
#include <QString>

class SessionNode;

// The files of the open documents, a line for each open document node of
// the session: the path the document was read from or last saved to, ""
// while it has never been saved. The list only names the nodes; the session
// owns them.
class OpenFileList {
public:
    int count() const { return static_cast<int>(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const QString& path(int index) const { return m_lines.at(index).path; }
    const SessionNode* node(int index) const { return m_lines.at(index).node; }

    // The line of the node; -1 when it has none.
    int indexOf(const SessionNode* node) const;
    bool contains(const SessionNode* node) const { return indexOf(node) >= 0; }
    // The node's path; "" when it has none or was never saved.
    QString pathOf(const SessionNode* node) const;
    // Another node than `except` whose document comes from the file at the
    // path, however the path names it (a relative path, a link, "..");
    // null when there is none.
    const SessionNode* otherNodeOfFile(const QString& path, const SessionNode* except) const;

    void add(const QString& path, const SessionNode* node);
    // The document was saved under another name.
    void setPath(const SessionNode* node, const QString& path);
    // The node goes: its line goes with it.
    void remove(const SessionNode* node);
    void clear() { m_lines.clear(); }

private:
    struct Line {
        QString path;
        const SessionNode* node = nullptr;
    };
    QList<Line> m_lines;
};
