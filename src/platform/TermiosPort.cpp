// A serial line over termios, with the read and write time-outs carried out by poll().
#include "platform/TermiosPort.h"

#include "platform/SysfsDevices.h"
#include "platform/TickCount.h"

#include <QFile>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// In the read interval, all bits set is a marker that selects a mode and not a length in ms, so
// read() tests for it before it adds the interval to a time.
constexpr std::uint32_t kAllBits = 0xFFFFFFFFu;
// Deadlines are absolute nowMs() times, so -1 can mark a wait without a limit.
constexpr qint64 kNoDeadline = -1;

// These errors mean that the line itself is gone, not that one call failed; read() and write()
// copy the answer into the result's lost flag.
bool isLostError(int e) {
    return e == EIO || e == ENXIO || e == ENODEV || e == EBADF;
}

} // namespace

// Non-blocking, so that reset() on an event that is not set returns at once instead of waiting for
// a set().
PollEvent::PollEvent() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

PollEvent::~PollEvent() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// The event stays set until reset(), so a wait that starts after set() still ends at once. The
// write may be ignored when the counter is full: the event is then set already.
void PollEvent::set() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_fd, &one, sizeof one);
}

// One read takes the whole counter back to 0, so a single reset() clears several earlier set()
// calls.
void PollEvent::reset() {
    std::uint64_t value = 0;
    [[maybe_unused]] ssize_t n = ::read(m_fd, &value, sizeof value);
}

// A poll() with time-out 0 only looks: the counter is not read, so asking does not clear the
// event.
bool PollEvent::isSet() const {
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// The termios constants are codes and not the speeds themselves, hence the table. 0 is also the
// value of B0, which asks for a hang-up, so a caller must refuse it before setting a speed, as
// applyLine() does.
unsigned TermiosSpeed(std::uint32_t baudRate) {
    switch (baudRate) {
    case 50:
        return B50;
    case 75:
        return B75;
    case 110:
        return B110;
    case 134:
        return B134;
    case 150:
        return B150;
    case 200:
        return B200;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 1800:
        return B1800;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 500000:
        return B500000;
    case 576000:
        return B576000;
    case 921600:
        return B921600;
    case 1000000:
        return B1000000;
    case 1152000:
        return B1152000;
    case 1500000:
        return B1500000;
    case 2000000:
        return B2000000;
    case 2500000:
        return B2500000;
    case 3000000:
        return B3000000;
    case 3500000:
        return B3500000;
    case 4000000:
        return B4000000;
    default:
        return 0;
    }
}

// Inverts TermiosSpeed() by trying each known rate, so the list must hold the same rates as that
// switch: a rate added only there would read back as 0.
std::uint32_t TermiosBaudRate(unsigned speed) {
    static constexpr std::uint32_t kRates[] = {
        50,     75,     110,     134,     150,     200,     300,     600,     1200,    1800,
        2400,   4800,   9600,    19200,   38400,   57600,   115200,  230400,  460800,  500000,
        576000, 921600, 1000000, 1152000, 1500000, 2000000, 2500000, 3000000, 3500000, 4000000};
    for (std::uint32_t rate : kRates) {
        if (TermiosSpeed(rate) == speed)
            return rate;
    }
    return 0;
}

int TermiosSystem::getAttributes(int fd, termios& t) {
    return ::tcgetattr(fd, &t);
}

// TCSANOW changes the line at once, without waiting for queued output, so bytes written before may
// still go out with the new settings.
int TermiosSystem::setAttributes(int fd, const termios& t) {
    return ::tcsetattr(fd, TCSANOW, &t);
}

int TermiosSystem::outputQueue(int fd, int& bytes) {
    return ::ioctl(fd, TIOCOUTQ, &bytes);
}

int TermiosSystem::flush(int fd, int queues) {
    return ::tcflush(fd, queues);
}

int TermiosSystem::getSerial(int fd, serial_struct& s) {
    return ::ioctl(fd, TIOCGSERIAL, &s);
}

int TermiosSystem::setSerial(int fd, const serial_struct& s) {
    return ::ioctl(fd, TIOCSSERIAL, &s);
}

QString TermiosSystem::sysfsRoot() const {
    return sysfs::kSystemRoot;
}

TermiosSystem& TermiosSystem::native() {
    static TermiosSystem system;
    return system;
}

TermiosPort::TermiosPort(TermiosSystem* system)
    : m_system(system ? system : &TermiosSystem::native()) {}

TermiosPort::~TermiosPort() {
    close();
}

// The descriptor goes into m_fd only after both locks are settled, so a failed open leaves the
// port closed. O_NONBLOCK keeps the open from waiting for a carrier and makes reads and writes
// give EAGAIN, which hands the waiting to waitFor().
TermiosError TermiosPort::open(const QString& path) {
    close();
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {"open", errno};
    // Nobody else may use the line while we hold it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close() may overwrite errno.
        const int e = errno;
        ::close(fd);
        return {"flock", e};
    }
    // flock() binds only programs that ask for the lock too; TIOCEXCL makes the terminal layer
    // itself refuse further ordinary opens. A device that does not know the call is left with the
    // flock() alone.
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) {
        const int e = errno;
        ::close(fd);
        return {"ioctl(TIOCEXCL)", e};
    }
    m_fd = fd;
    // Needs m_fd. Its outcome goes into m_latency only, so a line that cannot be made faster still
    // opens.
    requestLowLatency();
    return {};
}

