// The inspection protocol is laid out from whatever a document edited by
// hand holds: the layout must end within the engine's bounds, and the
// preview's drawing of the last page counted (from where counting found it
// begins) must reach that page.
//
// Input: the document's text, one line a line.
#include "FuzzCheck.h"
#include "core/MessageTable.h"
#include "documents/MeasurementDocument.h"
#include "platform/CodePage.h"
#include "platform/TStringList.h"
#include "print/PageDevice.h"
#include "print/ProtocolPrinter.h"
#include "print/Tprintpreview.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>

namespace {

// No printer, the preview's case: the engine lays the protocol out on its
// own default sheet (A4 at the screen's 96 dpi) and never asks for the
// printer's metrics below.
class Sheet : public PageDevice {
public:
    int printerCount() const override { return 0; }
    bool canPrintToFile() const override { return false; }
    Metrics metrics() const override {
        Metrics m;
        m.physicalWidth = m.printableWidth = 397;
        m.physicalHeight = m.printableHeight = 559;
        m.pixelsPerInchX = m.pixelsPerInchY = 96;
        return m;
    }
    int screenPixelsPerInch() const override { return 96; }
    bool isPrinting() const override { return false; }
    void setTitle(const QString&) override {}
    QPainter* beginDoc() override { return nullptr; }
    bool newPage() override { return false; }
    bool endDoc() override { return false; }
    bool printDialog(QWidget*, int, int) override { return false; }
    void jobFinished() override {}
};

struct Layout {
    TStringList messages;
    Sheet sheet;
    TPrintPreview engine{sheet, nullptr, false};
    ProtocolPrinter printer{messages};
    Layout() {
        FillDefaultMessages(messages);
        printer.attachTo(engine);
    }
};

// The engine and its fonts are made once: a window or engine per input
// would cost more than the layout.
Layout& layout() {
    static Layout* made = [] {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "fuzz_protocol_print";
            static char* argv[] = {name, nullptr};
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
        }
        auto* l = new Layout;
        qAddPostRoutine([] { delete made; });
        return l;
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    layout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MeasurementDocument doc;
    doc.setText(codepage::decode(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))));
    Layout& l = layout();
    l.printer.setDocument(&doc);
    const int pages = l.engine.CountPages();
    check(pages >= 1 && pages <= TPrintPreview::kMaxPages);
    check(l.engine.PreviewPage(pages) == pages);
    l.printer.setDocument(nullptr);
    // What the engine keeps of this document goes with the input: kept
    // until the next input replaced it, more of it than the input before
    // left looked like memory the input leaked, and the input was run
    // again to check.
    l.engine.PageMetafile.reset();
    l.engine.ReleaseBlockDrawings();
    return 0;
}
