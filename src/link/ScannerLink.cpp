// The connection to the scanner: the port, the request queue and what each reply means.
#include "link/ScannerLink.h"

#include "core/Errorfromsystem.h"
#include "core/Tlog.h"
#include "link/Comportlist.h"
#include "link/ReplyFrame.h"
#include "link/Tcomport.h"
#include "link/Zqd640protocol.h"
#include "platform/Hexascii.h"
#include "platform/SysfsDevices.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <climits>

namespace {

// The END reply that stands in for one that never came or was wrong, so
// that a disconnect always completes.
const QString kMadeUpEndReply = QStringLiteral("044500B7");
// The pause before a request the scanner answered "busy" is sent again.
constexpr int kBusyRetryMs = 50;
// The end-of-file chunk that stands in for the rest of a file whose import
// stopped: the file is finished with what came.
QString madeUpEndOfFile(const QString& request) {
    return BuildFrame(ZqdCode::REPLY_FILE, ZqdCode::FILE_SUB,
                      request.mid(6, 8) + QStringLiteral("0000"));
}
// The scanner's own END, heard while the line was idle.
const QString kScannerEnd = QStringLiteral("040500F7");
const QString kEraseMemory = QStringLiteral("041102E9");
const QString kProgramFlash = QStringLiteral("050F0100EB");

constexpr std::uint32_t kScannerSpeed = 921600;
constexpr std::uint32_t kSerialSpeed = 115200;

const QString kCr = QStringLiteral("\r\n");

} // namespace

