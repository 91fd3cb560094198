#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <cstdint>
#include <functional>
#include <initializer_list>

class QPainter;
class QRectF;
class QTextBlock;
class QTextDocument;

// The formatting of rich text as the rich edit set knows it, kept in the
// formats of a QTextDocument. What Qt has a property for is kept there, so
// that the document shows and prints as formatted; what Qt lacks, and every
// length the user gives in twips, is kept in user properties besides, so
// that RTF and the ruler get back exactly what they put in.

// A set of the values of an enumeration whose ordinals are below 32, used
// like the sets of the class library the component set was designed on.
template <typename E> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> values) {
        for (E v : values)
            m_bits |= bit(v);
    }
    static constexpr TSet FromBits(std::uint32_t bits) {
        TSet s;
        s.m_bits = bits;
        return s;
    }
    constexpr std::uint32_t Bits() const { return m_bits; }
    constexpr bool Contains(E v) const { return (m_bits & bit(v)) != 0; }
    constexpr bool Empty() const { return m_bits == 0; }
    constexpr TSet& Include(E v) {
        m_bits |= bit(v);
        return *this;
    }
    constexpr TSet& Exclude(E v) {
        m_bits &= ~bit(v);
        return *this;
    }
    constexpr TSet& Set(E v, bool on) { return on ? Include(v) : Exclude(v); }
    friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.m_bits | b.m_bits); }
    friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.m_bits & ~b.m_bits); }
    friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.m_bits & b.m_bits); }
    friend constexpr bool operator==(TSet a, TSet b) { return a.m_bits == b.m_bits; }

private:
    static constexpr std::uint32_t bit(E v) { return std::uint32_t(1) << static_cast<int>(v); }
    std::uint32_t m_bits = 0;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

enum TFontPitch { fpDefault, fpVariable, fpFixed };

enum TIndexKind { ikNone, ikSubscript, ikSuperscript };
enum TUnderlineType {
    ultNone,
    ultSingle,
    ultWord,
    ultDouble,
    ultDotted,
    ultWave,
    ultThick,
    ultHair,
    ultDashDD,
    ultDashD,
    ultDash
};
enum TAnimationType {
    aniNone,
    aniLasVegas,
    aniBlink,
    aniSparkle,
    aniBlackAnts,
    aniRedAnts,
    aniShimmer
};
enum TAlignmentQorv { taLeft, taRight, taCenter, taJustify };
enum TNumberingStyleQorv {
    nsNone,
    nsBullet,
    nsNumber,
    nsLowerCase,
    nsUpperCase,
    nsLowerRoman,
    nsUpperRoman,
    nsSequence
};
enum TNumberingFollow { nfParenthesis, nfPeriod, nfEncloseParenthesis };
enum TLineSpacingRule { lsrOrdinary, lsr15, lsrDouble, lsrAtLeast, lsrExactly, lsrMultiple };
enum TBorderLocation { blLeft, blRight, blTop, blBottom, blInside, blOutside };
using TBorderLocations = TSet<TBorderLocation>;
namespace Richeditqorv {
enum TBorderStyle {
    bsNone,
    bs15,
    bs30,
    bs45,
    bs60,
    bs90,
    bs120,
    bs15Dbl,
    bs30Dbl,
    bs45Dbl,
    bs15Gray,
    bs15GrayDashed
};
} // namespace Richeditqorv
enum TShadingStyle {
    shsNone,
    shsDarkHorizontal,
    shsDarkVertical,
    shsDarkDownDiagonal,
    shsDarkUpDiagonal,
    shsDarkGrid,
    shsDarkTrellis,
    shsLightHorizontal,
    shsLightVertical,
    shsLightDownDiagonal,
    shsLightUpDiagonal,
    shsLightGrid,
    shsLightTrellis
};
enum TTabAlignment { tbaLeft, tbaCenter, tbaRight, tbaDecimal, tbaWordBar };
enum TTabLeader { tblNone, tblDotted, tblDashed, tblUnderlined, tblThick, tblDouble };
enum TConsistentAttributeQorv {
    caBold,
    caColor,
    caFace,
    caItalic,
    caSize,
    caStrikeOut,
    caUnderline,
    caProtected,
    caWeight,
    caBackColor,
    caLanguage,
    caIndexKind,
    caOffset,
    caSpacing,
    caKerning,
    caULType,
    caAnimation,
    caSmallCaps,
    caAllCaps,
    caHidden,
    caOutline,
    caShadow,
    caEmboss,
    caImprint,
    caURL
};
using TConsistentAttributesQorv = TSet<TConsistentAttributeQorv>;

