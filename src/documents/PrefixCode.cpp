// The prefix code of a compressed measurement file and the decoding of its bits.
#include "documents/PrefixCode.h"

#include "platform/LargeBuffers.h"
#include "platform/ParallelParts.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// What the next kStepBits bits of the stream decode to, looked up at once
// instead of walked bit by bit. A step packs up to three characters (bits
// 0-23, the first lowest), their number (bits 24-25) and the bits they take
// (bits 26-31). A step without characters is either bits that no code word
// begins with, or a code word longer than the look-up.
constexpr int kStepBits = 12;
constexpr int kMinStepBits = 4;

// Four look-ups of at most 12 bits come from one load of 64 bits, of which
// at least 57 are whole; each writes up to 4 bytes.
constexpr int kStepsPerLoad = 4;
constexpr qint64 kBulkRoom = 3 * kStepsPerLoad + 1;
static_assert(kBulkRoom <= PrefixCode::kOutputSlack);

// Streams from this size on are decoded in parallel when the caller leaves
// the choice to the decoder.
constexpr qint64 kParallelBytes = 4 * 1024 * 1024;

// The start bits a speculative run keeps of its first characters, to find
// where it meets the true decoding (a prefix code falls into step with the
// true character boundaries within a few characters).
constexpr int kRecordedStarts = 256;

} // namespace

struct PrefixCode::Stream {
    const unsigned char* bytes;
    qint64 size;
    qint64 bits;
    int bitAt(qint64 pos) const { return (bytes[pos >> 3] >> (7 - (pos & 7))) & 1; }
};

// One stretch of the stream decoded by one thread.
struct PrefixCode::Run {
    enum class End { Reached, Full, Mismatch, Ended } end = End::Reached;
    QByteArray own; // the characters, unless they went straight to the caller's room
    const char* out = nullptr;
    qint64 produced = 0;
    std::vector<qint64> starts; // the start bits of the first characters
    qint64 stop = 0;            // the first bit not decoded
};

void PrefixCode::add(QByteArrayView word, unsigned char character) {
    const int length = static_cast<int>(word.size());
    if (length == 0)
        return;
    if (m_shortest == 0 || length < m_shortest)
        m_shortest = length;
    m_longest = std::max(m_longest, length);
    std::size_t at = 0;
    for (char c : word) {
        const int bit = c == '1' ? 1 : 0;
        if (m_nodes[at].next[bit] < 0) {
            m_nodes[at].next[bit] = static_cast<int>(m_nodes.size());
            m_nodes.emplace_back();
        }
        at = static_cast<std::size_t>(m_nodes[at].next[bit]);
    }
    if (m_nodes[at].character < 0)
        m_nodes[at].character = character;
    m_steps.clear();
}

int PrefixCode::stepBitsFor(qint64 streamBytes) {
    // The full width even when every code word is shorter: a look-up then
    // yields several characters at once, which is what makes it pay. Cut
    // to the longest word, a table of 4- to 6-bit words gave one character
    // a look-up, no better than the walk. A stream of a few bytes, though,
    // takes fewer look-ups than the full table has entries: its table is
    // made no larger than an eighth of its bits, or making it would cost
    // more than all the decoding (files of some bytes, read by the
    // hundred, spent most of their time there).
    int bits = kMinStepBits;
    while (bits < kStepBits && (qint64(1) << (bits + 1)) <= streamBytes)
        ++bits;
    return bits;
}

void PrefixCode::buildSteps(int bits) const {
    m_stepBits = bits;
    m_steps.assign(std::size_t(1) << bits, 0);
    for (std::size_t v = 0; v < m_steps.size(); ++v) {
        std::uint32_t characters = 0;
        int found = 0;
        int used = 0;
        int at = 0;
        for (int depth = 0; depth < bits && found < 3; ++depth) {
            const int next = m_nodes[at].next[(v >> (bits - 1 - depth)) & 1];
            if (next < 0)
                break;
            at = next;
            if (m_nodes[at].character >= 0) {
                characters |= static_cast<std::uint32_t>(m_nodes[at].character) << (8 * found);
                ++found;
                used = depth + 1;
                at = 0;
            }
        }
        if (found > 0)
            m_steps[v] = characters | static_cast<std::uint32_t>(found) << 24 |
                         static_cast<std::uint32_t>(used) << 26;
    }
}

