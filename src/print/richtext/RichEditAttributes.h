#pragma once

#include "print/richtext/RichTextFormat.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <functional>

class TCustomRichEditQorv;

// Character formatting of the rich edit: of the selection (or the caret)
// or of the text's default. Every read asks the control for the current
// format; every write changes one attribute and leaves the others as they
// are, character by character over a selection of mixed formats.
class TTextAttributesQorv {
public:
    enum TAttributeType { atSelected, atDefaultText };

    TTextAttributesQorv(TCustomRichEditQorv& control, TAttributeType type);

    QColor Color() const; // invalid: the automatic text colour
    void SetColor(const QColor& color);
    QString Name() const;
    void SetName(const QString& name);
    TFontPitch Pitch() const;
    void SetPitch(TFontPitch pitch);
    // Points, halves and other fractions kept.
    double Size() const;
    void SetSize(double points);
    int Height() const; // screen pixels
    void SetHeight(int pixels);
    int Weight() const;
    void SetWeight(int weight);
    QColor BackColor() const; // invalid: no background
    void SetBackColor(const QColor& color);
    int Language() const;
    void SetLanguage(int language);
    TIndexKind IndexKind() const;
    void SetIndexKind(TIndexKind kind);
    double Offset() const; // points
    void SetOffset(double points);
    double Spacing() const;
    void SetSpacing(double points);
    double Kerning() const;
    void SetKerning(double points);
    TUnderlineType UnderlineType() const;
    void SetUnderlineType(TUnderlineType type);
    TAnimationType Animation() const;
    void SetAnimation(TAnimationType animation);
    bool Bold() const;
    void SetBold(bool on);
    bool Italic() const;
    void SetItalic(bool on);
    bool StrikeOut() const;
    void SetStrikeOut(bool on);
    bool Protected() const;
    void SetProtected(bool on);
    bool IsURL() const;
    void SetIsURL(bool on);
    bool SmallCaps() const;
    void SetSmallCaps(bool on);
    bool AllCaps() const;
    void SetAllCaps(bool on);
    bool Hidden() const;
    void SetHidden(bool on);
    bool Outline() const;
    void SetOutline(bool on);
    bool Shadow() const;
    void SetShadow(bool on);
    bool Emboss() const;
    void SetEmboss(bool on);
    bool Imprint() const;
    void SetImprint(bool on);
    // Bold, italic, underline and strike-out as one set. A write changes
    // only the styles that differ from what Style reads, each on its own,
    // so that a style kept as it was is not spread from the first character
    // over a selection whose characters differ in it.
    TFontStyles Style() const;
    void SetStyle(TFontStyles style);
    // The attributes that are the same over the whole selection.
    TConsistentAttributesQorv ConsistentAttributes() const;

    void Assign(const TTextAttributesQorv& source);
    void Assign(const QFont& font);
    void AssignTo(TTextAttributesQorv& target) const;
    void AssignTo(QFont& font) const;

    // The format a read sees.
    QTextCharFormat Format() const;

private:
    void Change(const std::function<void(QTextCharFormat&)>& change);
    TCustomRichEditQorv& m_control;
    TAttributeType m_type;
};

// Paragraph formatting of the paragraphs the selection touches (or the
// caret's). A read gives the first one's, a write changes every one of them
// in one attribute. Lengths are points; the indents are also offered in
// twips, exactly as they are kept.
class TParaAttributesQorv {
public:
    explicit TParaAttributesQorv(TCustomRichEditQorv& control);

    double FirstIndent() const;
    void SetFirstIndent(double points);
    double LeftIndent() const;
    void SetLeftIndent(double points);
    double RightIndent() const;
    void SetRightIndent(double points);
    int StartIndentTwips() const;
    void SetStartIndentTwips(int twips);
    int OffsetTwips() const;
    void SetOffsetTwips(int twips);
    int RightIndentTwips() const;
    void SetRightIndentTwips(int twips);

    TAlignmentQorv Alignment() const;
    void SetAlignment(TAlignmentQorv alignment);
    TNumberingStyleQorv Numbering() const;
    void SetNumbering(TNumberingStyleQorv style);
    int NumberingStart() const;
    void SetNumberingStart(int start);
    TNumberingFollow NumberingFollow() const;
    void SetNumberingFollow(TNumberingFollow follow);
    double NumberingTab() const;
    void SetNumberingTab(double points);

    double SpaceBefore() const;
    void SetSpaceBefore(double points);
    double SpaceAfter() const;
    void SetSpaceAfter(double points);
    double LineSpacing() const;
    TLineSpacingRule LineSpacingRule() const;
    void SetLineSpacing(TLineSpacingRule rule, double value);

    bool KeepTogether() const;
    void SetKeepTogether(bool on);
    bool KeepWithNext() const;
    void SetKeepWithNext(bool on);
    bool PageBreakBefore() const;
    void SetPageBreakBefore(bool on);
    bool NoLineNumber() const;
    void SetNoLineNumber(bool on);
    bool NoWidowControl() const;
    void SetNoWidowControl(bool on);
    bool DoNotHyphen() const;
    void SetDoNotHyphen(bool on);
    bool SideBySide() const;
    void SetSideBySide(bool on);

    double BorderSpace() const;
    double BorderWidth() const;
    TBorderLocations BorderLocations() const;
    Richeditqorv::TBorderStyle BorderStyle() const;
    QColor BorderColor() const;
    void SetBorder(double space, double width, TBorderLocations locations,
                   Richeditqorv::TBorderStyle style, const QColor& color);

    int ShadingWeight() const;
    TShadingStyle ShadingStyle() const;
    QColor ShadingColor() const;
    QColor ShadingBackColor() const;
    void SetShading(int weight, TShadingStyle style, const QColor& color, const QColor& backColor);

    int TabCount() const;
    void SetTabCount(int count);
    double Tab(int index) const; // points
    TTabAlignment TabAlignment(int index) const;
    TTabLeader TabLeader(int index) const;
    // Index 0 to 31; an index at or beyond the count raises the count.
    void SetTab(int index, double points, TTabAlignment alignment, TTabLeader leader);

    void Assign(const TParaAttributesQorv& source);

    QTextBlockFormat Format() const;

private:
    void Change(const std::function<void(QTextBlockFormat&)>& change);
    TCustomRichEditQorv& m_control;
};
