// The session's nodes without a window: their places, their removal, and
// what an observer hears of each change.
#include "documents/SessionNode.h"
#include "documents/MeasurementDocument.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Kind = SessionNode::Kind;

// Every notification as "<what> <name>", in order.
class Recorder : public SessionObserver {
public:
    void nodeAdded(SessionNode& node) override { heard << "added " + node.name(); }
    // The suffix appears only if the node still has children when its removal is announced. The
    // lists expected below never contain it, which proves that children go first.
    void nodeRemoving(SessionNode& node) override {
        heard << "removing " + node.name() + (node.childCount() ? " with children" : "");
    }
    void nodeChanged(SessionNode& node) override { heard << "changed " + node.name(); }
    QStringList heard;
};

// The result is handed over to append(), which takes ownership; the tests keep only the plain
// pointer that append() returns.
std::unique_ptr<SessionNode> made(Kind kind, const char* name) {
    return std::make_unique<SessionNode>(kind, QString::fromLatin1(name));
}

} // namespace

TEST(SessionNode, PlacesOfTheNodes) {
    SessionNode session(Kind::Session);
    SessionNode* root = session.append(made(Kind::ScannerRoot, "ZQD 640"));
    SessionNode* dir = root->append(made(Kind::Directory, "POMIARY"));
    SessionNode* file = dir->append(made(Kind::File, "SKP1"));
    SessionNode* doc = session.append(made(Kind::Document, "A.zqd"));

    EXPECT_EQ(root->parent(), nullptr) << "a top-level node has no parent node";
    // owner() is where the node hangs, the session included, whereas parent() hides the session
    // and gives null for a top-level node.
    EXPECT_EQ(root->owner(), &session);
    EXPECT_EQ(file->parent(), dir);
    EXPECT_EQ(file->topLevel(), root);
    EXPECT_EQ(doc->topLevel(), doc);
    EXPECT_EQ(file->session(), &session);
    // The session stands above the top level, so it has no top-level node itself.
    EXPECT_EQ(session.topLevel(), nullptr);
    EXPECT_EQ(session.indexOf(doc), 1);
    EXPECT_EQ(root->indexOf(file), -1) << "only children are counted";
    EXPECT_EQ(session.child(2), nullptr);
    EXPECT_EQ(session.child(-1), nullptr);

    // Outside a session a node is its own top level, and session() is null.
    SessionNode alone(Kind::Document, "B.zqd");
    EXPECT_EQ(alone.session(), nullptr);
    EXPECT_EQ(alone.topLevel(), &alone);
}

TEST(SessionNode, TheObserverHearsEveryChangeOnceAndChildrenGoFirst) {
    SessionNode session(Kind::Session);
    Recorder recorder;
    session.setObserver(&recorder);

    SessionNode* doc = session.append(made(Kind::Document, "A.zqd"));
    // Setters announce a change only when the value really differs, so this call is heard and its
    // repetition is not.
    doc->setSaved(true);
    doc->setSaved(true);                                       // no change, nothing heard
    doc->setDocument(std::make_unique<MeasurementDocument>()); // nothing shown changes
    doc->setIncomplete("(niepełny)", "note");
    // The observer is told after the name has changed, so it records "changed B.zqd" and not the
    // old name.
    doc->setName("B.zqd");
    doc->setName("B.zqd");
    SessionNode* root = session.append(made(Kind::ScannerRoot, "ZQD 640"));
    root->setConnected(true);
    SessionNode* dir = root->append(made(Kind::Directory, "D"));
    dir->append(made(Kind::File, "F1"));
    dir->append(made(Kind::File, "F2"));
    // Removal runs depth first and from the last child to the first: F2, F1, D, then the scanner.
    // Afterwards root and dir point to destroyed nodes and must not be used.
    session.remove(root);
    EXPECT_EQ(recorder.heard,
              (QStringList{"added A.zqd", "changed A.zqd", "changed A.zqd", "changed B.zqd",
                           "added ZQD 640", "changed ZQD 640", "added D", "added F1", "added F2",
                           "removing F2", "removing F1", "removing D", "removing ZQD 640"}));
    EXPECT_EQ(session.childCount(), 1);

    // A node of no session tells no one.
    recorder.heard.clear();
    SessionNode alone(Kind::Document, "C.zqd");
    alone.append(made(Kind::Document, "X"));
    alone.setSaved(true);
    alone.remove(alone.child(0));
    // doc belongs to the session, so remove() has to check whose child it is given; the count at
    // the end confirms that doc is still there.
    alone.remove(doc); // not its child: nothing happens
    EXPECT_TRUE(recorder.heard.isEmpty());
    EXPECT_EQ(session.childCount(), 1);
}

TEST(SessionNode, StateOfAnOpenDocument) {
    SessionNode node(Kind::Document, "A.zqd");
    EXPECT_FALSE(node.saved()) << "never saved until said otherwise";
    EXPECT_FALSE(node.incomplete());

    node.setIncomplete("(niepełny)", "Plik nie został wczytany w całości.");
    EXPECT_TRUE(node.incomplete());
    EXPECT_EQ(node.incompleteMark(), "(niepełny)");
    EXPECT_EQ(node.incompleteNote(), "Plik nie został wczytany w całości.");
    EXPECT_EQ(node.name(), "A.zqd") << "the mark is no part of the name";
    // The mark alone decides whether a document is incomplete. Without one, the note passed along
    // is dropped.
    node.setIncomplete(QString(), "a note without a mark");
    EXPECT_FALSE(node.incomplete());
    EXPECT_EQ(node.incompleteNote(), "") << "a whole document has no note";

    auto doc = std::make_unique<MeasurementDocument>();
    // Kept for comparing addresses only, since ownership moves into the node on the next line.
    MeasurementDocument* held = doc.get();
    node.setDocument(std::move(doc));
    EXPECT_EQ(node.document(), held);
    // The node gives up ownership here. The returned pointer is a temporary, so the document is
    // destroyed at the end of this statement and held must not be followed afterwards.
    EXPECT_EQ(node.takeDocument().get(), held);
    EXPECT_EQ(node.document(), nullptr);
}
