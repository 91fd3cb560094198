// Opens a file the user chose for reading, refusing what is no regular file.
#include "core/ReadableFile.h"

#include "core/Errorfromsystem.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(QFile& file) {
    const QString path = file.fileName();
    // Opened without waiting, then looked at through the same handle: a
    // pipe put in the file's place between a look and the opening would
    // hold the window all the same.
    errno = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FileErrorCode(errno, path);
    struct stat status {};
    int code = 0;
    if (::fstat(fd, &status) != 0)
        code = FileErrorCode(errno, path);
    else if (S_ISDIR(status.st_mode))
        code = EISDIR;
    else if (!S_ISREG(status.st_mode))
        code = kNotRegularFile;
    if (code != 0) {
        ::close(fd);
        return code;
    }
    // Read as any file from here on.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return EIO;
    }
    return 0;
}
