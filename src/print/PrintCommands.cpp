// The main window's print, preview and report commands, with the preview they own.
#include "print/PrintCommands.h"

#include "core/Errorfromsystem.h"
#include "core/LineBreaks.h"
#include "core/MessageTable.h"
#include "documents/DocumentKeys.h"
#include "documents/MeasurementDocument.h"
#include "documents/RecordType.h"
#include "documents/SessionNode.h"
#include "platform/MessageBoxes.h"
#include "platform/ModalDialogs.h"
#include "platform/WaitCursor.h"
#include "platform/WindowRelease.h"
#include "print/PrinterService.h"
#include "print/ProtocolPrinter.h"
#include "print/ReportBridge.h"
#include "print/Tformpreview.h"
#include "print/Tformraport.h"
#include "print/Tprintpreview.h"
#include "print/richtext/RichTextErrors.h"
#include "print/richtext/Richeditqorv.h"

#include <QBuffer>
#include <QPixmap>

#include <algorithm>

// Runs the print, preview and report commands on the document the host window shows. A report goes
// to the rich-text editor through EditReport; other records are laid out as a protocol by the
// printer attached to the preview engine, which counts the pages before they are shown or printed.
// Engine and protocol printer are made together on first use, and not again once
// ReleasePrintPreview has run. The preview window calls back into PreviewPrintPages and
// PreviewPaintPage while it runs, so the protocol's document stays set until it closes.
PrintCommands::~PrintCommands() {
    ReleasePrintPreview();
}

// The preview and the protocol printer are made as a pair, so the null test on the preview stands
// for both. FReleased keeps a late call from making them again; callers must expect null then.
TPrintPreview* PrintCommands::printPreview() {
    if (!FPrintPreview && !FReleased) {
        FPrintPreview = new TPrintPreview(PrintDeviceOf(m_host.PrintOwner()));
        FProtocolPrinter = new ProtocolPrinter(*m_messages.table());
        FProtocolPrinter->attachTo(*FPrintPreview);
    }
    return FPrintPreview;
}

// FReleased is set first, so printPreview() makes no new pair from here on. The preview has the
// protocol printer attached to it and goes before it. A second call, as from the destructor, only
// deletes null.
void PrintCommands::ReleasePrintPreview() {
    FReleased = true;
    delete FPrintPreview;
    FPrintPreview = nullptr;
    delete FProtocolPrinter;
    FProtocolPrinter = nullptr;
}

