// The bytes of a reply come off the line in pieces of any size, late, or not
// at all: the worker must put together exactly what arrived, never more than
// the length byte announces, and always end.
//
// Input: the time-out (one byte, in units of 4 ms), then pieces, each a size
// byte and that many bytes of the line. A read takes from the current piece
// at most what it asks for; a piece of size 0 is a read that brings nothing
// while 10 ms pass; size 254 makes the device fail and 255 stops the
// exchange, from that read on.
#include "FuzzCheck.h"
#include "link/Tthreadwaitforreply.h"
#include "platform/Hexascii.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int timeoutMs = data[0] * 4;
    std::size_t at = 1;
    std::size_t pieceLeft = 0;
    bool failed = false;
    bool stopped = false;
    qint64 clock = 0;
    int reads = 0;
    QByteArray delivered;

    ReplyLine line;
    line.read = [&](char* into, int count) -> int {
        check(count > 0 && count <= 255);
        ++reads;
        check(reads < 100000); // a loop that never ends shows here
        while (pieceLeft == 0) {
            if (at >= size) {
                clock += 10;
                return 0;
            }
            const std::uint8_t piece = data[at++];
            if (piece == 254) {
                failed = true;
                return 0;
            }
            if (piece == 255) {
                stopped = true;
                return 0;
            }
            if (piece == 0) {
                clock += 10;
                return 0;
            }
            pieceLeft = std::min<std::size_t>(piece, size - at);
            if (pieceLeft == 0)
                at = size;
        }
        const int n = static_cast<int>(std::min<std::size_t>(pieceLeft, std::size_t(count)));
        std::memcpy(into, data + at, std::size_t(n));
        delivered.append(reinterpret_cast<const char*>(data + at), n);
        at += std::size_t(n);
        pieceLeft -= std::size_t(n);
        clock += 1;
        return n;
    };
    line.deviceFailed = [&] { return failed; };
    line.stopped = [&] { return stopped; };
    line.nowMs = [&] { return clock; };

    const QString reply = ReadReply(line, timeoutMs);
    const QByteArray bytes = HexToBytes(reply);
    check(reply.size() % 2 == 0 && reply == reply.toUpper());
    check(BytesToHex(bytes) == reply);
    // Exactly what came, once the length byte promised something.
    if (!bytes.isEmpty()) {
        check(bytes == delivered);
        const int length = static_cast<unsigned char>(bytes[0]);
        check(length >= 1 && bytes.size() <= length);
        // Short only when the line failed, the exchange stopped or time ran out.
        if (bytes.size() < length)
            check(failed || stopped || clock > timeoutMs);
    } else {
        check(delivered.size() <= 1);
    }
    return 0;
}
