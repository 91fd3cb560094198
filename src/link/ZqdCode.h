#pragma once

#include <QString>

// The codes of the scanner's wire protocol.

namespace ZqdCode {

// Request codes.
inline const QString REQ_START = QStringLiteral("01");
inline const QString REQ_TREE = QStringLiteral("02");
inline const QString REQ_FILE = QStringLiteral("03");
inline const QString REQ_IDN = QStringLiteral("04");
inline const QString REQ_END = QStringLiteral("05");
inline const QString REQ_ACT = QStringLiteral("0F");
inline const QString REQ_STAT = QStringLiteral("10");
inline const QString REQ_FUN = QStringLiteral("11");

// Reply codes: the request's code + 0x40.
inline const QString REPLY_START = QStringLiteral("41");
inline const QString REPLY_TREE = QStringLiteral("42");
inline const QString REPLY_FILE = QStringLiteral("43");
inline const QString REPLY_IDN = QStringLiteral("44");
inline const QString REPLY_END = QStringLiteral("45");
inline const QString REPLY_ACT = QStringLiteral("4F");
inline const QString REPLY_STAT = QStringLiteral("50");
inline const QString REPLY_FUN = QStringLiteral("51");

inline const QString START_LANGUAGE = QStringLiteral("00");
// Version check of START: anything but 01 and 02 counts as agreement.
inline const QString START_VERSIONS_AGREE = QStringLiteral("00");
inline const QString START_UPDATE_PROGRAM = QStringLiteral("01");
inline const QString START_UPDATE_SCANNER = QStringLiteral("02");

inline const QString ACT_WRITE_BLOCK = QStringLiteral("00");
inline const QString ACT_PROGRAM = QStringLiteral("01");
inline const QString ACT_DECLINE = QStringLiteral("02");
inline const QString ACT_READ_PROGRAM = QStringLiteral("10");
inline const QString ACT_READ_SYSTEM = QStringLiteral("20");
inline const QString ACT_READ_LOADER = QStringLiteral("40");

inline const QString STAT_SUB = QStringLiteral("00");
inline const QString TREE_SUB = QStringLiteral("00");
inline const QString FILE_SUB = QStringLiteral("00");

inline const QString IDN_DEVICE = QStringLiteral("00");
inline const QString IDN_OWNER = QStringLiteral("01");
inline const QString IDN_FILE = QStringLiteral("02");
inline const QString IDN_PROGRAM = QStringLiteral("0A");
inline const QString IDN_SYSTEM = QStringLiteral("0B");
inline const QString IDN_LOADER = QStringLiteral("0C");

inline const QString IDN_BLOCK_DEVICE = QStringLiteral("20");
inline const QString IDN_BLOCK_OWNER = QStringLiteral("21");
inline const QString IDN_BLOCK_FILE = QStringLiteral("22");
inline const QString IDN_BLOCK_PROGRAM = QStringLiteral("2A");
inline const QString IDN_BLOCK_SYSTEM = QStringLiteral("2B");
inline const QString IDN_BLOCK_LOADER = QStringLiteral("2C");

inline const QString FUN_DELETE = QStringLiteral("01");
inline const QString FUN_ERASE_MEMORY = QStringLiteral("02");
inline const QString FUN_TIDY_MEMORY = QStringLiteral("03");
inline const QString FUN_RENAME = QStringLiteral("04");
inline const QString FUN_MAKE_DIR = QStringLiteral("05");
inline const QString FUN_MOVE = QStringLiteral("06");

inline const QString FUN_FAILED = QStringLiteral("00");
inline const QString FUN_DONE = QStringLiteral("01");

inline const QString ROOT_IDENT = QStringLiteral("00000000");

} // namespace ZqdCode
