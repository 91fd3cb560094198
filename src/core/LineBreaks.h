#pragma once

#include <QString>

// Message texts keep their line breaks as the two characters backslash and
// "n"; they become CR LF only when a text is shown.
QString UnescapeLineBreaks(const QString& text);
QString EscapeLineBreaks(const QString& text);