// One character bit by bit: 1 when one came, 0 when the stream ended inside
// a code word, -1 at bits that no code word begins with.
int PrefixCode::slowOne(const Stream& s, qint64& pos, char& character) const {
    int at = 0;
    while (pos < s.bits) {
        const int child = m_nodes[at].next[s.bitAt(pos)];
        ++pos;
        if (child < 0)
            return -1;
        at = child;
        if (m_nodes[at].character >= 0) {
            character = static_cast<char>(m_nodes[at].character);
            return 1;
        }
    }
    return 0;
}

// Decodes from `pos` until a character would start at or after `until`, or
// `limit` characters have come. The first `record` characters are taken
// bit by bit with their start bits kept; the bulk goes by look-ups, and
// may run a few characters past `until`. The characters go to `dst`, room
// for limit + kBulkRoom of them, or to a buffer of the run's own.
void PrefixCode::decodeRun(const Stream& s, qint64 pos, qint64 until, qint64 limit, int record,
                           Run& run, char* dst) const {
    if (!dst) {
        run.own = LargeByteArray(static_cast<qsizetype>(limit + kBulkRoom));
        dst = run.own.data();
    }
    run.out = dst;
    qint64 produced = 0;
    const std::uint32_t* const steps = m_steps.data();
    const int shift = 64 - m_stepBits;
    const qint64 lastLoad = std::min((s.size - 8) * 8, until);
    for (;;) {
        if (pos >= until) {
            run.end = Run::End::Reached;
            break;
        }
        if (produced >= limit) {
            run.end = Run::End::Full;
            break;
        }
        if (static_cast<int>(run.starts.size()) >= record) {
            // The bulk: the state stays in registers for the hot loop.
            char* out = dst + produced;
            const qint64 room = std::max<qint64>(0, limit - produced - 3 * kStepsPerLoad);
            char* const outEnd = out + room;
            while (pos < lastLoad && out < outEnd) {
                std::uint64_t window = qFromBigEndian<quint64>(s.bytes + (pos >> 3)) << (pos & 7);
                int k = 0;
                for (; k < kStepsPerLoad; ++k) {
                    const std::uint32_t step = steps[window >> shift];
                    const unsigned characters = step >> 24 & 3;
                    if (characters == 0)
                        break;
                    std::memcpy(out, &step, 4);
                    out += characters;
                    const unsigned used = step >> 26;
                    window <<= used;
                    pos += used;
                }
                if (k < kStepsPerLoad)
                    break;
            }
            produced = out - dst;
            if (pos >= until || produced >= limit)
                continue;
        } else {
            run.starts.push_back(pos);
        }
        // A longer code word, bits that match none, the last bytes of the
        // stream, or a character whose start is kept: bit by bit.
        char character = 0;
        const int one = slowOne(s, pos, character);
        if (one <= 0) {
            run.end = one == 0 ? Run::End::Ended : Run::End::Mismatch;
            break;
        }
        dst[produced++] = character;
    }
    run.produced = produced;
    run.stop = pos;
}

PrefixCode::Outcome PrefixCode::decode(QByteArrayView stream, qint64 count, QByteArray& text,
                                       int threads) const {
    text.clear();
    if (count <= 0)
        return Outcome::Complete;
    text = LargeByteArray(static_cast<qsizetype>(count + kOutputSlack));
    qint64 produced = 0;
    const Outcome outcome = decode(stream, count, text.data(), produced, threads);
    text.truncate(static_cast<qsizetype>(produced));
    return outcome;
}