void PrintCommands::MenuItemPrintClick(bool preview) {
    const SessionNode* node = m_host.shownNode();
    // This call makes the engine on first use; the rest of the command uses FPrintPreview
    // directly. After the release the command ends silently.
    if (!node || !printPreview())
        return;
    QWidget* const owner = m_host.PrintOwner();
    const MeasurementDocument* doc = node->document();
    if (!doc) {
        msgbox::show(owner, m_messages.Msg(QStringLiteral("INFORMATION")),
                     UnescapeLineBreaks(m_messages.Msg(QStringLiteral("PRINT_INFO1"))),
                     msgbox::Icon::Information);
        return;
    }
    // A protocol of part of a file reads like any other once it is on paper.
    if (node->incomplete() && msgbox::show({owner, m_messages.Msg(QStringLiteral("QUESTION")),
                                            m_messages.MsgShown(QStringLiteral("PRINT_INCOMPLETE")),
                                            msgbox::Icon::Warning, msgbox::Buttons::YesNo,
                                            msgbox::Result::No}) != msgbox::Result::Yes)
        return;
    // Printers come and go: the system is asked once for this command.
    FPrintPreview->device().refresh();
    if (!preview && !FPrintPreview->CanPrint()) {
        msgbox::show(owner, m_messages.Msg(QStringLiteral("INFORMATION")),
                     UnescapeLineBreaks(m_messages.Msg(QStringLiteral("PRINT_INFO2")) +
                                        QStringLiteral("\r\n") +
                                        m_messages.Msg(QStringLiteral("PRINT_INFO3"))),
                     msgbox::Icon::Information);
        return;
    }
    if (RecordTypeOf(*doc) == RecordType::Report) {
        EditReport(preview ? ReportUse::Preview : ReportUse::Print, *node->document());
        return;
    }

    // The protocol reads the document only while this command lays it out.
    struct ShownDocument {
        ProtocolPrinter* printer;
        ~ShownDocument() { printer->setDocument(nullptr); }
    } const shown{FProtocolPrinter};
    FProtocolPrinter->setDocument(doc);
    const int pageCount = FPrintPreview->CountPages();
    if (pageCount == 0)
        return;

    if (preview) {
        const OneUseWindow<TFormPreview> form(&FormPreview, owner, pageCount,
                                              FPrintPreview->PreviewPrinterCount());
        form->OnRenderPage = [this](bool offPrinter, int page) {
            PreviewPrintPages(offPrinter, page);
        };
        form->OnPaintPage = [this](QPixmap& picture, int zoom) { PreviewPaintPage(picture, zoom); };
        modal::run(*form);
        return;
    }

    int from = 1;
    int to = pageCount;
    FPrintPreview->SetTitle(owner->windowTitle());
    // Given before the dialog opens, as PrinterService offers a proposed name to one dialog and
    // then clears it. A node named "run5.zqd" is offered as "run5.pdf".
    FPrintPreview->ProposeFileName(node->name());
    if (!FPrintPreview->PrintRangeDialog(owner, from, to))
        return;
    // Another printer or paper chosen in the dialog breaks the pages anew:
    // counted again, so that no page is lost and the footers count right.
    to = FPrintPreview->CountPages();
    {
        // The inner block ends the wait cursor before a failure box can open.
        const WaitCursor wait;
        FPrintPreview->Print(false, from, to - from + 1);
    }
    // PrinterService lets go of a PDF file chosen for this job and, with printers installed, goes
    // back to a printer, so the next job does not write to the same file.
    FPrintPreview->device().jobFinished();
    if (FPrintPreview->LastPrintFailed())
        ShowPrintFailure(owner);
}

void PrintCommands::PreviewPrintPages(bool offPrinter, int page) {
    if (offPrinter) {
        FPrintPreview->PreviewPage(page);
        return;
    }
    QWidget* owner = FormPreview ? static_cast<QWidget*>(FormPreview) : m_host.PrintOwner();
    FPrintPreview->SetTitle(m_host.PrintOwner()->windowTitle());
    // Without a printer a file is chosen in the print dialog, on a sheet of
    // its own: the pages are counted on it, and again on the preview's
    // sheet after.
    const bool sheetChosen = FPrintPreview->HasPrinters() == 0;
    if (sheetChosen) {
        const SessionNode* node = m_host.shownNode();
        FPrintPreview->ProposeFileName(node ? node->name() : QString());
    }
    if (!FPrintPreview->PagePrintDialog(owner, page))
        return;
    {
        const WaitCursor wait;
        // The sheet just chosen may give fewer pages than the preview's: page 7 of a protocol that
        // now has 5 becomes page 5. Otherwise the page number is used as it is.
        const int target = sheetChosen ? std::min(page, FPrintPreview->CountPages()) : page;
        FPrintPreview->Print(false, target, 1);
    }
    // The result is kept before the recount below. jobFinished also comes before that recount, so
    // that the chosen file's sheet is given up before the pages are broken again.
    const bool failed = FPrintPreview->LastPrintFailed();
    FPrintPreview->device().jobFinished();
    if (sheetChosen)
        FPrintPreview->CountPages();
    if (failed)
        ShowPrintFailure(owner);
}

// PrinterService fills the path only when a finished PDF could not be put in its chosen place;
// other failures leave it empty and get the general text. The record is cleared as a later job
// begins, not by jobFinished.
void PrintCommands::ShowPrintFailure(QWidget* owner) const {
    const PageDevice::FileFailure file = FPrintPreview->device().lastFileFailure();
    const QString text =
        file.path.isEmpty()
            ? UnescapeLineBreaks(m_messages.Msg(QStringLiteral("PRINT_INFO3")))
            : FileErrorText(m_messages.MsgShown(QStringLiteral("SAVE_ERROR")), file.path,
                            m_messages.SystemReason(FileErrorCode(file.savedErrno, file.path)));
    msgbox::show(owner, m_messages.Msg(QStringLiteral("ERROR")), text, msgbox::Icon::Error);
}

