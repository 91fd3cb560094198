#include "link/Tcomport.h"

#include "core/Errorfromsystem.h"
#include "core/Tlog.h"
#include "link/Tusbportmonitor.h"
#include "platform/D2xxLibrary.h"
#include "platform/TickCount.h"

#include <QThread>

#include <cerrno>
#include <cstring>

namespace {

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

QString methodContext(const char* call, const char* method) {
    return QString::fromLatin1(call) + QStringLiteral(" /TComPort::") +
           QString::fromLatin1(method) + QLatin1Char('/');
}

d2xx::FT_HANDLE asHandle(void* h) {
    return static_cast<d2xx::FT_HANDLE>(h);
}

// A read through the vendor's library blocks in the library for as long as
// its time-out says; it is cut into slices this long, so that a stop, an
// abort or the end of the connection is seen at once whatever the
// exchange's own time-out.
constexpr std::uint32_t kBridgeReadSliceMs = 20;

void logLine(const QString& text) {
    if (Log)
        Log->Write(text);
}

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What the line did with the request for low latency, for the debug log.
void logLatency(const QString& port, const TermiosLatency& latency) {
    if (!latency.serialLine || latency.lowLatency)
        return;
    const QString where = QStringLiteral("TComPort::CreateHandle(\"%1\"): ").arg(port);
    logLine(where + QStringLiteral("ASYNC_LOW_LATENCY: ") + systemText(latency.error));
    if (latency.timerPath.isEmpty()) {
        logLine(where + QStringLiteral("latency_timer: brak"));
    } else if (latency.timerSet) {
        logLine(where + latency.timerPath + QStringLiteral(": %1 -> 1").arg(latency.timerBefore));
    } else if (latency.timerError != 0) {
        logLine(where + latency.timerPath + QStringLiteral(": %1, ").arg(latency.timerBefore) +
                systemText(latency.timerError));
    } else {
        logLine(where + latency.timerPath + QStringLiteral(": %1").arg(latency.timerBefore));
    }
}

} // namespace

// ---- settings groups -------------------------------------------------------

void TComBuffer::Changed() {
    if (OnChange)
        OnChange(this);
}
void TComBuffer::SetInputSize(std::int32_t value) {
    if (value == m_inputSize)
        return;
    m_inputSize = value;
    Changed();
}
void TComBuffer::SetOutputSize(std::int32_t value) {
    if (value == m_outputSize)
        return;
    m_outputSize = value;
    Changed();
}
void TComBuffer::AssignTo(TComBuffer& dest) const {
    dest.m_inputSize = m_inputSize;
    dest.m_outputSize = m_outputSize;
}

void TComParity::Changed() {
    if (OnChange)
        OnChange(this);
}
void TComParity::SetBits(std::uint8_t value) {
    if (value == m_bits || value > 4)
        return;
    m_bits = value;
    Changed();
}
void TComParity::SetCheck(bool value) {
    if (value == m_check)
        return;
    m_check = value;
    Changed();
}
void TComParity::SetReplace(bool value) {
    if (value == m_replace)
        return;
    m_replace = value;
    Changed();
}
void TComParity::SetReplaceChar(std::uint8_t value) {
    if (value == m_replaceChar)
        return;
    m_replaceChar = value;
    Changed();
}
void TComParity::AssignTo(TComParity& dest) const {
    dest.m_bits = m_bits;
    dest.m_check = m_check;
    dest.m_replace = m_replace;
    dest.m_replaceChar = m_replaceChar;
}

void TComFlowControl::Changed() {
    if (OnChange)
        OnChange(this);
}
#define ZQD_FLOW_SETTER(Name, member, type, valid)                                                 \
    void TComFlowControl::Set##Name(type value) {                                                  \
        if (value == member || !(valid))                                                           \
            return;                                                                                \
        member = value;                                                                            \
        Changed();                                                                                 \
    }
