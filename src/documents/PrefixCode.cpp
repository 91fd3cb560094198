// The prefix code of a compressed measurement file and the decoding of its bits.
#include "documents/PrefixCode.h"

#include "platform/LargeBuffers.h"
#include "platform/ParallelParts.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

// What the next kStepBits bits of the stream decode to, looked up at once
// instead of walked bit by bit. A step packs up to three characters (bits
// 0-23, the first lowest, so that the step is stored as it stands), the
// bits they take (bits 24-29) and their number (bits 30-31). A step without
// characters takes no bits: it is either bits that no code word begins
// with, or a code word longer than the look-up.
constexpr int kStepBits = 12;
constexpr int kMinStepBits = 4;

constexpr unsigned stepUsed(std::uint32_t step) {
    return step >> 24 & 63;
}
constexpr unsigned stepCount(std::uint32_t step) {
    return step >> 30;
}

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

// Each look-up waits for the one before it: the bits it takes decide where
// the next begins. One thread therefore decodes several stretches of the
// stream side by side, the later ones from a guessed start, and joins them
// where the true decoding meets them, as the threads' runs are joined. The
// stretches are small enough for their characters to stay in the cache
// until they are copied.
constexpr int kLanes = 4;
constexpr qint64 kLaneBits = 16 * 1024 * 8;
// The look-up boundaries a guessed stretch keeps of its start.
constexpr int kLaneRecords = 24;

// The bits of the stream at `pos`, the first in the top bit: at least 57 of
// them are whole.
inline std::uint64_t windowAt(const unsigned char* bytes, qint64 pos) {
    return qFromBigEndian<quint64>(bytes + (pos >> 3)) << (pos & 7);
}

// Look-ups by a table of the full width, without bounds on the room: the
// caller has made room for all that the bits up to `stopAt` can give, and
// four look-ups' bits past it. Returns at `stopAt` or beyond, or where a
// step has no characters.
inline void bulkLookups(const std::uint32_t* steps, const unsigned char* bytes, qint64& pos,
                        qint64 stopAt, char*& out) {
    while (pos < stopAt) {
        std::uint64_t window = windowAt(bytes, pos);
        std::uint32_t step = 0;
        for (int k = 0; k < kStepsPerLoad; ++k) {
            step = steps[window >> (64 - kStepBits)];
            std::memcpy(out, &step, 4);
            out += stepCount(step);
            window <<= stepUsed(step);
            pos += stepUsed(step);
        }
        // A step without characters takes no bits: every look-up after it
        // finds the same.
        if (stepCount(step) == 0)
            return;
    }
}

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
            m_steps[v] = characters | static_cast<std::uint32_t>(used) << 24 |
                         static_cast<std::uint32_t>(found) << 30;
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

// The characters of the guessed stretches, and where their first look-ups
// began.
struct PrefixCode::Lanes {
    explicit Lanes(int shortest) {
        // A stretch gives at most a character a shortest word's bits, and
        // runs up to four look-ups past its end.
        const qint64 most = (kLaneBits + 64) / shortest + kBulkRoom;
        for (int k = 1; k < kLanes; ++k)
            chars[k].reset(new char[static_cast<std::size_t>(most)]); // left unwritten
    }
    struct Mark {
        qint64 pos;
        qint64 produced;
    };
    std::array<std::unique_ptr<char[]>, kLanes> chars; // the first goes to the caller's room
    std::array<std::array<Mark, kLaneRecords>, kLanes> marks{};
    std::array<int, kLanes> marked{};
};

