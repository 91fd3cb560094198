// What the rich edit keeps of embedded objects.
#include "print/richtext/Richole.h"

#include <QTextCharFormat>

namespace richole {

Qt::DropAction DragDropEffect(bool drag, Qt::KeyboardModifiers keys, Qt::DropActions offered,
                              Qt::DropAction proposed) {
    if (drag)
        return proposed;
    Qt::DropAction wanted = Qt::MoveAction;
    if ((keys & Qt::ControlModifier) && (keys & Qt::ShiftModifier))
        wanted = Qt::LinkAction;
    else if (keys & Qt::ControlModifier)
        wanted = Qt::CopyAction;
    return offered.testFlag(wanted) ? wanted : proposed;
}

bool IsObject(const QTextCharFormat& format) {
    return format.isImageFormat();
}

} // namespace richole
