#include "app/Tformzqd640.h"

TFormZQD640::TFormZQD640(QWidget* parent) : QMainWindow(parent) {}
TFormZQD640::~TFormZQD640() = default;
