// The scanner's wire protocol: frames as hex text, their checks and their fields.
#include "link/Zqd640protocol.h"

#include "platform/CodePage.h"
#include "platform/Hexascii.h"

#include <cstdint>

namespace {

// Byte k (from 1) as the characters that hold it; fewer than two at the end
// of a short or odd text.
QString byteText(const QString& frame, int k) {
    return frame.mid(2 * k - 2, 2);
}

int byteValue(const QString& frame, int k, int defaultValue) {
    return HexValue(QStringView(frame).mid(2 * k - 2, 2), defaultValue);
}

QString identAt4(const QString& reply) {
    if (reply.size() < 14)
        return QString();
    return reply.mid(6, 8);
}

// Two, four or eight characters off the front, read as an unsigned number.
bool takeNumber(QString& s, int bytes, std::uint32_t& value) {
    const qsizetype n = qMin<qsizetype>(2 * bytes, s.size());
    const QString taken = s.left(n);
    s.remove(0, n);
    return ParseHexDigits(taken, value);
}

QString nameBytesHex(const QString& name) {
    return BytesToHex(codepage::encode(QStringView(name).left(24)));
}

QString hex4(int value) {
    const int v = value & 0xFFFF;
    return HexByte(v >> 8) + HexByte(v & 0xFF);
}

// The reply without its 7 header bytes (LL, code, block code, IDENT) and
// without its checksum: a field that runs to the end of a short reply must
// not take the checksum for a character of its text.
QString blockFields(const QString& reply) {
    return reply.mid(14, qMax<qsizetype>(0, reply.size() - 14 - 2));
}

} // namespace

QString BuildFrame(const QString& payload) {
    const qsizetype n = payload.size() / 2;
    if (n > kMaxPayloadBytes)
        return QString();
    const int ll = static_cast<int>(n) + 2;
    unsigned sum = static_cast<unsigned>(ll);
    for (qsizetype i = 0; i < n; ++i)
        sum += static_cast<unsigned>(HexValue(QStringView(payload).mid(2 * i, 2), 0));
    const int cc = static_cast<int>((256 - (sum % 256)) % 256);
    return HexByte(ll) + payload.left(2 * n) + HexByte(cc);
}

bool VerifyFrame(const QString& frame) {
    if (frame.size() < 5)
        return false;
    return BuildFrame(frame.mid(2, frame.size() - 4)) == frame;
}

QString FrameCode(const QString& frame) {
    if (frame.size() < 5)
        return QString();
    return frame.mid(2, 2);
}

QString ReplyCode(const QString& reply) {
    return FrameCode(reply);
}

QString FrameSubCode(const QString& frame) {
    return byteText(frame, 3);
}

int FrameByte4(const QString& frame) {
    return byteValue(frame, 4, 0);
}

QString ReplyStatusByte(const QString& reply) {
    return ReplyCode(reply) == ZqdCode::REPLY_FUN ? byteText(reply, 4) : byteText(reply, 3);
}

QString BuildStartRequest(const QString& languageCode, bool service) {
    std::uint32_t code = 0;
    if (!ParseHexDigits(languageCode, code))
        code = 0;
    int language = static_cast<int>(code & 0xFF);
    if (service)
        language |= 0x80;
    return BuildFrame(ZqdCode::REQ_START + HexByte(language) + QStringLiteral("01"));
}

QString BuildTreeCountRequest(const QString& ident) {
    return BuildFrame(ZqdCode::REQ_TREE + ZqdCode::TREE_SUB + ident);
}

QString BuildTreeItemRequest(int index, const QString& ident) {
    return BuildFrame(ZqdCode::REQ_TREE + ZqdCode::TREE_SUB + ident + HexByte(index));
}

QString BuildFileChunkRequest(const QString& ident, int chunk) {
    return BuildFrame(ZqdCode::REQ_FILE + ZqdCode::FILE_SUB + ident + hex4(chunk));
}

