// Character formatting of the rich edit's selection or default.
#include "print/richtext/RichEditAttributes.h"

#include "print/richtext/Richeditqorv.h"
#include "print/richtext/RtfReader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cmath>
#include <vector>

using namespace richtext;

namespace {

std::vector<QTextCharFormat> formatsOf(QTextDocument* doc, int from, int to) {
    std::vector<QTextCharFormat> formats;
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (std::max(f.position(), from) < std::min(f.position() + f.length(), to))
                formats.push_back(f.charFormat());
        }
    }
    return formats;
}

// The blocks a selection touches: from its start's to its end's, the end
// taken as the last selected character.
std::vector<QTextBlock> selectedBlocks(const TCustomRichEditQorv& control) {
    const QTextCursor c = control.textCursor();
    const QTextDocument* doc = control.document();
    const int from = c.selectionStart();
    const int to = c.selectionEnd();
    const QTextBlock last = doc->findBlock(to > from ? to - 1 : from);
    std::vector<QTextBlock> blocks;
    for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
        blocks.push_back(b);
        if (b == last || b.position() > last.position())
            break;
    }
    return blocks;
}

int toTwips(double points) {
    return std::clamp(pointsToTwips(points), -kMaxTwips, kMaxTwips);
}

} // namespace

// --- characters -------------------------------------------------------------

TTextAttributesQorv::TTextAttributesQorv(TCustomRichEditQorv& control, TAttributeType type)
    : m_control(control), m_type(type) {}

QTextCharFormat TTextAttributesQorv::Format() const {
    if (m_type == atDefaultText)
        return m_control.DefaultFormat();
    const QTextCursor c = m_control.textCursor();
    if (!c.hasSelection())
        return m_control.currentCharFormat();
    QTextCursor first(m_control.document());
    first.setPosition(c.selectionStart() + 1);
    return first.charFormat();
}

void TTextAttributesQorv::Change(const std::function<void(QTextCharFormat&)>& change) {
    if (m_type == atDefaultText) {
        QTextCharFormat f = m_control.DefaultFormat();
        change(f);
        m_control.SetDefaultFormat(f);
        return;
    }
    const QTextCursor c = m_control.textCursor();
    if (c.hasSelection()) {
        changeCharacters(m_control.document(), c.selectionStart(), c.selectionEnd(), change);
        return;
    }
    if (m_control.WordFormatting()) {
        QTextCursor word = c;
        word.select(QTextCursor::WordUnderCursor);
        if (word.hasSelection() && word.selectionStart() < c.position() &&
            c.position() < word.selectionEnd())
            changeCharacters(m_control.document(), word.selectionStart(), word.selectionEnd(),
                             change);
    }
    QTextCharFormat f = m_control.currentCharFormat();
    change(f);
    m_control.setCurrentCharFormat(f);
}

QColor TTextAttributesQorv::Color() const {
    return textColor(Format());
}

void TTextAttributesQorv::SetColor(const QColor& color) {
    Change([&](QTextCharFormat& f) { setTextColor(f, color); });
}

QString TTextAttributesQorv::Name() const {
    const QString name = fontName(Format());
    return name.isEmpty() ? m_control.document()->defaultFont().family() : name;
}

void TTextAttributesQorv::SetName(const QString& name) {
    if (name.isEmpty())
        return;
    Change([&](QTextCharFormat& f) { setFontName(f, name.left(31)); });
}

TFontPitch TTextAttributesQorv::Pitch() const {
    const QTextCharFormat f = Format();
    if (!f.hasProperty(QTextFormat::FontFixedPitch))
        return fpDefault;
    return f.fontFixedPitch() ? fpFixed : fpVariable;
}

void TTextAttributesQorv::SetPitch(TFontPitch) {
    // The rich edit takes no pitch without a face: the face decides it.
}

double TTextAttributesQorv::Size() const {
    const double size = pointSize(Format());
    return size > 0 ? size : m_control.document()->defaultFont().pointSizeF();
}

void TTextAttributesQorv::SetSize(double points) {
    if (!(points >= kMinPointSize && points <= kMaxPointSize))
        return;
    const double twips = pointsToTwips(points);
    Change([&](QTextCharFormat& f) { f.setFontPointSize(twips / 20.0); });
}