void TermiosPort::requestLowLatency() {
    // A USB bridge otherwise holds short replies back for its latency timer
    // (16 ms by default). Lines without the setting (a pseudo-terminal)
    // refuse to be asked at all.
    m_latency = TermiosLatency();
    TermiosSystem& system = *m_system;
    serial_struct serial{};
    if (system.getSerial(m_fd, serial) != 0) {
        // These two errors say that the line has no serial settings. With any other, serialLine is
        // true, so the sysfs timer is still tried below.
        if (errno != ENOTTY && errno != EINVAL) {
            m_latency.serialLine = true;
            m_latency.error = errno;
        }
    } else {
        m_latency.serialLine = true;
        if (serial.flags & ASYNC_LOW_LATENCY) {
            m_latency.lowLatency = true;
        } else {
            // Only this flag changes in the settings just read, because setSerial() hands the
            // whole block back to the driver.
            serial.flags |= ASYNC_LOW_LATENCY;
            // Some drivers take the call and drop the flag: it counts when
            // it reads back.
            serial_struct back{};
            if (system.setSerial(m_fd, serial) != 0)
                m_latency.error = errno;
            else if (system.getSerial(m_fd, back) != 0)
                m_latency.error = errno;
            else if (!(back.flags & ASYNC_LOW_LATENCY))
                m_latency.error = EINVAL;
            else
                m_latency.lowLatency = true;
        }
    }
    if (m_latency.lowLatency || !m_latency.serialLine)
        return;

    // The bridge's own timer, where its driver offers it in sysfs and this
    // user may write it.
    const QString device = sysfs::charDeviceDirectory(m_system->sysfsRoot(), m_fd);
    if (device.isEmpty())
        return;
    const QString path = device + QStringLiteral("/device/latency_timer");
    QFile timer(path);
    if (!timer.exists())
        return;
    // Set only once the file is known to exist, so an empty path means that no timer was found.
    m_latency.timerPath = path;
    bool ok = false;
    const int before =
        sysfs::attribute(device + QStringLiteral("/device"), "latency_timer").toInt(&ok);
    m_latency.timerBefore = ok ? before : -1;
    // A timer already at 1 ms or less is not written, so timerSet stays false here although the
    // delay is short. An unreadable value does not stop the attempt to write.
    if (ok && before <= 1)
        return;
    // QFile buffers the two bytes, so a refusal by the driver shows only at flush().
    if (!timer.open(QIODevice::WriteOnly) || timer.write("1\n") != 2 || !timer.flush()) {
        m_latency.timerError = timer.error() == QFileDevice::OpenError ? EACCES : EIO;
        return;
    }
    timer.close();
    // The value read back decides, as with the flag above: a write that succeeded is not proof
    // enough.
    m_latency.timerSet =
        sysfs::attribute(device + QStringLiteral("/device"), "latency_timer") == QLatin1String("1");
}

