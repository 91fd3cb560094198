// The print preview window.
#include "print/Tformpreview.h"

#include "core/WindowTranslation.h"
#include "platform/ScreenFit.h"
#include "print/PrintIcons.h"
#include "print/WrappingToolBar.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcutEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

// Shows one page at a time in a scrolling window and keeps the neighbouring pages drawn, so that
// turning a page is quick. The tool buttons change a PreviewPosition, which is copied back into
// CurrentPage and Zoom, and RefreshPage then takes the picture from m_drawn or has it made through
// OnRenderPage and OnPaintPage, in that order. Once the page is painted, a timer draws its
// neighbours one by one while the window is active. Kept pictures hold only for the zoom and pixel
// ratio they were drawn at.
TFormPreview* FormPreview = nullptr;

void PreviewPosition::move(Move move) {
    int page = currentPage;
    switch (move) {
    case Move::First:
        page = 1;
        break;
    case Move::Previous:
        page = currentPage - 1;
        break;
    case Move::Next:
        page = currentPage + 1;
        break;
    case Move::Last:
        page = pages();
        break;
    }
    // Bounding the result here lets the cases above step past either end: Previous on page 1 stays
    // on page 1. The clamp needs pages() to be at least 1.
    currentPage = std::clamp(page, 1, pages());
}

void PreviewPosition::zoomBy(int step) {
    // The bounds hold for odd starting values too: 190 and a step of 25 give 200, not 215.
    zoom = std::clamp(zoom + step, 25, 200);
}

