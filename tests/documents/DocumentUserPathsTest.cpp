// The document commands as the user works them on the real widgets: the
// tool buttons and menu items a user clicks, the windows they open, what
// the user sees in them.
#include "app/Tformzqd640.h"
#include "documents/MeasurementDocument.h"
#include "documents/Tformzqd640modify.h"
#include "documents/TreeNode.h"
#include "support/DocumentOf.h"
#include "support/EventWait.h"
#include "support/RealWidgets.h"
#include "support/SessionItems.h"
#include "support/ShownMainWindow.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DocumentUserPaths : public ShownMainWindowTest {
protected:
    // The document comes in by value and is moved into a unique_ptr handed to AddDocumentNode.
    // What comes back is the tree item that itemOf finds for the new node.
    TreeNode* open(MeasurementDocument doc, const QString& path = QString()) {
        return itemOf(*window, window->documentCommands().AddDocumentNode(
                                   path, "POMIAR.zqd",
                                   std::make_unique<MeasurementDocument>(std::move(doc))));
    }
};

} // namespace

TEST_F(DocumentUserPaths, ThePropertyEditorShowsEveryRowOfItsLongestPageWhole) {
    open(documentOf({"[PROPERTIES]", "P_REGISTRATION=WA 12345", "P_MANUFACTURER=Skoda",
                     "P_CAR=Octavia", "P_ENGINE=1.9 TDI", "P_VIN=TMBAB41U012345678",
                     "P_MILEAGE=123456", "P_DESCRIPTION=opis", "[DIAGNOSTICIAN]", "DIAG_NAME=Jan",
                     "DIAG_SURNAME=Kowalski", "DIAG_CODE=7"}));
    // Stays 0 if the step never runs or the cast in it fails, since a failed ASSERT leaves only
    // the lambda; the check against 2 at the end then fails too.
    int pages = 0;
    real::ModalSteps steps;
    // The step is registered before the click that opens the editor, because the code after that
    // click cannot act while a modal window is up.
    steps.then(
        [&](QWidget* shown) {
            auto* editor = qobject_cast<TFormZQD640Modify*>(shown);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->focusWidget(), editor->StringGrid)
                << "the keyboard is in the values, not on OK";
            pages = editor->TabBar->count();
            for (int page = 0; page < editor->TabBar->count(); ++page) {
                SCOPED_TRACE(editor->TabBar->tabText(page).toStdString());
                editor->TabBar->setCurrentIndex(page);
                QTableWidget* grid = editor->StringGrid;
                const int last = grid->rowCount() - 1;
                // A page without rows would give last = -1, for which item() returns null, and the
                // loop below dereferences the item.
                ASSERT_GE(last, 0);
                // The last row, label and value, lies whole inside the
                // grid's visible part, above the tab bar.
                for (int column : {0, 1}) {
                    // visualItemRect answers in viewport coordinates, so it can be held against
                    // the viewport's own rect; a row cut off at an edge fails contains().
                    const QRect cell = grid->visualItemRect(grid->item(last, column));
                    EXPECT_TRUE(grid->viewport()->rect().contains(cell))
                        << grid->item(last, column)->text().toStdString();
                    // The cell and the tab bar are measured in different coordinate systems, so
                    // both points are mapped into the editor before their heights are compared.
                    const QPoint bottom =
                        grid->viewport()->mapTo(editor, QPoint(cell.left(), cell.bottom()));
                    EXPECT_LT(bottom.y(), editor->TabBar->mapTo(editor, QPoint(0, 0)).y());
                }
            }
            real::click(editor->ToolButtonAnuluj);
        },
        "TFormZQD640Modify");
    real::click(real::part<QToolButton>(*window, "ToolButtonModyfikuj"));
    EXPECT_TRUE(steps.finish());
    EXPECT_EQ(pages, 2);
}

namespace {

// The moments the bar became full and went, by a clock started first.
class BarWatch : public QObject {
public:
    // The bar outlives the watch, which is a local of one save round. Both hooks end with it: Qt
    // drops an event filter when the filter object is destroyed, and the connection because this
    // is its context object.
    explicit BarWatch(QProgressBar* bar) : m_bar(bar) {
        m_clock.start();
        bar->installEventFilter(this);
        connect(bar, &QProgressBar::valueChanged, this, [this](int value) {
            if (value == 100)
                full = m_clock.elapsed();
        });
    }
    // -1 means the moment has not come yet; otherwise both fields are milliseconds on the watch's
    // own clock.
    qint64 full = -1;
    qint64 hidden = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A Hide counts only after the bar has been full, and just the first one is kept, so
        // hidden >= 0 implies full >= 0.
        if (watched == m_bar && event->type() == QEvent::Hide && full >= 0 && hidden < 0)
            hidden = m_clock.elapsed();
        // False lets the event go on to the bar.
        return false;
    }

private:
    QProgressBar* m_bar;
    QElapsedTimer m_clock;
};

} // namespace

TEST_F(DocumentUserPaths, TheFullSaveBarStaysUpItsQuarterOfASecond) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TreeNode* node = open(documentOf({"[DATA]", "TYPE=3", "X=1"}), dir.filePath("A.zqd"));
    // The second round starts from the bar as the first save left it. QProgressBar emits
    // valueChanged only on a change, so a bar still standing at 100 would leave full at -1 and
    // fail the wait.
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        node->sessionNode().setSaved(false);
        window->TreeViewChange(node);
        ASSERT_TRUE(real::toolButtonUsable(real::part<QToolButton>(*window, "ToolButtonZapisz")));
        // Created before the click so that no change of the bar is missed, and anew in each round
        // so that both times start at -1.
        BarWatch watch(window->progressBar());
        real::click(real::part<QToolButton>(*window, "ToolButtonZapisz"));
        ASSERT_TRUE(settle([&] { return watch.hidden >= 0; }));
        // With full at 40 and hidden at 300 the bar stood for 260 ms, which passes; hidden at 280
        // would give 240 and fail.
        EXPECT_GE(watch.hidden - watch.full, 250);
    }
}
