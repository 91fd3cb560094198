// The printed inspection protocol of a measurement document, laid out block by block.
#include "print/ProtocolPrinter.h"

#include "core/LineBreaks.h"
#include "core/MessageTable.h"
#include "documents/MeasurementDocument.h"
#include "platform/CodePage.h"
#include "print/Tprintpreview.h"

#include <algorithm>
#include <climits>

const ProtocolPrinter::Section ProtocolPrinter::kSections[kBlockCount] = {
    &ProtocolPrinter::PrintSectionStamp,         &ProtocolPrinter::PrintSectionVehicle,
    &ProtocolPrinter::PrintSectionObdHeading,    &ProtocolPrinter::PrintSectionObdTest,
    &ProtocolPrinter::PrintSectionOxygenSensors, &ProtocolPrinter::PrintSectionFaultMemory,
    &ProtocolPrinter::PrintSectionMilCheck,      &ProtocolPrinter::PrintSectionConclusion,
    &ProtocolPrinter::PrintSectionDiagnostician, &ProtocolPrinter::PrintSectionInstrument,
};

ProtocolPrinter::ProtocolPrinter(const TStringList& messages) : m_messages(messages) {}

void ProtocolPrinter::attachTo(TPrintPreview& engine) {
    engine.OnPrintHeader = [this](PrintCanvas& canvas, WinRect& rect, bool draw) {
        PrintPageHeader(canvas, rect, draw);
    };
    engine.OnPrintFooter = [this](PrintCanvas& canvas, WinRect& rect, bool draw, int page,
                                  int pageCount) {
        PrintPageFooter(canvas, rect, draw, page, pageCount);
    };
    engine.OnPrintBlock = [this](PrintCanvas& canvas, WinRect& rect, bool draw, int& block) {
        return PrintNextBlock(canvas, block, rect, draw);
    };
}

QString ProtocolPrinter::Text(const QString& key) const {
    return MessageText(m_messages, key);
}

QString ProtocolPrinter::Value(const QString& key) const {
    return m_document ? m_document->value(key) : QString();
}

bool ProtocolPrinter::HasKey(const QString& key) const {
    return m_document && m_document->hasKey(key);
}

QString ProtocolPrinter::TrimmedValue(const QString& key) const {
    const QString value = Value(key);
    // Most values have nothing to trim: they are kept as they are, not copied.
    const QStringView trimmed = trimAnsiView(value);
    return trimmed.size() == value.size() ? value : trimmed.toString();
}

QString ProtocolPrinter::EnumText(const QString& key, const QString& value,
                                  std::initializer_list<const char*> listed) const {
    for (const char* v : listed) {
        if (value == QLatin1String(v))
            return Text(key + value);
    }
    return value;
}

// --- primitives and conventions ------------------------------------------------

int ProtocolPrinter::Gap(const PrintCanvas& canvas, const QString& text) {
    return canvas.textHeight(text) / 8;
}

int ProtocolPrinter::DrawTextBox(PrintCanvas& canvas, const QString& text, WinRect r, bool draw) {
    const int g = Gap(canvas, text);
    r.top += g;
    const int h = canvas.drawText(UnescapeLineBreaks(text), r, !draw);
    return h + g;
}

void ProtocolPrinter::DrawCellFrame(PrintCanvas& canvas, int left, int top, int right, int bottom,
                                    const QString& letters) {
    // Each line runs one pixel past the corner it ends at, so that the
    // corner's pixel is painted.
    if (letters.contains(QLatin1Char('G')))
        canvas.line(left, top, right + 1, top);
    if (letters.contains(QLatin1Char('P')))
        canvas.line(right, top, right, bottom + 1);
    if (letters.contains(QLatin1Char('D')))
        canvas.line(right, bottom, left - 1, bottom);
    if (letters.contains(QLatin1Char('L')))
        canvas.line(left, bottom, left, top - 1);
}

int ProtocolPrinter::BlankLine(PrintCanvas& canvas, const WinRect& r, bool draw) {
    return DrawTextBox(canvas, QStringLiteral(" "), r, draw);
}

