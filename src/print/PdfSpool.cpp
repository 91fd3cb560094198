// The spool file of a PDF printed in a printer's place.
#include "print/PdfSpool.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>

namespace {

// Pieces the spooled file is copied in: the target's disk takes one while
// the next is read.
constexpr qint64 kPiece = qint64(1) << 20;

} // namespace

PdfSpool::PdfSpool() = default;

PdfSpool::~PdfSpool() = default;

QString PdfSpool::begin(const QString& target) {
    discard();
    auto file = std::make_unique<QTemporaryFile>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("zqd640-print-XXXXXX.pdf")));
    if (!file->open())
        return QString();
    // Closed, the name stays reserved; the printer opens it by that name.
    file->close();
    m_target = target;
    m_file = std::move(file);
    return m_file->fileName();
}

PdfSpool::Result PdfSpool::finish(safefile::Failure& failure) {
    if (!m_file)
        return Result::NotWhole;
    // Read by its name: the temporary file's own handle may no longer be
    // the file the printer wrote.
    QFile spooled(m_file->fileName());
    Result result = Result::Done;
    if (!spooled.open(QIODevice::ReadOnly) || !PdfIsWhole(spooled) || !spooled.seek(0)) {
        result = Result::NotWhole;
    } else {
        QByteArray piece;
        const bool written = safefile::write(
            m_target,
            [&spooled, &piece](const safefile::Put& put) {
                while (!spooled.atEnd()) {
                    piece.resize(kPiece);
                    const qint64 read = spooled.read(piece.data(), kPiece);
                    if (read <= 0)
                        return false;
                    if (!put(QByteArrayView(piece.constData(), read)))
                        return false;
                }
                return true;
            },
            failure);
        if (!written)
            result = Result::NotWritten;
    }
    spooled.close();
    discard();
    return result;
}

void PdfSpool::discard() {
    m_file.reset();
    m_target.clear();
}

bool PdfIsWhole(QIODevice& file) {
    const qint64 size = file.size();
    // The end: "startxref", the table's offset, "%%EOF", and blanks.
    const qint64 tailSize = std::min<qint64>(size, 1024);
    if (tailSize <= 0 || !file.seek(size - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    if (tail.size() != tailSize)
        return false;
    const QByteArray end = tail.trimmed();
    if (!end.endsWith("%%EOF"))
        return false;
    const qsizetype at = end.lastIndexOf("startxref");
    if (at < 0)
        return false;
    bool ok = false;
    const qint64 offset = end.mid(at + 9, end.size() - 5 - (at + 9)).trimmed().toLongLong(&ok);
    if (!ok || offset < 0 || offset + 4 > size)
        return false;
    // The table starts where the end says: a piece missing before it would
    // have moved it.
    return file.seek(offset) && file.read(4) == "xref";
}
