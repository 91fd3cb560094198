#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

class TImageList;
class TStringList;

// The program's own resources: its named bitmaps and its string table.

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
