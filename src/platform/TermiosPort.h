#pragma once

#include <QString>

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

class TermiosPort {
public:
    TermiosPort();
    ~TermiosPort();
    TermiosPort(const TermiosPort&) = delete;
    TermiosPort& operator=(const TermiosPort&) = delete;

    // Opens the device for exclusive use (no controlling terminal, non
    // blocking, close-on-exec) and asks a USB bridge for low latency.
    TermiosError open(const QString& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    TermiosError applyLine(const TermiosLine& line);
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
    Wait waitFor(short events, qint64 deadlineMs, const PollEvent* stop, std::uint64_t generation,
                 TermiosError& error);

    int m_fd = -1;
    PollEvent m_abort;
    std::atomic<std::uint64_t> m_abortGeneration{0};
};