void PrintCommands::PreviewPaintPage(QPixmap& picture, int zoom) {
    const qreal ratio =
        FormPreview ? FormPreview->devicePixelRatioF() : m_host.PrintOwner()->devicePixelRatioF();
    FPrintPreview->DrawPageImage(picture, zoom, ratio);
}

void PrintCommands::MenuItemRaportClick() {
    SessionNode* node = m_host.shownNode();
    MeasurementDocument* doc = node ? node->document() : nullptr;
    if (!doc || RecordTypeOf(*doc) != RecordType::Report)
        return;
    // Whichever item asked, the report is edited.
    if (!EditReport(ReportUse::Edit, *doc))
        return;
    // Reached only when a changed report was stored, so a cancelled or unchanged edit does not
    // mark the node.
    m_host.ShowEditedDocument(*node);
}

// Turns the document's hex text into RTF and loads it into an editor made for this call. Editing
// runs that window; preview and print call its commands without running it. The document is
// written only as the last step of an edit, so an error before it leaves the old report.
bool PrintCommands::EditReport(ReportUse use, MeasurementDocument& document) {
    const QString hex = document.value(keys::ReportUser);
    QByteArray rtf = report::RtfOfHex(hex);
    const SessionNode* node = m_host.shownNode();
    const QString name = node ? node->name() : QString();
    QWidget* const owner = m_host.PrintOwner();
    const auto fail = [this, owner, &name](const QString& key, const QString& reason) {
        msgbox::show(owner, m_messages.Msg(QStringLiteral("ERROR")),
                     m_messages.Msg(key) + QStringLiteral("\r\n") + name + QStringLiteral("\r\n") +
                         reason,
                     msgbox::Icon::Error);
    };

    const OneUseWindow<TFormRaport> editor(nullptr, owner, QString());
    editor->DocumentName = name;
    editor->SystemReason = [this](int errorCode) { return m_messages.SystemReason(errorCode); };
    // Reports live in their documents: the editor's own files are not offered.
    editor->HideToolButton(editor->ToolButtonOpen);
    editor->HideToolButton(editor->ToolButtonSave);
    try {
        QBuffer in(&rtf);
        in.open(QIODevice::ReadOnly);
        editor->RichEditQorv->WideLines().LoadFromStream(in);
    } catch (const RichTextError& e) {
        fail(QStringLiteral("REPORT_INFO1"), e.message());
        return false;
    }
    // Loading must not count as an edit: after the run, Modified() decides whether anything is
    // saved.
    editor->RichEditQorv->SetModified(false);
    editor->RichEditQorvChange();

    if (use == ReportUse::Edit) {
        // The printers for the editor's print and page commands, asked once.
        editor->PrintEngine->device().refresh();
        modal::run(*editor);
        // The window may be gone when the run ends, so it is tested before its text is asked for.
        if (!editor || !editor->RichEditQorv->Modified())
            return false;
        QByteArray saved;
        try {
            QBuffer out(&saved);
            out.open(QIODevice::WriteOnly);
            editor->RichEditQorv->WideLines().SaveToStream(out);
        } catch (const RichTextError& e) {
            // The document keeps the report it held; the edit is told lost.
            fail(QStringLiteral("REPORT_INFO2"), e.message());
            return false;
        }
        // The old hex goes in with the new RTF; an empty result means there is nothing to store,
        // and the document is not touched.
        const std::optional<QString> changed = report::EditedReportHex(hex, true, saved);
        if (!changed)
            return false;
        document.setValue(keys::ReportUser, *changed);
        return true;
    }
    try {
        if (use == ReportUse::Preview)
            editor->MenuItemPreviewClick(owner);
        else
            editor->MenuItemPrintClick();
    } catch (const std::exception& e) {
        msgbox::show(owner, m_messages.Msg(QStringLiteral("ERROR")),
                     QString::fromLocal8Bit(e.what()), msgbox::Icon::Error);
    }
    return false;
}
