// The choice among several of the scanner's USB bridges plugged in at once.
#include "link/UsbPortChooser.h"

#include "platform/ModalDialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds a modal list of bridges and hands back the serial number of the selected row. The
// constructor fills the tree, sizes it from the texts and wires the signals; the selection signal
// then drives PortListSelectItem(), which guards OK. Run() shows the dialog and reads the answer
// from the list itself, so the rows must stay in place until it returns.
UsbPortChooser::UsbPortChooser(QWidget* owner, const QList<Device>& devices, const QString& caption,
                               const QString& okText, const QString& cancelText)
    : QDialog(owner) {
    setObjectName(QStringLiteral("FUSBDialog"));
    setWindowTitle(caption);
    // The font is taken over before anything is measured, because the column widths and the list
    // height below are computed from it.
    if (owner)
        setFont(owner->font());

    FUSBList = new QTreeWidget(this);
    FUSBList->setObjectName(QStringLiteral("FUSBList"));
    FUSBList->setColumnCount(2);
    FUSBList->setHeaderHidden(true);
    FUSBList->setRootIsDecorated(false);
    FUSBList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FUSBList->setSelectionMode(QAbstractItemView::SingleSelection);
    FUSBList->setEditTriggers(QAbstractItemView::NoEditTriggers);

    const QFontMetrics metrics(font());
    int descriptionWidth = 0;
    int serialWidth = 0;
    for (const Device& d : devices) {
        // The serial number goes into column 1, and Run() reads the result from that same column.
        auto* row = new QTreeWidgetItem(FUSBList, {d.description, d.serial});
        row->setTextAlignment(1, Qt::AlignCenter);
        // The extra letters only widen the measured text, leaving room around the longest entry.
        descriptionWidth = qMax(descriptionWidth,
                                metrics.horizontalAdvance(QStringLiteral("WWWW") + d.description));
        serialWidth = qMax(serialWidth, metrics.horizontalAdvance(QStringLiteral("||") + d.serial));
    }
    FUSBList->setColumnWidth(0, descriptionWidth);
    FUSBList->setColumnWidth(1, serialWidth);
    const int rowHeight = metrics.height() + 1;
    const int listWidth =
        descriptionWidth + serialWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 6;
    FUSBList->setMinimumWidth(listWidth);
    // One spare row is added, and the height is capped at half the width. With a font height of 16
    // and a width of 300, three bridges give 4 * 21 = 84, while ten would give 231 and are held to
    // 150, where the list scrolls.
    FUSBList->setFixedHeight(
        qMin((static_cast<int>(devices.size()) + 1) * (rowHeight + 4), listWidth / 2));

    FUSBOkButton = new QPushButton(okText, this);
    FUSBOkButton->setObjectName(QStringLiteral("FUSBOkButton"));
    FUSBOkButton->setDefault(true);
    // Nothing is selected yet; the selection signal enables the button later.
    FUSBOkButton->setEnabled(false);
    CancelButton = new QPushButton(cancelText, this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FUSBOkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FUSBList);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(FUSBList, &QTreeWidget::itemSelectionChanged, this, [this] { PortListSelectItem(); });
    connect(FUSBOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void UsbPortChooser::PortListSelectItem() {
    // Also disables OK again when the selection is cleared.
    FUSBOkButton->setEnabled(!FUSBList->selectedItems().isEmpty());
}

QString UsbPortChooser::Run() {
    if (modal::run(*this) != QDialog::Accepted)
        return QString();
    const QList<QTreeWidgetItem*> selected = FUSBList->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(1);
}
