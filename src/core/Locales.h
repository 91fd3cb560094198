#pragma once

#include <QLocale>
#include <QString>

// The Windows locale ids that language files carry in their first line,
// with what the program needs of each: whether it is a language the system
// knows, its name, and the code page in which its files are written.
namespace locales {

// True for a locale id of the table (0 is never known).
bool isKnown(int localeId);

// The code page of the locale's 8-bit texts; the program's own (1250) for
// an id the table does not know.
int codePage(int localeId);

// The language's name as its speakers write it ("Polski", "British
// English"), with the country where two locales would share a name; "" for
// an unknown id.
QString languageName(int localeId);

// The Qt locale of a locale id of the table; the C locale for another id.
QLocale qtLocale(int localeId);

// The locale id of a Qt locale by language and country, by language alone
// when the country is not in the table; 0x0409 (English, United States) for
// the C locale and for languages the table lacks.
int localeIdOf(const QLocale& locale);

// The language of the user's locale (the low 16 bits of its locale id): the
// application's environment's, else the system's.
int startLanguageId();

} // namespace locales