namespace {

// A magnifying glass with a plus or a minus, for the zoom buttons.
QIcon ZoomIcon(bool in) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(QColor(40, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    p.setPen(QPen(Qt::black, 1.5));
    // The bar both signs share; the upright one below turns the minus into a plus.
    p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
    if (in)
        p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
    return QIcon(pixmap);
}

} // namespace

TFormPreview::TFormPreview(QWidget* owner, int pageCount, int printerCount)
    : QDialog(owner), PageCount(pageCount), PrinterCount(printerCount) {
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(QStringLiteral("Podgląd wydruku"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(714, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new WrappingToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    layout->addWidget(ToolBar);

    QStyle* s = style();
    ToolButtonExit = addButton("ToolButtonExit", QStringLiteral("&Powrót"),
                               s->standardIcon(QStyle::SP_DialogCloseButton));
    ToolBar->addSeparator();
    ToolButtonFirst = addButton("ToolButtonFirst", QStringLiteral("P&ierwsza"),
                                s->standardIcon(QStyle::SP_MediaSkipBackward));
    ToolButtonPrevious = addButton("ToolButtonPrevious", QStringLiteral("Pop&rzednia"),
                                   s->standardIcon(QStyle::SP_MediaSeekBackward));
    ToolButtonNext = addButton("ToolButtonNext", QStringLiteral("&Następna"),
                               s->standardIcon(QStyle::SP_MediaSeekForward));
    ToolButtonLast = addButton("ToolButtonLast", QStringLiteral("&Ostatnia"),
                               s->standardIcon(QStyle::SP_MediaSkipForward));
    ToolBar->addSeparator();
    ToolButtonZoomIn = addButton("ToolButtonZoomIn", QStringLiteral("Powię&ksz"), ZoomIcon(true));
    ToolButtonZoomOut =
        addButton("ToolButtonZoomOut", QStringLiteral("&Zmniejsz"), ZoomIcon(false));
    ToolBar->addSeparator();
    ToolButtonPrintPage =
        addButton("ToolButtonPrintPage", QStringLiteral("&Drukuj"), PrinterIcon());

    PanelClient = new QFrame(this);
    PanelClient->setObjectName(QStringLiteral("PanelClient"));
    PanelClient->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(PanelClient, 1);
    auto* panelLayout = new QVBoxLayout(PanelClient);
    panelLayout->setContentsMargins(1, 1, 1, 1);

    ScrollBox = new QScrollArea(PanelClient);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setBackgroundRole(QPalette::Dark);
    ScrollBox->setAlignment(Qt::AlignCenter);
    // The label keeps the size of its page instead of being stretched to the box; a page larger
    // than the box can then be scrolled.
    ScrollBox->setWidgetResizable(false);
    // The arrow keys scroll on release, through the window (see FormKeyUp).
    ScrollBox->setFocusPolicy(Qt::NoFocus);
    panelLayout->addWidget(ScrollBox);

    Image = new QLabel;
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignCenter);
    ScrollBox->setWidget(Image);
    // The viewport is watched for the wheel and the label for its paint events, which start the
    // drawing ahead; see eventFilter.
    ScrollBox->viewport()->installEventFilter(this);
    Image->installEventFilter(this);

    connect(ToolButtonExit, &QToolButton::clicked, this, [this] { ToolButtonExitClick(); });
    for (QToolButton* b : {ToolButtonFirst, ToolButtonPrevious, ToolButtonNext, ToolButtonLast})
        connect(b, &QToolButton::clicked, this, [this, b] { ToolButtonPageClick(b); });
    for (QToolButton* b : {ToolButtonZoomIn, ToolButtonZoomOut})
        connect(b, &QToolButton::clicked, this, [this, b] { ToolButtonZoomClick(b); });
    connect(ToolButtonPrintPage, &QToolButton::clicked, this,
            [this] { ToolButtonPrintPageClick(); });

    // With no interval the timer fires when the event loop has dealt with what is waiting, and
    // being single-shot it runs again only when started again. Starting it while it is pending
    // does not queue a second run.
    m_drawAhead = new QTimer(this);
    m_drawAhead->setSingleShot(true);
    m_drawAhead->setInterval(0);
    connect(m_drawAhead, &QTimer::timeout, this, [this] { drawAhead(); });

    // Comes last because it uses the tool bar and the print button made above.
    FormCreate();
}

TFormPreview::~TFormPreview() {
    // The global may already point to another preview, which must not be cleared.
    if (FormPreview == this)
        FormPreview = nullptr;
}

QToolButton* TFormPreview::addButton(const char* name, const QString& caption, const QIcon& icon) {
    auto* button = new QToolButton(ToolBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setMinimumWidth(86);
    button->setFocusPolicy(Qt::NoFocus);
    // Lets eventFilter catch the key marked by & in the caption before the button handles it.
    button->installEventFilter(this);
    ToolBar->addWidget(button);
    return button;
}

void TFormPreview::FormCreate() {
    // Four inches wide at the screen's resolution and three high: 384 by 288 pixels at 96 dpi.
    const int minimumWidth = 4 * logicalDpiX();
    setMinimumSize(minimumWidth, minimumWidth * 3 / 4);
    TranslateWindow(this);
    ToolButtonPrintPage->setEnabled(PrinterCount != 0);
    // Wide enough for the tool bar in one row, as far as the screen allows;
    // on a narrower screen the buttons go on in a second row.
    const QSize available = AvailableClientSize(this);
    // The width grows to the tool bar's row but not past the screen: a row of 900 with 800
    // available gives 800. The height is only ever reduced.
    resize(std::min(std::max(width(), ToolBar->rowWidth()), available.width()),
           std::min(height(), available.height()));
}

void TFormPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can be shown again after it was hidden; the first setup must run just once.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormPreview::FormShow() {
    RefreshPage();
    // Without a sender the two handlers only bound the values and set the buttons' states; they
    // draw nothing, so the first show draws the page once.
    ToolButtonPageClick(nullptr);
    ToolButtonZoomClick(nullptr);
}

PreviewPosition TFormPreview::position() const {
    return PreviewPosition{PageCount, CurrentPage, Zoom};
}

// The page count is not taken back, since moving and zooming do not change it.
void TFormPreview::setPosition(const PreviewPosition& position) {
    CurrentPage = position.currentPage;
    Zoom = position.zoom;
}

void TFormPreview::hideEvent(QHideEvent* event) {
    // A hidden window must not go on drawing pages; the next paint of the page starts the timer
    // again.
    m_drawAhead->stop();
    QDialog::hideEvent(event);
}

void TFormPreview::changeEvent(QEvent* event) {
    // Pages are drawn ahead only while the user looks at this window: not
    // while the print dialog has the keyboard, where another printer may
    // be chosen for the job.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_shown &&
        Image->isVisible())
        m_drawAhead->start();
    QDialog::changeEvent(event);
}

void TFormPreview::RefreshPage() {
    // The page asked for comes first: what was to be drawn ahead waits until
    // it is on the screen.
    m_drawAhead->stop();
    const QPixmap picture = drawnPage(CurrentPage);
    Image->setPixmap(picture);
    Image->adjustSize();
    // An empty picture hides the label. It then gets no paint events, and the visibility checks
    // elsewhere keep the drawing ahead from starting.
    Image->setVisible(picture.width() > 0 && picture.height() > 0);
    ScrollBoxResize();
}

QPixmap TFormPreview::renderPage(int page) {
    // Must run before OnPaintPage, which gets no page number and so depends on the page chosen
    // here. The true asks for the preview; printing passes false.
    if (OnRenderPage)
        OnRenderPage(true, page);
    QPixmap picture;
    if (OnPaintPage)
        OnPaintPage(picture, Zoom);
    return picture;
}

QPixmap TFormPreview::drawnPage(int page) {
    const qreal ratio = devicePixelRatioF();
    // Only the page and its neighbours at this zoom are kept.
    m_drawn.removeIf([this, ratio, page](const DrawnPage& d) {
        return d.zoom != Zoom || d.ratio != ratio || std::abs(d.page - page) > 1;
    });
    // Pictures at another zoom or ratio were removed above, so comparing the page number is
    // enough.
    for (const DrawnPage& d : std::as_const(m_drawn)) {
        if (d.page == page)
            return d.picture;
    }
    DrawnPage drawn{page, Zoom, ratio, renderPage(page)};
    m_drawn.append(drawn);
    return drawn.picture;
}

void TFormPreview::drawAhead() {
    // The window may have been hidden or lost the keyboard between the timer's start and this
    // call.
    if (!isVisible() || !isActiveWindow())
        return;
    const int pages = position().pages();
    const qreal ratio = devicePixelRatioF();
    // The neighbour in the direction of the last move comes first: on page 5 after going forward
    // that is 6, then 4. On the last page the one beyond is skipped and the page before is drawn.
    // When both are there already, the loop ends without restarting the timer and the chain stops.
    for (const int page : {CurrentPage + m_direction, CurrentPage - m_direction}) {
        if (page < 1 || page > pages)
            continue;
        const bool drawn = std::any_of(m_drawn.begin(), m_drawn.end(), [&](const DrawnPage& d) {
            return d.page == page && d.zoom == Zoom && d.ratio == ratio;
        });
        if (drawn)
            continue;
        m_drawn.append(DrawnPage{page, Zoom, ratio, renderPage(page)});
        // One page at a time: the user's next key waits for no more.
        m_drawAhead->start();
        return;
    }
}

void TFormPreview::ScrollBoxResize() {
    // The scroll box shows its bars only when the page is larger than it and
    // centres a smaller page by itself; the page only has to be sized.
    if (!Image->pixmap().isNull())
        Image->resize(Image->pixmap().deviceIndependentSize().toSize());
}

void TFormPreview::ToolButtonExitClick() {
    close();
}

// Moves by the button pressed. Any other sender, nullptr included, keeps the page and only brings
// it within the range.
void TFormPreview::ToolButtonPageClick(QObject* sender) {
    PreviewPosition p = position();
    if (sender == ToolButtonFirst)
        p.move(PreviewPosition::Move::First);
    else if (sender == ToolButtonPrevious)
        p.move(PreviewPosition::Move::Previous);
    else if (sender == ToolButtonNext)
        p.move(PreviewPosition::Move::Next);
    else if (sender == ToolButtonLast)
        p.move(PreviewPosition::Move::Last);
    else
        p.currentPage = std::clamp(CurrentPage, 1, p.pages());
    // Compared before setPosition overwrites CurrentPage. Pressing a button that leads nowhere
    // keeps the earlier direction.
    if (p.currentPage != CurrentPage)
        m_direction = p.currentPage > CurrentPage ? 1 : -1;
    setPosition(p);
    ToolButtonFirst->setEnabled(p.canGoBack());
    ToolButtonPrevious->setEnabled(p.canGoBack());
    ToolButtonNext->setEnabled(p.canGoForward());
    ToolButtonLast->setEnabled(p.canGoForward());
    if (sender)
        RefreshPage();
}

void TFormPreview::ToolButtonZoomClick(QObject* sender) {
    PreviewPosition p = position();
    if (sender == ToolButtonZoomIn)
        p.zoomBy(25);
    else if (sender == ToolButtonZoomOut)
        p.zoomBy(-25);
    else
        p.zoom = std::clamp(Zoom, 25, 200);
    setPosition(p);
    ToolButtonZoomOut->setEnabled(p.canZoomOut());
    ToolButtonZoomIn->setEnabled(p.canZoomIn());
    if (sender) {
        // A new zoom starts at the page's top left corner, as the old scroll values would point to
        // another part of the resized page.
        ScrollBox->horizontalScrollBar()->setValue(0);
        ScrollBox->verticalScrollBar()->setValue(0);
        RefreshPage();
    }
}

void TFormPreview::ToolButtonPrintPageClick() {
    // Prints the page on the screen; false tells the handler that this is not for the preview.
    if (OnRenderPage)
        OnRenderPage(false, CurrentPage);
    // Printing may have gone through another printer's sheet: the pages
    // next to this one are drawn again; the page shown stays as it is.
    const QList<DrawnPage> drawn = m_drawn;
    // The copy above keeps the list alive while the current page's picture is put back. The
    // neighbours are lost, and drawAhead finds them missing.
    m_drawn.clear();
    for (const DrawnPage& d : drawn) {
        if (d.page == CurrentPage)
            m_drawn.append(d);
    }
    if (Image->isVisible())
        m_drawAhead->start();
}

bool TFormPreview::FormMouseWheel(const QPoint& globalPosition, int delta) {
    QWidget* viewport = ScrollBox->viewport();
    // The viewport's rectangle in screen coordinates, to match the position the wheel event gives.
    const QRect client(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    QScrollBar* bar = ScrollBox->verticalScrollBar();
    if (!client.contains(globalPosition) || !bar->isVisible() || delta == 0)
        return false;
    // A quarter of an inch for each wheel event, 24 pixels at 96 dpi, whatever the size of delta;
    // only its sign counts, and a positive one scrolls up.
    const int step = logicalDpiY() / 4;
    const int value = std::clamp(bar->value() + (delta > 0 ? -step : step), 0, bar->maximum());
    if (value != bar->value())
        bar->setValue(value);
    return true;
}

// Scrolls by a whole inch for an arrow key and ignores other keys.
void TFormPreview::FormKeyUp(int key) {
    QScrollBar* bar = nullptr;
    int step = 0;
    switch (key) {
    case Qt::Key_Left:
        bar = ScrollBox->horizontalScrollBar();
        step = -logicalDpiX();
        break;
    case Qt::Key_Right:
        bar = ScrollBox->horizontalScrollBar();
        step = logicalDpiX();
        break;
    case Qt::Key_Up:
        bar = ScrollBox->verticalScrollBar();
        step = -logicalDpiY();
        break;
    case Qt::Key_Down:
        bar = ScrollBox->verticalScrollBar();
        step = logicalDpiY();
        break;
    default:
        return;
    }
    // A hidden bar means the page fits in that direction, so there is nothing to scroll.
    if (!bar->isVisible())
        return;
    const int value = std::clamp(bar->value() + step, 0, bar->maximum());
    if (value != bar->value())
        bar->setValue(value);
}

void TFormPreview::keyReleaseEvent(QKeyEvent* event) {
    FormKeyUp(event->key());
    QDialog::keyReleaseEvent(event);
}

bool TFormPreview::eventFilter(QObject* watched, QEvent* event) {
    // Starting from the paint event puts the shown page on the screen before its neighbours take
    // any time. The event is not consumed, so the label still paints itself.
    if (watched == Image && event->type() == QEvent::Paint)
        m_drawAhead->start();
    // A key shared by several buttons is ambiguous and is left to Qt's own handling, which does
    // not click at once.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        // A button's key acts at once: the button's own way shows it pressed
        // for a tenth of a second first, a wait before every page.
        if (auto* button = qobject_cast<QToolButton*>(watched); button && button->isEnabled()) {
            // click() runs the same handlers as the mouse. A disabled button does not get here, so
            // its key cannot turn past the first or last page.
            button->click();
            return true;
        }
    }
    if (watched == ScrollBox->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // The result is not used: the wheel event is consumed even when nothing scrolled, or the
        // scroll box would move the page as well.
        FormMouseWheel(wheel->globalPosition().toPoint(), wheel->angleDelta().y());
        // The page moves by the window's own step, not by the box's.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
