// Message texts' written line breaks made real when a text is shown.
#include "core/LineBreaks.h"

QString UnescapeLineBreaks(const QString& text) {
    QString out = text;
    return out.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
}

QString EscapeLineBreaks(const QString& text) {
    QString out = text;
    return out.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
}
