#pragma once

#include <QGroupBox>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QPainter;
class QRadioButton;
class QVBoxLayout;

// A surface the charts paint on and whose mouse they follow: the window
// that owns it gives it what to do.
class TChartPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TChartPaintBox(QWidget* parent);

    std::function<void(QPainter&)> OnPaint;
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnDblClick;
    std::function<void()> OnResize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// A framed group of radio buttons, one of which is chosen. Items added with
// a name are named after the group followed by their index, so that a
// window's translation finds them under those keys.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& name, const QString& caption, QWidget* parent);

    QRadioButton* AddItem(const QString& text, bool named);
    int Count() const;
    QRadioButton* Item(int index) const;
    // The chosen item; -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);

private:
    QButtonGroup* m_buttons;
    QVBoxLayout* m_layout;
};
