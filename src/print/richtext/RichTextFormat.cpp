// The rich edit's formatting, kept in a QTextDocument's formats.
#include "print/richtext/RichTextFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace richtext {

int pixelsToTwips(double pixels) {
    return static_cast<int>(std::lround(pixels * kTwipsPerPixel));
}

int pointsToTwips(double points) {
    return static_cast<int>(std::nearbyint(points * 20.0));
}

// --- characters ---

QString fontName(const QTextCharFormat& f) {
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty())
        return families.first();
    return f.stringProperty(QTextFormat::FontFamily);
}

void setFontName(QTextCharFormat& f, const QString& name) {
    f.setFontFamilies(QStringList{name});
}

double pointSize(const QTextCharFormat& f) {
    return f.fontPointSize();
}

bool isBold(const QTextCharFormat& f) {
    return f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold;
}

TUnderlineType underlineType(const QTextCharFormat& f) {
    // Qt's own test says underlined only of a single line: a dotted, dashed
    // or wavy one is a style of its own.
    if (!f.fontUnderline() && f.underlineStyle() == QTextCharFormat::NoUnderline)
        return ultNone;
    if (f.hasProperty(UnderlineTypeProperty)) {
        const int t = f.intProperty(UnderlineTypeProperty);
        if (t > ultNone && t <= ultDash)
            return static_cast<TUnderlineType>(t);
    }
    switch (f.underlineStyle()) {
    case QTextCharFormat::DashUnderline:
        return ultDash;
    case QTextCharFormat::DotLine:
        return ultDotted;
    case QTextCharFormat::DashDotLine:
        return ultDashD;
    case QTextCharFormat::DashDotDotLine:
        return ultDashDD;
    case QTextCharFormat::WaveUnderline:
        return ultWave;
    default:
        return ultSingle;
    }
}

void setUnderlineType(QTextCharFormat& f, TUnderlineType type) {
    QTextCharFormat::UnderlineStyle style = QTextCharFormat::SingleUnderline;
    switch (type) {
    case ultNone:
        style = QTextCharFormat::NoUnderline;
        break;
    case ultDotted:
        style = QTextCharFormat::DotLine;
        break;
    case ultWave:
        style = QTextCharFormat::WaveUnderline;
        break;
    case ultDashDD:
        style = QTextCharFormat::DashDotDotLine;
        break;
    case ultDashD:
        style = QTextCharFormat::DashDotLine;
        break;
    case ultDash:
        style = QTextCharFormat::DashUnderline;
        break;
    default:
        // Word, double, thick and hair underlines are drawn single.
        break;
    }
    f.setUnderlineStyle(style);
    if (type == ultNone || type == ultSingle)
        f.clearProperty(UnderlineTypeProperty);
    else
        f.setProperty(UnderlineTypeProperty, static_cast<int>(type));
}

QColor textColor(const QTextCharFormat& f) {
    if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush)
        return QColor();
    return f.foreground().color();
}

void setTextColor(QTextCharFormat& f, const QColor& color) {
    if (color.isValid())
        f.setForeground(color);
    else
        f.clearForeground();
}

QColor backColor(const QTextCharFormat& f) {
    if (!f.hasProperty(QTextFormat::BackgroundBrush) || f.background().style() == Qt::NoBrush)
        return QColor();
    return f.background().color();
}

void setBackColor(QTextCharFormat& f, const QColor& color) {
    if (color.isValid())
        f.setBackground(color);
    else
        f.clearBackground();
}

TIndexKind indexKind(const QTextCharFormat& f) {
    switch (f.verticalAlignment()) {
    case QTextCharFormat::AlignSubScript:
        return ikSubscript;
    case QTextCharFormat::AlignSuperScript:
        return ikSuperscript;
    default:
        return ikNone;
    }
}

void setIndexKind(QTextCharFormat& f, TIndexKind kind) {
    if (kind == ikSubscript)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else if (kind == ikSuperscript)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else
        f.clearProperty(QTextFormat::TextVerticalAlignment);
}

