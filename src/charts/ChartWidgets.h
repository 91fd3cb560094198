#pragma once

#include <QGroupBox>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QPainter;
class QRadioButton;
class QSlider;
class QVBoxLayout;

// A surface the charts paint on and whose mouse they follow: the window
// that owns it gives it what to do.
class TChartPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TChartPaintBox(QWidget* parent);

    std::function<void(QPainter&)> OnPaint;
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseUp;
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnDblClick;
    std::function<void()> OnResize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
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

// The break-time scale of the chart dialogs: the track bar of its positions,
// the value of the position under it and the values of its ends. The widgets
// belong to the dialog and carry the names its translation knows.
class TBreakTimeTrack {
public:
    explicit TBreakTimeTrack(QWidget* dialog);
    TBreakTimeTrack(const TBreakTimeTrack&) = delete;
    TBreakTimeTrack& operator=(const TBreakTimeTrack&) = delete;

    QSlider* TrackBar = nullptr;
    QLabel* LabelMIN = nullptr;
    QLabel* LabelMAX = nullptr;
    QLabel* LabelValue = nullptr;
    // Runs after the position changed, its value text shown.
    std::function<void()> OnChange;

    // Moves the scale; the value text and OnChange follow even when it
    // stands there already.
    void SetPosition(int position);
    int Position() const;
    double Seconds() const;
    // The end labels take the texts of the scale's ends; the scale is left
    // at its last position.
    void ShowEnds();
    // The track bar across the three columns of a row, the labels under it.
    void AddTo(QGridLayout* layout, int row);

private:
    void changed();
};