int TTextAttributesQorv::Height() const {
    return static_cast<int>(std::lround(Size() * m_control.ScreenPixelsPerInch() / 72.0));
}

void TTextAttributesQorv::SetHeight(int pixels) {
    SetSize(static_cast<double>(pixels) * 72.0 / m_control.ScreenPixelsPerInch());
}

int TTextAttributesQorv::Weight() const {
    const QTextCharFormat f = Format();
    return f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() : QFont::Normal;
}

void TTextAttributesQorv::SetWeight(int weight) {
    Change([&](QTextCharFormat& f) { f.setFontWeight(std::clamp(weight, 1, 1000)); });
}

QColor TTextAttributesQorv::BackColor() const {
    return backColor(Format());
}

void TTextAttributesQorv::SetBackColor(const QColor& color) {
    Change([&](QTextCharFormat& f) { setBackColor(f, color); });
}

int TTextAttributesQorv::Language() const {
    return number(Format(), LanguageProperty);
}

void TTextAttributesQorv::SetLanguage(int language) {
    Change([&](QTextCharFormat& f) { setNumber(f, LanguageProperty, language & 0xFFFF); });
}

TIndexKind TTextAttributesQorv::IndexKind() const {
    return indexKind(Format());
}

void TTextAttributesQorv::SetIndexKind(TIndexKind kind) {
    Change([&](QTextCharFormat& f) { setIndexKind(f, kind); });
}

double TTextAttributesQorv::Offset() const {
    return number(Format(), OffsetProperty) / 20.0;
}

void TTextAttributesQorv::SetOffset(double points) {
    Change([&](QTextCharFormat& f) { setNumber(f, OffsetProperty, toTwips(points)); });
}

double TTextAttributesQorv::Spacing() const {
    return number(Format(), SpacingProperty) / 20.0;
}

void TTextAttributesQorv::SetSpacing(double points) {
    Change([&](QTextCharFormat& f) { setSpacingTwips(f, toTwips(points)); });
}

double TTextAttributesQorv::Kerning() const {
    return number(Format(), KerningProperty) / 20.0;
}

void TTextAttributesQorv::SetKerning(double points) {
    Change([&](QTextCharFormat& f) { setNumber(f, KerningProperty, toTwips(points)); });
}

TUnderlineType TTextAttributesQorv::UnderlineType() const {
    return underlineType(Format());
}

void TTextAttributesQorv::SetUnderlineType(TUnderlineType type) {
    Change([&](QTextCharFormat& f) { setUnderlineType(f, type); });
}

TAnimationType TTextAttributesQorv::Animation() const {
    return static_cast<TAnimationType>(std::clamp(number(Format(), AnimationProperty), 0, 6));
}

void TTextAttributesQorv::SetAnimation(TAnimationType animation) {
    Change([&](QTextCharFormat& f) { setNumber(f, AnimationProperty, animation); });
}

bool TTextAttributesQorv::Bold() const {
    return isBold(Format());
}