bool flag(const QTextFormat& f, int property) {
    return f.boolProperty(property);
}

void setFlag(QTextFormat& f, int property, bool on) {
    if (on)
        f.setProperty(property, true);
    else
        f.clearProperty(property);
}

int number(const QTextFormat& f, int property) {
    return f.intProperty(property);
}

void setNumber(QTextFormat& f, int property, int value) {
    if (value != 0)
        f.setProperty(property, value);
    else
        f.clearProperty(property);
}

void setSpacingTwips(QTextCharFormat& f, int twips) {
    setNumber(f, SpacingProperty, twips);
    if (twips != 0) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(twipsToPixels(twips));
    } else {
        f.clearProperty(QTextFormat::FontLetterSpacing);
        f.clearProperty(QTextFormat::FontLetterSpacingType);
    }
}

bool isAllCaps(const QTextCharFormat& f) {
    return f.hasProperty(QTextFormat::FontCapitalization) &&
           f.fontCapitalization() == QFont::AllUppercase;
}

bool isSmallCaps(const QTextCharFormat& f) {
    return f.hasProperty(QTextFormat::FontCapitalization) &&
           f.fontCapitalization() == QFont::SmallCaps;
}

void setAllCaps(QTextCharFormat& f, bool on) {
    if (on)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (isAllCaps(f))
        f.clearProperty(QTextFormat::FontCapitalization);
}

void setSmallCaps(QTextCharFormat& f, bool on) {
    if (on)
        f.setFontCapitalization(QFont::SmallCaps);
    else if (isSmallCaps(f))
        f.clearProperty(QTextFormat::FontCapitalization);
}

void setHidden(QTextCharFormat& f, bool on) {
    // Hidden text is kept and written back, not hidden on screen: nothing
    // in a report depends on it, and text that cannot be seen cannot be
    // found and changed either.
    setFlag(f, HiddenProperty, on);
}

void setLink(QTextCharFormat& f, bool on, const QString& text) {
    setFlag(f, LinkProperty, on);
    if (on) {
        f.setAnchor(true);
        f.setAnchorHref(text);
    } else if (!f.hasProperty(FieldInstructionProperty)) {
        f.clearProperty(QTextFormat::IsAnchor);
        f.clearProperty(QTextFormat::AnchorHref);
    }
}

// --- paragraphs ---

Indents indents(const QTextBlockFormat& f) {
    Indents in;
    in.start = f.hasProperty(StartIndentProperty) ? f.intProperty(StartIndentProperty)
                                                  : pixelsToTwips(f.leftMargin() + f.textIndent());
    in.offset = f.hasProperty(OffsetIndentProperty) ? f.intProperty(OffsetIndentProperty)
                                                    : pixelsToTwips(-f.textIndent());
    in.right = f.hasProperty(RightIndentProperty) ? f.intProperty(RightIndentProperty)
                                                  : pixelsToTwips(f.rightMargin());
    return in;
}

void setIndents(QTextBlockFormat& f, const Indents& in) {
    f.setProperty(StartIndentProperty, in.start);
    f.setProperty(OffsetIndentProperty, in.offset);
    f.setProperty(RightIndentProperty, in.right);
    // A format taken from a paragraph of a list names the list.
    layOutParagraph(f, f.objectIndex() >= 0);
}

void layOutParagraph(QTextBlockFormat& f, bool listed) {
    const Indents in = indents(f);
    f.setProperty(StartIndentProperty, in.start);
    f.setProperty(OffsetIndentProperty, in.offset);
    f.setProperty(RightIndentProperty, in.right);
    const int left = in.start + in.offset;
    f.setLeftMargin(twipsToPixels(left));
    f.setRightMargin(twipsToPixels(in.right));
    if (!listed) {
        f.setTextIndent(twipsToPixels(-in.offset));
        f.clearProperty(QTextFormat::ListStyle);
        return;
    }
    // The marker stands at the first-line indent and a tab follows it: to
    // the left indent of a hanging paragraph, else to the next default tab
    // stop. Qt would draw its own marker before the text instead.
    int text = left;
    if (in.offset <= 0) {
        const int stops = in.start >= 0 ? in.start / kDefaultTabTwips
                                        : -((-in.start + kDefaultTabTwips - 1) / kDefaultTabTwips);
        text = (stops + 1) * kDefaultTabTwips;
    }
    f.setTextIndent(twipsToPixels(text - left));
    f.setProperty(QTextFormat::ListStyle, static_cast<int>(QTextListFormat::ListStyleUndefined));
}

