// A recorded report reaches the editor as hex text stored in a document
// that anyone may have edited: the bytes it stands for, then the editor's
// loader (RTF, or text when it is none, or UTF-16) and the wide string
// list's own loader must take whatever it holds, and what they keep must
// come back unchanged from a save and a load.
//
// Input: a selector byte (its low two bits: the editor's input format),
// then the hex text as the document holds it.
#include "FuzzCheck.h"
#include "print/ReportBridge.h"
#include "print/richtext/RichTextErrors.h"
#include "print/richtext/Richeditqorv.h"
#include "print/richtext/Wstrlist.h"

#include <QApplication>
#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// The editor is made once: a window per input would cost more than the
// loading itself.
TCustomRichEditQorv& editor() {
    static TCustomRichEditQorv* edit = [] {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "fuzz_report_hex";
            static char* argv[] = {name, nullptr};
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
        }
        auto* e = new TCustomRichEditQorv;
        qAddPostRoutine([] { delete edit; });
        return e;
    }();
    return *edit;
}

QByteArray saved(TWideStrings& list) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    list.SaveToStream(out);
    return bytes;
}

void load(TWideStrings& list, QByteArray bytes) {
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    list.LoadFromStream(in);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    editor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QString hex = QString::fromLatin1(reinterpret_cast<const char*>(data) + 1,
                                            static_cast<qsizetype>(size - 1));
    const QByteArray rtf = report::RtfOfHex(hex);
    // Whole pairs from the start, up to the first that ends the text.
    const QString again = report::HexOfRtf(rtf);
    check(hex.startsWith(again, Qt::CaseInsensitive));
    check(!rtf.contains('\0') && !rtf.contains('\xFF'));
    check(report::EditedReportHex(hex, false, rtf) == std::nullopt);
    check(report::EditedReportHex(hex, true, rtf).has_value() == (again != hex));

    // The wide list's loader: a mark FF FE or FE FF first is no text, and a
    // list saved and loaded again has the same lines.
    TWideStringList list;
    load(list, rtf);
    check(list.Count() <= rtf.size() / 2 + 1);
    TWideStringList reloaded;
    load(reloaded, saved(list));
    check(reloaded.Equals(list));

    // The editor's loader, as the report command uses it.
    TCustomRichEditQorv& edit = editor();
    static const TInputFormat kFormats[] = {ifRTF, ifText, ifUnicode, ifRTF};
    edit.SetInputFormat(kFormats[data[0] & 3]);
    // What is no RTF is read as text, so bytes in memory always load.
    bool failed = false;
    try {
        load(edit.WideLines(), rtf);
    } catch (const RichTextError&) {
        failed = true;
    }
    check(!failed);
    if (edit.InputFormat() == ifUnicode) {
        // Every unit of the text is kept; a paragraph mark is one unit.
        check(edit.TextLength() <= rtf.size() / 2 + 1);
    }
    return 0;
}
