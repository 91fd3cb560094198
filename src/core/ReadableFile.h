// Opens a file the user chose for reading, refusing what is no regular file.
#pragma once

#include <QFile>

// Not a system code: the path names no regular file but a pipe, a device
// or a socket. Opening a pipe waits until something writes into it, and a
// device may give bytes without end: the window would hang.
inline constexpr int kNotRegularFile = -1;

// Opens `file` (its name set) for reading when it names a regular file: 0,
// else the code of the failure (the system's, EISDIR for a folder, or
// kNotRegularFile), read right after the call that failed. Nothing waits:
// the file is looked at before anything is read from it.
int OpenRegularFile(QFile& file);
