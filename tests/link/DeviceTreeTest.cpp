// The scanner's branch of the session, built from listing replies and
// filled from identification replies, without a window.
#include "support/QtPrinters.h"

#include "core/Rejestr.h"
#include "documents/MeasurementDocument.h"
#include "documents/SessionNode.h"
#include "link/DeviceTree.h"
#include "link/ReplyFrame.h"
#include "link/Zqd640protocol.h"
#include "platform/Hexascii.h"
#include "platform/TStringList.h"
#include "support/RecordBuilders.h"

#include <gtest/gtest.h>

#include <QHash>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QString hexText(const QByteArray& text, int width) {
    // The width counts bytes, so a field takes twice as many characters in the reply: a 24-byte
    // name becomes 48 hex digits. The character offsets used further down to damage a reply rest
    // on this.
    return BytesToHex(records::Text(text, width));
}

// An item reply: IDENT, type, name (24 bytes), chunk count.
QString itemReply(const QString& ident, int type, const QByteArray& name, int chunks) {
    // The chunk count goes out high byte first, so 3 becomes 0003. With the length byte in front
    // and the check byte behind, the reply is 35 bytes or 70 characters: type at offset 14, name
    // at 16, chunk count at 64, check byte at 68.
    return BuildFrame("4200" + ident + HexByte(type) + hexText(name, 24) + HexByte(chunks >> 8) +
                      HexByte(chunks & 0xFF));
}

QString fileBlock(const QString& ident, int type, const QByteArray& name) {
    // The fields stand at fixed places without separators, so their order and widths must match
    // what HandleIdnReply reads. The two numbers are big-endian hex: 07 is read back as
    // P_VINHASH=7 and 0001E240 as P_MILEAGE=123456. The vehicle fields are filled for directories
    // too, which lets a test see that they are dropped there.
    return BuildFrame("4422" + ident + hexText(name, 24) + hexText("2024-03-05", 10) +
                      hexText("12:34", 5) + HexByte(type) + hexText("WA 12345", 12) +
                      hexText("Skoda", 18) + hexText("Octavia", 18) + hexText("1.9 TDI", 18) +
                      hexText("TMBAB41U012345678", 17) + "07" + "0001E240" + hexText("opis", 48));
}

class DeviceTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root needs its own document before replies arrive, because device and owner
        // identification is written into it. The tree receives a plain pointer; the nodes stay
        // owned by the fixture.
        root = std::make_unique<SessionNode>(SessionNode::Kind::ScannerRoot,
                                             QStringLiteral("ZQD 640"));
        root->setDocument(std::make_unique<MeasurementDocument>());
        tree.SetRoot(root.get());
    }
    // The entry must already have been added by an item reply, since the reference is taken from
    // the node that is found. Identification alone creates no node.
    MeasurementDocument& docOf(const QString& ident) {
        SessionNode* node = tree.FindDeviceNode(ident);
        EXPECT_NE(node, nullptr) << ident.toStdString();
        return *node->document();
    }

    // The tree is given a function that returns its key unchanged, so a text it looks up by key
    // would show up in these tests as the key itself.
    DeviceTree tree{[](const QString& key) { return key; }};
    std::unique_ptr<SessionNode> root;
    TStringList queue;
};

} // namespace

TEST_F(DeviceTreeTest, ACountQueuesEveryItemAtTheEnd) {
    queue.add(QStringLiteral("waiting"));
    // The frame is written out by hand to pin the format: 09 is the length in bytes, itself and
    // the check byte included, 42 00 the command, then four ident bytes and the count 03. The
    // check byte B2 brings the sum to zero modulo 256: 09 + 42 + 03 = 4E, and 4E + B2 = 100. The
    // count of 3 asks for items 0, 1 and 2, behind the request that was already waiting.
    tree.HandleTreeReply(ReplyFrame::Parse(QStringLiteral("0942000000000003B2")), queue);
    EXPECT_EQ(queue.toStringList(), (QStringList{"waiting", BuildTreeItemRequest(0, "00000000"),
                                                 BuildTreeItemRequest(1, "00000000"),
                                                 BuildTreeItemRequest(2, "00000000")}));

    queue.clear();
    tree.HandleTreeReply(ReplyFrame::Parse(BuildFrame("42000000000000")), queue);
    EXPECT_TRUE(queue.isEmpty()) << "a count of 0 queues nothing";
}