void TermiosPort::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// Order matters to the caller: the frame and speed are set first, then read back, then the modem
// lines are driven. An error from the modem lines therefore comes after the new settings are in
// force and `taken` is filled.
TermiosError TermiosPort::applyLine(const TermiosLine& line, TermiosTaken* taken) {
    TermiosSystem& system = *m_system;
    termios t{};
    if (system.getAttributes(m_fd, t) != 0)
        return {"tcgetattr", errno};
    ::cfmakeraw(&t);
    // CLOCAL ignores the carrier line, so a device that does not raise it can still be used; CREAD
    // turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    // The old frame must be cleared before the new bits are added: the data size is a field of
    // several bits, and CS7 added to a leftover CS8 would still be CS8.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    switch (line.dataBits) {
    case 5:
        t.c_cflag |= CS5;
        break;
    case 6:
        t.c_cflag |= CS6;
        break;
    case 7:
        t.c_cflag |= CS7;
        break;
    default:
        t.c_cflag |= CS8;
        break;
    }
    switch (line.parity) {
    case 1:
        t.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        t.c_cflag |= PARENB;
        break;
    case 3:
        // CMSPAR makes the parity bit constant: 1 with PARODD (mark), 0 without it (space).
        t.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case 4:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    t.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    if (line.parityCheck)
        t.c_iflag |= INPCK;
    // termios has no one and a half stop bits; two is the nearest.
    if (line.stopBits != 0)
        t.c_cflag |= CSTOPB;
    // One flag covers both directions in termios, so asking for either the CTS or the RTS
    // handshake turns on both.
    if (line.ctsFlow || line.rtsControl == 2)
        t.c_cflag |= CRTSCTS;
    if (line.xonXoffOut)
        t.c_iflag |= IXON;
    if (line.xonXoffIn)
        t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = static_cast<cc_t>(line.xonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(line.xoffChar);
    // With both at 0 a read never waits for bytes or a timer; read() relies on this when it tells
    // an empty queue from a hang-up.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    // Checked before setAttributes(), so an unsupported speed leaves the line as it was.
    const unsigned speed = TermiosSpeed(line.baudRate);
    if (speed == 0)
        return {"tcsetattr", EINVAL}; // a speed the driver cannot be asked for
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    if (system.setAttributes(m_fd, t) != 0)
        return {"tcsetattr", errno};
    if (taken) {
        // A UART that cannot run at the speed takes the nearest it can, and
        // tcsetattr still succeeds.
        termios back{};
        if (system.getAttributes(m_fd, back) != 0)
            return {"tcgetattr", errno};
        *taken = TermiosTaken();
        taken->wantedSpeed = line.baudRate;
        const speed_t out = ::cfgetospeed(&back);
        taken->speed = TermiosBaudRate(out);
        // An input speed of 0 stands for "as the output".
        const speed_t in = ::cfgetispeed(&back);
        taken->speedTaken = out == speed && (in == speed || in == B0);
        const tcflag_t frame = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
        // Compares only the frame bits; flow control is not part of the answer.
        taken->frameTaken = (back.c_cflag & frame) == (t.c_cflag & frame);
    }

    // Modem lines; a pseudo-terminal has none and says so.
    const int dtr = TIOCM_DTR;
    const int rts = TIOCM_RTS;
    // Handshake on DTR (2) simply holds the line high, as does toggle (3) for RTS below.
    const bool dtrOn = line.dtrControl != 0;
    const bool rtsOn = line.rtsControl == 1 || line.rtsControl == 3;
    for (const auto& [bit, on] : {std::pair{dtr, dtrOn}, std::pair{rts, rtsOn}}) {
        // Under the RTS handshake the driver moves this line itself, so it must not be forced
        // here.
        if (line.rtsControl == 2 && bit == rts)
            continue;
        if (::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bit) != 0 && errno != ENOTTY &&
            errno != EINVAL)
            return {on ? "ioctl(TIOCMBIS)" : "ioctl(TIOCMBIC)", errno};
    }
    return {};
}

