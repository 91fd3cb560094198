#pragma once

#include <QString>
#include <QStringList>

// The fonts reports name, and the fonts this system has.
namespace richfonts {

// The kinds of font RTF names (\fnil, \froman, \fswiss, \fmodern, \fscript,
// \fdecor, \ftech, \fbidi), in that order from 1; 0: none named.
enum Kind { kNone, kNil, kRoman, kSwiss, kModern, kScript, kDecor, kTech, kBidi };

// The installed families, each once, without the tags of their makers, in
// alphabetical order.
QStringList installedFamilies();

// The name without the suffix of the character set Windows names fonts by
// ("Arial CE", "Times New Roman Cyr", "Courier New (Hebrew)"); the name
// itself when it has none.
QString withoutCharsetSuffix(const QString& name);

// The family a report's font is shown in, as a word processor chooses it:
// the font itself when it is installed; else the first of its name without
// the character set's suffix and its alternative (\*\fname, \falt) that is
// installed or that fontconfig puts a family of its own in place of (Arial:
// Liberation Sans); else the family fontconfig gives its kind and pitch
// (\fprq 1: fixed).
QString resolveFamily(const QString& name, const QString& alternative, int kind, int pitch);

} // namespace richfonts
