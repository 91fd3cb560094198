#pragma once

#include "print/richtext/Langs.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TStringList;

// The text between two quote characters, each quote character inside it
// doubled.
QString WideQuotedStr(const QString& text, QChar quote);
// Reads a quoted item of the text at pos. When pos does not stand on the
// quote character the result is empty and pos stays; otherwise the text up
// to the closing quote comes back with doubled quotes made single and pos
// just behind the closing quote. Without a closing quote pos goes to the
// end and the result is the rest of the text less its last character.
QString WideExtractQuotedStr(const QString& text, qsizetype& pos, QChar quote);

// Compares two texts as the lists do: without regard to letter case, in the
// collation of the language. Negative, 0 or positive.
int WideCompareText(const QString& a, const QString& b, Langs::TLanguage language);

// Saves what `save` writes to a stream as the file, through the program's
// one safe write: the old file stays as it was unless the new one is whole.
// EFileError, with the file's name and why, when it cannot be written.
void SaveStreamToFile(const QString& fileName, const std::function<void(QIODevice&)>& save);

// A list of UTF-16 lines, each with an object, whose comparisons follow its
// language. It keeps no lines itself: a derived class stores them. The
// operations a derived class must supply raise EAbstractError here.
class TWideStrings {
public:
    // The object of a line: a pointer or a small integer, never owned.
    using Object = std::intptr_t;

    TWideStrings();
    virtual ~TWideStrings();
    TWideStrings(const TWideStrings&) = delete;
    TWideStrings& operator=(const TWideStrings&) = delete;

    virtual QString Get(int index) const;
    virtual int GetCapacity() const;
    virtual int GetCount() const;
    virtual Object GetObject(int index) const;
    // Every line followed by CR LF, the last one too.
    virtual QString GetTextStr() const;
    virtual void Put(int index, const QString& text);
    virtual void PutObject(int index, Object object);
    virtual void SetCapacity(int capacity);
    // Lines end at CR or LF; one CR and then one LF are taken as one break;
    // a break at the very end adds no empty line.
    virtual void SetTextStr(const QString& text);
    virtual void SetUpdateState(bool updating);
    virtual void SetLanguage(Langs::TLanguage language);
    virtual Langs::TLanguage GetLanguage() const;
    virtual int Add(const QString& text);
    virtual int AddObject(const QString& text, Object object);
    virtual void AddStrings(const TWideStrings& strings);
    virtual void Clear();
    virtual void Delete(int index);
    virtual void Exchange(int index1, int index2);
    // The text as a zero-terminated buffer of 2 x length + 10 bytes.
    virtual std::unique_ptr<char16_t[]> GetText() const;
    virtual int IndexOf(const QString& text) const;
    virtual void Insert(int index, const QString& text);
    virtual void LoadFromFile(const QString& fileName);
    virtual void LoadFromStream(QIODevice& stream);
    virtual void Move(int curIndex, int newIndex);
    virtual void SaveToFile(const QString& fileName);
    virtual void SaveToStream(QIODevice& stream);
    virtual void SetText(const char16_t* text);

    void Append(const QString& text) { Add(text); }
    void BeginUpdate();
    void EndUpdate();
    // Same count and every pair of lines equal character for character.
    bool Equals(const TWideStrings& strings) const;
    int IndexOfObject(Object object) const;
    void InsertObject(int index, const QString& text, Object object);
    [[noreturn]] static void Error(const char* message, int data);

    int Count() const { return GetCount(); }
    int Capacity() const { return GetCapacity(); }
    Langs::TLanguage Language() const { return GetLanguage(); }
    QString Strings(int index) const { return Get(index); }
    QString operator[](int index) const { return Get(index); }
    Object Objects(int index) const { return GetObject(index); }
    QString Text() const { return GetTextStr(); }
    void SetText(const QString& text) { SetTextStr(text); }

    // Lines of the form name=value: the name is the part before the first
    // '='; a line without one has an empty name and is no name's line.
    QString Names(int index) const;
    int IndexOfName(const QString& name) const;
    QString Values(const QString& name) const;
    // A non-empty value replaces the name's line or adds one; an empty value
    // deletes the name's line.
    void SetValues(const QString& name, const QString& value);

    QString CommaText() const;
    void SetCommaText(const QString& text);

    // From another wide list, or from a narrow list.
    void Assign(const TWideStrings& source);
    void Assign(const TStringList& source);

    // The stored form of a list in a layout file: every character of the
    // text as four upper-case hex digits.
    QString WriteData() const;
    void ReadData(const QString& data);
    // Whether a layout file stores the list: against an ancestor whose lines
    // differ, or without an ancestor when the list has lines.
    bool ShouldStore(const TWideStrings* ancestor) const;

    // The comparison every look-up, search and sort uses.
    int CompareStrings(const QString& a, const QString& b) const;

protected:
    int UpdateCount() const { return m_updateCount; }

private:
    int m_updateCount = 0;
    Langs::TLanguage m_language;
};

// Wide lines with storage, optionally kept sorted.
class TWideStringList : public TWideStrings {
public:
    enum TDuplicates { dupIgnore, dupAccept, dupError };

    TWideStringList() = default;
    ~TWideStringList() override;

    QString Get(int index) const override;
    int GetCapacity() const override { return m_capacity; }
    int GetCount() const override { return static_cast<int>(m_items.size()); }
    Object GetObject(int index) const override;
    void Put(int index, const QString& text) override;
    void PutObject(int index, Object object) override;
    void SetCapacity(int capacity) override;
    void SetUpdateState(bool updating) override;
    void SetLanguage(Langs::TLanguage language) override;
    int Add(const QString& text) override;
    void Clear() override;
    void Delete(int index) override;
    void Exchange(int index1, int index2) override;
    int IndexOf(const QString& text) const override;
    void Insert(int index, const QString& text) override;

    virtual void Changed();
    virtual void Changing();
    // Binary search: whether the text is there, and the index of its first
    // entry or of where it would be inserted.
    virtual bool Find(const QString& text, int& index) const;
    virtual void Sort();

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates duplicates) { m_duplicates = duplicates; }

    std::function<void()> OnChange;
    std::function<void()> OnChanging;

private:
    struct Item {
        QString text;
        Object object = 0;
    };
    void Grow();
    void InsertItem(int index, const QString& text);
    void QuickSort(int low, int high);
    void ExchangeItems(int index1, int index2);
    void CheckIndex(int index) const;

    std::vector<Item> m_items;
    int m_capacity = 0;
    bool m_sorted = false;
    TDuplicates m_duplicates = dupIgnore;
};