TEST_F(DeviceTreeTest, ItemsBecomeNodesUnderTheirDirectories) {
    // Type 0 marks a directory, so besides its identification the tree queues a count request for
    // what lies below it. The type 8 entry further down gets the identification request alone.
    tree.HandleTreeReply(ReplyFrame::Parse(itemReply("01000000", 0, "POMIARY", 0)), queue);
    EXPECT_EQ(queue.toStringList(), (QStringList{BuildIdnRequest(ZqdCode::IDN_FILE, "01000000"),
                                                 BuildTreeCountRequest("01000000")}));
    queue.clear();
    // An ident carries its path, the entry's own number first and its parent's bytes after it.
    // Dropping the first byte of 01010000 and adding 00 at the end gives 01000000, the directory
    // added above, so SKP1 goes there and not under the root.
    tree.HandleTreeReply(ReplyFrame::Parse(itemReply("01010000", 8, "SKP1", 3)), queue);
    EXPECT_EQ(queue.toStringList(), QStringList{BuildIdnRequest(ZqdCode::IDN_FILE, "01010000")});

    ASSERT_EQ(root->childCount(), 1);
    SessionNode* dir = root->child(0);
    EXPECT_EQ(dir->name(), "POMIARY");
    EXPECT_EQ(dir->kind(), SessionNode::Kind::Directory);
    EXPECT_EQ(dir->parent(), root.get());
    ASSERT_EQ(dir->childCount(), 1);
    SessionNode* file = dir->child(0);
    EXPECT_EQ(file->kind(), SessionNode::Kind::File);
    EXPECT_EQ(file->parent(), dir);
    // Before identification the document is a flat list in just this order. TYPE and P_NAME stand
    // at the top level here and move into sections once the identification reply has been handled.
    EXPECT_EQ(file->document()->toStringList(),
              (QStringList{"IDENT=01010000", "TYPE=8", "P_NAME=SKP1", "CHUNKS=3"}));
    EXPECT_EQ(tree.FindDeviceNode("01010000"), file);
    // The all-zero ident finds the scanner's root itself, which lets the parent search for
    // first-level entries such as 02000000 end there.
    EXPECT_EQ(tree.FindDeviceNode("00000000"), root.get());
    EXPECT_EQ(tree.FindDeviceNode("02000000"), nullptr);
}

TEST_F(DeviceTreeTest, AnUnnamedItemIsNamedByItsIdent) {
    tree.HandleTreeReply(ReplyFrame::Parse(itemReply("02000000", 3, "", 1)), queue);
    ASSERT_EQ(root->childCount(), 1);
    // The ident replaces the blank name both in the node and in P_NAME, so the two agree.
    EXPECT_EQ(root->child(0)->name(), "02000000");
    EXPECT_EQ(root->child(0)->document()->value("P_NAME"), "02000000");
}

TEST_F(DeviceTreeTest, AnItemWhoseParentIsUnknownStaysWithTheScanner) {
    // By its ident the parent would be 07000000, which was never listed. The entry is kept under
    // the root rather than lost.
    tree.HandleTreeReply(ReplyFrame::Parse(itemReply("05070000", 8, "SIEROTA", 1)), queue);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->name(), "SIEROTA");
}

