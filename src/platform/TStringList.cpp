// An ordered list of text lines with name=value look-ups, as the program's data uses it.
#include "platform/TStringList.h"

#include "platform/TextLines.h"

#include <algorithm>
#include <utility>

namespace {

// The result is a view into the line, valid only while that text is unchanged. Null means there is
// no '=', while "=x" gives an empty name that is not null; callers tell the two apart.
QStringView namePart(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QStringView() : QStringView(line).left(eq);
}

// A name holding a surrogate is compared with the code point it makes, and
// equals only such names: it is left out of the index and found line by line.
bool hasSurrogate(QStringView name) {
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.isSurrogate(); });
}

} // namespace

// Two names must get the same key exactly when the line-by-line comparison in indexOfName calls
// them equal, or the indexed and unindexed searches would disagree.
QString TStringList::nameKey(QStringView name) const {
    if (m_caseSensitive)
        return name.toString();
    // Folded a character at a time, as a comparison without regard to case
    // folds them (folding the whole text may lengthen it).
    QString key(name.size(), Qt::Uninitialized);
    std::transform(name.begin(), name.end(), key.begin(), [](QChar c) { return c.toCaseFolded(); });
    return key;
}

// The first line of a name wins, so lines must be indexed in ascending order: with "a=1" at 0 and
// "a=2" at 1, "a" stays at 0.
void TStringList::indexLine(int index) {
    const QStringView name = namePart(m_lines[index].text);
    if (name.isNull() || hasSurrogate(name))
        return;
    QString key = nameKey(name);
    if (!m_names.contains(key))
        m_names.insert(std::move(key), index);
}

// Does nothing until indexNames has turned the index on, so the editing methods can call it
// unconditionally.
void TStringList::reindexNames() {
    if (!m_namesIndexed)
        return;
    m_names.clear();
    m_names.reserve(count());
    for (int i = 0; i < count(); ++i)
        indexLine(i);
}

void TStringList::indexNames() {
    if (m_namesIndexed)
        return;
    // Set first, because reindexNames returns at once while the flag is off.
    m_namesIndexed = true;
    reindexNames();
}

void TStringList::set(int index, const QString& text) {
    // Decided before the line is overwritten, since the old name is a view into it. A name with a
    // surrogate on either side counts as changed, which costs only a rebuild.
    const bool sameName = !m_namesIndexed || [&] {
        const QStringView before = namePart(m_lines[index].text);
        const QStringView after = namePart(text);
        return before.isNull() == after.isNull() && !hasSurrogate(before) && !hasSurrogate(after) &&
               nameKey(before) == nameKey(after);
    }();
    m_lines[index].text = text;
    if (!sameName)
        reindexNames();
}

void TStringList::removeAt(int index) {
    m_lines.removeAt(index);
    // Later lines have moved down by one, and a second line of the removed name may now be its
    // first.
    reindexNames();
}

// The index stays switched on; its empty map matches the empty list, and lines added later fill it
// again.
void TStringList::clear() {
    m_lines.clear();
    m_names.clear();
}

int TStringList::compareStrings(const QString& a, const QString& b) const {
    return QString::compare(a, b, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

int TStringList::add(const QString& text, Object object) {
    if (!m_sorted) {
        m_lines.append({text, object});
        // After every line of its name: the first of them stays first.
        if (m_namesIndexed)
            indexLine(count() - 1);
        return count() - 1;
    }
    int index = 0;
    // find sets the index even when it fails, and that is where the new line goes to keep the
    // order.
    if (find(text, index) && m_duplicates == Duplicates::Ignore)
        return index;
    insert(index, text, object);
    return index;
}

void TStringList::insert(int index, const QString& text, Object object) {
    m_lines.insert(index, {text, object});
    // A line put at the end shifts no other, so indexing it alone is enough; anywhere else the
    // stored positions change.
    if (index == count() - 1 && m_namesIndexed)
        indexLine(index);
    else
        reindexNames();
}

int TStringList::indexOf(const QString& text) const {
    if (m_sorted) {
        int index = 0;
        return find(text, index) ? index : -1;
    }
    for (int i = 0; i < count(); ++i) {
        if (compareStrings(m_lines[i].text, text) == 0)
            return i;
    }
    return -1;
}

int TStringList::indexOfName(const QString& name) const {
    if (m_namesIndexed && !hasSurrogate(name))
        return m_names.value(nameKey(name), -1);
    const auto cs = m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < count(); ++i) {
        const QString& line = m_lines[i].text;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(name, cs) == 0)
            return i;
    }
    return -1;
}

int TStringList::indexOfObject(Object object) const {
    for (int i = 0; i < count(); ++i) {
        if (m_lines[i].object == object)
            return i;
    }
    return -1;
}

QString TStringList::name(int index) const {
    return namePart(m_lines.at(index).text).toString();
}

// Splits at the first '=' only: "a=b=c" gives "b=c".
QString TStringList::valueFromIndex(int index) const {
    const QString& line = m_lines.at(index).text;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

QString TStringList::value(const QString& name) const {
    const int i = indexOfName(name);
    return i < 0 ? QString() : valueFromIndex(i);
}

// An empty value removes the first line of that name, or does nothing when there is none.
void TStringList::setValue(const QString& name, const QString& value) {
    const int i = indexOfName(name);
    if (!value.isEmpty()) {
        if (i < 0)
            add(name + QLatin1Char('=') + value);
        else
            set(i, name + QLatin1Char('=') + value);
    } else if (i >= 0) {
        removeAt(i);
    }
}

QString TStringList::text() const {
    QString out;
    for (const Line& l : m_lines) {
        out += l.text;
        out += QLatin1String("\r\n");
    }
    return out;
}

// Lines go through add, so a sorted list orders them and may drop duplicates.
void TStringList::setText(const QString& text) {
    clear();
    ForEachLine(QStringView(text), [this](QStringView line) { add(line.toString()); });
}

QStringList TStringList::toStringList() const {
    QStringList out;
    out.reserve(count());
    for (const Line& l : m_lines)
        out.append(l.text);
    return out;
}

// Both the sort order and the index keys depend on case; sort also rebuilds the index.
void TStringList::setCaseSensitive(bool on) {
    if (on == m_caseSensitive)
        return;
    m_caseSensitive = on;
    if (m_sorted)
        sort();
    else
        reindexNames();
}

void TStringList::setSorted(bool on) {
    if (on == m_sorted)
        return;
    m_sorted = on;
    if (m_sorted)
        sort();
}

void TStringList::sort() {
    std::stable_sort(m_lines.begin(), m_lines.end(), [this](const Line& a, const Line& b) {
        return compareStrings(a.text, b.text) < 0;
    });
    reindexNames();
}

// Needs lines ordered by compareStrings. On failure the index is the insertion point: "b" in a, c
// gives 1.
bool TStringList::find(const QString& text, int& index) const {
    int lo = 0;
    int hi = count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = compareStrings(m_lines[mid].text, text);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Ends the search at this match. Otherwise it goes on left to the first equal
                // line: for "b" in b, b, b the index is 1 here, but 0 without this step.
                if (m_duplicates == Duplicates::Ignore)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}
