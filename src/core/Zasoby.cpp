// The program's own bitmaps and string table.
#include "core/Zasoby.h"

#include "platform/TImageList.h"
#include "platform/TStringList.h"

#include <QBitmap>

namespace {

QString resourcePath(const QString& name) {
    return QStringLiteral(":/icons/") + name + QStringLiteral(".png");
}

// The null test comes first because a null image has no pixel to read the colour from.
MaskedImage maskedAt(QImage image, QPoint at) {
    if (image.isNull())
        return {};
    // fromRgb drops the pixel's alpha, so the colour looked for is the fully opaque one. The image
    // is converted to 32 bits for the same reason: the mask compares whole ARGB values.
    const QRgb transparent = QColor::fromRgb(image.pixel(at)).rgba();
    QImage mask = image.convertToFormat(QImage::Format_ARGB32)
                      .createMaskFromColor(transparent, Qt::MaskInColor);
    // The image may be moved only now that the mask has been worked out from it.
    return MaskedImage{std::move(image), std::move(mask)};
}

QPixmap maskedByColourAt(const QImage& image, QPoint at) {
    return MaskedPixmap(maskedAt(image, at));
}

} // namespace

QPixmap MaskedByTopLeftPixel(const QImage& image) {
    return maskedByColourAt(image, QPoint(0, 0));
}

QPixmap MaskedPixmap(const MaskedImage& read) {
    if (read.image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(read.image);
    // The mask was made from this same image, so it has the size setMask requires.
    pixmap.setMask(QBitmap::fromImage(read.mask));
    return pixmap;
}

MaskedImage ReadMaskedResource(const QString& name) {
    return maskedAt(QImage(resourcePath(name)), QPoint(0, 0));
}

MaskedImage ReadProgramIcon() {
    return maskedAt(QImage(QStringLiteral(":/icons/zqd640.png")), QPoint(0, 0));
}

// An icon that could not be read gives a null pixmap and so an empty icon.
QIcon ProgramIcon() {
    return QIcon(MaskedPixmap(ReadProgramIcon()));
}

QPixmap TransparentPicture(const QImage& image) {
    // Rows count from 0, so an image 16 pixels high is sampled in row 15. A null image would give
    // row -1, but maskedAt returns before using it.
    return maskedByColourAt(image, QPoint(0, image.height() - 1));
}

// Reads and converts in one go, so it belongs on the user-interface thread; AddMaskedImages serves
// bitmaps already read elsewhere.
void AddResourceBitmap(TImageList* images, const QString& name) {
    if (!images)
        return;
    images->add(MaskedPixmap(ReadMaskedResource(name)));
}

void AddMaskedImages(TImageList* images, const QList<MaskedImage>& read) {
    if (!images)
        return;
    for (const MaskedImage& image : read)
        images->add(MaskedPixmap(image));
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
    // Loaded as it is: no colour is made transparent here, unlike in the masked functions.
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
