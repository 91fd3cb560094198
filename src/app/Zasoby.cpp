/*
 * Loads pictures from the Qt resources under :/icons/ and makes them transparent by colour, the
 * pixel in one corner naming the colour to mask out. The program icon and the image lists use the
 * top-left corner, TransparentPicture the bottom-left. LoadBitmapResource loads its picture
 * without such a mask.
 */
#include "app/Zasoby.h"

#include "platform/TImageList.h"
#include "platform/TStringList.h"

#include <QBitmap>

namespace {

QString resourcePath(const QString& name) {
    return QStringLiteral(":/icons/") + name + QStringLiteral(".png");
}

QPixmap maskedByColourAt(const QImage& image, QPoint at) {
    // Must come before the pixel is read: for a null image TransparentPicture passes a row of -1.
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    const QColor transparent = QColor::fromRgb(image.pixel(at));
    // Masks each pixel of that colour, also inside the picture, not just around its edge.
    pixmap.setMask(QBitmap(pixmap.createMaskFromColor(transparent, Qt::MaskInColor)));
    return pixmap;
}

} // namespace

QPixmap MaskedByTopLeftPixel(const QImage& image) {
    return maskedByColourAt(image, QPoint(0, 0));
}

QIcon ProgramIcon() {
    return QIcon(MaskedByTopLeftPixel(QImage(QStringLiteral(":/icons/zqd640.png"))));
}

QPixmap TransparentPicture(const QImage& image) {
    return maskedByColourAt(image, QPoint(0, image.height() - 1));
}

void AddResourceBitmap(TImageList* images, const QString& name) {
    if (!images)
        return;
    images->add(MaskedByTopLeftPixel(QImage(resourcePath(name))));
}

void LoadImageListFromResources(TImageList* images, const TStringList* names) {
    if (!images || !names || names->isEmpty())
        return;
    for (int i = 0; i < names->count(); ++i)
        AddResourceBitmap(images, names->at(i));
}

void LoadBitmapResource(const QString& name, QPixmap* bitmap) {
    if (!bitmap || name.isEmpty())
        return;
    bitmap->load(resourcePath(name));
}

QString LoadResourceString(unsigned int id) {
    QString text;
    switch (id) {
    case 1:
        text = QStringLiteral("ZQD 640");
        break;
    default:
        break;
    }
    return text.left(259);
}
