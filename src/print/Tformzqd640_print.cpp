#include "app/Tformzqd640.h"

#include "app/LineBreaks.h"
#include "documents/DocumentKeys.h"
#include "documents/MeasurementDocument.h"
#include "documents/RecordType.h"
#include "documents/TreeNode.h"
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
#include <QToolButton>

#include <algorithm>

// The protocol printout and its preview, and the recorded reports, which
// the report editor edits, prints and previews.

TPrintPreview* TFormZQD640::printPreview() {
    if (!FPrintPreview && !FDestroyed) {
        FPrintPreview = new TPrintPreview(PrintDeviceOf(this));
        FProtocolPrinter = new ProtocolPrinter(*FLangTexts);
        FProtocolPrinter->attachTo(*FPrintPreview);
    }
    return FPrintPreview;
}

void TFormZQD640::ReleasePrintPreview() {
    delete FPrintPreview;
    FPrintPreview = nullptr;
    delete FProtocolPrinter;
    FProtocolPrinter = nullptr;
}

void TFormZQD640::MenuItemPrintClick(QObject* sender) {
    if (!FShownNode || !printPreview())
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
    // A protocol of part of a file reads like any other once it is on paper.
    if (node->incomplete() &&
        msgbox::show({this, Msg(QStringLiteral("QUESTION")),
                      MsgShown(QStringLiteral("PRINT_INCOMPLETE")), msgbox::Icon::Warning,
                      msgbox::Buttons::YesNo, msgbox::Result::No}) != msgbox::Result::Yes)
        return;
    // Printers come and go: the system is asked once for this command.
    FPrintPreview->device().refresh();
    if (!preview && !FPrintPreview->CanPrint()) {
        msgbox::show(this, Msg(QStringLiteral("INFORMATION")),
                     UnescapeLineBreaks(Msg(QStringLiteral("PRINT_INFO2")) +
                                        QStringLiteral("\r\n") +
                                        Msg(QStringLiteral("PRINT_INFO3"))),
                     msgbox::Icon::Information);
        return;
    }
    if (RecordTypeOf(*doc) == RecordType::Report) {
        EditReport(preview ? MenuItemPodglad : MenuItemDrukuj, *node->document());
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
        const OneUseWindow<TFormPreview> form(&FormPreview, this, pageCount,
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
    FPrintPreview->SetTitle(windowTitle());
    FPrintPreview->ProposeFileName(node->text());
    if (!FPrintPreview->PrintRangeDialog(this, from, to))
        return;
    // Another printer or paper chosen in the dialog breaks the pages anew:
    // counted again, so that no page is lost and the footers count right.
    to = FPrintPreview->CountPages();
    {
        const WaitCursor wait;
        FPrintPreview->Print(false, from, to - from + 1);
    }
    FPrintPreview->device().jobFinished();
    if (FPrintPreview->LastPrintFailed())
        msgbox::show(this, Msg(QStringLiteral("ERROR")),
                     UnescapeLineBreaks(Msg(QStringLiteral("PRINT_INFO3"))), msgbox::Icon::Error);
}

void TFormZQD640::PreviewPrintPages(bool offPrinter, int page) {
    if (offPrinter) {
        FPrintPreview->PreviewPage(page);
        return;
    }
    QWidget* owner = FormPreview ? static_cast<QWidget*>(FormPreview) : this;
    FPrintPreview->SetTitle(windowTitle());
    // Without a printer a file is chosen in the print dialog, on a sheet of
    // its own: the pages are counted on it, and again on the preview's
    // sheet after.
    const bool sheetChosen = FPrintPreview->HasPrinters() == 0;
    if (sheetChosen) {
        const TreeNode* node = asNode(FShownNode);
        FPrintPreview->ProposeFileName(node ? node->text() : QString());
    }
    if (!FPrintPreview->PagePrintDialog(owner, page))
        return;
    {
        const WaitCursor wait;
        const int target = sheetChosen ? std::min(page, FPrintPreview->CountPages()) : page;
        FPrintPreview->Print(false, target, 1);
    }
    const bool failed = FPrintPreview->LastPrintFailed();
    FPrintPreview->device().jobFinished();
    if (sheetChosen)
        FPrintPreview->CountPages();
    if (failed)
        msgbox::show(owner, Msg(QStringLiteral("ERROR")),
                     UnescapeLineBreaks(Msg(QStringLiteral("PRINT_INFO3"))), msgbox::Icon::Error);
}

void TFormZQD640::PreviewPaintPage(QPixmap& picture, int zoom) {
    const qreal ratio = FormPreview ? FormPreview->devicePixelRatioF() : devicePixelRatioF();
    FPrintPreview->DrawPageImage(picture, zoom, ratio);
}

void TFormZQD640::MenuItemRaportZapiszClick() {
    MenuItemZapiszJakoClick(MenuItemRaport);
}

void TFormZQD640::MenuItemRaportClick() {
    TreeNode* node = asNode(FShownNode);
    MeasurementDocument* doc = node ? node->document() : nullptr;
    if (!doc || RecordTypeOf(*doc) != RecordType::Report)
        return;
    // Whichever item asked, the report is edited.
    if (!EditReport(MenuItemRaport, *doc))
        return;
    const int image = node->selectedIndex();
    // The data view is built again from the changed document.
    FShownNode = nullptr;
    if (image == 4) {
        TreeViewDataChange(TreeView->currentItem());
        return;
    }
    FSelectedNode = nullptr;
    node->setImageIndex(4);
    TreeViewChange(TreeView->currentItem());
}

bool TFormZQD640::EditReport(QObject* sender, MeasurementDocument& document) {
    const QString hex = document.value(keys::ReportUser);
    QByteArray rtf = report::RtfOfHex(hex);
    const TreeNode* node = asNode(FShownNode);
    const QString name = node ? node->text() : QString();
    const auto fail = [this, &name](const QString& key, const QString& reason) {
        msgbox::show(this, Msg(QStringLiteral("ERROR")),
                     Msg(key) + QStringLiteral("\r\n") + name + QStringLiteral("\r\n") + reason,
                     msgbox::Icon::Error);
    };

    const OneUseWindow<TFormRaport> editor(nullptr, this, QString());
    editor->DocumentName = name;
    editor->SystemReason = [this](int errorCode) { return SystemReason(errorCode); };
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
    editor->RichEditQorv->SetModified(false);
    editor->RichEditQorvChange();

    if (sender == MenuItemRaport) {
        // The printers for the editor's print and page commands, asked once.
        editor->PrintEngine->device().refresh();
        modal::run(*editor);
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
        const std::optional<QString> changed = report::EditedReportHex(hex, true, saved);
        if (!changed)
            return false;
        document.setValue(keys::ReportUser, *changed);
        return true;
    }
    try {
        if (sender == MenuItemPodglad)
            editor->MenuItemPreviewClick(this);
        else if (sender == MenuItemDrukuj)
            editor->MenuItemPrintClick();
    } catch (const std::exception& e) {
        msgbox::show(this, Msg(QStringLiteral("ERROR")), QString::fromLocal8Bit(e.what()),
                     msgbox::Icon::Error);
    }
    return false;
}