ZQD_FLOW_SETTER(OutCTSFlow, m_outCTSFlow, bool, true)
ZQD_FLOW_SETTER(OutDSRFlow, m_outDSRFlow, bool, true)
ZQD_FLOW_SETTER(ControlDTR, m_controlDTR, std::int32_t, value >= 0 && value <= 2)
ZQD_FLOW_SETTER(ControlRTS, m_controlRTS, std::int32_t, value >= 0 && value <= 3)
ZQD_FLOW_SETTER(XonXoffOut, m_xonXoffOut, bool, true)
ZQD_FLOW_SETTER(XonXoffIn, m_xonXoffIn, bool, true)
ZQD_FLOW_SETTER(DSRSensitivity, m_dsrSensitivity, bool, true)
ZQD_FLOW_SETTER(TxContinueOnXoff, m_txContinueOnXoff, bool, true)
ZQD_FLOW_SETTER(XonChar, m_xonChar, std::uint8_t, true)
ZQD_FLOW_SETTER(XoffChar, m_xoffChar, std::uint8_t, true)
#undef ZQD_FLOW_SETTER
void TComFlowControl::AssignTo(TComFlowControl& dest) const {
    dest.m_outCTSFlow = m_outCTSFlow;
    dest.m_outDSRFlow = m_outDSRFlow;
    dest.m_controlDTR = m_controlDTR;
    dest.m_controlRTS = m_controlRTS;
    dest.m_xonXoffOut = m_xonXoffOut;
    dest.m_xonXoffIn = m_xonXoffIn;
    dest.m_dsrSensitivity = m_dsrSensitivity;
    dest.m_txContinueOnXoff = m_txContinueOnXoff;
    dest.m_xonChar = m_xonChar;
    dest.m_xoffChar = m_xoffChar;
}

void TComTimeouts::Changed() {
    if (OnChange)
        OnChange(this);
}
#define ZQD_TIMEOUT_SETTER(Name, member)                                                           \
    void TComTimeouts::Set##Name(std::uint32_t value) {                                            \
        if (value == member)                                                                       \
            return;                                                                                \
        member = value;                                                                            \
        Changed();                                                                                 \
    }
ZQD_TIMEOUT_SETTER(ReadInterval, m_readInterval)
ZQD_TIMEOUT_SETTER(ReadTotalMultiplier, m_readTotalMultiplier)
ZQD_TIMEOUT_SETTER(ReadTotalConstant, m_readTotalConstant)
ZQD_TIMEOUT_SETTER(WriteTotalMultiplier, m_writeTotalMultiplier)
ZQD_TIMEOUT_SETTER(WriteTotalConstant, m_writeTotalConstant)
#undef ZQD_TIMEOUT_SETTER
void TComTimeouts::AssignTo(TComTimeouts& dest) const {
    dest.m_readInterval = m_readInterval;
    dest.m_readTotalMultiplier = m_readTotalMultiplier;
    dest.m_readTotalConstant = m_readTotalConstant;
    dest.m_writeTotalMultiplier = m_writeTotalMultiplier;
    dest.m_writeTotalConstant = m_writeTotalConstant;
}

// ---- the port --------------------------------------------------------------

TComPort::TComPort(const QString& ftdiKey, const TUSBPortMonitor* bridges, TermiosSystem* termios)
    : m_ftdiKey(ftdiKey), m_bridges(bridges), m_tty(termios), m_ftHandle(d2xx::invalidHandle()) {
    m_buffer.OnChange = [this](TComBuffer*) { ApplyBuffer(); };
    m_parity.OnChange = [this](TComParity*) { ApplyDCB(); };
    m_flowControl.OnChange = [this](TComFlowControl*) { ApplyDCB(); };
    m_timeouts.OnChange = [this](TComTimeouts*) { ApplyTimeouts(); };
    if (!m_ftdiKey.isEmpty()) {
        m_d2xx = std::make_unique<D2xxLibrary>();
        if (!m_d2xx->Load())
            m_d2xx.reset();
    }
}

TComPort::~TComPort() {
    Close();
    // A device marked closed after it vanished still holds its descriptor.
    if (HandleValid())
        DestroyHandle();
    m_buffer.OnChange = nullptr;
    m_parity.OnChange = nullptr;
    m_flowControl.OnChange = nullptr;
    m_timeouts.OnChange = nullptr;
}