TAlignmentQorv alignment(const QTextBlockFormat& f) {
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        return taJustify;
    if (a & Qt::AlignHCenter)
        return taCenter;
    if (a & (Qt::AlignRight | Qt::AlignTrailing))
        return taRight;
    return taLeft;
}

void setAlignment(QTextBlockFormat& f, TAlignmentQorv alignment) {
    switch (alignment) {
    case taRight:
        f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case taCenter:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case taJustify:
        f.setAlignment(Qt::AlignJustify);
        break;
    default:
        f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    }
}

int spaceBefore(const QTextBlockFormat& f) {
    return f.hasProperty(SpaceBeforeProperty) ? f.intProperty(SpaceBeforeProperty)
                                              : pixelsToTwips(f.topMargin());
}

int spaceAfter(const QTextBlockFormat& f) {
    return f.hasProperty(SpaceAfterProperty) ? f.intProperty(SpaceAfterProperty)
                                             : pixelsToTwips(f.bottomMargin());
}

void setSpaceBefore(QTextBlockFormat& f, int twips) {
    f.setProperty(SpaceBeforeProperty, twips);
    f.setTopMargin(twipsToPixels(twips));
}

void setSpaceAfter(QTextBlockFormat& f, int twips) {
    f.setProperty(SpaceAfterProperty, twips);
    f.setBottomMargin(twipsToPixels(twips));
}

TLineSpacingRule lineSpacingRule(const QTextBlockFormat& f) {
    const int r = f.intProperty(LineSpacingRuleProperty);
    return r >= lsrOrdinary && r <= lsrMultiple ? static_cast<TLineSpacingRule>(r) : lsrOrdinary;
}

int lineSpacing(const QTextBlockFormat& f) {
    return f.intProperty(LineSpacingProperty);
}

void setLineSpacing(QTextBlockFormat& f, TLineSpacingRule rule, int value) {
    setNumber(f, LineSpacingRuleProperty, rule);
    setNumber(f, LineSpacingProperty, value);
    switch (rule) {
    case lsr15:
        f.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        break;
    case lsrDouble:
        f.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
        break;
    case lsrAtLeast:
        f.setLineHeight(twipsToPixels(value), QTextBlockFormat::MinimumHeight);
        break;
    case lsrExactly:
        f.setLineHeight(twipsToPixels(value), QTextBlockFormat::FixedHeight);
        break;
    case lsrMultiple:
        // Twentieths of a line.
        f.setLineHeight(value > 0 ? value * 5.0 : 100.0, QTextBlockFormat::ProportionalHeight);
        break;
    default:
        f.setLineHeight(0, QTextBlockFormat::SingleHeight);
        break;
    }
}

TNumberingStyleQorv numberingOf(const QTextBlock& block) {
    const QTextList* list = block.textList();
    if (!list)
        return nsNone;
    const QTextListFormat f = list->format();
    if (f.boolProperty(NumberingSequenceProperty))
        return nsSequence;
    switch (f.style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return nsBullet;
    case QTextListFormat::ListLowerAlpha:
        return nsLowerCase;
    case QTextListFormat::ListUpperAlpha:
        return nsUpperCase;
    case QTextListFormat::ListLowerRoman:
        return nsLowerRoman;
    case QTextListFormat::ListUpperRoman:
        return nsUpperRoman;
    default:
        return nsNumber;
    }
}

