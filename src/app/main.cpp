#include "app/Tformzqd640.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
    Application app(argc, argv);
    TFormZQD640 w;
    w.show();
    return app.exec();
}
