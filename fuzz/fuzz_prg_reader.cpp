// The firmware image reader on arbitrary bytes: it must take anything
// without a crash; an image it accepts must survive being written and read
// again, and every block of it must fit a service frame.
#include "FuzzCheck.h"
#include "link/PrgImage.h"
#include "link/Zqd640protocol.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TStringList lines = prg::LinesFromBytes(bytes);
    prg::Header header;
    if (prg::CheckImage(lines, &header) == prg::Fault::None) {
        check(lines.count() > 2);
        check(header.type >= 1 && header.type <= 3);
        check(header.date.isValid());
        check(!header.version.isEmpty() && header.version.size() <= prg::kVersionLength);
        const qint64 imageSize = prg::ImageSize(lines);
        check(imageSize >= lines.count() - 1);
        check(imageSize <= qint64(prg::kMaxBlockBytes) * (lines.count() - 1));
        for (int i = 1; i < lines.count(); ++i) {
            const QString frame =
                BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, (i - 1) % 256, lines.at(i).toUpper());
            check(VerifyFrame(frame));
            check(frame.size() == lines.at(i).size() + 10);
        }
        const TStringList again = prg::LinesFromBytes(prg::BytesFromLines(lines));
        check(again.toStringList() == lines.toStringList());
        check(prg::CheckImage(again) == prg::Fault::None);
    }
    // The same bytes as the data of a read reply's header block.
    const QString header33 = prg::HeaderFromReadData(QString::fromLatin1(bytes.toHex()));
    check(header33.size() <= prg::kHeaderLength);
    check(!header33.contains(QChar(0)));
    return 0;
}
