#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of the program. Every argument is examined,
// the program's own path included.
struct CommandLine {
    bool debug = false;         // "DEBUG", exactly
    quint32 readTimeout = 1000; // "READTIMEOUT=<ms>", any letter case
    QString comPort;            // "COMPORT=<device path>", any letter case
};

CommandLine ParseCommandLine(const QStringList& arguments, quint32 defaultReadTimeout = 1000);