// Ready only means that the call is worth trying again. When several things happen at once, stop
// wins over abort, and abort over data.
TermiosPort::Wait TermiosPort::waitFor(short events, qint64 deadlineMs, const PollEvent* stop,
                                       std::uint64_t generation, TermiosError& error) {
    for (;;) {
        int timeout = -1;
        if (deadlineMs != kNoDeadline) {
            // Worked out anew on each pass, so a signal does not lengthen the wait: with a
            // deadline of 5000, a poll begun at 4700 gets 300 ms, and one restarted at 4900 gets
            // 100.
            const qint64 left = deadlineMs - nowMs();
            if (left <= 0)
                return Wait::TimedOut;
            // poll() takes an int. With 4294967295 ms left, it first waits 2147483647 ms, and the
            // loop then goes on with the rest.
            timeout = static_cast<int>(qMin<qint64>(left, INT_MAX));
        }
        pollfd fds[3] = {{m_fd, events, 0}, {m_abort.fd(), POLLIN, 0}, {-1, POLLIN, 0}};
        nfds_t n = 2;
        if (stop) {
            fds[2].fd = stop->fd();
            n = 3;
        }
        const int r = ::poll(fds, n, timeout);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            error = {"poll", errno};
            return Wait::Failed;
        }
        if (r == 0)
            continue; // the deadline is checked at the top
        // The stop event is not reset here, so later waits on it stop too until its owner clears
        // it.
        if (n == 3 && (fds[2].revents & POLLIN))
            return Wait::Stopped;
        // An abort made while nothing was waiting leaves the event set. If it raised the
        // generation from 4 to 5, the next transfer starts with 5, finds no difference here,
        // clears the event and carries on. The reset comes before the load so that a newer abort
        // sets the event again and is not wiped out.
        if (fds[1].revents & POLLIN) {
            m_abort.reset();
            if (m_abortGeneration.load() != generation)
                return Wait::Aborted;
        }
        if (fds[0].revents & POLLNVAL) {
            error = {"poll", EBADF};
            return Wait::Lost;
        }
        // Data that arrived before a hang-up is still read first.
        if (fds[0].revents & events)
            return Wait::Ready;
        // poll() reports these without being asked and gives no errno for them, so EIO stands in.
        if (fds[0].revents & (POLLHUP | POLLERR)) {
            error = {"poll", EIO};
            return Wait::Lost;
        }
    }
}

// A time-out or an abort sets neither an error nor a flag: the caller sees only fewer bytes than
// it asked for. A lost line is reported under the transfer's own name, a failed poll() under
// "poll".
bool TermiosPort::endsTransfer(Wait wait, const char* what, const TermiosError& e,
                               TermiosTransfer& result) {
    switch (wait) {
    case Wait::Ready:
        return false;
    case Wait::TimedOut:
    case Wait::Aborted:
        return true;
    case Wait::Stopped:
        result.stopped = true;
        return true;
    case Wait::Lost:
        result.error = {what, e.error};
        result.lost = true;
        return true;
    case Wait::Failed:
        result.error = e;
        return true;
    }
    return true;
}

// Tries first and waits only when the driver's queue is full. The byte count is what the driver
// accepted, which may still be queued; outputCount() tells how much.
TermiosTransfer TermiosPort::write(const char* data, qint64 count, const TermiosTimeouts& to,
                                   const PollEvent* stop) {
    TermiosTransfer result;
    if (m_fd < 0) {
        result.error = {"write", EBADF};
        return result;
    }
    // Taken before the first attempt, so an abort from here on ends this transfer and an earlier
    // one does not.
    const std::uint64_t generation = m_abortGeneration.load();
    // Widened before multiplying, so it cannot wrap at 32 bits. With the default time-outs, 20
    // bytes give 100 * 20 + 1000 = 3000 ms for the whole write.
    const qint64 total = qint64(to.writeTotalMultiplier) * count + qint64(to.writeTotalConstant);
    const qint64 deadline = total == 0 ? kNoDeadline : nowMs() + total;
    while (result.bytes < count) {
        const ssize_t w = ::write(m_fd, data + result.bytes, size_t(count - result.bytes));
        if (w > 0) {
            result.bytes += w;
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno != EAGAIN) {
            result.error = {"write", errno};
            result.lost = isLostError(errno);
            return result;
        }
        TermiosError e;
        if (endsTransfer(waitFor(POLLOUT, deadline, stop, generation, e), "write", e, result))
            return result;
    }
    return result;
}

