#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The codes of the scanner's wire protocol, each a value of its role. A
// code travels as one byte, two upper-case hex digits in a frame's text;
// ZqdCode.cpp is the one place that turns a code into its digits and two
// digits into a code: the request builders (Zqd640protocol.cpp) write codes
// through it, the frame parser (ReplyFrame.cpp) reads them through it, and
// everything else compares and switches on the values.

namespace ZqdCode {

// Byte 2 of a frame: a request's command, or a reply's, which is the
// request's with bit 0x40 set.
enum class Command : std::uint8_t {};
// Byte 3 of a request (its sub-code), and of a reply that says what it
// answers with it: the sub-code again, an identification's block code, a
// function's number.
enum class SubCode : std::uint8_t {};
// A reply's status byte: byte 3, or byte 4 (the function's result) of a FUN
// reply. Bit 0x80 marks an error of the scanner.
enum class Status : std::uint8_t {};
// What the version check of START found.
enum class VersionCheck : std::uint8_t {};

constexpr std::uint8_t ValueOf(Command code) {
    return static_cast<std::uint8_t>(code);
}
constexpr std::uint8_t ValueOf(SubCode code) {
    return static_cast<std::uint8_t>(code);
}
constexpr std::uint8_t ValueOf(Status status) {
    return static_cast<std::uint8_t>(status);
}

// The reply's code to a request.
constexpr Command ReplyTo(Command request) {
    return Command{static_cast<std::uint8_t>(ValueOf(request) | 0x40)};
}

constexpr bool IsError(Status status) {
    return (ValueOf(status) & 0x80) != 0;
}

// Request codes.
inline constexpr Command REQ_START{0x01};
inline constexpr Command REQ_TREE{0x02};
inline constexpr Command REQ_FILE{0x03};
inline constexpr Command REQ_IDN{0x04};
inline constexpr Command REQ_END{0x05};
inline constexpr Command REQ_ACT{0x0F};
inline constexpr Command REQ_STAT{0x10};
inline constexpr Command REQ_FUN{0x11};

// Reply codes: the request's code + 0x40.
inline constexpr Command REPLY_START = ReplyTo(REQ_START);
inline constexpr Command REPLY_TREE = ReplyTo(REQ_TREE);
inline constexpr Command REPLY_FILE = ReplyTo(REQ_FILE);
inline constexpr Command REPLY_IDN = ReplyTo(REQ_IDN);
inline constexpr Command REPLY_END = ReplyTo(REQ_END);
inline constexpr Command REPLY_ACT = ReplyTo(REQ_ACT);
inline constexpr Command REPLY_STAT = ReplyTo(REQ_STAT);
inline constexpr Command REPLY_FUN = ReplyTo(REQ_FUN);

// The language code START is made with when the language names none: a
// text, as the language's own code is.
inline const QString START_LANGUAGE = QStringLiteral("00");
// Version check of START: anything but 01 and 02 counts as agreement.
inline constexpr VersionCheck START_VERSIONS_AGREE{0x00};
inline constexpr VersionCheck START_UPDATE_PROGRAM{0x01};
inline constexpr VersionCheck START_UPDATE_SCANNER{0x02};

inline constexpr SubCode ACT_WRITE_BLOCK{0x00};
inline constexpr SubCode ACT_PROGRAM{0x01};
inline constexpr SubCode ACT_DECLINE{0x02};
inline constexpr SubCode ACT_READ_PROGRAM{0x10};
inline constexpr SubCode ACT_READ_SYSTEM{0x20};
inline constexpr SubCode ACT_READ_LOADER{0x40};

inline constexpr SubCode STAT_SUB{0x00};
inline constexpr SubCode TREE_SUB{0x00};
inline constexpr SubCode FILE_SUB{0x00};
inline constexpr SubCode END_SUB{0x00};

inline constexpr SubCode IDN_DEVICE{0x00};
inline constexpr SubCode IDN_OWNER{0x01};
inline constexpr SubCode IDN_FILE{0x02};
inline constexpr SubCode IDN_PROGRAM{0x0A};
inline constexpr SubCode IDN_SYSTEM{0x0B};
inline constexpr SubCode IDN_LOADER{0x0C};

inline constexpr SubCode IDN_BLOCK_DEVICE{0x20};
inline constexpr SubCode IDN_BLOCK_OWNER{0x21};
inline constexpr SubCode IDN_BLOCK_FILE{0x22};
inline constexpr SubCode IDN_BLOCK_PROGRAM{0x2A};
inline constexpr SubCode IDN_BLOCK_SYSTEM{0x2B};
inline constexpr SubCode IDN_BLOCK_LOADER{0x2C};

inline constexpr SubCode FUN_DELETE{0x01};
inline constexpr SubCode FUN_ERASE_MEMORY{0x02};
inline constexpr SubCode FUN_TIDY_MEMORY{0x03};
inline constexpr SubCode FUN_RENAME{0x04};
inline constexpr SubCode FUN_MAKE_DIR{0x05};
inline constexpr SubCode FUN_MOVE{0x06};

// A function's result, the status byte of a FUN reply.
inline constexpr Status FUN_FAILED{0x00};
inline constexpr Status FUN_DONE{0x01};

// The scanner is busy and wants the request again.
inline constexpr Status STATUS_BUSY{0x85};
// The image to be written is the scanner's own version or older.
inline constexpr Status STATUS_SAME_OR_OLDER_VERSION{0xC2};

inline const QString ROOT_IDENT = QStringLiteral("00000000");

// --- the digits on the wire -----------------------------------------------------

// The two upper-case hex digits a code is written as.
QString Digits(Command code);
QString Digits(SubCode code);
QString Digits(Status status);

// The code that two digits are: none unless they are exactly two upper-case
// hex digits. Lower case is no code of the protocol, so a frame that brings
// its code that way is not dispatched.
std::optional<Command> CommandOf(QStringView digits);
std::optional<SubCode> SubCodeOf(QStringView digits);
// The status byte read as a number: one or two hex digits of either case,
// so that an error is reported whatever case its digits came in.
std::optional<Status> StatusOf(QStringView digits);
// START's result (its reply's bytes from 4 on): exactly 01 or 02 asks for an
// update, anything else (no result too) is agreement.
VersionCheck VersionCheckOf(QStringView result);

} // namespace ZqdCode
