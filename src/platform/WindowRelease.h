#pragma once

class QWidget;

// Frees a window that has been closed for good, once nothing can still be
// running inside it. A message box or a dialog of its own runs an event
// loop over it, and events of that loop (a device unplugged, a reply come
// in) may be what closes the window: deleting it there would delete the
// box under its own loop. The window is hidden at once and freed when no
// window of its own still runs a modal loop.
void releaseWindow(QWidget* window);

// Whether a window of its own (a message box, a dialog) runs a modal event
// loop over the window.
bool runsModalLoop(const QWidget* window);
