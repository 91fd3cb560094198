/*
 * Plays the scanner on the master side of a pseudo-terminal, whose slave path a program opens like
 * a serial port. A worker thread polls the line, cuts the input into checksummed frames, builds
 * the answer from entries, images and device data held in memory, lets a queued fault spoil it,
 * and writes it at the line's pace. Tests and the thread share that state under m_mutex; the
 * lookup and answer methods do not lock and need the caller to hold it. An eventfd wakes the
 * thread for raw bytes, a hang-up or the stop. Start comes first; Stop joins the thread before
 * closing the descriptors.
 */
#include "support/Simulator.h"

#include "support/RecordBuilders.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStatusNotFound = 0x81;
constexpr int kStatusBadRequest = 0x82;
// The root has no entry of its own in m_entries, so lookups have to treat it apart.
const QByteArray kRoot(4, '\0');

QByteArray text(const QByteArray& t, int width) {
    return records::Text(t, width);
}

// A byte past the end reads as 0, so short requests can be parsed without a bounds check at each
// use. The unsigned cast keeps bytes from 80 up from turning negative.
int u8(const QByteArray& b, int i) {
    return i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
}

// Waits until `until` and not longer: a sleep ends tens of microseconds
// late when the system is slow to wake the thread, which at the scanner's
// speed is several bytes' time a wait; the last stretch is spun instead.
void waitUntil(Clock::time_point until) {
    // A wait shorter than this never sleeps, and a deadline already past returns at once, so a
    // writer that is late catches up.
    constexpr auto kSpin = std::chrono::microseconds(150);
    if (until - Clock::now() > kSpin)
        std::this_thread::sleep_until(until - kSpin);
    while (Clock::now() < until)
        std::this_thread::yield();
}

} // namespace

// Puts the length in front and the checksum behind. The length counts both of these, and the
// checksum brings the sum of all bytes to a multiple of 256: payload 05 00 gives length 04, the
// sum is 9, the checksum F7, the frame 04 05 00 F7. The payload may have at most 253 bytes, as the
// length is a single byte.
QByteArray Frame(const QByteArray& payload) {
    QByteArray f;
    const int ll = static_cast<int>(payload.size()) + 2;
    f.append(static_cast<char>(ll));
    f.append(payload);
    unsigned sum = 0;
    for (char c : f)
        sum += static_cast<unsigned char>(c);
    f.append(static_cast<char>((256 - sum % 256) % 256));
    return f;
}

// The smallest frame is a length, a command and a checksum. The size must match the length byte
// exactly, so callers cut the frame out before they ask.
bool FrameOk(const QByteArray& frame) {
    if (frame.size() < 3 || u8(frame, 0) != frame.size())
        return false;
    unsigned sum = 0;
    for (char c : frame)
        sum += static_cast<unsigned char>(c);
    return sum % 256 == 0;
}

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

QByteArray Ident(int b1, int b2, int b3, int b4) {
    return Bytes({b1, b2, b3, b4});
}

Simulator::Simulator() {
    const char* names[] = {"1", "2", "3"};
    const char* versions[] = {"3.9.20", "2.1.0", "1.0.4"};
    // The filler byte tells images and blocks apart in a test: the third block of the second image
    // is filled with 22.
    for (int i = 0; i < 3; ++i) {
        Image& img = m_images[i];
        img.version = versions[i];
        // One type digit, eight more digits and the version in 24 bytes make the 33-byte header
        // that InstallWrittenImage expects. The padding is spaces because trimmed(), used there to
        // get the version back, does not remove 00 bytes.
        img.header = QByteArray(names[i]) + "15012024" + text(img.version, 24).replace('\0', ' ');
        // An image carries its header in its first block, where a scanner
        // finds the version of an image written to it.
        for (int b = 0; b < 3; ++b)
            img.blocks.append((b == 0 ? img.header : QByteArray()) +
                              QByteArray(32, static_cast<char>(0x10 * (i + 1) + b)));
        img.sizeKiB = 1;
    }
}

Simulator::~Simulator() {
    Stop();
}

bool Simulator::Start() {
    // Non-blocking mode is what lets Run read until nothing is left and lets WritePaced notice a
    // full line instead of hanging in write.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        if (master >= 0)
            ::close(master);
        return false;
    }
    // The reentrant call fills this buffer; plain ptsname returns a static one that another thread
    // could overwrite.
    char name[256] = {};
    if (::ptsname_r(master, name, sizeof name) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(master);
        return false;
    }
    // Holding the slave open keeps the master quiet while no program has the
    // line open, and lets the line start out raw (no echo, no line editing).
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(master);
        return false;
    }
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    // Members are filled only once every step that can fail has passed, so a failed Start leaves
    // no closed descriptor behind in them. They must all be set before the thread starts: Run uses
    // both descriptors on its first pass and returns at once if m_running is still false.
    m_master = master;
    m_slaveKeep = slave;
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_slavePath = QFile::decodeName(name);
    m_running = true;
    m_thread = std::thread([this] { Run(); });
    return true;
}

