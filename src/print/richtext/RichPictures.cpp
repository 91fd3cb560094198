#include "print/richtext/RichPictures.h"

#include "print/richtext/RichTextFormat.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace richpictures {

namespace {

// A device-independent bitmap as RTF holds it lacks the file header a
// bitmap file starts with; the image reader wants one.
QImage decodeDib(const QByteArray& dib) {
    if (dib.size() < 40)
        return QImage();
    const auto u32 = [&](int at) {
        return static_cast<quint32>(static_cast<unsigned char>(dib[at])) |
               static_cast<quint32>(static_cast<unsigned char>(dib[at + 1])) << 8 |
               static_cast<quint32>(static_cast<unsigned char>(dib[at + 2])) << 16 |
               static_cast<quint32>(static_cast<unsigned char>(dib[at + 3])) << 24;
    };
    const auto u16 = [&](int at) {
        return static_cast<quint32>(static_cast<unsigned char>(dib[at])) |
               static_cast<quint32>(static_cast<unsigned char>(dib[at + 1])) << 8;
    };
    const quint32 headerSize = u32(0);
    if (headerSize < 40 || headerSize > static_cast<quint32>(dib.size()))
        return QImage();
    const quint32 bitCount = u16(14);
    quint32 colours = u32(32);
    if (colours == 0 && bitCount <= 8)
        colours = 1u << bitCount;
    if (colours > 256)
        return QImage();
    quint32 masks = 0;
    if (u32(16) == 3 && headerSize == 40)
        masks = 12; // bit fields follow a version 3 header
    const quint32 offset = 14 + headerSize + masks + 4 * colours;
    QByteArray file;
    file.reserve(14 + dib.size());
    const quint32 total = 14 + static_cast<quint32>(dib.size());
    const char header[14] = {'B',
                             'M',
                             static_cast<char>(total & 0xFF),
                             static_cast<char>(total >> 8 & 0xFF),
                             static_cast<char>(total >> 16 & 0xFF),
                             static_cast<char>(total >> 24 & 0xFF),
                             0,
                             0,
                             0,
                             0,
                             static_cast<char>(offset & 0xFF),
                             static_cast<char>(offset >> 8 & 0xFF),
                             static_cast<char>(offset >> 16 & 0xFF),
                             static_cast<char>(offset >> 24 & 0xFF)};
    file.append(header, 14);
    file.append(dib);
    return decodeBytes(file, "BMP");
}

} // namespace

QImage decodeBytes(const QByteArray& bytes, const char* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    // A picture claims its size before its data; one that would take more
    // memory than any report needs is not decoded at all.
    if (!size.isValid() || size.width() > 16384 || size.height() > 16384)
        return QImage();
    return reader.read();
}

QImage decode(const PictureData& picture) {
    switch (picture.blip) {
    case Blip::Png:
        return decodeBytes(picture.data, "PNG");
    case Blip::Jpeg:
        return decodeBytes(picture.data, "JPEG");
    case Blip::Dib:
        return decodeDib(picture.data);
    default:
        return QImage();
    }
}

QSize displaySize(const PictureData& picture, const QImage& image) {
    double w = 0;
    double h = 0;
    if (picture.goalw > 0 && picture.goalh > 0) {
        w = richtext::twipsToPixels(picture.goalw);
        h = richtext::twipsToPixels(picture.goalh);
    } else if (!image.isNull()) {
        w = image.width();
        h = image.height();
    } else if (picture.picw > 0 && picture.pich > 0) {
        const bool metafile =
            picture.blip == Blip::WindowsMetafile || picture.blip == Blip::EnhancedMetafile;
        // Metafiles give their size in hundredths of a millimetre.
        w = metafile ? picture.picw * 96.0 / 2540.0 : picture.picw;
        h = metafile ? picture.pich * 96.0 / 2540.0 : picture.pich;
    }
    if (w <= 0 || h <= 0) {
        w = 96;
        h = 48;
    }
    w = w * std::clamp(picture.scalex, 1, 1000) / 100.0;
    h = h * std::clamp(picture.scaley, 1, 1000) / 100.0;
    return QSize(std::clamp(static_cast<int>(w + 0.5), 1, kMaxSide),
                 std::clamp(static_cast<int>(h + 0.5), 1, kMaxSide));
}

QImage placeholder(const QSize& size, const QString& caption) {
    // Drawn small and scaled by the layout: a huge claimed size must not
    // become a huge image in memory.
    const QSize drawn = size.boundedTo(QSize(400, 400)).expandedTo(QSize(8, 8));
    QImage image(drawn, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter painter(&image);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(0, 0, drawn.width() - 1, drawn.height() - 1);
    if (!caption.isEmpty() && drawn.width() > 16 && drawn.height() > 12) {
        painter.setPen(Qt::black);
        painter.drawText(QRect(2, 2, drawn.width() - 4, drawn.height() - 4),
                         Qt::AlignCenter | Qt::TextWordWrap, caption);
    }
    return image;
}

QString newResourceName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("richtext-picture:%1").arg(++counter);
}

QTextImageFormat imageFormat(const QString& resourceName, const QSize& size) {
    QTextImageFormat f;
    f.setName(resourceName);
    f.setWidth(size.width());
    f.setHeight(size.height());
    return f;
}

QByteArray pictureGroup(const QImage& image, const QSize& displaySize) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray group = "{\\pict\\pngblip";
    group += "\\picw" + QByteArray::number(image.width());
    group += "\\pich" + QByteArray::number(image.height());
    group += "\\picwgoal" + QByteArray::number(richtext::pixelsToTwips(displaySize.width()));
    group += "\\pichgoal" + QByteArray::number(richtext::pixelsToTwips(displaySize.height()));
    group += "\r\n";
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        group += hex.mid(i, 128);
        group += "\r\n";
    }
    group += "}";
    return group;
}

} // namespace richpictures
