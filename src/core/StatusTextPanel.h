#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// How the status text is drawn: not at all when empty, and in red bold type
// while the scanner's memory is 80 percent full or more.
struct StatusTextStyle {
    bool drawn = false;
    bool warning = false;
};

// usedMemory is the scanner's "USEDMEM" value; anything that is no whole
// number counts as 0.
StatusTextStyle StatusTextStyleFor(const QString& text, const QString& usedMemory);

// The first panel of the main window's status bar: the status text that the
// scanner link sets, centred on one line.
class StatusTextPanel : public QWidget {
    Q_OBJECT
public:
    explicit StatusTextPanel(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // Where the panel reads the scanner's memory use from.
    void setUsedMemorySource(std::function<QString()> source) { m_usedMemory = std::move(source); }
    StatusTextStyle style() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    std::function<QString()> m_usedMemory;
};
