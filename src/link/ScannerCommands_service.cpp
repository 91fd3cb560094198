// The main window's service connection for firmware images.
#include "link/ScannerCommands.h"

#include "documents/DocumentCommands.h"
#include "link/ReplyFrame.h"
#include "link/ScannerLink.h"
#include "link/ServiceTransfer.h"
#include "link/Tformzqd640serwis.h"
#include "link/Zqd640protocol.h"
#include "platform/ModalDialogs.h"
#include "platform/WindowRelease.h"

#include <QToolButton>

// The service connection: its window, the requests its actions queue and
// what the replies to the service command and to the images'
// identification change in it. The steps themselves are ServiceTransfer.

void ScannerCommands::WMOpenService() {
    // One service window at a time: while FormZQD640Serwis is set, a second request to open it
    // does nothing.
    if (FormZQD640Serwis)
        return;
    const OneUseWindow<TFormZQD640Serwis> window(&FormZQD640Serwis, m_host.LinkOwner());
    window->SetOnRequest([this](QObject* sender) { ServiceFormAction(sender); });
    TFormZQD640Serwis* const shown = window.get();
    window->OnFileUnreadable = [this, shown](const QString& file, int errorCode) {
        m_host.documentCommands().ShowFileError(QStringLiteral("OPEN_ERROR"), file, errorCode,
                                                shown);
    };
    // Blocks until the window closes. Replies and a lost connection are handled meanwhile, so the
    // pointer is tested again before the handler is taken off.
    modal::run(*window);
    if (window && window->HasOnRequest())
        window->SetOnRequest({});
}

// Turns a sender in the window into queued requests: the window itself asks for identification,
// the image buttons for a read. Sending starts only at the end, once something has been queued.
void ScannerCommands::ServiceFormAction(QObject* sender) {
    TFormZQD640Serwis* window = FormZQD640Serwis;
    if (!window || !sender)
        return;
    if (sender == window->ToolButtonPowrot) {
        FLink->ServiceLeave();
        window->SetOnRequest({});
        // With the port still there, the connect command works as a disconnect and sends END
        // itself, so this branch returns without PostSendNext.
        if (FLink->Port())
            MenuItemPolaczClick(m_controls.MenuItemSerwis);
        return;
    }
    if (sender == window) {
        FLink->ServiceIdentify();
    } else if (sender == window->ToolButtonWyslij) {
        if (!FLink->ServiceWrite(*window->ProgramLines))
            return;
    } else {
        bool found = false;
        for (ServiceImage image :
             {ServiceImage::Program, ServiceImage::System, ServiceImage::Loader}) {
            if (sender == window->ImageButton(image)) {
                FLink->ServiceRead(image);
                found = true;
            }
        }
        if (!found)
            return;
    }
    // Posted rather than called, so the first request goes out from the event loop after this
    // handler has returned.
    PostSendNext();
}

// The transfer takes in the reply even with no window open; the window only mirrors the outcome.
// Both byte counts move before the estimate is updated, so that it can include this reply.
void ScannerCommands::HandleActReply(const ReplyFrame& reply, const QString& request) {
    TFormZQD640Serwis* window = FormZQD640Serwis;
    const ServiceTransfer::Outcome outcome =
        FLink->ServiceActReply(reply, request, window ? window->ProgramLines.get() : nullptr);
    if (window) {
        if (outcome.acknowledgedBytes > 0) {
            window->SetSentBytes(window->SentBytes + outcome.acknowledgedBytes);
            if (outcome.restartEstimate)
                window->StartTimeEstimate();
        }
        if (outcome.readBytes > 0)
            window->AdvanceProgress(outcome.readBytes);
        if (outcome.updateEstimate)
            window->UpdateTimeEstimate();
        if (outcome.imageComplete) {
            // Taking the lines also empties the link's store, so the next image read does not
            // start with this one's lines.
            TStringList lines = FLink->TakeServiceReadLines();
            window->SaveReadImage(lines, [this, window](const QString& file, int errorCode) {
                m_host.documentCommands().ShowFileError(QStringLiteral("SAVE_ERROR"), file,
                                                        errorCode, window);
            });
        }
    }
    // Asked last, because the box can outlast the window and nothing here uses the window pointer
    // after it.
    if (outcome.loaderWritten)
        LinkAsk(BoxOwner::Reply, Msg(QStringLiteral("INFORMATION")),
                MsgShown(QStringLiteral("LOADERISLOADED")), msgbox::Icon::Information,
                msgbox::Buttons::Ok);
}

void ScannerCommands::ShowServiceImage(const ReplyFrame& reply) {
    TFormZQD640Serwis* window = FormZQD640Serwis;
    ServiceImage image;
    // image has no value until ImageOfIdnBlock succeeds; a block that belongs to no image is
    // ignored.
    if (!window || !ImageOfIdnBlock(reply.SubCode(), image))
        return;
    int presence = 0;
    int size = 0;
    QString version;
    reply.IdnImage(presence, version, size);
    if (window->SetImageRow(image, presence != 0, version, size))
        window->DeviceImagesKnown();
    window->EndTransfer();
}

void ScannerCommands::OpenServiceWindow() {
    WMOpenService();
}

QWidget* ScannerCommands::ShownServiceWindow() const {
    if (FLink->ServiceMode() && FormZQD640Serwis && FormZQD640Serwis->isVisible())
        return FormZQD640Serwis;
    return nullptr;
}

bool ScannerCommands::ServiceWindowShown() const {
    return ShownServiceWindow() != nullptr;
}

// Does not check visibility; ScannerLink::HandleReply combines it with ServiceWindowShown.
bool ScannerCommands::ServiceReading() const {
    return FormZQD640Serwis && FormZQD640Serwis->Reading;
}

// The handler goes first, so that nothing done in the window can queue requests on the ended
// connection. A window already used stays open with its device controls disabled.
void ScannerCommands::ServiceConnectionEnded() {
    TFormZQD640Serwis* window = FormZQD640Serwis;
    if (!window)
        return;
    window->SetOnRequest({});
    // Nothing was done in the window yet: it goes with its connection.
    if (window->NotStarted) {
        window->CloseAborted();
        return;
    }
    window->DisableDeviceControls();
    window->EndTransfer();
    window->DisableButtons();
}

void ScannerCommands::CloseServiceWindow() {
    TFormZQD640Serwis* window = FormZQD640Serwis;
    // Needs service mode still set, so this has to run before PortClosed, which clears it.
    if (!FLink->ServiceMode() || !window || !window->isVisible())
        return;
    // Closed as it is, not through its close request: a transfer that was
    // running will never end, and the connection has already gone.
    window->SetOnRequest({});
    FLink->AbandonServiceTransfer();
    window->CloseAborted();
}

void ScannerCommands::ServiceEndTransfer() {
    if (FormZQD640Serwis)
        FormZQD640Serwis->EndTransfer();
}

// Refreshes the estimate before reading it. A negative result makes StatusText show its text
// without a time; 61500 ms is rounded to 62 seconds and shown as 00:01:02.
int ScannerCommands::ServiceRemainingMs() {
    if (!FormZQD640Serwis)
        return -1;
    FormZQD640Serwis->UpdateTimeEstimate();
    return FormZQD640Serwis->RemainingMs;
}

// RequestTimeout adds 60000 ms plus 16 ms for each of these bytes when the FLASH is programmed:
// 131072 bytes add 2157152 ms. Without a window the size counts as 0 and only the fixed part is
// added.
int ScannerCommands::SystemImageBytes() const {
    return FormZQD640Serwis ? FormZQD640Serwis->RadioButtonZQD620->Tag : 0;
}
