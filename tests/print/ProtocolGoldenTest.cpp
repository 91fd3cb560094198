#include "PrintTestSupport.h"

#include "core/Myutils.h"
#include "print/PrinterService.h"
#include "print/ProtocolPrinter.h"
#include "print/Tprintpreview.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The protocol of every fixture, drawn on the two devices it is made for,
// against its display list checked in beside the fixture. A display list
// that changes on purpose is written anew with ZQD_UPDATE_GOLDENS=1 (and
// looked at as pictures with ZQD_PRINT_PNG_DIR=<directory>).

namespace {

struct Device {
    QString name;
    std::function<std::unique_ptr<PageDevice>(const QString& dir)> make;
};

const Device kDevices[] = {
    {"a4-600",
     [](const QString& dir) {
         auto service = std::make_unique<PrinterService>();
         service->usePdfFile(dir + "/golden.pdf", 600, QPageSize::A4);
         return std::unique_ptr<PageDevice>(std::move(service));
     }},
    {"sheet-96",
     [](const QString&) {
         auto sheet = std::make_unique<FakePageDevice>();
         sheet->printers = 0;
         sheet->screenDpi = 96;
         return std::unique_ptr<PageDevice>(std::move(sheet));
     }},
};

const char* const kFixtures[] = {"empty", "vehicle", "date-only", "long-model", "long-stamp",
                                 "pass",  "faults",  "oxygen",    "codes60",    "codes400"};

struct Laid {
    int pages = 0;
    DisplayList list;
};

Laid layOut(PageDevice& device, const MeasurementDocument& doc, const QString& pngDir = {},
            const QString& pngName = {}) {
    TPrintPreview engine(device, nullptr, false);
    engine.setFontFamilies({QStringLiteral("Liberation Sans")});
    ProtocolPrinter printer(DefaultMessages());
    printer.attachTo(engine);
    printer.setDocument(&doc);
    Laid laid;
    laid.pages = engine.CountPages();
    engine.setDisplayList(&laid.list);
    engine.Print(true, laid.pages, 1);
    engine.setDisplayList(nullptr);
    if (!pngDir.isEmpty()) {
        for (int p = 1; p <= laid.pages; ++p) {
            engine.Print(true, p, 1);
            QPixmap pixmap;
            engine.DrawPageImage(pixmap, 100);
            pixmap.save(QStringLiteral("%1/%2-%3.png").arg(pngDir, pngName).arg(p));
        }
    }
    return laid;
}

QStringList goldenLines(const Laid& laid) {
    return QStringList{QStringLiteral("pages %1").arg(laid.pages)} + laid.list.lines();
}

} // namespace

TEST(ProtocolGolden, EveryFixtureDrawsItsCheckedInDisplayListOnBothDevices) {
    // Measured values are shown with the decimal separator of the regional
    // settings.
    Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
    const bool update = qEnvironmentVariableIsSet("ZQD_UPDATE_GOLDENS");
    const QString pngDir = qEnvironmentVariable("ZQD_PRINT_PNG_DIR");
    QTemporaryDir dir;
    for (const Device& d : kDevices) {
        const std::unique_ptr<PageDevice> device = d.make(dir.path());
        for (const char* fixture : kFixtures) {
            SCOPED_TRACE(QStringLiteral("%1 on %2").arg(fixture, d.name).toStdString());
            const MeasurementDocument doc = LoadFixture(QString::fromLatin1(fixture) + ".zqd");
            const QString name = QStringLiteral("%1.%2").arg(fixture, d.name);
            const QStringList lines = goldenLines(layOut(*device, doc, pngDir, name));
            QFile golden(FixturePath(name + ".txt"));
            if (update) {
                ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
                golden.write((lines.join('\n') + '\n').toUtf8());
                continue;
            }
            ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
            const QStringList expected =
                QString::fromUtf8(golden.readAll()).split('\n', Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), expected.size()) << lines.join('\n').toStdString();
            for (qsizetype i = 0; i < lines.size(); ++i)
                ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;
        }
    }
}

