// The locale ids of language files: known or not, their names and code pages.
#include "core/Locales.h"

#include "platform/Environment.h"

#include <QCoreApplication>

namespace {

// Maps Windows locale ids to Qt locales, code pages and language names, and back again. Nearly
// everything rests on one constant table: find looks an id up for isKnown, codePage, languageName
// and qtLocale, each of which has its own answer for an unknown id. localeIdOf searches the other
// way, by language and territory, and startLanguageId feeds it the user's locale. The order of the
// rows matters for that search.
struct LocaleEntry {
    int id;
    QLocale::Language language;
    QLocale::Territory territory;
    int codePage;
};

// Languages the program may be translated into: central and eastern
// Europe, its neighbours and the common western languages.
const LocaleEntry kLocales[] = {
    {0x0402, QLocale::Bulgarian, QLocale::Bulgaria, 1251},
    {0x0405, QLocale::Czech, QLocale::CzechRepublic, 1250},
    {0x0406, QLocale::Danish, QLocale::Denmark, 1252},
    {0x0407, QLocale::German, QLocale::Germany, 1252},
    {0x0807, QLocale::German, QLocale::Switzerland, 1252},
    {0x0C07, QLocale::German, QLocale::Austria, 1252},
    {0x0408, QLocale::Greek, QLocale::Greece, 1253},
    {0x0409, QLocale::English, QLocale::UnitedStates, 1252},
    {0x0809, QLocale::English, QLocale::UnitedKingdom, 1252},
    {0x040A, QLocale::Spanish, QLocale::Spain, 1252},
    {0x040B, QLocale::Finnish, QLocale::Finland, 1252},
    {0x040C, QLocale::French, QLocale::France, 1252},
    {0x040E, QLocale::Hungarian, QLocale::Hungary, 1250},
    {0x0410, QLocale::Italian, QLocale::Italy, 1252},
    {0x0413, QLocale::Dutch, QLocale::Netherlands, 1252},
    {0x0414, QLocale::NorwegianBokmal, QLocale::Norway, 1252},
    {0x0415, QLocale::Polish, QLocale::Poland, 1250},
    {0x0416, QLocale::Portuguese, QLocale::Brazil, 1252},
    {0x0816, QLocale::Portuguese, QLocale::Portugal, 1252},
    {0x0418, QLocale::Romanian, QLocale::Romania, 1250},
    {0x0419, QLocale::Russian, QLocale::Russia, 1251},
    {0x041A, QLocale::Croatian, QLocale::Croatia, 1250},
    {0x041B, QLocale::Slovak, QLocale::Slovakia, 1250},
    {0x041C, QLocale::Albanian, QLocale::Albania, 1250},
    {0x041D, QLocale::Swedish, QLocale::Sweden, 1252},
    {0x041F, QLocale::Turkish, QLocale::Turkey, 1254},
    {0x0422, QLocale::Ukrainian, QLocale::Ukraine, 1251},
    {0x0423, QLocale::Belarusian, QLocale::Belarus, 1251},
    {0x0424, QLocale::Slovenian, QLocale::Slovenia, 1250},
    {0x0425, QLocale::Estonian, QLocale::Estonia, 1257},
    {0x0426, QLocale::Latvian, QLocale::Latvia, 1257},
    {0x0427, QLocale::Lithuanian, QLocale::Lithuania, 1257},
    {0x042F, QLocale::Macedonian, QLocale::Macedonia, 1251},
    {0x081A, QLocale::Serbian, QLocale::Serbia, 1250},
    {0x0C1A, QLocale::Serbian, QLocale::Serbia, 1251},
};

// The pointer refers into the constant table, so it stays valid and must not be freed; null means
// the id is not listed.
const LocaleEntry* find(int localeId) {
    for (const LocaleEntry& e : kLocales) {
        if (e.id == localeId)
            return &e;
    }
    return nullptr;
}

} // namespace

namespace locales {

bool isKnown(int localeId) {
    return find(localeId) != nullptr;
}

int codePage(int localeId) {
    const LocaleEntry* e = find(localeId);
    return e ? e->codePage : 1250;
}

QString languageName(int localeId) {
    const LocaleEntry* e = find(localeId);
    if (!e)
        return QString();
    const auto nativeName = [](const LocaleEntry& entry) {
        QString name = QLocale(entry.language, entry.territory).nativeLanguageName();
        if (name.isEmpty())
            name = QLocale::languageToString(entry.language);
        // The guard is needed because name[0] must not be written in an empty string. The capital
        // is for languages whose own name starts in lower case, as "polski" does.
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        return name;
    };
    const QString name = nativeName(*e);
    // Two locales of one language that the name alone cannot tell apart.
    for (const LocaleEntry& other : kLocales) {
        // Names are compared after nativeName has shaped them, exactly as they would be shown. For
        // 0x0407 the other German rows 0x0807 and 0x0C07 are tested, and the country is added only
        // if one of them yields the same name.
        if (other.id != e->id && other.language == e->language && nativeName(other) == name) {
            QString country = QLocale(e->language, e->territory).nativeTerritoryName();
            if (country.isEmpty())
                country = QLocale::territoryToString(e->territory);
            return name + QStringLiteral(" (") + country + QLatin1Char(')');
        }
    }
    return name;
}

QLocale qtLocale(int localeId) {
    const LocaleEntry* e = find(localeId);
    return e ? QLocale(e->language, e->territory) : QLocale::c();
}

int localeIdOf(const QLocale& locale) {
    const LocaleEntry* sameLanguage = nullptr;
    for (const LocaleEntry& e : kLocales) {
        if (e.language != locale.language())
            continue;
        if (e.territory == locale.territory())
            return e.id;
        // The first row of a language is its fallback when the territory has no row: English of
        // Canada gives 0x0409, and Portuguese of Angola gives 0x0416, as Brazil stands before
        // Portugal. Reordering the rows changes these results. The search goes on after noting the
        // fallback, because an exact match may still follow.
        if (!sameLanguage)
            sameLanguage = &e;
    }
    return sameLanguage ? sameLanguage->id : 0x0409;
}

int startLanguageId() {
    const Environment* environment = environmentOf(QCoreApplication::instance());
    // Both the environment and its userLocale function may be absent, so both are tested before
    // the call.
    const QLocale locale =
        environment && environment->userLocale ? environment->userLocale() : QLocale::system();
    // localeIdOf returns either an id of the table or 0x0409, which is in the table too, so the
    // start language is a known one.
    return localeIdOf(locale) & 0xFFFF;
}

} // namespace locales
