// The left tree as the view of the session: an item for every node in its
// place, the icon its kind and state give, and its texts.
#include "documents/SessionTreeView.h"
#include "documents/MeasurementDocument.h"
#include "documents/SessionNode.h"
#include "documents/TreeNode.h"
#include "platform/TImageList.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Kind = SessionNode::Kind;

class SessionTree : public ::testing::Test {
protected:
    SessionTree() {
        // An image of its own colour at every index the tree uses.
        for (int i = 0; i <= 10; ++i) {
            QPixmap pixmap(16, 16);
            pixmap.fill(QColor::fromHsv(i * 30, 255, 255));
            images.add(pixmap);
        }
    }
    static QColor colourOf(const QIcon& icon) {
        return icon.pixmap(QSize(16, 16)).toImage().pixelColor(0, 0);
    }
    SessionNode* add(SessionNode& parent, Kind kind, const char* name) {
        return parent.append(std::make_unique<SessionNode>(kind, QString::fromUtf8(name)));
    }
    // The tree's items as "name" and "(children)", depth first.
    QString shown() const {
        std::function<QString(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            QStringList names;
            for (int i = 0; i < item->childCount(); ++i) {
                QTreeWidgetItem* child = item->child(i);
                names << child->text(0) + (child->childCount() ? "(" + walk(child) + ")" : "");
            }
            return names.join(' ');
        };
        return walk(tree.invisibleRootItem());
    }

    TImageList images;
    QTreeWidget tree;
    SessionNode session{Kind::Session};
    SessionTreeView view{session, &tree, &images};
};

} // namespace

TEST_F(SessionTree, EveryNodeHasItsItemInItsPlace) {
    SessionNode* root = add(session, Kind::ScannerRoot, "ZQD 640");
    SessionNode* dir = add(*root, Kind::Directory, "POMIARY");
    add(*dir, Kind::File, "SKP1");
    add(*root, Kind::File, "LUZNY");
    SessionNode* doc = add(session, Kind::Document, "A.zqd");
    // A node that comes with children of its own brings their items too.
    auto made = std::make_unique<SessionNode>(Kind::Document, "B.zqd");
    made->append(std::make_unique<SessionNode>(Kind::Document, "B1"));
    SessionNode* withChildren = session.append(std::move(made));
    EXPECT_EQ(shown(), "ZQD 640(POMIARY(SKP1) LUZNY) A.zqd B.zqd(B1)");

    TreeNode* item = view.item(dir);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(&item->sessionNode(), dir);
    EXPECT_EQ(item->parentNode(), view.item(root));
    EXPECT_EQ(item->topLevelAncestor(), view.item(root));
    EXPECT_EQ(tree.topLevelItem(1), view.item(doc));

    session.remove(withChildren);
    root->remove(dir);
    EXPECT_EQ(shown(), "ZQD 640(LUZNY) A.zqd");
    EXPECT_EQ(view.item(dir), nullptr);
    EXPECT_EQ(view.item(withChildren), nullptr);

    doc->setName("C.zqd");
    EXPECT_EQ(shown(), "ZQD 640(LUZNY) C.zqd");
}

TEST_F(SessionTree, TheIconFollowsTheKindAndTheState) {
    SessionNode* root = add(session, Kind::ScannerRoot, "ZQD 640");
    SessionNode* dir = add(*root, Kind::Directory, "POMIARY");
    SessionNode* file = add(*dir, Kind::File, "SKP1");
    SessionNode* doc = add(session, Kind::Document, "A.zqd");
    const struct {
        const char* what;
        std::function<void()> change;
        const SessionNode* node;
        int image;
    } cases[] = {
        {"a scanner not connected", [] {}, root, 7},
        {"a connected scanner", [&] { root->setConnected(true); }, root, 8},
        {"connected no more", [&] { root->setConnected(false); }, root, 7},
        {"a directory", [] {}, dir, 9},
        {"a file", [] {}, file, 10},
        {"a document never saved", [] {}, doc, 4},
        {"a saved document", [&] { doc->setSaved(true); }, doc, 3},
        {"a modified document", [&] { doc->setSaved(false); }, doc, 4},
    };
    for (const auto& c : cases) {
        c.change();
        const TreeNode* item = view.item(c.node);
        ASSERT_NE(item, nullptr) << c.what;
        EXPECT_EQ(item->imageIndex(), c.image) << c.what;
        EXPECT_EQ(TreeNode::ImageOf(*c.node), c.image) << c.what;
        EXPECT_EQ(colourOf(item->icon(0)), colourOf(images.icon(c.image))) << c.what;
    }
}

TEST_F(SessionTree, AnIncompleteDocumentShowsItsMarkAndNote) {
    SessionNode* doc = add(session, Kind::Document, "A.zqd");
    TreeNode* item = view.item(doc);
    EXPECT_EQ(item->data(0, Qt::DisplayRole).toString(), "A.zqd");
    EXPECT_FALSE(item->data(0, Qt::AccessibleTextRole).isValid());
    EXPECT_FALSE(item->data(0, Qt::ToolTipRole).isValid());

    doc->setIncomplete("(niepełny)", "Tylko część pliku.");
    EXPECT_EQ(item->data(0, Qt::DisplayRole).toString(), "A.zqd (niepełny)");
    EXPECT_EQ(item->data(0, Qt::AccessibleTextRole).toString(), "A.zqd (niepełny)");
    EXPECT_EQ(item->data(0, Qt::ToolTipRole).toString(), "Tylko część pliku.");
    EXPECT_EQ(item->text(), "A.zqd") << "the name itself has no mark";

    doc->setIncomplete(QString(), QString());
    EXPECT_EQ(item->data(0, Qt::DisplayRole).toString(), "A.zqd");
    EXPECT_FALSE(item->data(0, Qt::ToolTipRole).isValid());
}

// The commands reach the tree through the view by node: its current node,
// and the scanner's branch folded before it is emptied and opened once it is
// read, without undoing what the user folded inside an open branch.
TEST_F(SessionTree, TheCurrentNodeAndFoldingGoByNode) {
    SessionNode* root = add(session, Kind::ScannerRoot, "ZQD 640");
    SessionNode* dir = add(*root, Kind::Directory, "POMIARY");
    SessionNode* inner = add(*dir, Kind::Directory, "ARCHIWUM");
    add(*inner, Kind::File, "STARY");
    SessionNode* doc = add(session, Kind::Document, "A.zqd");

    EXPECT_EQ(view.current(), nullptr);
    view.setCurrent(doc);
    EXPECT_EQ(tree.currentItem(), view.item(doc));
    EXPECT_EQ(view.current(), doc);
    view.setCurrent(inner);
    EXPECT_EQ(view.current(), inner);
    view.setCurrent(nullptr);
    EXPECT_EQ(view.current(), nullptr);

    // A folded branch opens with everything below it.
    view.expandBranch(root);
    for (const SessionNode* node : {root, dir, inner})
        EXPECT_TRUE(view.item(node)->isExpanded()) << node->name().toStdString();
    // An open one stays as the user left it.
    view.item(inner)->setExpanded(false);
    view.expandBranch(root);
    EXPECT_FALSE(view.item(inner)->isExpanded());
    EXPECT_TRUE(view.item(dir)->isExpanded());

    view.collapse(root);
    EXPECT_FALSE(view.item(root)->isExpanded());
    EXPECT_TRUE(view.item(dir)->isExpanded()) << "only the node itself folds";
    view.collapse(root); // folded already
    EXPECT_FALSE(view.item(root)->isExpanded());
    view.expandBranch(nullptr); // a node of none
    view.collapse(nullptr);
}
