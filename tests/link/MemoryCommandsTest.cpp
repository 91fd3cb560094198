// The rules of the scanner's memory commands, without a window: the name
// check, where a new directory goes, the rename dialog's label, the folder
// copy of the move command, and what a STAT reply leaves behind.
#include "support/QtPrinters.h"

#include "documents/MeasurementDocument.h"
#include "documents/SessionNode.h"
#include "link/MemoryCommands.h"
#include "link/ReplyFrame.h"
#include "link/Zqd640protocol.h"

#include <QHash>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// An entry as the scanner's branch of the tree holds it; a null type leaves
// TYPE out, a null ident leaves IDENT out.
SessionNode* entry(SessionNode* parent, const QString& name, const char* ident, const char* type) {
    auto node = std::make_unique<SessionNode>(
        type && QByteArray(type) == "0" ? SessionNode::Kind::Directory : SessionNode::Kind::File,
        name);
    auto doc = std::make_unique<MeasurementDocument>();
    if (ident)
        doc->add(QStringLiteral("IDENT=") + QLatin1String(ident));
    if (type)
        doc->add(QStringLiteral("TYPE=") + QLatin1String(type));
    doc->add(QStringLiteral("P_NAME=") + name);
    node->setDocument(std::move(doc));
    return parent->append(std::move(node));
}

// The scanner's branch:
//   ZQD 640
//     POMIARY (01000000, directory)
//       SKP1 (01010000, record 8)
//       ARCHIWUM (02010000, directory)
//         STARY (01020100, record 3)
//       SKP2 (03010000, record 3)
//     RAPORTY (02000000, directory)
//     LUZNY (03000000, record 9)
class MemoryTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_unique<SessionNode>(SessionNode::Kind::ScannerRoot,
                                             QStringLiteral("ZQD 640"));
        root->setDocument(std::make_unique<MeasurementDocument>());
        pomiary = entry(root.get(), "POMIARY", "01000000", "0");
        skp1 = entry(pomiary, "SKP1", "01010000", "8");
        archiwum = entry(pomiary, "ARCHIWUM", "02010000", "0");
        stary = entry(archiwum, "STARY", "01020100", "3");
        skp2 = entry(pomiary, "SKP2", "03010000", "3");
        raporty = entry(root.get(), "RAPORTY", "02000000", "0");
        luzny = entry(root.get(), "LUZNY", "03000000", "9");
    }

    std::unique_ptr<SessionNode> root;
    SessionNode* pomiary = nullptr;
    SessionNode* skp1 = nullptr;
    SessionNode* archiwum = nullptr;
    SessionNode* stary = nullptr;
    SessionNode* skp2 = nullptr;
    SessionNode* raporty = nullptr;
    SessionNode* luzny = nullptr;
};

// An item of a tree as the folder picker's are made: under its parent, with
// its texts, holding data by role; the parent owns it.
class PickerItem {
public:
    PickerItem(PickerItem* parent, const QStringList& texts) : m_texts(texts) {
        if (parent)
            parent->m_children.emplace_back(this);
    }
    void setData(int column, int role, const QVariant& value) {
        m_data.insert(qMakePair(column, role), value);
    }
    QVariant data(int column, int role) const { return m_data.value(qMakePair(column, role)); }
    QString text(int column) const { return m_texts.value(column); }
    int childCount() const { return static_cast<int>(m_children.size()); }
    const PickerItem* child(int index) const { return m_children.at(index).get(); }

private:
    QStringList m_texts;
    QHash<QPair<int, int>, QVariant> m_data;
    std::vector<std::unique_ptr<PickerItem>> m_children;
};

} // namespace

TEST(MemoryRules, ANameMustBeNewAndNotEmpty) {
    const QStringList taken{"SKP1", " Raport ", QString::fromUtf8("Żółw")};
    const struct {
        const char* name;
        bool withList;
        bool acceptable;
    } cases[] = {
        {"SKP1", true, false},          // the old name
        {"skp1", true, false},          // in another letter case
        {"  SKP1 \t", true, false},     // with blanks around it
        {"raport", true, false},        // a listed name counts trimmed
        {"ŻÓŁW", true, false},          // letter case beyond ASCII
        {"", true, false},              // empty
        {"   ", true, false},           // blanks only
        {"SKP10", true, true},          // merely alike
        {"Nowy katalog", true, true},   // a blank inside is kept
        {"Zażółć", true, true},         // the scanner's code page
        {"", false, false},             // no list: not empty is enough
        {"SKP1", false, true},          // any name then
        {"Дом", false, false},          // no such characters on the scanner
        {"\u212Aatalog", false, false}, // nor a Kelvin sign, though its lower case 'k' is
        {"STRA\u1E9EE", false, false},  // nor a capital sharp s, though 'ß' is
        {"A\x01"
         "B",
         false, false},        // nor control characters
        {"why?", false, true}, // '?' itself is a character
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(memory::NameAcceptable(name, c.withList ? &taken : nullptr), c.acceptable)
            << c.name << (c.withList ? " with the list" : " without a list");
    }
}

