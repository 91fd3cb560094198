// The port's way to a USB bridge without a tty node: the vendor's library.
#include "link/PortTransport.h"

#include "platform/D2xxLibrary.h"
#include "platform/TickCount.h"

#include <cerrno>

namespace {

// Maps the port's open, line setup, reads, writes and purges onto the Win32-style calls of the
// D2XX library. Open stores the device handle, and the later operations do nothing while Ready
// finds no library or no handle. A failed call made after opening goes to Report, which asks the
// library for the error, closes the device for one code only and notifies the port. Read works in
// short slices: m_slice remembers the read time-out last set in the library, and m_aborts lets a
// running Read notice an Abort. This table is indexed by the error code itself, so entry 0 is only
// a filler.
const char* const kBridgeErrorNames[] = {
    nullptr,
    "FT_INVALID_HANDLE",
    "FT_DEVICE_NOT_FOUND",
    "FT_DEVICE_NOT_OPENED",
    "FT_IO_ERROR",
    "FT_INSUFFICIENT_RESOURCES",
    "FT_INVALID_PARAMETER",
    "FT_INVALID_BAUD_RATE",
    "FT_DEVICE_NOT_OPENED_FOR_ERASE",
    "FT_DEVICE_NOT_OPENED_FOR_WRITE",
    "FT_FAILED_TO_WRITE_DEVICE",
    "FT_EEPROM_READ_FAILED",
    "FT_EEPROM_WRITE_FAILED",
    "FT_EEPROM_ERASE_FAILED",
    "FT_EEPROM_NOT_PRESENT",
    "FT_EEPROM_NOT_PROGRAMMED",
    "FT_INVALID_ARGS",
    "FT_OTHER_ERROR",
};

// The bridge error that also closes the device.
constexpr int kBridgeClosingError = 5;

// A read through the vendor's library blocks in the library for as long as
// its time-out says; it is cut into slices this long, so that a stop, an
// abort or the end of the connection is seen at once whatever the
// exchange's own time-out.
constexpr std::uint32_t kBridgeReadSliceMs = 20;

d2xx::FT_HANDLE asHandle(void* h) {
    return static_cast<d2xx::FT_HANDLE>(h);
}

} // namespace

TComPort::BridgeTransport::BridgeTransport(TComPort& port, std::unique_ptr<D2xxLibrary> library)
    : Transport(port), m_d2xx(std::move(library)), m_handle(d2xx::invalidHandle()) {}

TComPort::BridgeTransport::~BridgeTransport() = default;

bool TComPort::BridgeTransport::Available() const {
    return m_d2xx && m_d2xx->Complete();
}

bool TComPort::BridgeTransport::Open(const QString& name, bool bySerial, const QString& context) {
    const QByteArray bytes = name.toUtf8();
    const d2xx::DWORD flags = (bySerial ? d2xx::OPEN_BY_SERIAL_NUMBER : d2xx::OPEN_BY_DESCRIPTION) |
                              d2xx::FILE_ATTRIBUTE_NORMAL;
    // Cleared first, so that a failed open does not report an errno left over from an earlier
    // call.
    errno = 0;
    d2xx::FT_HANDLE h =
        m_d2xx->CreateFile(bytes.constData(), d2xx::GENERIC_READ | d2xx::GENERIC_WRITE, 0, nullptr,
                           d2xx::OPEN_EXISTING, flags, nullptr);
    // Taken before anything else runs that could overwrite it.
    const int e = errno;
    m_handle = h;
    if (h == d2xx::invalidHandle()) {
        m_port.ReportError(QStringLiteral("FT_W32_CreateFile") + context, e);
        return false;
    }
    // Short replies would otherwise wait for the bridge's latency timer.
    std::uint8_t latency[8] = {};
    // The latency calls return 0 for success, whereas the FT_W32 calls return 0 for failure. A
    // failure here is ignored: the port still works, only with slower short replies.
    if (m_d2xx->GetLatencyTimer(h, latency) == 0 && latency[0] > 1)
        m_d2xx->SetLatencyTimer(h, 1);
    return true;
}

