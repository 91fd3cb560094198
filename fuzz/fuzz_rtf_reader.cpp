// The RTF reader on arbitrary bytes: it must take anything without a
// crash, a hang or unbounded memory. What it reads as RTF goes into a
// document; the document written back is 7-bit RTF without the bytes 00
// and FF, and reading that again gives the same text.
#include "FuzzCheck.h"
#include "print/richtext/RtfReader.h"
#include "print/richtext/RtfWriter.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Documents need the GUI's fonts; the replay test has its application
// already, libFuzzer none.
void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "fuzz_rtf_reader";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
}

QString textOf(const QByteArray& rtf) {
    const rtf::Content content = rtf::Read(rtf);
    check(content.isRtf);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf::Insert(cursor, content, true);
    return doc.toRawText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    rtf::ReadOptions options;
    options.language = 1045;
    const rtf::Content content = rtf::Read(bytes, options);
    check(!bytes.startsWith("{\\rtf") || content.isRtf);
    if (!content.isRtf)
        return 0;
    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf::Insert(cursor, content, true);
    const QByteArray written = rtf::WriteDocument(doc);
    for (const char c : written) {
        const auto b = static_cast<unsigned char>(c);
        check(b >= 0x01 && b <= 0x7F);
    }
    check(textOf(written) == doc.toRawText());
    return 0;
}
