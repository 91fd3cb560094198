#pragma once

#include "print/PrintCanvas.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

class MeasurementDocument;
class TPrintPreview;
class TStringList;

// The printed inspection protocol ("PROTOKÓŁ BADANIA KONTROLNEGO") of a
// measurement document, drawn for the print engine: the page header, the
// page footer, and ten blocks placed one after another, each moved whole to
// the next page when it does not fit. It reads the document and the message
// table at the moment each block is laid out and keeps nothing of them.
class ProtocolPrinter {
public:
    static constexpr int kBlockCount = 10;

    explicit ProtocolPrinter(const TStringList& messages);

    // The document laid out; null lays out the frame only.
    void setDocument(const MeasurementDocument* document) { m_document = document; }
    const MeasurementDocument* document() const { return m_document; }
    // Sets the engine's header, footer and block callbacks to this protocol.
    void attachTo(TPrintPreview& engine);

    // --- page frame -----------------------------------------------------------
    void PrintPageHeader(PrintCanvas& canvas, WinRect& rect, bool draw);
    void PrintPageFooter(PrintCanvas& canvas, WinRect& rect, bool draw, int page, int pageCount);
    // The fitting rule: places the block when it fits in the rest of the
    // page (true); else leaves the page as it is (false) and the block opens
    // the next page. A block taller than a whole page is shown in parts, one
    // per page, from a page that held nothing before it. Block 0 after the
    // call: the document is complete.
    bool PrintNextBlock(PrintCanvas& canvas, int& block, WinRect& rect, bool draw);
    // Lays block 1 to 10 out; any other number becomes 0 and lays out
    // nothing.
    void PrintBlock(PrintCanvas& canvas, int& block, WinRect& rect, bool draw);

    // --- primitives -----------------------------------------------------------
    // Word-wrapped text from r's top-left corner, a gap below r.top; never
    // clipped. The height used (the same measured or drawn).
    static int DrawTextBox(PrintCanvas& canvas, const QString& text, WinRect r, bool draw);
    // The sides of a cell whose letters occur in letters: "G" top, "P"
    // right, "D" bottom, "L" left.
    static void DrawCellFrame(PrintCanvas& canvas, int left, int top, int right, int bottom,
                              const QString& letters);

    // --- blocks ---------------------------------------------------------------
    void PrintSectionStamp(PrintCanvas& canvas, int block, WinRect& rect, bool draw);
    void PrintSectionVehicle(PrintCanvas& canvas, int block, WinRect& rect, bool draw);
    void PrintSectionObdHeading(PrintCanvas& canvas, int block, WinRect& rect, bool draw);
    void PrintSectionObdTest(PrintCanvas& canvas, int block, WinRect& rect, bool draw);
    void PrintSectionOxygenSensors(PrintCanvas& canvas, int block, WinRect& rect, bool draw);
    void PrintSectionFaultMemory(PrintCanvas& canvas, int block, WinRect& rect, bool draw);
    void PrintSectionMilCheck(PrintCanvas& canvas, int block, WinRect& rect, bool draw);
    void PrintSectionConclusion(PrintCanvas& canvas, int block, WinRect& rect, bool draw);
    void PrintSectionDiagnostician(PrintCanvas& canvas, int block, WinRect& rect, bool draw);
    void PrintSectionInstrument(PrintCanvas& canvas, int block, WinRect& rect, bool draw);

    // --- what the blocks read of the document -----------------------------
    // Why the oxygen-sensor signal test was not carried out, from
    // "TESTPROBLEMS": shown tells whether the notice is printed (in place of
    // the table), reasons its numbered lines.
    struct TestProblems {
        bool shown = false;
        QStringList reasons;
    };
    TestProblems OxygenTestProblems() const;
    // The rows of the oxygen-sensor table, six cells each: label, sensor
    // type, lower limit, upper limit, measured value, result. Empty without
    // "O2SCOUNT". legend: a row names a sensor type.
    struct SensorTable {
        std::vector<QStringList> rows;
        bool legend = false;
    };
    SensorTable OxygenSensorRows() const;
    // At most this many stored trouble codes are listed: far more than a
    // scanner stores, so that only a damaged or hand-made document reaches
    // it.
    static constexpr int kMaxStoredCodes = 1000;
    // The stored trouble code lines of numbers 1 to count, in order, empty
    // ones left out. Bounded by the codes the document holds, whatever the
    // count says.
    QStringList StoredCodes(int count) const;
    // A stored code's module, code and description, split at its TABs.
    struct CodeLine {
        QString module;
        QString code;
        QString description;
    };
    static CodeLine SplitCodeLine(const QString& line);

    // --- conventions shared by the blocks ---------------------------------
    // One eighth of the text's height in the current font.
    static int Gap(const PrintCanvas& canvas, const QString& text);
    // A blank line: one text line and its gap.
    static int BlankLine(PrintCanvas& canvas, const WinRect& r, bool draw);
    // A heading in bold underlined letters; its height.
    static int DrawHeading(PrintCanvas& canvas, const QString& text, const WinRect& r, bool draw);
    // A value in bold ending at right, its label labelGap before it; the
    // taller of the two.
    static int DrawValueAtRight(PrintCanvas& canvas, const QString& label, const QString& value,
                                int right, int top, int bottom, int labelGap, bool draw);
    // The longest run of "..." narrower than the width.
    static QString DottedFiller(const PrintCanvas& canvas, int width);
    static int LargeSize(int base) { return base * 12 / 10; }
    static int SmallSize(int base) { return base * 8 / 10; }
    // The message text of a key.
    QString Text(const QString& key) const;
    // The document's value of a key; "" when missing.
    QString Value(const QString& key) const;
    bool HasKey(const QString& key) const;
    // The value trimmed of blanks and control characters.
    QString TrimmedValue(const QString& key) const;
    // The shown text of an enumerated value: the message text of the key
    // followed by the value, or the value itself when the key does not list
    // it.
    QString EnumText(const QString& key, const QString& value,
                     std::initializer_list<const char*> listed) const;

private:
    using Section = void (ProtocolPrinter::*)(PrintCanvas&, int, WinRect&, bool);
    // Shows as much of an oversize block as the rest of the page holds, on a
    // page that held nothing before it; the height shown.
    int ShowBlockPart(PrintCanvas& canvas, int block, const PrintCanvas::BlockDrawing* kept,
                      const WinRect& rect, int shown, bool draw);
    // The block's drawing as the canvas keeps it, laid out now when it has
    // none; null when the canvas keeps none.
    const PrintCanvas::BlockDrawing* KeptBlock(PrintCanvas& canvas, int block, const WinRect& rect);
    // Draws a block from rect's top, moving the top below it: its kept
    // drawing played there, or without one the block laid out anew.
    void DrawBlock(PrintCanvas& canvas, int block, const PrintCanvas::BlockDrawing* kept,
                   WinRect& rect);

    static const Section kSections[kBlockCount];
    const TStringList& m_messages;
    const MeasurementDocument* m_document = nullptr;
};
