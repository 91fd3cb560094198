#pragma once

#include <QSize>

class QWidget;

// Windows are kept within the available area of their screen (what the
// desktop's panels leave free), whatever the scale, the font or the texts
// make them ask for: a window larger than its screen, or one that cannot be
// made smaller than it, hides its own edges from the user.

// The largest client area a window can have on its screen: the available
// area less the window's frame.
QSize AvailableClientSize(const QWidget* window);

// No minimum size beyond the available area (and no maximum of a fixed
// size either); a window that does not fit is made smaller and moved into
// the area.
void FitWindowToScreen(QWidget* window);