namespace {

QString romanNumber(int n) {
    static const struct {
        int value;
        const char* text;
    } kRoman[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                  {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                  {5, "v"},    {4, "iv"},   {1, "i"}};
    QString s;
    if (n <= 0 || n >= 4000)
        return QString::number(n);
    for (const auto& r : kRoman) {
        while (n >= r.value) {
            s += QLatin1String(r.text);
            n -= r.value;
        }
    }
    return s;
}

QString letterNumber(int n) {
    QString s;
    while (n > 0) {
        --n;
        s.prepend(QChar(u'a' + n % 26));
        n /= 26;
    }
    return s;
}

} // namespace

QString numberingText(TNumberingStyleQorv style, int n, TNumberingFollow follow) {
    QString t;
    switch (style) {
    case nsBullet:
        return QString(QChar(0x2022));
    case nsLowerCase:
        t = letterNumber(n);
        break;
    case nsUpperCase:
        t = letterNumber(n).toUpper();
        break;
    case nsLowerRoman:
        t = romanNumber(n);
        break;
    case nsUpperRoman:
        t = romanNumber(n).toUpper();
        break;
    default:
        t = QString::number(n);
        break;
    }
    if (follow == nfEncloseParenthesis)
        return u'(' + t + u')';
    return t + (follow == nfParenthesis ? u')' : u'.');
}

TNumberingFollow numberingFollowOf(const QTextBlock& block) {
    const QTextList* list = block.textList();
    if (!list)
        return nfPeriod;
    const QTextListFormat lf = list->format();
    if (lf.numberPrefix() == QLatin1String("("))
        return nfEncloseParenthesis;
    if (lf.numberSuffix() == QLatin1String(")"))
        return nfParenthesis;
    return nfPeriod;
}

int numberOf(const QTextBlock& block) {
    const QTextList* list = block.textList();
    const int start = number(block.blockFormat(), NumberingStartProperty);
    return (start > 0 ? start : 1) + (list ? list->itemNumber(block) : 0);
}

QString markerText(const QTextBlock& block) {
    const TNumberingStyleQorv style = numberingOf(block);
    if (style == nsNone)
        return QString();
    return numberingText(style, numberOf(block), numberingFollowOf(block));
}

void drawMarkers(QPainter& painter, const QTextDocument& doc, const QRectF& area,
                 const QColor& color) {
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    const int first = layout->hitTest(QPointF(0, area.top()), Qt::FuzzyHit);
    QTextBlock block = doc.findBlock(std::max(0, first));
    QPaintDevice* device = layout->paintDevice();
    // A layout for a device measures in its pixels; formats in the
    // document's own (96 per inch).
    const double scale = device ? device->logicalDpiX() / 96.0 : 1.0;
    for (; block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        // Blocks come in the order of the text; inside a table that is not
        // the order of the page, so only a paragraph of the page itself ends
        // the walk.
        if (box.top() > area.bottom() && doc.frameAt(block.position()) == doc.rootFrame())
            break;
        if (!block.textList() || !block.blockFormat().hasProperty(QTextFormat::ListStyle))
            continue;
        const QTextLayout* text = block.layout();
        if (!text || text->lineCount() == 0)
            continue;
        const QTextLine line = text->lineAt(0);
        const QTextCharFormat format =
            block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
        const QFont font = device ? QFont(format.font(), device) : format.font();
        const QColor ink = textColor(format);
        // The layout stands at the frame's left edge, the marker at the
        // first-line indent from there.
        const double x = box.left() + twipsToPixels(indents(block.blockFormat()).start) * scale;
        painter.save();
        painter.setFont(font);
        painter.setPen(ink.isValid() ? ink : color);
        painter.drawText(QPointF(x, box.top() + line.y() + line.ascent()), markerText(block));
        painter.restore();
    }
}

namespace {

// Whether Qt's layout leaves a paragraph's side margins in the document's
// pixels on a device of another resolution (Qt 6.4 does; its vertical
// spacing, tabs and tables it scales).
bool marginsUnscaled() {
    static const bool unscaled = [] {
        QImage device(8, 8, QImage::Format_RGB32);
        device.setDotsPerMeterX(7559); // 192 per inch
        device.setDotsPerMeterY(7559);
        QTextDocument probe;
        probe.documentLayout()->setPaintDevice(&device);
        probe.setDocumentMargin(0);
        QTextBlockFormat f;
        f.setLeftMargin(10);
        QTextCursor(&probe).setBlockFormat(f);
        QTextCursor(&probe).insertText(QStringLiteral("x"));
        probe.setPageSize(QSizeF(1000, 1000));
        const QTextLayout* layout = probe.begin().layout();
        return layout && layout->lineCount() > 0 && layout->lineAt(0).x() < 15;
    }();
    return unscaled;
}

} // namespace

void scaleIndentsToDevice(QTextDocument& doc) {
    const QPaintDevice* device = doc.documentLayout()->paintDevice();
    if (!device || device->logicalDpiX() == 96 || !marginsUnscaled())
        return;
    const double factor = device->logicalDpiX() / 96.0;
    QTextCursor c(&doc);
    for (QTextBlock b = doc.begin(); b.isValid();) {
        // Paragraphs one after another in one format change together.
        const int index = b.blockFormatIndex();
        QTextBlock last = b;
        while (last.next().isValid() && last.next().blockFormatIndex() == index)
            last = last.next();
        QTextBlockFormat f = b.blockFormat();
        if (f.leftMargin() != 0 || f.rightMargin() != 0 || f.textIndent() != 0) {
            f.setLeftMargin(f.leftMargin() * factor);
            f.setRightMargin(f.rightMargin() * factor);
            f.setTextIndent(f.textIndent() * factor);
            c.setPosition(b.position());
            c.setPosition(last.position(), QTextCursor::KeepAnchor);
            c.setBlockFormat(f);
        }
        b = last.next();
    }
}

bool pageBreakBefore(const QTextBlockFormat& f) {
    return (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) != 0;
}

void setPageBreakBefore(QTextBlockFormat& f, bool on) {
    QTextFormat::PageBreakFlags flags = f.pageBreakPolicy();
    flags.setFlag(QTextFormat::PageBreak_AlwaysBefore, on);
    if (flags == QTextFormat::PageBreak_Auto)
        f.clearProperty(QTextFormat::PageBreakPolicy);
    else
        f.setPageBreakPolicy(flags);
}

bool keepTogether(const QTextBlockFormat& f) {
    return f.nonBreakableLines();
}

void setKeepTogether(QTextBlockFormat& f, bool on) {
    if (on)
        f.setNonBreakableLines(true);
    else
        f.clearProperty(QTextFormat::BlockNonBreakableLines);
}

int packTab(const TabStop& tab) {
    return static_cast<int>((static_cast<std::uint32_t>(tab.position) & 0xFFFFFF) |
                            (static_cast<std::uint32_t>(tab.alignment) & 0xF) << 24 |
                            (static_cast<std::uint32_t>(tab.leader) & 0xF) << 28);
}

TabStop unpackTab(int packed) {
    const auto u = static_cast<std::uint32_t>(packed);
    TabStop tab;
    tab.position = static_cast<int>(u & 0xFFFFFF);
    const int a = static_cast<int>(u >> 24 & 0xF);
    const int l = static_cast<int>(u >> 28 & 0xF);
    tab.alignment = a <= tbaWordBar ? static_cast<TTabAlignment>(a) : tbaLeft;
    tab.leader = l <= tblDouble ? static_cast<TTabLeader>(l) : tblNone;
    return tab;
}

QList<TabStop> tabStops(const QTextBlockFormat& f) {
    QList<TabStop> tabs;
    if (f.hasProperty(TabsProperty)) {
        const QList<int> packed = f.property(TabsProperty).value<QList<int>>();
        for (int p : packed)
            tabs.append(unpackTab(p));
        return tabs;
    }
    for (const QTextOption::Tab& t : f.tabPositions()) {
        TabStop tab;
        tab.position = pixelsToTwips(t.position);
        switch (t.type) {
        case QTextOption::RightTab:
            tab.alignment = tbaRight;
            break;
        case QTextOption::CenterTab:
            tab.alignment = tbaCenter;
            break;
        case QTextOption::DelimiterTab:
            tab.alignment = tbaDecimal;
            break;
        default:
            break;
        }
        tabs.append(tab);
    }
    return tabs;
}

void setTabStops(QTextBlockFormat& f, const QList<TabStop>& tabs) {
    if (tabs.isEmpty()) {
        f.clearProperty(TabsProperty);
        f.clearProperty(QTextFormat::TabPositions);
        return;
    }
    QList<int> packed;
    QList<QTextOption::Tab> positions;
    for (const TabStop& tab : tabs) {
        packed.append(packTab(tab));
        if (tab.alignment == tbaWordBar)
            continue; // a bar is drawn, it stops nothing
        QTextOption::Tab t;
        t.position = twipsToPixels(tab.position);
        switch (tab.alignment) {
        case tbaCenter:
            t.type = QTextOption::CenterTab;
            break;
        case tbaRight:
            t.type = QTextOption::RightTab;
            break;
        case tbaDecimal:
            t.type = QTextOption::DelimiterTab;
            t.delimiter = QLatin1Char('.');
            break;
        default:
            t.type = QTextOption::LeftTab;
            break;
        }
        positions.append(t);
    }
    f.setProperty(TabsProperty, QVariant::fromValue(packed));
    f.setTabPositions(positions);
}

// --- text and ranges ---

namespace {

// A format of the text before and after a change.
struct FormatChange {
    QTextCharFormat before;
    QTextCharFormat after;
};

// The properties a change sets, when setting them is all it does: merged
// into each format before, they give exactly the format after. None when
// it clears a property, changes nothing, or changes a format of the
// document's frames.
std::optional<QTextCharFormat> propertiesSet(const QHash<int, FormatChange>& changes) {
    QTextCharFormat set;
    for (const FormatChange& c : changes) {
        if (c.before == c.after)
            continue;
        const QMap<int, QVariant> before = c.before.properties();
        const QMap<int, QVariant> after = c.after.properties();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!after.contains(it.key()))
                return std::nullopt;
        }
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (before.value(it.key()) != it.value())
                set.setProperty(it.key(), it.value());
        }
        break;
    }
    if (set.properties().isEmpty())
        return std::nullopt;
    for (const FormatChange& c : changes) {
        QTextCharFormat merged = c.before;
        merged.merge(set);
        if (c.before.objectIndex() != -1 || !(merged == c.after))
            return std::nullopt;
    }
    return set;
}

