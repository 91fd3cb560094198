#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>

// Language ids (Windows locale ids) of the rich-text set, with what the set
// needs of each: its name, its code pages and its font character set, and
// the conversion of 8-bit text between code pages through UTF-16.
namespace Langs {

using TLanguage = std::uint16_t;

// Kinds of language name. LanguageName always gives the localized one.
enum TLangOption { loLocalized, loEnglish, loNative, loAbbrev };

// Font character sets as RTF and fonts carry them.
constexpr int kAnsiCharset = 0;
constexpr int kDefaultCharset = 1;
constexpr int kSymbolCharset = 2;
constexpr int kEastEuropeCharset = 238;

// Characters of an 8-bit text up to its first zero byte.
int LengthEx(QByteArrayView text, int codePage);

// The language's name; "" for an id the program does not know.
QString LanguageName(TLanguage language);

// The language's ANSI code page; the program's own (1250) for an unknown id.
int CodePageFromLocale(TLanguage language);
// The language's OEM (console) code page; 852 for an unknown id.
int OEMCodePageFromLocale(TLanguage language);
// The font character set of the language's ANSI code page (238 for 1045).
// A code page no character set stands for gives the default set (1).
int CharSetFromLocale(TLanguage language);

// The character set of a code page, and the code page of a character set;
// -1 for a character set that names no code page (default, symbol).
int CharSetFromCodePage(int codePage);
int CodePageFromCharSet(int charSet);

// 8-bit text to UTF-16 and back. Single-byte code pages come from the
// program's own tables; others go through the system's converters when
// it has them, else through 1252. A character the code page cannot hold
// becomes '?'.
QString CharToWide(QByteArrayView text, int codePage);
QByteArray WideToChar(QStringView text, int codePage);
QByteArray CharToChar(QByteArrayView text, int sourceCodePage, int targetCodePage);

// Whether every character of the text survives WideToChar in the code page.
bool CanEncode(QChar ch, int codePage);

// The user's language when the program started: the initial language of
// wide string lists and of the rich edit control.
TLanguage UserDefaultLanguage();

} // namespace Langs
