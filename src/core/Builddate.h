#pragma once

#include <QLocale>
#include <QString>

namespace Builddate {

// When the program was built, "2005/03/09 20:10:49", with the user's date
// separator in place of "/".
QString BuildDate();

// `stamp` is "yyyy-mm-dd hh:mm:ss". A date that is no calendar date stays
// as it was written; the time is kept as written.
QString FormatBuildStamp(const QString& stamp, const QString& dateSeparator);

// The separator of the locale's short date format; "/" when it has none.
QString DateSeparator(const QLocale& locale);

} // namespace Builddate
