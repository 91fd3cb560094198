#pragma once

#include <QString>

class QWidget;

// Every window of the program translates itself when it is created: its
// caption and the texts of its named children are looked up in the loaded
// language file's section named after the window (its objectName), with the
// text the window already shows as the default.
void TranslateWindow(QWidget* window);

// The same in a section of another name, for windows of which several
// exist at once and share one section.
void TranslateWindow(QWidget* window, const QString& sectionName);