void mergeRange(QTextCursor& c, int from, int to, const QTextCharFormat& set) {
    if (from >= to)
        return;
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.mergeCharFormat(set);
}

} // namespace

void changeCharacters(QTextDocument* doc, int from, int to,
                      const std::function<void(QTextCharFormat&)>& change) {
    struct Piece {
        int start;
        int end;
        int format;
    };
    QList<Piece> pieces;
    QList<QTextBlock> marks;
    // Each format of the range is changed once, however many pieces of
    // text have it.
    QHash<int, FormatChange> changes;
    const auto changeOf = [&](int index, const QTextCharFormat& format) {
        if (!changes.contains(index)) {
            FormatChange c{format, format};
            change(c.after);
            changes.insert(index, c);
        }
    };
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int s = std::max(f.position(), from);
            const int e = std::min(f.position() + f.length(), to);
            if (s < e) {
                pieces.append(Piece{s, e, f.charFormatIndex()});
                changeOf(f.charFormatIndex(), f.charFormat());
            }
        }
        const int mark = b.position() + b.length() - 1;
        if (mark >= from && mark < to) {
            marks.append(b);
            changeOf(b.charFormatIndex(), b.charFormat());
        }
    }
    QTextCursor c(doc);
    c.beginEditBlock();
    const std::optional<QTextCharFormat> set = propertiesSet(changes);
    if (set && marks.isEmpty()) {
        mergeRange(c, from, to, *set);
    } else if (set && doc->rootFrame()->childFrames().isEmpty()) {
        // One merge over the text and the marks between: the mark that
        // ends a paragraph there is the next one's. The first paragraph's
        // mark is set apart; the last one's, which ends the range, stays.
        const int lastMark = marks.last().position() + marks.last().length() - 1;
        mergeRange(c, from, lastMark, *set);
        mergeRange(c, lastMark + 1, to, *set);
        QTextCursor(marks.first())
            .setBlockCharFormat(changes[marks.first().charFormatIndex()].after);
    } else if (set) {
        // Frames and tables: the text of each paragraph on its own.
        for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next())
            mergeRange(c, std::max(from, b.position()), std::min(to, b.position() + b.length() - 1),
                       *set);
        for (const QTextBlock& b : marks)
            QTextCursor(b).setBlockCharFormat(changes[b.charFormatIndex()].after);
    } else {
        for (const Piece& p : pieces) {
            c.setPosition(p.start);
            c.setPosition(p.end, QTextCursor::KeepAnchor);
            c.setCharFormat(changes[p.format].after);
        }
        for (const QTextBlock& b : marks)
            QTextCursor(b).setBlockCharFormat(changes[b.charFormatIndex()].after);
    }
    const LazyRelayout relayout(doc, from, to);
    c.endEditBlock();
}