// Reads back the settings the program made on the port: all descriptors of the slave share one set
// of terminal attributes, so the one kept open here sees them. Before Start and after a hang-up
// the result is a default LineState.
LineState Simulator::Line() const {
    std::lock_guard lock(m_mutex);
    LineState state;
    termios t{};
    if (m_slaveKeep < 0 || ::tcgetattr(m_slaveKeep, &t) != 0)
        return state;
    static const std::pair<speed_t, unsigned> speeds[] = {
        {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},
        {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    // A speed outside the table leaves state.speed at its default.
    for (const auto& [code, bps] : speeds) {
        if (::cfgetospeed(&t) == code)
            state.speed = bps;
    }
    switch (t.c_cflag & CSIZE) {
    case CS5:
        state.dataBits = 5;
        break;
    case CS6:
        state.dataBits = 6;
        break;
    case CS7:
        state.dataBits = 7;
        break;
    default:
        state.dataBits = 8;
        break;
    }
    state.parity = (t.c_cflag & PARENB) != 0;
    state.twoStopBits = (t.c_cflag & CSTOPB) != 0;
    state.rtsCts = (t.c_cflag & CRTSCTS) != 0;
    // Flow control in either direction is enough to count.
    state.xonXoff = (t.c_iflag & (IXON | IXOFF)) != 0;
    state.raw = !(t.c_lflag & (ECHO | ICANON | ISIG)) && !(t.c_oflag & OPOST);
    return state;
}

void Simulator::Stop() {
    {
        std::lock_guard lock(m_mutex);
        // Makes a second call harmless, such as the destructor's after an explicit Stop, and
        // covers a simulator that never started.
        if (!m_running && !m_thread.joinable())
            return;
        m_running = false;
    }
    // Cuts the thread's poll short. The join has to happen outside the lock, because Run takes
    // m_mutex to see that it should end.
    Wake();
    if (m_thread.joinable())
        m_thread.join();
    CloseMaster();
    if (m_slaveKeep >= 0)
        ::close(m_slaveKeep);
    m_slaveKeep = -1;
    // Closed only after the join, since the thread polls this descriptor until it ends.
    if (m_wake >= 0)
        ::close(m_wake);
    m_wake = -1;
}

// The eventfd adds up its writes, so several wakes before the thread looks are cleared by one
// read. Before Start there is no descriptor and nothing happens.
void Simulator::Wake() {
    if (m_wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
    }
}

// Closes both ends and may be called again: the descriptors are -1 by then, and m_hungUp is set
// only when a master was really open. It takes the lock itself, so the caller must not hold it.
void Simulator::CloseMaster() {
    std::lock_guard lock(m_mutex);
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
        m_hungUp = true;
    }
    if (m_slaveKeep >= 0) {
        ::close(m_slaveKeep);
        m_slaveKeep = -1;
    }
}

// ---- contents ----------------------------------------------------------

void Simulator::SetDevice(const DeviceInfo& device) {
    std::lock_guard lock(m_mutex);
    m_device = device;
}

int Simulator::IndexOf(const QByteArray& ident) const {
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).ident == ident)
            return i;
    }
    return -1;
}

// Gives positions in m_entries, in the order the entries were added; the index in a tree request
// counts in this order. The positions hold only until the list changes.
QList<int> Simulator::ChildrenOf(const QByteArray& parent) const {
    QList<int> out;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).parent == parent)
            out.append(i);
    }
    return out;
}

bool Simulator::IsDirectory(const QByteArray& ident) const {
    if (ident == kRoot)
        return true;
    const int i = IndexOf(ident);
    return i >= 0 && m_entries.at(i).type == 0;
}

// A new identifier is an unused byte from 1 to 255 in front of the parent's first three bytes: the
// first entry under the root gets 01 00 00 00, and the first one inside that gets 01 01 00 00. The
// result is empty when the parent cannot hold entries or all 255 values are taken.
QByteArray Simulator::NewIdent(const QByteArray& parent) const {
    // The scanner finds an entry's parent by shifting its IDENT one byte, so
    // a directory whose last byte is in use cannot hold entries.
    if (parent.size() != 4 || parent[3] != '\0' || !IsDirectory(parent))
        return QByteArray();
    for (int k = 1; k <= 255; ++k) {
        QByteArray id;
        id.append(static_cast<char>(k));
        id.append(parent.left(3));
        if (IndexOf(id) < 0)
            return id;
    }
    return QByteArray();
}

QByteArray Simulator::AddDirectory(const QByteArray& parent, const QByteArray& name) {
    std::lock_guard lock(m_mutex);
    // Finding the free identifier and appending the entry share one lock, as the scanner thread
    // creates directories too and could otherwise take the same identifier in between.
    const QByteArray id = NewIdent(parent);
    if (id.isEmpty())
        return id;
    Entry e;
    e.ident = id;
    e.parent = parent;
    e.name = name.left(24);
    e.type = 0;
    m_entries.append(e);
    return id;
}