QString NextFileChunkRequest(const QString& request, const QString& reply) {
    constexpr int kRequestLength = 20;
    if (request.size() != kRequestLength || !VerifyFrame(request) ||
        FrameCode(request) != ZqdCode::REQ_FILE || FrameSubCode(request) != ZqdCode::FILE_SUB)
        return QString();
    // The empty chunk ends the file; an error or "busy" status is the
    // reply path's to handle.
    if (reply.size() <= 20 || !VerifyFrame(reply) || ReplyCode(reply) != ZqdCode::REPLY_FILE ||
        FileReplySubCode(reply) != ZqdCode::FILE_SUB)
        return QString();
    const QString ident = request.mid(6, 8);
    if (FileReplyIdent(reply) != ident)
        return QString();
    std::uint32_t chunk = 0;
    if (!ParseHexDigits(request.mid(14, 4), chunk))
        return QString();
    return BuildFileChunkRequest(ident, static_cast<int>(chunk + 1));
}

bool ReplyMayAnswer(const QString& request, const QString& reply) {
    if (reply == BuildEndRequest())
        return true;
    std::uint32_t asked = 0;
    std::uint32_t answered = 0;
    if (!ParseHexDigits(FrameCode(request), asked) || !ParseHexDigits(ReplyCode(reply), answered))
        return false;
    if (answered != (asked | 0x40))
        return false;
    // A chunk or an identification names its entry: one of another entry
    // answers an earlier request. Error and busy answers name none.
    std::uint32_t status = 0;
    const QString code = ReplyCode(reply);
    if ((code == ZqdCode::REPLY_FILE || code == ZqdCode::REPLY_IDN) &&
        ParseHexDigits(ReplyStatusByte(reply), status) && !(status & 0x80) && reply.size() >= 14 &&
        request.size() >= 14)
        return reply.mid(6, 8) == request.mid(6, 8);
    return true;
}

QString BuildIdnRequest(const QString& subCode, const QString& ident) {
    return BuildFrame(ZqdCode::REQ_IDN + subCode + ident);
}

QString BuildEndRequest() {
    return BuildFrame(ZqdCode::REQ_END + QStringLiteral("00"));
}

QString BuildActRequest(const QString& subCode, int block, const QString& data) {
    return BuildFrame(ZqdCode::REQ_ACT + subCode + HexByte(block) + data);
}

QString BuildStatRequest(const QString& subCode) {
    return BuildFrame(ZqdCode::REQ_STAT + subCode);
}

QString BuildFunDelete(const QString& ident) {
    return BuildFrame(ZqdCode::REQ_FUN + ZqdCode::FUN_DELETE + ident);
}

QString BuildFunEraseMemory() {
    return BuildFrame(ZqdCode::REQ_FUN + ZqdCode::FUN_ERASE_MEMORY);
}

QString BuildFunTidyMemory() {
    return BuildFrame(ZqdCode::REQ_FUN + ZqdCode::FUN_TIDY_MEMORY);
}

QString BuildFunRename(const QString& ident, const QString& name) {
    return BuildFrame(ZqdCode::REQ_FUN + ZqdCode::FUN_RENAME + ident + nameBytesHex(name));
}

QString BuildFunMakeDir(const QString& parentIdent, const QString& name) {
    return BuildFrame(ZqdCode::REQ_FUN + ZqdCode::FUN_MAKE_DIR + parentIdent + nameBytesHex(name));
}

QString BuildFunMove(const QString& ident, const QString& targetIdent) {
    return BuildFrame(ZqdCode::REQ_FUN + ZqdCode::FUN_MOVE + ident + targetIdent);
}

QString StartReplyResult(const QString& reply) {
    if (reply.size() < 9)
        return QString();
    return reply.mid(6, reply.size() - 8);
}

QString TreeReplySubCode(const QString& reply) {
    return byteText(reply, 3);
}
QString IdnReplySubCode(const QString& reply) {
    return byteText(reply, 3);
}
QString FileReplySubCode(const QString& reply) {
    return byteText(reply, 3);
}
QString StatReplySubCode(const QString& reply) {
    return byteText(reply, 3);
}
QString ActReplySubCode(const QString& reply) {
    return byteText(reply, 3);
}

