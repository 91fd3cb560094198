// Writes a saved file so that the old one is replaced only by a whole new one.
#include "platform/SafeFile.h"

#include <QFile>
#include <QSaveFile>
#include <QThreadPool>

#include <cerrno>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace safefile {

namespace {

#if defined(__linux__)
// The file a save replaces, held open across the replacing rename. Once
// the rename takes its last name, the system frees its blocks when the
// last handle goes: with the rename itself that took as long as syncing
// the new file (a large file's blocks, each trimmed on a disk mounted
// so), with a handle held it is done on a pool thread after the save.
class ReplacedFile {
public:
    explicit ReplacedFile(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC)) {}
    ~ReplacedFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    void releaseLater() {
        if (m_fd < 0)
            return;
        const int fd = m_fd;
        m_fd = -1;
        QThreadPool::globalInstance()->start([fd] { ::close(fd); });
    }

private:
    int m_fd;
};
#else
class ReplacedFile {
public:
    explicit ReplacedFile(const QString&) {}
    void releaseLater() {}
};
#endif

} // namespace

bool write(const QString& path, const std::function<bool(const Put&)>& produce, Failure& failure) {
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
    int putErrno = 0;
    bool putFailed = false;
    qint64 offset = 0;
    const Put put = [&](QByteArrayView piece) {
        if (putFailed)
            return false;
        qint64 done = 0;
        while (done < piece.size()) {
            errno = 0;
            const qint64 written = file.write(piece.data() + done, piece.size() - done);
            if (written <= 0) {
                putErrno = errno;
                putFailed = true;
                return false;
            }
            done += written;
        }
#if defined(__linux__)
        // The disk starts on the piece now rather than at the sync, while
        // the next piece is made.
        if (piece.size() > 0 && file.handle() >= 0)
            ::sync_file_range(file.handle(), offset, piece.size(), SYNC_FILE_RANGE_WRITE);
#endif
        offset += piece.size();
        return true;
    };
    if (!produce(put) || putFailed) {
        file.cancelWriting();
        return fail(putErrno);
    }
    ReplacedFile replaced(path);
    errno = 0;
    if (!file.commit())
        return fail(errno);
    replaced.releaseLater();
    return true;
}

bool write(const QString& path, const QByteArray& bytes, Failure& failure) {
    return write(
        path, [&bytes](const Put& put) { return put(bytes); }, failure);
}

bool write(const QString& path, const QByteArray& bytes, QString& error) {
    Failure failure;
    const bool written = write(path, bytes, failure);
    error = failure.text;
    return written;
}

} // namespace safefile
