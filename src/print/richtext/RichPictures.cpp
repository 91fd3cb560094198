// Pictures in rich text: read from RTF, shown, and written back.
#include "print/richtext/RichPictures.h"

#include "print/richtext/RichTextFormat.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <mutex>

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

// Little-endian fields of the bitmap and metafile formats.
void put16(QByteArray& out, quint32 v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8 & 0xFF));
}

void put32(QByteArray& out, quint32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

quint32 get16(const QByteArray& in, qsizetype at) {
    return static_cast<quint32>(static_cast<unsigned char>(in[at])) |
           static_cast<quint32>(static_cast<unsigned char>(in[at + 1])) << 8;
}

quint32 get32(const QByteArray& in, qsizetype at) {
    return get16(in, at) | get16(in, at + 2) << 16;
}

// Metafile records by their function numbers.
constexpr quint32 kMetaEof = 0x0000;
constexpr quint32 kMetaSetMapMode = 0x0103;
constexpr quint32 kMetaSetStretchBltMode = 0x0107;
constexpr quint32 kMetaSetWindowOrg = 0x020B;
constexpr quint32 kMetaSetWindowExt = 0x020C;
constexpr quint32 kMetaSaveDc = 0x001E;
constexpr quint32 kMetaRestoreDc = 0x0127;
constexpr quint32 kMetaDibStretchBlt = 0x0B41;
constexpr quint32 kMetaStretchDib = 0x0F43;
constexpr quint32 kSrcCopy = 0x00CC0020;

// The picture of a metafile that only draws one bitmap, as word processors
// write a bitmap for older readers; any other metafile draws what this
// program cannot, and is shown as its placeholder.
QImage decodeMetafile(const QByteArray& wmf) {
    qsizetype at = 0;
    // A placeable metafile's header goes before the metafile's own.
    if (wmf.size() >= 22 && get32(wmf, 0) == 0x9AC6CDD7)
        at = 22;
    if (wmf.size() - at < 18)
        return QImage();
    const qsizetype headerWords = get16(wmf, at + 2);
    at += headerWords * 2;
    QByteArray dib;
    while (at + 6 <= wmf.size()) {
        const qsizetype words = get32(wmf, at);
        const quint32 function = get16(wmf, at + 4);
        if (function == kMetaEof)
            break;
        if (words < 3 || words > (wmf.size() - at) / 2)
            return QImage();
        const qsizetype bytes = words * 2;
        switch (function) {
        case kMetaSetMapMode:
        case kMetaSetStretchBltMode:
        case kMetaSetWindowOrg:
        case kMetaSetWindowExt:
        case kMetaSaveDc:
        case kMetaRestoreDc:
            break;
        case kMetaStretchDib:
        case kMetaDibStretchBlt: {
            const qsizetype offset = function == kMetaStretchDib ? 28 : 26;
            if (!dib.isEmpty() || bytes <= offset)
                return QImage();
            dib = wmf.sliced(at + offset, bytes - offset);
            break;
        }
        default:
            return QImage();
        }
        at += bytes;
    }
    return dib.isEmpty() ? QImage() : decodeDib(dib);
}

} // namespace

QByteArray dibOf(const QImage& image) {
    // Older readers know no transparency: what is transparent is on white.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    const int width = opaque.width();
    const int height = opaque.height();
    const int rowBytes = (width * 3 + 3) & ~3;
    QByteArray dib;
    dib.reserve(40 + rowBytes * height);
    put32(dib, 40); // the size of this header
    put32(dib, static_cast<quint32>(width));
    put32(dib, static_cast<quint32>(height)); // positive: the bottom row first
    put16(dib, 1);                            // planes
    put16(dib, 24);                           // bits per pixel
    put32(dib, 0);                            // no compression
    put32(dib, static_cast<quint32>(rowBytes * height));
    put32(dib, 3780); // pixels per metre, 96 per inch
    put32(dib, 3780);
    put32(dib, 0); // no colour table
    put32(dib, 0);
    for (int y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(opaque.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            dib.append(static_cast<char>(qBlue(line[x])));
            dib.append(static_cast<char>(qGreen(line[x])));
            dib.append(static_cast<char>(qRed(line[x])));
        }
        dib.append(rowBytes - width * 3, '\0');
    }
    return dib;
}

