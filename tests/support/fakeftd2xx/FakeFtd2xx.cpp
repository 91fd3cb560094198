// A stand-in for the vendor's USB-bridge library, with the entry points the
// port binds. Its "devices" are pseudo-terminals; tests add them, make
// calls fail on purpose and read back what the port asked for.
#include "platform/D2xxTypes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#define EXPORT extern "C" __attribute__((visibility("default")))

using namespace d2xx;

namespace {

// One bridge the test has added. Its address is the handle the port receives, and it stays in
// g_devices after a close, so it can be opened again. An fd of -1 means closed.
struct Device {
    std::string serial;
    std::string description;
    std::string tty;
    unsigned latency = 16;
    int fd = -1;
    DWORD lastError = 0;
    FTDCB dcb{};
    FTTIMEOUTS timeouts{};
    DWORD inQueue = 0, outQueue = 0;
    int pendingOutput = -1; // what the output queue claims to hold; -1: the line's own count
};

// Guards all the state below. record(), failing() and device() do not lock it themselves: the
// caller must hold it, and since it is not recursive they must not try to take it.
std::mutex g_lock;
std::vector<Device*> g_devices;
std::vector<std::string> g_calls;
// Entry point name to error code; each entry is used up by the first call that checks it.
std::map<std::string, DWORD> g_failNext;
bool g_failLatencyRead = false;

void record(const std::string& call) {
    g_calls.push_back(call);
}

// True when the test asked this call to fail; the device keeps the error.
bool failing(Device* d, const char* function) {
    // The name must match the entry point's exactly. Without a device, as when opening, the entry
    // is still used up but the error code is stored nowhere.
    auto it = g_failNext.find(function);
    if (it == g_failNext.end())
        return false;
    if (d)
        d->lastError = it->second;
    g_failNext.erase(it);
    return true;
}

Device* device(FT_HANDLE h) {
    if (h == invalidHandle() || !h)
        return nullptr;
    auto* d = static_cast<Device*>(h);
    // Only the pointer is compared, so a handle left over from before a reset is looked up without
    // reading the deleted device.
    return std::find(g_devices.begin(), g_devices.end(), d) != g_devices.end() ? d : nullptr;
}

long long nowMs() {
    using namespace std::chrono;
    // The steady clock keeps read deadlines unaffected by changes to the system time.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string hex(DWORD v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", v);
    return b;
}

} // namespace

// ---- control, for the tests -------------------------------------------------

EXPORT void FakeFtd2xx_Reset() {
    std::lock_guard lock(g_lock);
    // Deleting the devices ends the life of every handle given out, so the port should be done
    // with them before a reset.
    for (Device* d : g_devices) {
        if (d->fd >= 0)
            ::close(d->fd);
        delete d;
    }
    g_devices.clear();
    g_calls.clear();
    g_failNext.clear();
    g_failLatencyRead = false;
}

EXPORT void FakeFtd2xx_AddDevice(const char* serial, const char* description, const char* tty,
                                 unsigned latency) {
    std::lock_guard lock(g_lock);
    auto* d = new Device;
    d->serial = serial;
    d->description = description;
    d->tty = tty;
    d->latency = latency;
    d->dcb.DCBlength = sizeof(FTDCB);
    d->dcb.BaudRate = 9600;
    d->dcb.Flags = dcb::fBinary | dcb::fAbortOnError;
    d->dcb.ByteSize = 8;
    d->dcb.EofChar = 0x1A;
    g_devices.push_back(d);
}

EXPORT void FakeFtd2xx_FailNext(const char* function, unsigned error) {
    std::lock_guard lock(g_lock);
    // A second request for the same function replaces the first; failures do not queue up.
    g_failNext[function] = error;
}

EXPORT void FakeFtd2xx_FailLatencyRead(int on) {
    std::lock_guard lock(g_lock);
    g_failLatencyRead = on != 0;
}

// The calls so far, one per line.
// Makes the device's output queue claim to hold this many bytes (-1: what
// the line really holds), as a bridge that cannot get its bytes out does.
EXPORT void FakeFtd2xx_SetPendingOutput(const char* serial, int bytes) {
    std::lock_guard lock(g_lock);
    for (Device* d : g_devices) {
        if (d->serial == serial)
            d->pendingOutput = bytes;
    }
}

EXPORT int FakeFtd2xx_Calls(char* buffer, int size) {
    std::lock_guard lock(g_lock);
    std::string all;
    for (const std::string& c : g_calls)
        all += c + "\n";
    // Text that does not fit is cut and still terminated, while the full length is returned. With
    // the one call "FT_W32_CloseHandle" recorded and a size of 10, the buffer gets 9 characters
    // and the result is 19, counting the newline; a result not below the size tells the caller to
    // retry with more room.
    std::snprintf(buffer, size_t(size), "%s", all.c_str());
    return int(all.size());
}