PrefixCode::Outcome PrefixCode::decode(QByteArrayView stream, qint64 count, char* out,
                                       qint64& produced, int threads) const {
    produced = 0;
    if (count <= 0)
        return Outcome::Complete;
    const int bits = stepBitsFor(stream.size());
    if (m_steps.empty() || m_stepBits != bits)
        buildSteps(bits);
    const Stream s{reinterpret_cast<const unsigned char*>(stream.data()), stream.size(),
                   stream.size() * 8};

    int parts = threads;
    if (parts <= 0) {
        parts = stream.size() < kParallelBytes ? 1 : ParallelPartsAvailable();
    }
    parts = static_cast<int>(std::clamp<qint64>(parts, 1, std::max<qint64>(1, stream.size())));

    if (parts == 1) {
        // Nothing to join: straight into the caller's room.
        Run run;
        decodeRun(s, 0, s.bits, count, 0, run, out);
        produced = std::min(run.produced, count);
        if (run.produced >= count)
            return Outcome::Complete;
        return run.end == Run::End::Mismatch ? Outcome::Mismatch : Outcome::Ended;
    }

    // Every part decodes its stretch of bytes from its first bit, as though
    // a character started there; only the first part knows that one does.
    // Where a part's true decoding meets one of the next part's kept start
    // bits, the next part's characters from there on are the true ones.
    std::vector<Run> runs(static_cast<std::size_t>(parts));
    std::vector<qint64> from(static_cast<std::size_t>(parts) + 1);
    for (int p = 0; p <= parts; ++p)
        from[p] = s.size * p / parts * 8;
    const auto decodePart = [&](int p) {
        const qint64 stretch = from[p + 1] - from[p];
        // A stretch holds at most its bits over the shortest word of
        // characters, and what the bulk runs on past its end.
        const qint64 limit = std::min(count, stretch / m_shortest + 2 * kBulkRoom);
        decodeRun(s, from[p], p + 1 == parts ? s.bits : from[p + 1], limit,
                  p == 0 ? 0 : kRecordedStarts, runs[p]);
    };
    RunInParts(parts, decodePart);

    const auto full = [&] { return produced >= count; };
    const auto append = [&](const char* characters, qint64 n) {
        std::memcpy(out + produced, characters, static_cast<std::size_t>(n));
        produced += n;
    };
    const auto partAt = [&](qint64 bit) {
        return static_cast<int>(std::upper_bound(from.begin(), from.end() - 1, bit) -
                                from.begin()) -
               1;
    };
    // The run that carries the true decoding now, from which of its
    // characters on, and the stretch it covers.
    Run* current = &runs[0];
    qint64 first = 0;
    int stretch = 0;
    Run own; // the true decoding where no part's run could be joined
    Run::End end = Run::End::Reached;
    for (;;) {
        const qint64 take = std::min(current->produced - first, count - produced);
        if (take > 0)
            append(current->out + first, take);
        // Copied, a run's characters are of no more use: each is given back
        // as soon as the text has it, so that the runs and the text are not
        // held in full at once.
        const qint64 pos = current->stop;
        end = current->end;
        current->own = QByteArray();
        current->out = nullptr;
        if (full() || end == Run::End::Mismatch || end == Run::End::Ended)
            break;
        if (pos >= s.bits) {
            end = Run::End::Ended;
            break;
        }
        qint64 at = pos;
        int q = partAt(at);
        if (q > stretch) {
            // Find where the true decoding meets the run of stretch q.
            Run& next = runs[q];
            const auto meeting = [&next](qint64 bit) {
                return std::lower_bound(next.starts.begin(), next.starts.end(), bit);
            };
            auto meet = meeting(at);
            while (!full() && meet != next.starts.end() && *meet != at) {
                char character = 0;
                const int one = slowOne(s, at, character);
                if (one <= 0) {
                    end = one == 0 ? Run::End::Ended : Run::End::Mismatch;
                    break;
                }
                out[produced++] = character;
                meet = meeting(at);
            }
            if (full() || end != Run::End::Reached)
                break;
            for (int skipped = stretch + 1; skipped < q; ++skipped)
                runs[skipped].own = QByteArray();
            if (meet != next.starts.end()) {
                current = &next;
                first = meet - next.starts.begin();
                stretch = q;
                continue;
            }
            q = partAt(at);
        }
        // The run stopped short of its stretch's end, or the next part
        // never fell into step where it kept its starts: on alone to the end
        // of the stretch, straight into the text.
        for (int skipped = stretch + 1; skipped <= q; ++skipped)
            runs[skipped].own = QByteArray();
        own = Run();
        decodeRun(s, at, q + 1 < parts ? from[q + 1] : s.bits, count - produced, 0, own,
                  out + produced);
        produced += std::min(own.produced, count - produced);
        own.produced = 0;
        current = &own;
        first = 0;
        stretch = q;
    }
    if (full()) {
        produced = count;
        return Outcome::Complete;
    }
    return end == Run::End::Mismatch ? Outcome::Mismatch : Outcome::Ended;
}
