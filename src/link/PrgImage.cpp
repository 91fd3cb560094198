// A firmware image file (.prg): its header and its data.
#include "link/PrgImage.h"

#include "core/Errorfromsystem.h"
#include "core/ReadableFile.h"
#include "platform/CodePage.h"
#include "platform/Hexascii.h"
#include "platform/SafeFile.h"

#include <QFile>

#include <cerrno>

namespace prg {

namespace {

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// A number field of the header: leading blanks, an optional sign and
// decimal digits. Anything else, and a negative value, counts as 0.
int headerNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Blanks alone or a lone sign leave no digits to read, so the field counts as 0.
    if (i == text.size())
        return 0;
    int value = 0;
    for (; i < text.size(); ++i) {
        // A trailing blank is refused too: " 7" gives 7, but "7 " gives 0.
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return 0;
        // The callers pass at most four characters, so the sum cannot overflow an int.
        value = value * 10 + (text[i].unicode() - '0');
    }
    return negative ? 0 : value;
}

} // namespace

// The 33 characters divide as 1 + 2 + 2 + 4 + 24, so a line starting "105032021" has type 1 and
// the date 5 March 2021. The header is filled only after the last check, so a refused line leaves
// the caller's struct as it was.
Fault ParseHeader(const QString& line, Header& header) {
    if (line.size() != kHeaderLength)
        return Fault::HeaderLength;
    const QChar type = line.at(0);
    if (type < QLatin1Char('1') || type > QLatin1Char('3'))
        return Fault::HeaderType;
    const QStringView view(line);
    const int day = headerNumber(view.mid(1, 2));
    const int month = headerNumber(view.mid(3, 2));
    const int year = headerNumber(view.mid(5, 4));
    // headerNumber turns an unreadable field into 0, which the zero tests catch; isValid then
    // refuses dates such as 31 February.
    if (day == 0 || month == 0 || year == 0 || !QDate::isValid(year, month, day))
        return Fault::HeaderDate;
    const QString version = trimAnsi(line.mid(9, kVersionLength));
    if (version.isEmpty())
        return Fault::HeaderVersion;
    header.type = type.unicode() - '0';
    header.date = QDate(year, month, day);
    header.version = version;
    return Fault::None;
}

bool IsDataLine(const QString& line) {
    if (line.isEmpty() || line.size() % 2 != 0)
        return false;
    for (const QChar c : line) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

Fault CheckImage(const TStringList& lines, Header* header) {
    if (lines.count() <= 2)
        return Fault::TooFewLines;
    // Parsed into a local first, so that the caller's header stays untouched when a later data
    // line fails.
    Header read;
    const Fault headerFault = ParseHeader(lines.at(0), read);
    if (headerFault != Fault::None)
        return headerFault;
    for (int i = 1; i < lines.count(); ++i) {
        if (!IsDataLine(lines.at(i)))
            return Fault::DataLine;
        // Two digits make a byte: 500 digits are 250 bytes and pass, 502 are 251 and do not.
        if (lines.at(i).size() / 2 > kMaxBlockBytes)
            return Fault::BlockTooLong;
    }
    if (header)
        *header = read;
    return Fault::None;
}

// Checks nothing itself, so the sum is meaningful only for lines that CheckImage accepts; an odd
// last digit would be dropped by the division. A list without data lines gives 0.
qint64 ImageSize(const TStringList& lines) {
    qint64 size = 0;
    for (int i = 1; i < lines.count(); ++i)
        size += lines.at(i).size() / 2;
    return size;
}

TStringList LinesFromBytes(const QByteArray& bytes) {
    TStringList lines;
    lines.setText(codepage::decode(bytes));
    return lines;
}

QByteArray BytesFromLines(const TStringList& lines) {
    return codepage::encode(lines.text());
}

bool ReadFile(const QString& path, TStringList& lines, int& errorCode) {
    errorCode = 0;
    QFile file(path);
    if (const int code = OpenRegularFile(file); code != 0) {
        errorCode = code;
        return false;
    }
    // errorCode is still 0 here, which is how the caller tells a file that is too large from one
    // that cannot be read.
    if (file.size() > kMaxFileBytes)
        return false;
    // Read no further than the limit, should the file grow meanwhile.
    errno = 0;
    // The one byte beyond the limit is what shows, in the size test below, that the file has grown
    // past it.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        errorCode = FileErrorCode(errno, path);
        return false;
    }
    if (bytes.size() > kMaxFileBytes)
        return false;
    // The caller's lines are replaced only now, so every failure above leaves them alone.
    lines = LinesFromBytes(bytes);
    return true;
}

bool WriteFile(const QString& path, const TStringList& lines, int& errorCode) {
    safefile::Failure failure;
    if (safefile::write(path, BytesFromLines(lines), failure))
        return true;
    errorCode = FileErrorCode(failure.savedErrno, path);
    return false;
}

QString HeaderFromReadData(const QString& hexData) {
    // TakeHexText takes its characters off the string it is given, so it works on a copy. A header
    // that ends early comes back shorter than 33 characters, and ParseHeader refuses it with
    // HeaderLength.
    QString rest = hexData;
    QString header;
    TakeHexText(rest, kHeaderLength, header);
    return header;
}

} // namespace prg
