// The connecting window, shown until the scanner has answered START.
#include "link/Tformlaczenie.h"

#include "core/WindowTranslation.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TFormLaczenie* FormLaczenie = nullptr;

namespace {

constexpr int kLabelLeft = 10;
constexpr int kLabelTop = 14;
constexpr int kButtonLeft = 36;
constexpr int kButtonTop = 43;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

} // namespace

TFormLaczenie::TFormLaczenie(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FormLaczenie"));
    setWindowTitle(QString::fromUtf8("Łączenie"));
    setModal(false);
    LabelLaczenie = new QLabel(QString::fromUtf8("Nawiązywanie komunikacji"), this);
    LabelLaczenie->setObjectName(QStringLiteral("LabelLaczenie"));
    Button = new QPushButton(QStringLiteral("&Przerwij"), this);
    Button->setObjectName(QStringLiteral("Button"));
    LabelLaczenie->setBuddy(Button);
    connect(Button, &QPushButton::clicked, this, [this] { ButtonClick(); });
    FormCreate();
    FormLaczenie = this;
}

TFormLaczenie::~TFormLaczenie() {
    if (FormLaczenie == this)
        FormLaczenie = nullptr;
}

void TFormLaczenie::FormCreate() {
    OnAbort = nullptr;
    TranslateWindow(this);
    FitToLabel();
    if (parentWidget()) {
        const QRect owner = parentWidget()->frameGeometry();
        move(owner.center() - rect().center());
    }
}

void TFormLaczenie::FitToLabel() {
    // The window fits its translated label, with the label and the button
    // centred in it; its size is fixed.
    const int labelWidth = LabelLaczenie->fontMetrics().horizontalAdvance(LabelLaczenie->text());
    const int labelHeight = LabelLaczenie->fontMetrics().height();
    const int width = qMax(labelWidth + 2 * kLabelLeft, 2 * kButtonLeft + kButtonWidth);
    LabelLaczenie->setGeometry((width - labelWidth) / 2, kLabelTop, labelWidth, labelHeight);
    Button->setGeometry((width - kButtonWidth) / 2, kButtonTop, kButtonWidth, kButtonHeight);
    setFixedSize(width, kButtonTop + kButtonHeight + 4);
}

void TFormLaczenie::ButtonClick() {
    FormClose();
    if (OnAbort)
        OnAbort(this);
}

void TFormLaczenie::FormClose() {
    m_closing = true;
    hide();
    m_closing = false;
    if (QWidget* owner = parentWidget()) {
        if (!owner->isActiveWindow())
            owner->activateWindow();
    }
}

void TFormLaczenie::closeEvent(QCloseEvent* event) {
    // The title bar offers no close box; a close from the window manager
    // (Alt+F4) is refused, as the window goes only with the connection.
    if (!m_closing)
        event->ignore();
}

void TFormLaczenie::keyPressEvent(QKeyEvent* event) {
    // Escape would reject the dialog behind the connection's back.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
