#pragma once

#include <QString>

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
