#include "PrintTestSupport.h"

#include "print/PrintCanvas.h"
#include "print/ProtocolPrinter.h"
#include "print/ReferencePicture.h"
#include "print/Tprintpreview.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The pixels of an image that are not white, as "x,y" texts in row order.
QStringList inked(const QImage& image) {
    QStringList out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != Qt::white)
                out << QStringLiteral("%1,%2").arg(x).arg(y);
    return out;
}

// The pixels a drawing inks on a white 12 x 12 image at 96 dpi.
QStringList inkedBy(const std::function<void(PrintCanvas&)>& draw) {
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ReferencePicture reference(96, 96, 12, 12);
    PrintCanvas canvas(&painter, &reference, 96, QStringLiteral("Arial"));
    draw(canvas);
    painter.end();
    return inked(image);
}

QStringList runX(int x1, int x2, int y) {
    QStringList out;
    for (int x = x1; x <= x2; ++x)
        out << QStringLiteral("%1,%2").arg(x).arg(y);
    return out;
}

} // namespace

TEST(PrintCanvas, TheArialOfThePageIsLiberationSansAtTheDevicesPixelSize) {
    // fonts-liberation2 makes "Arial" the metric twin the layout was made for.
    Canvas600 c;
    EXPECT_EQ(QFontInfo(c.canvas.qfont()).family(), "Liberation Sans");
    EXPECT_EQ(TPrintPreview::PageFontName({"DejaVu Sans", "Liberation Sans"}), "Arial");
    EXPECT_EQ(TPrintPreview::PageFontName({"Liberation Sans", "Tahoma"}), "Tahoma");

    struct Case {
        int points, dpi, pixels;
    };
    for (const Case& k : {Case{8, 600, 67}, Case{9, 600, 75}, Case{6, 600, 50}, Case{8, 96, 11},
                          Case{9, 96, 12}, Case{6, 96, 8}, Case{8, 300, 33}})
        EXPECT_EQ(FontPixelSize(k.points, k.dpi), k.pixels) << k.points << " pt at " << k.dpi;

    c.canvas.setFontSize(9);
    c.canvas.setBold(true);
    EXPECT_EQ(c.canvas.qfont().pixelSize(), 75);
    EXPECT_TRUE(QFontInfo(c.canvas.qfont()).bold());
}

TEST(PrintCanvas, TextIsDrawnInTheFontOfTheMomentAfterEveryChange) {
    // The canvas keeps the font it made until the font changes; every change,
    // one after another, must reach the next text drawn.
    QImage image(200, 50, QImage::Format_RGB32);
    QPainter painter(&image);
    ReferencePicture reference(96, 96, 200, 50);
    PrintCanvas canvas(&painter, &reference, 96, QStringLiteral("Arial"));
    struct Step {
        const char* name;
        std::function<void(PrintCanvas&)> change;
        int pixelSize;
        bool bold, italic, underline, strikeOut;
    };
    CanvasFont large;
    large.name = QStringLiteral("Arial");
    large.size = 12;
    large.strikeOut = true;
    const Step steps[] = {
        {"as made", [](PrintCanvas&) {}, 11, false, false, false, false},
        {"size", [](PrintCanvas& c) { c.setFontSize(9); }, 12, false, false, false, false},
        {"bold", [](PrintCanvas& c) { c.setBold(true); }, 12, true, false, false, false},
        {"italic", [](PrintCanvas& c) { c.setItalic(true); }, 12, true, true, false, false},
        {"underline", [](PrintCanvas& c) { c.setUnderline(true); }, 12, true, true, true, false},
        {"strike-out", [](PrintCanvas& c) { c.setStrikeOut(true); }, 12, true, true, true, true},
        {"underline off", [](PrintCanvas& c) { c.setUnderline(false); }, 12, true, true, false,
         true},
        {"bold off", [](PrintCanvas& c) { c.setBold(false); }, 12, false, true, false, true},
        {"a whole font", [&large](PrintCanvas& c) { c.setFont(large); }, 16, false, false, false,
         true},
        {"strike-out off", [](PrintCanvas& c) { c.setStrikeOut(false); }, 16, false, false, false,
         false},
    };
    for (const Step& step : steps) {
        step.change(canvas);
        canvas.textOut(0, 0, QStringLiteral("Ab"));
        for (const QFont& f : {painter.font(), canvas.qfont()}) {
            EXPECT_EQ(f.pixelSize(), step.pixelSize) << step.name;
            EXPECT_EQ(f.bold(), step.bold) << step.name;
            EXPECT_EQ(f.italic(), step.italic) << step.name;
            EXPECT_EQ(f.underline(), step.underline) << step.name;
            EXPECT_EQ(f.strikeOut(), step.strikeOut) << step.name;
        }
    }
    painter.end();
}

