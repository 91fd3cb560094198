#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTextImageFormat>

class QTextDocument;

// Pictures in rich text: how RTF carries them, how the document shows them
// and how they go back into RTF. An embedded object of another program is
// shown as its stored picture, or as a framed box naming its class, and
// kept as it came.
namespace richpictures {

enum class Blip { None, Png, Jpeg, Dib, DeviceBitmap, WindowsMetafile, EnhancedMetafile, Other };

// A picture as an RTF picture group describes it.
struct PictureData {
    Blip blip = Blip::None;
    QByteArray data;
    int picw = 0; // pixels, or hundredths of a millimetre for metafiles
    int pich = 0;
    int goalw = 0; // twips
    int goalh = 0;
    int scalex = 100; // per cent
    int scaley = 100;
    int bitsPerPixel = 0;
    int widthBytes = 0;
};

// An image file's bytes in the given format; a null image when they are
// not one, or claim a size no report needs.
QImage decodeBytes(const QByteArray& bytes, const char* format);

// The image of the picture data, or a null image when it cannot be read.
QImage decode(const PictureData& picture);
// The size the picture takes in the document, in document pixels.
QSize displaySize(const PictureData& picture, const QImage& image);
// A framed grey box with a caption, for what cannot be shown.
QImage placeholder(const QSize& size, const QString& caption);

// A unique resource name for a new picture of a document.
QString newResourceName();

// Inserts nothing: gives the format of a picture whose image is already a
// resource of the document.
QTextImageFormat imageFormat(const QString& resourceName, const QSize& size);

// The largest side of a picture in the document, in document pixels.
constexpr int kMaxSide = 4000;

// The image as a device-independent bitmap (24 bits a pixel, no file
// header), as RTF and metafiles hold one.
QByteArray dibOf(const QImage& image);
// A Windows metafile (without the placeable header) that draws the image.
QByteArray metafileOf(const QImage& image);

// An image as RTF pictures, hex digits, 7-bit only: a PNG for the readers
// of shapes, then a metafile copy for the readers that show no PNG.
QByteArray pictureGroup(const QImage& image, const QSize& displaySize);

} // namespace richpictures
