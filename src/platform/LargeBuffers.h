#pragma once

#include <QByteArray>
#include <QString>

// Buffers of megabytes (a file read whole, the text it unpacks to, a
// document's characters) are given to the system in large pages where it
// offers them: a fault per 2 MB instead of one per 4 KB. On a virtual
// machine a page fault can cost tens of microseconds, and a file of 10 MB
// spent more time having its buffers' pages mapped than being decoded.

// Asks for large pages over the buffer's whole pages; nothing happens
// where the system has none, or for a small buffer.
void AdviseLargePages(void* data, qsizetype bytes);

// Uninitialised arrays of that size, advised before anything is written.
QByteArray LargeByteArray(qsizetype size);
QString LargeString(qsizetype size);
