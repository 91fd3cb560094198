#pragma once

#include "link/Zqd640protocol.h"
#include "link/ZqdCode.h"

#include <QString>

#include <optional>

// A reply of the scanner as it was received, checked and taken apart once:
// whether its length byte and checksum hold, its code, sub-code and status,
// and readers of its fields. The hex text it came as stays with it, for the
// debug log and for the documents that keep a file's data as hex text.
//
// The readers read the text as the protocol's reply readers always have
// (a pair that is not hex counts as the reader's default, a field beyond
// the end of a short reply comes out empty), whether or not the frame
// passed its check: only a valid frame is handed on to the windows.
class ReplyFrame {
public:
    // No reply at all: empty and not valid.
    ReplyFrame() = default;
    // The one way a reply becomes a frame.
    static ReplyFrame Parse(const QString& text);

    // --- the frame -------------------------------------------------------------
    const QString& Text() const { return m_text; }
    bool IsEmpty() const { return m_text.isEmpty(); }
    // Length byte and checksum as the frame rule wants them, digit for digit.
    bool IsValid() const { return m_valid; }
    // Byte 2; none when the text is shorter than 5 characters or the digits
    // are no code (lower case among them), so that nothing dispatches it.
    std::optional<ZqdCode::Command> Code() const { return m_code; }
    // Byte 3: a reply's sub-code or block code, read as Code() is.
    std::optional<ZqdCode::SubCode> SubCode() const { return m_subCode; }
    // The status byte as it came: byte 4 of a FUN reply, else byte 3.
    const QString& StatusText() const { return m_status; }
    // The status byte's value (ZqdCode::StatusOf); none when it is not a
    // number.
    std::optional<ZqdCode::Status> Status() const { return m_statusValue; }
    // The scanner is busy and wants the request again.
    bool IsBusy() const;

    // --- the fields ------------------------------------------------------------
    // START: bytes 4 … LL−1, the version check's result, as it came and
    // as what it means.
    QString StartResult() const;
    ZqdCode::VersionCheck StartVersionCheck() const;
    // TREE, IDN, FILE: the entry's IDENT (bytes 4–7); "" when the reply is
    // too short to hold it.
    QString Ident() const;
    // TREE count: false unless the reply is exactly 9 bytes; the count is
    // left alone when byte 8 is not hex.
    bool TreeCount(int& count) const;
    // TREE item: false unless the reply is exactly 35 bytes; type and chunk
    // count are left alone when not hex. The name runs to the first 00 byte
    // (an FF byte stays part of it).
    bool TreeItem(int& type, QString& name, int& chunks) const;
    // IDN blocks: the fields from byte 8 on, no length checked.
    void IdnDevice(IdnDeviceBlock& block) const;
    void IdnOwner(IdnOwnerBlock& block) const;
    void IdnFile(IdnFileBlock& block) const;
    // presence -1 when not hex; size in bytes, the KiB value capped at 4096.
    void IdnImage(int& presence, QString& version, int& size) const;
    // FILE: progress (byte 8), the unused byte 9, and the chunk's data as
    // hex text (none for the end of the file).
    void FileChunk(int& progress, int& secondByte, QString& data) const;
    // ACT: the block number (byte 4, 0 when not hex), the same as the two
    // characters it came as, and the data (bytes 5 … LL−1) as hex text.
    int ActBlock() const;
    QString ActBlockText() const;
    QString ActData() const;
    // STAT: 100 minus the free percentage (byte 4), and whether the
    // scanner recommends tidying its memory (byte 5 is 01).
    int UsedPercent() const;
    bool TidyFlag() const;
    // FUN: the function's result (byte 4) as it came; its value is Status().
    QString FunResult() const;

private:
    QString m_text;
    bool m_valid = false;
    std::optional<ZqdCode::Command> m_code;
    std::optional<ZqdCode::SubCode> m_subCode;
    QString m_status;
    std::optional<ZqdCode::Status> m_statusValue;
};
