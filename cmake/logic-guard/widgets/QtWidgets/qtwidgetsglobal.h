// Stands in front of Qt's own header in every logic library: every Qt
// Widgets and Qt Print Support header starts by including this one.
#error "Qt Widgets in a logic library: windows belong to the folder's windows library"
// No such file: a missing header ends the compilation at once, instead of
// an error for every Qt header that follows.
#include "stop-the-compilation-here.h"
