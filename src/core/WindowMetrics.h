#pragma once

#include <QSize>

// The main window is never made narrower than its tool bar, nor shorter than
// three quarters of that width: the buttons' widths (separators included),
// the window frame's extra width and 8 pixels of margin.
QSize MinimumWindowSize(int toolButtonWidths, int frameExtraWidth);