LazyRelayout::LazyRelayout(QTextDocument* doc, int from, int to)
    : m_doc(to - from > kLazyRelayoutCharacters ? doc : nullptr), m_pageSize(doc->pageSize()) {
    // Without a page the layout only forgets the lines it had.
    if (m_doc && !m_pageSize.isNull())
        m_doc->setPageSize(QSizeF());
    else
        m_doc = nullptr;
}

LazyRelayout::~LazyRelayout() {
    // The page again: the layout starts over from the top, as with a text
    // just loaded, laying out what is shown and the rest a piece at a time.
    if (m_doc)
        m_doc->setPageSize(m_pageSize);
}

QString documentText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += QChar(QChar::ParagraphSeparator);
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QChar(QChar::ParagraphSeparator);
        } else if (c == u'\v') {
            out += QChar(QChar::LineSeparator);
        } else if ((c.unicode() >= 0x20 || c == u'\t') && c.unicode() != 0xFDD0 &&
                   c.unicode() != 0xFDD1 && c.unicode() != QChar::ObjectReplacementCharacter) {
            // The marks of frames and objects are the document's own.
            out += c;
        }
    }
    return out;
}

QString wideText(QString raw) {
    for (QChar& c : raw) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case 0xFDD0: // a table's or frame's start
        case 0xFDD1: // and end, which are paragraph marks too
            c = u'\r';
            break;
        case QChar::LineSeparator:
            c = u'\v';
            break;
        default:
            break;
        }
    }
    return raw;
}

// --- colours ---

QColor paletteColor(int index) {
    static const QRgb kPalette[16] = {
        qRgb(0, 0, 0),     qRgb(0, 0, 255),   qRgb(0, 255, 255),   qRgb(0, 255, 0),
        qRgb(255, 0, 255), qRgb(255, 0, 0),   qRgb(255, 255, 0),   qRgb(255, 255, 255),
        qRgb(0, 0, 128),   qRgb(0, 128, 128), qRgb(0, 128, 0),     qRgb(128, 0, 128),
        qRgb(128, 0, 0),   qRgb(128, 128, 0), qRgb(128, 128, 128), qRgb(192, 192, 192),
    };
    return index >= 0 && index < 16 ? QColor(kPalette[index]) : QColor();
}

int ColorToIndex(const QColor& color) {
    const QColor c = color.isValid() ? color : QColor(Qt::black);
    int best = 0;
    int bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const QColor p = paletteColor(i);
        const int d = std::abs(c.red() - p.red()) + std::abs(c.green() - p.green()) +
                      std::abs(c.blue() - p.blue());
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0)
                break;
        }
    }
    return best;
}

} // namespace richtext