int ProtocolPrinter::DrawHeading(PrintCanvas& canvas, const QString& text, const WinRect& r,
                                 bool draw) {
    canvas.setBold(true);
    canvas.setUnderline(true);
    const int h = DrawTextBox(canvas, text, r, draw);
    canvas.setUnderline(false);
    canvas.setBold(false);
    return h;
}

int ProtocolPrinter::DrawValueAtRight(PrintCanvas& canvas, const QString& label,
                                      const QString& value, int right, int top, int bottom,
                                      int labelGap, bool draw) {
    canvas.setBold(true);
    const int valueLeft = right - canvas.textWidth(value);
    const int hv = DrawTextBox(canvas, value, WinRect{valueLeft, top, right, bottom}, draw);
    canvas.setBold(false);
    const int labelLeft = valueLeft - labelGap - canvas.textWidth(label);
    const int hl = DrawTextBox(canvas, label, WinRect{labelLeft, top, right, bottom}, draw);
    return std::max(hv, hl);
}

QString ProtocolPrinter::DottedFiller(const PrintCanvas& canvas, int width) {
    // Each longer run measured as the start of one text of dots, not as a
    // text made anew.
    const QLatin1StringView dots("...");
    QString run;
    qsizetype filler = 0;
    for (;;) {
        if (run.size() < filler + dots.size())
            run += dots;
        if (canvas.textWidth(QStringView(run).first(filler + dots.size())) >= width)
            break;
        filler += dots.size();
    }
    run.truncate(filler);
    return run;
}

// --- page frame ----------------------------------------------------------------

void ProtocolPrinter::PrintPageHeader(PrintCanvas& canvas, WinRect& rect, bool draw) {
    const int base = canvas.fontSize();
    const QString text = Text(QStringLiteral("NAGLOWEK1"));
    const int g = Gap(canvas, text);
    canvas.setFontSize(LargeSize(base));
    canvas.setBold(true);
    const int h = canvas.textHeight(text);
    if (draw)
        canvas.textOut(rect.left + (rect.right - rect.left - canvas.textWidth(text)) / 2,
                       rect.top + g, text);
    canvas.setBold(false);
    canvas.setFontSize(base);
    const int bottom = rect.top + g + h + g;
    // Open at the bottom: the first block's top line closes the box.
    if (draw)
        DrawCellFrame(canvas, rect.left, rect.top, rect.right, bottom - 1, QStringLiteral("LPG"));
    rect.top = bottom;
}

void ProtocolPrinter::PrintPageFooter(PrintCanvas& canvas, WinRect& rect, bool draw, int page,
                                      int pageCount) {
    const int base = canvas.fontSize();
    if (page == 1) {
        // The legend of block 4's monitor names, at the very bottom of page 1.
        canvas.setFontSize(SmallSize(base));
        const QString legend = Text(QStringLiteral("STOPKA3"));
        const int h = DrawTextBox(canvas, legend, rect, false);
        DrawTextBox(canvas, legend, WinRect{rect.left, rect.bottom - h, rect.right, rect.bottom},
                    draw);
        rect.bottom -= h;
        canvas.setFontSize(base);
    }
    QString s = Text(QStringLiteral("STOPKA1")) + QLatin1Char(' ') + QString::number(page) +
                QLatin1Char('/') + QString::number(pageCount);
    // While counting the page count is 0: the end mark never changes a height.
    if (page == pageCount)
        s += QLatin1Char(' ') + Text(QStringLiteral("STOPKA2"));
    const int lh = canvas.textHeight(s) + 1;
    const int g = lh / 8;
    if (draw) {
        canvas.textOut(rect.right - (canvas.textWidth(s) + 1), rect.bottom - lh, s);
        canvas.setFontSize(SmallSize(base));
        const QString t = QStringLiteral("# - ") + Text(QStringLiteral("SEKCJA7F"));
        DrawTextBox(
            canvas, t,
            WinRect{rect.left, rect.bottom - (canvas.textHeight(t) + 1), rect.right, rect.bottom},
            draw);
        canvas.setFontSize(base);
    }
    rect.bottom -= lh + g;
    if (draw)
        DrawCellFrame(canvas, rect.left, rect.top, rect.right, rect.bottom, QStringLiteral("D"));
    rect.bottom -= g;
}

