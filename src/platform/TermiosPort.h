#pragma once

#include <QString>

#include <linux/serial.h>
#include <termios.h>

#include <atomic>
#include <cstdint>

// A serial line over POSIX termios, with the total and interval time-outs
// of the Windows communications model carried out by poll(). It reports the
// failing call and errno; turning that into the user's text is the caller's
// business.

// An event that a blocked read or write also waits for (an eventfd).
class PollEvent {
public:
    PollEvent();
    ~PollEvent();
    PollEvent(const PollEvent&) = delete;
    PollEvent& operator=(const PollEvent&) = delete;

    void set();
    void reset();
    bool isSet() const;
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

struct TermiosLine {
    std::uint32_t baudRate = 9600;
    int dataBits = 8; // 5 to 8
    int stopBits = 0; // 0 one, 1 one and a half, 2 two
    int parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    bool parityCheck = false;
    bool ctsFlow = false; // output handshake on CTS
    int dtrControl = 0;   // 0 low, 1 high, 2 handshake
    int rtsControl = 0;   // 0 low, 1 high, 2 handshake, 3 toggle
    bool xonXoffOut = false;
    bool xonXoffIn = false;
    unsigned char xonChar = 17;
    unsigned char xoffChar = 19;
};

// The Windows time-out block: all bits set in readInterval with both read
// totals 0 means "return at once with what is there"; a total of 0 means no
// limit; an interval of 0 or all bits set means no limit between bytes.
struct TermiosTimeouts {
    std::uint32_t readInterval = 0xFFFFFFFFu;
    std::uint32_t readTotalMultiplier = 0;
    std::uint32_t readTotalConstant = 0;
    std::uint32_t writeTotalMultiplier = 100;
    std::uint32_t writeTotalConstant = 1000;
};

struct TermiosError {
    const char* call = nullptr; // the failing call, null when none failed
    int error = 0;              // its errno
    explicit operator bool() const { return call != nullptr; }
};

struct TermiosTransfer {
    qint64 bytes = 0;
    TermiosError error;
    bool stopped = false; // the caller's stop event fired
    bool lost = false;    // the device hung up or vanished
};

// Maps a speed in bit/s to its termios constant; 0 when there is none.
unsigned TermiosSpeed(std::uint32_t baudRate);
// The speed in bit/s of a termios constant; 0 for an unknown one.
std::uint32_t TermiosBaudRate(unsigned speed);

// The calls the port makes on its line beyond reading and writing, each as
// the system makes it (-1 with errno on failure). Tests give a port a layer
// of their own, to be a USB bridge or a UART that a pseudo-terminal cannot
// be.
class TermiosSystem {
public:
    virtual ~TermiosSystem() = default;
    virtual int getAttributes(int fd, termios& t);
    virtual int setAttributes(int fd, const termios& t);
    virtual int outputQueue(int fd, int& bytes);
    virtual int flush(int fd, int queues);
    virtual int getSerial(int fd, serial_struct& s);
    virtual int setSerial(int fd, const serial_struct& s);
    // Where the system describes its devices (sysfs), for a bridge's latency timer.
    virtual QString sysfsRoot() const;

    // The system's own layer.
    static TermiosSystem& native();
};

// What became of the request for low latency when the line was opened.
struct TermiosLatency {
    bool serialLine = false; // the driver takes serial settings (a pseudo-terminal does not)
    bool lowLatency = false; // the driver's low-latency flag is set
    int error = 0;           // why it could not be set (errno), when it could not
    // The bridge's own latency timer in sysfs, when it has one: its value
    // before (ms; -1 unreadable), and whether it was written down to 1 ms.
    QString timerPath;
    int timerBefore = -1;
    bool timerSet = false;
    int timerError = 0;
};

// Settings the driver accepted but did not take (tcsetattr succeeds when any
// part of them applied): read back after every change.
struct TermiosTaken {
    std::uint32_t wantedSpeed = 0;
    std::uint32_t speed = 0; // as read back; 0 when the driver reports none known
    bool speedTaken = true;
    bool frameTaken = true; // data bits, parity and stop bits
};

class TermiosPort {
public:
    // The port makes its calls through the layer (null: the system's own),
    // which must outlive it.
    explicit TermiosPort(TermiosSystem* system = nullptr);
    ~TermiosPort();
    TermiosPort(const TermiosPort&) = delete;
    TermiosPort& operator=(const TermiosPort&) = delete;

    // Opens the device for exclusive use (no controlling terminal, non
    // blocking, close-on-exec) and asks a USB bridge for low latency: the
    // driver's flag, and where that does not take, the bridge's own latency
    // timer (latency()).
    TermiosError open(const QString& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const TermiosLatency& latency() const { return m_latency; }

    // Applies the settings and reads them back into `taken` (when given).
    TermiosError applyLine(const TermiosLine& line, TermiosTaken* taken = nullptr);
    // Until every byte is written, the write time-out passes, the stop event
    // fires, or another thread aborts.
    TermiosTransfer write(const char* data, qint64 count, const TermiosTimeouts& timeouts,
                          const PollEvent* stop);
    // Until count bytes are read or one of the read time-outs passes (or the
    // stop event fires, another thread aborts, or the device is lost).
    TermiosTransfer read(char* data, qint64 count, const TermiosTimeouts& timeouts,
                         const PollEvent* stop);
    TermiosError outputCount(int& count) const;
    TermiosError flush(bool input, bool output);
    // Ends a read or write that another thread is blocked in; an operation
    // that starts later is not affected.
    void abortAll();

private:
    enum class Wait { Ready, TimedOut, Stopped, Aborted, Lost, Failed };
    // What a wait means for a transfer: true when it ends there, with the
    // reason set in the result; false when the port is ready for more.
    static bool endsTransfer(Wait wait, const char* what, const TermiosError& e,
                             TermiosTransfer& result);
    Wait waitFor(short events, qint64 deadlineMs, const PollEvent* stop, std::uint64_t generation,
                 TermiosError& error);

    void requestLowLatency();

    TermiosSystem* m_system;
    int m_fd = -1;
    TermiosLatency m_latency;
    PollEvent m_abort;
    std::atomic<std::uint64_t> m_abortGeneration{0};
};
