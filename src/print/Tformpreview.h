#pragma once

#include "print/WrappingToolBar.h"

#include <QDialog>
#include <QList>
#include <QPixmap>

#include <functional>

class QFrame;
class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;

// The page and zoom of a preview: pages from 1, zoom 25 to 200 per cent in
// steps of 25. A page count of 0 is taken as 1.
struct PreviewPosition {
    enum class Move { First, Previous, Next, Last };

    int pageCount = 1;
    int currentPage = 1;
    int zoom = 25;

    int pages() const { return pageCount > 0 ? pageCount : 1; }
    void move(Move move);
    bool canGoBack() const { return currentPage != 1; }
    bool canGoForward() const { return currentPage != pages(); }
    // step: +25 or -25.
    void zoomBy(int step);
    bool canZoomIn() const { return zoom != 200; }
    bool canZoomOut() const { return zoom != 25; }
};

// The print-preview window: one page at a time in a scroll box, paged
// through and zoomed, and the page shown printed on request. It knows
// nothing of the document: its owner renders a page (into the engine's page
// picture, or to the printer) and paints the rendered page at a zoom.
class TFormPreview : public QDialog {
    Q_OBJECT
public:
    // preview true: lay the page out for showing; false: print that page.
    using TPreviewRenderPageEvent = std::function<void(bool preview, int page)>;
    using TPreviewPaintPageEvent = std::function<void(QPixmap& picture, int zoom)>;

    TFormPreview(QWidget* owner, int pageCount, int printerCount);
    ~TFormPreview() override;

    void RefreshPage();
    void ScrollBoxResize();
    void ToolButtonExitClick();
    // sender: one of the four page buttons; null only updates the buttons.
    void ToolButtonPageClick(QObject* sender);
    // sender: a zoom button; null only updates the buttons.
    void ToolButtonZoomClick(QObject* sender);
    void ToolButtonPrintPageClick();
    // A wheel turn at a point of the screen; true when it scrolled.
    bool FormMouseWheel(const QPoint& globalPosition, int delta);
    void FormKeyUp(int key);

    int PageCount = 0;
    int CurrentPage = 1;
    int Zoom = 25;
    TPreviewRenderPageEvent OnRenderPage;
    TPreviewPaintPageEvent OnPaintPage;
    int PrinterCount = 0;

    WrappingToolBar* ToolBar = nullptr;
    QToolButton* ToolButtonExit = nullptr;
    QToolButton* ToolButtonFirst = nullptr;
    QToolButton* ToolButtonPrevious = nullptr;
    QToolButton* ToolButtonNext = nullptr;
    QToolButton* ToolButtonLast = nullptr;
    QToolButton* ToolButtonZoomIn = nullptr;
    QToolButton* ToolButtonZoomOut = nullptr;
    QToolButton* ToolButtonPrintPage = nullptr;
    QFrame* PanelClient = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QLabel* Image = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A page drawn at a zoom for a screen's pixel ratio.
    struct DrawnPage {
        int page = 0;
        int zoom = 0;
        qreal ratio = 1;
        QPixmap picture;
    };
    // The page drawn by the owner's callbacks, or as drawn ahead.
    QPixmap drawnPage(int page);
    QPixmap renderPage(int page);
    // While the user looks at a page, the pages next to it are drawn, one
    // at a time between the user's events.
    void drawAhead();
    QList<DrawnPage> m_drawn;
    QTimer* m_drawAhead = nullptr;
    // +1: the user reads forward; -1: backward.
    int m_direction = 1;

    QToolButton* addButton(const char* name, const QString& caption, const QIcon& icon);
    void FormCreate();
    void FormShow();
    PreviewPosition position() const;
    void setPosition(const PreviewPosition& position);
    bool m_shown = false;
};

// The preview window while it is shown; null otherwise.
extern TFormPreview* FormPreview;
