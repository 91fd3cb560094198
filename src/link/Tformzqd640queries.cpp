// The busy window shown while requests are exchanged with the scanner.
#include "link/Tformzqd640queries.h"

#include "core/WindowTranslation.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

TFormZQD640Queries* FormZQD640Queries = nullptr;

namespace {

constexpr int kClientWidth = 320;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// How often at most the running figures of one step are shown.
constexpr qint64 kRefreshMs = 200;

QFrame* bevel(QWidget* parent, const char* name) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

TFormZQD640Queries::TFormZQD640Queries(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FormZQD640Queries"));
    setWindowTitle(QStringLiteral("ZQD640 <=> PC"));
    setModal(false);
    setCursor(Qt::WaitCursor);

    BevelTop = bevel(this, "BevelTop");
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidgetResizable(false);
    LabelScrollBox = new QLabel;
    LabelScrollBox->setObjectName(QStringLiteral("LabelScrollBox"));
    LabelScrollBox->setWordWrap(true);
    LabelScrollBox->setTextFormat(Qt::PlainText);
    ScrollBox->setWidget(LabelScrollBox);
    BevelBottom = bevel(this, "BevelBottom");
    Button = new QPushButton(QStringLiteral("Przerwij"), this);
    Button->setObjectName(QStringLiteral("Button"));
    Button->setCursor(Qt::ArrowCursor);
    Button->setVisible(false);
    Button->setEnabled(false);
    connect(Button, &QPushButton::clicked, this, [this] { ButtonClick(); });

    // Alt+F4 is taken by an action that does nothing.
    MenuItemAltF4 = new QAction(this);
    MenuItemAltF4->setObjectName(QStringLiteral("MenuItemAltF4"));
    MenuItemAltF4->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    MenuItemAltF4->setShortcutContext(Qt::WindowShortcut);
    connect(MenuItemAltF4, &QAction::triggered, this, [this] { MenuItemAltF4Click(); });
    addAction(MenuItemAltF4);

    m_refresh.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, [this] { ShowStatus(); });

    FormCreate();
    FormZQD640Queries = this;
}

TFormZQD640Queries::~TFormZQD640Queries() {
    if (FormZQD640Queries == this)
        FormZQD640Queries = nullptr;
}

void TFormZQD640Queries::FormCreate() {
    OnAbort = nullptr;
    // The status text is filled at run time and is not translated.
    const QString status = LabelScrollBox->text();
    TranslateWindow(this);
    LabelScrollBox->setText(status);

    m_margin = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBox);
    m_boxHeight = 4 * LabelScrollBox->fontMetrics().height();
    const int boxWidth = kClientWidth - m_margin;
    ScrollBox->setGeometry(m_margin, m_margin / 2, boxWidth, m_boxHeight);
    LabelScrollBox->setFixedWidth(boxWidth - m_margin);
    BevelTop->setGeometry(m_margin, m_margin / 2 - 2, boxWidth - m_margin, 2);
    BevelBottom->setGeometry(m_margin, m_margin / 2 + m_boxHeight, boxWidth - m_margin, 2);
    Button->setGeometry(kClientWidth - m_margin - kButtonWidth,
                        m_margin / 2 + m_boxHeight + m_margin / 2, kButtonWidth, kButtonHeight);
    // The button's room is kept while it is hidden: the window's size is
    // fixed. Grown to show the button, it was made anew under an X server
    // (its store too) at the start of an import, while the line waited.
    setFixedSize(kClientWidth, Button->geometry().bottom() + 1 + m_margin / 2);
    CenterOnOwner();
}

void TFormZQD640Queries::CenterOnOwner() {
    if (parentWidget())
        move(parentWidget()->frameGeometry().center() - rect().center());
}

void TFormZQD640Queries::ClearStatus() {
    m_refresh.stop();
    m_shownAt.invalidate();
    m_status.clear();
    LabelScrollBox->clear();
}

void TFormZQD640Queries::HoldAbort(bool held) {
    m_abortHeld = held;
    Button->setEnabled(m_abortable && !held);
}

void TFormZQD640Queries::SetStatus(const QString& text, bool abortable) {
    m_abortable = abortable;
    Button->setEnabled(abortable && !m_abortHeld);
    Button->setVisible(abortable);
    if (abortable)
        Button->setFocus();
    m_status = text;
    if (text == LabelScrollBox->text()) {
        m_refresh.stop();
        return;
    }
    // A new step shows at once. The same step's running figures (the bytes
    // of an import, the time left) change with every exchange, far faster
    // than anyone reads: they show a few times a second, painted with the
    // rest of the window rather than each on its own.
    const QStringView shown = QStringView(LabelScrollBox->text()).split(u'\r').first();
    const bool sameStep = shown == QStringView(text).split(u'\r').first();
    if (sameStep && m_shownAt.isValid() && m_shownAt.elapsed() < kRefreshMs) {
        if (!m_refresh.isActive())
            m_refresh.start(static_cast<int>(kRefreshMs - m_shownAt.elapsed()));
        return;
    }
    ShowStatus();
}

void TFormZQD640Queries::ShowStatus() {
    m_refresh.stop();
    m_shownAt.start();
    const QString& text = m_status;
    if (text == LabelScrollBox->text())
        return;
    const QRect measured = LabelScrollBox->fontMetrics().boundingRect(
        QRect(0, 0, LabelScrollBox->width(), 100000), Qt::TextWordWrap, text);
    LabelScrollBox->setText(text);
    const int textHeight = measured.height();
    const int viewport = ScrollBox->viewport()->height();
    if (textHeight <= viewport) {
        // A short text stands in the middle of the box; a long one scrolls.
        LabelScrollBox->setFixedHeight(viewport);
        LabelScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        LabelScrollBox->setFixedHeight(textHeight);
        LabelScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
}

QString TFormZQD640Queries::StatusText() const {
    return m_status;
}

void TFormZQD640Queries::ButtonClick() {
    FormClose();
    if (OnAbort)
        OnAbort(this);
}

void TFormZQD640Queries::FormClose() {
    m_closing = true;
    hide();
    m_closing = false;
    m_ownerLock.release();
    if (QWidget* owner = parentWidget()) {
        if (!owner->isActiveWindow())
            owner->activateWindow();
    }
}

void TFormZQD640Queries::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_ownerLock.isLocked())
        m_ownerLock.lock(parentWidget());
}

void TFormZQD640Queries::closeEvent(QCloseEvent* event) {
    // Only the program closes it; the window manager's close is refused.
    if (!m_closing)
        event->ignore();
}

void TFormZQD640Queries::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
