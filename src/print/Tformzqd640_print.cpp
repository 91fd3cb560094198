#include "app/Tformzqd640.h"

// The protocol printout and the report commands come with the print engine.

void TFormZQD640::CreatePrintPreview() {}
void TFormZQD640::ReleasePrintPreview() {}
void TFormZQD640::MenuItemPrintClick(QObject*) {}
void TFormZQD640::MenuItemRaportZapiszClick() {
    MenuItemZapiszJakoClick(MenuItemRaport);
}
void TFormZQD640::MenuItemRaportClick() {}
