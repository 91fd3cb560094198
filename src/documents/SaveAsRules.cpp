#include "documents/SaveAsRules.h"

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

int hexValue(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    return -1;
}

} // namespace

QString CommonDirectory(const QString& first, const QString& second) {
    if (first == second)
        return first;
    qsizetype n = 0;
    while (n < first.size() && n < second.size() && first[n] == second[n])
        ++n;
    const auto endsComponent = [n](const QString& path) {
        return n == path.size() || isSeparator(path[n]) || (n > 0 && isSeparator(path[n - 1]));
    };
    if (!endsComponent(first) || !endsComponent(second)) {
        while (n > 0 && !isSeparator(first[n - 1]))
            --n;
    }
    QString common = first.left(n);
    const bool root = common.size() == 1 || (common.size() == 3 && common[1] == QLatin1Char(':'));
    if (!common.isEmpty() && !root && isSeparator(common.back()))
        common.chop(1);
    return common;
}

QString WithDefaultExtension(const QString& fileName, const QString& extension) {
    qsizetype lastSeparator = -1;
    for (qsizetype i = 0; i < fileName.size(); ++i) {
        if (isSeparator(fileName[i]))
            lastSeparator = i;
    }
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > lastSeparator && dot < fileName.size() - 1;
    return hasExtension ? fileName : fileName + extension;
}

QByteArray ReportFileBytes(const QString& hex) {
    QByteArray bytes;
    const qsizetype count = hex.size() / 2;
    bytes.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const int high = hexValue(hex[2 * i]);
        const int low = hexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            break;
        const int byte = high * 16 + low;
        if (byte == 0x00 || byte == 0xFF)
            break;
        bytes.append(static_cast<char>(byte));
    }
    return bytes;
}