// The type must not be 0, which marks a directory. Like AddDirectory, it returns an empty
// identifier when the parent cannot take the entry.
QByteArray Simulator::AddFile(const QByteArray& parent, const QByteArray& name, int type,
                              const QByteArray& content, const Properties& properties) {
    std::lock_guard lock(m_mutex);
    const QByteArray id = NewIdent(parent);
    if (id.isEmpty())
        return id;
    Entry e;
    e.ident = id;
    e.parent = parent;
    e.name = name.left(24);
    e.type = type;
    e.content = content;
    e.properties = properties;
    m_entries.append(e);
    return id;
}

bool Simulator::HasEntry(const QByteArray& ident) const {
    std::lock_guard lock(m_mutex);
    return IndexOf(ident) >= 0;
}

// Gives a copy, which stays valid after the lock is released; an unknown identifier gives a
// default Entry.
Entry Simulator::EntryOf(const QByteArray& ident) const {
    std::lock_guard lock(m_mutex);
    const int i = IndexOf(ident);
    return i >= 0 ? m_entries.at(i) : Entry{};
}

QList<Entry> Simulator::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

void Simulator::SetFreePercent(int percent) {
    std::lock_guard lock(m_mutex);
    m_freePercent = percent;
}

int Simulator::FreePercent() const {
    std::lock_guard lock(m_mutex);
    return FreePercentNow();
}

// A percentage set by the test wins; a negative one means the value is worked out from the
// entries.
int Simulator::FreePercentNow() const {
    if (m_freePercent >= 0)
        return m_freePercent;
    // A memory of 1 MiB in blocks of 4 KiB: every entry takes a block, a
    // file as many more as its bytes fill.
    constexpr qint64 kMemory = 1024 * 1024;
    constexpr qint64 kBlock = 4096;
    qint64 used = 0;
    for (const Entry& e : m_entries)
        used += kBlock * (1 + (e.content.size() + kBlock - 1) / kBlock);
    // Used space is rounded up: one file of 5000 bytes takes three blocks, 12288 bytes or about
    // 1.2 percent, which counts as 2 and leaves 98 free. The cap at 100 keeps the result from
    // going negative when the entries exceed the memory.
    const qint64 usedPercent = std::min<qint64>(100, (used * 100 + kMemory - 1) / kMemory);
    return static_cast<int>(100 - usedPercent);
}

void Simulator::SetTidyRecommended(bool on) {
    std::lock_guard lock(m_mutex);
    m_tidy = on;
}

void Simulator::SetChunkSize(int bytes) {
    std::lock_guard lock(m_mutex);
    // A file answer spends eight payload bytes ahead of the data, plus length and checksum: 245 +
    // 10 is 255, the most a length byte can say. The lower bound keeps ChunkCount from dividing by
    // zero.
    m_chunkSize = std::clamp(bytes, 1, 245);
}

void Simulator::SetStartResult(int result) {
    std::lock_guard lock(m_mutex);
    m_startResult = result;
}

void Simulator::SetImage(int which, const Image& image) {
    std::lock_guard lock(m_mutex);
    if (which >= 0 && which < 3)
        m_images[which] = image;
}

Image Simulator::ImageOf(int which) const {
    std::lock_guard lock(m_mutex);
    return which >= 0 && which < 3 ? m_images[which] : Image{};
}

// Turns the last completed upload into one of the three images, chosen by the first digit of its
// header. When the first block does not begin with a well-formed header, the images stay as they
// were.
void Simulator::InstallWrittenImage() {
    if (m_written.isEmpty())
        return;
    const QByteArray header = m_written.first().left(33);
    const int type = header.isEmpty() ? 0 : header.at(0) - '0';
    // The range starts behind the first byte, so the header must not be empty; AnswerAct stores no
    // empty block.
    const bool digits =
        std::all_of(header.begin() + 1, header.begin() + std::min<qsizetype>(9, header.size()),
                    [](char c) { return c >= '0' && c <= '9'; });
    if (header.size() != 33 || type < 1 || type > 3 || !digits)
        return;
    Image& image = m_images[type - 1];
    image.present = true;
    image.header = header;
    image.version = header.mid(9).trimmed();
    // The header stays inside the first block as well, as in the images the constructor makes.
    image.blocks = m_written;
    qint64 bytes = 0;
    for (const QByteArray& block : m_written)
        bytes += block.size();
    // Rounded up and never 0: 1100 bytes count as 2 KiB.
    image.sizeKiB = static_cast<int>(std::max<qint64>(1, (bytes + 1023) / 1024));
}

// A count set in the entry itself wins, even over a directory's 0. Otherwise it is rounded up, 500
// bytes in chunks of 245 making 3, and an empty file still has one chunk.
int Simulator::ChunkCount(const Entry& e) const {
    if (e.chunks >= 0)
        return e.chunks;
    if (e.type == 0)
        return 0;
    return std::max<int>(1, static_cast<int>((e.content.size() + m_chunkSize - 1) / m_chunkSize));
}

