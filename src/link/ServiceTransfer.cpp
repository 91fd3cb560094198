// The steps of the service connection's transfers of firmware images.
#include "link/ServiceTransfer.h"

#include "link/PrgImage.h"
#include "link/ReplyFrame.h"

#include <algorithm>
#include <climits>

namespace {

const ServiceImageCodes kCodes[] = {
    {QLatin1Char('1'), ZqdCode::IDN_PROGRAM, ZqdCode::IDN_BLOCK_PROGRAM, ZqdCode::ACT_READ_PROGRAM},
    {QLatin1Char('2'), ZqdCode::IDN_SYSTEM, ZqdCode::IDN_BLOCK_SYSTEM, ZqdCode::ACT_READ_SYSTEM},
    {QLatin1Char('3'), ZqdCode::IDN_LOADER, ZqdCode::IDN_BLOCK_LOADER, ZqdCode::ACT_READ_LOADER},
};

// The data digits of a service request: everything between its block
// number and its checksum.
QString requestData(const QString& request) {
    return request.size() > 10 ? request.mid(8, request.size() - 10) : QString();
}

bool isReadSubCode(ZqdCode::SubCode subCode) {
    for (const ServiceImageCodes& c : kCodes) {
        if (c.readSubCode == subCode)
            return true;
    }
    return false;
}

} // namespace

const ServiceImageCodes& CodesOf(ServiceImage image) {
    return kCodes[static_cast<int>(image)];
}

bool ImageOfIdnBlock(std::optional<ZqdCode::SubCode> block, ServiceImage& image) {
    for (ServiceImage i : {ServiceImage::Program, ServiceImage::System, ServiceImage::Loader}) {
        if (CodesOf(i).idnBlock == block) {
            image = i;
            return true;
        }
    }
    return false;
}

ServiceTransfer::ServiceTransfer(TStringList& queue, std::int32_t& step, TStringList& readLines)
    : m_queue(queue), m_step(step), m_lines(readLines) {}

void ServiceTransfer::Identify() {
    m_step = 0;
    for (ServiceImage i : {ServiceImage::Program, ServiceImage::System, ServiceImage::Loader})
        m_queue.add(BuildIdnRequest(CodesOf(i).idnRequest, ZqdCode::ROOT_IDENT));
}

void ServiceTransfer::Read(ServiceImage image) {
    m_step = 0;
    m_lines.clear();
    m_queue.add(BuildActRequest(CodesOf(image).readSubCode, 0, QString()));
}

bool ServiceTransfer::Write(const TStringList& programLines) {
    if (programLines.count() < 2 || programLines.at(1).isEmpty())
        return false;
    m_step = 1;
    m_queue.add(BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, 0, programLines.at(1).toUpper()));
    return true;
}

void ServiceTransfer::Leave() {
    m_step = 0;
}

ServiceTransfer::Outcome ServiceTransfer::HandleActReply(const ReplyFrame& reply,
                                                         const QString& request,
                                                         const TStringList* programLines,
                                                         bool reading) {
    const std::optional<ZqdCode::SubCode> subCode = reply.SubCode();
    // A reply is taken only as the answer to the request it came with: an
    // acknowledgement heard by the idle listening, or one that came too
    // late, could otherwise make the scanner program part of an image. A
    // status (the scanner was busy; the request goes again) is no answer.
    if (!subCode || RequestCode(request) != ZqdCode::REQ_ACT || RequestSubCode(request) != subCode)
        return {};
    if (*subCode == ZqdCode::ACT_WRITE_BLOCK)
        return Acknowledged(request, programLines);
    if (*subCode == ZqdCode::ACT_PROGRAM)
        return Programmed(programLines);
    if (reading && isReadSubCode(*subCode))
        return ReadBlock(reply, *subCode);
    return {};
}