TEST_F(DeviceTreeTest, ItemsThatAreNotWholeAddNothing) {
    // The damaged replies are cut from this good one, so each case differs from a reply that would
    // be accepted in one respect. Its type and chunk count are valid, and its parent is the root.
    const QString good = itemReply("01000000", 8, "A", 1);
    struct Case {
        const char* what;
        QString reply;
    };
    // The second and last cases are rebuilt with BuildFrame, so their length and check bytes fit
    // the altered content and only the item's own layout or sub-code can give them away. The type
    // and chunk cases put non-hex characters at offsets 14 and 64 and keep the old check byte.
    const Case cases[] = {
        {"one character short", good.left(good.size() - 2) + "0"},
        {"one byte long", BuildFrame(good.mid(2, good.size() - 4) + "00")},
        {"type not hex", good.left(14) + "G1" + good.mid(16)},
        {"chunks not hex", good.left(64) + "ZZ" + good.mid(66)},
        {"another sub-code", BuildFrame("4201" + good.mid(6, good.size() - 8))},
    };
    for (const Case& c : cases) {
        tree.HandleTreeReply(ReplyFrame::Parse(c.reply), queue);
        EXPECT_EQ(root->childCount(), 0) << c.what;
        EXPECT_TRUE(queue.isEmpty()) << c.what;
    }
}

TEST_F(DeviceTreeTest, FileIdentificationFillsThePropertiesAndMovesTheType) {
    tree.HandleTreeReply(ReplyFrame::Parse(itemReply("01000000", 8, "SKP1", 2)), queue);
    ASSERT_TRUE(tree.HandleIdnReply(ReplyFrame::Parse(fileBlock("01000000", 8, "SKP1"))));
    // The same block is handled twice on purpose: the exact list below then also shows that a
    // repeated identification replaces the values instead of adding a second set of keys or
    // sections.
    ASSERT_TRUE(tree.HandleIdnReply(ReplyFrame::Parse(fileBlock("01000000", 8, "SKP1"))));
    const MeasurementDocument& doc = docOf("01000000");
    // The order matters as well as the values. IDENT and CHUNKS stay in front, P_NAME now stands
    // under [PROPERTIES], and TYPE has left the top level for [DATA] at the end.
    EXPECT_EQ(doc.toStringList(),
              (QStringList{"IDENT=01000000", "CHUNKS=2", "[PROPERTIES]", "P_NAME=SKP1",
                           "P_DATE=2024-03-05", "P_TIME=12:34", "P_REGISTRATION=WA 12345",
                           "P_MANUFACTURER=Skoda", "P_CAR=Octavia", "P_ENGINE=1.9 TDI",
                           "P_VIN=TMBAB41U012345678", "P_VINHASH=7", "P_MILEAGE=123456",
                           "P_DESCRIPTION=opis", "[DATA]", "TYPE=8"}));
}

TEST_F(DeviceTreeTest, DirectoryIdentificationLeavesTheVehicleKeysEmpty) {
    tree.HandleTreeReply(ReplyFrame::Parse(itemReply("01000000", 0, "POMIARY", 0)), queue);
    // The block carries the same vehicle data as a file's, but its type byte is 0. The name, date
    // and description are taken over, and the vehicle data is not.
    tree.HandleIdnReply(ReplyFrame::Parse(fileBlock("01000000", 0, "POMIARY")));
    const MeasurementDocument& doc = docOf("01000000");
    EXPECT_EQ(doc.value("P_NAME"), "POMIARY");
    EXPECT_EQ(doc.value("P_DATE"), "2024-03-05");
    EXPECT_EQ(doc.value("P_DESCRIPTION"), "opis");
    for (const char* key : {"P_REGISTRATION", "P_MANUFACTURER", "P_CAR", "P_ENGINE", "P_VIN",
                            "P_VINHASH", "P_MILEAGE"}) {
        // The key has to be present with an empty value; checking the value alone would not show
        // that the key was written.
        EXPECT_TRUE(doc.hasKey(key)) << key;
        EXPECT_EQ(doc.value(key), "") << key;
    }
    EXPECT_EQ(doc.sectionValue("DATA", "TYPE"), "0");
}

