#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <vector>

// Links in the rich edit's text: the kinds of link it knows and how words
// of the text are found to be links.

enum TAutoURLDetect { adNone, adDefault, adExtended };

// A mouse cursor: a Qt cursor shape, or crDefault for the control's own.
using TCursor = int;
constexpr TCursor crDefault = -1;
constexpr TCursor crHandPoint = 13; // Qt::PointingHandCursor

struct TURLType {
    QString Name; // the scheme without its colon
    QColor Color; // invalid: the control's link colour
    TCursor Cursor = crDefault;
    bool Underline = true;
    bool operator==(const TURLType&) const = default;
};

// The link types of a control. The first is always the e-mail address.
class TURLCollection {
public:
    // The twelve types a control starts with.
    static TURLCollection Defaults();

    int Count() const { return static_cast<int>(m_items.size()); }
    const TURLType& Items(int index) const { return m_items.at(static_cast<std::size_t>(index)); }
    // Changes the item when the index is in range.
    void SetItems(int index, const TURLType& type);
    // Changes the first type of exactly that name, or adds one.
    void AddURLType(const QString& name, const QColor& color, TCursor cursor, bool underline);
    void Clear() { m_items.clear(); }
    bool operator==(const TURLCollection&) const = default;

private:
    std::vector<TURLType> m_items;
};

namespace richlinks {

// '.', '/', ':', '@', the backslash, digits and the letters A to Z.
bool isLinkCharacter(QChar c);

// The range widened to whole words of link characters, [start, end).
void widenToWords(const QString& text, int& start, int& end);

struct Word {
    int start = 0;
    int end = 0;   // exclusive
    int type = -1; // index into the types; -1: no link
};

// The words of link characters of text[start, end) and the type each is a
// link of. Every word of the range is looked at, whatever lies between.
std::vector<Word> scan(const QString& text, int start, int end, const TURLCollection& types);

// The type of a single word; -1 when it is no link.
int typeOf(const QString& word, const TURLCollection& types);

} // namespace richlinks
