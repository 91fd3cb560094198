// The fonts reports name, and the fonts this system has.
#include "print/richtext/RichFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>

namespace richfonts {

namespace {

// Installed families by their names in lower case.
const QHash<QString, QString>& installed() {
    static const QHash<QString, QString> families = [] {
        QHash<QString, QString> map;
        for (const QString& family : installedFamilies())
            map.insert(family.toLower(), family);
        return map;
    }();
    return families;
}

QFont::StyleHint hintOf(int kind, int pitch) {
    switch (kind) {
    case kRoman:
        return QFont::Serif;
    case kSwiss:
        return QFont::SansSerif;
    case kModern:
        return QFont::TypeWriter;
    case kScript:
        return QFont::Cursive;
    case kDecor:
        return QFont::Decorative;
    default:
        return pitch == 1 ? QFont::TypeWriter : QFont::AnyStyle;
    }
}

QString withoutFoundry(QString family) {
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"));
    return family.remove(foundry);
}

// The family fontconfig shows a name in.
QString shownFamily(const QString& name, QFont::StyleHint hint) {
    QFont font(name);
    font.setStyleHint(hint);
    return withoutFoundry(QFontInfo(font).family());
}

QString resolveUncached(const QString& name, const QString& alternative, int kind, int pitch) {
    QStringList candidates;
    for (const QString& c :
         {name, withoutCharsetSuffix(name), alternative, withoutCharsetSuffix(alternative)}) {
        const QString trimmed = c.trimmed();
        if (!trimmed.isEmpty() && !candidates.contains(trimmed, Qt::CaseInsensitive))
            candidates << trimmed;
    }
    for (const QString& c : candidates) {
        const auto found = installed().constFind(c.toLower());
        if (found != installed().constEnd())
            return found.value();
    }
    const QFont::StyleHint hint = hintOf(kind, pitch);
    // A name fontconfig knows nothing of gets the family of its kind; one it
    // knows gets its own substitute.
    // The family of a kind is the same for every name: asked once, not for
    // each name the system does not have.
    static QHash<int, QString> generics;
    auto known = generics.constFind(hint);
    if (known == generics.constEnd())
        known = generics.insert(hint, shownFamily(QStringLiteral("zqd-no-such-family"), hint));
    const QString generic = known.value();
    for (const QString& c : candidates) {
        const QString shown = shownFamily(c, hint);
        if (shown != generic)
            return shown;
    }
    return generic;
}

} // namespace

QStringList installedFamilies() {
    QStringList families;
    for (const QString& family : QFontDatabase::families())
        families << withoutFoundry(family);
    std::sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    families.erase(std::unique(families.begin(), families.end(),
                               [](const QString& a, const QString& b) {
                                   return QString::compare(a, b, Qt::CaseInsensitive) == 0;
                               }),
                   families.end());
    return families;
}

QString withoutCharsetSuffix(const QString& name) {
    static const QRegularExpression suffix(
        QStringLiteral("\\s+(CE|Cyr|Greek|Tur|Baltic|\\(Hebrew\\)|\\(Arabic\\)|\\(Vietnamese\\)|"
                       "\\(Thai\\))$"),
        QRegularExpression::CaseInsensitiveOption);
    QString stripped = name.trimmed();
    stripped.remove(suffix);
    return stripped;
}

QString resolveFamily(const QString& name, const QString& alternative, int kind, int pitch) {
    static QHash<QString, QString> cache;
    // The key is a string of its own, made in one piece: a report's fonts
    // are looked up on every reading.
    char numbers[32];
    char* end = std::to_chars(numbers, numbers + 15, kind).ptr;
    *end++ = '\0';
    end = std::to_chars(end, numbers + sizeof numbers, pitch).ptr;
    QString key;
    key.reserve(name.size() + alternative.size() + 2 + (end - numbers));
    key.append(name).append(QChar(0)).append(alternative).append(QChar(0));
    key.append(QLatin1StringView(numbers, end - numbers));
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();
    if (cache.size() >= 4096)
        cache.clear();
    const QString family = resolveUncached(name, alternative, kind, pitch);
    cache.insert(key, family);
    return family;
}

} // namespace richfonts
