// Language files lie in a directory anyone can write to: the reader must
// take any bytes, never fail, and answer look-ups consistently afterwards.
#include "core/Locales.h"
#include "core/Tlanguage.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TLanguage lang;
    lang.LoadFromBytes(bytes);

    // Every section and text comes from a line of its own after the header.
    const qsizetype lines = bytes.count('\r') + bytes.count('\n') + 1;
    if (lang.SectionCount() + lang.TextCount() > lines)
        std::abort();
    if (lang.LocaleId() != 0 && !locales::isKnown(lang.LocaleId()))
        std::abort();
    // Nothing is current after a load, and without texts nothing is found.
    const QString marker = QChar(1) + QStringLiteral("default");
    if (lang.Text(QStringLiteral("FormZQD640"), marker) != marker)
        std::abort();
    if (lang.TextCount() == 0 && lang.SelectSection(QStringLiteral("FormZQD640")))
        std::abort();

    // The same bytes read again give the same table. (Reading is most of
    // what an input costs: short files are read twice, long ones once.)
    if (size > 512)
        return 0;
    TLanguage again;
    again.LoadFromBytes(bytes);
    if (again.TextCount() != lang.TextCount() || again.SectionCount() != lang.SectionCount() ||
        again.LocaleId() != lang.LocaleId())
        std::abort();
    for (const char* section : {"FormZQD640", "FormO", "FormKonfiguracja"}) {
        const bool found = lang.SelectSection(QString::fromLatin1(section));
        if (again.SelectSection(QString::fromLatin1(section)) != found)
            std::abort();
        for (const char* key : {"FormZQD640", "MenuItemPlik", "ERROR", "ButtonOK", "Button"}) {
            const QString k = QString::fromLatin1(key);
            if (lang.Text(k, marker) != again.Text(k, marker))
                std::abort();
        }
    }
    return 0;
}
