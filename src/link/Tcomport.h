#pragma once

#include "platform/TermiosPort.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TUSBPortMonitor;
class TComPort;

// The settings groups of the port. A setter stores a changed, valid value
// and fires OnChange, which the port has set to apply the group to the open
// device; an equal or invalid value does nothing.

class TComBuffer {
public:
    std::function<void(TComBuffer*)> OnChange;

    std::int32_t InputSize() const { return m_inputSize; }
    std::int32_t OutputSize() const { return m_outputSize; }
    void SetInputSize(std::int32_t value);
    void SetOutputSize(std::int32_t value);
    // Copies every value, applying nothing.
    void AssignTo(TComBuffer& dest) const;

private:
    void Changed();
    std::int32_t m_inputSize = 1024;
    std::int32_t m_outputSize = 1024;
};

class TComParity {
public:
    std::function<void(TComParity*)> OnChange;

    std::uint8_t Bits() const { return m_bits; } // 0 none, 1 odd, 2 even, 3 mark, 4 space
    bool Check() const { return m_check; }
    bool Replace() const { return m_replace; }
    std::uint8_t ReplaceChar() const { return m_replaceChar; }
    void SetBits(std::uint8_t value);
    void SetCheck(bool value);
    void SetReplace(bool value);
    void SetReplaceChar(std::uint8_t value);
    void AssignTo(TComParity& dest) const;

private:
    void Changed();
    std::uint8_t m_bits = 0;
    bool m_check = false;
    bool m_replace = false;
    std::uint8_t m_replaceChar = 0;
};

class TComFlowControl {
public:
    std::function<void(TComFlowControl*)> OnChange;

    bool OutCTSFlow() const { return m_outCTSFlow; }
    bool OutDSRFlow() const { return m_outDSRFlow; }
    std::int32_t ControlDTR() const { return m_controlDTR; } // 0 disable, 1 enable, 2 handshake
    std::int32_t ControlRTS() const { return m_controlRTS; } // ... 3 toggle
    bool XonXoffOut() const { return m_xonXoffOut; }
    bool XonXoffIn() const { return m_xonXoffIn; }
    bool DSRSensitivity() const { return m_dsrSensitivity; }
    bool TxContinueOnXoff() const { return m_txContinueOnXoff; }
    std::uint8_t XonChar() const { return m_xonChar; }
    std::uint8_t XoffChar() const { return m_xoffChar; }
    void SetOutCTSFlow(bool value);
    void SetOutDSRFlow(bool value);
    void SetControlDTR(std::int32_t value);
    void SetControlRTS(std::int32_t value);
    void SetXonXoffOut(bool value);
    void SetXonXoffIn(bool value);
    void SetDSRSensitivity(bool value);
    void SetTxContinueOnXoff(bool value);
    void SetXonChar(std::uint8_t value);
    void SetXoffChar(std::uint8_t value);
    void AssignTo(TComFlowControl& dest) const;

private:
    void Changed();
    bool m_outCTSFlow = false;
    bool m_outDSRFlow = false;
    std::int32_t m_controlDTR = 0;
    std::int32_t m_controlRTS = 0;
    bool m_xonXoffOut = false;
    bool m_xonXoffIn = false;
    bool m_dsrSensitivity = false;
    bool m_txContinueOnXoff = false;
    std::uint8_t m_xonChar = 17;
    std::uint8_t m_xoffChar = 19;
};

class TComTimeouts {
public:
    std::function<void(TComTimeouts*)> OnChange;

    std::uint32_t ReadInterval() const { return m_readInterval; }
    std::uint32_t ReadTotalMultiplier() const { return m_readTotalMultiplier; }
    std::uint32_t ReadTotalConstant() const { return m_readTotalConstant; }
    std::uint32_t WriteTotalMultiplier() const { return m_writeTotalMultiplier; }
    std::uint32_t WriteTotalConstant() const { return m_writeTotalConstant; }
    void SetReadInterval(std::uint32_t value);
    void SetReadTotalMultiplier(std::uint32_t value);
    void SetReadTotalConstant(std::uint32_t value);
    void SetWriteTotalMultiplier(std::uint32_t value);
    void SetWriteTotalConstant(std::uint32_t value);
    void AssignTo(TComTimeouts& dest) const;

private:
    void Changed();
    std::uint32_t m_readInterval = 0xFFFFFFFFu;
    std::uint32_t m_readTotalMultiplier = 0;
    std::uint32_t m_readTotalConstant = 0;
    std::uint32_t m_writeTotalMultiplier = 100;
    std::uint32_t m_writeTotalConstant = 1000;
};

// An event a transfer also waits for; setting it ends the transfer with 0.
using TComStopEvent = PollEvent;

// The program's channel to the scanner: a serial line on a tty device (a
// serial port, a USB bridge's kernel node, a pseudo-terminal), or a USB
// bridge through the vendor's library when the bridge has no tty node. It
// never throws: every failing call is reported through OnError with a text
// that names the call and the method, and the operation returns.
//
// One thread uses it at a time: the GUI thread creates, configures, opens,
// closes and frees it; the reply-wait worker purges, writes and reads while
// an exchange runs. Connected and ErrorCode are read across those threads.
class TComPort {
public:
    using TNotifyEvent = std::function<void(TComPort* sender)>;
    using TErrorEvent = std::function<void(TComPort* sender, const QString& text)>;