TEST_F(DeviceTreeTest, DeviceAndOwnerIdentification) {
    // The stamp is stored before the device reply is handled, because that reply already fills
    // O_SEAL from it. Outer blanks are trimmed, and the line break becomes a backslash and the
    // letter n, which keeps the value on one line of the document.
    WriteStamp(QStringLiteral("  SKP Nr 1\r\nWarszawa  "));
    const QString device =
        BuildFrame("4420"
                   "00000000" +
                   hexText("ZQD640", 10) + hexText("1.07", 24) + hexText("3.9.20", 24) +
                   hexText("2024-01-15", 10) + hexText("ITS", 24) + hexText("640-1", 24));
    ASSERT_TRUE(tree.HandleIdnReply(ReplyFrame::Parse(device)));
    const MeasurementDocument& doc = *root->document();
    EXPECT_EQ(doc.value("D_NAME"), "ZQD640");
    EXPECT_EQ(doc.value("D_VERPRG"), "3.9.20");
    EXPECT_EQ(doc.value("D_SERIAL"), "640-1");
    EXPECT_EQ(doc.value("O_SEAL"), "SKP Nr 1\\nWarszawa") << "the stored stamp, trimmed";

    const QString owner = BuildFrame("4421"
                                     "00000000" +
                                     hexText("Stacja", 96) + hexText("Polna 1", 48) +
                                     hexText("Warszawa", 72) + hexText("SKP-01", 24));
    // The fifth field no longer fits in a frame.
    tree.HandleIdnReply(ReplyFrame::Parse(owner));
    // The seal is put together in another order than the fields arrive: first the first field,
    // then the fourth, then the second and third. The blank after SKP-01 is left although no fifth
    // field follows it. The four fields take 240 bytes and the frame 248, of the 255 a one-byte
    // length can count.
    EXPECT_EQ(doc.value("O_SEAL"), "Stacja\\nSKP-01 \\nPolna 1 Warszawa");

    const QString blank = BuildFrame("4421"
                                     "00000000" +
                                     hexText("", 96));
    tree.HandleIdnReply(ReplyFrame::Parse(blank));
    EXPECT_EQ(doc.value("O_SEAL"), "SKP Nr 1\\nWarszawa")
        << "an empty owner falls back on the stamp";
}

TEST_F(DeviceTreeTest, IdentificationOfAnUnknownEntryOrBlockChangesNothing) {
    // The result tells whether the block's sub-code is known, not whether anything was changed: 22
    // for an entry that was never listed gives true, while the sub-code 2A gives false.
    EXPECT_TRUE(tree.HandleIdnReply(ReplyFrame::Parse(fileBlock("09000000", 8, "X"))));
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_TRUE(root->document()->isEmpty());
    EXPECT_FALSE(tree.HandleIdnReply(ReplyFrame::Parse(BuildFrame("442A00000000"
                                                                  "01"))));
    EXPECT_TRUE(root->document()->isEmpty());
}

