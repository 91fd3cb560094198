// Language ids of the rich text: their names, code pages and font character sets.
#include "print/richtext/Langs.h"

#include "core/Locales.h"
#include "platform/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

struct CharSetEntry {
    int charSet;
    int codePage;
};

// Character sets of the fonts against the ANSI code pages they stand for.
constexpr CharSetEntry kCharSets[] = {
    {0, 1252},   {238, 1250}, {204, 1251}, {161, 1253}, {162, 1254}, {177, 1255},
    {178, 1256}, {186, 1257}, {163, 1258}, {222, 874},  {128, 932},  {134, 936},
    {129, 949},  {136, 950},  {77, 10000}, {255, 437},
};

// The converters' names of the code pages the program has no table for.
const char* converterName(int codePage) {
    switch (codePage) {
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1258:
        return "windows-1258";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 866:
        return "IBM866";
    case 10000:
        return "macintosh";
    default:
        return nullptr;
    }
}

} // namespace

namespace Langs {

int LengthEx(QByteArrayView text, int codePage) {
    const qsizetype zero = text.indexOf('\0');
    const QByteArrayView part = zero < 0 ? text : text.first(zero);
    if (codepage::isSupported(codePage))
        return static_cast<int>(part.size());
    const QString wide = CharToWide(part, codePage);
    int count = 0;
    for (qsizetype i = 0; i < wide.size(); ++i) {
        if (!(wide[i].isLowSurrogate() && i > 0 && wide[i - 1].isHighSurrogate()))
            ++count;
    }
    return count;
}

QString LanguageName(TLanguage language) {
    return locales::languageName(language);
}

int CodePageFromLocale(TLanguage language) {
    return locales::codePage(language);
}

int OEMCodePageFromLocale(TLanguage language) {
    if (language == 0x0409)
        return 437;
    switch (CodePageFromLocale(language)) {
    case 1251:
        return 866;
    case 1252:
        return 850;
    case 1253:
        return 737;
    case 1254:
        return 857;
    case 1257:
        return 775;
    default:
        return 852;
    }
}

int CharSetFromLocale(TLanguage language) {
    const int charSet = CharSetFromCodePage(CodePageFromLocale(language));
    return charSet < 0 ? kDefaultCharset : charSet;
}

int CharSetFromCodePage(int codePage) {
    for (const CharSetEntry& e : kCharSets) {
        if (e.codePage == codePage)
            return e.charSet;
    }
    return -1;
}

int CodePageFromCharSet(int charSet) {
    for (const CharSetEntry& e : kCharSets) {
        if (e.charSet == charSet)
            return e.codePage;
    }
    return -1;
}

QString CharToWide(QByteArrayView text, int codePage) {
    if (text.isEmpty())
        return QString();
    if (codepage::isSupported(codePage))
        return codepage::decode(text, codePage);
    if (const char* name = converterName(codePage)) {
        QStringDecoder decoder(name);
        if (decoder.isValid())
            return decoder.decode(text);
    }
    return codepage::decode(text, 1252);
}

QByteArray WideToChar(QStringView text, int codePage) {
    if (text.isEmpty())
        return QByteArray();
    if (codepage::isSupported(codePage))
        return codepage::encode(text, codePage);
    if (const char* name = converterName(codePage)) {
        QStringEncoder encoder(name);
        if (encoder.isValid()) {
            // The converters put the substitute control character where we
            // promise a question mark.
            QByteArray bytes = encoder.encode(text);
            bytes.replace('\x1A', '?');
            return bytes;
        }
    }
    return codepage::encode(text, 1252);
}

QByteArray CharToChar(QByteArrayView text, int sourceCodePage, int targetCodePage) {
    return WideToChar(CharToWide(text, sourceCodePage), targetCodePage);
}

bool CanEncode(QChar ch, int codePage) {
    if (ch.unicode() < 0x80)
        return true;
    if (!codepage::isSupported(codePage))
        return false;
    return codepage::fromChar(ch, codePage) != '?';
}

TLanguage UserDefaultLanguage() {
    return static_cast<TLanguage>(locales::startLanguageId());
}

} // namespace Langs
