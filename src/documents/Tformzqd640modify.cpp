// The property editor window: named rows of values on tabbed pages.
#include "documents/Tformzqd640modify.h"

#include "platform/ModalDialogs.h"

#include "core/WindowTranslation.h"
#include "platform/CodePage.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Edits rows of text, grouped into pages, in a modal dialog. FRows keeps the values of all pages,
// while the grid holds one page at a time, so TabControlChange copies the grid back into FRows
// before it fills the grid from the selected page. The rows must be added before ShowModal, which
// builds the tabs, the sizes and the drop-down from them. PlaceCombo lays one shared drop-down
// over the current cell if its row has a pick list; a choice goes into the cell first and reaches
// FRows with the next copy back.
TFormZQD640Modify* FormZQD640Modify = nullptr;

namespace {

// The grid hands a value still being typed to its cell on demand, so that
// "OK" or a page change never loses it.
class ModifyGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // The view's state(), commitData() and closeEditor() are protected, which is why this needs a
    // subclass. Without an open editor on the current cell it does nothing.
    void commitEditor() {
        QWidget* editor = indexWidget(currentIndex());
        if (!editor || state() != EditingState)
            return;
        // The data must go to the cell before the editor closes, since closing discards what was
        // typed. NoHint keeps the view from moving on to another cell.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
};

} // namespace

