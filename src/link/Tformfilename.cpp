// The name window of the scanner's rename and make-directory commands.
#include "link/Tformfilename.h"

#include "core/WindowTranslation.h"
#include "link/MemoryCommands.h"
#include "platform/CodePage.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

TFormFileName* FormFileName = nullptr;

namespace {

constexpr int kClientWidth = 277;
constexpr int kClientHeight = 82;

// Refuses, as they are typed or pasted, the characters that no name on the
// scanner can hold.
class ScannerNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return memory::NameCharactersAllowed(input) ? Acceptable : Invalid;
    }
};

} // namespace

TFormFileName::TFormFileName(QWidget* owner, const QStringList* names)
    : QDialog(owner), FNames(names) {
    setObjectName(QStringLiteral("FormFileName"));
    // The caller gives the caption: the old name, or what is made.
    setWindowTitle(QString());

    LabelFileName = new QLabel(QStringLiteral("Nazwa"), this);
    LabelFileName->setObjectName(QStringLiteral("LabelFileName"));
    EditFileName = new QLineEdit(this);
    EditFileName->setObjectName(QStringLiteral("EditFileName"));
    EditFileName->setMaxLength(memory::kMaxNameLength);
    EditFileName->setValidator(new ScannerNameValidator(EditFileName));
    LabelFileName->setBuddy(EditFileName);
    ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonAnuluj = new QPushButton(QStringLiteral("&Anuluj"), this);
    ButtonAnuluj->setObjectName(QStringLiteral("ButtonAnuluj"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonAnuluj);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelFileName);
    layout->addWidget(EditFileName);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(EditFileName, &QLineEdit::textChanged, this, [this] { EditFileNameChange(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonAnuluj, &QPushButton::clicked, this, [this] { ButtonAnulujClick(); });
    EditFileName->installEventFilter(this);

    FormCreate();
    FormFileName = this;
}

TFormFileName::~TFormFileName() {
    if (FormFileName == this)
        FormFileName = nullptr;
}

void TFormFileName::FormCreate() {
    TranslateWindow(this);
    EditFileNameChange();
    FitSize();
}

void TFormFileName::FitSize() {
    setFixedSize(sizeHint().expandedTo(QSize(kClientWidth, kClientHeight)));
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
}

void TFormFileName::showEvent(QShowEvent* event) {
    // The caller sets the caption and the label after creation.
    FitSize();
    // The name the dialog opens with is selected in the field, which has
    // the keyboard: what the user types at once replaces the old name
    // instead of being added to its end.
    EditFileName->setFocus();
    EditFileName->selectAll();
    QDialog::showEvent(event);
}

QString TFormFileName::Name() const {
    return trimAnsi(EditFileName->text());
}

void TFormFileName::EditFileNameChange() {
    ButtonOK->setEnabled(memory::NameAcceptable(EditFileName->text(), FNames));
}

void TFormFileName::EditFileNameKeyDown(int key) {
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ButtonOK->isEnabled())
        ButtonOKClick();
}

void TFormFileName::ButtonOKClick() {
    done(QDialog::Accepted);
}

void TFormFileName::ButtonAnulujClick() {
    done(QDialog::Rejected);
}

bool TFormFileName::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the name field belongs to the field alone: it must not reach
    // a default button while the name cannot be taken.
    if (watched == EditFileName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditFileNameKeyDown(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
