#include "platform/SafeFile.h"

#include <QSaveFile>

#include <cerrno>

namespace safefile {

bool write(const QString& path, const QByteArray& bytes, Failure& failure) {
    // Unbuffered, so that a write the system takes only in part (a full
    // disk, a size limit) shows as such: a buffered one is reported whole
    // and the cut file would be committed in place of the old one.
    QSaveFile file(path);
    // A file the user may write in a folder where no file may be made (a
    // shared folder, say) is written in place: the new file cannot be made
    // beside it first.
    file.setDirectWriteFallback(true);
    // The system's code is read at once: what the file class does after a
    // failure may change it.
    const auto fail = [&file, &failure](int savedErrno) {
        failure.savedErrno = savedErrno;
        failure.text = file.errorString();
        return false;
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(errno);
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const int savedErrno = errno;
            file.cancelWriting();
            return fail(savedErrno);
        }
        done += written;
    }
    errno = 0;
    if (!file.commit())
        return fail(errno);
    return true;
}

bool write(const QString& path, const QByteArray& bytes, QString& error) {
    Failure failure;
    const bool written = write(path, bytes, failure);
    error = failure.text;
    return written;
}

} // namespace safefile