TEST(ProtocolGolden, AStampTallerThanAPageRunsOnOverThePagesThatFollowAndNothingIsLost) {
    QTemporaryDir dir;
    const MeasurementDocument doc = LoadFixture("long-stamp.zqd");
    QStringList stampLines;
    for (int i = 1; i <= 150; ++i)
        stampLines << QStringLiteral("Wiersz pieczęci nr %1 – Żółta ćma łąkowa").arg(i);

    for (const Device& d : kDevices) {
        SCOPED_TRACE(d.name.toStdString());
        const std::unique_ptr<PageDevice> device = d.make(dir.path());
        const Laid laid = layOut(*device, doc);
        ASSERT_EQ(laid.pages, 3);

        TPrintPreview engine(*device, nullptr, false);
        const WinRect pageRect = engine.PageRect();
        ReferencePicture reference(engine.PixelsPerInchX(), engine.PixelsPerInchY(), 100, 100);
        PrintCanvas canvas(nullptr, &reference, engine.PixelsPerInchY(), QStringLiteral("Arial"));
        canvas.setBold(true);
        const int lineHeight = canvas.textHeight();
        QStringList shown;
        for (int p = 1; p <= laid.pages; ++p) {
            const QStringList page = laid.list.page(p);
            ASSERT_FALSE(page.isEmpty()) << p;
            // The page's footer says which page of how many it is.
            const QString number =
                QStringLiteral("strona %1/%2").arg(p).arg(laid.pages) +
                (p == laid.pages ? QStringLiteral(" koniec wydruku") : QString());
            EXPECT_TRUE(
                page.filter(QRegularExpression(" " + QRegularExpression::escape(number) + "$"))
                    .size() == 1)
                << number.toStdString();
            // No stamp line reaches below the footer's line, the lowest line
            // across the page.
            int footerLine = 0;
            for (const QString& op : page) {
                const QStringList f = op.split(' ');
                if (f[0] == "R" && f[3].toInt() == pageRect.width() + 1 && f[4] == "1")
                    footerLine = std::max(footerLine, f[2].toInt());
            }
            ASSERT_GT(footerLine, pageRect.bottom - pageRect.height() / 4);
            for (const QString& op : page) {
                if (!op.contains("Wiersz pieczęci"))
                    continue;
                shown << op.mid(op.indexOf("Wiersz"));
                EXPECT_LE(op.split(' ')[2].toInt() + lineHeight, footerLine) << op.toStdString();
                EXPECT_EQ(op.split(' ')[4], "b");
            }
        }
        // Every line of the stamp once, in order.
        EXPECT_EQ(shown, stampLines);
        // The vehicle follows the stamp on the last page.
        EXPECT_EQ(laid.list.page(3).filter("DANE IDENTYFIKACYJNE POJAZDU:").size(), 1);
        EXPECT_EQ(laid.list.page(1).filter("Data: 2024-03-16").size(), 1);
    }
}

TEST(ProtocolGolden, MarginsThatLeaveNoRoomEndTheRunInsteadOfRepeatingEmptyPages) {
    FakePageDevice device;
    device.printers = 0;
    TPrintPreview engine(device, nullptr, false);
    ProtocolPrinter printer(DefaultMessages());
    printer.attachTo(engine);
    const MeasurementDocument doc = LoadFixture("vehicle.zqd");
    printer.setDocument(&doc);
    // The header and footer alone fill what the margins leave of the sheet.
    engine.MarginTop = 14.5;
    engine.MarginBottom = 14.5;
    ASSERT_LT(engine.PageRect().height(), 40);
    // (Page 2 is tried: it has no legend of the monitors and may hold more.)
    EXPECT_LE(engine.CountPages(), 2);
    // A page with room for a few lines only: the blocks take many pages, and
    // the count ends.
    engine.MarginTop = 13.0;
    engine.MarginBottom = 13.0;
    const int pages = engine.CountPages();
    EXPECT_GT(pages, 1);
    EXPECT_LT(pages, TPrintPreview::kMaxPages);
}
