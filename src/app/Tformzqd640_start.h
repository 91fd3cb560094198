#pragma once

#include "app/Tformzqd640.h"
#include "core/Tlanguage.h"
#include "core/Zasoby.h"
#include "link/Comportlist.h"
#include "link/Udevbridges.h"
#include "platform/TStringList.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <thread>

// What the start of the main window reads and writes without needing the
// user-interface thread: the system's fonts; the language file with the
// message table in that language, the bitmaps, the serial ports and USB
// bridges, and the start counter. From the moment the window begins to be
// built, one thread lists the fonts and another does the rest one after the
// other; the start takes each over (waiting for it if need be) at the step
// that always used it, and by the time the window shows, all have ended.
struct TFormZQD640::StartReadAhead {
    // One piece of the work: get() waits for it at the first call and gives
    // the same result (or failure) at every call.
    template <typename T> class Part {
    public:
        Part() = default;
        explicit Part(std::future<T> future) : m_future(std::move(future)) {}
        T& get() {
            if (!m_value)
                m_value = m_future.get();
            return *m_value;
        }

    private:
        std::future<T> m_future;
        std::optional<T> m_value;
    };

    struct Language {
        std::unique_ptr<TLanguage> table; // null without a language file
        // The message table's built-in texts, and the same translated by
        // the window's section of the language (when there is one).
        TStringList defaultMessages;
        TStringList messages;
    };
    struct Images {
        QList<MaskedImage> list; // in image index order
        MaskedImage programIcon;
    };
    struct Ports {
        QList<TPortInfo> list;
        UsbBridgesAhead usb;
    };
    struct Count {
        std::int32_t before = 0; // the counter as this start found it
        bool counted = false;    // whether this start has been counted already
    };

    // The language directory the settings hold (empty at the first start,
    // which asks for it: then no language is read ahead and the start is
    // counted only after the first-start pages, as always), the window's
    // section of the language, where the serial ports are listed from and
    // the device path given on the command line.
    StartReadAhead(const QString& languageDirectory, const QString& windowSection,
                   std::shared_ptr<SerialPortSource> portSource, const QString& extraComPort);
    // Waits for what is still running.
    ~StartReadAhead();
    StartReadAhead(const StartReadAhead&) = delete;
    StartReadAhead& operator=(const StartReadAhead&) = delete;

private:
    void readAndWrite(const QString& languageDirectory, const QString& windowSection,
                      const std::shared_ptr<SerialPortSource>& portSource,
                      const QString& extraComPort);

    // Declared before the parts, which are made from them.
    std::promise<Language> m_languageRead;
    std::promise<Images> m_imagesRead;
    std::promise<Ports> m_portsListed;
    std::promise<Count> m_counted;

public:
    Part<Language> language;
    Part<Images> images;
    Part<Ports> ports;
    Part<Count> counter;

private:
    std::thread m_fonts;
    std::thread m_worker;
};
