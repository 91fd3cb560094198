// Quoted texts, text comparison by language, and streams saved to files.
#include "print/richtext/Wstrlist.h"

#include "core/Errorfromsystem.h"
#include "core/Locales.h"
#include "core/ReadableFile.h"
#include "platform/HexDigits.h"
#include "platform/SafeFile.h"
#include "platform/TStringList.h"
#include "print/richtext/RichTextErrors.h"

#include <QBuffer>
#include <QCollator>
#include <QFile>
#include <QIODevice>

#include <optional>

namespace {

// A list of texts with an optional value beside each, in two layers. The base class builds its
// operations on a few primitives that a derived list supplies, and converts the whole list to and
// from line text, comma text, hex digits and streams. The derived list stores the items in a
// vector and can keep them sorted for binary search. Lookups and sorting share one comparison
// under the list's language, so a change of language sorts a sorted list again. Changes are
// announced in pairs, before and after, and nested updates fold them into one pair.
const char* const kIndexError = "List index out of bounds (%d)";
const char* const kSortedError = "Operation not allowed on sorted string list";
const char* const kDuplicateError = "String list does not allow duplicates";

// Where a text ends for the list routines, which stop at a zero character
// as the text buffers they stand for do.
qsizetype textEnd(const QString& text) {
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text.size() : zero;
}

bool isBlankOrControl(QChar c) {
    // Zero is left out on purpose: it ends a text for the list routines and is not skipped as a
    // blank.
    return c.unicode() >= 1 && c.unicode() <= 32;
}

QString streamError(const QString& what, const QString& fileName, const QString& reason) {
    return QStringLiteral("%1 \"%2\". %3").arg(what, fileName, reason);
}

} // namespace

void SaveStreamToFile(const QString& fileName, const std::function<void(QIODevice&)>& save) {
    // The content is first collected in memory, so if the callback throws, the target file has not
    // been touched.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    save(buffer);
    safefile::Failure failure;
    if (!safefile::write(fileName, buffer.data(), failure))
        throw EFileError(streamError(QStringLiteral("Cannot create file"), fileName, failure.text),
                         failure.savedErrno);
}

QString WideQuotedStr(const QString& text, QChar quote) {
    QString result;
    result.reserve(text.size() + 2);
    result += quote;
    for (const QChar c : text) {
        result += c;
        // A quote inside the text is doubled, which lets the reader tell it from the closing one:
        // a"b becomes "a""b".
        if (c == quote)
            result += quote;
    }
    result += quote;
    return result;
}

QString WideExtractQuotedStr(const QString& text, qsizetype& pos, QChar quote) {
    // Without an opening quote at pos the result is a null string and pos does not move. After a
    // closed text pos is just behind the closing quote, where the caller goes on reading.
    const qsizetype end = textEnd(text);
    if (pos >= end || text[pos] != quote)
        return QString();
    QString result;
    qsizetype i = pos + 1;
    while (i < end) {
        if (text[i] == quote) {
            // Two quotes in a row stand for one and do not end the text. The bound is checked
            // first, so a quote in the last place counts as the closing one.
            if (i + 1 < end && text[i + 1] == quote) {
                result += quote;
                i += 2;
                continue;
            }
            pos = i + 1;
            return result;
        }
        result += text[i++];
    }
    pos = end;
    result.chop(1);
    return result;
}

int WideCompareText(const QString& a, const QString& b, Langs::TLanguage language) {
    // Building a collator is far dearer than a comparison, and a list
    // compares many times under one language.
    static std::optional<QCollator> collator;
    static Langs::TLanguage collatorLanguage = 0;
    // The emptiness check is needed besides the language, because the remembered language starts
    // at 0, which a caller may pass as well. Only one collator is kept, so comparing in two
    // languages by turns builds a new one at each switch.
    if (!collator || collatorLanguage != language) {
        collator.emplace(locales::qtLocale(language));
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        collatorLanguage = language;
    }
    // Case is ignored, so 0 means equal for the list and not identical.
    return collator->compare(a, b);
}

// --- TWideStrings -----------------------------------------------------------

