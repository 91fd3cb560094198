#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// Where a target writes the files it makes for every input: memory-backed
// /dev/shm where there is one, as a disk costs milliseconds a file (more
// than all else an input does) and a sync waits for it.
inline QString fuzzScratchTemplate(const QString& name) {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return base + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
}
