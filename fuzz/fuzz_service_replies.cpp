// The scanner's replies to the service command, in any order and with any
// content: a firmware write must send the image's blocks in order, each
// once, and ask for programming only after the last one; an image read
// must keep every block that came, and the file it is saved to must give
// the same lines when opened again.
//
// Input: a selector byte (bits 0-1: read the program, system or loader
// image, or write an image; bit 2: the service window is gone), an image
// when writing (a count byte and that many blocks, each a length byte and
// its bytes), then replies: a flag byte and a length byte with that many
// bytes of the reply. The reply answers the request at the head of the
// queue, or with flag bit 0 comes while the line is idle.
#include "FuzzCheck.h"
#include "platform/Hexascii.h"
#include "link/PrgImage.h"
#include "link/ReplyFrame.h"
#include "link/ServiceTransfer.h"
#include "link/Zqd640protocol.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    QByteArray bytes(std::size_t n) {
        n = std::min(n, size - at);
        QByteArray out(reinterpret_cast<const char*>(data + at), qsizetype(n));
        at += n;
        return out;
    }
};

// A valid image of the input's blocks (at least two), each at most one
// frame's worth.
TStringList imageOf(Input& in) {
    TStringList lines;
    lines.add(QStringLiteral("1") + QStringLiteral("01022024") +
              QStringLiteral("Wersja testowa").leftJustified(prg::kVersionLength));
    const int count = 2 + in.byte() % 6;
    for (int i = 0; i < count; ++i) {
        const QByteArray block = in.bytes(1 + in.byte() % prg::kMaxBlockBytes);
        lines.add(BytesToHex(block.isEmpty() ? QByteArray(1, char(i)) : block));
    }
    check(prg::CheckImage(lines) == prg::Fault::None);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    const std::uint8_t selector = in.byte();
    const int mode = selector & 3;
    const bool windowGone = selector & 4;
    const bool writing = mode == 3;

    TStringList queue;
    std::int32_t step = 0;
    TStringList readLines;
    ServiceTransfer transfer(queue, step, readLines);
    TStringList program;
    if (writing) {
        program = imageOf(in);
        check(transfer.Write(program));
    } else {
        transfer.Read(static_cast<ServiceImage>(mode));
    }

    // What the scanner was told to take, in order: the data of every block
    // acknowledged, "" for the end block.
    QStringList written;
    int programmed = 0;
    int blocksRead = 0;
    bool complete = false;
    for (int replies = 0; in.more() && replies < 300 && !complete; ++replies) {
        const std::uint8_t flags = in.byte();
        const QString reply = BytesToHex(in.bytes(in.byte()));
        QString request;
        if (!(flags & 1) && !queue.isEmpty()) {
            request = queue.at(0);
            queue.removeAt(0);
        }
        const int stepBefore = step;
        const ServiceTransfer::Outcome outcome = transfer.HandleActReply(
            ReplyFrame::Parse(reply), request, windowGone ? nullptr : &program, !writing);

        for (const QString& frame : queue.toStringList()) {
            const std::optional<ZqdCode::Command> code = ZqdCode::CommandOf(FrameCode(frame));
            check(VerifyFrame(frame) && (code == ZqdCode::REQ_ACT || code == ZqdCode::REQ_IDN));
        }
        const bool answered = ZqdCode::CommandOf(FrameCode(request)) == ZqdCode::REQ_ACT &&
                              FrameSubCode(request) == ActReplySubCode(reply);
        if (!answered) {
            // A reply that answers nothing changes nothing.
            check(step == stepBefore && outcome.acknowledgedBytes == 0 && outcome.readBytes == 0 &&
                  !outcome.imageComplete && !outcome.loaderWritten);
            continue;
        }
        if (writing) {
            check(!outcome.imageComplete && outcome.readBytes == 0);
            if (ZqdCode::SubCodeOf(FrameSubCode(request)) == ZqdCode::ACT_WRITE_BLOCK && stepBefore > 0) {
                const QString sent = request.mid(8, request.size() - 10);
                if (windowGone && !sent.isEmpty()) {
                    // The rest of the image is unknown: the write ends here.
                    check(step == 0 && outcome.acknowledgedBytes == 0);
                    continue;
                }
                written.append(sent);
                check(outcome.acknowledgedBytes == sent.size() / 2);
            }
            if (ZqdCode::SubCodeOf(FrameSubCode(request)) == ZqdCode::ACT_PROGRAM)
                ++programmed;
        } else {
            check(outcome.acknowledgedBytes == 0 && !outcome.loaderWritten);
            blocksRead += outcome.readBytes > 0;
            complete = outcome.imageComplete;
        }
    }

    if (writing) {
        // Blocks in the image's order, from the first, each once; the end
        // block only after the last; programming only after the end block.
        for (int i = 0; i < written.size(); ++i) {
            const bool end = i + 1 == program.count();
            check(written[i] == (end ? QString() : program.at(i + 1).toUpper()));
        }
        check(written.size() <= program.count());
        if (programmed > 0)
            check(written.size() == program.count());
        check(step >= 0 && step <= program.count());
        return 0;
    }

    // Every block read is a line, after the header.
    check(readLines.count() == (readLines.isEmpty() ? 0 : blocksRead + 1));
    if (!complete || readLines.isEmpty())
        return 0;
    // The read image saved and opened again: every block as it came. (The
    // header is the scanner's text; one that breaks its line makes a file
    // that no image window accepts, as any header not 33 characters long.)
    check(readLines.at(0).size() <= prg::kHeaderLength);
    const QStringList read = readLines.toStringList();
    const QStringList reopened = prg::LinesFromBytes(prg::BytesFromLines(readLines)).toStringList();
    check(reopened.size() >= read.size());
    check(reopened.mid(reopened.size() - read.size() + 1) == read.mid(1));
    return 0;
}
