// The start of the main window: what it reads before and while it first shows.
#include "app/Tformzqd640_start.h"

#include "core/MessageTable.h"
#include "core/Rejestr.h"

#include <QFontDatabase>

#include <exception>

namespace {

// The images of the tool bar, menus and trees, in index order.
const char* const kImageNames[] = {
    "B16X16X256_EXIT",        "B16X16X256_CONNECT", "B16X16X256_NEW",      "B16X16X256_SAVE",
    "B16X16X256_EDIT",        "B16X16X256_PRINT",   "B16X16X256_PREVIEW",  "B16X16X256_DEVICEOFF",
    "B16X16X256_DEVICEON",    "B16X16X256_FOLDER",  "B16X16X256_DOCUMENT", "B16X16X256_FOLDEROPEN",
    "B16X16X256_FOLDERCLOSE", "B16X16X256_ZQD",     "B16X16X256_GRAPH",    "B16X16X256_EDITRAPORT",
};

// Fulfils the promise with what the work gives, or with its failure.
template <typename T, typename F> void fulfil(std::promise<T>& promise, F work) {
    try {
        promise.set_value(work());
    } catch (...) {
        promise.set_exception(std::current_exception());
    }
}

// Runs the work on a thread of its own; where no thread can be made, here
// and now.
template <typename F> std::thread runBeside(F work) {
    try {
        return std::thread(work);
    } catch (...) {
        work();
        return std::thread();
    }
}

} // namespace

TFormZQD640::StartReadAhead::StartReadAhead(const QString& languageDirectory,
                                            const QString& windowSection,
                                            std::shared_ptr<SerialPortSource> portSource,
                                            const QString& extraComPort)
    : language(m_languageRead.get_future()), images(m_imagesRead.get_future()),
      ports(m_portsListed.get_future()), counter(m_counted.get_future()) {
    // The system's fonts are listed once per process, by whatever first needs
    // a font; the window needs one only once its menus and tool bar are made,
    // and a thread of its own lists them meanwhile (Qt's font database is
    // safe to use from any thread, and waits for itself).
    m_fonts = runBeside([] { QFontDatabase::families(); });
    m_worker = runBeside([this, languageDirectory, windowSection, portSource, extraComPort] {
        readAndWrite(languageDirectory, windowSection, portSource, extraComPort);
    });
}

TFormZQD640::StartReadAhead::~StartReadAhead() {
    if (m_worker.joinable())
        m_worker.join();
    if (m_fonts.joinable())
        m_fonts.join();
}

// In the order the start needs them, except the bitmaps: the first widgets
// read images of their own, and the two would wait for each other on the
// image readers' set-up.
void TFormZQD640::StartReadAhead::readAndWrite(const QString& languageDirectory,
                                               const QString& windowSection,
                                               const std::shared_ptr<SerialPortSource>& portSource,
                                               const QString& extraComPort) {
    fulfil(m_languageRead, [&] {
        Language read;
        FillDefaultMessages(read.defaultMessages);
        read.messages = read.defaultMessages;
        read.table = TLanguage::ReadAhead(languageDirectory);
        if (read.table) {
            read.table->SelectSection(windowSection);
            TranslateMessages(read.messages, *read.table);
        }
        return read;
    });
    fulfil(m_imagesRead, [] {
        Images read;
        for (const char* name : kImageNames)
            read.list.append(ReadMaskedResource(QString::fromLatin1(name)));
        read.programIcon = ReadProgramIcon();
        return read;
    });
    fulfil(m_portsListed, [&] {
        return Ports{ListComPortsFrom(*portSource, extraComPort), ScanUsbBridgesAhead()};
    });
    // The counter is on disk before the window shows, so that a start ended
    // at once still counts; the write waits for the disk, which the building
    // of the window need not wait for. A first start counts only once its
    // stamp page has been answered.
    const bool counting = !languageDirectory.isEmpty();
    fulfil(m_counted, [counting] {
        Count count;
        count.before = ReadStartCounter();
        if (counting && count.before != 0) {
            IncrementStartCounter();
            count.counted = true;
        }
        return count;
    });
}