void TComPort::SetPort(const QString& value) {
    if (value == m_port)
        return;
    m_port = value;
    if (Connected()) {
        Close();
        Open();
    }
}

void TComPort::SetBaudRate(std::uint32_t value) {
    if (value == m_baudRate)
        return;
    m_baudRate = value;
    ApplyDCB();
}

void TComPort::SetDataBits(std::uint8_t value) {
    if (value == m_dataBits || value < 5 || value > 8)
        return;
    m_dataBits = value;
    ApplyDCB();
}

void TComPort::SetStopBits(std::uint8_t value) {
    if (value == m_stopBits || value > 2)
        return;
    m_stopBits = value;
    ApplyDCB();
}

void TComPort::SetDiscardNull(bool value) {
    if (value == m_discardNull)
        return;
    m_discardNull = value;
    ApplyDCB();
}

void TComPort::SetEventChar(std::uint8_t value) {
    if (value == m_eventChar)
        return;
    m_eventChar = value;
    ApplyDCB();
}

bool TComPort::HandleValid() const {
    return m_ftdi ? m_ftHandle != d2xx::invalidHandle() : m_tty.isOpen();
}

void TComPort::SetOnAfterOpen(TNotifyEvent event) {
    m_onAfterOpen = std::move(event);
}

void TComPort::SetOnAfterClose(TNotifyEvent event) {
    m_onAfterClose = std::move(event);
}

void TComPort::SetOnError(TErrorEvent event) {
    QMutexLocker lock(&m_errorLock);
    m_onError = std::move(event);
}

TComPort::TErrorEvent TComPort::OnError() const {
    QMutexLocker lock(&m_errorLock);
    return m_onError;
}

void TComPort::Open() {
    if (Connected())
        return;
    CreateHandle();
    if (!HandleValid())
        return;
    m_connected = true;
    try {
        SetupComPort();
    } catch (...) {
        DestroyHandle();
        m_connected = false;
        throw;
    }
    if (m_onAfterOpen)
        m_onAfterOpen(this);
}

void TComPort::Close() {
    if (Connected()) {
        AbortAllAsync();
        DestroyHandle();
        m_connected = false;
    }
    if (m_onAfterClose)
        m_onAfterClose(this);
}

void TComPort::MarkClosed() {
    m_connected = false;
}

bool TComPort::BridgeReady() const {
    return m_ftdi && m_d2xx && m_ftHandle != d2xx::invalidHandle();
}

void TComPort::CreateHandle() {
    m_ftdi = false;
    int match = -1;
    bool bySerial = false;
    if (const TUSBPortMonitor* monitor = m_bridges; monitor && monitor->Count() > 0) {
        for (int i = 0; i < monitor->Count() && match < 0; ++i) {
            if (m_port == monitor->GetItemField(i, 3)) {
                match = i;
                bySerial = true;
            } else if (m_port == monitor->GetItemField(i, 2)) {
                match = i;
            }
        }
    }
    const QString openContext = QStringLiteral(" /TComPort::CreateHandle(\"%1\")/").arg(m_port);
    QString path = m_port;
    if (match >= 0) {
        // A bridge that the kernel serves is a tty like any other; only a
        // bridge without a tty node goes through the vendor's library.
        path = m_bridges->GetItemField(match, 4);
        if (path.isEmpty()) {
            if (!m_d2xx || !m_d2xx->Complete()) {
                ReportError(QStringLiteral("FT_W32_CreateFile") + openContext, ENODEV);
                return;
            }
            const QByteArray name = m_port.toUtf8();
            const d2xx::DWORD flags =
                (bySerial ? d2xx::OPEN_BY_SERIAL_NUMBER : d2xx::OPEN_BY_DESCRIPTION) |
                d2xx::FILE_ATTRIBUTE_NORMAL;
            errno = 0;
            d2xx::FT_HANDLE h =
                m_d2xx->CreateFile(name.constData(), d2xx::GENERIC_READ | d2xx::GENERIC_WRITE, 0,
                                   nullptr, d2xx::OPEN_EXISTING, flags, nullptr);
            const int e = errno;
            m_ftHandle = h;
            if (h == d2xx::invalidHandle()) {
                ReportError(QStringLiteral("FT_W32_CreateFile") + openContext, e);
                return;
            }
            m_ftdi = true;
            // Short replies would otherwise wait for the bridge's latency timer.
            std::uint8_t latency[8] = {};
            if (m_d2xx->GetLatencyTimer(h, latency) == 0 && latency[0] > 1)
                m_d2xx->SetLatencyTimer(h, 1);
            return;
        }
    }
    const TermiosError e = m_tty.open(path);
    if (e) {
        ReportError(QString::fromLatin1(e.call) + openContext, e.error);
        return;
    }
    logLatency(m_port, m_tty.latency());
}

