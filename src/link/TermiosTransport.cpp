// The port's way to a tty: a serial line over termios.
#include "link/PortTransport.h"

#include <cerrno>
#include <cstring>

// Carries the port's settings, writes and reads to a tty through m_tty, and passes failures on to
// the port as a call name, a context and an errno value. Transfers first ask Usable, then hand
// their outcome to Finish, which picks between a stop, a lost line and an ordinary error. The
// port's error code is shared state: once a lost line has set it, later calls on the closed tty
// return quietly instead of reporting again.
TComPort::TermiosTransport::TermiosTransport(TComPort& port, TermiosSystem* system)
    : Transport(port), m_tty(system) {}

bool TComPort::TermiosTransport::Open(const QString& path, const QString& context) {
    const TermiosError e = m_tty.open(path);
    // The context is joined straight onto the call name, so it has to bring its own separator.
    if (e) {
        m_port.ReportError(QString::fromLatin1(e.call) + context, e.error);
        return false;
    }
    return true;
}

void TComPort::TermiosTransport::ApplyLine() {
    TermiosTaken taken;
    const TermiosError e = m_tty.applyLine(m_port.LineSettings(), &taken);
    if (e) {
        Report(e, "ApplyDCB");
        return;
    }
    // The driver took the call but not every setting: the scanner would
    // never be understood, so the owner hears of it.
    const QString context = comport::methodContext("tcsetattr", "ApplyDCB");
    // Speed and frame are checked apart, so one call can give two reports. With 115200 wanted and
    // 9600 in force, the text names both; a speed of 0 means there is no working rate to name, and
    // only 115200 is mentioned.
    if (!taken.speedTaken) {
        m_port.ReportDetail(
            context,
            taken.speed != 0
                ? QStringLiteral("linia pracuje z prędkością %1 bit/s "
                                 "zamiast %2 bit/s")
                      .arg(taken.speed)
                      .arg(taken.wantedSpeed)
                : QStringLiteral("linia nie przyjęła prędkości %1 bit/s").arg(taken.wantedSpeed));
    }
    if (!taken.frameTaken)
        m_port.ReportDetail(context, QStringLiteral("linia nie przyjęła formatu znaku (bity "
                                                    "danych, parzystość, bity stopu)"));
}

bool TComPort::TermiosTransport::Usable(const char* call, const char* method) {
    if (m_tty.isOpen())
        return true;
    // A device that hung up was closed and said so already.
    if (m_port.ErrorCode() == 0)
        Report({call, EBADF}, method);
    return false;
}

int TComPort::TermiosTransport::Write(const void* buffer, int count, const TComStopEvent* stop) {
    if (!Usable("write", "WriteAsync"))
        return 0;
    return Finish(
        m_tty.write(static_cast<const char*>(buffer), count, m_port.m_appliedTimeouts, stop),
        "WriteAsync");
}

int TComPort::TermiosTransport::Read(void* buffer, int count, const TComStopEvent* stop) {
    if (!Usable("read", "ReadAsync"))
        return 0;
    return Finish(m_tty.read(static_cast<char*>(buffer), count, m_port.m_appliedTimeouts, stop),
                  "ReadAsync");
}

int TComPort::TermiosTransport::Finish(const TermiosTransfer& t, const char* method) {
    // A stop outranks any error in the same result, and bytes already moved are not counted: the
    // caller gets 0.
    if (t.stopped) {
        Abort();
        return 0;
    }
    // The error is tested first, so strcmp never sees the call name of an empty one. A failed wait
    // is reported under its own method, not as a read or write.
    const char* where = t.error && std::strcmp(t.error.call, "poll") == 0 ? "WaitForAsync" : method;
    if (t.lost)
        Lost(t.error, where);
    else if (t.error)
        Report(t.error, where);
    // An error does not wipe the count: 5 bytes moved before a failure still return 5.
    return static_cast<int>(t.bytes);
}

int TComPort::TermiosTransport::OutputCount() {
    // Unlike Usable, this lets a closed tty with no error code through, so the call itself yields
    // the error to report.
    if (!m_tty.isOpen() && m_port.ErrorCode() != 0)
        return 0;
    int count = 0;
    const TermiosError e = m_tty.outputCount(count);
    if (e)
        Report(e, "OutputCount");
    return count;
}

void TComPort::TermiosTransport::Purge(bool input, bool output) {
    if (!m_tty.isOpen() && m_port.ErrorCode() != 0)
        return;
    const TermiosError e = m_tty.flush(input, output);
    if (e)
        Report(e, "ClearBuffer");
}

void TComPort::TermiosTransport::Report(const TermiosError& error, const char* method) {
    m_port.ReportError(comport::methodContext(error.call, method), error.error);
}

void TComPort::TermiosTransport::Lost(const TermiosError& error, const char* method) {
    // A hung-up tty stays hung up: close it and keep the error, so that a
    // reader waiting for the rest of a reply stops at once.
    const int code = error.error != 0 ? error.error : EIO;
    // Code, tty and connected flag are settled before the report, so whoever hears it finds the
    // port already down. The code is never 0 here, which Usable relies on to stay silent.
    m_port.m_errorCode = static_cast<std::uint32_t>(code);
    m_tty.close();
    m_port.m_connected = false;
    m_port.ReportError(comport::methodContext(error.call ? error.call : "read", method), code);
}
