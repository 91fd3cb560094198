#include "app/Tformzqd640.h"

// The list of recorded runs and the charts come with the chart windows.

void TFormZQD640::MenuItemWykresClick() {}
