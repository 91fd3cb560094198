#pragma once

#include <QLocale>

// The texts that the Qt library shows itself (the buttons of message boxes,
// the file dialogs' labels and buttons) in the language of the program's
// user interface, from Qt's own translations installed on the system.
// Replaces the translation installed before; false when Qt has none for the
// locale, whose texts then stay English.
bool ApplyQtTranslations(const QLocale& locale);