// Decodes kLanes stretches of kLaneBits from `pos` side by side into `out`,
// which has room for all they can give: the first from `pos`, the others
// from their first bit as though a character started there. Each is joined
// where the true decoding meets one of its first look-ups; `pos` and `out`
// are left after what was joined. That stops short where a stretch met a
// step without characters or was never met: the caller goes on from there.
void PrefixCode::decodeLanes(const Stream& s, qint64& pos, char*& out, Lanes& lanes) const {
    const std::uint32_t* const steps = m_steps.data();
    const unsigned char* const bytes = s.bytes;
    std::array<qint64, kLanes> at;
    std::array<qint64, kLanes> end;
    std::array<char*, kLanes> to;
    bool stuck = false;
    for (int k = 0; k < kLanes; ++k) {
        at[k] = pos + k * kLaneBits;
        end[k] = at[k] + kLaneBits;
        to[k] = k == 0 ? out : lanes.chars[k].get();
        if (k == 0)
            continue;
        // The guessed stretches keep where their first look-ups began.
        int& n = lanes.marked[k];
        for (n = 0; n < kLaneRecords; ++n) {
            const std::uint32_t step = steps[windowAt(bytes, at[k]) >> (64 - kStepBits)];
            if (stepCount(step) == 0) {
                stuck = true;
                break;
            }
            lanes.marks[k][n] = {at[k], to[k] - lanes.chars[k].get()};
            std::memcpy(to[k], &step, 4);
            to[k] += stepCount(step);
            at[k] += stepUsed(step);
        }
    }
    // Side by side, so that the look-ups of one stretch wait while those of
    // the others go on, until one stretch ends or meets a step without
    // characters. Each stretch's state is a variable of its own, for the
    // compiler to keep them all in registers.
    static_assert(kLanes == 4);
    struct Cursor {
        qint64 at;
        char* to;
        std::uint64_t window = 0;
        std::uint32_t step = 0;
        void load(const unsigned char* bytes) { window = windowAt(bytes, at); }
        void lookUp(const std::uint32_t* steps) {
            step = steps[window >> (64 - kStepBits)];
            std::memcpy(to, &step, 4);
            to += stepCount(step);
            window <<= stepUsed(step);
            at += stepUsed(step);
        }
    };
    Cursor c0{at[0], to[0]};
    Cursor c1{at[1], to[1]};
    Cursor c2{at[2], to[2]};
    Cursor c3{at[3], to[3]};
    const qint64 e0 = end[0];
    const qint64 e1 = end[1];
    const qint64 e2 = end[2];
    const qint64 e3 = end[3];
    while (!stuck && (c0.at < e0) & (c1.at < e1) & (c2.at < e2) & (c3.at < e3)) {
        c0.load(bytes);
        c1.load(bytes);
        c2.load(bytes);
        c3.load(bytes);
        static_assert(kStepsPerLoad == 4);
        c0.lookUp(steps);
        c1.lookUp(steps);
        c2.lookUp(steps);
        c3.lookUp(steps);
        c0.lookUp(steps);
        c1.lookUp(steps);
        c2.lookUp(steps);
        c3.lookUp(steps);
        c0.lookUp(steps);
        c1.lookUp(steps);
        c2.lookUp(steps);
        c3.lookUp(steps);
        c0.lookUp(steps);
        c1.lookUp(steps);
        c2.lookUp(steps);
        c3.lookUp(steps);
        // A step without characters takes no bits: every look-up after it
        // found the same.
        stuck = std::min({stepCount(c0.step), stepCount(c1.step), stepCount(c2.step),
                          stepCount(c3.step)}) == 0;
    }
    at = {c0.at, c1.at, c2.at, c3.at};
    to = {c0.to, c1.to, c2.to, c3.to};

    // Joined in order, each stretch finished alone once the one before it
    // has met it: a stretch that is never met is not decoded further.
    bulkLookups(steps, bytes, at[0], end[0], to[0]);
    pos = at[0];
    out = to[0];
    if (pos < end[0])
        return;
    for (int k = 1; k < kLanes; ++k) {
        const Lanes::Mark* const marks = lanes.marks[k].data();
        const int n = lanes.marked[k];
        int j = 0;
        for (;;) {
            while (j < n && marks[j].pos < pos)
                ++j;
            if (j == n)
                return;
            if (marks[j].pos == pos)
                break;
            char character = 0;
            qint64 next = pos;
            if (slowOne(s, next, character) <= 0)
                return;
            *out++ = character;
            pos = next;
        }
        bulkLookups(steps, bytes, at[k], end[k], to[k]);
        const char* const from = lanes.chars[k].get() + marks[j].produced;
        const qint64 joined = to[k] - from;
        std::memcpy(out, from, static_cast<std::size_t>(joined));
        out += joined;
        pos = at[k];
        if (pos < end[k])
            return;
    }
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
    std::unique_ptr<Lanes> lanes;
    qint64 lanesFrom = 0;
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
            const qint64 room = limit - produced;
            if (m_stepBits == kStepBits && m_sideBySide && pos >= lanesFrom &&
                pos + kLanes * kLaneBits + 64 <= lastLoad &&
                room >= (kLanes * kLaneBits + 256) / m_shortest + kBulkRoom) {
                // Side by side, when the stream and the room hold all that
                // the stretches can give.
                if (!lanes)
                    lanes = std::make_unique<Lanes>(m_shortest);
                const qint64 before = pos;
                decodeLanes(s, pos, out, *lanes);
                produced = out - dst;
                // Stretches that keep stopping short (long code words, bits
                // that match none) are not tried again for a while: the
                // guessed ones would be decoded for nothing.
                if (pos - before < kLaneBits)
                    lanesFrom = pos + kLanes * kLaneBits;
                if (pos > before)
                    continue;
            }
            const qint64 bulkRoom = std::max<qint64>(0, room - 3 * kStepsPerLoad);
            if (m_stepBits == kStepBits && bulkRoom >= (lastLoad - pos + 64) / m_shortest) {
                // Room for all the bits can give: no bounds on the output.
                bulkLookups(steps, s.bytes, pos, lastLoad, out);
            } else {
                char* const outEnd = out + bulkRoom;
                while (pos < lastLoad && out < outEnd) {
                    std::uint64_t window = windowAt(s.bytes, pos);
                    std::uint32_t step = 0;
                    for (int k = 0; k < kStepsPerLoad; ++k) {
                        step = steps[window >> shift];
                        std::memcpy(out, &step, 4);
                        out += stepCount(step);
                        window <<= stepUsed(step);
                        pos += stepUsed(step);
                    }
                    if (stepCount(step) == 0)
                        break;
                }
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
