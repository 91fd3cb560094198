// The folder picker of the scanner's move command.
#include "link/Tformfolders.h"

#include "core/WindowTranslation.h"
#include "link/MemoryCommands.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Lets the user pick one folder from a tree and enables OK only while the current node may be
// taken. Each change of the current node runs TreeViewChange, which reads the number through
// ChosenFolder and compares it with the two excluded ones. The tree starts empty, so nodes must be
// added before a choice is possible; after the dialog is accepted, the result is read from
// ChosenFolder.
TFormFolders* FormFolders = nullptr;

namespace {

constexpr int kClientWidth = 277;
constexpr int kClientHeight = 245;

} // namespace

TFormFolders::TFormFolders(QWidget* owner, quint32 excluded1, quint32 excluded2)
    : QDialog(owner), FExcluded1(excluded1), FExcluded2(excluded2) {
    setObjectName(QStringLiteral("FormFolders"));

    LabelFolders = new QLabel(QStringLiteral("Katalogi"), this);
    LabelFolders->setObjectName(QStringLiteral("LabelFolders"));
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    LabelFolders->setBuddy(TreeView);
    ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonAnuluj = new QPushButton(QStringLiteral("&Anuluj"), this);
    ButtonAnuluj->setObjectName(QStringLiteral("ButtonAnuluj"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonAnuluj);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelFolders);
    layout->addWidget(TreeView, 1);
    layout->addLayout(buttons);

    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { TreeViewChange(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonAnuluj, &QPushButton::clicked, this, [this] { ButtonAnulujClick(); });

    // Runs last, since it reads the tree and sets the OK button, which must exist by then.
    FormCreate();
    FormFolders = this;
}

TFormFolders::~TFormFolders() {
    // A newer picker may have taken the pointer over; only its current holder clears it.
    if (FormFolders == this)
        FormFolders = nullptr;
}

void TFormFolders::FormCreate() {
    TranslateWindow(this);
    TreeViewChange();
    // Each dimension takes the larger value: a hint of 200 x 300 gives 277 x 300. The size must be
    // fixed before centring, which uses rect().
    setFixedSize(sizeHint().expandedTo(QSize(kClientWidth, kClientHeight)));
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
}

quint32 TFormFolders::ChosenFolder() const {
    const QTreeWidgetItem* node = TreeView->currentItem();
    return node ? node->data(0, memory::kFolderRole).toUInt() : 0;
}

void TFormFolders::TreeViewChange() {
    const QTreeWidgetItem* node = TreeView->currentItem();
    const quint32 folder = ChosenFolder();
    // The node is tested as well because 0 stands both for the root and for no choice. With 5 and
    // 7 excluded, the root enables OK, folder 5 does not, and neither does an empty selection.
    ButtonOK->setEnabled(node && folder != FExcluded1 && folder != FExcluded2);
}

void TFormFolders::ButtonOKClick() {
    done(QDialog::Accepted);
}

void TFormFolders::ButtonAnulujClick() {
    done(QDialog::Rejected);
}