EXPORT unsigned FakeFtd2xx_Latency(const char* serial) {
    std::lock_guard lock(g_lock);
    for (Device* d : g_devices) {
        if (d->serial == serial)
            return d->latency;
    }
    // Also the answer for an unknown serial, so a latency of 0 does not prove that the device
    // exists.
    return 0;
}

EXPORT int FakeFtd2xx_Dcb(const char* serial, FTDCB* out) {
    std::lock_guard lock(g_lock);
    for (Device* d : g_devices) {
        if (d->serial == serial) {
            *out = d->dcb;
            return 1;
        }
    }
    return 0;
}

// ---- the library's entry points -----------------------------------------------

EXPORT FT_HANDLE FT_W32_CreateFile(const char* name, DWORD access, DWORD, void*, DWORD create,
                                   DWORD flags, void*) {
    std::lock_guard lock(g_lock);
    // Recorded before any check, so calls that fail show up in the list too.
    record("FT_W32_CreateFile " + std::string(name) + " " + hex(access) + " " +
           std::to_string(create) + " " + hex(flags));
    // No device has been chosen yet, so the port sees this failure as the invalid handle and
    // EBUSY, whatever error code the test gave.
    if (failing(nullptr, "FT_W32_CreateFile")) {
        errno = EBUSY;
        return invalidHandle();
    }
    // Only the low four bits choose how the name is matched: flags of 0x40000002 leave 2.
    const DWORD by = flags & 0xF;
    for (Device* d : g_devices) {
        const bool match = (by == OPEN_BY_SERIAL_NUMBER && d->serial == name) ||
                           (by == OPEN_BY_DESCRIPTION && d->description == name);
        // A device that is already open is passed over. Opening the same serial twice therefore
        // ends in ENODEV, unless another closed device matches.
        if (!match || d->fd >= 0)
            continue;
        // Non-blocking, so that FT_W32_ReadFile can do its own waiting with poll() and keep to its
        // deadline. O_NOCTTY stops the pseudo-terminal from becoming the test process's
        // controlling terminal.
        d->fd = ::open(d->tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (d->fd < 0)
            return invalidHandle();
        // Raw mode lets every byte through unchanged; otherwise the terminal would echo input,
        // hold it back until a line ends and translate line ends.
        termios t{};
        ::tcgetattr(d->fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(d->fd, TCSANOW, &t);
        d->lastError = 0;
        return d;
    }
    errno = ENODEV;
    return invalidHandle();
}

EXPORT BOOL FT_W32_CloseHandle(FT_HANDLE h) {
    std::lock_guard lock(g_lock);
    record("FT_W32_CloseHandle");
    Device* d = device(h);
    // Closing a handle a second time fails here, as the first close left fd at -1.
    if (!d || d->fd < 0)
        return 0;
    ::close(d->fd);
    d->fd = -1;
    return 1;
}

EXPORT BOOL FT_W32_GetCommState(FT_HANDLE h, FTDCB* dcb) {
    std::lock_guard lock(g_lock);
    record("FT_W32_GetCommState");
    Device* d = device(h);
    if (!d || failing(d, "FT_W32_GetCommState"))
        return 0;
    *dcb = d->dcb;
    return 1;
}

EXPORT BOOL FT_W32_SetCommState(FT_HANDLE h, FTDCB* dcb) {
    std::lock_guard lock(g_lock);
    record("FT_W32_SetCommState");
    Device* d = device(h);
    if (!d || failing(d, "FT_W32_SetCommState"))
        return 0;
    // Only stored, for FT_W32_GetCommState and FakeFtd2xx_Dcb to return; the pseudo-terminal's own
    // settings stay as they were.
    d->dcb = *dcb;
    return 1;
}

EXPORT BOOL FT_W32_SetCommTimeouts(FT_HANDLE h, FTTIMEOUTS* t) {
    std::lock_guard lock(g_lock);
    record("FT_W32_SetCommTimeouts");
    Device* d = device(h);
    if (!d || failing(d, "FT_W32_SetCommTimeouts"))
        return 0;
    // Takes effect from the next FT_W32_ReadFile, which copies the timeouts when it starts.
    d->timeouts = *t;
    return 1;
}

EXPORT BOOL FT_W32_SetupComm(FT_HANDLE h, DWORD in, DWORD out) {
    std::lock_guard lock(g_lock);
    record("FT_W32_SetupComm " + std::to_string(in) + " " + std::to_string(out));
    Device* d = device(h);
    if (!d || failing(d, "FT_W32_SetupComm"))
        return 0;
    d->inQueue = in;
    d->outQueue = out;
    return 1;
}

EXPORT BOOL FT_W32_ClearCommError(FT_HANDLE h, DWORD* errors, FTCOMSTAT* stat) {
    std::lock_guard lock(g_lock);
    record("FT_W32_ClearCommError");
    Device* d = device(h);
    if (!d || failing(d, "FT_W32_ClearCommError"))
        return 0;
    // A count set by the test wins: 12 is reported as 12 even when the line is empty. At -1 the
    // terminal is asked how much output it still holds.
    int queued = d->pendingOutput;
    if (queued < 0)
        ::ioctl(d->fd, TIOCOUTQ, &queued);
    *errors = 0;
    *stat = FTCOMSTAT{0, 0, DWORD(queued)};
    return 1;
}

EXPORT BOOL FT_W32_PurgeComm(FT_HANDLE h, DWORD flags) {
    std::lock_guard lock(g_lock);
    record("FT_W32_PurgeComm " + hex(flags));
    Device* d = device(h);
    if (!d || failing(d, "FT_W32_PurgeComm"))
        return 0;
    // The two directions are flushed independently, and flags other than these two are only
    // recorded.
    if (flags & PURGE_RXCLEAR)
        ::tcflush(d->fd, TCIFLUSH);
    if (flags & PURGE_TXCLEAR)
        ::tcflush(d->fd, TCOFLUSH);
    return 1;
}

EXPORT BOOL FT_W32_WriteFile(FT_HANDLE h, void* buffer, DWORD count, DWORD* written, void* ov) {
    int fd;
    {
        // The lock covers the lookup and the record but not the write itself. The descriptor is
        // copied out for use after it is released.
        std::lock_guard lock(g_lock);
        // The overlapped pointer only marks the record; the call does its work before it returns.
        record("FT_W32_WriteFile " + std::to_string(count) + (ov ? " overlapped" : ""));
        Device* d = device(h);
        *written = 0;
        if (!d || failing(d, "FT_W32_WriteFile"))
            return 0;
        fd = d->fd;
    }
    const ssize_t w = ::write(fd, buffer, count);
    *written = w > 0 ? DWORD(w) : 0;
    // A short write still succeeds, so the caller must look at the count. A full line makes
    // write() return -1, which gives failure with a count of 0.
    return w >= 0;
}

EXPORT BOOL FT_W32_ReadFile(FT_HANDLE h, void* buffer, DWORD count, DWORD* read, void* ov) {
    int fd;
    FTTIMEOUTS t;
    {
        // Released before the wait below, so another thread can write or query the device while
        // this read is waiting. The timeouts are copied for the same reason: a change made
        // meanwhile does not affect this read.
        std::lock_guard lock(g_lock);
        record("FT_W32_ReadFile " + std::to_string(count) + (ov ? " overlapped" : ""));
        Device* d = device(h);
        *read = 0;
        if (!d || failing(d, "FT_W32_ReadFile"))
            return 0;
        fd = d->fd;
        t = d->timeouts;
    }
    // A multiplier of 2 and a constant of 100 give a read of 50 bytes 2 * 50 + 100 = 200 ms in
    // all. The cast widens the product before it could overflow 32 bits.
    const long long total =
        (long long)t.ReadTotalTimeoutMultiplier * count + t.ReadTotalTimeoutConstant;
    const long long deadline = nowMs() + total;
    DWORD got = 0;
    // Gathers bytes until the count is reached or the deadline passes. Data already there is taken
    // before the clock is looked at, so a total of 0 still returns what is waiting.
    while (got < count) {
        const ssize_t r = ::read(fd, static_cast<char*>(buffer) + got, count - got);
        if (r > 0) {
            got += DWORD(r);
            continue;
        }
        const long long left = deadline - nowMs();
        if (left <= 0)
            break;
        // Waits only for the time that is left, so bytes trickling in do not extend the deadline.
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, int(left));
    }
    *read = got;
    // Running out of time is a success with fewer bytes, possibly none; callers tell by the count.
    return 1;
}

#ifndef ZQD_FAKE_WITHOUT_LAST_ERROR
// Not recorded in the call list. Reading the error does not clear it: it stays until the device is
// opened again or another requested failure replaces it.
EXPORT DWORD FT_W32_GetLastError(FT_HANDLE h) {
    std::lock_guard lock(g_lock);
    Device* d = device(h);
    return d ? d->lastError : 0;
}
#endif

// The FT_ functions return 0 for success, the reverse of the FT_W32_ ones above.
EXPORT FT_STATUS FT_GetLatencyTimer(FT_HANDLE h, std::uint8_t* ms) {
    std::lock_guard lock(g_lock);
    record("FT_GetLatencyTimer");
    Device* d = device(h);
    // This failure lasts until the test switches it off, unlike those from FakeFtd2xx_FailNext,
    // which this function does not consult.
    if (!d || g_failLatencyRead)
        return 4;
    *ms = std::uint8_t(d->latency);
    return 0;
}

EXPORT FT_STATUS FT_SetLatencyTimer(FT_HANDLE h, std::uint8_t ms) {
    std::lock_guard lock(g_lock);
    record("FT_SetLatencyTimer " + std::to_string(ms));
    Device* d = device(h);
    if (!d)
        return 1;
    // Read back by FT_GetLatencyTimer and FakeFtd2xx_Latency; it does not slow down reads.
    d->latency = ms;
    return 0;
}

// Reports success without touching its arguments, so the caller's buffers keep what they held.
EXPORT FT_STATUS FT_ListDevices(void*, void*, DWORD) {
    return 0;
}
