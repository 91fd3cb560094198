#pragma once

#include <QIcon>
#include <QPixmap>
#include <QVector>

// An indexed list of small images shared by the tool bar, the menus and the
// trees; an image is referred to by its index.
class TImageList {
public:
    int count() const { return static_cast<int>(m_pixmaps.size()); }
    // Adds the image and returns its index.
    int add(const QPixmap& pixmap);
    QPixmap pixmap(int index) const;
    // An empty icon for an index outside the list.
    QIcon icon(int index) const;
    void clear() { m_pixmaps.clear(); }

private:
    QVector<QPixmap> m_pixmaps;
};
