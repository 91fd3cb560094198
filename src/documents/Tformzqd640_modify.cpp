#include "app/Tformzqd640.h"

// The property editor's driver: manual MIL checks after an import, vehicle
// and diagnostician data and remarks of any open document.

void TFormZQD640::MenuItemModyfikujClick() {}

void TFormZQD640::ModifyImportedDocument(MeasurementDocument&) {}