ServiceTransfer::Outcome ServiceTransfer::Acknowledged(const QString& request,
                                                       const TStringList* programLines) {
    Outcome outcome;
    if (m_step <= 0)
        return outcome; // no write is under way
    const int sent = static_cast<int>(requestData(request).size() / 2);
    if (sent == 0) {
        // The end block went through: the scanner programs what it has.
        m_step = 0;
        m_queue.add(BuildActRequest(ZqdCode::ACT_PROGRAM, 0, QString()));
        return outcome;
    }
    // Without the window's lines the rest of the image is unknown; ending
    // the image here would have the scanner program a part of it.
    if (!programLines) {
        m_step = 0;
        return outcome;
    }
    outcome.acknowledgedBytes = sent;
    // The first blocks take long (the scanner checks the version, then
    // formats its FLASH): the estimate starts anew after each.
    outcome.restartEstimate = m_step < 3;
    ++m_step;
    const QString next =
        m_step < programLines->count() ? programLines->at(m_step).toUpper() : QString();
    m_queue.add(BuildActRequest(ZqdCode::ACT_WRITE_BLOCK, (m_step - 1) % 256, next));
    return outcome;
}

ServiceTransfer::Outcome ServiceTransfer::Programmed(const TStringList* programLines) {
    Outcome outcome;
    if (programLines && programLines->count() > 0 &&
        programLines->at(0).startsWith(QLatin1Char('3'))) {
        outcome.loaderWritten = true;
        return outcome;
    }
    // The new versions are shown.
    m_queue.add(BuildIdnRequest(ZqdCode::IDN_PROGRAM, ZqdCode::ROOT_IDENT));
    m_queue.add(BuildIdnRequest(ZqdCode::IDN_SYSTEM, ZqdCode::ROOT_IDENT));
    return outcome;
}

ServiceTransfer::Outcome ServiceTransfer::ReadBlock(const ReplyFrame& reply,
                                                    ZqdCode::SubCode subCode) {
    Outcome outcome;
    const int block = reply.ActBlock();
    const QString data = reply.ActData().toUpper();
    if (m_lines.isEmpty()) {
        m_lines.add(prg::HeaderFromReadData(data));
    } else if (!data.isEmpty()) {
        m_lines.add(data);
        outcome.readBytes = static_cast<int>(data.size() / 2);
        outcome.updateEstimate = true;
    } else {
        outcome.imageComplete = true;
        return outcome;
    }
    m_queue.add(BuildActRequest(subCode, (block + 1) % 256, QString()));
    return outcome;
}

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    std::int64_t quotient = product / c;
    const std::int64_t remainder = product % c;
    // |remainder| * 2 >= |c| rounds away from zero.
    const std::int64_t twice = remainder < 0 ? -2 * remainder : 2 * remainder;
    const std::int64_t divisor = c < 0 ? -static_cast<std::int64_t>(c) : c;
    if (twice >= divisor)
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    if (quotient > INT_MAX || quotient < INT_MIN)
        return -1;
    return static_cast<int>(quotient);
}

namespace estimate {

std::int64_t Elapsed(std::uint32_t start, std::uint32_t now) {
    if (now >= start)
        return static_cast<std::int64_t>(now) - start;
    return static_cast<std::int64_t>(now) + 4294967295LL - start;
}

int RemainingMs(std::int64_t elapsedMs, int progress, int total, int base) {
    const std::int64_t done = static_cast<std::int64_t>(progress) - base;
    const std::int64_t rest = static_cast<std::int64_t>(total) - base - done;
    if (done < 0)
        return -1;
    if (done == 0)
        return kStartMs;
    const auto clamp = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
    };
    return MulDiv(clamp(elapsedMs), clamp(rest), clamp(done));
}

} // namespace estimate

namespace picture {

int CellCount(int width, int height) {
    return qMax(0, (width - 1) / 2) * qMax(0, (height - 1) / 2);
}

int FilledCells(int sentBytes, int cellCount, int totalBytes) {
    if (sentBytes == 0 || totalBytes == 0)
        return 0;
    return qBound(0, MulDiv(sentBytes, cellCount, totalBytes), cellCount);
}

} // namespace picture