void TTextAttributesQorv::SetBold(bool on) {
    Change([&](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
}

bool TTextAttributesQorv::Italic() const {
    return Format().fontItalic();
}

void TTextAttributesQorv::SetItalic(bool on) {
    Change([&](QTextCharFormat& f) { f.setFontItalic(on); });
}

bool TTextAttributesQorv::StrikeOut() const {
    return Format().fontStrikeOut();
}

void TTextAttributesQorv::SetStrikeOut(bool on) {
    Change([&](QTextCharFormat& f) { f.setFontStrikeOut(on); });
}

bool TTextAttributesQorv::Protected() const {
    return flag(Format(), ProtectedProperty);
}

void TTextAttributesQorv::SetProtected(bool on) {
    Change([&](QTextCharFormat& f) { setFlag(f, ProtectedProperty, on); });
}

bool TTextAttributesQorv::IsURL() const {
    return flag(Format(), LinkProperty);
}

void TTextAttributesQorv::SetIsURL(bool on) {
    Change([&](QTextCharFormat& f) { setLink(f, on); });
}

bool TTextAttributesQorv::SmallCaps() const {
    return isSmallCaps(Format());
}

void TTextAttributesQorv::SetSmallCaps(bool on) {
    Change([&](QTextCharFormat& f) { richtext::setSmallCaps(f, on); });
}

bool TTextAttributesQorv::AllCaps() const {
    return isAllCaps(Format());
}

void TTextAttributesQorv::SetAllCaps(bool on) {
    Change([&](QTextCharFormat& f) { richtext::setAllCaps(f, on); });
}

bool TTextAttributesQorv::Hidden() const {
    return flag(Format(), HiddenProperty);
}

void TTextAttributesQorv::SetHidden(bool on) {
    Change([&](QTextCharFormat& f) { richtext::setHidden(f, on); });
}

bool TTextAttributesQorv::Outline() const {
    return flag(Format(), OutlineProperty);
}

void TTextAttributesQorv::SetOutline(bool on) {
    Change([&](QTextCharFormat& f) { setFlag(f, OutlineProperty, on); });
}

bool TTextAttributesQorv::Shadow() const {
    return flag(Format(), ShadowProperty);
}

void TTextAttributesQorv::SetShadow(bool on) {
    Change([&](QTextCharFormat& f) { setFlag(f, ShadowProperty, on); });
}

bool TTextAttributesQorv::Emboss() const {
    return flag(Format(), EmbossProperty);
}

void TTextAttributesQorv::SetEmboss(bool on) {
    Change([&](QTextCharFormat& f) { setFlag(f, EmbossProperty, on); });
}

bool TTextAttributesQorv::Imprint() const {
    return flag(Format(), ImprintProperty);
}

void TTextAttributesQorv::SetImprint(bool on) {
    Change([&](QTextCharFormat& f) { setFlag(f, ImprintProperty, on); });
}

TFontStyles TTextAttributesQorv::Style() const {
    const QTextCharFormat f = Format();
    TFontStyles s;
    s.Set(fsBold, isBold(f));
    s.Set(fsItalic, f.fontItalic());
    s.Set(fsUnderline, underlineType(f) != ultNone);
    s.Set(fsStrikeOut, f.fontStrikeOut());
    return s;
}

void TTextAttributesQorv::SetStyle(TFontStyles style) {
    const TFontStyles current = Style();
    if (style.Contains(fsBold) != current.Contains(fsBold))
        SetBold(style.Contains(fsBold));
    if (style.Contains(fsItalic) != current.Contains(fsItalic))
        SetItalic(style.Contains(fsItalic));
    if (style.Contains(fsUnderline) != current.Contains(fsUnderline))
        SetUnderlineType(style.Contains(fsUnderline) ? ultSingle : ultNone);
    if (style.Contains(fsStrikeOut) != current.Contains(fsStrikeOut))
        SetStrikeOut(style.Contains(fsStrikeOut));
}

TConsistentAttributesQorv TTextAttributesQorv::ConsistentAttributes() const {
    if (m_type == atDefaultText)
        return TConsistentAttributesQorv();
    TConsistentAttributesQorv all = TConsistentAttributesQorv::FromBits((1u << (caURL + 1)) - 1);
    const QTextCursor c = m_control.textCursor();
    if (!c.hasSelection())
        return all;
    const auto values = [](const QTextCharFormat& f) {
        return std::vector<QVariant>{
            isBold(f),
            textColor(f).isValid() ? QVariant(textColor(f).rgb()) : QVariant(),
            fontName(f),
            f.fontItalic(),
            pointSize(f),
            f.fontStrikeOut(),
            underlineType(f) != ultNone,
            flag(f, ProtectedProperty),
            f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() : int(QFont::Normal),
            backColor(f).isValid() ? QVariant(backColor(f).rgb()) : QVariant(),
            number(f, LanguageProperty),
            int(indexKind(f)),
            number(f, OffsetProperty),
            number(f, SpacingProperty),
            number(f, KerningProperty),
            int(underlineType(f)),
            number(f, AnimationProperty),
            isSmallCaps(f),
            isAllCaps(f),
            flag(f, HiddenProperty),
            flag(f, OutlineProperty),
            flag(f, ShadowProperty),
            flag(f, EmbossProperty),
            flag(f, ImprintProperty),
            flag(f, LinkProperty),
        };
    };
    const std::vector<QTextCharFormat> formats =
        formatsOf(m_control.document(), c.selectionStart(), c.selectionEnd());
    if (formats.empty())
        return all;
    const std::vector<QVariant> first = values(formats.front());
    for (std::size_t i = 1; i < formats.size(); ++i) {
        const std::vector<QVariant> v = values(formats[i]);
        for (int a = caBold; a <= caURL; ++a) {
            if (v[static_cast<std::size_t>(a)] != first[static_cast<std::size_t>(a)])
                all.Exclude(static_cast<TConsistentAttributeQorv>(a));
        }
    }
    return all;
}

void TTextAttributesQorv::Assign(const TTextAttributesQorv& source) {
    SetColor(source.Color());
    SetName(source.Name());
    SetSize(source.Size());
    SetPitch(source.Pitch());
    SetWeight(source.Weight());
    SetBackColor(source.BackColor());
    SetLanguage(source.Language());
    SetUnderlineType(source.UnderlineType());
    SetBold(source.Bold());
    SetItalic(source.Italic());
    SetStrikeOut(source.StrikeOut());
    SetAnimation(source.Animation());
    SetSmallCaps(source.SmallCaps());
    SetAllCaps(source.AllCaps());
    SetHidden(source.Hidden());
    SetOutline(source.Outline());
    SetShadow(source.Shadow());
    SetEmboss(source.Emboss());
    SetImprint(source.Imprint());
    SetIsURL(source.IsURL());
}

void TTextAttributesQorv::Assign(const QFont& font) {
    SetName(font.family());
    if (font.pointSizeF() > 0)
        SetSize(font.pointSizeF());
    SetBold(font.bold());
    SetItalic(font.italic());
    SetStrikeOut(font.strikeOut());
    SetUnderlineType(font.underline() ? ultSingle : ultNone);
}

void TTextAttributesQorv::AssignTo(TTextAttributesQorv& target) const {
    target.SetColor(Color());
    target.SetName(Name());
    target.SetSize(Size());
    target.SetPitch(Pitch());
    target.SetWeight(Weight());
    target.SetBackColor(BackColor());
    target.SetLanguage(Language());
    target.SetUnderlineType(UnderlineType());
    target.SetBold(Bold());
    target.SetItalic(Italic());
    target.SetAnimation(Animation());
    target.SetSmallCaps(SmallCaps());
    target.SetAllCaps(AllCaps());
    target.SetHidden(Hidden());
    target.SetOutline(Outline());
    target.SetShadow(Shadow());
    target.SetEmboss(Emboss());
    target.SetImprint(Imprint());
    target.SetIsURL(IsURL());
}

void TTextAttributesQorv::AssignTo(QFont& font) const {
    font.setFamily(Name());
    font.setBold(Bold());
    font.setItalic(Italic());
    font.setUnderline(UnderlineType() != ultNone);
    font.setPointSizeF(Size());
    if (Pitch() == fpFixed)
        font.setFixedPitch(true);
}

// --- paragraphs -------------------------------------------------------------

TParaAttributesQorv::TParaAttributesQorv(TCustomRichEditQorv& control) : m_control(control) {}

QTextBlockFormat TParaAttributesQorv::Format() const {
    return m_control.document()->findBlock(m_control.textCursor().selectionStart()).blockFormat();
}

void TParaAttributesQorv::Change(const std::function<void(QTextBlockFormat&)>& change) {
    QTextCursor edit(m_control.document());
    edit.beginEditBlock();
    for (const QTextBlock& b : selectedBlocks(m_control)) {
        QTextBlockFormat f = b.blockFormat();
        change(f);
        QTextCursor(b).setBlockFormat(f);
    }
    edit.endEditBlock();
}

double TParaAttributesQorv::FirstIndent() const {
    return indents(Format()).start / 20.0;
}

void TParaAttributesQorv::SetFirstIndent(double points) {
    SetStartIndentTwips(toTwips(points));
}

double TParaAttributesQorv::LeftIndent() const {
    return indents(Format()).offset / 20.0;
}

void TParaAttributesQorv::SetLeftIndent(double points) {
    SetOffsetTwips(toTwips(points));
}

double TParaAttributesQorv::RightIndent() const {
    return indents(Format()).right / 20.0;
}

void TParaAttributesQorv::SetRightIndent(double points) {
    SetRightIndentTwips(toTwips(points));
}

int TParaAttributesQorv::StartIndentTwips() const {
    return indents(Format()).start;
}

void TParaAttributesQorv::SetStartIndentTwips(int twips) {
    Change([&](QTextBlockFormat& f) {
        Indents in = indents(f);
        in.start = std::clamp(twips, -kMaxTwips, kMaxTwips);
        setIndents(f, in);
    });
}

int TParaAttributesQorv::OffsetTwips() const {
    return indents(Format()).offset;
}

void TParaAttributesQorv::SetOffsetTwips(int twips) {
    Change([&](QTextBlockFormat& f) {
        Indents in = indents(f);
        in.offset = std::clamp(twips, -kMaxTwips, kMaxTwips);
        setIndents(f, in);
    });
}

int TParaAttributesQorv::RightIndentTwips() const {
    return indents(Format()).right;
}

void TParaAttributesQorv::SetRightIndentTwips(int twips) {
    Change([&](QTextBlockFormat& f) {
        Indents in = indents(f);
        in.right = std::clamp(twips, -kMaxTwips, kMaxTwips);
        setIndents(f, in);
    });
}

TAlignmentQorv TParaAttributesQorv::Alignment() const {
    return richtext::alignment(Format());
}

void TParaAttributesQorv::SetAlignment(TAlignmentQorv alignment) {
    Change([&](QTextBlockFormat& f) { richtext::setAlignment(f, alignment); });
}

TNumberingStyleQorv TParaAttributesQorv::Numbering() const {
    return numberingOf(m_control.document()->findBlock(m_control.textCursor().selectionStart()));
}

void TParaAttributesQorv::SetNumbering(TNumberingStyleQorv style) {
    const std::vector<QTextBlock> blocks = selectedBlocks(m_control);
    if (blocks.empty())
        return;
    QTextCursor edit(m_control.document());
    edit.beginEditBlock();
    if (style == nsNone) {
        for (const QTextBlock& b : blocks) {
            if (QTextList* list = b.textList())
                list->remove(b);
        }
    } else {
        const QTextBlockFormat first = blocks.front().blockFormat();
        const QTextListFormat format = rtf::listFormat(
            style, static_cast<TNumberingFollow>(first.hasProperty(NumberingFollowProperty)
                                                     ? first.intProperty(NumberingFollowProperty)
                                                     : nfPeriod));
        QTextList* list = blocks.front().textList();
        if (list) {
            list->setFormat(format);
        } else {
            QTextCursor c(blocks.front());
            list = c.createList(format);
        }
        for (const QTextBlock& b : blocks) {
            if (b.textList() == list)
                continue;
            if (QTextList* other = b.textList())
                other->remove(b);
            list->add(b);
        }
    }
    // In a list or out of it, the text moves for its marker; a list leaves
    // behind no indent of Qt's own.
    for (const QTextBlock& b : blocks) {
        QTextBlockFormat f = b.blockFormat();
        f.clearProperty(QTextFormat::BlockIndent);
        layOutParagraph(f, b.textList() != nullptr);
        QTextCursor(b).setBlockFormat(f);
    }
    edit.endEditBlock();
}

int TParaAttributesQorv::NumberingStart() const {
    return number(Format(), NumberingStartProperty);
}

void TParaAttributesQorv::SetNumberingStart(int start) {
    Change([&](QTextBlockFormat& f) {
        setNumber(f, NumberingStartProperty, std::clamp(start, 0, 65535));
    });
}

TNumberingFollow TParaAttributesQorv::NumberingFollow() const {
    const QTextBlockFormat f = Format();
    return f.hasProperty(NumberingFollowProperty)
               ? static_cast<TNumberingFollow>(f.intProperty(NumberingFollowProperty) & 0xFF)
               : nfPeriod;
}

void TParaAttributesQorv::SetNumberingFollow(TNumberingFollow follow) {
    Change([&](QTextBlockFormat& f) {
        f.setProperty(NumberingFollowProperty, static_cast<int>(follow));
    });
    const QTextBlock block =
        m_control.document()->findBlock(m_control.textCursor().selectionStart());
    if (QTextList* list = block.textList()) {
        QTextListFormat lf = list->format();
        if (lf.style() != QTextListFormat::ListDisc) {
            lf.setNumberPrefix(follow == nfEncloseParenthesis ? QStringLiteral("(") : QString());
            lf.setNumberSuffix(follow == nfPeriod ? QStringLiteral(".") : QStringLiteral(")"));
            list->setFormat(lf);
        }
    }
}

double TParaAttributesQorv::NumberingTab() const {
    return number(Format(), NumberingTabProperty) / 20.0;
}

void TParaAttributesQorv::SetNumberingTab(double points) {
    Change([&](QTextBlockFormat& f) { setNumber(f, NumberingTabProperty, toTwips(points)); });
}

double TParaAttributesQorv::SpaceBefore() const {
    return spaceBefore(Format()) / 20.0;
}

void TParaAttributesQorv::SetSpaceBefore(double points) {
    Change([&](QTextBlockFormat& f) { richtext::setSpaceBefore(f, std::max(0, toTwips(points))); });
}

double TParaAttributesQorv::SpaceAfter() const {
    return spaceAfter(Format()) / 20.0;
}

void TParaAttributesQorv::SetSpaceAfter(double points) {
    Change([&](QTextBlockFormat& f) { richtext::setSpaceAfter(f, std::max(0, toTwips(points))); });
}

double TParaAttributesQorv::LineSpacing() const {
    return richtext::lineSpacing(Format()) / 20.0;
}

TLineSpacingRule TParaAttributesQorv::LineSpacingRule() const {
    return lineSpacingRule(Format());
}

void TParaAttributesQorv::SetLineSpacing(TLineSpacingRule rule, double value) {
    Change([&](QTextBlockFormat& f) {
        richtext::setLineSpacing(f, rule, std::max(0, toTwips(value)));
    });
}

bool TParaAttributesQorv::KeepTogether() const {
    return keepTogether(Format());
}

void TParaAttributesQorv::SetKeepTogether(bool on) {
    Change([&](QTextBlockFormat& f) { setKeepTogether(f, on); });
}

bool TParaAttributesQorv::KeepWithNext() const {
    return flag(Format(), KeepWithNextProperty);
}

void TParaAttributesQorv::SetKeepWithNext(bool on) {
    Change([&](QTextBlockFormat& f) { setFlag(f, KeepWithNextProperty, on); });
}

bool TParaAttributesQorv::PageBreakBefore() const {
    return pageBreakBefore(Format());
}

void TParaAttributesQorv::SetPageBreakBefore(bool on) {
    Change([&](QTextBlockFormat& f) {
        setPageBreakBefore(f, on);
        if (!on)
            setFlag(f, PageBreakProperty, false);
    });
}

bool TParaAttributesQorv::NoLineNumber() const {
    return flag(Format(), NoLineNumberProperty);
}

void TParaAttributesQorv::SetNoLineNumber(bool on) {
    Change([&](QTextBlockFormat& f) { setFlag(f, NoLineNumberProperty, on); });
}

bool TParaAttributesQorv::NoWidowControl() const {
    return flag(Format(), NoWidowControlProperty);
}

void TParaAttributesQorv::SetNoWidowControl(bool on) {
    Change([&](QTextBlockFormat& f) { setFlag(f, NoWidowControlProperty, on); });
}

bool TParaAttributesQorv::DoNotHyphen() const {
    return flag(Format(), DoNotHyphenProperty);
}

void TParaAttributesQorv::SetDoNotHyphen(bool on) {
    Change([&](QTextBlockFormat& f) { setFlag(f, DoNotHyphenProperty, on); });
}

bool TParaAttributesQorv::SideBySide() const {
    return flag(Format(), SideBySideProperty);
}

void TParaAttributesQorv::SetSideBySide(bool on) {
    Change([&](QTextBlockFormat& f) { setFlag(f, SideBySideProperty, on); });
}

double TParaAttributesQorv::BorderSpace() const {
    return number(Format(), BorderSpaceProperty) / 20.0;
}

double TParaAttributesQorv::BorderWidth() const {
    return number(Format(), BorderWidthProperty) / 20.0;
}

TBorderLocations TParaAttributesQorv::BorderLocations() const {
    return TBorderLocations::FromBits(
        static_cast<std::uint32_t>(number(Format(), BordersProperty)) & 0xFF);
}

Richeditqorv::TBorderStyle TParaAttributesQorv::BorderStyle() const {
    const int style = number(Format(), BordersProperty) >> 8 & 0xF;
    return static_cast<Richeditqorv::TBorderStyle>(std::min(style, 11));
}

QColor TParaAttributesQorv::BorderColor() const {
    return paletteColor(number(Format(), BordersProperty) >> 12 & 0xF);
}

void TParaAttributesQorv::SetBorder(double space, double width, TBorderLocations locations,
                                    Richeditqorv::TBorderStyle style, const QColor& color) {
    const int packed =
        static_cast<int>(locations.Bits() & 0xFF) | (style & 0xF) << 8 | ColorToIndex(color) << 12;
    Change([&](QTextBlockFormat& f) {
        setNumber(f, BordersProperty, (packed & 0xFF) ? packed : 0);
        setNumber(f, BorderSpaceProperty, std::max(0, toTwips(space)));
        setNumber(f, BorderWidthProperty, std::max(0, toTwips(width)));
    });
}

int TParaAttributesQorv::ShadingWeight() const {
    return number(Format(), ShadingWeightProperty);
}

TShadingStyle TParaAttributesQorv::ShadingStyle() const {
    return static_cast<TShadingStyle>(std::min(number(Format(), ShadingStyleProperty) & 0xF, 12));
}

QColor TParaAttributesQorv::ShadingColor() const {
    return paletteColor(number(Format(), ShadingStyleProperty) >> 4 & 0xF);
}

QColor TParaAttributesQorv::ShadingBackColor() const {
    return paletteColor(number(Format(), ShadingStyleProperty) >> 8 & 0xF);
}

void TParaAttributesQorv::SetShading(int weight, TShadingStyle style, const QColor& color,
                                     const QColor& backColor) {
    const int packed = (style & 0xF) | ColorToIndex(color) << 4 | ColorToIndex(backColor) << 8;
    Change([&](QTextBlockFormat& f) {
        setNumber(f, ShadingWeightProperty, std::clamp(weight, 0, 100));
        f.setProperty(ShadingStyleProperty, packed);
    });
}

int TParaAttributesQorv::TabCount() const {
    return static_cast<int>(tabStops(Format()).size());
}

void TParaAttributesQorv::SetTabCount(int count) {
    count = std::clamp(count, 0, kMaxTabs);
    Change([&](QTextBlockFormat& f) {
        QList<TabStop> tabs = tabStops(f);
        tabs.resize(count);
        setTabStops(f, tabs);
    });
}

double TParaAttributesQorv::Tab(int index) const {
    const QList<TabStop> tabs = tabStops(Format());
    return index >= 0 && index < tabs.size() ? tabs[index].position / 20.0 : 0.0;
}

TTabAlignment TParaAttributesQorv::TabAlignment(int index) const {
    const QList<TabStop> tabs = tabStops(Format());
    return index >= 0 && index < tabs.size() ? tabs[index].alignment : tbaLeft;
}

TTabLeader TParaAttributesQorv::TabLeader(int index) const {
    const QList<TabStop> tabs = tabStops(Format());
    return index >= 0 && index < tabs.size() ? tabs[index].leader : tblNone;
}

void TParaAttributesQorv::SetTab(int index, double points, TTabAlignment alignment,
                                 TTabLeader leader) {
    if (index < 0 || index >= kMaxTabs)
        return;
    QList<TabStop> tabs = tabStops(Format());
    if (index >= tabs.size())
        tabs.resize(index + 1);
    tabs[index] = TabStop{std::clamp(pointsToTwips(points), 0, kMaxTwips), alignment, leader};
    Change([&](QTextBlockFormat& f) { setTabStops(f, tabs); });
}

void TParaAttributesQorv::Assign(const TParaAttributesQorv& source) {
    SetStartIndentTwips(source.StartIndentTwips());
    SetOffsetTwips(source.OffsetTwips());
    SetRightIndentTwips(source.RightIndentTwips());
    SetAlignment(source.Alignment());
    SetNumbering(source.Numbering());
    QList<TabStop> tabs;
    for (int i = 0; i < source.TabCount(); ++i)
        tabs.append(
            TabStop{pointsToTwips(source.Tab(i)), source.TabAlignment(i), source.TabLeader(i)});
    Change([&](QTextBlockFormat& f) { setTabStops(f, tabs); });
}
