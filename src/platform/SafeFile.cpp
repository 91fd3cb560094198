#include "platform/SafeFile.h"

#include <QSaveFile>

namespace safefile {

bool write(const QString& path, const QByteArray& bytes, QString& error) {
    // Unbuffered, so that a write the system takes only in part (a full
    // disk, a size limit) shows as such: a buffered one is reported whole
    // and the cut file would be committed in place of the old one.
    QSaveFile file(path);
    // A file the user may write in a folder where no file may be made (a
    // shared folder, say) is written in place: the new file cannot be made
    // beside it first.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = file.errorString();
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            error = file.errorString();
            file.cancelWriting();
            return false;
        }
        done += written;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace safefile