TEST(PrintCanvas, MeasuresOnAPictureExactlyAsOnThePrinterItStandsFor) {
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("m.pdf"));
    printer.setResolution(600);
    Canvas600 onPicture;
    PrintCanvas onPrinter(nullptr, &printer, 600, QStringLiteral("Arial"));
    const QStringList texts = {
        "PROTOKÓŁ BADANIA KONTROLNEGO", "Nr nadwozia VIN:", "W", ": |", "Żółć gęślą jaźń",
        "strona 12/13 koniec wydruku"};
    for (bool bold : {false, true}) {
        onPicture.canvas.setBold(bold);
        onPrinter.setBold(bold);
        for (const QString& t : texts)
            EXPECT_EQ(onPicture.canvas.textWidth(t), onPrinter.textWidth(t)) << t.toStdString();
        EXPECT_EQ(onPicture.canvas.textHeight(), onPrinter.textHeight());
    }
    // Widths add up: no kerning or hinting shifts a text between devices.
    EXPECT_EQ(onPicture.canvas.textWidth("WW"), 2 * onPicture.canvas.textWidth("W"));
}

TEST(PrintCanvas, BreaksLinesAtLineBreaksAndBetweenWordsOnly) {
    // Alone, and with the widths a run of pages keeps (measured there again
    // and again, in pieces of the text).
    Canvas600 c;
    PrintCanvas::WidthCache widths;
    PrintCanvas kept(nullptr, &c.reference, 600, QStringLiteral("Arial"));
    kept.setWidthCache(&widths);
    const PrintCanvas& k = c.canvas;
    const int ab = k.textWidth("alfa beta");
    struct Case {
        const char* name;
        QString text;
        int width;
        QStringList lines;
    };
    const Case cases[] = {
        {"empty text is one empty line", "", 1000, {""}},
        {"a blank is one line", " ", 1000, {" "}},
        {"CR LF", "jeden\r\ndwa", 10000, {"jeden", "dwa"}},
        {"LF", "jeden\ndwa", 10000, {"jeden", "dwa"}},
        {"CR", "jeden\rdwa", 10000, {"jeden", "dwa"}},
        {"empty line between", "a\r\n\r\nb", 10000, {"a", "", "b"}},
        {"fits exactly", "alfa beta gamma", ab, {"alfa beta", "gamma"}},
        {"one pixel less", "alfa beta gamma", ab - 1, {"alfa", "beta", "gamma"}},
        {"a long word stays whole",
         "Konstantynopolitańczykowianeczka x",
         10,
         {"Konstantynopolitańczykowianeczka", "x"}},
        {"no break at a hyphen", "Wójcik-Żak", 10, {"Wójcik-Żak"}},
        {"blanks at the break vanish", "alfa    beta", k.textWidth("alfa "), {"alfa", "beta"}},
        {"zero width", "a b", 0, {"a", "b"}},
        {"a blank ending a broken paragraph stays on its last line",
         "alfa beta gamma \r\nx",
         ab,
         {"alfa beta", "gamma ", "x"}},
        {"blanks that do not fit vanish", "alfa beta gamma      ", ab, {"alfa beta", "gamma"}},
        {"blanks at the start are kept", "  alfa beta", k.textWidth("  alfa"), {"  alfa", "beta"}},
        {"only blanks, too wide", "     ", 0, {"     "}},
        {"LF CR is two breaks", "a\n\rb", 10000, {"a", "", "b"}},
        {"a break at the end", "a\r\n", 10000, {"a", ""}},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& t : cases) {
            EXPECT_EQ(k.breakLines(t.text, t.width), t.lines) << t.name;
            EXPECT_EQ(kept.breakLines(t.text, t.width), t.lines) << t.name << ", round " << round;
        }
    }
    EXPECT_GT(widths.size(), 0);
}