bool TComPort::BridgeTransport::Valid() const {
    return m_handle != d2xx::invalidHandle();
}

bool TComPort::BridgeTransport::Ready() const {
    // Valid looks at the handle alone; this also asks for the library, since the other methods
    // call through m_d2xx directly after it.
    return m_d2xx && m_handle != d2xx::invalidHandle();
}

// The handle is reset even when nothing was open, so a second Close does nothing and Ready is
// false from here on.
void TComPort::BridgeTransport::Close() {
    if (Ready())
        m_d2xx->CloseHandle(asHandle(m_handle));
    m_handle = d2xx::invalidHandle();
}

void TComPort::BridgeTransport::ApplyLine() {
    if (!Ready())
        return;
    // The device's present settings are read first and then changed, so that fields and flag bits
    // not named below keep their values.
    d2xx::FTDCB dcb{};
    if (!m_d2xx->GetCommState(asHandle(m_handle), &dcb)) {
        Report("FT_W32_GetCommState", "ApplyDCB");
        return;
    }
    const TComParity& parity = m_port.m_parity;
    const TComFlowControl& flow = m_port.m_flowControl;
    using namespace d2xx::dcb;
    d2xx::DWORD f = dcb.Flags;
    // Each bit set below is cleared here first; otherwise an option switched off in the port would
    // stay on in the device.
    f &= ~(fParity | fOutxCtsFlow | fOutxDsrFlow | (3u << fDtrControlShift) | fDsrSensitivity |
           fTXContinueOnXoff | fOutX | fInX | fErrorChar | fNull | (3u << fRtsControlShift));
    if (parity.Check())
        f |= fParity;
    if (flow.OutCTSFlow())
        f |= fOutxCtsFlow;
    if (flow.OutDSRFlow())
        f |= fOutxDsrFlow;
    // DTR control is a two-bit field, not a switch. The mask keeps a larger value from spilling
    // into the neighbouring flags; RTS below is treated alike.
    f |= (static_cast<d2xx::DWORD>(flow.ControlDTR()) & 3u) << fDtrControlShift;
    if (flow.DSRSensitivity())
        f |= fDsrSensitivity;
    if (flow.TxContinueOnXoff())
        f |= fTXContinueOnXoff;
    if (flow.XonXoffOut())
        f |= fOutX;
    if (flow.XonXoffIn())
        f |= fInX;
    if (parity.Replace())
        f |= fErrorChar;
    if (m_port.m_discardNull)
        f |= fNull;
    f |= (static_cast<d2xx::DWORD>(flow.ControlRTS()) & 3u) << fRtsControlShift;
    dcb.Flags = f;
    dcb.BaudRate = m_port.m_baudRate;
    // As in the Win32 DCB, XonLim counts bytes held and XoffLim counts bytes free. With an input
    // buffer of 4096 both are 1024: the sender is stopped when less than 1024 bytes are free and
    // released when fewer than 1024 are waiting.
    dcb.XonLim = static_cast<std::uint16_t>(m_port.m_buffer.InputSize() / 4);
    dcb.XoffLim = static_cast<std::uint16_t>(m_port.m_buffer.InputSize() / 4);
    dcb.ByteSize = m_port.m_dataBits;
    dcb.Parity = parity.Bits();
    dcb.StopBits = m_port.m_stopBits;
    dcb.XonChar = static_cast<char>(flow.XonChar());
    dcb.XoffChar = static_cast<char>(flow.XoffChar());
    dcb.ErrorChar = static_cast<char>(parity.ReplaceChar());
    dcb.EvtChar = static_cast<char>(m_port.m_eventChar);
    if (!m_d2xx->SetCommState(asHandle(m_handle), &dcb))
        Report("FT_W32_SetCommState", "ApplyDCB");
}

void TComPort::BridgeTransport::ApplyTimeouts() {
    if (!Ready())
        return;
    const TermiosTimeouts& to = m_port.m_appliedTimeouts;
    d2xx::FTTIMEOUTS t{to.readInterval, to.readTotalMultiplier, to.readTotalConstant,
                       to.writeTotalMultiplier, to.writeTotalConstant};
    // The call below overwrites the slice that Read had set, so it is forgotten and the next Read
    // sets its own again.
    m_slice = kNoSlice;
    if (!m_d2xx->SetCommTimeouts(asHandle(m_handle), &t))
        Report("FT_W32_SetCommTimeouts", "ApplyTimeouts");
}

