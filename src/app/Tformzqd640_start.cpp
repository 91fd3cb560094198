#include "app/Tformzqd640_start.h"

#include "app/Rejestr.h"

namespace {

// The images of the tool bar, menus and trees, in index order.
const char* const kImageNames[] = {
    "B16X16X256_EXIT",        "B16X16X256_CONNECT", "B16X16X256_NEW",      "B16X16X256_SAVE",
    "B16X16X256_EDIT",        "B16X16X256_PRINT",   "B16X16X256_PREVIEW",  "B16X16X256_DEVICEOFF",
    "B16X16X256_DEVICEON",    "B16X16X256_FOLDER",  "B16X16X256_DOCUMENT", "B16X16X256_FOLDEROPEN",
    "B16X16X256_FOLDERCLOSE", "B16X16X256_ZQD",     "B16X16X256_GRAPH",    "B16X16X256_EDITRAPORT",
};

} // namespace

TFormZQD640::StartReadAhead::StartReadAhead(const QString& languageDirectory,
                                            const QString& extraComPort) {
    images = std::async(std::launch::async, [] {
        Images read;
        for (const char* name : kImageNames)
            read.list.append(ReadMaskedResource(QString::fromLatin1(name)));
        read.programIcon = ReadProgramIcon();
        return read;
    });
    if (!languageDirectory.isEmpty()) {
        language = std::async(std::launch::async, [languageDirectory] {
            return TLanguage::ReadAhead(languageDirectory);
        });
    }
    ports = std::async(std::launch::async, [extraComPort] {
        return Ports{ListComPorts(extraComPort), ScanUsbBridgesAhead()};
    });
    // The counter is written to disk before the window shows, so that a
    // start ended at once still counts; the write waits for the disk, which
    // the window need not wait for while it is built.
    const bool counting = !languageDirectory.isEmpty();
    counter = std::async(std::launch::async, [counting] {
        Count count;
        count.before = ReadStartCounter();
        // A first start counts only once its stamp page has been shown.
        if (counting && count.before != 0) {
            IncrementStartCounter();
            count.counted = true;
        }
        return count;
    });
}