TEST(PrintCanvas, ARunsCacheKeepsABoundedAmountOfTextHoweverLongTheTexts) {
    // The engine keeps the widths it measured from one document to the
    // next, and a document edited by hand may hold lines of any length:
    // what the cache keeps is bounded in characters, not only in texts,
    // and every width stays what a canvas alone measures.
    Canvas600 c;
    PrintCanvas::WidthCache widths;
    PrintCanvas kept(nullptr, &c.reference, 600, QStringLiteral("Arial"));
    kept.setWidthCache(&widths);
    const PrintCanvas& alone = c.canvas;
    const qsizetype bound = PrintCanvas::WidthCache::kMaxCharacters;
    // Lines of a tenth of the bound, then one longer than the bound, then
    // short ones again.
    QStringList texts;
    for (int i = 0; i < 25; ++i)
        texts << QString(bound / 10, QLatin1Char('a' + i)) + QString::number(i);
    texts << QString(bound + 1, QLatin1Char('W'));
    for (int i = 0; i < 3; ++i)
        texts << QStringLiteral("linia %1").arg(i);
    qsizetype most = 0;
    for (const QString& text : texts) {
        EXPECT_EQ(kept.textWidth(text), alone.textWidth(text)) << text.left(8).toStdString();
        most = std::max(most, widths.characters());
    }
    EXPECT_LE(most, bound);
    // The short lines measured last are still kept, and give their widths
    // from the cache again.
    EXPECT_GT(widths.size(), 0);
    EXPECT_GT(widths.characters(), 0);
    EXPECT_EQ(kept.textWidth(QStringLiteral("linia 2")), alone.textWidth(QStringLiteral("linia 2")));
    // Emptied, it keeps nothing.
    widths.clear();
    EXPECT_EQ(widths.characters(), 0);
}

TEST(PrintCanvas, CanvasesSharingARunsCacheMeasureAndDrawInTheirOwnStyle) {
    // The canvases of a run share the widths and fonts it keeps, on one
    // sheet; each must measure and draw as a canvas alone would, whatever
    // style the one before left. Emptied, the cache serves another sheet.
    PrintCanvas::WidthCache cache;
    ReferencePicture at600(600, 600, 4961, 7016);
    ReferencePicture at96(96, 96, 794, 1123);
    struct Case {
        const char* name;
        int size;
        bool bold, italic, underline;
    };
    const Case cases[] = {
        {"plain", 8, false, false, false},
        {"bold", 8, true, false, false},
        {"larger, italic", 12, false, true, false},
        {"underlined measures as plain", 8, false, false, true},
        {"bold again", 8, true, false, false},
        {"bold, underlined", 8, true, false, true},
    };
    const QString text = QStringLiteral("Żółć gęślą jaźń W");
    for (ReferencePicture* sheet : {&at600, &at96}) {
        const int ppi = sheet->pixelsPerInchY();
        cache.clear();
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << " at " << ppi);
            PrintCanvas shared(nullptr, sheet, ppi, QStringLiteral("Arial"));
            PrintCanvas alone(nullptr, sheet, ppi, QStringLiteral("Arial"));
            shared.setWidthCache(&cache);
            for (PrintCanvas* c : {&shared, &alone}) {
                c->setFontSize(k.size);
                c->setBold(k.bold);
                c->setItalic(k.italic);
                c->setUnderline(k.underline);
            }
            EXPECT_EQ(shared.textWidth(text), alone.textWidth(text));
            EXPECT_EQ(shared.textHeight(), alone.textHeight());
            EXPECT_EQ(shared.qfont(), alone.qfont());
            EXPECT_EQ(shared.qfont().pixelSize(), FontPixelSize(k.size, ppi));
            EXPECT_EQ(shared.qfont().underline(), k.underline);
        }
    }
}

