#pragma once

#include <QString>

#include <functional>

// The text of a failed system call: the context (which call, in which
// method), "Błąd systemowy: " with either the detail or the error code, and
// the system's own text for the code, one per line.
//
// This form reads errno itself, so it must be the first thing called after
// the failure; callers that do more in between save errno and pass it.
QString ErrorFromSystem(const QString& context, const QString& detail);
QString ErrorFromSystem(const QString& context, const QString& detail, int errorCode);

// The system's text for an error code, at most 256 characters, without
// trailing blanks, control characters and periods.
QString SystemErrorMessage(int errorCode);

// The composition itself; `systemMessage` is cleaned as above.
QString ComposeSystemError(const QString& context, const QString& detail, int errorCode,
                           const QString& systemMessage);

// The reasons a file or a device could not be used that a user can act on
// (no permission, a read-only file system, no space, not found, in use,
// too long a name, no such device, a folder where a file was meant, a file
// beyond a size limit, a pipe or a device where a file was meant), as
// message keys whose texts speak the chosen language; "" for other codes.
QString SystemErrorKey(int errorCode);

// The reason in the chosen language: the text of the code's key, else the
// text of "SYSERR_OTHER" with the code's number. `text` gives a message
// key's text.
QString SystemErrorReason(int errorCode, const std::function<QString(const QString&)>& text);

// The key of the plain line that follows the technical text of a port that
// could not be opened: the device is gone, another program holds it, or
// the user may not open it; "" for other codes.
QString PortErrorHintKey(int errorCode);

// The text of the box of a file that could not be opened or saved: what
// failed, the file and why, a line each.
QString FileErrorText(const QString& action, const QString& path, const QString& reason);

// The code behind a failed file operation: `savedErrno`, read right after
// the call, when it holds one; else EISDIR for a path that names a folder
// (the file classes refuse those without the system's word), else EIO.
int FileErrorCode(int savedErrno, const QString& path);
