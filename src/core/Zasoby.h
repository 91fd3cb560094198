#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

class TImageList;
class TStringList;

// The program's own resources: its named bitmaps and its string table.

// A bitmap read, with the mask of its transparent colour worked out. Reading
// one makes no pixmap, so it may run on any thread; the pixmap is made on
// the user-interface thread (MaskedPixmap).
struct MaskedImage {
    QImage image;
    QImage mask;
};
// The named bitmap, masked by the colour of its top-left pixel.
MaskedImage ReadMaskedResource(const QString& name);
// The program's icon, masked by the colour of its top-left pixel.
MaskedImage ReadProgramIcon();
// The pixmap of a bitmap read; null for a bitmap that could not be read.
QPixmap MaskedPixmap(const MaskedImage& read);
// Adds the pixmap of each bitmap read, in order.
void AddMaskedImages(TImageList* images, const QList<MaskedImage>& read);

// Adds one masked bitmap per name, in order. Does nothing without a list,
// without names or with an empty list of names.
void LoadImageListFromResources(TImageList* images, const TStringList* names);
// Adds the named bitmap, masked by the colour of its top-left pixel.
void AddResourceBitmap(TImageList* images, const QString& name);
// Loads the named bitmap; does nothing without a target or a name.
void LoadBitmapResource(const QString& name, QPixmap* bitmap);
// The string-table text of an id, at most 259 characters; "" when none.
QString LoadResourceString(unsigned int id);

// The image with every pixel of its top-left pixel's colour transparent.
QPixmap MaskedByTopLeftPixel(const QImage& image);
// The program's icon, its background (the colour of its top-left pixel)
// transparent.
QIcon ProgramIcon();
// A bitmap as a transparent picture shows it: every pixel of its
// bottom-left pixel's colour is see-through.
QPixmap TransparentPicture(const QImage& image);
