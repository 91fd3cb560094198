#include "app/Tformzqd640.h"

// Import of a scanner file, chunk by chunk, into a new document.

void TFormZQD640::MenuItemImportujClick() {}

void TFormZQD640::ReceiveFileChunk(const QString&) {}
