// Compiled against each logic library by the test "logic_libraries_refuse_widgets":
// the build must stop here.
#include <QtWidgets/QWidget>
