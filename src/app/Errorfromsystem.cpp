/*
 * Puts together the text shown for a failed system call: the caller's context, a code line and the
 * system's own text for the number. Each form ends in the same composing function, and the number
 * is looked up only when no detail was given, since a detail takes its place.
 */
#include "app/Errorfromsystem.h"

#include "platform/CodePage.h"

#include <QStringList>

#include <cerrno>
#include <cstring>

namespace {

constexpr qsizetype kMaxMessage = 256;

// strerror_r comes in two flavours: XSI returns a status and fills the
// buffer, GNU returns the text (which may or may not be the buffer).
[[maybe_unused]] const char* strerrorResult(int status, const char* buffer) {
    return status == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* strerrorResult(const char* text, const char*) {
    return text;
}

QString cleanMessage(const QString& raw) {
    QString text = raw.left(kMaxMessage);
    qsizetype end = text.size();
    // Codes up to 32 cover blanks, line ends and control characters, so "Not found. \r\n" becomes
    // "Not found".
    while (end > 0 && (text[end - 1].unicode() <= 32 || text[end - 1] == QLatin1Char('.')))
        --end;
    text.truncate(end);
    return text;
}

} // namespace

QString SystemErrorMessage(int errorCode) {
    char buffer[512] = {};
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
    // With a detail, or a number without a text, the code line becomes the message itself; the
    // comparison below then keeps it from appearing twice.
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
    // Copied before any other call here can change errno.
    const int errorCode = errno;
    return ErrorFromSystem(context, detail, errorCode);
}