    // A non-empty key lets the port open bridges through the vendor's
    // library (when the library is there); the program passes its model name.
    // A port named by a bridge's serial number or description is looked up
    // among the monitor's bridges (none when null). The line's calls go
    // through the termios layer (null: the system's own). The monitor and
    // the layer must outlive the port. The vendor's library is loaded from
    // the file given (empty: its usual names).
    explicit TComPort(const QString& ftdiKey = QString(), const TUSBPortMonitor* bridges = nullptr,
                      TermiosSystem* termios = nullptr, const QString& bridgeLibrary = QString());
    virtual ~TComPort();
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    QString FTDIKey() const { return m_ftdiKey; }
    // A device path, or a bridge's serial number or description.
    QString Port() const { return m_port; }
    void SetPort(const QString& value);
    std::uint32_t BaudRate() const { return m_baudRate; }
    void SetBaudRate(std::uint32_t value);
    std::uint8_t DataBits() const { return m_dataBits; }
    void SetDataBits(std::uint8_t value); // 5 to 8
    std::uint8_t StopBits() const { return m_stopBits; }
    void SetStopBits(std::uint8_t value); // 0 one, 1 one and a half, 2 two
    bool DiscardNull() const { return m_discardNull; }
    void SetDiscardNull(bool value);
    std::uint8_t EventChar() const { return m_eventChar; }
    void SetEventChar(std::uint8_t value);

    bool Connected() const { return m_connected.load(); }
    // The open device came through the vendor's library.
    bool FTDI() const;
    // Non-zero after the device failed in a way that closed it (a bridge
    // error 5, or a tty that hung up); never reset by opening.
    std::uint32_t ErrorCode() const { return m_errorCode.load(); }
    bool HandleValid() const;
    // What the line did with the request for low latency when it opened
    // (a tty; the vendor's library sets its own timer).
    const TermiosLatency& Latency() const;

    TComBuffer& Buffer() { return m_buffer; }
    TComParity& Parity() { return m_parity; }
    TComTimeouts& Timeouts() { return m_timeouts; }
    TComFlowControl& FlowControl() { return m_flowControl; }

    void SetOnAfterOpen(TNotifyEvent event);
    void SetOnAfterClose(TNotifyEvent event);
    void SetOnError(TErrorEvent event);
    TErrorEvent OnError() const;
    // The system's code (errno) of the failure reported last, while its
    // error event runs; 0 for a failure without one.
    int LastSystemError() const { return m_lastSystemError.load(); }

    // Opens the device named by Port and applies every settings group. The
    // caller reads Connected afterwards. OnAfterOpen fires after a successful
    // open, even when applying a group reported an error.
    void Open();
    // Closes an open device; OnAfterClose fires whether it was open or not.
    void Close();
    // For a device that has gone: clears Connected and nothing else.
    void MarkClosed();

    // Bytes written or read; 0 when the transfer did not run. A read returns
    // what arrived within the read time-out.
    int Write(const void* buffer, int count, const TComStopEvent* stop = nullptr);
    int Read(void* buffer, int count, const TComStopEvent* stop = nullptr);
    // Bytes still waiting to go out; 0 when that cannot be told.
    int OutputCount();
    // Waits up to `ms` milliseconds, looking every millisecond, for the
    // output to go out; true when it went (or the device failed).
    bool WaitForOutput(int ms);
    void ClearBuffer(bool input, bool output);
    // Ends transfers blocked in another thread.
    void AbortAllAsync();

    void ApplyDCB();
    void ApplyTimeouts();
    void ApplyBuffer();

protected:
    virtual void CreateHandle();
    virtual void DestroyHandle();
    virtual void SetupComPort();

    // The failure report: the context names the call and the method.
    void ReportError(const QString& context, int systemError);
    // A failure that no error code describes: the context and what failed.
    void ReportDetail(const QString& context, const QString& detail);
    // The failure report with what the device said of it (may be empty).
    void Notify(const QString& context, const QString& detail, int systemError);

private:
    // The device under the port: a tty, or a bridge through the vendor's
    // library (PortTransport.h).
    class Transport;
    class TermiosTransport;
    class BridgeTransport;

    TermiosLine LineSettings() const;

    QString m_ftdiKey;
    const TUSBPortMonitor* m_bridges;
    QString m_port;
    std::atomic<int> m_lastSystemError{0};
    std::uint32_t m_baudRate = 9600;
    std::uint8_t m_dataBits = 8;
    std::uint8_t m_stopBits = 0;
    bool m_discardNull = false;
    std::uint8_t m_eventChar = 0;
    std::atomic<bool> m_connected{false};
    std::atomic<std::uint32_t> m_errorCode{0};

    TComBuffer m_buffer;
    TComParity m_parity;
    TComTimeouts m_timeouts;
    TComFlowControl m_flowControl;
    TermiosTimeouts m_appliedTimeouts;

    std::unique_ptr<TermiosTransport> m_termios;
    // Only with a key; its library may be missing.
    std::unique_ptr<BridgeTransport> m_bridge;
    // Chosen when the device opens; the tty's until a bridge opens.
    Transport* m_transport;

    TNotifyEvent m_onAfterOpen;
    TNotifyEvent m_onAfterClose;
    mutable QMutex m_errorLock;
    TErrorEvent m_onError;
};