// Adds its entries through AddDirectory and AddFile, which lock on their own, so it must be called
// without the lock held.
void Simulator::LoadDemoContent() {
    records::InspectionRecord inspection;
    inspection.troubleCodes.append(records::TroubleCode{});
    records::RecordedRun run;
    run.parameters = {records::RunParameter{},
                      records::RunParameter{2, "Coolant temperature", "ECT", "C", 4, 0x10}};
    // The value bytes have to match the descriptors: parameter 1 is declared as a single and gets
    // four bytes, parameter 2 as an unsigned byte and gets one. Each step of t is a tenth, so the
    // run covers tenths 0 to 19.
    for (int t = 0; t < 20; ++t) {
        run.samples.append({1, t, records::Single(800.0f + 50.0f * t)});
        run.samples.append({2, t, Bytes({60 + t})});
    }
    const QByteArray dir = AddDirectory(kRoot, "POMIARY");
    Properties props;
    // Types 8 and 3 share one layout, so the same record serves both files.
    AddFile(dir, "SKP_0001", 8, records::BuildInspectionRecord(inspection), props);
    AddFile(dir, "O2_0001", 3, records::BuildInspectionRecord(inspection), props);
    AddFile(kRoot, "PRZEBIEG1", 6, records::BuildRecordedRun(run), props);
    AddFile(kRoot, "RAPORT1", 9,
            records::BuildReport("{\\rtf1\\ansi\\ansicpg1250 Raport ze stacji.\\par}"), props);
}

// ---- what happened -----------------------------------------------------

QList<QByteArray> Simulator::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

void Simulator::ClearReceived() {
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

// Counts frames since the last ClearReceived, including those that came before the call; false
// when the time runs out first.
bool Simulator::WaitForReceived(int n, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_received_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_received.size() >= n; });
}

int Simulator::LanguageByte() const {
    std::lock_guard lock(m_mutex);
    return m_language;
}

bool Simulator::ServiceMode() const {
    std::lock_guard lock(m_mutex);
    return m_service;
}

QList<QByteArray> Simulator::WrittenImage() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

bool Simulator::Programmed() const {
    std::lock_guard lock(m_mutex);
    return m_programmed;
}

// ---- misbehaviour --------------------------------------------------------

void Simulator::AddFault(const Fault& fault) {
    std::lock_guard lock(m_mutex);
    m_faults.push_back(fault);
}

void Simulator::ClearFaults() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

void Simulator::SetLineRate(int baud) {
    std::lock_guard lock(m_mutex);
    m_lineRate = baud;
}

void Simulator::SendUnsolicitedEnd() {
    SendRaw(Frame(Bytes({0x05, 0x00})));
}

void Simulator::SendRaw(const QByteArray& bytes) {
    {
        std::lock_guard lock(m_mutex);
        m_outbox.push_back(bytes);
        // Counts pieces, not bytes: Run adds the number of pieces it took from the queue to
        // m_sentRaw, and WaitForSent compares the two.
        ++m_queuedRaw;
    }
    Wake();
}

// Shares its condition variable with WaitForReceived, so a wake-up may be meant for the other and
// the condition is checked again each time. A piece counts as sent once WritePaced has returned,
// even if the line was down.
bool Simulator::WaitForSent(int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_received_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return m_sentRaw >= m_queuedRaw; });
}