TEST(PrintCanvas, TextsAndLinesInTurnDrawAsEachDrawnAlone) {
    // The canvas gives the painter its font and pen only when they change;
    // texts and lines in turn, in changing styles, must ink the same pixels
    // as each drawn by a canvas of its own.
    const auto draw = [](bool oneCanvas) {
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        ReferencePicture reference(96, 96, 120, 60);
        PrintCanvas single(&painter, &reference, 96, QStringLiteral("Arial"));
        const std::function<void(PrintCanvas&)> steps[] = {
            [](PrintCanvas& c) { c.textOut(2, 2, QStringLiteral("Ab")); },
            [](PrintCanvas& c) { c.line(0, 20, 60, 20); },
            [](PrintCanvas& c) { c.textOut(30, 2, QStringLiteral("Cd")); },
            [](PrintCanvas& c) {
                c.setBold(true);
                c.textOut(60, 2, QStringLiteral("Ef"));
            },
            [](PrintCanvas& c) { c.line(70, 25, 70, 50); },
            [](PrintCanvas& c) { c.line(80, 25, 100, 45); },
            [](PrintCanvas& c) {
                c.setBold(true);
                c.setFontSize(12);
                c.textOut(2, 30, QStringLiteral("Gh"));
            },
        };
        for (const auto& step : steps) {
            if (oneCanvas) {
                step(single);
            } else {
                PrintCanvas own(&painter, &reference, 96, QStringLiteral("Arial"));
                painter.setPen(Qt::NoPen);
                painter.setFont(QFont(QStringLiteral("Courier"), 30));
                step(own);
            }
        }
        painter.end();
        return inked(image);
    };
    const QStringList together = draw(true);
    EXPECT_GT(together.size(), 100);
    EXPECT_EQ(together, draw(false));
}

TEST(PrintCanvas, DrawsTextLineByLineFromTheTopOfItsCellsWithoutClipping) {
    Canvas600 c;
    const int h = c.canvas.textHeight();
    const int w = c.canvas.textWidth("alfa beta");
    const WinRect r{100, 200, 100 + w, 201}; // one pixel high: nothing is clipped

    EXPECT_EQ(c.canvas.drawText("alfa beta gamma\\n", r, true), 2 * h);
    EXPECT_TRUE(c.list.lines().isEmpty()) << "measuring paints nothing";

    const int drawn = c.canvas.drawText("alfa beta gamma\r\ndelta", r, false);
    EXPECT_EQ(drawn, 3 * h);
    const int px = c.canvas.fontPixelSize();
    EXPECT_EQ(c.list.lines(),
              QStringList({QStringLiteral("T 100 200 %1 - alfa beta").arg(px),
                           QStringLiteral("T 100 %1 %2 - gamma").arg(200 + h).arg(px),
                           QStringLiteral("T 100 %1 %2 - delta").arg(200 + 2 * h).arg(px)}));
    // The height does not depend on where the rectangle lies.
    EXPECT_EQ(c.canvas.drawText("alfa beta gamma\r\ndelta", WinRect{0, -500, w, -499}, true),
              drawn);
}

TEST(PrintCanvas, TextOutPutsTheTopOfTheTextCellAtY) {
    QImage image(200, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ReferencePicture reference(96, 96, 200, 80);
    PrintCanvas canvas(&painter, &reference, 96, QStringLiteral("Arial"));
    canvas.setFontSize(24);
    canvas.textOut(10, 20, QStringLiteral("HÓg"));
    painter.end();
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The accent of "Ó" reaches near the cell's top, "g" below the baseline;
    // all of it lies inside the cell.
    EXPECT_GE(top, 20);
    EXPECT_LT(top, 20 + canvas.textHeight() / 4);
    EXPECT_LT(bottom, 20 + canvas.textHeight());
    EXPECT_GT(bottom, 20 + canvas.textHeight() * 3 / 4);
}

TEST(PrintCanvas, LinesLeaveOutTheirEndPixel) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        QStringList pixels;
    };
    const Case cases[] = {
        {"right", 2, 5, 8, 5, runX(2, 7, 5)},
        {"left", 8, 5, 2, 5, runX(3, 8, 5)},
        {"down", 4, 1, 4, 4, {"4,1", "4,2", "4,3"}},
        {"up", 4, 4, 4, 1, {"4,2", "4,3", "4,4"}},
        {"nothing when it goes nowhere", 3, 3, 3, 3, {}},
    };
    for (const Case& t : cases)
        EXPECT_EQ(inkedBy([&t](PrintCanvas& c) { c.line(t.x1, t.y1, t.x2, t.y2); }), t.pixels)
            << t.name;
}

