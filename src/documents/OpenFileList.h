#pragma once

#include <QList>
#include <QString>

class TreeNode;

// The files of the open documents, a line for each top-level document node
// of the main window's left tree: the path the document was read from or
// last saved to, "" while it has never been saved. The list only names the
// nodes; the tree owns them.
class OpenFileList {
public:
    int count() const { return static_cast<int>(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const QString& path(int index) const { return m_lines.at(index).path; }
    const TreeNode* node(int index) const { return m_lines.at(index).node; }

    // The line of the node; -1 when it has none.
    int indexOf(const TreeNode* node) const;
    bool contains(const TreeNode* node) const { return indexOf(node) >= 0; }
    // The node's path; "" when it has none or was never saved.
    QString pathOf(const TreeNode* node) const;
    // Another node than `except` whose document comes from the file at the
    // path, however the path names it (a relative path, a link, "..");
    // null when there is none.
    const TreeNode* otherNodeOfFile(const QString& path, const TreeNode* except) const;

    void add(const QString& path, const TreeNode* node);
    // The document was saved under another name.
    void setPath(const TreeNode* node, const QString& path);
    // The node goes: its line goes with it.
    void remove(const TreeNode* node);
    void clear() { m_lines.clear(); }

private:
    struct Line {
        QString path;
        const TreeNode* node = nullptr;
    };
    QList<Line> m_lines;
};