void Simulator::HangUp() {
    {
        std::lock_guard lock(m_mutex);
        // Only a request, because the thread may be polling or writing the master at this moment
        // and has to close it itself. The wait below ends after about a second (500 times 2 ms)
        // even if the line is still up.
        m_hangUpRequested = true;
    }
    Wake();
    // Returns once the line is down, so that a test can rely on it.
    for (int i = 0; i < 500 && !HungUp(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool Simulator::HungUp() const {
    std::lock_guard lock(m_mutex);
    return m_hungUp;
}

// The first matching fault in the order of adding is used, and -1 matches every command, so a
// general fault added early hides a later specific one until it is used up.
bool Simulator::TakeFault(int command, Fault& fault) {
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->command != -1 && it->command != command)
            continue;
        // Copied before the erase, which ends the element's life. A fault with times 2 serves two
        // requests and then goes; one that starts at 0 or below stays until ClearFaults.
        fault = *it;
        if (it->times > 0 && --it->times == 0)
            m_faults.erase(it);
        return true;
    }
    return false;
}

// ---- the line ------------------------------------------------------------

void Simulator::Run() {
    // The line's pace is kept to the microsecond: the system's usual slack
    // of 50 microseconds on every sleep would be a third of a byte's time
    // at the scanner's speed.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    auto lastInput = Clock::now();
    // One pass waits for input or a wake-up, writes queued raw bytes, carries out a hang-up, then
    // reads and answers requests. Raw bytes come before the hang-up, so those queued before a
    // HangUp are still written.
    for (;;) {
        int master;
        {
            std::lock_guard lock(m_mutex);
            if (!m_running)
                return;
            // After a hang-up this is -1, which poll ignores; the thread then only waits for
            // wake-ups until Stop.
            master = m_master;
        }
        pollfd fds[2] = {{master, POLLIN, 0}, {m_wake, POLLIN, 0}};
        // The timeout lets the check for stale fragments at the end of the pass run on a quiet
        // line too.
        const int n = ::poll(fds, 2, 50);
        if (n < 0 && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (fds[1].revents & POLLIN) {
            // Resets the counter; otherwise poll would report the descriptor ready on every pass.
            std::uint64_t v = 0;
            [[maybe_unused]] ssize_t r = ::read(m_wake, &v, sizeof v);
        }
        std::deque<QByteArray> outbox;
        bool hangUp = false;
        {
            std::lock_guard lock(m_mutex);
            if (!m_running)
                return;
            // Taking the whole queue out lets the slow, paced writes run without the lock, so
            // calls from the test are not held up by them.
            outbox.swap(m_outbox);
            hangUp = m_hangUpRequested;
            m_hangUpRequested = false;
        }
        for (const QByteArray& b : outbox)
            WritePaced(b);
        if (!outbox.empty()) {
            std::lock_guard lock(m_mutex);
            m_sentRaw += static_cast<int>(outbox.size());
            m_received_cv.notify_all();
        }
        if (hangUp) {
            CloseMaster();
            // The local copy of the descriptor is closed now, so the pass must not go on to read
            // from it.
            continue;
        }
        if (master >= 0 && (fds[0].revents & POLLIN)) {
            char buf[512];
            for (;;) {
                const ssize_t r = ::read(master, buf, sizeof buf);
                if (r <= 0)
                    break;
                lastInput = Clock::now();
                // ChargeRequest counts line time from here, so the moment is noted only when
                // nothing is buffered, not for later parts of the same request.
                if (m_input.isEmpty())
                    m_inputSince = lastInput;
                HandleInput(QByteArray(buf, static_cast<int>(r)));
            }
        } else if (master >= 0 && (fds[0].revents & (POLLHUP | POLLERR))) {
            // On a dropped line poll returns at once every time; the pause keeps the thread from
            // spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The program purges before each request: a fragment that stays
        // unfinished is garbage.
        if (!m_input.isEmpty() && Clock::now() - lastInput > std::chrono::milliseconds(300))
            m_input.clear();
    }
}

void Simulator::HandleInput(const QByteArray& bytes) {
    m_input += bytes;
    while (!m_input.isEmpty()) {
        const int ll = u8(m_input, 0);
        // No frame is shorter than three bytes, so this byte cannot be a length; the search moves
        // on by one.
        if (ll < 3) {
            m_input.remove(0, 1);
            continue;
        }
        // For example, 40 04 05 00 F7 seems to start a frame of 64 bytes, but the four bytes after
        // the 40 are a whole frame, so the 40 is dropped.
        if (m_input.size() < ll) {
            // A garbage length byte may announce more than will ever come:
            // a whole frame further on wins over it.
            for (qsizetype j = 1; j + 3 <= m_input.size(); ++j) {
                const int lj = u8(m_input, j);
                if (lj >= 3 && j + lj <= m_input.size() && FrameOk(m_input.mid(j, lj))) {
                    m_input.remove(0, j);
                    break;
                }
            }
            // Still too short means that no whole frame was found and more input is needed;
            // otherwise the buffer now starts with one and the loop takes it.
            if (m_input.size() < u8(m_input, 0))
                return;
            continue;
        }
        const QByteArray f = m_input.left(ll);
        if (!FrameOk(f)) {
            // Drops one byte and not the announced length, because a real frame may start inside
            // these bytes.
            m_input.remove(0, 1);
            continue;
        }
        m_input.remove(0, ll);
        // On a real line the request has fully arrived only after its own
        // line time, counted from when its first byte could start.
        ChargeRequest(f.size());
        HandleFrame(f);
    }
}

// Settles the reply under the lock but sends it after the lock is released: Send can sleep, and
// WritePaced takes the lock again.
void Simulator::HandleFrame(const QByteArray& frame) {
    Pending p;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before any fault is looked at, so a test can also wait for requests that get no
        // reply.
        m_received.append(frame);
        m_received_cv.notify_all();
        const int command = u8(frame, 1);
        Fault fault;
        const bool faulty = TakeFault(command, fault);
        // This fault and the next two skip Answer, so the request changes nothing in the scanner.
        // With the remaining kinds the request takes effect and only the reply suffers: a delete
        // answered with a wrong checksum has still deleted.
        if (faulty && fault.kind == FaultKind::NoReply)
            return;
        if (faulty && fault.kind == FaultKind::ErrorStatus) {
            p.bytes = ErrorReply(frame, fault.status);
        } else if (faulty && fault.kind == FaultKind::UnsolicitedEnd) {
            p.bytes = Frame(Bytes({0x05, 0x00}));
        } else {
            p.bytes = Answer(frame);
            if (p.bytes.isEmpty())
                return;
            if (faulty) {
                switch (fault.kind) {
                case FaultKind::WrongChecksum:
                    // One more, modulo 256, always breaks the sum; FF becomes 00.
                    p.bytes[p.bytes.size() - 1] =
                        static_cast<char>(u8(p.bytes, p.bytes.size() - 1) + 1);
                    break;
                case FaultKind::ShortFrame:
                    p.bytes = p.bytes.left(fault.bytes);
                    break;
                case FaultKind::ZeroLength:
                    p.bytes = Bytes({0x00});
                    break;
                case FaultKind::LengthOne:
                    p.bytes = Bytes({0x01});
                    break;
                case FaultKind::HangUpMidReply:
                    p.bytes = p.bytes.left(fault.bytes);
                    p.hangUpAfter = true;
                    break;
                case FaultKind::SplitReply:
                    p.splitAt = fault.bytes;
                    p.pauseMs = fault.delayMs;
                    break;
                case FaultKind::DelayReply:
                    p.delayMs = fault.delayMs;
                    break;
                default:
                    break;
                }
            }
        }
    }
    Send(p);
}

void Simulator::Send(const Pending& p) {
    if (p.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(p.delayMs));
    // A split point at or past the end sends the reply in one piece without a pause.
    if (p.splitAt >= 0 && p.splitAt < p.bytes.size()) {
        WritePaced(p.bytes.left(p.splitAt));
        std::this_thread::sleep_for(std::chrono::milliseconds(p.pauseMs));
        WritePaced(p.bytes.mid(p.splitAt));
    } else {
        WritePaced(p.bytes);
    }
    if (p.hangUpAfter) {
        // Let the bytes reach the other side before the line drops.
        ::tcdrain(m_master);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CloseMaster();
    }
}

void Simulator::ChargeRequest(qsizetype bytes) {
    int rate;
    {
        std::lock_guard lock(m_mutex);
        rate = m_lineRate;
    }
    if (rate <= 0)
        return;
    // Requests that arrive together are charged one after another: the second starts when the line
    // time of the first is over, not when its bytes were read.
    const auto start = std::max(m_inputSince, m_receivedUntil);
    // Ten bits a byte, for start, eight data and stop bits: 12 bytes at 9600 baud take 12500
    // microseconds.
    m_receivedUntil = start + std::chrono::microseconds(bytes * 10 * 1000000 / rate);
    waitUntil(m_receivedUntil);
}

void Simulator::WritePaced(const QByteArray& bytes) {
    int master, rate;
    {
        std::lock_guard lock(m_mutex);
        master = m_master;
        rate = m_lineRate;
    }
    if (master < 0)
        return;
    // A byte leaves no sooner than the line can have carried it: each piece
    // goes once its last byte's time has come.
    const auto start = Clock::now();
    // With a rate, 40 bytes go out as 16, 16 and 8; without one, everything goes at once. Every
    // deadline is counted from the common start, so a late wake-up does not add up over the
    // pieces.
    const int piece = rate > 0 ? 16 : static_cast<int>(bytes.size());
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qsizetype n = std::min<qsizetype>(piece, bytes.size() - done);
        if (rate > 0)
            waitUntil(start + std::chrono::microseconds((done + n) * 10 * 1000000 / rate));
        qsizetype sent = 0;
        while (sent < n) {
            // The line may take only part of a piece. When it is full, poll waits up to 100 ms for
            // room before the next try; other failures end the write silently.
            const ssize_t w = ::write(master, bytes.constData() + done + sent, size_t(n - sent));
            if (w > 0) {
                sent += w;
            } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{master, POLLOUT, 0};
                ::poll(&p, 1, 100);
            } else {
                return;
            }
        }
        done += n;
    }
}

