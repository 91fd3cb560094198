#include "app/Tformzqd640.h"

#include "app/LineBreaks.h"
#include "documents/MeasurementDocument.h"
#include "documents/TreeNode.h"
#include "platform/MessageBoxes.h"
#include "platform/ModalDialogs.h"
#include "platform/WaitCursor.h"
#include "print/PrinterService.h"
#include "print/ProtocolPrinter.h"
#include "print/Tformpreview.h"
#include "print/Tprintpreview.h"

#include <QPixmap>
#include <QToolButton>

// The protocol printout and its preview. Recorded reports are printed by
// the report editor, which is not built yet.

void TFormZQD640::CreatePrintPreview() {
    FPrintPreview = new TPrintPreview(ProgramPrintDevice());
    FProtocolPrinter = new ProtocolPrinter(*FLangTexts);
    FProtocolPrinter->attachTo(*FPrintPreview);
}

void TFormZQD640::ReleasePrintPreview() {
    delete FPrintPreview;
    FPrintPreview = nullptr;
    delete FProtocolPrinter;
    FProtocolPrinter = nullptr;
}

void TFormZQD640::MenuItemPrintClick(QObject* sender) {
    if (!FShownNode || !FPrintPreview)
        return;
    const TreeNode* node = asNode(FShownNode);
    const MeasurementDocument* doc = node ? node->document() : nullptr;
    if (!doc) {
        msgbox::show(this, Msg(QStringLiteral("INFORMATION")),
                     UnescapeLineBreaks(Msg(QStringLiteral("PRINT_INFO1"))),
                     msgbox::Icon::Information);
        return;
    }
    const bool preview =
        sender == MenuItemPodglad || sender == static_cast<QObject*>(ToolButtonPodglad);
    // Printers come and go: the system is asked once for this command.
    if (auto* service = dynamic_cast<PrinterService*>(&FPrintPreview->device()))
        service->refresh();
    if (!preview && !FPrintPreview->CanPrint()) {
        msgbox::show(this, Msg(QStringLiteral("INFORMATION")),
                     UnescapeLineBreaks(Msg(QStringLiteral("PRINT_INFO2")) +
                                        QStringLiteral("\r\n") +
                                        Msg(QStringLiteral("PRINT_INFO3"))),
                     msgbox::Icon::Information);
        return;
    }
    if (doc->valueIs(QStringLiteral("TYPE"), QStringLiteral("9")))
        return;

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
        TFormPreview form(this, pageCount, FPrintPreview->HasPrinters());
        FormPreview = &form;
        form.OnRenderPage = [this](bool offPrinter, int page) {
            PreviewPrintPages(offPrinter, page);
        };
        form.OnPaintPage = [this](QPixmap& picture, int zoom) { PreviewPaintPage(picture, zoom); };
        modal::run(form);
        FormPreview = nullptr;
        return;
    }

    int from = 1;
    int to = pageCount;
    if (!FPrintPreview->PrintRangeDialog(this, from, to))
        return;
    // Another printer or paper chosen in the dialog breaks the pages anew:
    // counted again, so that no page is lost and the footers count right.
    to = FPrintPreview->CountPages();
    {
        const WaitCursor wait;
        FPrintPreview->SetTitle(windowTitle());
        FPrintPreview->Print(false, from, to - from + 1);
    }
    FPrintPreview->device().jobFinished();
    if (FPrintPreview->LastPrintFailed())
        msgbox::show(this, Msg(QStringLiteral("ERROR")),
                     UnescapeLineBreaks(Msg(QStringLiteral("PRINT_INFO3"))), msgbox::Icon::Error);
}

void TFormZQD640::PreviewPrintPages(bool offPrinter, int page) {
    if (offPrinter) {
        FPrintPreview->Print(true, page, 1);
        return;
    }
    {
        const WaitCursor wait;
        FPrintPreview->SetTitle(windowTitle());
        FPrintPreview->Print(false, page, 1);
    }
    if (FPrintPreview->LastPrintFailed())
        msgbox::show(FormPreview ? static_cast<QWidget*>(FormPreview) : this,
                     Msg(QStringLiteral("ERROR")),
                     UnescapeLineBreaks(Msg(QStringLiteral("PRINT_INFO3"))), msgbox::Icon::Error);
}

void TFormZQD640::PreviewPaintPage(QPixmap& picture, int zoom) {
    const qreal ratio = FormPreview ? FormPreview->devicePixelRatioF() : devicePixelRatioF();
    FPrintPreview->DrawPageImage(picture, zoom, ratio);
}

void TFormZQD640::MenuItemRaportZapiszClick() {
    MenuItemZapiszJakoClick(MenuItemRaport);
}

void TFormZQD640::MenuItemRaportClick() {}
