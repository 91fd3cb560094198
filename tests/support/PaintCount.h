/*
 * Watches a widget through an event filter and tallies its paint events without holding them back.
 */
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Counts the paint events a widget receives while this watches it.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCount() override {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        // Lets the event go on, so the widget still paints.
        return false;
    }

private:
    // Turns null if the widget dies first, which the destructor checks.
    QPointer<QWidget> m_widget;
    int m_paints = 0;
};
