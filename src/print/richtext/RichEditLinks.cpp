// Links in the rich edit's text and how words are found to be links.
#include "print/richtext/RichEditLinks.h"

#include <algorithm>

// Finds links in text by comparing runs of link characters with a list of link types; the answer
// is an index into that list, or -1. Item 0 is the e-mail type, recognised by its shape, and the
// later ones by their name and a colon, so the order set here matters. Since scan cuts words off
// at the ends of its range, widenToWords can first stretch a range to whole words.
TURLCollection TURLCollection::Defaults() {
    TURLCollection c;
    for (const char* name : {"e-mail", "http", "file", "mailto", "ftp", "https", "gopher", "nntp",
                             "prospero", "telnet", "news", "wais"})
        c.m_items.push_back(TURLType{QString::fromLatin1(name), QColor(), crDefault, true});
    return c;
}

void TURLCollection::SetItems(int index, const TURLType& type) {
    if (index >= 0 && index < Count())
        m_items[static_cast<std::size_t>(index)] = type;
}

void TURLCollection::AddURLType(const QString& name, const QColor& color, TCursor cursor,
                                bool underline) {
    for (TURLType& t : m_items) {
        if (t.Name == name) {
            t.Color = color;
            t.Cursor = cursor;
            t.Underline = underline;
            return;
        }
    }
    m_items.push_back(TURLType{name, color, cursor, underline});
}

namespace richlinks {

bool isLinkCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'.' || u == u'/' || u == u':' || u == u'@' || u == u'\\';
}

void widenToWords(const QString& text, int& start, int& end) {
    const int n = static_cast<int>(text.size());
    // Start is clamped first and end against it, so 0 <= start <= end <= n holds and a reversed
    // range becomes empty before it is widened.
    start = std::clamp(start, 0, n);
    end = std::clamp(end, start, n);
    while (start > 0 && isLinkCharacter(text[start - 1]))
        --start;
    while (end < n && isLinkCharacter(text[end]))
        ++end;
}

int typeOf(const QString& word, const TURLCollection& types) {
    const QString upper = word.toUpper();
    for (int i = 1; i < types.Count(); ++i) {
        const QString prefix = types.Items(i).Name.toUpper() + u':';
        if (upper.size() > prefix.size() && upper.startsWith(prefix))
            return i;
    }
    if (types.Count() == 0)
        return -1;
    const qsizetype at = word.indexOf(u'@', 1);
    if (at > 0 && at < word.size() - 1 && word.mid(at + 1).indexOf(u'.', 1) > 0)
        return 0;
    return -1;
}

std::vector<Word> scan(const QString& text, int start, int end, const TURLCollection& types) {
    std::vector<Word> words;
    end = std::min(end, static_cast<int>(text.size()));
    int i = std::max(start, 0);
    while (i < end) {
        if (!isLinkCharacter(text[i])) {
            ++i;
            continue;
        }
        const int from = i;
        while (i < end && isLinkCharacter(text[i]))
            ++i;
        words.push_back(Word{from, i, typeOf(text.mid(from, i - from), types)});
    }
    return words;
}

} // namespace richlinks