QString TreeReplyIdent(const QString& reply) {
    return identAt4(reply);
}
QString IdnReplyIdent(const QString& reply) {
    return identAt4(reply);
}
QString FileReplyIdent(const QString& reply) {
    return identAt4(reply);
}

bool ParseTreeCount(const QString& reply, int& count) {
    if (reply.size() != 18)
        return false;
    count = byteValue(reply, 8, count);
    return true;
}

bool ParseTreeItem(const QString& reply, int& type, QString& name, int& chunks) {
    if (reply.size() != 70)
        return false;
    type = byteValue(reply, 8, type);
    std::uint32_t c = 0;
    if (ParseHexDigits(QStringView(reply).mid(64, 4), c))
        chunks = static_cast<int>(c);
    QByteArray bytes;
    for (int k = 9; k <= 32; ++k) {
        const int v = byteValue(reply, k, 0);
        if (v == 0)
            break;
        bytes.append(static_cast<char>(v));
    }
    name = codepage::decode(bytes);
    return true;
}

void ParseIdnDevice(const QString& reply, IdnDeviceBlock& block) {
    QString s = blockFields(reply);
    TakeHexText(s, 10, block.name);
    TakeHexText(s, 24, block.version);
    TakeHexText(s, 24, block.programVersion);
    TakeHexText(s, 10, block.dateTime);
    TakeHexText(s, 24, block.its);
    TakeHexText(s, 24, block.serial);
}

void ParseIdnOwner(const QString& reply, IdnOwnerBlock& block) {
    QString s = blockFields(reply);
    TakeHexText(s, 96, block.field1);
    TakeHexText(s, 48, block.field2);
    TakeHexText(s, 72, block.field3);
    TakeHexText(s, 24, block.field4);
    TakeHexText(s, 48, block.field5);
    TakeHexText(s, 24, block.field6);
}

void ParseIdnFile(const QString& reply, IdnFileBlock& block) {
    QString s = blockFields(reply);
    std::uint32_t v = 0;
    TakeHexText(s, 24, block.name);
    TakeHexText(s, 10, block.date);
    TakeHexText(s, 5, block.time);
    block.type = QString::number(takeNumber(s, 1, v) ? static_cast<int>(v) : -1);
    TakeHexText(s, 12, block.registration);
    TakeHexText(s, 18, block.manufacturer);
    TakeHexText(s, 18, block.car);
    TakeHexText(s, 18, block.engine);
    TakeHexText(s, 17, block.vin);
    block.vinCheck = QString::number(takeNumber(s, 1, v) ? static_cast<int>(v) : 0);
    block.mileage =
        QString::number(takeNumber(s, 4, v) ? static_cast<std::int32_t>(v) : std::int32_t{0});
    TakeHexText(s, 48, block.description);
}

void ParseIdnImage(const QString& reply, int& presence, QString& version, int& size) {
    QString s = blockFields(reply);
    std::uint32_t v = 0;
    presence = takeNumber(s, 1, v) ? static_cast<int>(v) : -1;
    TakeHexText(s, 24, version);
    const std::uint32_t kib = takeNumber(s, 2, v) ? v : 0;
    size = static_cast<int>(qMin<std::uint32_t>(kib, 4096) * 1024);
}

void ParseFileChunk(const QString& reply, int& progress, int& secondByte, QString& data) {
    progress = byteValue(reply, 8, 0);
    secondByte = byteValue(reply, 9, 0);
    data = reply.size() > 20 ? reply.mid(18, reply.size() - 20) : QString();
}

QString ActReplyData(const QString& reply) {
    return reply.size() > 10 ? reply.mid(8, reply.size() - 10) : QString();
}

int StatReplyUsedPercent(const QString& reply) {
    return 100 - byteValue(reply, 4, 0);
}

bool StatReplyTidyFlag(const QString& reply) {
    return byteText(reply, 5) == QStringLiteral("01");
}

QString FunReplyResult(const QString& reply) {
    return byteText(reply, 4);
}
