// A reply of the scanner checked once and read field by field.
#include "link/ReplyFrame.h"

#include "platform/CodePage.h"
#include "platform/Hexascii.h"

#include <cstdint>

namespace {

// Two, four or eight characters off the front, read as an unsigned number.
bool takeNumber(QString& s, int bytes, std::uint32_t& value) {
    const qsizetype n = qMin<qsizetype>(2 * bytes, s.size());
    const QString taken = s.left(n);
    // The characters go even when they are no number, so that the fields after this one still
    // start at their right place.
    s.remove(0, n);
    return ParseHexDigits(taken, value);
}

// The reply without its 7 header bytes (LL, code, block code, IDENT) and
// without its checksum: a field that runs to the end of a short reply must
// not take the checksum for a character of its text.
QString blockFields(const QString& reply) {
    // The header's 7 bytes are 14 characters and the checksum is the last 2. The lower bound of 0
    // matters because mid() reads a negative length as "to the end", which would let a short
    // reply's checksum through.
    return reply.mid(14, qMax<qsizetype>(0, reply.size() - 14 - 2));
}

} // namespace

// Every field is filled whether or not the frame passes its check, so a caller must look at the
// validity before relying on the rest. Bytes are counted from 1 throughout: byte k starts at
// character 2 * (k - 1).
ReplyFrame ReplyFrame::Parse(const QString& text) {
    ReplyFrame frame;
    frame.m_text = text;
    frame.m_valid = VerifyFrame(text);
    frame.m_code = ZqdCode::CommandOf(FrameCode(text));
    const QString subCode = FrameSubCode(text);
    frame.m_subCode = ZqdCode::SubCodeOf(subCode);
    // A FUN reply carries its status in byte 4; for other replies the sub-code serves as the
    // status. IsBusy depends on this choice.
    frame.m_status = frame.m_code == ZqdCode::REPLY_FUN ? FrameByteText(text, 4) : subCode;
    frame.m_statusValue = ZqdCode::StatusOf(frame.m_status);
    return frame;
}

bool ReplyFrame::IsBusy() const {
    return m_statusValue == ZqdCode::STATUS_BUSY;
}

QString ReplyFrame::StartResult() const {
    // Six characters in front and the two of the checksum are cut off, so nine is the shortest
    // reply that leaves any text.
    if (m_text.size() < 9)
        return QString();
    return m_text.mid(6, m_text.size() - 8);
}

ZqdCode::VersionCheck ReplyFrame::StartVersionCheck() const {
    return ZqdCode::VersionCheckOf(StartResult());
}

QString ReplyFrame::Ident() const {
    if (m_text.size() < 14)
        return QString();
    return m_text.mid(6, 8);
}

bool ReplyFrame::TreeCount(int& count) const {
    // The length alone tells the two listing replies apart: 9 bytes (18 characters) for a count,
    // 35 bytes (70 characters) for an item. A reply of another length leaves the caller's values
    // unchanged.
    if (m_text.size() != 18)
        return false;
    count = FrameByteValue(m_text, 8, count);
    return true;
}

bool ReplyFrame::TreeItem(int& type, QString& name, int& chunks) const {
    // The 35 bytes are 7 of header, 1 type, 24 of name, 2 of chunk count and 1 checksum.
    if (m_text.size() != 70)
        return false;
    type = FrameByteValue(m_text, 8, type);
    std::uint32_t c = 0;
    // Characters 64 to 67 are bytes 33 and 34, right behind the name; when they are no number,
    // chunks keeps the caller's value.
    if (ParseHexDigits(QStringView(m_text).mid(64, 4), c))
        chunks = static_cast<int>(c);
    QByteArray bytes;
    for (int k = 9; k <= 32; ++k) {
        const int v = FrameByteValue(m_text, k, 0);
        // A zero byte ends a name shorter than its 24 bytes.
        if (v == 0)
            break;
        bytes.append(static_cast<char>(v));
    }
    name = codepage::decode(bytes);
    return true;
}

