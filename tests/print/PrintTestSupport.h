#pragma once

#include "documents/MeasurementDocument.h"
#include "platform/TStringList.h"
#include "print/PageDevice.h"
#include "print/PagePicture.h"
#include "print/PrintCanvas.h"
#include "print/ReferencePicture.h"
#include "support/QtPrinters.h"

#include <QLineF>
#include <QList>
#include <QPainter>
#include <QPicture>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

class QPrintDialog;

// A printer of the tests' own: any sheet and resolutions (also different
// horizontally and vertically), unprintable edges, and a job whose pages are
// kept as pictures.
class FakePageDevice : public PageDevice {
public:
    FakePageDevice();
    ~FakePageDevice() override;

    // A sheet of w x h inches at dpiX x dpiY, with unprintable edges in
    // pixels.
    void setSheet(double widthInches, double heightInches, int dpiX, int dpiY, int left = 0,
                  int top = 0, int right = 0, int bottom = 0);

    int printers = 1;
    bool toFile = true;
    Metrics sheet;
    int screenDpi = 96;
    bool failBegin = false;
    bool failEnd = false;
    // The answer of the print dialog (true: confirmed); it may change the
    // sheet as another printer would.
    std::function<bool(QWidget*, int, int)> dialog;
    // Called when a job starts.
    std::function<void()> onBegin;

    // What happened to the printer.
    int begins = 0;
    int ends = 0;
    int newPages = 0;
    int dialogs = 0;
    int finishedJobs = 0;
    QString title;
    std::vector<std::unique_ptr<ReferencePicture>> pages;

    int printerCount() const override { return printers; }
    bool canPrintToFile() const override { return toFile; }
    Metrics metrics() const override { return sheet; }
    int screenPixelsPerInch() const override { return screenDpi; }
    bool isPrinting() const override { return m_painter.isActive(); }
    void setTitle(const QString& t) override { title = t; }
    QPainter* beginDoc() override;
    bool newPage() override;
    bool endDoc() override;
    bool printDialog(QWidget* owner, int from, int to) override;
    void jobFinished() override { ++finishedJobs; }

private:
    void startPage();
    QPainter m_painter;
};

// One text of a display list: the top-left corner of its cell, its pixel
// size, its style ("-" or letters of b, i, u, s) and the text.
struct TextOp {
    int x = 0;
    int y = 0;
    int px = 0;
    QString style;
    QString text;
};
QList<TextOp> textsOf(const QStringList& lines);
// The first text that is exactly the text; null when there is none.
const TextOp* findText(const QList<TextOp>& texts, const QString& text);

// A canvas of an A4 sheet at 600 dpi that writes a display list.
struct Canvas600 {
    ReferencePicture reference{600, 600, 4961, 7016};
    DisplayList list;
    PrintCanvas canvas{nullptr, &reference, 600, QStringLiteral("Arial")};
    Canvas600() { canvas.setDisplayList(&list); }
};

// A text a page picture draws when it is played: its words, and where its
// baseline, top and bottom lie in the picture's pixels.
struct DrawnText {
    QString text;
    QString family; // of the font it is drawn in
    double left = 0;
    double baseline = 0;
    double top = 0;
    double bottom = 0;
};
// Every text a page draws, in the order drawn (as the preview plays it).
QList<DrawnText> TextsDrawn(const PagePicture& page);
// Every text a sheet sent to the printer draws.
QList<DrawnText> TextsDrawn(const QPicture& sheet);
// Every line a page or a sheet draws, a point as a line that ends where it
// starts.
QList<QLineF> LinesDrawn(const PagePicture& page);
QList<QLineF> LinesDrawn(const QPicture& sheet);
// A page as a picture of Qt's own records it: equal for pages that draw
// the same.
QByteArray PictureBytes(const PagePicture& page);
// Every text a widget draws when it paints, in its own pixels.
QList<DrawnText> TextsDrawn(QWidget& widget);
// The first drawn text that begins with the text; null when none does.
const DrawnText* FindDrawn(const QList<DrawnText>& texts, const QString& text);

// Chooses the file entry of the print dialog's printer list and types the
// file's name, as the user does; false when the dialog offers no file.
bool chooseFile(QPrintDialog& dialog, const QString& path);
// Answers the print dialogs from now on by printing into the file.
void PrintIntoFileWhenAsked(const QString& path);

// Opens the options of the print dialog, as the user does, and names the
// choices of pages they offer: each shown and enabled.
QStringList OfferedPageChoices(QPrintDialog& dialog);

// The built-in message table.
const TStringList& DefaultMessages();

// A fixture document of tests/data/print, read as the program reads files.
MeasurementDocument LoadFixture(const QString& name);
QString FixturePath(const QString& name);
// A document of the lines given (UTF-8).
MeasurementDocument DocumentOfLines(const QStringList& lines);

// The number of pages of a PDF (pdfinfo) and the text of one page
// (pdftotext, layout kept); -1 and "" when the tool failed.
int PdfPageCount(const QString& path);
QString PdfPageText(const QString& path, int page);
// Whether the texts occur in the text in that order.
::testing::AssertionResult InOrder(const QString& text, const QStringList& parts);