// --- blocks ----------------------------------------------------------------------

void ProtocolPrinter::PrintBlock(PrintCanvas& canvas, int& block, WinRect& rect, bool draw) {
    if (block < 1 || block > kBlockCount) {
        block = 0;
        return;
    }
    const Section section = kSections[block - 1];
    (this->*section)(canvas, block, rect, draw);
}

const PrintCanvas::BlockDrawing* ProtocolPrinter::KeptBlock(PrintCanvas& canvas, int block,
                                                            const WinRect& rect) {
    return canvas.keptBlock(block, rect.left, rect.right, [&] {
        WinRect r = rect;
        r.top = 0;
        int b = block;
        PrintBlock(canvas, b, r, true);
        return r.top;
    });
}

void ProtocolPrinter::DrawBlock(PrintCanvas& canvas, int block,
                                const PrintCanvas::BlockDrawing* kept, WinRect& rect) {
    if (kept) {
        canvas.replay(*kept, rect.top);
        rect.top += kept->height();
    } else {
        PrintBlock(canvas, block, rect, true);
    }
}

bool ProtocolPrinter::PrintNextBlock(PrintCanvas& canvas, int& block, WinRect& rect, bool draw) {
    if (block < 1 || block > kBlockCount) {
        block = 0;
        return false;
    }
    // Laid out once from the count of the pages on: its height, each part
    // of it on the pages it spans and its drawing all come from that layout.
    const PrintCanvas::BlockDrawing* const kept = KeptBlock(canvas, block, rect);
    int height = 0;
    if (kept) {
        height = kept->height();
    } else {
        WinRect probe = rect;
        probe.top = 0;
        PrintBlock(canvas, block, probe, false);
        height = probe.top;
    }
    PageFlow& flow = canvas.flow();
    const int shown = flow.continuedBlock == block ? flow.continuedShown : 0;

    if (height - shown <= rect.bottom - rect.top) {
        if (shown == 0) {
            // A block's height does not depend on where it starts: counted,
            // it is placed by the height just measured, not laid out again.
            if (draw)
                DrawBlock(canvas, block, kept, rect);
            else
                rect.top += height;
            return true;
        }
        // The last part of a block shown in parts: drawn with its top moved
        // up by what the pages before showed.
        WinRect r = rect;
        r.top -= shown;
        if (draw) {
            canvas.beginBand(rect.top, INT_MAX);
            DrawBlock(canvas, block, kept, r);
            canvas.endBand();
        } else {
            r.top += height;
        }
        rect.top = r.top;
        flow.continuedBlock = 0;
        flow.continuedShown = 0;
        return true;
    }
    // Another page may hold it, unless this one held nothing before it.
    if (rect.top != flow.pageTop)
        return false;
    const int part = ShowBlockPart(canvas, block, kept, rect, shown, draw);
    flow.continuedBlock = block;
    flow.continuedShown = shown + part;
    rect.top += part;
    return false;
}

int ProtocolPrinter::ShowBlockPart(PrintCanvas& canvas, int block,
                                   const PrintCanvas::BlockDrawing* kept, const WinRect& rect,
                                   int shown, bool draw) {
    const int free = rect.bottom - rect.top;
    if (free <= 0)
        return 0;
    WinRect moved = rect;
    moved.top -= shown;
    // The part ends above the first text line the page's bottom would cut,
    // so that the line opens the next page whole; found the same way whether
    // the run counts or draws.
    const bool painting = canvas.painting();
    canvas.setPainting(false);
    canvas.beginBand(rect.top, rect.bottom);
    {
        WinRect r = moved;
        DrawBlock(canvas, block, kept, r);
    }
    const int cut = canvas.endBand();
    canvas.setPainting(painting);

    int part = free;
    bool drawCut = false;
    if (cut != INT_MAX) {
        if (cut > rect.top)
            part = cut - rect.top;
        else
            drawCut = true; // not even one line fits: it runs over rather than being lost
    }
    if (draw) {
        canvas.beginBand(rect.top, rect.top + part, drawCut);
        WinRect r = moved;
        DrawBlock(canvas, block, kept, r);
        canvas.endBand();
    }
    return part;
}