void TComPort::DestroyHandle() {
    if (m_ftdi) {
        if (m_d2xx && m_ftHandle != d2xx::invalidHandle())
            m_d2xx->CloseHandle(asHandle(m_ftHandle));
        m_ftHandle = d2xx::invalidHandle();
    } else {
        m_tty.close();
    }
}

void TComPort::SetupComPort() {
    ApplyDCB();
    ApplyTimeouts();
    ApplyBuffer();
}

TermiosLine TComPort::LineSettings() const {
    TermiosLine line;
    line.baudRate = m_baudRate;
    line.dataBits = m_dataBits;
    line.stopBits = m_stopBits;
    line.parity = m_parity.Bits();
    line.parityCheck = m_parity.Check();
    line.ctsFlow = m_flowControl.OutCTSFlow();
    line.dtrControl = m_flowControl.ControlDTR();
    line.rtsControl = m_flowControl.ControlRTS();
    line.xonXoffOut = m_flowControl.XonXoffOut();
    line.xonXoffIn = m_flowControl.XonXoffIn();
    line.xonChar = m_flowControl.XonChar();
    line.xoffChar = m_flowControl.XoffChar();
    return line;
}

void TComPort::ApplyDCB() {
    if (!Connected())
        return;
    if (!m_ftdi) {
        TermiosTaken taken;
        const TermiosError e = m_tty.applyLine(LineSettings(), &taken);
        if (e) {
            ReportTty(e, "ApplyDCB");
            return;
        }
        // The driver took the call but not every setting: the scanner would
        // never be understood, so the owner hears of it.
        const QString context = methodContext("tcsetattr", "ApplyDCB");
        if (!taken.speedTaken) {
            ReportDetail(context, taken.speed != 0
                                      ? QStringLiteral("linia pracuje z prędkością %1 bit/s "
                                                       "zamiast %2 bit/s")
                                            .arg(taken.speed)
                                            .arg(taken.wantedSpeed)
                                      : QStringLiteral("linia nie przyjęła prędkości %1 bit/s")
                                            .arg(taken.wantedSpeed));
        }
        if (!taken.frameTaken)
            ReportDetail(context, QStringLiteral("linia nie przyjęła formatu znaku (bity danych, "
                                                 "parzystość, bity stopu)"));
        return;
    }
    if (!BridgeReady())
        return;
    d2xx::FTDCB dcb{};
    if (!m_d2xx->GetCommState(asHandle(m_ftHandle), &dcb)) {
        ReportBridge("FT_W32_GetCommState", "ApplyDCB");
        return;
    }
    using namespace d2xx::dcb;
    d2xx::DWORD f = dcb.Flags;
    f &= ~(fParity | fOutxCtsFlow | fOutxDsrFlow | (3u << fDtrControlShift) | fDsrSensitivity |
           fTXContinueOnXoff | fOutX | fInX | fErrorChar | fNull | (3u << fRtsControlShift));
    if (m_parity.Check())
        f |= fParity;
    if (m_flowControl.OutCTSFlow())
        f |= fOutxCtsFlow;
    if (m_flowControl.OutDSRFlow())
        f |= fOutxDsrFlow;
    f |= (static_cast<d2xx::DWORD>(m_flowControl.ControlDTR()) & 3u) << fDtrControlShift;
    if (m_flowControl.DSRSensitivity())
        f |= fDsrSensitivity;
    if (m_flowControl.TxContinueOnXoff())
        f |= fTXContinueOnXoff;
    if (m_flowControl.XonXoffOut())
        f |= fOutX;
    if (m_flowControl.XonXoffIn())
        f |= fInX;
    if (m_parity.Replace())
        f |= fErrorChar;
    if (m_discardNull)
        f |= fNull;
    f |= (static_cast<d2xx::DWORD>(m_flowControl.ControlRTS()) & 3u) << fRtsControlShift;
    dcb.Flags = f;
    dcb.BaudRate = m_baudRate;
    dcb.XonLim = static_cast<std::uint16_t>(m_buffer.InputSize() / 4);
    dcb.XoffLim = static_cast<std::uint16_t>(m_buffer.InputSize() / 4);
    dcb.ByteSize = m_dataBits;
    dcb.Parity = m_parity.Bits();
    dcb.StopBits = m_stopBits;
    dcb.XonChar = static_cast<char>(m_flowControl.XonChar());
    dcb.XoffChar = static_cast<char>(m_flowControl.XoffChar());
    dcb.ErrorChar = static_cast<char>(m_parity.ReplaceChar());
    dcb.EvtChar = static_cast<char>(m_eventChar);
    if (!m_d2xx->SetCommState(asHandle(m_ftHandle), &dcb))
        ReportBridge("FT_W32_SetCommState", "ApplyDCB");
}

