#pragma once

#include <QString>

class TLanguage;
class TStringList;

// The main window's table of messages: key=text lines in a fixed order,
// filled with the built-in Polish texts and then translated key by key.

// Appends every key with its built-in text, in table order (410 lines), and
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
