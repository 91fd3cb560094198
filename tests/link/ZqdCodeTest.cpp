/*
 * Checks that typed protocol codes and their two hex digits convert into each other, and that
 * malformed digits are refused. The first two tests walk one constant table, kEveryCode, whose
 * entries hold a command, sub-code or status in a variant, so that the role picks the matching
 * writer and reader. The later tests cover odd digits, the version result of START, and frames
 * built or read through typed codes.
 */
#include "link/ZqdCode.h"
#include "link/ReplyFrame.h"
#include "link/Zqd640protocol.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>
#include <variant>

namespace {

using ZqdCode::Command;
using ZqdCode::Status;
using ZqdCode::SubCode;

using AnyCode = std::variant<Command, SubCode, Status>;

// Visiting hands Digits the concrete type, which selects the overload for that role.
QString digitsOf(const AnyCode& code) {
    return std::visit([](auto c) { return ZqdCode::Digits(c); }, code);
}

// The digits read back as a code of the same role.
std::optional<AnyCode> readBack(const AnyCode& code, const QString& digits) {
    // Uses just the parser of the code's own role. 01 is REQ_START as well as ACT_PROGRAM, so
    // trying the parsers in turn could give back the wrong kind. Refused digits fall through to
    // the empty result.
    if (std::holds_alternative<Command>(code)) {
        if (const auto c = ZqdCode::CommandOf(digits))
            return AnyCode(*c);
    } else if (std::holds_alternative<SubCode>(code)) {
        if (const auto c = ZqdCode::SubCodeOf(digits))
            return AnyCode(*c);
    } else if (const auto c = ZqdCode::StatusOf(digits)) {
        return AnyCode(*c);
    }
    return std::nullopt;
}

// The expected digits are literals, so the table does not lean on the functions it tests.
struct NamedCode {
    const char* name;
    AnyCode code;
    const char* digits;
};

// Every code of the protocol with the digits it travels as.
const NamedCode kEveryCode[] = {
    {"REQ_START", ZqdCode::REQ_START, "01"},
    {"REQ_TREE", ZqdCode::REQ_TREE, "02"},
    {"REQ_FILE", ZqdCode::REQ_FILE, "03"},
    {"REQ_IDN", ZqdCode::REQ_IDN, "04"},
    {"REQ_END", ZqdCode::REQ_END, "05"},
    {"REQ_ACT", ZqdCode::REQ_ACT, "0F"},
    {"REQ_STAT", ZqdCode::REQ_STAT, "10"},
    {"REQ_FUN", ZqdCode::REQ_FUN, "11"},
    {"REPLY_START", ZqdCode::REPLY_START, "41"},
    {"REPLY_TREE", ZqdCode::REPLY_TREE, "42"},
    {"REPLY_FILE", ZqdCode::REPLY_FILE, "43"},
    {"REPLY_IDN", ZqdCode::REPLY_IDN, "44"},
    {"REPLY_END", ZqdCode::REPLY_END, "45"},
    {"REPLY_ACT", ZqdCode::REPLY_ACT, "4F"},
    {"REPLY_STAT", ZqdCode::REPLY_STAT, "50"},
    {"REPLY_FUN", ZqdCode::REPLY_FUN, "51"},
    {"ACT_WRITE_BLOCK", ZqdCode::ACT_WRITE_BLOCK, "00"},
    {"ACT_PROGRAM", ZqdCode::ACT_PROGRAM, "01"},
    {"ACT_DECLINE", ZqdCode::ACT_DECLINE, "02"},
    {"ACT_READ_PROGRAM", ZqdCode::ACT_READ_PROGRAM, "10"},
    {"ACT_READ_SYSTEM", ZqdCode::ACT_READ_SYSTEM, "20"},
    {"ACT_READ_LOADER", ZqdCode::ACT_READ_LOADER, "40"},
    {"STAT_SUB", ZqdCode::STAT_SUB, "00"},
    {"TREE_SUB", ZqdCode::TREE_SUB, "00"},
    {"FILE_SUB", ZqdCode::FILE_SUB, "00"},
    {"END_SUB", ZqdCode::END_SUB, "00"},
    {"IDN_DEVICE", ZqdCode::IDN_DEVICE, "00"},
    {"IDN_OWNER", ZqdCode::IDN_OWNER, "01"},
    {"IDN_FILE", ZqdCode::IDN_FILE, "02"},
    {"IDN_PROGRAM", ZqdCode::IDN_PROGRAM, "0A"},
    {"IDN_SYSTEM", ZqdCode::IDN_SYSTEM, "0B"},
    {"IDN_LOADER", ZqdCode::IDN_LOADER, "0C"},
    {"IDN_BLOCK_DEVICE", ZqdCode::IDN_BLOCK_DEVICE, "20"},
    {"IDN_BLOCK_OWNER", ZqdCode::IDN_BLOCK_OWNER, "21"},
    {"IDN_BLOCK_FILE", ZqdCode::IDN_BLOCK_FILE, "22"},
    {"IDN_BLOCK_PROGRAM", ZqdCode::IDN_BLOCK_PROGRAM, "2A"},
    {"IDN_BLOCK_SYSTEM", ZqdCode::IDN_BLOCK_SYSTEM, "2B"},
    {"IDN_BLOCK_LOADER", ZqdCode::IDN_BLOCK_LOADER, "2C"},
    {"FUN_DELETE", ZqdCode::FUN_DELETE, "01"},
    {"FUN_ERASE_MEMORY", ZqdCode::FUN_ERASE_MEMORY, "02"},
    {"FUN_TIDY_MEMORY", ZqdCode::FUN_TIDY_MEMORY, "03"},
    {"FUN_RENAME", ZqdCode::FUN_RENAME, "04"},
    {"FUN_MAKE_DIR", ZqdCode::FUN_MAKE_DIR, "05"},
    {"FUN_MOVE", ZqdCode::FUN_MOVE, "06"},
    {"FUN_FAILED", ZqdCode::FUN_FAILED, "00"},
    {"FUN_DONE", ZqdCode::FUN_DONE, "01"},
    {"STATUS_BUSY", ZqdCode::STATUS_BUSY, "85"},
    {"STATUS_SAME_OR_OLDER_VERSION", ZqdCode::STATUS_SAME_OR_OLDER_VERSION, "C2"},
};

} // namespace

