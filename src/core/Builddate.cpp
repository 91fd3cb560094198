// When the program was built, in the user's date format.
#include "core/Builddate.h"

#include "core/Myutils.h"

#include "BuildStamp.h"

#include <QDate>
#include <QStringList>

namespace Builddate {

// Turns the build stamp into display text by splitting it at the first blank, rewriting the date
// and putting the time back. BuildDate supplies the compiled-in stamp and the separator that
// DateSeparator takes from the regional settings.
QString BuildDate() {
    return FormatBuildStamp(QString::fromUtf8(buildinfo::kBuildStamp),
                            DateSeparator(Myutils::RegionalSettings()));
}

QString FormatBuildStamp(const QString& stamp, const QString& dateSeparator) {
    const QString trimmed = stamp.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    const QString date = blank < 0 ? trimmed : trimmed.left(blank);
    const QString time = blank < 0 ? QString() : trimmed.mid(blank + 1).trimmed();

    QString datePart = date;
    const QStringList fields = date.split(QLatin1Char('-'));
    if (fields.size() == 3) {
        bool okYear = false, okMonth = false, okDay = false;
        const int year = fields[0].toInt(&okYear);
        const int month = fields[1].toInt(&okMonth);
        const int day = fields[2].toInt(&okDay);
        // All three fields must be numbers and form a real date; otherwise datePart keeps the
        // original text.
        if (okYear && okMonth && okDay && year > 0 && QDate::isValid(year, month, day)) {
            const auto padded = [](int n, int width) {
                return QString::number(n).rightJustified(width, QLatin1Char('0'));
            };
            // Padding restores the fixed widths: "2005-3-9" with "." becomes "2005.03.09".
            datePart =
                padded(year, 4) + dateSeparator + padded(month, 2) + dateSeparator + padded(day, 2);
        }
    }
    return datePart + QLatin1Char(' ') + time;
}

QString DateSeparator(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    // Text between apostrophes in a date format is literal, so punctuation inside it is not taken
    // for the separator.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c.isPunct())
            return QString(c);
    }
    return QStringLiteral("/");
}

} // namespace Builddate