// ---- answers ---------------------------------------------------------------

QByteArray Simulator::ErrorReply(const QByteArray& request, int status) const {
    const int command = u8(request, 1);
    // A reply carries the command's code plus 0x40: 02 is answered with 42.
    const char code = static_cast<char>(command + 0x40);
    if (command == 0x11) // FUN: the status follows the function number
        return Frame(QByteArray(1, code) + Bytes({u8(request, 2), status}));
    if (command == 0x0F) // ACT: the status, then the block number
        return Frame(QByteArray(1, code) + Bytes({status, u8(request, 3)}));
    return Frame(QByteArray(1, code) + Bytes({status}));
}

// Works on the whole frame, so the command is at byte 1 and its arguments start at byte 2. An
// empty result means that nothing is sent at all. The caller holds the lock.
QByteArray Simulator::Answer(const QByteArray& r) {
    switch (u8(r, 1)) {
    case 0x01: { // START
        m_language = u8(r, 2);
        // The top bit of the language byte turns service mode on; m_language keeps the byte with
        // that bit.
        m_service = (m_language & 0x80) != 0;
        QByteArray payload = Bytes({0x41, 0x00});
        // A negative result leaves the byte out, which makes the reply one byte shorter.
        if (m_startResult >= 0)
            payload.append(static_cast<char>(m_startResult));
        return Frame(payload);
    }
    case 0x02:
        return AnswerTree(r);
    case 0x03:
        return AnswerFile(r);
    case 0x04:
        return AnswerIdn(r);
    case 0x05:
        m_service = false;
        return Frame(Bytes({0x45, 0x00}));
    case 0x0F:
        return AnswerAct(r);
    case 0x10:
        return Frame(Bytes({0x50, 0x00, FreePercentNow(), m_tidy ? 1 : 0}));
    case 0x11:
        return AnswerFun(r);
    default:
        return QByteArray(); // not a request of this scanner: no answer
    }
}

