#pragma once

#include <Qt>

class QTextCharFormat;

// What the rich edit keeps of embedded objects on this platform. Pictures
// (pasted, dropped or read from RTF) are shown and kept; an object of
// another program read from RTF is shown as its stored picture, or a box
// naming its class, and written back as it came. Running such objects,
// their verbs and the object dialogs do not exist here.
namespace richole {

// The effect a drop takes, as the rich edit's container answers it: with
// Ctrl and Shift held a link, with Ctrl alone a copy, otherwise a move, each
// only when the source offers it; else the effect proposed stays. The
// source side of a drag (drag true) keeps the effect as it is.
Qt::DropAction DragDropEffect(bool drag, Qt::KeyboardModifiers keys, Qt::DropActions offered,
                              Qt::DropAction proposed);

// Whether a character's format is a picture or an embedded object.
bool IsObject(const QTextCharFormat& format);

} // namespace richole
