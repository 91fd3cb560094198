#pragma once

#include <QByteArray>
#include <QString>

// The one way the program writes a file it saves: the old file is
// replaced only once the new one is whole.
namespace safefile {

// Replaces the file at `path` by `bytes` only once they are all written; on
// any failure the old file stays as it was and `error` says why.
bool write(const QString& path, const QByteArray& bytes, QString& error);

} // namespace safefile