void TComPort::ApplyTimeouts() {
    if (!Connected())
        return;
    m_appliedTimeouts.readInterval = m_timeouts.ReadInterval();
    m_appliedTimeouts.readTotalMultiplier = m_timeouts.ReadTotalMultiplier();
    m_appliedTimeouts.readTotalConstant = m_timeouts.ReadTotalConstant();
    m_appliedTimeouts.writeTotalMultiplier = m_timeouts.WriteTotalMultiplier();
    m_appliedTimeouts.writeTotalConstant = m_timeouts.WriteTotalConstant();
    if (!m_ftdi || !BridgeReady())
        return;
    d2xx::FTTIMEOUTS t{m_appliedTimeouts.readInterval, m_appliedTimeouts.readTotalMultiplier,
                       m_appliedTimeouts.readTotalConstant, m_appliedTimeouts.writeTotalMultiplier,
                       m_appliedTimeouts.writeTotalConstant};
    m_bridgeSlice = kNoSlice;
    if (!m_d2xx->SetCommTimeouts(asHandle(m_ftHandle), &t))
        ReportBridge("FT_W32_SetCommTimeouts", "ApplyTimeouts");
}

void TComPort::ApplyBuffer() {
    // A tty's kernel queues have a fixed size; only the bridge library takes one.
    if (!Connected() || !m_ftdi || !BridgeReady())
        return;
    if (!m_d2xx->SetupComm(asHandle(m_ftHandle), static_cast<d2xx::DWORD>(m_buffer.InputSize()),
                           static_cast<d2xx::DWORD>(m_buffer.OutputSize())))
        ReportBridge("FT_W32_SetupComm", "ApplyBuffer");
}

int TComPort::Write(const void* buffer, int count, const TComStopEvent* stop) {
    return Transfer(true, const_cast<void*>(buffer), count, stop);
}

int TComPort::Read(void* buffer, int count, const TComStopEvent* stop) {
    return Transfer(false, buffer, count, stop);
}

