#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// The one way the program writes a file it saves: the old file is
// replaced only once the new one is whole.
namespace safefile {

// Why a write failed: the system's code, read right after the call that
// failed (0 where the system gave none), and the file class's own text.
struct Failure {
    int savedErrno = 0;
    QString text;
};

// Replaces the file at `path` by `bytes` only once they are all written; on
// any failure the old file stays as it was and `failure` says why.
bool write(const QString& path, const QByteArray& bytes, Failure& failure);

// Writes one piece of the file; false once a write failed, after which
// nothing more is written.
using Put = std::function<bool(QByteArrayView piece)>;
// The same over a file made piece by piece: `produce` hands its pieces to
// the Put it is given, in order, and returns false to give up (the old file
// stays). The disk takes each piece while the next is being made, so that a
// large file is on the disk about when its last piece is made.
bool write(const QString& path, const std::function<bool(const Put&)>& produce, Failure& failure);
// The same with the file class's text of the failure only.
bool write(const QString& path, const QByteArray& bytes, QString& error);

} // namespace safefile