// Drains what is queued, then waits for more, with three modes: return at once, return with the
// first bytes, or fill the buffer within a total and a gap limit. Bytes already read stay counted
// in the result however it ends.
TermiosTransfer TermiosPort::read(char* data, qint64 count, const TermiosTimeouts& to,
                                  const PollEvent* stop) {
    TermiosTransfer result;
    if (m_fd < 0) {
        result.error = {"read", EBADF};
        return result;
    }
    const std::uint64_t generation = m_abortGeneration.load();
    const bool immediate =
        to.readInterval == kAllBits && to.readTotalMultiplier == 0 && to.readTotalConstant == 0;
    // Waits up to readTotalConstant for something to arrive, then returns whatever the first
    // successful read gave, which can be more than one byte.
    const bool firstByteOnly = to.readInterval == kAllBits && to.readTotalMultiplier == kAllBits &&
                               to.readTotalConstant != 0 && to.readTotalConstant != kAllBits;
    qint64 deadline = kNoDeadline;
    if (firstByteOnly) {
        deadline = nowMs() + to.readTotalConstant;
    } else if (!immediate) {
        // For example, 50 bytes with a multiplier of 10 and a constant of 200 get 700 ms in total.
        const qint64 total = qint64(to.readTotalMultiplier) * count + qint64(to.readTotalConstant);
        if (total != 0)
            deadline = nowMs() + total;
    }
    const bool useInterval =
        !immediate && !firstByteOnly && to.readInterval != 0 && to.readInterval != kAllBits;

    // With VMIN and VTIME 0 a read of an empty queue gives 0, so only a 0
    // after poll() said "readable" means the line was hung up.
    bool readable = false;
    while (result.bytes < count) {
        const ssize_t r = ::read(m_fd, data + result.bytes, size_t(count - result.bytes));
        if (r > 0) {
            result.bytes += r;
            // After data, an empty queue is normal again and must not be taken for a hang-up.
            readable = false;
            if (firstByteOnly)
                return result;
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && errno != EAGAIN) {
            result.error = {"read", errno};
            result.lost = isLostError(errno);
            return result;
        }
        if (r == 0 && readable) {
            result.error = {"read", EIO};
            result.lost = true;
            return result;
        }
        if (immediate)
            return result;
        qint64 until = deadline;
        // The gap limit starts only after the first byte and is renewed each time the queue runs
        // empty. With an interval of 20, a deadline of 1700 and the time at 1000, the wait ends at
        // 1020; the total still caps it.
        if (useInterval && result.bytes > 0) {
            const qint64 gap = nowMs() + to.readInterval;
            until = until == kNoDeadline ? gap : qMin(until, gap);
        }
        TermiosError e;
        if (endsTransfer(waitFor(POLLIN, until, stop, generation, e), "read", e, result))
            return result;
        readable = true;
    }
    return result;
}

TermiosError TermiosPort::outputCount(int& count) const {
    count = 0;
    int queued = 0;
    // count was set to 0 beforehand, so a caller that ignores the error sees an empty queue and
    // not a stale number.
    if (m_system->outputQueue(m_fd, queued) != 0)
        return {"ioctl(TIOCOUTQ)", errno};
    count = queued;
    return {};
}

// Discards bytes, it does not send them: input received but not read, output written but not yet
// transmitted.
TermiosError TermiosPort::flush(bool input, bool output) {
    if (!input && !output)
        return {};
    const int which = input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH);
    if (m_system->flush(m_fd, which) != 0)
        return {"tcflush", errno};
    return {};
}

void TermiosPort::abortAll() {
    // Must come before set(): a waiter woken with the old generation would take the event for a
    // leftover, clear it and go on waiting.
    ++m_abortGeneration;
    m_abort.set();
}
