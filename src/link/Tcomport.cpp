// The port to the scanner: its settings and the transport it opens its device through.
#include "link/Tcomport.h"

#include "core/Errorfromsystem.h"
#include "core/Tlog.h"
#include "link/PortTransport.h"
#include "link/Tusbportmonitor.h"
#include "platform/D2xxLibrary.h"

#include <QThread>

#include <cerrno>
#include <cstring>

namespace {

void logLine(const QString& text) {
    if (Log)
        Log->Write(text);
}

// strerror answers in the encoding of the current locale, so the bytes are read as local 8-bit
// text rather than as UTF-8.
QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What the line did with the request for low latency, for the debug log.
void logLatency(const QString& port, const TermiosLatency& latency) {
    // Only a serial line that refused low latency gets past here; a granted request and a device
    // that is no serial line leave no trace in the log.
    if (!latency.serialLine || latency.lowLatency)
        return;
    const QString where = QStringLiteral("TComPort::CreateHandle(\"%1\"): ").arg(port);
    logLine(where + QStringLiteral("ASYNC_LOW_LATENCY: ") + systemText(latency.error));
    // One of four endings follows the refusal: no timer path, a timer that was changed, a timer
    // that failed with an error, or a timer left as found. With 16 as the earlier value, a changed
    // timer logs "16 -> 1".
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

// Builds the context that error reports start with: call "read" and method "Read" give "read
// /TComPort::Read/".
QString comport::methodContext(const char* call, const char* method) {
    return QString::fromLatin1(call) + QStringLiteral(" /TComPort::") +
           QString::fromLatin1(method) + QLatin1Char('/');
}

// ---- settings groups -------------------------------------------------------

void TComBuffer::Changed() {
    // A group that belongs to no port has an empty OnChange, and calling an empty std::function
    // would throw, hence the test.
    if (OnChange)
        OnChange(this);
}
void TComBuffer::SetInputSize(std::int32_t value) {
    // Leaving early on an equal value keeps an open device from being set up again for nothing.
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
// The fields are written directly, not through the setters, so the target's OnChange stays quiet.
// The hook itself is not copied either: the target keeps its own.
void TComBuffer::AssignTo(TComBuffer& dest) const {
    dest.m_inputSize = m_inputSize;
    dest.m_outputSize = m_outputSize;
}

void TComParity::Changed() {
    if (OnChange)
        OnChange(this);
}
void TComParity::SetBits(std::uint8_t value) {
    // The type is unsigned, so an upper bound is enough; 4 (space) is the last parity accepted.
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
// `valid` is an expression pasted into the setter's body and written in terms of `value`, so the
// parameter must keep that name. The member is stored before Changed() because the hook reads the
// group back through its getters.
#define ZQD_FLOW_SETTER(Name, member, type, valid)                                                 \
    void TComFlowControl::Set##Name(type value) {                                                  \
        if (value == member || !(valid))                                                           \
            return;                                                                                \
        member = value;                                                                            \
        Changed();                                                                                 \
    }
// The flags and characters take any value of their type. The two control modes are signed and have
// a range: for ControlRTS, 3 is stored, while -1 and 4 return with nothing changed and nothing
// applied.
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
    // The list is kept by hand; a field added to the class must be added here too, or copies will
    // silently lack it.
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
// There is no range check here: the whole 32-bit range is accepted, including 0 and the 0xFFFFFFFF
// that ReadInterval starts with.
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

TComPort::TComPort(const QString& ftdiKey, const TUSBPortMonitor* bridges, TermiosSystem* termios,
                   const QString& bridgeLibrary)
    : m_ftdiKey(ftdiKey), m_bridges(bridges),
      m_termios(std::make_unique<TermiosTransport>(*this, termios)), m_transport(m_termios.get()) {
    // The hooks capture `this`, which holds because the port cannot be copied. m_transport already
    // points at the tty transport, so the calls that go through it have a target before the first
    // Open.
    m_buffer.OnChange = [this](TComBuffer*) { ApplyBuffer(); };
    m_parity.OnChange = [this](TComParity*) { ApplyDCB(); };
    m_flowControl.OnChange = [this](TComFlowControl*) { ApplyDCB(); };
    m_timeouts.OnChange = [this](TComTimeouts*) { ApplyTimeouts(); };
    if (!m_ftdiKey.isEmpty()) {
        auto library = std::make_unique<D2xxLibrary>(bridgeLibrary);
        // A library that does not load is dropped, but the bridge transport is still created
        // without it; CreateHandle asks Available() before opening through it.
        if (!library->Load())
            library.reset();
        m_bridge = std::make_unique<BridgeTransport>(*this, std::move(library));
    }
}

TComPort::~TComPort() {
    // Virtual calls made from a destructor reach this class's own versions, so an override of
    // DestroyHandle in a derived class does not run here. OnAfterClose still fires from Close.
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
    // The new name is already stored, so the reopening looks up the new device. OnAfterClose fires
    // in between, and if the new device does not open, the port stays closed.
    if (Connected()) {
        Close();
        Open();
    }
}

// The value is stored even while the port is closed; ApplyDCB then does nothing, and the next Open
// applies it through SetupComPort.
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

// CreateHandle picks the transport and closing does not reset it, so after a bridge was closed
// this stays true until the next open.
bool TComPort::FTDI() const {
    return m_bridge && m_transport == m_bridge.get();
}

// This asks the transport, not m_connected. The two differ after MarkClosed, when the handle may
// still be held while Connected() is already false.
bool TComPort::HandleValid() const {
    return m_transport->Valid();
}

const TermiosLatency& TComPort::Latency() const {
    return m_termios->Latency();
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

// Returns a copy, so the reporting methods call the handler after the lock is released. Under the
// lock, a handler that called SetOnError would deadlock, as the mutex is not recursive.
TComPort::TErrorEvent TComPort::OnError() const {
    QMutexLocker lock(&m_errorLock);
    return m_onError;
}

void TComPort::Open() {
    if (Connected())
        return;
    CreateHandle();
    // CreateHandle returns nothing and reports failures through OnError, so the handle is the only
    // sign of success.
    if (!HandleValid())
        return;
    // This must come before SetupComPort: the Apply methods do nothing while Connected() is false,
    // and the device would keep its old settings.
    m_connected = true;
    try {
        SetupComPort();
    } catch (...) {
        // An exception, say from an error handler, puts the port back to closed before it travels
        // on; neither OnAfterOpen nor OnAfterClose fires.
        DestroyHandle();
        m_connected = false;
        throw;
    }
    if (m_onAfterOpen)
        m_onAfterOpen(this);
}

void TComPort::Close() {
    if (Connected()) {
        // Blocked transfers are ended first, while the handle they use still exists.
        AbortAllAsync();
        DestroyHandle();
        m_connected = false;
    }
    if (m_onAfterClose)
        m_onAfterClose(this);
}

void TComPort::MarkClosed() {
    // A later Close finds Connected() false, so it skips DestroyHandle and only fires
    // OnAfterClose; the destructor releases the handle.
    m_connected = false;
}

void TComPort::CreateHandle() {
    // Each open starts from the tty transport, so a bridge used last time is not carried over.
    // After a failure, HandleValid then asks the tty transport.
    m_transport = m_termios.get();
    int match = -1;
    bool bySerial = false;
    if (const TUSBPortMonitor* monitor = m_bridges; monitor && monitor->Count() > 0) {
        // The first bridge that matches wins, and within one bridge the serial number goes before
        // the description. If bridge 0 has the name as its description and bridge 1 as its serial
        // number, bridge 0 is taken and bySerial stays false.
        for (int i = 0; i < monitor->Count() && match < 0; ++i) {
            if (m_port == monitor->GetItemField(i, TUSBPortMonitor::Field::Serial)) {
                match = i;
                bySerial = true;
            } else if (m_port == monitor->GetItemField(i, TUSBPortMonitor::Field::Description)) {
                match = i;
            }
        }
    }
    const QString openContext = QStringLiteral(" /TComPort::CreateHandle(\"%1\")/").arg(m_port);
    // With no matching bridge, the port's name itself is used as the device path.
    QString path = m_port;
    if (match >= 0) {
        // A bridge that the kernel serves is a tty like any other; only a
        // bridge without a tty node goes through the vendor's library.
        path = m_bridges->GetItemField(match, TUSBPortMonitor::Field::TtyNode);
        if (path.isEmpty()) {
            // m_bridge is null when the port was made without a key. No system call has failed at
            // this point, so ENODEV is supplied as the code.
            if (!m_bridge || !m_bridge->Available()) {
                ReportError(QStringLiteral("FT_W32_CreateFile") + openContext, ENODEV);
                return;
            }
            // The transport is switched only after the bridge has opened; otherwise the tty
            // transport stays chosen and Open() stops at its HandleValid test.
            if (m_bridge->Open(m_port, bySerial, openContext))
                m_transport = m_bridge.get();
            return;
        }
    }
    if (m_termios->Open(path, openContext))
        logLatency(m_port, m_termios->Latency());
}

void TComPort::DestroyHandle() {
    m_transport->Close();
}

void TComPort::SetupComPort() {
    // Setters called while the port was closed only stored their values, so all the groups are
    // applied here in one go.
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
    if (Connected())
        m_transport->ApplyLine();
}

void TComPort::ApplyTimeouts() {
    if (!Connected())
        return;
    // The device works from this copy, taken only while connected. Values changed in the group
    // without its hook, as AssignTo does, take effect at the next call.
    m_appliedTimeouts.readInterval = m_timeouts.ReadInterval();
    m_appliedTimeouts.readTotalMultiplier = m_timeouts.ReadTotalMultiplier();
    m_appliedTimeouts.readTotalConstant = m_timeouts.ReadTotalConstant();
    m_appliedTimeouts.writeTotalMultiplier = m_timeouts.WriteTotalMultiplier();
    m_appliedTimeouts.writeTotalConstant = m_timeouts.WriteTotalConstant();
    m_transport->ApplyTimeouts();
}

void TComPort::ApplyBuffer() {
    if (Connected())
        m_transport->ApplyBuffer();
}

int TComPort::Write(const void* buffer, int count, const TComStopEvent* stop) {
    // A zero or negative count returns 0 without reaching the transport.
    return count > 0 ? m_transport->Write(buffer, count, stop) : 0;
}

int TComPort::Read(void* buffer, int count, const TComStopEvent* stop) {
    return count > 0 ? m_transport->Read(buffer, count, stop) : 0;
}

bool TComPort::WaitForOutput(int ms) {
    // The sleep comes before the look: with ms = 3 the output is checked after about 1, 2 and 3
    // ms, and with ms = 0 the answer is false without a check. The real time can run longer, since
    // usleep guarantees only a minimum.
    for (int i = 0; i < ms; ++i) {
        QThread::usleep(1000);
        // An OutputCount of 0 also means that the count cannot be told, so true does not prove
        // that the bytes went out.
        if (ErrorCode() != 0 || OutputCount() == 0)
            return true;
    }
    return false;
}

int TComPort::OutputCount() {
    return m_transport->OutputCount();
}

void TComPort::ClearBuffer(bool input, bool output) {
    m_transport->Purge(input, output);
}

void TComPort::AbortAllAsync() {
    m_transport->Abort();
}

void TComPort::ReportDetail(const QString& context, const QString& detail) {
    // Stored before the handler runs, because the handler may read LastSystemError().
    m_lastSystemError = 0;
    const TErrorEvent handler = OnError();
    if (handler)
        handler(this, ErrorFromSystem(context, detail, 0));
}

void TComPort::ReportError(const QString& context, int systemError) {
    Notify(context, QString(), systemError);
}

void TComPort::Notify(const QString& context, const QString& detail, int systemError) {
    // The device's own words take the place of the code: Notify with a detail and error 5 stores
    // 0, while ReportError with ENODEV passes an empty detail and stores ENODEV.
    m_lastSystemError = detail.isEmpty() ? systemError : 0;
    const TErrorEvent handler = OnError();
    if (handler)
        handler(this, ErrorFromSystem(context, detail, systemError));
}
