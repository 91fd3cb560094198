#pragma once

#include <QMainWindow>

class TFormZQD640 : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormZQD640(QWidget* parent = nullptr);
    ~TFormZQD640() override;
};