QByteArray metafileOf(const QImage& image) {
    // Its coordinates are 16-bit: a larger picture is copied smaller.
    const QImage copy =
        image.width() > kMaxSide || image.height() > kMaxSide
            ? image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : image;
    const QByteArray dib = dibOf(copy);
    const auto w = static_cast<quint32>(copy.width());
    const auto h = static_cast<quint32>(copy.height());
    QByteArray records;
    const auto record = [&records](quint32 function, std::initializer_list<quint32> words) {
        put32(records, static_cast<quint32>(3 + words.size()));
        put16(records, function);
        for (const quint32 word : words)
            put16(records, word);
    };
    // Parameters go in the reverse of their order in the drawing call.
    record(kMetaSetWindowOrg, {0, 0});
    record(kMetaSetWindowExt, {h, w});
    record(kMetaSetStretchBltMode, {3}); // COLORONCOLOR
    put32(records, static_cast<quint32>((28 + dib.size()) / 2));
    put16(records, kMetaStretchDib);
    put32(records, kSrcCopy);
    put16(records, 0); // the colours are RGB values
    for (const quint32 v : {h, w, 0u, 0u, h, w, 0u, 0u})
        put16(records, v); // the source's size and corner, then the destination's
    records.append(dib);
    record(kMetaEof, {});
    const qsizetype largest = 28 + dib.size(); // the bitmap's record, in bytes
    QByteArray wmf;
    put16(wmf, 1); // in memory
    put16(wmf, 9); // the header's size in words
    put16(wmf, 0x0300);
    put32(wmf, static_cast<quint32>((18 + records.size()) / 2));
    put16(wmf, 0); // no objects
    put32(wmf, static_cast<quint32>(largest / 2));
    put16(wmf, 0);
    wmf.append(records);
    return wmf;
}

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
    case Blip::WindowsMetafile:
        return decodeMetafile(picture.data);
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

namespace {

QImage drawPlaceholder(const QSize& drawn, const QString& caption) {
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

// The placeholders drawn last, by size and caption. A report is read again
// after every save, and its pictures of one kind look alike: drawing the
// caption's text costs more than the rest of a picture's reading. The
// caption is held in the entry itself and the ring is reused in turn, so a
// new placeholder frees the oldest one in its stead: the memory held stays
// the same however many reports are read, and a reading leaves no more
// blocks behind than it found.
struct KeptPlaceholder {
    static constexpr qsizetype kMaxCaption = 48;
    QSize drawn;
    qsizetype captionLength = -1; // -1: not drawn yet
    std::array<char16_t, kMaxCaption> caption{};
    QImage image;

    bool holds(const QSize& size, QStringView text) const {
        return captionLength == text.size() && drawn == size &&
               std::equal(text.utf16(), text.utf16() + text.size(), caption.begin());
    }
};

struct KeptPlaceholders {
    std::mutex mutex;
    std::array<KeptPlaceholder, 8> ring;
    std::size_t next = 0;
};

KeptPlaceholders& keptPlaceholders() {
    static KeptPlaceholders kept;
    return kept;
}

} // namespace

QImage placeholder(const QSize& size, const QString& caption) {
    // Drawn small and scaled by the layout: a huge claimed size must not
    // become a huge image in memory.
    const QSize drawn = size.boundedTo(QSize(400, 400)).expandedTo(QSize(8, 8));
    if (caption.size() > KeptPlaceholder::kMaxCaption)
        return drawPlaceholder(drawn, caption);
    KeptPlaceholders& kept = keptPlaceholders();
    const std::lock_guard lock(kept.mutex);
    for (const KeptPlaceholder& k : kept.ring) {
        if (k.holds(drawn, caption))
            return k.image;
    }
    KeptPlaceholder& k = kept.ring[kept.next];
    kept.next = (kept.next + 1) % kept.ring.size();
    k.image = drawPlaceholder(drawn, caption);
    k.drawn = drawn;
    k.captionLength = caption.size();
    const QStringView text(caption);
    std::copy(text.utf16(), text.utf16() + text.size(), k.caption.begin());
    return k.image;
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

namespace {

void appendHex(QByteArray& group, const QByteArray& bytes) {
    group += "\r\n";
    const QByteArray hex = bytes.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        group += hex.mid(i, 128);
        group += "\r\n";
    }
}

} // namespace

QByteArray pictureGroup(const QImage& image, const QSize& displaySize) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const int goalw = richtext::pixelsToTwips(displaySize.width());
    const int goalh = richtext::pixelsToTwips(displaySize.height());
    const QByteArray goal =
        "\\picwgoal" + QByteArray::number(goalw) + "\\pichgoal" + QByteArray::number(goalh);
    QByteArray group = "{\\*\\shppict{\\pict\\pngblip";
    group += "\\picw" + QByteArray::number(image.width());
    group += "\\pich" + QByteArray::number(image.height());
    group += goal;
    appendHex(group, png);
    // Readers that show no PNG show the copy: a metafile drawing the
    // bitmap, its size in hundredths of a millimetre.
    group += "}}{\\nonshppict{\\pict\\wmetafile8";
    group += "\\picw" + QByteArray::number(std::lround(goalw * 2540.0 / 1440.0));
    group += "\\pich" + QByteArray::number(std::lround(goalh * 2540.0 / 1440.0));
    group += goal;
    appendHex(group, metafileOf(image));
    group += "}}";
    return group;
}

} // namespace richpictures
