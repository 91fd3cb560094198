#pragma once

#include <QWidget>

// A tool bar that never hides a button: what one row cannot hold goes on in
// a row below, so that every button is shown whole, with its whole caption,
// whatever the window's width, the screen's scale or the language. A
// separator never opens or ends a row.
class WrappingToolBar : public QWidget {
    Q_OBJECT
public:
    explicit WrappingToolBar(QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    void addSeparator();
    // The width that every widget needs in one row, margins included.
    int rowWidth() const;
};
