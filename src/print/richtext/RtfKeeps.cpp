// What a report's RTF holds that Qt does not, kept to be written back.
#include "print/richtext/RtfKeeps.h"

#include "print/richtext/RichTextFormat.h"

#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>

namespace rtf {

using namespace richtext;

Keeps KeepsOf(const QTextDocument& document) {
    const QTextFrameFormat f = document.rootFrame()->frameFormat();
    Keeps keeps;
    keeps.codePage = f.intProperty(KeptCodePageProperty);
    keeps.fontTable = f.property(KeptFontTableProperty).toByteArray();
    const QList<int> numbers = f.property(KeptFontNumbersProperty).value<QList<int>>();
    const QStringList names = f.property(KeptFontNamesProperty).toStringList();
    const QList<int> codePages = f.property(KeptFontCodePagesProperty).value<QList<int>>();
    const QStringList shown = f.property(KeptFontShownProperty).toStringList();
    keeps.fonts.reserve(
        static_cast<std::size_t>(std::min({numbers.size(), names.size(), codePages.size()})));
    for (qsizetype i = 0; i < numbers.size() && i < names.size() && i < codePages.size(); ++i)
        keeps.fonts.push_back(KeptFont{numbers[i], names[i], codePages[i], shown.value(i)});
    keeps.defaultFont = f.intProperty(KeptDefaultFontProperty);
    keeps.hasColors = f.hasProperty(KeptColorsProperty);
    for (const int rgb : f.property(KeptColorsProperty).value<QList<int>>())
        keeps.colors.push_back(rgb < 0 ? QColor() : QColor(static_cast<QRgb>(rgb)));
    keeps.header = f.property(KeptHeaderProperty).toByteArray();
    return keeps;
}

void SetKeeps(QTextDocument& document, const Keeps& keeps) {
    QTextFrameFormat f = document.rootFrame()->frameFormat();
    for (const int p : {KeptFontTableProperty, KeptFontNumbersProperty, KeptFontNamesProperty,
                        KeptFontCodePagesProperty, KeptFontShownProperty, KeptDefaultFontProperty,
                        KeptColorsProperty, KeptHeaderProperty, KeptCodePageProperty})
        f.clearProperty(p);
    if (keeps.codePage > 0)
        f.setProperty(KeptCodePageProperty, keeps.codePage);
    if (!keeps.fontTable.isEmpty()) {
        QList<int> numbers;
        QStringList names;
        QList<int> codePages;
        QStringList shown;
        const auto count = static_cast<qsizetype>(keeps.fonts.size());
        numbers.reserve(count);
        names.reserve(count);
        codePages.reserve(count);
        shown.reserve(count);
        for (const KeptFont& font : keeps.fonts) {
            numbers.append(font.number);
            names.append(font.name);
            codePages.append(font.codePage);
            shown.append(font.shown);
        }
        f.setProperty(KeptFontTableProperty, keeps.fontTable);
        f.setProperty(KeptFontNumbersProperty, QVariant::fromValue(numbers));
        f.setProperty(KeptFontNamesProperty, names);
        f.setProperty(KeptFontCodePagesProperty, QVariant::fromValue(codePages));
        f.setProperty(KeptFontShownProperty, shown);
        f.setProperty(KeptDefaultFontProperty, keeps.defaultFont);
    }
    if (keeps.hasColors) {
        QList<int> colors;
        colors.reserve(static_cast<qsizetype>(keeps.colors.size()));
        for (const QColor& c : keeps.colors)
            colors.append(c.isValid() ? static_cast<int>(c.rgb() & 0xFFFFFF) : -1);
        f.setProperty(KeptColorsProperty, QVariant::fromValue(colors));
    }
    if (!keeps.header.isEmpty())
        f.setProperty(KeptHeaderProperty, keeps.header);
    document.rootFrame()->setFrameFormat(f);
}

} // namespace rtf