TWideStrings::TWideStrings() : m_language(Langs::UserDefaultLanguage()) {}

TWideStrings::~TWideStrings() = default;

QString TWideStrings::Get(int) const {
    // A primitive that the derived list has to supply; the base class has no storage of its own.
    throw EAbstractError();
}

int TWideStrings::GetCapacity() const {
    return GetCount();
}

int TWideStrings::GetCount() const {
    throw EAbstractError();
}

TWideStrings::Object TWideStrings::GetObject(int) const {
    return 0;
}

QString TWideStrings::GetTextStr() const {
    // The last line gets a line end too. That keeps an empty list, which gives no text, apart from
    // a list of one empty line, which gives one line end.
    QString result;
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        result += Get(i);
        result += QStringLiteral("\r\n");
    }
    return result;
}

void TWideStrings::Put(int index, const QString& text) {
    // The object must be fetched before the line is deleted, or it would be lost with it.
    const Object object = GetObject(index);
    Delete(index);
    InsertObject(index, text, object);
}

void TWideStrings::PutObject(int, Object) {}

void TWideStrings::SetCapacity(int) {}

void TWideStrings::SetTextStr(const QString& text) {
    // Keeps the notifications to one pair for the whole load. An exception still has to reach
    // EndUpdate, or the count would stay raised and the list would stay silent from then on.
    BeginUpdate();
    try {
        Clear();
        const qsizetype end = textEnd(text);
        qsizetype p = 0;
        while (p < end) {
            const qsizetype start = p;
            // CR, LF and CR LF each count as one break, so "a\r\n\r\nb" gives a, an empty line and
            // b. A break at the very end adds no further line, which is why the text from
            // GetTextStr comes back with the same number of lines.
            while (p < end && text[p] != u'\r' && text[p] != u'\n')
                ++p;
            Add(text.mid(start, p - start));
            if (p < end && text[p] == u'\r')
                ++p;
            if (p < end && text[p] == u'\n')
                ++p;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TWideStrings::SetUpdateState(bool) {}

void TWideStrings::SetLanguage(Langs::TLanguage language) {
    m_language = language;
}

Langs::TLanguage TWideStrings::GetLanguage() const {
    return m_language;
}

int TWideStrings::Add(const QString& text) {
    const int index = GetCount();
    Insert(index, text);
    return index;
}

int TWideStrings::AddObject(const QString& text, Object object) {
    // The index comes from Add because a sorted list chooses the place itself. If it ignores a
    // duplicate, this is the index of the line already there, whose object is then replaced.
    const int index = Add(text);
    PutObject(index, object);
    return index;
}

void TWideStrings::AddStrings(const TWideStrings& strings) {
    BeginUpdate();
    try {
        // The count is taken once, so a list added to itself is doubled and does not grow without
        // end.
        const int n = strings.GetCount();
        for (int i = 0; i < n; ++i)
            AddObject(strings.Get(i), strings.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TWideStrings::Clear() {
    throw EAbstractError();
}

void TWideStrings::Delete(int) {
    throw EAbstractError();
}

void TWideStrings::Exchange(int index1, int index2) {
    BeginUpdate();
    try {
        // The first line and its object are saved before Put overwrites them. Put keeps the object
        // of the place it writes to, so the objects need their own exchange.
        const QString text = Get(index1);
        const Object object = GetObject(index1);
        Put(index1, Get(index2));
        PutObject(index1, GetObject(index2));
        Put(index2, text);
        PutObject(index2, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::unique_ptr<char16_t[]> TWideStrings::GetText() const {
    const QString text = GetTextStr();
    // Five characters more than the text; make_unique sets the buffer to zero, so they end it.
    // Three characters give 16 bytes, that is 8 characters of which the last five are zero.
    const qsizetype bytes = 2 * text.size() + 10;
    auto buffer = std::make_unique<char16_t[]>(static_cast<std::size_t>(bytes / 2));
    std::copy(text.utf16(), text.utf16() + text.size(), buffer.get());
    return buffer;
}

int TWideStrings::IndexOf(const QString& text) const {
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        if (CompareStrings(Get(i), text) == 0)
            return i;
    }
    return -1;
}

void TWideStrings::Insert(int, const QString&) {
    throw EAbstractError();
}

void TWideStrings::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    // A pipe would hold the caller until something wrote into it, and a
    // device may give bytes without end.
    if (const int code = OpenRegularFile(file); code != 0)
        throw EFileError(
            streamError(QStringLiteral("Cannot open file"), fileName, SystemErrorMessage(code)),
            code);
    LoadFromStream(file);
}

void TWideStrings::LoadFromStream(QIODevice& stream) {
    BeginUpdate();
    try {
        // The mark is put together low byte first, so the bytes FE FF written by SaveToStream read
        // as 0xFFFE and leave the order alone. Two bytes that are no mark are already text and go
        // back in front of the rest.
        const QByteArray mark = stream.read(2);
        bool swap = false;
        QByteArray rest;
        if (mark.size() == 2) {
            const auto word = static_cast<quint16>(static_cast<unsigned char>(mark[0]) |
                                                   static_cast<unsigned char>(mark[1]) << 8);
            if (word == 0xFEFF)
                swap = true;
            else if (word != 0xFFFE)
                rest = mark;
        } else {
            rest = mark;
        }
        rest += stream.readAll();
        // A last odd byte is dropped: five bytes give two characters.
        const qsizetype n = rest.size() / 2;
        QString text(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i) {
            // Characters are built from single bytes, so the result does not depend on the byte
            // order of the machine. Unswapped, the bytes 41 00 give the letter A.
            const auto lo = static_cast<unsigned char>(rest[2 * i + (swap ? 1 : 0)]);
            const auto hi = static_cast<unsigned char>(rest[2 * i + (swap ? 0 : 1)]);
            text[i] = QChar(static_cast<char16_t>(lo | hi << 8));
        }
        SetTextStr(text);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TWideStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex)
        return;
    BeginUpdate();
    try {
        // Both are taken before Delete. The new index counts in the list without the moved line:
        // in a, b, c moving 0 to 2 gives b, c, a.
        const QString text = Get(curIndex);
        const Object object = GetObject(curIndex);
        Delete(curIndex);
        InsertObject(newIndex, text, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TWideStrings::SaveToFile(const QString& fileName) {
    SaveStreamToFile(fileName, [this](QIODevice& stream) { SaveToStream(stream); });
}

void TWideStrings::SaveToStream(QIODevice& stream) {
    const QString text = GetTextStr();
    QByteArray bytes;
    bytes.reserve(2 + 2 * text.size());
    // The mark is written as the bytes FE FF although the text that follows
    // is little-endian; LoadFromStream reads it back the same way.
    bytes.append('\xFE').append('\xFF');
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    // A partial write counts as a failure too, since the text would be cut.
    if (stream.write(bytes) != bytes.size())
        throw EFileError(QStringLiteral("Stream write error. ") + stream.errorString());
}

void TWideStrings::SetText(const char16_t* text) {
    // A null pointer empties the list. Otherwise the text is read up to its terminating zero.
    SetTextStr(text ? QString::fromUtf16(text) : QString());
}

void TWideStrings::BeginUpdate() {
    // Called while the count is still 0, because the derived list announces a change only then.
    // EndUpdate mirrors this and lowers the count first.
    if (m_updateCount == 0)
        SetUpdateState(true);
    ++m_updateCount;
}

void TWideStrings::EndUpdate() {
    // A call without a matching BeginUpdate is ignored, so the count cannot go below zero.
    if (m_updateCount == 0)
        return;
    --m_updateCount;
    if (m_updateCount == 0)
        SetUpdateState(false);
}

bool TWideStrings::Equals(const TWideStrings& strings) const {
    const int n = GetCount();
    if (n != strings.GetCount())
        return false;
    for (int i = 0; i < n; ++i) {
        // An exact comparison in which case counts, unlike IndexOf. The objects are not compared.
        if (Get(i) != strings.Get(i))
            return false;
    }
    return true;
}

int TWideStrings::IndexOfObject(Object object) const {
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        if (GetObject(i) == object)
            return i;
    }
    return -1;
}

void TWideStrings::InsertObject(int index, const QString& text, Object object) {
    Insert(index, text);
    PutObject(index, object);
}

void TWideStrings::Error(const char* message, int data) {
    // The number fills a %d in the message; messages without one ignore it.
    throw EStringListError(QString::asprintf(message, data));
}

QString TWideStrings::Names(int index) const {
    const QString line = Get(index);
    // The first equals sign divides the line: "a=b=c" has the name a. A line without one has no
    // name and gives a null string.
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

int TWideStrings::IndexOfName(const QString& name) const {
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        const QString line = Get(i);
        const qsizetype eq = line.indexOf(u'=');
        // Lines without an equals sign are passed over, even when the whole line equals the name.
        // The comparison is the list's own, so case does not matter.
        if (eq >= 0 && CompareStrings(line.left(eq), name) == 0)
            return i;
    }
    return -1;
}

QString TWideStrings::Values(const QString& name) const {
    const int i = IndexOfName(name);
    if (i < 0)
        return QString();
    const QString line = Get(i);
    // The rest after the first equals sign, with later ones kept: "a=b=c" gives "b=c".
    return line.mid(line.indexOf(u'=') + 1);
}

void TWideStrings::SetValues(const QString& name, const QString& value) {
    int i = IndexOfName(name);
    // An empty value removes the line, so a name with nothing behind it is not stored from here.
    // Only the first line of that name is affected.
    if (!value.isEmpty()) {
        if (i < 0)
            i = Add(QString());
        // The name is written as the caller spelled it, which may change the case of the one
        // stored.
        Put(i, name + u'=' + value);
    } else if (i >= 0) {
        Delete(i);
    }
}

QString TWideStrings::CommaText() const {
    const int n = GetCount();
    // One empty line is written as a pair of quotes, because an empty text is what a list without
    // lines gives.
    if (n == 1 && Get(0).isEmpty())
        return QStringLiteral("\"\"");
    QString result;
    for (int i = 0; i < n; ++i) {
        const QString line = Get(i);
        bool quote = false;
        for (const QChar c : line) {
            // These characters would split or end the item when read back, so one of them is
            // enough to quote the whole line.
            if (isBlankOrControl(c) || c == u'"' || c == u',') {
                quote = true;
                break;
            }
        }
        if (i > 0)
            result += u',';
        result += quote ? WideQuotedStr(line, u'"') : line;
    }
    return result;
}

void TWideStrings::SetCommaText(const QString& text) {
    BeginUpdate();
    try {
        Clear();
        const qsizetype end = textEnd(text);
        qsizetype p = 0;
        while (p < end && isBlankOrControl(text[p]))
            ++p;
        while (p < end) {
            QString item;
            if (text[p] == u'"') {
                // Moves p behind the closing quote, so blanks and commas inside the quotes do not
                // divide the item.
                item = WideExtractQuotedStr(text, p, u'"');
            } else {
                const qsizetype start = p;
                // A blank ends an unquoted item just as a comma does: "a b,c" gives three items.
                while (p < end && text[p].unicode() > 32 && text[p] != u',')
                    ++p;
                item = text.mid(start, p - start);
            }
            Add(item);
            while (p < end && isBlankOrControl(text[p]))
                ++p;
            // One comma at most is taken for each item, so "a,,b" keeps an empty item in the
            // middle. When the item itself is empty, this step is what moves p forward.
            if (p < end && text[p] == u',') {
                do
                    ++p;
                while (p < end && isBlankOrControl(text[p]));
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TWideStrings::Assign(const TWideStrings& source) {
    // Clear would empty the source before it was read.
    if (&source == this)
        return;
    BeginUpdate();
    try {
        Clear();
        AddStrings(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TWideStrings::Assign(const TStringList& source) {
    BeginUpdate();
    try {
        Clear();
        for (int i = 0; i < source.count(); ++i)
            AddObject(source.at(i), source.object(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QString TWideStrings::WriteData() const {
    const QString text = GetTextStr();
    QString data;
    data.reserve(4 * text.size());
    // Each UTF-16 unit becomes four capital hex digits, so A is 0041 and a line end 000D000A. The
    // fixed width lets ReadData split them without separators.
    for (const QChar c : text)
        data += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return data;
}

void TWideStrings::ReadData(const QString& data) {
    Clear();
    QString text;
    text.reserve(data.size() / 4);
    // Only whole groups of four are read: ten digits give two characters and the last two digits
    // are ignored.
    for (qsizetype i = 0; i + 4 <= data.size(); i += 4)
        text += QChar(HexDigitsValue<char16_t>(QStringView(data).mid(i, 4)));
    SetTextStr(text);
}

bool TWideStrings::ShouldStore(const TWideStrings* ancestor) const {
    // With an ancestor only a difference in the lines is worth storing; without one, having at
    // least one line is enough.
    if (ancestor)
        return !Equals(*ancestor);
    return GetCount() > 0;
}

int TWideStrings::CompareStrings(const QString& a, const QString& b) const {
    return WideCompareText(a, b, GetLanguage());
}

// --- TWideStringList --------------------------------------------------------

TWideStringList::~TWideStringList() {
    // The handlers are dropped first, so nothing done while the list goes away can call into their
    // owner.
    OnChange = nullptr;
    OnChanging = nullptr;
}

void TWideStringList::CheckIndex(int index) const {
    if (index < 0 || index >= GetCount())
        Error(kIndexError, index);
}

QString TWideStringList::Get(int index) const {
    CheckIndex(index);
    return m_items[static_cast<std::size_t>(index)].text;
}

TWideStrings::Object TWideStringList::GetObject(int index) const {
    CheckIndex(index);
    return m_items[static_cast<std::size_t>(index)].object;
}

void TWideStringList::Put(int index, const QString& text) {
    // A text written in place could break the order that Find relies on. The checks stand before
    // Changing, so a refused call announces no change.
    if (m_sorted)
        Error(kSortedError, 0);
    CheckIndex(index);
    Changing();
    m_items[static_cast<std::size_t>(index)].text = text;
    Changed();
}

void TWideStringList::PutObject(int index, Object object) {
    // Allowed in a sorted list as well, since the objects take no part in the order.
    CheckIndex(index);
    Changing();
    m_items[static_cast<std::size_t>(index)].object = object;
    Changed();
}

void TWideStringList::SetCapacity(int capacity) {
    // A capacity below the count is ignored, so no items are lost. The kept number, and not the
    // vector's own capacity, decides when the list grows.
    if (capacity < GetCount())
        return;
    m_items.reserve(static_cast<std::size_t>(capacity));
    m_capacity = capacity;
}

void TWideStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

void TWideStringList::SetLanguage(Langs::TLanguage language) {
    TWideStrings::SetLanguage(language);
    // The order belongs to the old language, and a binary search under the new one could miss
    // lines that are there.
    if (m_sorted && GetCount() > 1) {
        Changing();
        QuickSort(0, GetCount() - 1);
        Changed();
    }
}

int TWideStringList::Add(const QString& text) {
    int index = GetCount();
    // Find sets the index even when it finds nothing: it is then the place that keeps the order.
    // An unsorted list appends at the count.
    if (m_sorted && Find(text, index)) {
        // The index is that of the line already in the list, and the new text is dropped without a
        // notification.
        if (m_duplicates == dupIgnore)
            return index;
        if (m_duplicates == dupError)
            Error(kDuplicateError, 0);
    }
    // Goes past Insert, which refuses a sorted list because its caller chooses the place.
    InsertItem(index, text);
    return index;
}

void TWideStringList::Clear() {
    // Clearing an empty list announces nothing.
    if (m_items.empty())
        return;
    Changing();
    m_items.clear();
    m_items.shrink_to_fit();
    // Reset together with the memory just released, so that the next insertion grows the list
    // again.
    m_capacity = 0;
    Changed();
}

void TWideStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    m_items.erase(m_items.begin() + index);
    Changed();
}

void TWideStringList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    ExchangeItems(index1, index2);
    Changed();
}

int TWideStringList::IndexOf(const QString& text) const {
    if (!m_sorted)
        return TWideStrings::IndexOf(text);
    int index = 0;
    // The binary search can stand in for the linear one because both use the same comparison.
    return Find(text, index) ? index : -1;
}

void TWideStringList::Insert(int index, const QString& text) {
    if (m_sorted)
        Error(kSortedError, 0);
    // An index equal to the count is valid and appends.
    if (index < 0 || index > GetCount())
        Error(kIndexError, index);
    InsertItem(index, text);
}

void TWideStringList::Changed() {
    // Silent during an update; the outermost EndUpdate then reports once for all the changes made
    // in it.
    if (UpdateCount() == 0 && OnChange)
        OnChange();
}

void TWideStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging)
        OnChanging();
}

// A binary search that needs the items in order and ends on the first one not below the text. In
// a, b, d a search for c returns false with index 2, the place to insert it.
bool TWideStringList::Find(const QString& text, int& index) const {
    bool found = false;
    int low = 0;
    int high = GetCount() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int c = CompareStrings(m_items[static_cast<std::size_t>(middle)].text, text);
        if (c < 0) {
            low = middle + 1;
        } else {
            // An equal item moves the upper end too, so with duplicates allowed the search goes on
            // to the first of them: in a, b, b, d the text b gives index 1.
            high = middle - 1;
            if (c == 0) {
                found = true;
                // Without duplicates no earlier match is expected; low then lies above high, which
                // ends the loop at the match.
                if (m_duplicates != dupAccept)
                    low = middle;
            }
        }
    }
    index = low;
    return found;
}

void TWideStringList::Sort() {
    if (m_sorted || GetCount() < 2)
        return;
    Changing();
    QuickSort(0, GetCount() - 1);
    Changed();
}

void TWideStringList::SetSorted(bool sorted) {
    if (m_sorted == sorted)
        return;
    // Sorting has to come before the flag is set, because Sort does nothing on a list already
    // marked as sorted. Clearing the flag leaves the items in their order.
    if (sorted)
        Sort();
    m_sorted = sorted;
}

void TWideStringList::Grow() {
    // Small steps at first, then a quarter of the size, so that long lists are not moved too
    // often: 4, 8, 12, 28, 44, 60, 76, 95.
    int delta = 4;
    if (m_capacity > 64)
        delta = m_capacity / 4;
    else if (m_capacity > 8)
        delta = 16;
    SetCapacity(m_capacity + delta);
}

void TWideStringList::InsertItem(int index, const QString& text) {
    // Announced before the vector is touched, so the handler still sees the old list. The callers
    // have already checked the index.
    Changing();
    if (GetCount() == m_capacity)
        Grow();
    m_items.insert(m_items.begin() + index, Item{text, 0});
    Changed();
}

void TWideStringList::ExchangeItems(int index1, int index2) {
    std::swap(m_items[static_cast<std::size_t>(index1)], m_items[static_cast<std::size_t>(index2)]);
}

// Sorts the range from low to high in place and needs at least one item in it; the callers pass
// two or more. Equal items may change their order.
void TWideStringList::QuickSort(int low, int high) {
    int l = low;
    int i = 0;
    do {
        i = l;
        int j = high;
        // The pivot is kept as an index and not as a copy of the text, which is why it has to be
        // followed when items are exchanged.
        int p = (l + high) / 2;
        do {
            while (CompareStrings(m_items[static_cast<std::size_t>(i)].text,
                                  m_items[static_cast<std::size_t>(p)].text) < 0)
                ++i;
            while (CompareStrings(m_items[static_cast<std::size_t>(j)].text,
                                  m_items[static_cast<std::size_t>(p)].text) > 0)
                --j;
            if (i <= j) {
                ExchangeItems(i, j);
                // If the pivot itself was exchanged, its index moves with it. Otherwise the next
                // comparisons would be against another text and the parts would not be divided
                // properly.
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        // The left part is sorted by recursion and the right one by the next round of the loop.
        // For c, a, b the first round gives a, c, b with nothing left to recurse into, and the
        // second sorts c, b.
        if (l < j)
            QuickSort(l, j);
        l = i;
    } while (i < high);
}