TFormZQD640Modify::TFormZQD640Modify(QWidget* owner, bool compactWidth)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      FCompactWidth(compactWidth) {
    setObjectName(QStringLiteral("FormZQD640Modify"));

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto addButton = [this](const char* name, const QString& caption) {
        auto* button = new QToolButton(ToolBar);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(caption);
        button->setMinimumSize(42, 21);
        ToolBar->addWidget(button);
        // Text alone on a flat button reads as a label. (The tool bar makes
        // the buttons it takes flat.)
        button->setAutoRaise(false);
        return button;
    };
    ToolButtonOK = addButton("ToolButtonOK", QStringLiteral("&OK"));
    ToolButtonAnuluj = addButton("ToolButtonAnuluj", QStringLiteral("&Anuluj"));

    TabControl = new QWidget(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    StringGrid = new ModifyGrid(TabControl);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setColumnCount(2);
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->horizontalHeader()->setStretchLastSection(true);
    StringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid->setFrameShape(QFrame::NoFrame);
    StringGrid->setShowGrid(true);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // These triggers include a cell becoming current, so selecting a typed value is enough to
    // start editing it. Cells without the editable flag, the names and the pick list values, stay
    // closed.
    StringGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    TabBar = new QTabBar(TabControl);
    TabBar->setObjectName(QStringLiteral("TabBar"));
    TabBar->setShape(QTabBar::RoundedSouth);
    TabBar->setExpanding(false);
    auto* pages = new QVBoxLayout(TabControl);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    pages->addWidget(StringGrid);
    // The stretch takes up the height a short page leaves free, so the tab bar stays at the bottom
    // when the grid shrinks.
    pages->addStretch(1);
    pages->addWidget(TabBar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(TabControl, 1);

    connect(ToolButtonOK, &QToolButton::clicked, this, [this] { ToolButtonOKClick(); });
    connect(ToolButtonAnuluj, &QToolButton::clicked, this, [this] { ToolButtonAnulujClick(); });
    // Until a first page has been shown there is nothing to copy back; FormShow fills the grid
    // itself with a direct call.
    connect(TabBar, &QTabBar::currentChanged, this, [this] {
        if (FShownPage >= 0)
            TabControlChange();
    });
    // The grid has made the pressed cell current before this runs.
    connect(StringGrid, &QTableWidget::pressed, this, [this] { PlaceCombo(); });
    // The columns take their widths only once the window is shown, and
    // again at every resize: the drop-down follows its cell, once the grid
    // has laid its columns out anew.
    connect(StringGrid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { PlaceCombo(); });
    StringGrid->viewport()->installEventFilter(this);

    FormCreate();
}

TFormZQD640Modify::~TFormZQD640Modify() = default;

// Runs at the end of the constructor, when the widgets it translates and measures exist. The row
// height set here holds until FormShow replaces it with one taken from the drop-down.
void TFormZQD640Modify::FormCreate() {
    TranslateWindow(this);
    StringGrid->verticalHeader()->setDefaultSectionSize(ToolButtonOK->fontMetrics().height() + 4);
}

int TFormZQD640Modify::AddRow(const QString& page, const QString& label, const QString& value,
                              int key, const QStringList& pickList) {
    return FRows.AddRow(page, label, value, key, pickList);
}

int TFormZQD640Modify::ShowModal() {
    FormShow();
    return modal::run(*this);
}

int TFormZQD640Modify::rowHeight() const {
    return StringGrid->verticalHeader()->defaultSectionSize();
}

void TFormZQD640Modify::FormShow() {
    if (!FCombo) {
        FCombo = new QComboBox(this);
        FCombo->setObjectName(QStringLiteral("Combo"));
        FCombo->setEditable(false);
        FCombo->addItem(QString());
        FCombo->setMaxVisibleItems(1);
        FCombo->hide();
        // activated comes from a choice by the user, not from setCurrentIndex(), so PlaceCombo can
        // refill and preselect the list without writing to the cell.
        connect(FCombo, &QComboBox::activated, this, [this](int index) { ComboToCell(index); });
    }
    // The drop-down covers a value cell exactly.
    StringGrid->verticalHeader()->setDefaultSectionSize(FCombo->sizeHint().height() - 1);

    const QFontMetrics metrics = StringGrid->fontMetrics();
    int mostRows = 0;
    int widest = 0;
    for (int p = 0; p < FRows.pageCount(); ++p) {
        const auto& rows = FRows.page(p).rows;
        mostRows = std::max(mostRows, static_cast<int>(rows.size()));
        for (const auto& row : rows) {
            const QString text =
                FCompactWidth ? row.label + QStringLiteral("    ") + row.value : row.label;
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
    }

    {
        // Removing and adding tabs changes the current tab, and each change would run
        // TabControlChange on a half-built bar. With the signals blocked, the first page is filled
        // by the explicit call below.
        const QSignalBlocker block(TabBar);
        while (TabBar->count() > 0)
            TabBar->removeTab(0);
        for (int p = 0; p < FRows.pageCount(); ++p)
            TabBar->addTab(FRows.page(p).name);
        TabBar->setCurrentIndex(0);
    }
    // Room for the longest page and, below it, the tab bar as high as its
    // tabs make it (an empty bar has no height to measure).
    StringGrid->setFixedHeight(std::max(mostRows, 1) * rowHeight() + 2);
    // Fixed to the longest page before TabControlChange shrinks the grid to its own page. With
    // rows of 23, pages of 3 and 5 rows reserve 5 * 23 + 2 = 117 for the grid; the 3-row page then
    // uses 71 of it.
    TabControl->setFixedHeight(StringGrid->height() + TabBar->sizeHint().height());
    TabControlChange();

    // One logical inch is added to the widest text. At 96 dpi a text of 200 gives 296 in a compact
    // window and 592 in a wide one.
    FMinWidth = widest + logicalDpiX();
    if (!FCompactWidth)
        FMinWidth *= 2;
    // The layout must take in the fixed heights set above before sizeHint() is read, or the window
    // would be locked to an outdated height.
    layout()->activate();
    const int height = sizeHint().height();
    // Wider at will, never higher or lower.
    setMinimumSize(FMinWidth, height);
    setMaximumHeight(height);
    resize(FMinWidth, height);
    // The grid has moved into its place only now.
    layout()->activate();
    PlaceCombo();
}

void TFormZQD640Modify::commitCellEditor() {
    // The cast holds because the constructor creates StringGrid as a ModifyGrid.
    static_cast<ModifyGrid*>(StringGrid)->commitEditor();
}

// Also serves "OK", where the tab has not changed: the page is then copied back and filled again
// from its own rows.
void TFormZQD640Modify::TabControlChange() {
    if (FCombo && FCombo->isVisible())
        FCombo->hide();
    // A value still being typed has to be in its cell before the copy below reads the cells.
    commitCellEditor();
    const int page = TabBar->currentIndex();
    if (page < 0 || page >= FRows.pageCount() || FRows.page(page).rows.empty()) {
        StringGrid->setFixedHeight(rowHeight());
        StringGrid->hide();
        return;
    }

    // FShownPage still names the page whose values are in the grid, not the selected one. The copy
    // must come before the refill, because setItem() deletes the cells it replaces. The smaller of
    // the two counts keeps the index valid in both the page and the grid.
    if (FShownPage >= 0 && FShownPage < FRows.pageCount()) {
        const int shown =
            std::min(static_cast<int>(FRows.page(FShownPage).rows.size()), StringGrid->rowCount());
        for (int i = 0; i < shown; ++i) {
            const QTableWidgetItem* cell = StringGrid->item(i, 1);
            if (cell && cell->text() != FRows.page(FShownPage).rows[i].value)
                FRows.setValue(FShownPage, i, cell->text());
        }
    }

    const auto& rows = FRows.page(page).rows;
    const int count = static_cast<int>(rows.size());
    StringGrid->setRowCount(count);
    const QFontMetrics metrics = StringGrid->fontMetrics();
    int widestName = 0;
    for (int i = 0; i < count; ++i) {
        auto* name = new QTableWidgetItem(rows[i].label);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        name->setBackground(palette().color(QPalette::Button));
        StringGrid->setItem(i, 0, name);
        auto* value = new QTableWidgetItem(rows[i].value);
        // A value with a pick list is only chosen, never typed.
        value->setFlags(rows[i].pickList.isEmpty()
                            ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        StringGrid->setItem(i, 1, value);
        widestName = std::max(widestName, metrics.horizontalAdvance(rows[i].label));
    }
    StringGrid->setFixedHeight(count * rowHeight() + 2);
    // A changed width emits sectionResized and so runs PlaceCombo while FShownPage is still the
    // old page. The range checks there cover this, and the call at the end places the drop-down
    // for the new page.
    StringGrid->setColumnWidth(0, widestName + rowHeight());

    FShownPage = page;
    StringGrid->show();
    StringGrid->setCurrentCell(0, 1);
    // The keyboard is in the values, where typing edits, not on OK, where
    // Space or Enter would end the window.
    StringGrid->setFocus();
    PlaceCombo();
    StringGrid->viewport()->update();
}

void TFormZQD640Modify::PlaceCombo() {
    // The drop-down is created by the first FormShow, and a resize may come earlier.
    if (!FCombo)
        return;
    const int row = StringGrid->currentRow();
    const int column = StringGrid->currentColumn();
    const bool over = column == 1 && FShownPage >= 0 && FShownPage < FRows.pageCount() &&
                      row >= 0 && row < static_cast<int>(FRows.page(FShownPage).rows.size()) &&
                      !FRows.page(FShownPage).rows[row].pickList.isEmpty();
    if (!over) {
        FCombo->hide();
        return;
    }
    const QStringList& items = FRows.page(FShownPage).rows[row].pickList;
    FCombo->clear();
    FCombo->addItems(items);
    // Up to 10 entries are shown at once in full; from 11 on the list shows 7 and scrolls.
    FCombo->setMaxVisibleItems(items.size() > 10 ? 7 : static_cast<int>(items.size()));

    const QTableWidgetItem* cell = StringGrid->item(row, 1);
    const QRect rect = StringGrid->visualItemRect(cell);
    // The drop-down is a child of the dialog, not of the grid, so the cell's viewport coordinates
    // must be mapped to the dialog.
    const QPoint topLeft = StringGrid->viewport()->mapTo(this, rect.topLeft());
    FCombo->setGeometry(topLeft.x(), topLeft.y(), rect.width(), FCombo->sizeHint().height());

    FCombo->setCurrentIndex(0);
    // The entry matching the cell is preselected, ignoring case and surrounding blanks; an empty
    // or unmatched text leaves the first entry selected.
    const QString text = trimAnsi(cell ? cell->text() : QString());
    if (!text.isEmpty()) {
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).compare(text, Qt::CaseInsensitive) == 0) {
                FCombo->setCurrentIndex(i);
                break;
            }
        }
    }
    FCombo->show();
    FCombo->raise();
    FCombo->setFocus();
}

// Relies on the current cell being the one the drop-down covers, as PlaceCombo arranged. The text
// goes to the grid alone; TabControlChange carries it into FRows.
void TFormZQD640Modify::ComboToCell(int index) {
    QTableWidgetItem* cell = StringGrid->currentItem();
    if (cell && index >= 0)
        cell->setText(FCombo->itemText(index));
}

void TFormZQD640Modify::ToolButtonOKClick() {
    // Must precede done(): the caller reads the rows once the dialog has ended, and the last edits
    // are still in the grid.
    TabControlChange();
    done(ResultOk);
}

void TFormZQD640Modify::ToolButtonAnulujClick() {
    done(ResultCancel);
}

// Escape arrives here. QDialog's own version would end with 0, which is not among the ModalResult
// values.
void TFormZQD640Modify::reject() {
    done(ResultCancel);
}

bool TFormZQD640Modify::eventFilter(QObject* watched, QEvent* event) {
    // The call is queued so that the grid has handled the resize before the cell is measured. The
    // event itself is passed on, not consumed.
    if (watched == StringGrid->viewport() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(
            this, [this] { PlaceCombo(); }, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

void TFormZQD640Modify::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceCombo();
}
