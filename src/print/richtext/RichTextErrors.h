#pragma once

#include <stdexcept>
#include <string>

#include <QString>

// The failures the rich-text set reports by exception, with the English
// messages its callers show or log.
class RichTextError : public std::runtime_error {
public:
    explicit RichTextError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A wide string list used out of its bounds or against its rules.
class EStringListError : public RichTextError {
public:
    using RichTextError::RichTextError;
};

// An operation a derived list has to supply was called on the base.
class EAbstractError : public RichTextError {
public:
    EAbstractError() : RichTextError(QStringLiteral("Abstract Error")) {}
};

// Streaming or a line operation of the rich edit control failed.
class EOutOfResources : public RichTextError {
public:
    using RichTextError::RichTextError;
};

// An embedded object was asked for that is not there.
class EOleError : public RichTextError {
public:
    using RichTextError::RichTextError;
};

// A file could not be opened, read or written: the message names the file
// and the reason, the code is the system's (an errno value; 0 when the
// system gave none), for the user's own language.
class EFileError : public RichTextError {
public:
    explicit EFileError(const QString& message, int errorCode = 0)
        : RichTextError(message), m_errorCode(errorCode) {}
    int errorCode() const { return m_errorCode; }

private:
    int m_errorCode = 0;
};
