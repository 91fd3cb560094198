#pragma once

#include <QLabel>

// A folder's path in a sunken panel. A path longer than the panel is cut in
// its middle, so that its start (where it lies) and its end (the folder
// itself) stay readable; the whole path is the panel's tool tip, above the
// panel's own hint, and its text for assistive tools.
class PathPanel : public QLabel {
    Q_OBJECT
public:
    explicit PathPanel(QWidget* parent = nullptr);

    void setPath(const QString& path);
    QString path() const { return text(); }
    // A hint of what the folder is for, shown under the path.
    void setHint(const QString& hint);
    // The path as it is painted now, cut to the panel's width.
    QString shownText() const;

    // The panel's width does not follow its path: a long path would widen
    // the dialog beyond the screen.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showToolTip();

    QString m_hint;
};
