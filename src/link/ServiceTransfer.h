#pragma once

#include "link/ZqdCode.h"
#include "platform/TStringList.h"

#include <QString>

#include <cstdint>
#include <optional>

class ReplyFrame;

// The firmware images of the scanner, as the service connection names them.
enum class ServiceImage { Program, System, Loader };

struct ServiceImageCodes {
    QChar headerType;            // first character of a .prg header
    ZqdCode::SubCode idnRequest; // identification request sub-code
    ZqdCode::SubCode idnBlock;   // its reply's block code
    ZqdCode::SubCode readSubCode;
};
const ServiceImageCodes& CodesOf(ServiceImage image);
// The image whose identification reply carries the block; false for any
// other block, and for none.
bool ImageOfIdnBlock(std::optional<ZqdCode::SubCode> block, ServiceImage& image);

// The steps of the service connection: what goes into the request queue
// for each action of the service window and for each reply to the service
// command. A write sends the image's data lines one block each, then an
// empty block, then asks the scanner to program its FLASH; a read asks for
// blocks until one comes without data. It works on the connection's queue,
// the index of the line whose block is in flight (0 when no write is under
// way) and the lines read so far, and needs no window.
class ServiceTransfer {
public:
    ServiceTransfer(TStringList& queue, std::int32_t& step, TStringList& readLines);

    // The identification of the three images.
    void Identify();
    void Read(ServiceImage image);
    // The first data block of the loaded image; false (nothing queued) when
    // the lines hold no data block.
    bool Write(const TStringList& programLines);
    void Leave();

    // What the service window shows of a reply.
    struct Outcome {
        int acknowledgedBytes = 0; // a write block went through
        bool restartEstimate = false;
        int readBytes = 0; // a read block came
        bool updateEstimate = false;
        bool imageComplete = false; // the read lines hold the whole image
        bool loaderWritten = false; // the scanner must restart before anything else
    };
    // A reply of the service command with the request it answers.
    // `programLines` is the service window's loaded image, null when the
    // window is gone; `reading` whether the window reads an image.
    Outcome HandleActReply(const ReplyFrame& reply, const QString& request,
                           const TStringList* programLines, bool reading);

private:
    Outcome Acknowledged(const QString& request, const TStringList* programLines);
    Outcome Programmed(const TStringList* programLines);
    Outcome ReadBlock(const ReplyFrame& reply, ZqdCode::SubCode subCode);

    TStringList& m_queue;
    std::int32_t& m_step;
    TStringList& m_lines;
};

// a * b / c with a 64-bit product, rounded half away from zero; -1 when c
// is 0 or the result does not fit 32 bits.
int MulDiv(int a, int b, int c);

// The time estimate of a transfer.
namespace estimate {

// What an estimate starts with, and holds until something is done: none,
// so that the busy window asks the user to wait rather than show a made-up
// time (ten hours, as it once did).
constexpr int kStartMs = -1;

// Milliseconds between two 32-bit tick counts; a count that has wrapped
// below the start counts as that much beyond the largest one.
std::int64_t Elapsed(std::uint32_t start, std::uint32_t now);
// The time still needed: from what was done since the estimate started
// (progress - base) and what is left (total - progress) in `elapsedMs`. -1
// (no estimate) when progress went back or nothing is done yet.
int RemainingMs(std::int64_t elapsedMs, int progress, int total, int base);

} // namespace estimate

// The program picture of the service window: single dots on every odd
// pixel, those of the part sent in another colour.
namespace picture {

// Dots of a paint box of that size.
int CellCount(int width, int height);
// How many dots show as sent.
int FilledCells(int sentBytes, int cellCount, int totalBytes);

} // namespace picture