void TComPort::BridgeTransport::ApplyBuffer() {
    if (!Ready())
        return;
    if (!m_d2xx->SetupComm(asHandle(m_handle),
                           static_cast<d2xx::DWORD>(m_port.m_buffer.InputSize()),
                           static_cast<d2xx::DWORD>(m_port.m_buffer.OutputSize())))
        Report("FT_W32_SetupComm", "ApplyBuffer");
}

int TComPort::BridgeTransport::Write(const void* buffer, int count, const TComStopEvent* stop) {
    if (!Ready())
        return 0;
    d2xx::DWORD done[2] = {0, 0};
    if (!m_d2xx->WriteFile(asHandle(m_handle), const_cast<void*>(buffer),
                           static_cast<d2xx::DWORD>(count), done, nullptr))
        Report("FT_W32_WriteFile", "WriteAsync");
    // Report leaves an error code standing only for the error that closes the device. After other
    // failures the code is 0 and the count in done is returned.
    if (m_port.ErrorCode() != 0)
        return 0;
    // A stop discards the result: 0 is returned even if the library has already taken the bytes.
    if (stop && stop->isSet()) {
        Abort();
        return 0;
    }
    return static_cast<int>(qMin<d2xx::DWORD>(done[0], static_cast<d2xx::DWORD>(count)));
}

int TComPort::BridgeTransport::Read(void* buffer, int count, const TComStopEvent* stop) {
    if (!Ready())
        return 0;
    // The read's own deadline, as the time-outs applied to the port say.
    const TermiosTimeouts& to = m_port.m_appliedTimeouts;
    constexpr std::uint32_t kAll = 0xFFFFFFFFu;
    // The Win32 convention for a read that returns at once with what is already buffered.
    const bool immediate =
        to.readInterval == kAll && to.readTotalMultiplier == 0 && to.readTotalConstant == 0;
    // The Win32 convention for a read that ends with the first bytes to arrive, or after the
    // constant when none come.
    const bool firstByteOnly = to.readInterval == kAll && to.readTotalMultiplier == kAll &&
                               to.readTotalConstant != 0 && to.readTotalConstant != kAll;
    qint64 deadline = -1;
    if (!immediate) {
        // Multiplier times count plus constant, in 64 bits so that it cannot overflow: 2 ms for
        // each of 50 bytes plus 100 ms gives 200 ms. A total of 0 leaves the deadline at -1, and
        // the read then waits without a time limit.
        const qint64 total =
            qint64(to.readTotalMultiplier == kAll ? 0 : to.readTotalMultiplier) * count +
            qint64(to.readTotalConstant == kAll ? 0 : to.readTotalConstant);
        if (total != 0)
            deadline = nowMs() + total;
    }
    // Taken before the first slice, so that an Abort from another thread during any slice shows as
    // a changed count.
    const std::uint64_t generation = m_aborts.load();
    auto* bytes = static_cast<char*>(buffer);
    int got = 0;
    for (;;) {
        std::uint32_t slice = kBridgeReadSliceMs;
        if (immediate) {
            slice = 0;
        } else if (deadline >= 0) {
            // The last slice is cut to the time left: with 7 ms to go it is 7 and not 20, and 0
            // once the deadline has passed.
            slice = static_cast<std::uint32_t>(qBound<qint64>(0, deadline - nowMs(), slice));
        }
        if (!SetReadSlice(slice))
            return got;
        d2xx::DWORD done[2] = {0, 0};
        if (!m_d2xx->ReadFile(asHandle(m_handle), bytes + got,
                              static_cast<d2xx::DWORD>(count - got), done, nullptr))
            Report("FT_W32_ReadFile", "ReadAsync");
        // Once the device is closed, bytes from earlier slices are dropped too. Other failures let
        // the loop go on.
        if (m_port.ErrorCode() != 0)
            return 0;
        got += static_cast<int>(qMin<d2xx::DWORD>(done[0], static_cast<d2xx::DWORD>(count - got)));
        if (stop && stop->isSet()) {
            Abort();
            return 0;
        }
        // Apart from errors and a stop, these are the ways out. The bytes so far are returned, so
        // a result shorter than count means a time-out, an abort, a closed port or a mode that
        // does not wait for all of them.
        if (got >= count || immediate || (firstByteOnly && got > 0) ||
            m_aborts.load() != generation || (deadline >= 0 && nowMs() >= deadline) || !Ready())
            return got;
    }
}