namespace richtext {

// The document's unit is a pixel at 96 per inch, 15 twips; Qt scales it to
// the printer's resolution when it prints.
constexpr double kTwipsPerPixel = 15.0;
inline double twipsToPixels(int twips) {
    return twips / kTwipsPerPixel;
}
int pixelsToTwips(double pixels);

// Points to twips as the rich edit rounds them: to the nearest twip, a tie
// to the even one.
int pointsToTwips(double points);

// The largest length the set keeps, in twips (22 inches), and the font
// sizes it keeps, in points.
constexpr int kMaxTwips = 31680;
constexpr double kMinPointSize = 1.0;
constexpr double kMaxPointSize = 1638.0;

// The user properties the formats carry besides Qt's own.
enum Property : int {
    // Characters.
    UnderlineTypeProperty = QTextFormat::UserProperty + 1,
    LanguageProperty,
    OffsetProperty,  // twips
    SpacingProperty, // twips
    KerningProperty, // twips
    AnimationProperty,
    HiddenProperty,
    OutlineProperty,
    ShadowProperty,
    EmbossProperty,
    ImprintProperty,
    ProtectedProperty,
    LinkProperty,             // the character belongs to a detected link
    FieldInstructionProperty, // the field whose result the character is
    PictureGroupProperty,     // an RTF picture or object group, kept as read
    ObjectClassProperty,      // the class of an embedded object
    // Paragraphs.
    StartIndentProperty = QTextFormat::UserProperty + 64,
    OffsetIndentProperty,
    RightIndentProperty,
    SpaceBeforeProperty,
    SpaceAfterProperty,
    LineSpacingRuleProperty,
    LineSpacingProperty, // twips, or twentieths of a line for lsrMultiple
    KeepWithNextProperty,
    NoLineNumberProperty,
    NoWidowControlProperty,
    DoNotHyphenProperty,
    SideBySideProperty,
    BordersProperty, // the packed border word
    BorderSpaceProperty,
    BorderWidthProperty,
    ShadingWeightProperty,
    ShadingStyleProperty, // the packed shading word
    TabsProperty,         // QList<int> of packed tab stops
    NumberingStartProperty,
    NumberingTabProperty,
    NumberingFollowProperty,
    NumberingSequenceProperty,
    PageBreakProperty,    // a page break stands before the paragraph
    ListOverrideProperty, // the list of the list table (\ls) the paragraph is of
    ListLevelProperty,    // and its level there
    // Tables.
    CellEdgesProperty = QTextFormat::UserProperty + 128, // QList<int>, twips
    // The document, on its root frame.
    KeptFontTableProperty = QTextFormat::UserProperty + 160,
    KeptFontNumbersProperty, // QList<int>
    KeptFontNamesProperty,   // QStringList
    KeptFontCodePagesProperty,
    KeptDefaultFontProperty,
    KeptColorsProperty, // QList<int>: RGB, or -1 for the automatic colour
    KeptHeaderProperty,
    KeptCodePageProperty,
    KeptFontShownProperty, // QStringList: the family each font is shown in, or empty
    // A group of RTF kept in the text where it stood, as read.
    KeptGroupProperty = QTextFormat::UserProperty + 192,
};

// The object a kept group of RTF is in the text: it takes no room and
// shows nothing.
constexpr int KeptGroupObject = QTextFormat::UserObject + 1;

// --- characters ---

QString fontName(const QTextCharFormat& f);
void setFontName(QTextCharFormat& f, const QString& name);
// The size in points; 0 when the format gives none.
double pointSize(const QTextCharFormat& f);
bool isBold(const QTextCharFormat& f);
TUnderlineType underlineType(const QTextCharFormat& f);
void setUnderlineType(QTextCharFormat& f, TUnderlineType type);
// An invalid colour stands for the automatic text colour.
QColor textColor(const QTextCharFormat& f);
void setTextColor(QTextCharFormat& f, const QColor& color);
// An invalid colour stands for no background.
QColor backColor(const QTextCharFormat& f);
void setBackColor(QTextCharFormat& f, const QColor& color);
TIndexKind indexKind(const QTextCharFormat& f);
void setIndexKind(QTextCharFormat& f, TIndexKind kind);
// A character property of the set's own, false or 0 when absent.
bool flag(const QTextFormat& f, int property);
void setFlag(QTextFormat& f, int property, bool on);
int number(const QTextFormat& f, int property);
void setNumber(QTextFormat& f, int property, int value);
void setSpacingTwips(QTextCharFormat& f, int twips);
void setAllCaps(QTextCharFormat& f, bool on);
void setSmallCaps(QTextCharFormat& f, bool on);
bool isAllCaps(const QTextCharFormat& f);
bool isSmallCaps(const QTextCharFormat& f);
void setHidden(QTextCharFormat& f, bool on);
void setLink(QTextCharFormat& f, bool on, const QString& text = QString());

// --- paragraphs ---

struct Indents {
    int start = 0;  // first line, from the margin
    int offset = 0; // following lines, from the first line
    int right = 0;
    bool operator==(const Indents&) const = default;
};
Indents indents(const QTextBlockFormat& f);
void setIndents(QTextBlockFormat& f, const Indents& indents);
// Qt's margins of a paragraph from the indents the format keeps. A
// paragraph of a list is laid out as the word processors lay it out: its
// marker at the first-line indent (drawn by drawMarkers, not by Qt), its
// text at the left indent when the first line hangs, else at the default
// tab stop after the marker.
void layOutParagraph(QTextBlockFormat& f, bool listed);
constexpr int kDefaultTabTwips = 720;

TAlignmentQorv alignment(const QTextBlockFormat& f);
void setAlignment(QTextBlockFormat& f, TAlignmentQorv alignment);

int spaceBefore(const QTextBlockFormat& f);
int spaceAfter(const QTextBlockFormat& f);
void setSpaceBefore(QTextBlockFormat& f, int twips);
void setSpaceAfter(QTextBlockFormat& f, int twips);

TLineSpacingRule lineSpacingRule(const QTextBlockFormat& f);
int lineSpacing(const QTextBlockFormat& f);
void setLineSpacing(QTextBlockFormat& f, TLineSpacingRule rule, int value);

// The numbering of a paragraph, from the list it belongs to.
TNumberingStyleQorv numberingOf(const QTextBlock& block);
TNumberingFollow numberingFollowOf(const QTextBlock& block);
// The number of a paragraph of a list, counted from the list's start.
int numberOf(const QTextBlock& block);
// "3.", "(c)", "iv)"; a bullet for nsBullet.
QString numberingText(TNumberingStyleQorv style, int number, TNumberingFollow follow);
// The marker a paragraph of a list shows; empty for any other.
QString markerText(const QTextBlock& block);
// A document laid out for a device of another resolution than the screen's
// gets the side margins and first-line indents of its paragraphs in that
// device's pixels, as Qt gets every other length there.
void scaleIndentsToDevice(QTextDocument& doc);
// Draws the markers of the paragraphs of lists that lie in the area (in the
// document's coordinates), in the colour of their text or the given one.
void drawMarkers(QPainter& painter, const QTextDocument& doc, const QRectF& area,
                 const QColor& color);

bool pageBreakBefore(const QTextBlockFormat& f);
void setPageBreakBefore(QTextBlockFormat& f, bool on);
bool keepTogether(const QTextBlockFormat& f);
void setKeepTogether(QTextBlockFormat& f, bool on);

struct TabStop {
    int position = 0; // twips
    TTabAlignment alignment = tbaLeft;
    TTabLeader leader = tblNone;
    bool operator==(const TabStop&) const = default;
};
QList<TabStop> tabStops(const QTextBlockFormat& f);
void setTabStops(QTextBlockFormat& f, const QList<TabStop>& tabs);
// A tab stop packed as the rich edit keeps it: twips in the low 24 bits,
// the alignment in bits 24 to 27, the leader in bits 28 to 31.
int packTab(const TabStop& tab);
TabStop unpackTab(int packed);
constexpr int kMaxTabs = 32;

// --- text and ranges ---

// Applies a change to every character of [from, to), format by format, so
// that what the change does not touch stays as each character has it; a
// paragraph mark inside the range changes with its paragraph. One undo step.
void changeCharacters(QTextDocument* doc, int from, int to,
                      const std::function<void(QTextCharFormat&)>& change);

// Held around the end of a change to [from, to) of a document's text: when
// that is much of it, the document is laid out again the way a loaded text
// is, what is shown first and the rest a piece at a time, instead of all of
// it before the change shows.
class LazyRelayout {
public:
    LazyRelayout(QTextDocument* doc, int from, int to);
    ~LazyRelayout();
    LazyRelayout(const LazyRelayout&) = delete;
    LazyRelayout& operator=(const LazyRelayout&) = delete;

private:
    QTextDocument* m_doc;
    QSizeF m_pageSize;
};
// A change to fewer characters is laid out at once: the layout then lays
// out only the paragraphs it changed, quicker than starting over.
constexpr int kLazyRelayoutCharacters = 20000;

// Text as the rich edit's callers give it (a CR, an LF or CR LF ends a
// paragraph, VT breaks a line) as the document keeps it, and back: the
// document's raw text with CR for each paragraph mark and VT for each line
// break, position for position.
QString documentText(const QString& text);
QString wideText(QString raw);

// --- colours of borders and shading ---

// The sixteen colours borders and shading can take.
QColor paletteColor(int index);
// The nearest palette entry; the lowest index on a tie.
int ColorToIndex(const QColor& color);

} // namespace richtext
