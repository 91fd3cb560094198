// The scanner's wire protocol: frames as hex text, their checks and their fields.
#include "link/Zqd640protocol.h"

#include "link/ReplyFrame.h"

#include "platform/CodePage.h"
#include "platform/Hexascii.h"

#include <cstdint>

namespace {

// Turns commands into frames of hex text and reads fields back out of such frames. The request
// builders all end in the payload form of BuildFrame(), which alone adds the length and checksum,
// while VerifyFrame() recomputes both to check a frame. Most reply readers parse the text into a
// ReplyFrame and ask it for one field. NextFileChunkRequest() and ReplyMayAnswer() set a reply
// against its request. Nothing is kept between calls.
const char kUpperDigits[] = "0123456789ABCDEF";

QString nameBytesHex(const QString& name) {
    // The cut is made before encoding, so the limit counts characters of the QString and not
    // encoded bytes.
    return BytesToHex(codepage::encode(QStringView(name).left(24)));
}

QString hex4(int value) {
    // Only the low 16 bits are kept, high byte first: 300 is 0x012C and becomes "012C".
    const int v = value & 0xFFFF;
    return HexByte(v >> 8) + HexByte(v & 0xFF);
}

// Whether the two characters from `at` are the value as the builder writes it.
bool isPair(QStringView frame, qsizetype at, unsigned value) {
    return frame[at] == QLatin1Char(kUpperDigits[value >> 4]) &&
           frame[at + 1] == QLatin1Char(kUpperDigits[value & 0x0F]);
}

} // namespace

QString BuildFrame(const QString& payload) {
    const qsizetype n = payload.size() / 2;
    if (n > kMaxPayloadBytes)
        return QString();
    // The length counts itself and the checksum as well, hence the 2 on top of the payload.
    const int ll = static_cast<int>(n) + 2;
    unsigned sum = static_cast<unsigned>(ll);
    // The sum starts at the length byte. For the payload "0102" it is 4 + 1 + 2 = 7, the checksum
    // is 249, and the frame reads "040102F9". A pair that is not hex adds 0 but is still copied as
    // it stands.
    for (qsizetype i = 0; i < n; ++i)
        sum += static_cast<unsigned>(HexValue(QStringView(payload).mid(2 * i, 2), 0));
    // The outer modulo matters when the sum is already a multiple of 256: 256 - 0 would not fit a
    // byte and must become 0.
    const int cc = static_cast<int>((256 - (sum % 256)) % 256);
    return HexByte(ll) + payload.left(2 * n) + HexByte(cc);
}

bool VerifyFrame(const QString& frame) {
    // The frame the builder makes of the inner characters, compared without
    // building it: an odd length or a length byte beyond one byte cannot
    // come out of it, and the payload it copies as it stands.
    const qsizetype size = frame.size();
    // With odd sizes refused too, the shortest frame that can pass has 6 characters. The upper
    // bound keeps the length at 255 or less, so isPair() stays inside its digit table.
    if (size < 5 || size % 2 != 0 || size / 2 > kMaxPayloadBytes + 2)
        return false;
    const QStringView text(frame);
    const auto ll = static_cast<unsigned>(size / 2);
    unsigned sum = ll;
    // Runs over the inner bytes only: the length is already in the sum, and the checksum is what
    // the sum is compared with.
    for (qsizetype i = 2; i < size - 2; i += 2)
        sum += static_cast<unsigned>(HexValue(text.mid(i, 2), 0));
    return isPair(text, 0, ll) && isPair(text, size - 2, (256 - sum % 256) % 256);
}

QString BuildFrame(ZqdCode::Command command, ZqdCode::SubCode subCode, const QString& parameters) {
    // The command becomes byte 2 and the sub-code byte 3, so the parameters start at byte 4, where
    // the field readers expect them.
    return BuildFrame(ZqdCode::Digits(command) + ZqdCode::Digits(subCode) + parameters);
}

QString FrameCode(const QString& frame) {
    if (frame.size() < 5)
        return QString();
    return frame.mid(2, 2);
}

std::optional<ZqdCode::Command> RequestCode(const QString& request) {
    // Lower-case digits give none here, since CommandOf() accepts only upper case.
    return ZqdCode::CommandOf(FrameCode(request));
}

std::optional<ZqdCode::SubCode> RequestSubCode(const QString& request) {
    return ZqdCode::SubCodeOf(FrameSubCode(request));
}

QString ReplyCode(const QString& reply) {
    return FrameCode(reply);
}

QString FrameByteText(const QString& frame, int k) {
    // Byte 3 starts at character 4, counted from 0. Beyond the end of the frame mid() gives an
    // empty or shorter text, so no length check is needed, but k must be at least 1.
    return frame.mid(2 * k - 2, 2);
}

