// Hex text: two hexadecimal digits per byte.
#include "platform/Hexascii.h"

#include "platform/CodePage.h"
#include "platform/HexDigits.h"

namespace {

const char kDigits[] = "0123456789ABCDEF";

} // namespace

bool ParseHexDigits(QStringView text, std::uint32_t& value) {
    if (text.isEmpty() || text.size() > 8)
        return false;
    std::uint32_t v = 0;
    for (QChar c : text) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return false;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    value = v;
    return true;
}

int HexValue(QStringView digits, int defaultValue) {
    std::uint32_t v = 0;
    if (digits.size() > 2 || !ParseHexDigits(digits, v))
        return defaultValue;
    return static_cast<int>(v);
}

QString BytesToHex(QByteArrayView bytes) {
    QString out(bytes.size() * 2, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        dst[2 * i] = QLatin1Char(kDigits[b >> 4]);
        dst[2 * i + 1] = QLatin1Char(kDigits[b & 0x0F]);
    }
    return out;
}

QByteArray HexToBytes(QStringView hex) {
    const qsizetype n = hex.size() / 2;
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = static_cast<char>(HexValue(hex.mid(2 * i, 2), 0));
    return out;
}

QString HexByte(int value) {
    const auto b = static_cast<unsigned>(value) & 0xFFu;
    const QChar pair[2] = {QLatin1Char(kDigits[b >> 4]), QLatin1Char(kDigits[b & 0x0F])};
    return QString(pair, 2);
}

QByteArray TakeHexBytes(QString& hex, int count) {
    const qsizetype take = count <= 0 ? 0 : qMin<qsizetype>(qsizetype(count) * 2, hex.size());
    // Read where it stands, then removed: a field is taken from a reply
    // many times, and a copy of each would cost more than reading it.
    const QStringView taken = QStringView(hex).first(take);
    QByteArray out = HexTextBytes(taken);
    // A lone last digit is a byte of its own, unless the text ended before it.
    if (taken.size() % 2 != 0 && out.size() == taken.size() / 2) {
        const int v = HexDigitValue(taken.back());
        if (v > 0)
            out.append(static_cast<char>(v));
    }
    hex.remove(0, take);
    return out;
}

void TakeHexText(QString& hex, int count, QString& text) {
    text = codepage::decode(TakeHexBytes(hex, count));
}