// Each code is written as its digits and read back from them as itself; its
// digits in lower case are no code, but a status is read whatever its case.
TEST(ZqdCode, EveryCodeGoesToItsDigitsAndBack) {
    for (const NamedCode& c : kEveryCode) {
        SCOPED_TRACE(c.name);
        const QString digits = QString::fromLatin1(c.digits);
        EXPECT_EQ(digitsOf(c.code), digits);
        // Variants are equal only if they hold the same alternative, so this compares the role as
        // well as the value.
        EXPECT_EQ(readBack(c.code, digits), std::optional<AnyCode>(c.code));
        const QString lower = digits.toLower();
        // Digits without letters have no other lower-case form to try. 0F becomes 0f and is
        // refused as a command; C2 becomes c2 and is still a status.
        if (lower == digits)
            continue;
        if (std::holds_alternative<Status>(c.code))
            EXPECT_EQ(readBack(c.code, lower), std::optional<AnyCode>(c.code));
        else
            EXPECT_EQ(readBack(c.code, lower), std::nullopt);
    }
}

// No two commands share their digits (sub-codes do: each belongs to its
// command), and each reply's code is its request's with bit 0x40 set.
TEST(ZqdCode, TheCommandsAreDistinctAndEachReplyIsItsRequestWithBit0x40) {
    std::set<QString> seen;
    for (const NamedCode& c : kEveryCode) {
        if (!std::holds_alternative<Command>(c.code))
            continue;
        // The insert reports false when the digits are already in the set, so the later command of
        // a clashing pair is named.
        EXPECT_TRUE(seen.insert(digitsOf(c.code)).second) << c.name;
    }
    const std::pair<Command, Command> pairs[] = {
        {ZqdCode::REQ_START, ZqdCode::REPLY_START}, {ZqdCode::REQ_TREE, ZqdCode::REPLY_TREE},
        {ZqdCode::REQ_FILE, ZqdCode::REPLY_FILE},   {ZqdCode::REQ_IDN, ZqdCode::REPLY_IDN},
        {ZqdCode::REQ_END, ZqdCode::REPLY_END},     {ZqdCode::REQ_ACT, ZqdCode::REPLY_ACT},
        {ZqdCode::REQ_STAT, ZqdCode::REPLY_STAT},   {ZqdCode::REQ_FUN, ZqdCode::REPLY_FUN},
    };
    // For instance 0F | 40 = 4F and 10 | 40 = 50.
    for (const auto& [request, reply] : pairs)
        EXPECT_EQ(ZqdCode::ValueOf(reply), ZqdCode::ValueOf(request) | 0x40)
            << digitsOf(request).toStdString();
}

