#pragma once

#include <QString>

#include <memory>

class TLanguage;
class TStringList;

// The main window's table of messages: key=text lines in a fixed order,
// filled with the built-in Polish texts and then translated key by key.

// Appends every key with its built-in text, in table order (411 lines), and
// has the table index its keys.
void FillDefaultMessages(TStringList& table);

// Each line's text as the language's current section gives it for its key
// (kept where the section is silent), with its line breaks escaped.
void TranslateMessages(TStringList& table, const TLanguage& language);

// The text of the first line whose key equals the key in any letter case;
// "" for a key without a line.
QString MessageText(const TStringList& table, const QString& key);

// A key's built-in text with its line breaks made real, for a window that
// has no message table of a program around it; "" for an unknown key.
QString DefaultMessageText(const QString& key);

// The message table as the parts of the program read it, wherever its owner
// keeps it: the owner may make the table, translate it and let it go, and
// the reader always reads the table as it is now.
class MessageReader {
public:
    explicit MessageReader(const std::unique_ptr<TStringList>& table) : m_table(table) {}

    // A key's text as MessageText gives it; "" while there is no table.
    QString Msg(const QString& key) const;
    // The same text with its line-break escapes turned into line breaks.
    QString MsgShown(const QString& key) const;
    // Why the system refused a file or a device (an errno value), said in
    // the table's language (SystemErrorReason).
    QString SystemReason(int errorCode) const;
    // The table itself; null while there is none.
    const TStringList* table() const { return m_table.get(); }

private:
    const std::unique_ptr<TStringList>& m_table;
};