int TComPort::Transfer(bool write, void* buffer, int count, const TComStopEvent* stop) {
    const char* method = write ? "WriteAsync" : "ReadAsync";
    if (count <= 0)
        return 0;
    if (m_ftdi && !write)
        return BridgeRead(buffer, count, stop);
    if (m_ftdi) {
        if (!BridgeReady())
            return 0;
        d2xx::DWORD done[2] = {0, 0};
        const d2xx::BOOL ok =
            write ? m_d2xx->WriteFile(asHandle(m_ftHandle), buffer, static_cast<d2xx::DWORD>(count),
                                      done, nullptr)
                  : m_d2xx->ReadFile(asHandle(m_ftHandle), buffer, static_cast<d2xx::DWORD>(count),
                                     done, nullptr);
        if (!ok)
            ReportBridge(write ? "FT_W32_WriteFile" : "FT_W32_ReadFile", method);
        if (ErrorCode() != 0)
            return 0;
        if (stop && stop->isSet()) {
            AbortAllAsync();
            return 0;
        }
        return static_cast<int>(qMin<d2xx::DWORD>(done[0], static_cast<d2xx::DWORD>(count)));
    }
    if (!m_tty.isOpen()) {
        // A device that hung up was closed and said so already.
        if (ErrorCode() == 0)
            ReportTty({write ? "write" : "read", EBADF}, method);
        return 0;
    }
    const TermiosTransfer t =
        write ? m_tty.write(static_cast<const char*>(buffer), count, m_appliedTimeouts, stop)
              : m_tty.read(static_cast<char*>(buffer), count, m_appliedTimeouts, stop);
    if (t.stopped) {
        AbortAllAsync();
        return 0;
    }
    const char* where = t.error && std::strcmp(t.error.call, "poll") == 0 ? "WaitForAsync" : method;
    if (t.lost)
        DeviceLost(t.error, where);
    else if (t.error)
        ReportTty(t.error, where);
    return static_cast<int>(t.bytes);
}

int TComPort::BridgeRead(void* buffer, int count, const TComStopEvent* stop) {
    if (!BridgeReady())
        return 0;
    // The read's own deadline, as the time-outs applied to the port say.
    const TermiosTimeouts& to = m_appliedTimeouts;
    constexpr std::uint32_t kAll = 0xFFFFFFFFu;
    const bool immediate =
        to.readInterval == kAll && to.readTotalMultiplier == 0 && to.readTotalConstant == 0;
    const bool firstByteOnly = to.readInterval == kAll && to.readTotalMultiplier == kAll &&
                               to.readTotalConstant != 0 && to.readTotalConstant != kAll;
    qint64 deadline = -1;
    if (!immediate) {
        const qint64 total =
            qint64(to.readTotalMultiplier == kAll ? 0 : to.readTotalMultiplier) * count +
            qint64(to.readTotalConstant == kAll ? 0 : to.readTotalConstant);
        if (total != 0)
            deadline = nowMs() + total;
    }
    const std::uint64_t generation = m_bridgeAborts.load();
    auto* bytes = static_cast<char*>(buffer);
    int got = 0;
    for (;;) {
        std::uint32_t slice = kBridgeReadSliceMs;
        if (immediate) {
            slice = 0;
        } else if (deadline >= 0) {
            slice = static_cast<std::uint32_t>(qBound<qint64>(0, deadline - nowMs(), slice));
        }
        if (!SetBridgeReadSlice(slice))
            return got;
        d2xx::DWORD done[2] = {0, 0};
        if (!m_d2xx->ReadFile(asHandle(m_ftHandle), bytes + got,
                              static_cast<d2xx::DWORD>(count - got), done, nullptr))
            ReportBridge("FT_W32_ReadFile", "ReadAsync");
        if (ErrorCode() != 0)
            return 0;
        got += static_cast<int>(qMin<d2xx::DWORD>(done[0], static_cast<d2xx::DWORD>(count - got)));
        if (stop && stop->isSet()) {
            AbortAllAsync();
            return 0;
        }
        if (got >= count || immediate || (firstByteOnly && got > 0) ||
            m_bridgeAborts.load() != generation || (deadline >= 0 && nowMs() >= deadline) ||
            !BridgeReady())
            return got;
    }
}

bool TComPort::SetBridgeReadSlice(std::uint32_t ms) {
    if (m_bridgeSlice == ms)
        return true;
    // Whatever arrives within the slice is taken; the slice bounds the wait
    // for the rest.
    d2xx::FTTIMEOUTS t{0, 0, ms, m_appliedTimeouts.writeTotalMultiplier,
                       m_appliedTimeouts.writeTotalConstant};
    if (ms == 0)
        t.ReadIntervalTimeout = 0xFFFFFFFFu;
    if (!m_d2xx->SetCommTimeouts(asHandle(m_ftHandle), &t)) {
        ReportBridge("FT_W32_SetCommTimeouts", "ReadAsync");
        return false;
    }
    m_bridgeSlice = ms;
    return true;
}