TEST(MemoryRules, RenameLabelByType) {
    const struct {
        const char* type; // null: no TYPE line
        const char* key;
    } cases[] = {
        {"0", "REQFUN04B"},     {"8", "REQFUN04C"}, {"3", "REQFUN04C"}, {"-1", "REQFUN04A"},
        {nullptr, "REQFUN04A"}, {"", "REQFUN04A"},  {"x", "REQFUN04A"},
    };
    for (const auto& c : cases) {
        MeasurementDocument doc;
        doc.add("IDENT=01000000");
        if (c.type)
            doc.add(QStringLiteral("TYPE=") + QLatin1String(c.type));
        EXPECT_EQ(memory::RenameLabelKey(&doc), c.key) << (c.type ? c.type : "(none)");
    }
    EXPECT_EQ(memory::RenameLabelKey(nullptr), "REQFUN04A");
}

TEST(MemoryRules, IdentsAsNumbersAndBack) {
    EXPECT_EQ(memory::IdentValue("01020100"), 0x01020100u);
    EXPECT_EQ(memory::IdentValue("ffffffff"), 0xFFFFFFFFu);
    EXPECT_EQ(memory::IdentValue(""), 0u);
    EXPECT_EQ(memory::IdentValue("0102G100"), 0u);
    EXPECT_EQ(memory::IdentText(0), "00000000");
    EXPECT_EQ(memory::IdentText(0x02000000u), "02000000");
    EXPECT_EQ(memory::IdentText(0xABCDEF01u), "ABCDEF01");
    EXPECT_EQ(memory::IdentText(0x1Au), "0000001A");
}

TEST_F(MemoryTree, WhereANewDirectoryGoes) {
    // An open document beside the scanner.
    auto owner = std::make_unique<SessionNode>(SessionNode::Kind::Document, "A.zqd");
    owner->setDocument(std::make_unique<MeasurementDocument>());
    SessionNode* document = owner.get();
    const struct {
        const char* what;
        SessionNode* selected;
        const char* ident;
        QStringList names;
    } cases[] = {
        {"the root", root.get(), "00000000", {"POMIARY", "RAPORTY", "LUZNY"}},
        {"a directory", pomiary, "01000000", {"SKP1", "ARCHIWUM", "SKP2"}},
        {"an empty directory", raporty, "02000000", {}},
        {"a file", skp1, "01000000", {"SKP1", "ARCHIWUM", "SKP2"}},
        {"a file deeper down", stary, "02010000", {"STARY"}},
        {"a file in the root", luzny, "00000000", {"POMIARY", "RAPORTY", "LUZNY"}},
        {"nothing", nullptr, "", {}},
        {"an open document", document, "", {}},
    };
    for (const auto& c : cases) {
        const memory::DirectoryTarget target = memory::MakeDirectoryTarget(c.selected, root.get());
        EXPECT_EQ(target.ident, c.ident) << c.what;
        EXPECT_EQ(target.names, c.names) << c.what;
    }
}

TEST_F(MemoryTree, ADirectoryWithoutIdentIsNoTarget) {
    SessionNode* lost = entry(root.get(), "ZGUBA", nullptr, "0");
    EXPECT_EQ(memory::MakeDirectoryTarget(lost, root.get()).ident, "");
    SessionNode* inside = entry(lost, "W", "01040000", "3");
    EXPECT_EQ(memory::MakeDirectoryTarget(inside, root.get()).ident, "");
}

TEST_F(MemoryTree, OnlyEntriesBelowTheRootAreNamedToTheScanner) {
    auto owner = std::make_unique<SessionNode>(SessionNode::Kind::Document, "A.zqd");
    auto doc = std::make_unique<MeasurementDocument>();
    doc->add("IDENT=01000000"); // even one that carries an IDENT
    owner->setDocument(std::move(doc));
    SessionNode* document = owner.get();
    root->document()->add("IDENT=00000000");

    EXPECT_EQ(memory::EntryIdent(skp1, root.get()), "01010000");
    EXPECT_EQ(memory::EntryIdent(stary, root.get()), "01020100");
    EXPECT_EQ(memory::EntryIdent(root.get(), root.get()), "") << "the root is no entry";
    EXPECT_EQ(memory::EntryIdent(document, root.get()), "");
    EXPECT_EQ(memory::EntryIdent(nullptr, root.get()), "");
    EXPECT_EQ(memory::EntryIdent(skp1, nullptr), "");
}

