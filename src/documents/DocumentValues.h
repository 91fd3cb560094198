#pragma once

#include <QString>
#include <QStringView>

// How numbers are read from and written into document values.

// A whole number as the document's readers take it: leading blanks, an
// optional sign and decimal digits, nothing after them, within 32 bits. Any
// other text gives the default.
int ReadInteger(QStringView text, int defaultValue);

// A floating-point value in the general number format: at most 15
// significant digits, no trailing zeros, the regional decimal separator only
// when there are decimals; scientific ("9,99999997475243E-7", "2,5E20") when
// the value is below 0.00001 in magnitude or has more than 15 integer digits.
// NaN and infinities are written "NAN", "INF" and "-INF".
QString FormatGeneralNumber(double value);