ScannerLink::ScannerLink(LinkUi& ui, QObject* parent) : QObject(parent), m_ui(ui) {
    m_timer.setObjectName(QStringLiteral("Timer"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ScannerLink::TimerTimer);
    m_busyRetry.setSingleShot(true);
    m_busyRetry.setInterval(kBusyRetryMs);
    connect(&m_busyRetry, &QTimer::timeout, this, [this] {
        if (SameConnection(m_busyRetryConnection) && !m_waiter.Running())
            Finish(true);
    });
    connect(&m_waiter, &TReplyWaiter::Completed, this, &ScannerLink::ThreadWaitForReplyTerminate);
    m_waiter.SetLog([](const QString& line) {
        if (Log)
            Log->Write(line);
    });
}

ScannerLink::~ScannerLink() {
    Shutdown();
}

void ScannerLink::Shutdown() {
    m_timer.stop();
    m_busyRetry.stop();
    m_waiter.Halt();
    // Nothing of the windows may be called back while the port goes.
    if (m_port) {
        m_port->SetOnAfterOpen({});
        m_port->SetOnAfterClose({});
        m_port->SetOnError({});
        m_port.reset();
    }
    FRequestQueue.clear();
    FCurrentRequest.clear();
    FCurrentReply.clear();
    FAbort = false;
    FServiceMode = false;
    FServiceReading = false;
    FIdlePoll = false;
    FFileBytes = 0;
    FServiceStep = 0;
    FServiceLines.clear();
}

bool ScannerLink::PortConnected() const {
    return m_port && m_port->Connected();
}

QString ScannerLink::StartRequest() const {
    return BuildStartRequest(m_ui.LinkText(QStringLiteral("ZQD640_REQ_LANG")), FServiceMode);
}

bool ScannerLink::SameConnection(quint64 connection) const {
    return connection == m_connection && m_port;
}

void ScannerLink::LogLine(const QString& text) const {
    if (Log)
        Log->Write(text);
}

std::uint32_t ScannerLink::PortSpeed(const QString& portName, const QString& sysfsRoot) {
    const QLatin1String model("ZQD640");
    if (portName.contains(model))
        return kScannerSpeed;
    // The scanner's bridge chosen by its tty: the same bridge, the same
    // speed, whichever way the user picked it.
    const sysfs::UsbIdentity usb = sysfs::usbIdentityOfTty(sysfsRoot, ComPortDevicePath(portName));
    return usb.product.contains(model) || usb.serial.contains(model) ? kScannerSpeed : kSerialSpeed;
}

qint64 ScannerLink::RequestTimeout(const QString& frame, quint32 base, bool service,
                                   int systemImageBytes) {
    qint64 t = base;
    if (service) {
        if (RequestCode(frame) == ZqdCode::REQ_ACT) {
            t += 2000;
            // The second block of a write: the scanner formats its FLASH.
            if (RequestSubCode(frame) == ZqdCode::ACT_WRITE_BLOCK &&
                FrameByteText(frame, 4) == HexByte(1))
                t += 60000;
        }
        // Programming the FLASH takes time in proportion to the system image.
        if (frame == kProgramFlash)
            t += 60000 + 16LL * qMax(0, systemImageBytes);
    } else if (frame == kEraseMemory) {
        t += 60000;
    }
    return t;
}

QString ScannerLink::FormatRemainingTime(qint64 ms) {
    const qint64 seconds = (qMax<qint64>(0, ms) + 500) / 1000;
    const auto two = [](qint64 v) {
        return QString::number(v).rightJustified(2, QLatin1Char('0'));
    };
    return two(seconds / 3600) + QLatin1Char(':') + two(seconds % 3600 / 60) + QLatin1Char(':') +
           two(seconds % 60);
}

QString ScannerLink::StatusText(const QString& frame) {
    return StatusText(
        frame, [this](const QString& key) { return m_ui.LinkText(key); }, FFileBytes, FServiceStep,
        [this] { return m_ui.ServiceRemainingMs(); });
}

QString ScannerLink::StatusText(const QString& frame,
                                const std::function<QString(const QString&)>& texts,
                                std::int32_t fileBytes, std::int32_t serviceStep,
                                const std::function<int()>& remainingMs) {
    const auto text = [&texts](const char* key) { return texts(QString::fromLatin1(key)); };
    const std::optional<ZqdCode::Command> code = RequestCode(frame);
    if (!code)
        return text("REQ_ELSE");
    switch (*code) {
    case ZqdCode::REQ_START:
        return text("REQSTART");
    case ZqdCode::REQ_TREE:
        return text("REQTREE");
    case ZqdCode::REQ_FILE:
        return text("REQFILE") + kCr + text("BYTESCNT") + QStringLiteral(": ") +
               QString::number(fileBytes);
    case ZqdCode::REQ_IDN:
        return text("REQIDN");
    case ZqdCode::REQ_END:
        return text("REQEND");
    case ZqdCode::REQ_STAT:
        return text("REQSTAT");
    case ZqdCode::REQ_FUN:
        return text("REQFUN");
    case ZqdCode::REQ_ACT: {
        QString second;
        if (RequestSubCode(frame) == ZqdCode::ACT_PROGRAM) {
            second = text("REQACT0");
        } else if (serviceStep == 1) {
            second = text("REQACT1");
        } else if (serviceStep == 2) {
            second = text("REQACT2");
        } else {
            const int remaining = remainingMs();
            second = remaining >= 0
                         ? text("REQACT4") + QStringLiteral(": ") + FormatRemainingTime(remaining)
                         : text("REQACT3");
        }
        return text("REQACT") + kCr + second;
    }
    default:
        return text("REQ_ELSE");
    }
}

// --- connect and disconnect -------------------------------------------------

void ScannerLink::MenuItemPolaczClick(Sender sender) {
    FServiceMode = sender == Sender::ServiceCommand;
    FAbort = false;
    m_ui.ConnectCommandsBusy();
    if (!m_port)
        Connect();
    else
        Disconnect(sender);
}

void ScannerLink::Connect() {
    const QString name = m_ui.SelectPort();
    if (name.isEmpty()) {
        PortClosed();
        return;
    }
    if (Log) {
        const int refused = Log->Start(
            QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toUpper());
        // Started with DEBUG, the user counts on the file: a folder that took
        // one at the start may have gone since.
        if (refused != 0) {
            m_ui.LinkAsk(
                LinkUi::BoxOwner::Main, m_ui.LinkText(QStringLiteral("WARNING")),
                m_ui.LinkText(QStringLiteral("DEBUG_NOFILE")) + kCr + Log->FileName() + kCr +
                    SystemErrorReason(refused,
                                      [this](const QString& key) { return m_ui.LinkText(key); }),
                msgbox::Icon::Warning, msgbox::Buttons::Ok);
        }
    }

    ++m_connection;
    m_port = std::make_unique<TComPort>(QStringLiteral("ZQD640"), m_bridges);
    TComPort* port = m_port.get();
    port->SetOnAfterOpen([this](TComPort*) { m_ui.ComPortAfterOpen(); });
    port->SetOnAfterClose([this](TComPort*) { PortClosed(); });
    port->SetOnError([this](TComPort* sender, const QString& text) {
        // The technical text says what failed; a plain line in the user's
        // language says what to do about the common causes.
        const QString hint = PortErrorHintKey(sender->LastSystemError());
        m_ui.ComPortError(sender->Port(),
                          hint.isEmpty() ? text : text + kCr + kCr + m_ui.LinkText(hint));
    });
    port->SetPort(name);
    port->SetBaudRate(PortSpeed(name));
    port->Parity().SetCheck(false);
    port->Parity().SetBits(0);
    port->SetDataBits(8);
    port->SetStopBits(0);
    port->FlowControl().SetControlDTR(0);
    port->FlowControl().SetControlRTS(0);
    port->Buffer().SetInputSize(1024);
    port->Buffer().SetOutputSize(1024);
    port->FlowControl().SetXonChar(0x69);
    port->SetEventChar(0xF4);
    port->Open();
    const bool opened = port->Connected();
    // Port errors are shown only while the port opens.
    port->SetOnError({});
    if (!opened) {
        port->SetOnAfterOpen({});
        port->SetOnAfterClose({});
        m_port.reset();
        PortClosed();
        return;
    }
    // Nothing left from before may go out ahead of START.
    FRequestQueue.clear();
    FRequestQueue.add(StartRequest());
    PostSendNext();
}

void ScannerLink::Disconnect(Sender sender) {
    if (sender != Sender::None)
        SendRequest(BuildEndRequest()); // the port closes once its exchange has ended
    else
        ClosePortNow();
    FRequestQueue.clear();
    if (!FServiceMode)
        m_ui.EmptyDeviceBranch();
    m_ui.SetLinkStatusText(QString());
}

void ScannerLink::ClosePortNow() {
    m_waiter.Halt();
    std::unique_ptr<TComPort> port = std::move(m_port);
    if (port) {
        port->SetOnAfterOpen({});
        port->SetOnAfterClose({});
        port->SetOnError({});
        if (port->Connected())
            port->Close();
    }
    port.reset();
    PortClosed();
}

void ScannerLink::PortClosed() {
    m_timer.stop();
    FServiceMode = false;
    // The connection's log ends with its port, so that it also holds the
    // END exchange of a disconnect and the end of a connection the scanner
    // or an error ended.
    if (Log && Log->IsStarted())
        Log->Stop();
    m_ui.ComPortAfterClose();
}

void ScannerLink::ConnectingCancelled() {
    m_ui.ConnectCommandsBusy();
    if (m_waiter.Running()) {
        // The START check then fails with the connecting window gone, and
        // the connection is closed.
        m_plantedReply = kMadeUpEndReply;
        m_waiter.StopCurrent();
        return;
    }
    // Between two START exchanges: the attempt ends here rather than go on
    // behind a window the user has dismissed.
    if (m_port) {
        MenuItemPolaczClick(Sender::None);
        m_ui.EnableMainWindow();
    }
}

void ScannerLink::QueriesCancelled() {
    FAbort = true;
    FRequestQueue.clear();
}

// --- the queue ------------------------------------------------------------------

void ScannerLink::QueueRequest(const QString& frame) {
    FRequestQueue.add(frame);
}

void ScannerLink::QueueRequests(const QStringList& frames) {
    for (const QString& frame : frames)
        FRequestQueue.add(frame);
}

void ScannerLink::BeginCommand() {
    FAbort = false;
}

void ScannerLink::BeginImport(const QString& ident) {
    FRequestQueue.add(BuildFileChunkRequest(ident, 0));
    FFileBytes = 0;
}

void ScannerLink::ImportChunkReceived(const QString& ident, int previous, const QString& data) {
    if (previous < 0)
        FFileBytes = 0;
    if (data.isEmpty())
        return;
    FFileBytes += static_cast<std::int32_t>(data.size() / 2);
    FRequestQueue.add(BuildFileChunkRequest(ident, (previous + 2) & 0xFFFF));
}

// --- the service connection -------------------------------------------------------

void ScannerLink::ServiceIdentify() {
    m_service.Identify();
}

void ScannerLink::ServiceRead(ServiceImage image) {
    m_service.Read(image);
}

bool ScannerLink::ServiceWrite(const TStringList& programLines) {
    return m_service.Write(programLines);
}

void ScannerLink::ServiceLeave() {
    m_service.Leave();
}

ServiceTransfer::Outcome ScannerLink::ServiceActReply(const ReplyFrame& reply,
                                                      const QString& request,
                                                      const TStringList* programLines) {
    return m_service.HandleActReply(reply, request, programLines, FServiceMode && FServiceReading);
}

TStringList ScannerLink::TakeServiceReadLines() {
    TStringList lines = std::move(FServiceLines);
    FServiceLines.clear();
    return lines;
}

// --- sending ------------------------------------------------------------------

void ScannerLink::PostSendNext() {
    QMetaObject::invokeMethod(this, &ScannerLink::WMSendNext, Qt::QueuedConnection);
}

void ScannerLink::WMSendNext() {
    if (!FRequestQueue.isEmpty())
        SendRequest(FRequestQueue.at(0));
}

void ScannerLink::SendRequest(const QString& frame) {
    if (FIdlePoll && m_waiter.Running()) {
        // The listening exchange ends first; what it heard is taken here, so
        // that it can never pass for the reply to this request.
        TExchangeResult idle;
        if (m_waiter.WaitAndTake(idle))
            TakeIdleResult(idle);
        FIdleTicks = 0;
    }
    FIdlePoll = false;
    if (FAbort) {
        FRequestQueue.clear();
        return;
    }
    if (!PortConnected())
        return;
    if (m_waiter.Running()) {
        // One exchange at a time; this cannot happen on the program's own
        // paths, and starting a second one would pair replies wrongly.
        LogLine(QStringLiteral("ScannerLink::SendRequest: an exchange is still running, '") +
                frame + QLatin1Char('\''));
        return;
    }

    FCurrentRequest = frame.left(frame.size() / 2 * 2);
    const std::optional<ZqdCode::Command> code = RequestCode(FCurrentRequest);
    // An import can be aborted, and so can the wait for a scanner that keeps
    // saying it is busy.
    const bool abortable =
        code == ZqdCode::REQ_FILE || (!m_busyRequest.isEmpty() && m_busyRequest == FCurrentRequest);
    // The request goes first and the window follows while it is on the
    // line: making the busy window's text and showing it would otherwise
    // add their time to every exchange. The completion is handled only once
    // this returns.
    if (FCurrentRequest.size() >= 2) {
        const qint64 timeout =
            RequestTimeout(FCurrentRequest, FReadTimeout, FServiceMode, m_ui.SystemImageBytes());
        // The chunks of an import follow one another: the next request can
        // go as soon as a chunk has come (the main window asks for it when
        // it takes the chunk in, and it does so for every chunk with data).
        m_waiter.Start(m_port.get(), static_cast<int>(qMin<qint64>(timeout, INT_MAX)),
                       FCurrentRequest, code == ZqdCode::REQ_FILE && !FServiceMode);
    }
    const QString status = StatusText(FCurrentRequest);
    if (!m_ui.ConnectingWindowExists() && !(FServiceMode && code == ZqdCode::REQ_END))
        m_ui.ShowBusy(status, abortable);
    else
        m_ui.UpdateBusy(status, abortable);
}

void ScannerLink::TakeIdleResult(const TExchangeResult& result) {
    if (result.reply.isEmpty())
        return;
    LogLine(QStringLiteral("<<'") + result.reply + QLatin1Char('\''));
    // The scanner's request to end must not be lost with the listening.
    if (result.reply == kScannerEnd && m_port && m_port->ErrorCode() == 0)
        EndAfterError(true);
}

void ScannerLink::ThreadWaitForReplyTerminate(const TExchangeResult& result) {
    FCurrentRequest = result.request;
    FCurrentReply = result.stopped && !m_plantedReply.isEmpty() ? m_plantedReply : result.reply;
    m_plantedReply.clear();
    if (result.writeFailed)
        LogLine(QString::fromUtf8(
            "TFormZQD640::ThreadWaitForReplyTerminate: Wysłanie danych się nie powiodło !!"));
    if (!m_port)
        return;
    if (m_port->ErrorCode() == 0) {
        HandleReply();
        return;
    }
    // The device failed under the port (a bridge pulled out, a line hung
    // up): no reply can come any more. Waiting for the bridge's removal
    // would leave the user held by the busy window when the port is not a
    // bridge or the removal never comes, so the connection ends here.
    LogLine(QStringLiteral("ScannerLink: the device under the port has gone"));
    PortGone();
}

void ScannerLink::PortGone() {
    if (!m_port)
        return;
    // The gone device's handle is not closed and no close event fires; an
    // exchange still running on the port ends before the port goes. Taken
    // out first: a second report of the loss while the user is told of it
    // finds no port.
    std::unique_ptr<TComPort> port = std::move(m_port);
    port->SetOnError({});
    port->SetOnAfterClose({});
    port->SetOnAfterOpen({});
    port->MarkClosed();
    m_waiter.Halt();
    const QString request = FCurrentRequest;
    const bool importing = !FServiceMode && ImportHasData(request);
    // An image on its way (a block written or read, the FLASH programmed)
    // when the device went will never arrive whole.
    const bool transferring =
        FServiceMode && (FServiceStep != 0 || RequestCode(request) == ZqdCode::REQ_ACT);
    FRequestQueue.clear();
    FCurrentRequest.clear();
    FCurrentReply.clear();
    m_ui.CloseLinkWindow();

    // The user is told, and the part of a file already received is not lost
    // with the scanner's branch unless the user says so.
    const QString lost = m_ui.LinkText(QStringLiteral("CONNECT_LOST"));
    if (importing) {
        const msgbox::Result keep =
            m_ui.LinkAsk(LinkUi::BoxOwner::Main, m_ui.LinkText(QStringLiteral("QUESTION")),
                         lost + kCr + m_ui.LinkText(QStringLiteral("ZQD_SAVEDATA")),
                         msgbox::Icon::Warning, msgbox::Buttons::YesNo);
        if (keep == msgbox::Result::Yes && !m_port)
            m_ui.KeepPartialFile(ReplyFrame::Parse(madeUpEndOfFile(request)));
    } else {
        m_ui.LinkAsk(LinkUi::BoxOwner::Main, m_ui.LinkText(QStringLiteral("WARNING")),
                     transferring ? lost + kCr + m_ui.LinkText(QStringLiteral("SERVICE_NOTDONE"))
                                  : lost,
                     msgbox::Icon::Warning, msgbox::Buttons::Ok);
    }
    if (m_port)
        return; // a new connection began while the user was told
    m_ui.EmptyDeviceBranch();
    m_ui.SetLinkStatusText(QString());
    PortClosed();
    m_ui.EnableMainWindow();
}

void ScannerLink::TimerTimer() {
    if (m_waiter.Running()) {
        FIdleTicks = 0;
        return;
    }
    ++FIdleTicks;
    if (!m_port) {
        m_timer.stop();
        return;
    }
    if (!m_ui.LinkWindowActive() || FIdleTicks <= 3 || !FCurrentRequest.isEmpty() ||
        !m_port->Connected())
        return;
    FIdlePoll = true;
    m_waiter.Start(m_port.get(), 50, QString());
}

void ScannerLink::RearmTimer() {
    if (m_timer.isActive())
        return;
    FIdleTicks = 0;
    m_timer.start();
}

// --- replies ------------------------------------------------------------------

void ScannerLink::HandleReply(const QString& request, const QString& reply) {
    FCurrentRequest = request;
    FCurrentReply = reply;
    HandleReply();
}

void ScannerLink::HandleReply() {
    FServiceReading = FServiceMode && m_ui.ServiceWindowShown() && m_ui.ServiceReading();
    LogLine(QStringLiteral("<<'") + FCurrentReply + QLatin1Char('\''));
    const QString request = FCurrentRequest;
    // Taken apart once: everything below reads this frame.
    ReplyFrame reply = ReplyFrame::Parse(FCurrentReply);
    FCurrentRequest.clear();
    FCurrentReply.clear();

    if (request.isEmpty() && reply.IsEmpty()) {
        Finish(false);
        return;
    }

    // The start request is made from a text of the language: built only
    // for a request that can be one, not for every chunk of an import.
    if (RequestCode(request) == ZqdCode::REQ_START && request == StartRequest()) {
        if (HandleStartReply(reply) && FRequestQueue.isEmpty()) {
            m_ui.CloseBusy();
            if (FServiceMode && m_ui.ServiceWindowShown())
                m_ui.ServiceEndTransfer();
            RearmTimer();
        }
        return;
    }

    // A chunk heard while the line was idle answers a request given up
    // earlier (the scanner came back after the user chose not to wait for
    // it): taken in, it would start the abandoned import again by itself.
    if (request.isEmpty() && reply.IsValid() && reply.Code() == ZqdCode::REPLY_FILE) {
        LogLine(QStringLiteral("ScannerLink::HandleReply: a file chunk answers no request"));
        Finish(false);
        return;
    }

    // A scanner that answers "busy" for too long counts as not answering.
    if (reply.IsValid() && reply.IsBusy()) {
        if (m_busyRequest != request) {
            m_busyRequest = request;
            m_busySince.start();
        } else if (m_busySince.elapsed() >= m_busyLimitMs) {
            LogLine(QStringLiteral("ScannerLink::HandleReply: busy for too long, '") + request +
                    QLatin1Char('\''));
            m_busyRequest.clear();
            reply = ReplyFrame();
        }
    } else {
        m_busyRequest.clear();
    }

    bool cutShort = false;
    if (reply.IsEmpty() && !HandleMissingReply(request, reply, cutShort))
        return;

    bool rootIdentification = false;
    const int queued = FRequestQueue.indexOf(request);
    if (queued >= 0) {
        rootIdentification = FRequestQueue.object(queued) == kRootIdentification;
        FRequestQueue.removeAt(queued);
    } else if (request == BuildEndRequest() && !reply.IsEmpty() &&
               (!reply.IsValid() || reply.Code() != ZqdCode::REPLY_END)) {
        // A garbled END reply would leave the port open for ever.
        reply = ReplyFrame::Parse(kMadeUpEndReply);
    }

    if (!reply.IsValid()) {
        Finish(true);
        return;
    }
    if (!HandleStatus(request, reply, rootIdentification))
        return;
    if (cutShort)
        m_ui.KeepPartialFile(reply);
    else
        Dispatch(reply, request);
    if (!request.isEmpty() && reply.IsBusy()) {
        // Asked again at once, a scanner that stays busy for seconds would
        // get thousands of requests a second, and the log all of them.
        m_busyRetryConnection = m_connection;
        m_busyRetry.start();
        return;
    }
    Finish(true);
}

bool ScannerLink::HandleStartReply(const ReplyFrame& reply) {
    const quint64 connection = m_connection;
    const bool valid = reply.IsValid() && reply.Code() == ZqdCode::REPLY_START;
    if (!valid) {
        if (m_ui.ConnectingWindowShown()) {
            if (!FRequestQueue.isEmpty())
                SendRequest(FRequestQueue.at(0));
            return true;
        }
        if (m_ui.ConnectingWindowExists())
            m_ui.FreeConnectingWindow();
        MenuItemPolaczClick(Sender::None);
        m_ui.EnableMainWindow();
        return true;
    }

    if (m_ui.ConnectingWindowExists())
        m_ui.FreeConnectingWindow();
    const int start = FRequestQueue.indexOf(StartRequest());
    if (start >= 0)
        FRequestQueue.removeAt(start);

    const ZqdCode::VersionCheck result = reply.StartVersionCheck();
    if (result == ZqdCode::START_UPDATE_PROGRAM || result == ZqdCode::START_UPDATE_SCANNER) {
        const QString key = result == ZqdCode::START_UPDATE_PROGRAM
                                ? QStringLiteral("ZQD_RESSTART_V01")
                                : QStringLiteral("ZQD_RESSTART_V02");
        const msgbox::Result answer =
            m_ui.LinkAsk(LinkUi::BoxOwner::Main, m_ui.LinkText(QStringLiteral("QUESTION")),
                         m_ui.LinkText(key), msgbox::Icon::Warning, msgbox::Buttons::YesNo);
        if (!SameConnection(connection))
            return false;
        if (answer != msgbox::Result::Yes) {
            MenuItemPolaczClick(Sender::None);
            m_ui.EnableMainWindow();
            return true;
        }
    }

    if (FServiceMode) {
        QMetaObject::invokeMethod(
            this, [this] { m_ui.OpenServiceWindow(); }, Qt::QueuedConnection);
        return true;
    }
    FRequestQueue.add(BuildIdnRequest(ZqdCode::IDN_DEVICE, ZqdCode::ROOT_IDENT),
                      kRootIdentification);
    FRequestQueue.add(BuildStatRequest(ZqdCode::STAT_SUB));
    FRequestQueue.add(BuildTreeCountRequest(ZqdCode::ROOT_IDENT));
    SendRequest(FRequestQueue.at(0));
    return true;
}

bool ScannerLink::ImportHasData(const QString& request) const {
    // A chunk request (its length byte 0A) with any chunk number.
    return FrameByteText(request, 1) == HexByte(10) && RequestCode(request) == ZqdCode::REQ_FILE &&
           RequestSubCode(request) == ZqdCode::FILE_SUB && FFileBytes != 0;
}

bool ScannerLink::HandleMissingReply(const QString& request, ReplyFrame& reply, bool& cutShort) {
    const quint64 connection = m_connection;
    const QString text = m_ui.LinkText(QStringLiteral("ZQD_NOREPLY"));
    const QString question = m_ui.LinkText(QStringLiteral("QUESTION"));

    if (ImportHasData(request)) {
        const msgbox::Result keep =
            m_ui.LinkAsk(LinkUi::BoxOwner::Service, question,
                         text + kCr + m_ui.LinkText(QStringLiteral("ZQD_SAVEDATA")),
                         msgbox::Icon::Warning, msgbox::Buttons::YesNo);
        if (!SameConnection(connection))
            return false;
        if (keep == msgbox::Result::Yes) {
            reply = ReplyFrame::Parse(madeUpEndOfFile(request));
            cutShort = true;
            return true;
        }
    }
    if (request == BuildEndRequest()) {
        reply = ReplyFrame::Parse(kMadeUpEndReply);
        return true;
    }
    const msgbox::Result end =
        m_ui.LinkAsk(LinkUi::BoxOwner::Reply, question,
                     text + kCr + m_ui.LinkText(QStringLiteral("CONNECT_INFO1")),
                     msgbox::Icon::Warning, msgbox::Buttons::YesNo);
    if (!SameConnection(connection))
        return false;
    if (end == msgbox::Result::Yes) {
        const bool underService = FServiceMode && m_ui.ServiceWindowShown();
        MenuItemPolaczClick(underService ? Sender::ServiceWindow : Sender::Command);
        if (underService)
            m_ui.ServiceConnectionEnded();
    } else if (FServiceMode && (FServiceStep != 0 || FServiceReading)) {
        // The unanswered block is not sent again: the image's transfer ends
        // here, and the window going back to idle must not pass for a
        // firmware written or an image read.
        m_ui.LinkAsk(LinkUi::BoxOwner::Service, m_ui.LinkText(QStringLiteral("WARNING")),
                     m_ui.LinkText(QStringLiteral("SERVICE_NOTDONE")), msgbox::Icon::Warning,
                     msgbox::Buttons::Ok);
        if (!SameConnection(connection))
            return false;
    }
    return true;
}

bool ScannerLink::HandleStatus(const QString& request, const ReplyFrame& reply,
                               bool rootIdentification) {
    const std::optional<ZqdCode::Status> status = reply.Status();
    if (!status || !ZqdCode::IsError(*status)) {
        if (reply.Text() == kScannerEnd) {
            EndAfterError(true);
            Finish(true);
            return false;
        }
        return true;
    }
    if (*status == ZqdCode::STATUS_BUSY) {
        // A "busy" heard while the line was idle answers no request: there
        // is nothing to send again, and an empty frame at the head of the
        // queue would hold every later request back for good.
        if (!request.isEmpty())
            FRequestQueue.insert(0, request, rootIdentification ? kRootIdentification : 0);
        return true;
    }

    const quint64 connection = m_connection;
    if (*status == ZqdCode::STATUS_SAME_OR_OLDER_VERSION) {
        QString text = m_ui.LinkText(QStringLiteral("ERRC2"));
        if (text.isEmpty())
            text = QString::fromUtf8("Próba aktualizacji tej samej lub starszej wersji programu.") +
                   kCr + QStringLiteral("You send the same or older version program.") + kCr;
        const msgbox::Result again =
            m_ui.LinkAsk(LinkUi::BoxOwner::Reply, m_ui.LinkText(QStringLiteral("QUESTION")), text,
                         msgbox::Icon::Question, msgbox::Buttons::YesNo);
        if (!SameConnection(connection))
            return false;
        if (again == msgbox::Result::Yes) {
            if (!request.isEmpty())
                FRequestQueue.insert(0, request);
        } else {
            FRequestQueue.clear();
            FRequestQueue.add(
                BuildFrame(ZqdCode::REQ_ACT, ZqdCode::ACT_DECLINE, reply.ActBlockText()));
        }
        Finish(true);
        return false;
    }

    const QString errorCaption = m_ui.LinkText(QStringLiteral("ERROR"));
    const QString digits = ZqdCode::Digits(*status);
    QString message = errorCaption + QStringLiteral(": ") + digits + kCr + kCr + ErrorText(digits);
    msgbox::Buttons buttons = msgbox::Buttons::Ok;
    if (!rootIdentification) {
        message += kCr + m_ui.LinkText(QStringLiteral("DISCONNECT"));
        buttons = msgbox::Buttons::YesNo;
    }
    FRequestQueue.clear();
    const msgbox::Result answer = m_ui.LinkAsk(LinkUi::BoxOwner::Reply, errorCaption, message,
                                               msgbox::Icon::Warning, buttons);
    if (!SameConnection(connection))
        return false;
    if (answer != msgbox::Result::No)
        EndAfterError(false);
    Finish(true);
    return false;
}

QString ScannerLink::ErrorText(const QString& status) const {
    const QString text = m_ui.LinkText(QStringLiteral("ERR") + status);
    if (!text.isEmpty())
        return text;
    const QString title = m_ui.ProgramTitle();
    return m_ui.LinkText(QStringLiteral("ERRXX")) +
           (title.isEmpty() ? QString() : QLatin1Char(' ') + title) + QLatin1Char('.');
}

void ScannerLink::EndAfterError(bool scannerEnded) {
    if (FServiceMode && m_ui.ServiceWindowShown())
        m_ui.ServiceConnectionEnded();
    if (scannerEnded) {
        FAbort = true;
        HandleEndReply(QString());
        return;
    }
    // The user chose to end the connection: an earlier "Przerwij" must not
    // swallow the END that does it.
    FAbort = false;
    SendRequest(BuildEndRequest());
}

void ScannerLink::Dispatch(const ReplyFrame& reply, const QString& request) {
    // A code that is none of the protocol's (lower-case digits among them)
    // goes nowhere, nor does a START reply outside the start.
    if (!reply.Code())
        return;
    switch (*reply.Code()) {
    case ZqdCode::REPLY_TREE:
        m_ui.HandleTreeReply(reply);
        break;
    case ZqdCode::REPLY_FILE:
        m_ui.ReceiveFileChunk(reply);
        break;
    case ZqdCode::REPLY_IDN:
        m_ui.HandleIdnReply(reply);
        break;
    case ZqdCode::REPLY_ACT:
        m_ui.HandleActReply(reply, request);
        break;
    case ZqdCode::REPLY_END:
        HandleEndReply(reply.Text());
        break;
    case ZqdCode::REPLY_STAT:
        m_ui.HandleStatReply(reply);
        break;
    case ZqdCode::REPLY_FUN:
        m_ui.HandleFunReply(reply);
        break;
    default:
        break;
    }
}

void ScannerLink::Finish(bool dequeued) {
    if (!FRequestQueue.isEmpty()) {
        SendRequest(FRequestQueue.at(0));
        return;
    }
    if (dequeued && !FServiceMode)
        m_ui.RefreshDeviceRoot();
    m_ui.CloseBusy();
    if (FServiceMode && m_ui.ServiceWindowShown())
        m_ui.ServiceEndTransfer();
    RearmTimer();
}

void ScannerLink::HandleEndReply(const QString&) {
    FRequestQueue.clear();
    if (!m_port)
        return;
    // Whatever ended the connection, the scanner's entries go with it: a
    // later connection must not find them and hang its listing under them.
    if (!FServiceMode)
        m_ui.EmptyDeviceBranch();
    // So does its memory figure, whoever ended it.
    m_ui.SetLinkStatusText(QString());
    m_waiter.Halt();
    std::unique_ptr<TComPort> port = std::move(m_port);
    port->Close();
    port->SetOnAfterOpen({});
    port->SetOnAfterClose({});
    port->SetOnError({});
}
