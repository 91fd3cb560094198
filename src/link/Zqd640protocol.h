#pragma once

#include "link/ZqdCode.h"

#include <QString>

#include <optional>

// The scanner's wire protocol. A frame is held as hex text (a HexFrame):
// length byte LL, command code, parameters, checksum CC. LL counts every
// byte of the frame; CC makes all bytes sum to 0 modulo 256. Bytes are
// numbered from 1: byte k is characters 2k-1 and 2k. Everything here is a
// pure function of its arguments. A reply is taken apart once into a
// ReplyFrame (ReplyFrame.h); the reply readers below read one field of a
// reply given as text through it.

// The longest payload (command code and parameters) that LL can describe.
constexpr int kMaxPayloadBytes = 253;

// Frame level.

// LL + payload + CC for the payload's whole digit pairs (a last single digit
// is dropped). A payload longer than kMaxPayloadBytes cannot be framed: the
// result is then empty, and an empty frame is never sent.
QString BuildFrame(const QString& payload);
// The frame of a command, its sub-code and the parameters after them.
QString BuildFrame(ZqdCode::Command command, ZqdCode::SubCode subCode,
                   const QString& parameters = QString());
// Exact check: at least 5 characters, and rebuilding the frame from its
// inner characters gives the identical text (so lower-case LL or CC fails).
bool VerifyFrame(const QString& frame);
QString FrameCode(const QString& frame);
// The command and sub-code of a request the program made; none when the
// digits are no code (ZqdCode::CommandOf).
std::optional<ZqdCode::Command> RequestCode(const QString& request);
std::optional<ZqdCode::SubCode> RequestSubCode(const QString& request);
QString ReplyCode(const QString& reply);
// Byte k as the (at most two) characters that hold it, and as a value, the
// default when they are not hex.
QString FrameByteText(const QString& frame, int k);
int FrameByteValue(const QString& frame, int k, int defaultValue);
QString FrameSubCode(const QString& frame);
int FrameByte4(const QString& frame);
// Byte 4 for a FUN reply (51), else byte 3.
QString ReplyStatusByte(const QString& reply);

// Requests.

QString BuildStartRequest(const QString& languageCode, bool service);
QString BuildTreeCountRequest(const QString& ident);
QString BuildTreeItemRequest(int index, const QString& ident);
QString BuildFileChunkRequest(const QString& ident, int chunk);
// The request for the chunk after the one `request` asked for, when `reply`
// is a sound answer to it that carries data (the file goes on); else "".
QString NextFileChunkRequest(const QString& request, const QString& reply);
QString BuildIdnRequest(ZqdCode::SubCode subCode, const QString& ident);
QString BuildEndRequest();
QString BuildActRequest(ZqdCode::SubCode subCode, int block, const QString& data);
QString BuildStatRequest(ZqdCode::SubCode subCode);
QString BuildFunDelete(const QString& ident);
QString BuildFunEraseMemory();
QString BuildFunTidyMemory();
// The first 24 characters of the name, as bytes of the scanner's code page.
QString BuildFunRename(const QString& ident, const QString& name);
QString BuildFunMakeDir(const QString& parentIdent, const QString& name);
QString BuildFunMove(const QString& ident, const QString& targetIdent);

// Replies.

// Whether a whole frame can answer the request: its code is the request's
// with bit 0x40 set (a chunk or an identification also names the request's
// entry), or it is the scanner's own END, which may come in place of any
// reply.
bool ReplyMayAnswer(const QString& request, const QString& reply);

struct IdnDeviceBlock {
    QString name, version, programVersion, dateTime, its, serial;
};
struct IdnOwnerBlock {
    QString field1, field2, field3, field4, field5, field6;
};
// The numbers come as decimal text: type -1 and the VIN check value and
// mileage 0 when not hex; the mileage is a signed 32-bit value.
struct IdnFileBlock {
    QString name, date, time, type, registration, manufacturer, car, engine, vin, vinCheck, mileage,
        description;
};

QString StartReplyResult(const QString& reply);
QString TreeReplySubCode(const QString& reply);
QString IdnReplySubCode(const QString& reply);
QString FileReplySubCode(const QString& reply);
QString StatReplySubCode(const QString& reply);
QString ActReplySubCode(const QString& reply);
// Bytes 4-7; empty when the reply is too short to hold them.
QString TreeReplyIdent(const QString& reply);
QString IdnReplyIdent(const QString& reply);
QString FileReplyIdent(const QString& reply);
// Exactly 18 characters; the count is left alone when byte 8 is not hex.
bool ParseTreeCount(const QString& reply, int& count);
// Exactly 70 characters; type and chunk count are left alone when not hex.
// The name runs to the first 00 byte (an FF byte stays part of it).
bool ParseTreeItem(const QString& reply, int& type, QString& name, int& chunks);
// The block parsers take their fields from byte 8 on and check no length:
// fields beyond the end of a short reply come out empty (or as defaults).
void ParseIdnDevice(const QString& reply, IdnDeviceBlock& block);
void ParseIdnOwner(const QString& reply, IdnOwnerBlock& block);
void ParseIdnFile(const QString& reply, IdnFileBlock& block);
// presence -1 when not hex; size in bytes, the KiB value capped at 4096.
void ParseIdnImage(const QString& reply, int& presence, QString& version, int& size);
void ParseFileChunk(const QString& reply, int& progress, int& secondByte, QString& data);
QString ActReplyData(const QString& reply);
int StatReplyUsedPercent(const QString& reply);
bool StatReplyTidyFlag(const QString& reply);
QString FunReplyResult(const QString& reply);
