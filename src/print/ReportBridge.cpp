// A recorded report between its document's hex text and the report editor.
#include "print/ReportBridge.h"

#include "platform/Hexascii.h"

namespace report {

QByteArray RtfOfHex(const QString& hex) {
    QString copy = hex;
    return TakeHexBytes(copy, static_cast<int>(hex.size() / 2));
}

QString HexOfRtf(const QByteArray& rtf) {
    return BytesToHex(rtf);
}

std::optional<QString> EditedReportHex(const QString& storedHex, bool modified,
                                       const QByteArray& savedRtf) {
    if (!modified)
        return std::nullopt;
    const QString hex = HexOfRtf(savedRtf);
    if (hex == storedHex)
        return std::nullopt;
    return hex;
}

} // namespace report