QByteArray Simulator::AnswerTree(const QByteArray& r) {
    const QByteArray dir = r.mid(3, 4);
    if (dir.size() != 4 || !IsDirectory(dir))
        return ErrorReply(r, kStatusNotFound);
    const QList<int> children = ChildrenOf(dir);
    // The frame's size tells the two requests apart: without an index byte it asks for the number
    // of entries, with one for a single entry. The number fits in a byte because NewIdent allows
    // 255 entries per directory.
    if (r.size() == 8) // count
        return Frame(Bytes({0x42, 0x00}) + dir + Bytes({static_cast<int>(children.size())}));
    if (r.size() != 9)
        return ErrorReply(r, kStatusBadRequest);
    const int index = u8(r, 7);
    if (index >= children.size())
        return ErrorReply(r, kStatusNotFound);
    const Entry& e = m_entries.at(children.at(index));
    return Frame(Bytes({0x42, 0x00}) + e.ident + Bytes({e.type}) + text(e.name, 24) +
                 records::U16(ChunkCount(e)));
}

QByteArray Simulator::AnswerFile(const QByteArray& r) {
    const QByteArray id = r.mid(3, 4);
    const int i = IndexOf(id);
    if (r.size() != 10 || i < 0 || m_entries.at(i).type == 0)
        return ErrorReply(r, kStatusNotFound);
    const Entry& e = m_entries.at(i);
    const int chunk = (u8(r, 7) << 8) | u8(r, 8);
    const qsizetype offset = qsizetype(chunk) * m_chunkSize;
    QByteArray data;
    // Progress runs up to 255: for 600 bytes in chunks of 245 the answers say 104, 208 and 255. A
    // chunk past the end, or the one of an empty file, gets 255 and no data rather than an error.
    int progress = 255;
    if (offset < e.content.size()) {
        data = e.content.mid(offset, m_chunkSize);
        const qsizetype end = offset + data.size();
        progress = static_cast<int>(end * 255 / e.content.size());
    }
    return Frame(Bytes({0x43, 0x00}) + id + Bytes({progress, 0x00}) + data);
}

QByteArray Simulator::AnswerIdn(const QByteArray& r) {
    const int sub = u8(r, 2);
    const QByteArray id = r.mid(3, 4);
    if (id.size() != 4)
        return ErrorReply(r, kStatusBadRequest);
    switch (sub) {
    case 0x00:
        return Frame(Bytes({0x44, 0x20}) + id + text(m_device.name, 10) +
                     text(m_device.version, 24) + text(m_device.programVersion, 24) +
                     text(m_device.dateTime, 10) + text(m_device.its, 24) +
                     text(m_device.serial, 24));
    case 0x01: {
        // The owner block is longer than a frame can carry: what fits goes.
        QByteArray fields = text("Stacja Kontroli Pojazdow", 96) + text("ul. Polna 1", 48) +
                            text("00-001 Warszawa", 72) + text("SKP-01", 24) +
                            text("tel. 22 000 00 00", 48) + text("", 24);
        // Of the 312 bytes of fields 247 go out; length, two code bytes, four identifier bytes and
        // checksum take the other eight of 255.
        return Frame(Bytes({0x44, 0x21}) + id + fields.left(255 - 8));
    }
    case 0x02: {
        const int i = IndexOf(id);
        if (i < 0)
            return ErrorReply(r, kStatusNotFound);
        const Entry& e = m_entries.at(i);
        const bool dir = e.type == 0;
        const Properties& p = e.properties;
        QByteArray b = Bytes({0x44, 0x22}) + id + text(e.name, 24) + text(p.date, 10) +
                       text(p.time, 5) + Bytes({e.type});
        // The zeros for a directory must add up to the width of the file's fields, 88 bytes, so
        // that the description starts at the same place. The mileage goes as two halves, high one
        // first: 100000 is 00 01 86 A0.
        b += dir ? QByteArray(12 + 18 * 3 + 17 + 1 + 4, '\0')
                 : text(p.registration, 12) + text(p.manufacturer, 18) + text(p.car, 18) +
                       text(p.engine, 18) + text(p.vin, 17) + Bytes({p.vinCheck}) +
                       records::U16((p.mileage >> 16) & 0xFFFF) + records::U16(p.mileage & 0xFFFF);
        b += text(p.description, 48);
        return Frame(b);
    }
    case 0x0A:
    case 0x0B:
    case 0x0C: {
        const Image& img = m_images[sub - 0x0A];
        return Frame(Bytes({0x44, 0x20 + sub}) + id + Bytes({img.present ? 1 : 0}) +
                     text(img.version, 24) + records::U16(img.sizeKiB));
    }
    default:
        return ErrorReply(r, kStatusBadRequest);
    }
}

