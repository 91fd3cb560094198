#pragma once

#include <QIcon>

// A sheet coming out of a printer.
QIcon PrinterIcon();

// The report editor's tool-bar images, in the order of its buttons: exit,
// open, save, print, undo, cut, copy, paste, bold, italic, underline, left,
// centre and right alignment, bullets.
QIcon ReportEditorIcon(int index);

// The font list's marks: 0 a scalable (outline) face, 1 any other.
QIcon FontTypeIcon(int index);