// Digits that are no code: a code is exactly two upper-case hex digits. A
// status is one or two hex digits of either case, and nothing else.
TEST(ZqdCode, DigitsThatAreNoCode) {
    struct Case {
        const char* digits;
        std::optional<int> code;
        std::optional<int> status;
    };
    // 47 is no entry of kEveryCode and is still read: the parsers check the form, not whether the
    // code is known. Blanks and signs are tried because a general parser such as QString::toInt
    // accepts them.
    const Case cases[] = {
        {"4F", 0x4F, 0x4F},
        {"47", 0x47, 0x47},
        {"00", 0x00, 0x00},
        {"FF", 0xFF, 0xFF},
        {"4f", std::nullopt, 0x4F},
        {"c2", std::nullopt, 0xC2},
        {"", std::nullopt, std::nullopt},
        {"4", std::nullopt, 0x04},
        {"4F0", std::nullopt, std::nullopt},
        {"G1", std::nullopt, std::nullopt},
        {" 4", std::nullopt, std::nullopt},
        {"+4", std::nullopt, std::nullopt},
        {"-8", std::nullopt, std::nullopt},
        {"ZZ", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        const QString digits = QString::fromLatin1(c.digits);
        const auto command = ZqdCode::CommandOf(digits);
        const auto subCode = ZqdCode::SubCodeOf(digits);
        const auto status = ZqdCode::StatusOf(digits);
        // An optional int gives the three roles one comparable form; it is spelled out because
        // both branches of the conditional need a common type with nullopt.
        EXPECT_EQ(command ? std::optional<int>(ZqdCode::ValueOf(*command)) : std::nullopt, c.code);
        EXPECT_EQ(subCode ? std::optional<int>(ZqdCode::ValueOf(*subCode)) : std::nullopt, c.code);
        EXPECT_EQ(status ? std::optional<int>(ZqdCode::ValueOf(*status)) : std::nullopt, c.status);
    }
}

// Only exactly 01 or 02 asks for an update; every other result agrees.
TEST(ZqdCode, TheVersionCheckOfStart) {
    // The whole text counts, not its number or first byte: 1 and +1 are not 01, and 0102 starts
    // with 01 but still means agreement.
    const std::pair<const char*, ZqdCode::VersionCheck> cases[] = {
        {"01", ZqdCode::START_UPDATE_PROGRAM}, {"02", ZqdCode::START_UPDATE_SCANNER},
        {"00", ZqdCode::START_VERSIONS_AGREE}, {"03", ZqdCode::START_VERSIONS_AGREE},
        {"", ZqdCode::START_VERSIONS_AGREE},   {"0102", ZqdCode::START_VERSIONS_AGREE},
        {"1", ZqdCode::START_VERSIONS_AGREE},  {"+1", ZqdCode::START_VERSIONS_AGREE},
    };
    for (const auto& [result, check] : cases) {
        EXPECT_EQ(ZqdCode::VersionCheckOf(QString::fromLatin1(result)), check) << result;
        // And as the START reply brings it.
        const QString reply = BuildFrame(QStringLiteral("4100") + QString::fromLatin1(result));
        // BuildFrame drops a trailing odd digit, so the reply for 1 would carry an empty result
        // and test another text. +1 has an even length and is kept in the frame, though it is not
        // hex.
        if (QString::fromLatin1(result).size() % 2 == 0) {
            EXPECT_EQ(ReplyFrame::Parse(reply).StartVersionCheck(), check) << result;
        }
    }
}

// A frame is built from typed codes with the same digits as from their text.
TEST(ZqdCode, FramesBuiltFromCodes) {
    // The typed form writes code, sub-code and then the remaining digits: 0F, 20, 01.
    EXPECT_EQ(BuildFrame(ZqdCode::REQ_ACT, ZqdCode::ACT_READ_SYSTEM, QStringLiteral("01")),
              BuildFrame(QStringLiteral("0F2001")));
    // The remaining digits may be left out: 04 + 43 + 00 = 47, completed by B9.
    EXPECT_EQ(BuildFrame(ZqdCode::REPLY_FILE, ZqdCode::FILE_SUB), QStringLiteral("0443"
                                                                                 "00B9"));
    // An empty optional is unequal to a code, so no separate check that one was found is needed.
    EXPECT_EQ(RequestCode(BuildFunMove("01000000", "02000000")), ZqdCode::REQ_FUN);
    EXPECT_EQ(RequestSubCode(BuildFunMove("01000000", "02000000")), ZqdCode::FUN_MOVE);
    EXPECT_EQ(RequestCode(QStringLiteral("0405")), std::nullopt) << "too short to hold a code";
    // The sum is right, 04 + 0F + 00 + ED = 100, so the lower-case f alone makes it fail.
    EXPECT_EQ(RequestCode(QStringLiteral("040f00ED")), std::nullopt) << "lower case";
}