bool TComPort::WaitForOutput(int ms) {
    for (int i = 0; i < ms; ++i) {
        QThread::usleep(1000);
        if (ErrorCode() != 0 || OutputCount() == 0)
            return true;
    }
    return false;
}

int TComPort::OutputCount() {
    if (m_ftdi) {
        if (!BridgeReady())
            return 0;
        d2xx::DWORD errors[2] = {0, 0};
        d2xx::FTCOMSTAT stat{};
        if (!m_d2xx->ClearCommError(asHandle(m_ftHandle), errors, &stat)) {
            ReportBridge("FT_W32_ClearCommError", "OutputCount");
            return 0;
        }
        return static_cast<int>(stat.cbOutQue);
    }
    if (!m_tty.isOpen() && ErrorCode() != 0)
        return 0;
    int count = 0;
    const TermiosError e = m_tty.outputCount(count);
    if (e)
        ReportTty(e, "OutputCount");
    return count;
}

void TComPort::ClearBuffer(bool input, bool output) {
    if (m_ftdi) {
        if (!BridgeReady())
            return;
        const d2xx::DWORD flags =
            (input ? d2xx::PURGE_RXCLEAR : 0u) | (output ? d2xx::PURGE_TXCLEAR : 0u);
        if (!m_d2xx->PurgeComm(asHandle(m_ftHandle), flags))
            ReportBridge("FT_W32_PurgeComm", "ClearBuffer");
        return;
    }
    if (!m_tty.isOpen() && ErrorCode() != 0)
        return;
    const TermiosError e = m_tty.flush(input, output);
    if (e)
        ReportTty(e, "ClearBuffer");
}

void TComPort::AbortAllAsync() {
    if (m_ftdi) {
        ++m_bridgeAborts;
        if (!BridgeReady())
            return;
        if (!m_d2xx->PurgeComm(asHandle(m_ftHandle), d2xx::PURGE_TXABORT | d2xx::PURGE_RXABORT))
            ReportBridge("FT_W32_PurgeComm", "AbortAllAsync");
        return;
    }
    m_tty.abortAll();
}

void TComPort::ReportTty(const TermiosError& error, const char* method) {
    ReportError(methodContext(error.call, method), error.error);
}

void TComPort::DeviceLost(const TermiosError& error, const char* method) {
    // A hung-up tty stays hung up: close it and keep the error, so that a
    // reader waiting for the rest of a reply stops at once.
    const int code = error.error != 0 ? error.error : EIO;
    m_errorCode = static_cast<std::uint32_t>(code);
    m_tty.close();
    m_connected = false;
    ReportError(methodContext(error.call ? error.call : "read", method), code);
}

void TComPort::ReportBridge(const char* call, const char* method) {
    if (!BridgeReady())
        return;
    const auto code = static_cast<int>(m_d2xx->GetLastError(asHandle(m_ftHandle)));
    DoError(methodContext(call, method), QStringLiteral("FT_W32"), code);
}

void TComPort::ReportDetail(const QString& context, const QString& detail) {
    m_lastSystemError = 0;
    const TErrorEvent handler = OnError();
    if (handler)
        handler(this, ErrorFromSystem(context, detail, 0));
}

void TComPort::ReportError(const QString& context, int systemError) {
    DoError(context, QString(), systemError);
}

void TComPort::DoError(const QString& context, const QString& marker, int systemError) {
    QString detail;
    if (m_ftdi && !marker.isEmpty()) {
        m_errorCode = static_cast<std::uint32_t>(systemError);
        if (systemError >= 1 && systemError <= 17)
            detail = QString::fromLatin1(kBridgeErrorNames[systemError]);
        if (systemError == kBridgeClosingError) {
            try {
                DestroyHandle();
            } catch (...) {
            }
            m_connected = false;
            m_ftHandle = d2xx::invalidHandle();
        } else {
            m_errorCode = 0;
        }
    }
    m_lastSystemError = detail.isEmpty() ? systemError : 0;
    const TErrorEvent handler = OnError();
    if (handler)
        handler(this, ErrorFromSystem(context, detail, systemError));
}
