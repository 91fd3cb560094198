#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QVariant>

// The text of the settings files, read and written by the program itself
// in the INI syntax that QSettings uses, so that files written by either
// read the same. QSettings' own reader turns a value written as
// "@Variant(...)", "@ByteArray(...)" and the like into whatever the bytes
// inside describe, and a few bytes can ask it for a hundred gigabytes; the
// program stores only plain text, so here such a value is never decoded.
namespace settings::ini {

// A value held in another form than one plain text: a typed value, a list,
// or text that begins with a single '@'. It reads as nothing the program
// knows; its bytes are kept so that writing the file loses none of it.
struct Unreadable {
    QByteArray raw; // as it stood after the '=', comments aside
    friend bool operator==(const Unreadable& a, const Unreadable& b) { return a.raw == b.raw; }
};

// Keys as QSettings names them: "group/name", a top-level name alone.
// Values are QString or Unreadable.
using Map = QMap<QString, QVariant>;

Map read(QByteArrayView data);
// Plain texts are escaped as QSettings escapes them; anything else that is
// no Unreadable is written as its text. An Unreadable whose bytes would run
// into the following line (a quote or an escape left open at the end) is
// left out, so that it cannot spoil the values after it.
QByteArray write(const Map& map);

// The settings files' format for QSettings, registered on first use; the
// files are named as those of QSettings::IniFormat and found where its
// paths say. QSettings keeps one parsed copy of a file per process, whatever
// format opened it: nothing in the program may open these files with
// QSettings::IniFormat, or its reader would decode them after all.
QSettings::Format format();

} // namespace settings::ini

Q_DECLARE_METATYPE(settings::ini::Unreadable)
