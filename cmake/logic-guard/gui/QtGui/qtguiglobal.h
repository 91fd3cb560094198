// Stands in front of Qt's own header in the logic libraries that link only
// Qt Core: every Qt Gui header starts by including this one.
#error "Qt Gui in a logic library: painting, images and rich text belong to a library that links Gui, windows to the windows library"
// No such file: a missing header ends the compilation at once, instead of
// an error for every Qt header that follows.
#include "stop-the-compilation-here.h"
