#pragma once

#include "app/Tformzqd640.h"
#include "app/Tlanguage.h"
#include "app/Zasoby.h"
#include "link/Comportlist.h"
#include "link/Udevbridges.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <future>
#include <memory>

// What the start of the main window reads and writes without needing the
// user-interface thread: the bitmaps, the language file, the serial ports
// and USB bridges, and the start counter. Each runs on a thread of its own
// from the moment the window begins to be built, and the start takes each
// over (waiting for it if need be) at the step that needs it, in the order
// it always had; by the time the window shows, all of them have ended.
struct TFormZQD640::StartReadAhead {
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
    // counted only after the first-start pages, as always) and the device
    // path given on the command line.
    StartReadAhead(const QString& languageDirectory, const QString& extraComPort);

    std::future<Images> images;
    std::future<std::unique_ptr<TLanguage>> language;
    std::future<Ports> ports;
    std::future<Count> counter;
};
