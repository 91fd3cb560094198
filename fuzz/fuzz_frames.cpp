// Every reader of the scanner's replies on arbitrary text: the frame check,
// the field readers and the block parsers must take anything without a
// crash, and a frame is accepted exactly when it is the one the builder
// makes of its inner characters.
#include "FuzzCheck.h"
#include "link/Zqd640protocol.h"
#include "platform/Hexascii.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void readAll(const QString& text) {
    // The check that every reply goes through, against the rule it keeps.
    const bool valid = VerifyFrame(text);
    check(valid == (text.size() >= 5 && BuildFrame(text.mid(2, text.size() - 4)) == text));
    if (valid)
        check(HexToBytes(text).size() * 2 == text.size());
    (void)FrameCode(text);
    (void)ReplyCode(text);
    (void)FrameSubCode(text);
    (void)FrameByte4(text);
    (void)ReplyStatusByte(text);
    (void)StartReplyResult(text);
    for (const QString& subCode :
         {TreeReplySubCode(text), IdnReplySubCode(text), FileReplySubCode(text),
          StatReplySubCode(text), ActReplySubCode(text)})
        check(subCode.size() <= 2);
    for (const QString& ident : {TreeReplyIdent(text), IdnReplyIdent(text), FileReplyIdent(text)})
        check(ident.isEmpty() || ident.size() == 8);
    int count = -1;
    if (ParseTreeCount(text, count))
        check(text.size() == 18);
    int type = 256, chunks = 65536;
    QString name;
    if (ParseTreeItem(text, type, name, chunks)) {
        check(text.size() == 70);
        check(name.size() <= 24);
    }
    IdnDeviceBlock device;
    ParseIdnDevice(text, device);
    IdnOwnerBlock owner;
    ParseIdnOwner(text, owner);
    IdnFileBlock file;
    ParseIdnFile(text, file);
    int presence = 0, size = 0;
    QString version;
    ParseIdnImage(text, presence, version, size);
    check(size >= 0 && size <= 4096 * 1024);
    int progress = 0, second = 0;
    QString data;
    ParseFileChunk(text, progress, second, data);
    check(progress >= 0 && progress <= 255 && second >= 0 && second <= 255);
    check(data.size() <= text.size());
    check(ActReplyData(text).size() <= text.size());
    const int used = StatReplyUsedPercent(text);
    check(used >= 100 - 255 && used <= 100);
    (void)StatReplyTidyFlag(text);
    (void)FunReplyResult(text);
    // Fields are taken one after another from a reply, which holds at most
    // 255 bytes: each take moves the rest of the text, so a walk over
    // kilobytes of text would cost the fuzzer more than every reader above.
    QString walk = text.left(2 * 255);
    QString piece;
    while (!walk.isEmpty()) {
        const qsizetype before = walk.size();
        TakeHexText(walk, 7, piece);
        check(walk.size() < before);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The input read as hex text, as the program holds replies ...
    readAll(QString::fromLatin1(bytes));
    // ... and as bytes off the wire, which the worker turns into hex text.
    readAll(BytesToHex(bytes));
    // A frame built around the bytes must pass the check (a frame without a
    // command code is too short to count as one).
    if (size >= 1 && size <= kMaxPayloadBytes) {
        const QString frame = BuildFrame(BytesToHex(bytes));
        check(VerifyFrame(frame));
        readAll(frame);
    }
    return 0;
}