// Sets the library's read time-out only when it differs from the last one, which spares a call for
// each full slice of a long read.
bool TComPort::BridgeTransport::SetReadSlice(std::uint32_t ms) {
    if (m_slice == ms)
        return true;
    // Whatever arrives within the slice is taken; the slice bounds the wait
    // for the rest.
    const TermiosTimeouts& to = m_port.m_appliedTimeouts;
    // The call replaces all five values, so the port's write time-outs are passed along unchanged.
    d2xx::FTTIMEOUTS t{0, 0, ms, to.writeTotalMultiplier, to.writeTotalConstant};
    // Five-value time-outs with all read fields 0 would mean no time-out at all; the maximum
    // interval turns them into a read that does not wait.
    if (ms == 0)
        t.ReadIntervalTimeout = 0xFFFFFFFFu;
    if (!m_d2xx->SetCommTimeouts(asHandle(m_handle), &t)) {
        Report("FT_W32_SetCommTimeouts", "ReadAsync");
        return false;
    }
    // Remembered only after success, so that a failed setting is tried again.
    m_slice = ms;
    return true;
}

int TComPort::BridgeTransport::OutputCount() {
    if (!Ready())
        return 0;
    d2xx::DWORD errors[2] = {0, 0};
    d2xx::FTCOMSTAT stat{};
    if (!m_d2xx->ClearCommError(asHandle(m_handle), errors, &stat)) {
        Report("FT_W32_ClearCommError", "OutputCount");
        return 0;
    }
    return static_cast<int>(stat.cbOutQue);
}

void TComPort::BridgeTransport::Purge(bool input, bool output) {
    if (!Ready())
        return;
    const d2xx::DWORD flags =
        (input ? d2xx::PURGE_RXCLEAR : 0u) | (output ? d2xx::PURGE_TXCLEAR : 0u);
    if (!m_d2xx->PurgeComm(asHandle(m_handle), flags))
        Report("FT_W32_PurgeComm", "ClearBuffer");
}

void TComPort::BridgeTransport::Abort() {
    // Counted before the purge: a Read that the purge releases must already find the new count, or
    // it would start another slice. It counts without a device too.
    ++m_aborts;
    if (!Ready())
        return;
    if (!m_d2xx->PurgeComm(asHandle(m_handle), d2xx::PURGE_TXABORT | d2xx::PURGE_RXABORT))
        Report("FT_W32_PurgeComm", "AbortAllAsync");
}

void TComPort::BridgeTransport::Report(const char* call, const char* method) {
    if (!Ready())
        return;
    // Asked for before Close, which would take away the handle the question needs.
    const int code = static_cast<int>(m_d2xx->GetLastError(asHandle(m_handle)));
    QString detail;
    m_port.m_errorCode = static_cast<std::uint32_t>(code);
    if (code >= 1 && code <= 17)
        detail = QString::fromLatin1(kBridgeErrorNames[code]);
    if (code == kBridgeClosingError) {
        // An exception from closing is swallowed, so that the port is still marked as disconnected
        // and notified.
        try {
            Close();
        } catch (...) {
        }
        m_port.m_connected = false;
    } else {
        // Other errors are announced but not kept, so Read and Write do not take them for the loss
        // of the device.
        m_port.m_errorCode = 0;
    }
    // Comes last, so that whoever is notified finds the handle and the connected state already
    // settled.
    m_port.Notify(comport::methodContext(call, method), detail, code);
}