int FrameByteValue(const QString& frame, int k, int defaultValue) {
    return HexValue(QStringView(frame).mid(2 * k - 2, 2), defaultValue);
}

QString FrameSubCode(const QString& frame) {
    return FrameByteText(frame, 3);
}

int FrameByte4(const QString& frame) {
    return FrameByteValue(frame, 4, 0);
}

QString ReplyStatusByte(const QString& reply) {
    return ReplyFrame::Parse(reply).StatusText();
}

QString BuildStartRequest(const QString& languageCode, bool service) {
    std::uint32_t code = 0;
    // A language code that cannot be read as hex is sent as 0 and does not stop the request.
    if (!ParseHexDigits(languageCode, code))
        code = 0;
    int language = static_cast<int>(code & 0xFF);
    // Service mode travels in the top bit of the language byte: language 07 is sent as 87.
    if (service)
        language |= 0x80;
    return BuildFrame(ZqdCode::Digits(ZqdCode::REQ_START) + HexByte(language) +
                      QStringLiteral("01"));
}

QString BuildTreeCountRequest(const QString& ident) {
    // Differs from an item request only in lacking the index byte after the entry.
    return BuildFrame(ZqdCode::REQ_TREE, ZqdCode::TREE_SUB, ident);
}

QString BuildTreeItemRequest(int index, const QString& ident) {
    return BuildFrame(ZqdCode::REQ_TREE, ZqdCode::TREE_SUB, ident + HexByte(index));
}

QString BuildFileChunkRequest(const QString& ident, int chunk) {
    // The entry and a four-digit chunk number make the fixed layout that NextFileChunkRequest()
    // takes apart again.
    return BuildFrame(ZqdCode::REQ_FILE, ZqdCode::FILE_SUB, ident + hex4(chunk));
}

QString NextFileChunkRequest(const QString& request, const QString& reply) {
    // Length, command and sub-code take 2 characters each, the entry 8, the chunk number 4 and the
    // checksum 2, which makes 20.
    constexpr int kRequestLength = 20;
    if (request.size() != kRequestLength || !VerifyFrame(request) ||
        RequestCode(request) != ZqdCode::REQ_FILE || RequestSubCode(request) != ZqdCode::FILE_SUB)
        return QString();
    // The empty chunk ends the file; an error or "busy" status is the
    // reply path's to handle.
    if (reply.size() <= 20)
        return QString();
    const ReplyFrame chunk = ReplyFrame::Parse(reply);
    if (!chunk.IsValid() || chunk.Code() != ZqdCode::REPLY_FILE ||
        chunk.SubCode() != ZqdCode::FILE_SUB)
        return QString();
    // Characters 6 to 13 are bytes 4 to 7, the entry. A chunk of another entry must not move this
    // file on.
    const QString ident = request.mid(6, 8);
    if (chunk.Ident() != ident)
        return QString();
    std::uint32_t number = 0;
    if (!ParseHexDigits(request.mid(14, 4), number))
        return QString();
    // The next number is derived from the request, not from the reply: after chunk 00FF comes
    // 0100.
    return BuildFileChunkRequest(ident, static_cast<int>(number + 1));
}

bool ReplyMayAnswer(const QString& request, const QString& reply) {
    // Tested first, because the scanner's END does not carry the code derived from the request and
    // would fail the comparison below.
    if (reply == BuildEndRequest())
        return true;
    const ReplyFrame frame = ReplyFrame::Parse(reply);
    // The codes as numbers, whatever the case of their digits: a reply that
    // answers is taken for the answer even when it is not dispatched.
    std::uint32_t asked = 0;
    std::uint32_t answered = 0;
    if (!ParseHexDigits(FrameCode(request), asked) || !ParseHexDigits(FrameCode(reply), answered))
        return false;
    // Request code 11, for example, is answered by 51.
    if (answered != (asked | 0x40))
        return false;
    // A chunk or an identification names its entry: one of another entry
    // answers an earlier request. Error and busy answers name none.
    const std::optional<ZqdCode::Command> code = frame.Code();
    const std::optional<ZqdCode::Status> status = frame.Status();
    // 14 characters reach to the end of byte 7, the last of the entry. When either frame is
    // shorter there is no entry to compare, and the matching code alone decides.
    if ((code == ZqdCode::REPLY_FILE || code == ZqdCode::REPLY_IDN) && status &&
        !ZqdCode::IsError(*status) && reply.size() >= 14 && request.size() >= 14)
        return reply.mid(6, 8) == request.mid(6, 8);
    return true;
}

