// The text of a failed system call: which call, in which method, and the system's reason.
#include "core/Errorfromsystem.h"

#include "core/ReadableFile.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace {

// Turns an error number into text in two ways. ErrorFromSystem builds a technical message from the
// context, the code and the system's wording, by way of SystemErrorMessage and ComposeSystemError.
// SystemErrorReason and PortErrorHintKey instead go through SystemErrorKey, which groups codes
// under message keys, so that the wording comes from the caller's table. kNotRegularFile travels
// along with the errno values and is handled before the system is asked.
constexpr qsizetype kMaxMessage = 256;

// strerror_r comes in two flavours: XSI returns a status and fills the
// buffer, GNU returns the text (which may or may not be the buffer).
[[maybe_unused]] const char* strerrorResult(int status, const char* buffer) {
    return status == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* strerrorResult(const char* text, const char*) {
    return text;
}

// The cut to 256 comes before the trimming, so a cut that lands behind a space or period is tidied
// too. Everything up to code 32 counts as blank, line ends included: "Access denied. \r\n" becomes
// "Access denied".
QString cleanMessage(const QString& raw) {
    QString text = raw.left(kMaxMessage);
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1].unicode() <= 32 || text[end - 1] == QLatin1Char('.')))
        --end;
    text.truncate(end);
    return text;
}

} // namespace

QString SystemErrorMessage(int errorCode) {
    // Not the system's own code: the system has no text for it.
    if (errorCode == kNotRegularFile)
        return QStringLiteral("Not a regular file");
    char buffer[512] = {};
    // Overload resolution on the return type of strerror_r picks the matching strerrorResult at
    // compile time. A failed XSI call gives null and so an empty message.
    const char* text = strerrorResult(strerror_r(errorCode, buffer, sizeof buffer), buffer);
    return cleanMessage(text ? QString::fromLocal8Bit(text) : QString());
}

QString ComposeSystemError(const QString& context, const QString& detail, int errorCode,
                           const QString& systemMessage) {
    QString codeLine = QString::fromUtf8("Błąd systemowy: ");
    QString message;
    if (!detail.isEmpty()) {
        codeLine += detail;
    } else {
        codeLine += QString::number(errorCode);
        message = cleanMessage(systemMessage);
    }
    // With a detail, or without any system text, the code line serves as the message and is not
    // printed twice. Context "open" with code 2 gives three lines: the context, "Błąd systemowy:
    // 2" and the system's text. With a detail there are two lines, and without a context only the
    // message is returned.
    if (message.isEmpty())
        message = codeLine;
    if (context.isEmpty())
        return message;

    QStringList lines{context};
    if (codeLine != message)
        lines << codeLine;
    lines << message;
    return trimAnsi(lines.join(QStringLiteral("\r\n")));
}

QString ErrorFromSystem(const QString& context, const QString& detail, int errorCode) {
    return ComposeSystemError(context, detail, errorCode,
                              detail.isEmpty() ? SystemErrorMessage(errorCode) : QString());
}

QString ErrorFromSystem(const QString& context, const QString& detail) {
    // errno is copied before any other call, since building the strings may change it.
    const int errorCode = errno;
    return ErrorFromSystem(context, detail, errorCode);
}

QString SystemErrorKey(int errorCode) {
    switch (errorCode) {
    case EACCES:
    case EPERM:
        return QStringLiteral("SYSERR_ACCESS");
    case EROFS:
        return QStringLiteral("SYSERR_READONLY");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("SYSERR_NOSPACE");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("SYSERR_NOTFOUND");
    case EBUSY:
    case ETXTBSY:
    // EWOULDBLOCK has the same value as EAGAIN on Linux, so a separate label for it would not
    // compile there.
    case EAGAIN: // a lock another program holds
        return QStringLiteral("SYSERR_BUSY");
    case ENAMETOOLONG:
        return QStringLiteral("SYSERR_NAMETOOLONG");
    case ENODEV:
    case ENXIO:
        return QStringLiteral("SYSERR_NODEVICE");
    case EISDIR:
        return QStringLiteral("SYSERR_ISDIR");
    case EFBIG: // a size limit
        return QStringLiteral("SYSERR_TOOBIG");
    case kNotRegularFile:
        return QStringLiteral("SYSERR_NOTFILE");
    default:
        return QString();
    }
}

QString SystemErrorReason(int errorCode, const std::function<QString(const QString&)>& text) {
    const QString key = SystemErrorKey(errorCode);
    const QString known = key.isEmpty() ? QString() : text(key);
    // A key whose text is empty also falls through to the numbered text, so the user still sees
    // the code.
    if (!known.isEmpty())
        return known;
    return text(QStringLiteral("SYSERR_OTHER")).arg(errorCode);
}

QString PortErrorHintKey(int errorCode) {
    // The hint follows SystemErrorKey's groups, so moving a code to another group there also
    // changes the port hint.
    const QString key = SystemErrorKey(errorCode);
    if (key == QLatin1String("SYSERR_NOTFOUND") || key == QLatin1String("SYSERR_NODEVICE"))
        return QStringLiteral("PORT_GONE");
    if (key == QLatin1String("SYSERR_BUSY"))
        return QStringLiteral("PORT_BUSY");
    if (key == QLatin1String("SYSERR_ACCESS"))
        return QStringLiteral("PORT_ACCESS");
    return QString();
}

QString FileErrorText(const QString& action, const QString& path, const QString& reason) {
    return action + QStringLiteral("\r\n") + QDir::toNativeSeparators(path) +
           QStringLiteral("\r\n") + reason;
}

int FileErrorCode(int savedErrno, const QString& path) {
    // Successful calls do not reset errno, so a 0 is meaningful only if the caller cleared it
    // before the operation. The result is never 0.
    if (savedErrno != 0)
        return savedErrno;
    return QFileInfo(path).isDir() ? EISDIR : EIO;
}
