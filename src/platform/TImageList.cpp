// An indexed list of small images shared by the tool bar, menus and trees.
#include "platform/TImageList.h"

int TImageList::add(const QPixmap& pixmap) {
    m_pixmaps.append(pixmap);
    return count() - 1;
}

QPixmap TImageList::pixmap(int index) const {
    return index >= 0 && index < count() ? m_pixmaps[index] : QPixmap();
}

QIcon TImageList::icon(int index) const {
    return index >= 0 && index < count() ? QIcon(m_pixmaps[index]) : QIcon();
}