QString BuildIdnRequest(ZqdCode::SubCode subCode, const QString& ident) {
    return BuildFrame(ZqdCode::REQ_IDN, subCode, ident);
}

QString BuildEndRequest() {
    return BuildFrame(ZqdCode::REQ_END, ZqdCode::END_SUB);
}

QString BuildActRequest(ZqdCode::SubCode subCode, int block, const QString& data) {
    // The block number is always the first parameter byte, ahead of the data.
    return BuildFrame(ZqdCode::REQ_ACT, subCode, HexByte(block) + data);
}

QString BuildStatRequest(ZqdCode::SubCode subCode) {
    return BuildFrame(ZqdCode::REQ_STAT, subCode);
}

QString BuildFunDelete(const QString& ident) {
    return BuildFrame(ZqdCode::REQ_FUN, ZqdCode::FUN_DELETE, ident);
}

QString BuildFunEraseMemory() {
    return BuildFrame(ZqdCode::REQ_FUN, ZqdCode::FUN_ERASE_MEMORY);
}

QString BuildFunTidyMemory() {
    return BuildFrame(ZqdCode::REQ_FUN, ZqdCode::FUN_TIDY_MEMORY);
}

QString BuildFunRename(const QString& ident, const QString& name) {
    // The entry comes first at its fixed place; the name follows without padding, so the frame's
    // length varies with it.
    return BuildFrame(ZqdCode::REQ_FUN, ZqdCode::FUN_RENAME, ident + nameBytesHex(name));
}

QString BuildFunMakeDir(const QString& parentIdent, const QString& name) {
    return BuildFrame(ZqdCode::REQ_FUN, ZqdCode::FUN_MAKE_DIR, parentIdent + nameBytesHex(name));
}

QString BuildFunMove(const QString& ident, const QString& targetIdent) {
    // The order matters: first the entry that is moved, then its target.
    return BuildFrame(ZqdCode::REQ_FUN, ZqdCode::FUN_MOVE, ident + targetIdent);
}

QString StartReplyResult(const QString& reply) {
    return ReplyFrame::Parse(reply).StartResult();
}

QString TreeReplySubCode(const QString& reply) {
    // The sub-code readers take byte 3 straight from the text without parsing the frame, so they
    // check neither length byte nor checksum.
    return FrameSubCode(reply);
}
QString IdnReplySubCode(const QString& reply) {
    return FrameSubCode(reply);
}
QString FileReplySubCode(const QString& reply) {
    return FrameSubCode(reply);
}
QString StatReplySubCode(const QString& reply) {
    return FrameSubCode(reply);
}
QString ActReplySubCode(const QString& reply) {
    return FrameSubCode(reply);
}

QString TreeReplyIdent(const QString& reply) {
    // Each call parses the whole reply again; code that needs several fields can hold one
    // ReplyFrame instead.
    return ReplyFrame::Parse(reply).Ident();
}
QString IdnReplyIdent(const QString& reply) {
    return ReplyFrame::Parse(reply).Ident();
}
QString FileReplyIdent(const QString& reply) {
    return ReplyFrame::Parse(reply).Ident();
}

bool ParseTreeCount(const QString& reply, int& count) {
    return ReplyFrame::Parse(reply).TreeCount(count);
}

bool ParseTreeItem(const QString& reply, int& type, QString& name, int& chunks) {
    // The results leave through the references, as the ReplyFrame is a temporary that ends with
    // this statement.
    return ReplyFrame::Parse(reply).TreeItem(type, name, chunks);
}

void ParseIdnDevice(const QString& reply, IdnDeviceBlock& block) {
    ReplyFrame::Parse(reply).IdnDevice(block);
}

void ParseIdnOwner(const QString& reply, IdnOwnerBlock& block) {
    ReplyFrame::Parse(reply).IdnOwner(block);
}

void ParseIdnFile(const QString& reply, IdnFileBlock& block) {
    ReplyFrame::Parse(reply).IdnFile(block);
}

void ParseIdnImage(const QString& reply, int& presence, QString& version, int& size) {
    ReplyFrame::Parse(reply).IdnImage(presence, version, size);
}

void ParseFileChunk(const QString& reply, int& progress, int& secondByte, QString& data) {
    ReplyFrame::Parse(reply).FileChunk(progress, secondByte, data);
}

QString ActReplyData(const QString& reply) {
    return ReplyFrame::Parse(reply).ActData();
}

int StatReplyUsedPercent(const QString& reply) {
    return ReplyFrame::Parse(reply).UsedPercent();
}

bool StatReplyTidyFlag(const QString& reply) {
    return ReplyFrame::Parse(reply).TidyFlag();
}

QString FunReplyResult(const QString& reply) {
    return ReplyFrame::Parse(reply).FunResult();
}