TEST_F(MemoryTree, TheFolderOfAnEntry) {
    EXPECT_EQ(memory::FolderOf(skp1, root.get()), "01000000");
    EXPECT_EQ(memory::FolderOf(stary, root.get()), "02010000");
    EXPECT_EQ(memory::FolderOf(luzny, root.get()), "00000000");
    EXPECT_EQ(memory::FolderOf(root.get(), root.get()), "");
    EXPECT_EQ(memory::FolderOf(nullptr, root.get()), "");
}

TEST_F(MemoryTree, TheFolderCopyHasDirectoriesOnly) {
    // A directory entry without IDENT, and a node without a document, are
    // left out with everything below them.
    SessionNode* lost = entry(root.get(), "ZGUBA", nullptr, "0");
    entry(lost, "POD", "01050000", "0");
    raporty->append(std::make_unique<SessionNode>(SessionNode::Kind::File, "BEZ DANYCH"));

    PickerItem picker(nullptr, {});
    auto* top = new PickerItem(&picker, {"ZQD 640"});
    memory::CopyFolderTree(top, root.get());

    // Each node as "name=IDENT", depth first.
    QStringList copied;
    std::function<void(const PickerItem*, const QString&)> walk =
        [&](const PickerItem* node, const QString& indent) {
            for (int i = 0; i < node->childCount(); ++i) {
                const PickerItem* c = node->child(i);
                copied << indent + c->text(0) + "=" +
                              memory::IdentText(c->data(0, memory::kFolderRole).toUInt());
                walk(c, indent + "  ");
            }
        };
    walk(top, "");
    EXPECT_EQ(copied, (QStringList{"POMIARY=01000000", "  ARCHIWUM=02010000", "RAPORTY=02000000"}));
    EXPECT_EQ(picker.childCount(), 1);

    memory::CopyFolderTree(top, nullptr); // nothing to copy from
    memory::CopyFolderTree(static_cast<PickerItem*>(nullptr), root.get());
    EXPECT_EQ(top->childCount(), 2);
}

TEST(MemoryRules, AStatReplyOfAnotherSubCodeSaysNothing) {
    memory::MemoryUse use;
    ASSERT_TRUE(memory::ReadMemoryUse(ReplyFrame::Parse(BuildFrame("50002501")), use));
    EXPECT_EQ(use.usedPercent, 63);
    EXPECT_TRUE(use.tidyRecommended);
    ASSERT_TRUE(memory::ReadMemoryUse(ReplyFrame::Parse(BuildFrame("50006400")), use));
    EXPECT_EQ(use.usedPercent, 0);
    EXPECT_FALSE(use.tidyRecommended);

    use = {7, true};
    EXPECT_FALSE(memory::ReadMemoryUse(ReplyFrame::Parse(BuildFrame("50012501")), use));
    EXPECT_EQ(use.usedPercent, 7) << "left alone";
    EXPECT_EQ(memory::MemoryUseText(QString::fromUtf8("Zużycie pamięci"), {63, false}),
              QString::fromUtf8("Zużycie pamięci: 63%"));
}

TEST(MemoryRules, MemoryUseGoesInFrontOnceAndIsThenReplacedInPlace) {
    MeasurementDocument doc;
    doc.add("D_NAME=ZQD640");
    doc.add("D_VERSION=1.07");
    memory::WriteMemoryUse(doc, {63, false});
    EXPECT_EQ(doc.toStringList(),
              (QStringList{"OPTYMIZEMEM=0", "USEDMEM=63", "D_NAME=ZQD640", "D_VERSION=1.07"}));

    memory::WriteMemoryUse(doc, {80, true});
    EXPECT_EQ(doc.toStringList(),
              (QStringList{"OPTYMIZEMEM=1", "USEDMEM=80", "D_NAME=ZQD640", "D_VERSION=1.07"}));

    // A key already present elsewhere stays where it is; only the missing
    // one is put in front.
    MeasurementDocument other;
    other.add("D_NAME=ZQD640");
    other.add("usedmem=5");
    memory::WriteMemoryUse(other, {0, true});
    EXPECT_EQ(other.toStringList(), (QStringList{"OPTYMIZEMEM=1", "D_NAME=ZQD640", "USEDMEM=0"}));
}