// The scanner's whole memory read as the connection reads it: every request
// the tree queues is answered from a script of the scanner's replies, in the
// order queued, until nothing is left; the session then holds the memory as
// the scanner has it, each entry with its identification.
TEST_F(DeviceTreeTest, ASessionIsBuiltFromAScriptOfReplies) {
    // The memory: POMIARY (SKP1, ARCHIWUM (STARY)), LUZNY.
    struct Entry {
        QString ident;
        int type;
        QByteArray name;
        QStringList children; // their IDENTs
    };
    const QList<Entry> memory = {
        {"00000000", 0, "", {"01000000", "02000000"}},
        {"01000000", 0, "POMIARY", {"01010000", "02010000"}},
        {"01010000", 8, "SKP1", {}},
        {"02010000", 0, "ARCHIWUM", {"01020100"}},
        {"01020100", 3, "STARY", {}},
        {"02000000", 6, "LUZNY", {}},
    };
    // The requests themselves are the keys, so the tree must build them character for character
    // like the Build functions here. The memory above yields 13 entries: 3 counts for the
    // directories including the root, 5 items and 5 identifications.
    QHash<QString, QString> script; // request -> reply
    for (const Entry& e : memory) {
        if (e.type == 0) // only a directory is listed
            script.insert(BuildTreeCountRequest(e.ident),
                          BuildFrame("4200" + e.ident + HexByte(int(e.children.size()))));
        for (int i = 0; i < e.children.size(); ++i) {
            // Each ident in a children list needs its own entry in the memory, as the result of
            // the search is used directly.
            const auto child = std::find_if(memory.begin(), memory.end(), [&](const Entry& c) {
                return c.ident == e.children[i];
            });
            script.insert(BuildTreeItemRequest(i, e.ident),
                          itemReply(child->ident, child->type, child->name, 1));
        }
        // The root is the scanner itself and no item reply announces it, so the tree never asks
        // for its file identification. A script entry for it would break the count of requests at
        // the end.
        if (e.ident != "00000000")
            script.insert(BuildIdnRequest(ZqdCode::IDN_FILE, e.ident),
                          fileBlock(e.ident, e.type, e.name));
    }

    queue.add(BuildTreeCountRequest("00000000"));
    QStringList asked;
    while (!queue.isEmpty()) {
        const QString request = queue.toStringList().first();
        // The request is taken off before its reply is handled, because handling a tree reply
        // appends further requests to the same queue.
        queue.removeAt(0);
        asked << request;
        ASSERT_TRUE(script.contains(request)) << request.toStdString();
        const QString reply = script.value(request);
        // Characters 0 and 1 are the length byte, so the command byte is at offset 2: 44 goes to
        // the identification handler, and the 42 replies to the tree.
        if (reply.mid(2, 2) == "44")
            ASSERT_TRUE(tree.HandleIdnReply(ReplyFrame::Parse(reply)));
        else
            tree.HandleTreeReply(ReplyFrame::Parse(reply), queue);
        ASSERT_LT(asked.size(), 100) << "the reading ends";
    }
    EXPECT_EQ(asked.size(), script.size()) << "every request once";
    // Breadth first: the root's items before anything below them.
    EXPECT_EQ(asked.mid(0, 3),
              (QStringList{BuildTreeCountRequest("00000000"), BuildTreeItemRequest(0, "00000000"),
                           BuildTreeItemRequest(1, "00000000")}));

    // A std::function is used because the lambda calls itself for the children. A directory gets a
    // slash, and an entry with children gets them in brackets, so ARCHIWUM holding STARY reads
    // ARCHIWUM/(STARY).
    std::function<QString(const SessionNode*)> shape = [&](const SessionNode* node) {
        QStringList names;
        for (int i = 0; i < node->childCount(); ++i) {
            const SessionNode* c = node->child(i);
            names << c->name() + (c->kind() == SessionNode::Kind::Directory ? "/" : "") +
                         (c->childCount() ? "(" + shape(c) + ")" : "");
        }
        return names.join(' ');
    };
    EXPECT_EQ(shape(root.get()), "POMIARY/(SKP1 ARCHIWUM/(STARY)) LUZNY");
    const SessionNode* stary = tree.FindDeviceNode("01020100");
    ASSERT_NE(stary, nullptr);
    // Checks the deepest step of the parent rule: 01020100 without its first byte, and with 00
    // added, is 02010000.
    EXPECT_EQ(stary->parent(), tree.FindDeviceNode("02010000"));
    EXPECT_EQ(stary->document()->value("P_REGISTRATION"), "WA 12345");
    EXPECT_EQ(stary->document()->sectionValue("DATA", "TYPE"), "3");
}
