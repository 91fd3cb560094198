/*
 * TranslateWindow ignores the widget it is given and changes nothing.
 */
#include "app/WindowTranslation.h"

void TranslateWindow(QWidget*) {}
