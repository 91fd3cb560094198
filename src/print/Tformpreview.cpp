#include "print/Tformpreview.h"

#include "app/WindowTranslation.h"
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
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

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
    currentPage = std::clamp(page, 1, pages());
}

void PreviewPosition::zoomBy(int step) {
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
    ScrollBox->setWidgetResizable(false);
    // The arrow keys scroll on release, through the window (see FormKeyUp).
    ScrollBox->setFocusPolicy(Qt::NoFocus);
    panelLayout->addWidget(ScrollBox);

    Image = new QLabel;
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignCenter);
    ScrollBox->setWidget(Image);
    ScrollBox->viewport()->installEventFilter(this);

    connect(ToolButtonExit, &QToolButton::clicked, this, [this] { ToolButtonExitClick(); });
    for (QToolButton* b : {ToolButtonFirst, ToolButtonPrevious, ToolButtonNext, ToolButtonLast})
        connect(b, &QToolButton::clicked, this, [this, b] { ToolButtonPageClick(b); });
    for (QToolButton* b : {ToolButtonZoomIn, ToolButtonZoomOut})
        connect(b, &QToolButton::clicked, this, [this, b] { ToolButtonZoomClick(b); });
    connect(ToolButtonPrintPage, &QToolButton::clicked, this,
            [this] { ToolButtonPrintPageClick(); });

    FormCreate();
}

TFormPreview::~TFormPreview() {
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
    button->installEventFilter(this);
    ToolBar->addWidget(button);
    return button;
}

void TFormPreview::FormCreate() {
    const int minimumWidth = 4 * logicalDpiX();
    setMinimumSize(minimumWidth, minimumWidth * 3 / 4);
    TranslateWindow(this);
    ToolButtonPrintPage->setEnabled(PrinterCount != 0);
    // Wide enough for the tool bar in one row, as far as the screen allows;
    // on a narrower screen the buttons go on in a second row.
    const QSize available = AvailableClientSize(this);
    resize(std::min(std::max(width(), ToolBar->rowWidth()), available.width()),
           std::min(height(), available.height()));
}

void TFormPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormPreview::FormShow() {
    RefreshPage();
    ToolButtonPageClick(nullptr);
    ToolButtonZoomClick(nullptr);
}

PreviewPosition TFormPreview::position() const {
    return PreviewPosition{PageCount, CurrentPage, Zoom};
}

void TFormPreview::setPosition(const PreviewPosition& position) {
    CurrentPage = position.currentPage;
    Zoom = position.zoom;
}

void TFormPreview::RefreshPage() {
    if (OnRenderPage)
        OnRenderPage(true, CurrentPage);
    QPixmap picture;
    if (OnPaintPage)
        OnPaintPage(picture, Zoom);
    Image->setPixmap(picture);
    Image->adjustSize();
    Image->setVisible(picture.width() > 0 && picture.height() > 0);
    ScrollBoxResize();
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
        ScrollBox->horizontalScrollBar()->setValue(0);
        ScrollBox->verticalScrollBar()->setValue(0);
        RefreshPage();
    }
}

void TFormPreview::ToolButtonPrintPageClick() {
    if (OnRenderPage)
        OnRenderPage(false, CurrentPage);
}

bool TFormPreview::FormMouseWheel(const QPoint& globalPosition, int delta) {
    QWidget* viewport = ScrollBox->viewport();
    const QRect client(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    QScrollBar* bar = ScrollBox->verticalScrollBar();
    if (!client.contains(globalPosition) || !bar->isVisible() || delta == 0)
        return false;
    const int step = logicalDpiY() / 4;
    const int value = std::clamp(bar->value() + (delta > 0 ? -step : step), 0, bar->maximum());
    if (value != bar->value())
        bar->setValue(value);
    return true;
}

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
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        // A button's key acts at once: the button's own way shows it pressed
        // for a tenth of a second first, a wait before every page.
        if (auto* button = qobject_cast<QToolButton*>(watched); button && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    if (watched == ScrollBox->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        FormMouseWheel(wheel->globalPosition().toPoint(), wheel->angleDelta().y());
        // The page moves by the window's own step, not by the box's.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
