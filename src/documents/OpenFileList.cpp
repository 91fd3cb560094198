// The files of the open documents, one per document of the left tree.
#include "documents/OpenFileList.h"

#include <QDir>
#include <QFileInfo>

int OpenFileList::indexOf(const SessionNode* node) const {
    if (!node)
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (m_lines.at(i).node == node)
            return i;
    }
    return -1;
}

QString OpenFileList::pathOf(const SessionNode* node) const {
    const int line = indexOf(node);
    return line < 0 ? QString() : m_lines.at(line).path;
}

namespace {

// One name for one file: the file's own where it exists, its cleaned
// absolute path where it does not (yet).
QString fileIdentity(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

const SessionNode* OpenFileList::otherNodeOfFile(const QString& path,
                                                 const SessionNode* except) const {
    if (path.isEmpty())
        return nullptr;
    const QString file = fileIdentity(path);
    for (const Line& line : m_lines) {
        if (line.node != except && !line.path.isEmpty() && fileIdentity(line.path) == file)
            return line.node;
    }
    return nullptr;
}

void OpenFileList::add(const QString& path, const SessionNode* node) {
    m_lines.append({path, node});
}

void OpenFileList::setPath(const SessionNode* node, const QString& path) {
    const int line = indexOf(node);
    if (line >= 0)
        m_lines[line].path = path;
}

void OpenFileList::remove(const SessionNode* node) {
    const int line = indexOf(node);
    if (line >= 0)
        m_lines.removeAt(line);
}
