#include "documents/OpenFileList.h"

int OpenFileList::indexOf(const TreeNode* node) const {
    if (!node)
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (m_lines.at(i).node == node)
            return i;
    }
    return -1;
}

QString OpenFileList::pathOf(const TreeNode* node) const {
    const int line = indexOf(node);
    return line < 0 ? QString() : m_lines.at(line).path;
}

void OpenFileList::add(const QString& path, const TreeNode* node) {
    m_lines.append({path, node});
}

void OpenFileList::setPath(const TreeNode* node, const QString& path) {
    const int line = indexOf(node);
    if (line >= 0)
        m_lines[line].path = path;
}

void OpenFileList::remove(const TreeNode* node) {
    const int line = indexOf(node);
    if (line >= 0)
        m_lines.removeAt(line);
}