void ReplyFrame::IdnDevice(IdnDeviceBlock& block) const {
    // Each call takes its field off the front of s, so the order and widths of the calls are the
    // block's layout; moving or resizing one shifts all the fields after it.
    QString s = blockFields(m_text);
    TakeHexText(s, 10, block.name);
    TakeHexText(s, 24, block.version);
    TakeHexText(s, 24, block.programVersion);
    TakeHexText(s, 10, block.dateTime);
    TakeHexText(s, 24, block.its);
    TakeHexText(s, 24, block.serial);
}

void ReplyFrame::IdnOwner(IdnOwnerBlock& block) const {
    QString s = blockFields(m_text);
    TakeHexText(s, 96, block.field1);
    TakeHexText(s, 48, block.field2);
    TakeHexText(s, 72, block.field3);
    TakeHexText(s, 24, block.field4);
    TakeHexText(s, 48, block.field5);
    TakeHexText(s, 24, block.field6);
}

void ReplyFrame::IdnFile(IdnFileBlock& block) const {
    QString s = blockFields(m_text);
    std::uint32_t v = 0;
    TakeHexText(s, 24, block.name);
    TakeHexText(s, 10, block.date);
    TakeHexText(s, 5, block.time);
    // An unreadable type becomes -1 and not 0, since 0 would make the entry a directory.
    block.type = QString::number(takeNumber(s, 1, v) ? static_cast<int>(v) : -1);
    TakeHexText(s, 12, block.registration);
    TakeHexText(s, 18, block.manufacturer);
    TakeHexText(s, 18, block.car);
    TakeHexText(s, 18, block.engine);
    TakeHexText(s, 17, block.vin);
    block.vinCheck = QString::number(takeNumber(s, 1, v) ? static_cast<int>(v) : 0);
    // The four bytes are read unsigned and then taken as signed, so FFFFFFFF becomes "-1".
    block.mileage =
        QString::number(takeNumber(s, 4, v) ? static_cast<std::int32_t>(v) : std::int32_t{0});
    TakeHexText(s, 48, block.description);
}

void ReplyFrame::IdnImage(int& presence, QString& version, int& size) const {
    QString s = blockFields(m_text);
    std::uint32_t v = 0;
    presence = takeNumber(s, 1, v) ? static_cast<int>(v) : -1;
    TakeHexText(s, 24, version);
    const std::uint32_t kib = takeNumber(s, 2, v) ? v : 0;
    // The size arrives in KiB and is capped at 4096, so 512 gives 524288 bytes and the result
    // never exceeds 4194304.
    size = static_cast<int>(qMin<std::uint32_t>(kib, 4096) * 1024);
}

void ReplyFrame::FileChunk(int& progress, int& secondByte, QString& data) const {
    progress = FrameByteValue(m_text, 8, 0);
    secondByte = FrameByteValue(m_text, 9, 0);
    // The data starts behind byte 9 and stops before the checksum, still as hex digits: a reply of
    // 24 characters yields 4, and one of 20 or fewer yields none.
    data = m_text.size() > 20 ? m_text.mid(18, m_text.size() - 20) : QString();
}

int ReplyFrame::ActBlock() const {
    return FrameByteValue(m_text, 4, 0);
}

QString ReplyFrame::ActBlockText() const {
    return FrameByteText(m_text, 4);
}

QString ReplyFrame::ActData() const {
    // Data begins at byte 5, behind the block number that ActBlock reads; a reply of 10 characters
    // has room for the checksum but no data.
    return m_text.size() > 10 ? m_text.mid(8, m_text.size() - 10) : QString();
}

int ReplyFrame::UsedPercent() const {
    // The byte holds the share that is not used: 30 there means 70 percent used.
    return 100 - FrameByteValue(m_text, 4, 0);
}

bool ReplyFrame::TidyFlag() const {
    // Compared as text, so any value other than "01" counts as no recommendation.
    return FrameByteText(m_text, 5) == QStringLiteral("01");
}

QString ReplyFrame::FunResult() const {
    // The same byte that Parse takes as the status of a FUN reply.
    return FrameByteText(m_text, 4);
}