TEST(PrintCanvas, CellFramesDrawTheSidesTheirLettersName) {
    // A cell (2,2)-(6,5): each side ends on the corner's pixel.
    const QStringList top = runX(2, 6, 2);
    const QStringList bottom = runX(2, 6, 5);
    const QStringList left = {"2,2", "2,3", "2,4", "2,5"};
    const QStringList right = {"6,2", "6,3", "6,4", "6,5"};
    const auto sorted = [](QStringList l) {
        l.removeDuplicates();
        std::sort(l.begin(), l.end(), [](const QString& a, const QString& b) {
            const auto pa = a.split(','), pb = b.split(',');
            return std::pair(pa[1].toInt(), pa[0].toInt()) <
                   std::pair(pb[1].toInt(), pb[0].toInt());
        });
        return l;
    };
    struct Case {
        QString letters;
        QStringList pixels;
    };
    const Case cases[] = {
        {"LPG", sorted(left + right + top)},
        {"GPL", sorted(left + right + top)},
        {"xPyL", sorted(left + right)},
        {"D", bottom},
        {"GPDL", sorted(left + right + top + bottom)},
        {"lpg", {}},
    };
    for (const Case& t : cases)
        EXPECT_EQ(inkedBy([&t](PrintCanvas& c) {
                      ProtocolPrinter::DrawCellFrame(c, 2, 2, 6, 5, t.letters);
                  }),
                  t.pixels)
            << t.letters.toStdString();
}

TEST(PrintCanvas, ABandShowsWholeTextCellsAndRemembersTheFirstOneItsBottomCuts) {
    Canvas600 c;
    const int h = c.canvas.textHeight();
    const WinRect r{0, 0, 4000, 0};
    const QString text = "a\nb\nc\nd";

    // Lines 1 and 2 fit the band, line 3 is cut by its bottom.
    c.canvas.beginBand(h, 3 * h - 1);
    c.canvas.drawText(text, r, false);
    EXPECT_EQ(c.canvas.endBand(), 2 * h);
    ASSERT_EQ(c.list.lines().size(), 1);
    EXPECT_TRUE(c.list.lines()[0].endsWith(" b"));

    c.list.clear();
    c.canvas.beginBand(h, 3 * h - 1, true);
    c.canvas.drawText(text, r, false);
    c.canvas.endBand();
    ASSERT_EQ(c.list.lines().size(), 2) << "a cut line drawn when nothing else would fit";

    // Lines are cut at the band's edges.
    c.list.clear();
    c.canvas.beginBand(10, 20);
    c.canvas.line(5, 0, 5, 100);
    c.canvas.line(0, 25, 9, 25);
    EXPECT_EQ(c.canvas.endBand(), INT_MAX);
    EXPECT_EQ(c.list.lines(), QStringList{"R 5 10 1 10"});

    // Without painting a band still finds the cut (the counting run).
    c.list.clear();
    c.canvas.setPainting(false);
    c.canvas.beginBand(0, h + 1);
    c.canvas.drawText(text, r, false);
    EXPECT_EQ(c.canvas.endBand(), h);
    EXPECT_TRUE(c.list.lines().isEmpty());
}

