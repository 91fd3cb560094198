#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

// An ordered list of text lines, each with an optional object, with the
// rules the program's data relies on: a line "name=value" has the name
// before its first '=', look-ups take the first match, names and lines are
// compared without regard to letter case unless the list is case-sensitive,
// setting an empty value deletes the line and setting a missing name
// appends it at the end. QStringList and QSettings follow other rules, so
// the program keeps its own.
class TStringList {
public:
    // The object of a line: a pointer or a small integer, never owned.
    using Object = std::intptr_t;

    enum class Duplicates { Accept, Ignore };

    TStringList() = default;

    int count() const { return static_cast<int>(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }

    const QString& operator[](int index) const { return m_lines.at(index).text; }
    const QString& at(int index) const { return m_lines.at(index).text; }
    void set(int index, const QString& text);

    Object object(int index) const { return m_lines.at(index).object; }
    void setObject(int index, Object object) { m_lines[index].object = object; }
    template <typename T> T* objectAs(int index) const {
        return reinterpret_cast<T*>(m_lines.at(index).object);
    }

    // Appends (or, in a sorted list, inserts in order) and returns the index.
    // A sorted list that ignores duplicates returns the existing line's index.
    int add(const QString& text, Object object = 0);
    template <typename T> int addObject(const QString& text, T* object) {
        return add(text, reinterpret_cast<Object>(object));
    }
    void insert(int index, const QString& text, Object object = 0);
    void removeAt(int index);
    void clear();

    int indexOf(const QString& text) const;
    int indexOfName(const QString& name) const;
    int indexOfObject(Object object) const;
    template <typename T> int indexOfObject(T* object) const {
        return indexOfObject(reinterpret_cast<Object>(object));
    }

    // The name of a line: the text before its first '=', or "" without one.
    QString name(int index) const;
    // The value of a line: the text after its first '=', or "" without one.
    QString valueFromIndex(int index) const;
    // The value of the first line with that name; "" when there is none.
    QString value(const QString& name) const;
    // A non-empty value replaces the first line of that name in place or is
    // appended as a new last line; an empty value deletes that line.
    void setValue(const QString& name, const QString& value);

    // All lines, each followed by CR LF.
    QString text() const;
    // Replaces the lines by those of the text, split at CR LF, LF or CR. A
    // line break at the very end adds no empty line.
    void setText(const QString& text);

    QStringList toStringList() const;

    bool caseSensitive() const { return m_caseSensitive; }
    void setCaseSensitive(bool on);
    bool sorted() const { return m_sorted; }
    void setSorted(bool on);
    Duplicates duplicates() const { return m_duplicates; }
    void setDuplicates(Duplicates d) { m_duplicates = d; }

    void sort();
    // In a sorted list: whether the text is there, and where it is or would go.
    bool find(const QString& text, int& index) const;

    int compareStrings(const QString& a, const QString& b) const;

    // From now on, finds names through an index kept with the lines: for a
    // long list looked up by name again and again (the message table, once
    // for every text shown). Copies keep it. Made as the lines change, never
    // by a look-up, so that threads may look up a list that none changes.
    void indexNames();

private:
    struct Line {
        QString text;
        Object object = 0;
    };
    // The index's key of a name: equal for names that compare equal.
    QString nameKey(QStringView name) const;
    void indexLine(int index);
    void reindexNames();
    QVector<Line> m_lines;
    // The first line of each name, while m_namesIndexed.
    QHash<QString, int> m_names;
    bool m_namesIndexed = false;
    bool m_caseSensitive = false;
    bool m_sorted = false;
    Duplicates m_duplicates = Duplicates::Ignore;
};