QByteArray Simulator::AnswerAct(const QByteArray& r) {
    const int sub = u8(r, 2);
    const int block = u8(r, 3);
    const QByteArray data = r.mid(4, r.size() - 5);
    switch (sub) {
    case 0x00:
        // A block without data ends the upload. Until then WrittenImage still gives the previous
        // image.
        if (data.isEmpty()) {
            m_written = m_writing;
            m_writing.clear();
        } else {
            // Block numbers wrap at 256: a block 0 that follows a multiple of
            // 256 blocks goes on with the image, any other starts a new one.
            if (block == 0 && m_writing.size() % 256 != 0)
                m_writing.clear();
            m_writing.append(data);
        }
        return Frame(Bytes({0x4F, 0x00, block}));
    case 0x01:
        m_programmed = true;
        // Works on the completed upload, so programming before the closing empty block does not
        // see the new image.
        InstallWrittenImage();
        return Frame(Bytes({0x4F, 0x01, block}));
    case 0x02:
        m_writing.clear();
        return Frame(Bytes({0x4F, 0x02, block}));
    case 0x10:
    case 0x20:
    case 0x40: {
        // Block numbers wrap at 256; the reader asks for them in order.
        int index = block;
        // After index 255 a request for block 0 means index 256, provided it reads the same image.
        // Any other jump takes the block number as it stands.
        if (sub == m_readSub && block == ((m_readIndex + 1) & 0xFF))
            index = m_readIndex + 1;
        m_readSub = sub;
        m_readIndex = index;
        const Image& img = m_images[sub == 0x10 ? 0 : (sub == 0x20 ? 1 : 2)];
        QByteArray payload = Bytes({0x4F, sub, block});
        // Index 0 is the header and index n is block n - 1, so an image of three blocks answers
        // indexes 0 to 3 with data and index 4 with none, which marks the end.
        if (index == 0)
            payload += img.header;
        else if (index - 1 < img.blocks.size())
            payload += img.blocks.at(index - 1);
        else
            m_readSub = -1; // the end: the next block 0 starts the image again
        return Frame(payload);
    }
    default:
        return ErrorReply(r, kStatusBadRequest);
    }
}

QByteArray Simulator::AnswerFun(const QByteArray& r) {
    const int fn = u8(r, 2);
    const QByteArray id = r.mid(3, 4);
    // What lies between the identifier and the checksum: the name for functions 4 and 5, the
    // target directory for function 6.
    const QByteArray tail = r.size() > 8 ? r.mid(7, r.size() - 8) : QByteArray();
    // A known function that could not do its work still gets a normal reply with 0 in the last
    // payload byte; only an unknown function gets an error status.
    bool done = false;
    switch (fn) {
    case 0x01: {
        if (IndexOf(id) >= 0) {
            QList<QByteArray> gone{id};
            // The list grows while it is walked, which collects everything below the entry at any
            // depth. Erasing waits until the end, because the positions from ChildrenOf would
            // shift with each removal.
            for (int g = 0; g < gone.size(); ++g) {
                for (int c : ChildrenOf(gone.at(g)))
                    gone.append(m_entries.at(c).ident);
            }
            m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                           [&](const Entry& e) { return gone.contains(e.ident); }),
                            m_entries.end());
            done = true;
        }
        break;
    }
    case 0x02:
        m_entries.clear();
        done = true;
        break;
    case 0x03:
        m_tidy = false;
        done = true;
        break;
    case 0x04: {
        const int i = IndexOf(id);
        if (i >= 0 && !tail.isEmpty() && tail.size() <= 24) {
            m_entries[i].name = tail;
            done = true;
        }
        break;
    }
    case 0x05: {
        const QByteArray newId = NewIdent(id);
        if (!newId.isEmpty() && !tail.isEmpty() && tail.size() <= 24) {
            Entry e;
            e.ident = newId;
            e.parent = id;
            e.name = tail;
            m_entries.append(e);
            done = true;
        }
        break;
    }
    case 0x06: {
        const int i = IndexOf(id);
        const QByteArray target = tail.left(4);
        // Only files are moved: the identifiers of the entries inside a directory are built from
        // its own, so a new one would cut them off. The file itself gets a new identifier, and the
        // old one is no longer found.
        if (i >= 0 && m_entries.at(i).type != 0 && target.size() == 4) {
            const QByteArray newId = NewIdent(target);
            if (!newId.isEmpty()) {
                m_entries[i].ident = newId;
                m_entries[i].parent = target;
                done = true;
            }
        }
        break;
    }
    default:
        return ErrorReply(r, kStatusBadRequest);
    }
    return Frame(Bytes({0x51, fn, done ? 1 : 0}));
}

} // namespace sim