namespace {

// A block as the protocol lays one out: a bold heading, wrapped text with an
// empty line, a frame line, and a larger font it leaves the canvas in.
int layOutSampleBlock(PrintCanvas& canvas, int top) {
    const int h = canvas.textHeight();
    canvas.setBold(true);
    canvas.setUnderline(true);
    canvas.textOut(40, top, "Nagłówek");
    canvas.setUnderline(false);
    canvas.setBold(false);
    int y = top + h;
    y += canvas.drawText("jeden\n\ntrzy słowa, które się zawiną w wąskiej kolumnie",
                         WinRect{40, y, 900, 0}, false);
    canvas.line(0, y, 1000, y);
    canvas.line(0, top, 0, y);
    canvas.setFontSize(12);
    canvas.textOut(40, y + 1, "Koniec");
    return y + 1 + canvas.textHeight();
}

} // namespace

TEST(PrintCanvas, AKeptBlockDrawingPlaysAsLayingTheBlockOutThereWould) {
    const int top = 777;
    Canvas600 direct;
    const int h = direct.canvas.textHeight();
    // Under a band that hides the heading, shows the first lines and cuts the
    // wrapped text: what is cut, and where, must come out alike.
    direct.canvas.beginBand(top + h, top + 4 * h + h / 2);
    const int end = layOutSampleBlock(direct.canvas, top);
    const int directCut = direct.canvas.endBand();
    ASSERT_NE(directCut, INT_MAX);
    ASSERT_FALSE(direct.list.lines().isEmpty());

    Canvas600 kept;
    PrintCanvas::BlockDrawings drawings;
    kept.canvas.setBlockDrawings(&drawings);
    int layouts = 0;
    const auto lay = [&] {
        ++layouts;
        return layOutSampleBlock(kept.canvas, 0);
    };
    const PrintCanvas::BlockDrawing* drawing = kept.canvas.keptBlock(3, 0, 1000, lay);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->height(), end - top);
    EXPECT_TRUE(kept.list.lines().isEmpty()) << "laid out to be kept, nothing is drawn";
    EXPECT_EQ(kept.canvas.font(), CanvasFont{"Arial"}) << "the canvas is left in its font";

    kept.canvas.beginBand(top + h, top + 4 * h + h / 2);
    kept.canvas.replay(*drawing, top);
    EXPECT_EQ(kept.canvas.endBand(), directCut);
    EXPECT_EQ(kept.list.lines(), direct.list.lines());
    EXPECT_EQ(kept.canvas.font(), direct.canvas.font()) << "left in the font the block ends in";

    // Played again elsewhere without a band: the whole block, moved.
    kept.list.clear();
    kept.canvas.setFont(CanvasFont{"Arial"});
    kept.canvas.replay(*drawing, 0);
    Canvas600 whole;
    layOutSampleBlock(whole.canvas, 0);
    EXPECT_EQ(kept.list.lines(), whole.list.lines());
}

TEST(PrintCanvas, ABlockIsLaidOutAgainOnlyForAnotherPlaceOrFontOrOnceTheDrawingsAreCleared) {
    Canvas600 c;
    PrintCanvas::BlockDrawings drawings;
    c.canvas.setBlockDrawings(&drawings);
    int layouts = 0;
    const auto keep = [&](int block, int left, int right) {
        return c.canvas.keptBlock(block, left, right, [&] {
            ++layouts;
            return layOutSampleBlock(c.canvas, 0);
        });
    };
    const PrintCanvas::BlockDrawing* first = keep(1, 0, 1000);
    EXPECT_EQ(keep(1, 0, 1000), first);
    EXPECT_EQ(layouts, 1);
    keep(2, 0, 1000);
    keep(1, 10, 1000);
    keep(1, 0, 990);
    EXPECT_EQ(layouts, 4);
    c.canvas.setBold(true);
    keep(1, 0, 1000);
    EXPECT_EQ(layouts, 5) << "a block started in another font";
    c.canvas.setBold(false);
    EXPECT_EQ(keep(1, 0, 1000), first);
    EXPECT_EQ(layouts, 5);

    drawings.clear();
    keep(1, 0, 1000);
    EXPECT_EQ(layouts, 6);

    // Without a store nothing is kept: the caller lays the block out itself.
    c.canvas.setBlockDrawings(nullptr);
    EXPECT_EQ(keep(1, 0, 1000), nullptr);
    EXPECT_EQ(layouts, 6);
}
