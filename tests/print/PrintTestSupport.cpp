/*
 * Gives print tests a printer made of pictures and ways to read back what was printed. The device
 * paints each page of a job into its own picture, moving one painter from page to page; a second
 * paint device notes texts and line segments instead of drawing them, so pages, sheets and widgets
 * can be compared as lists. Other helpers load documents, run the PDF command line tools and
 * operate Qt's print dialog. Helpers that meet trouble with a fixture, tool or dialog mostly
 * record a non-fatal test failure and return a fallback, so the calling test runs on.
 */
#include "PrintTestSupport.h"

#include "core/MessageTable.h"
#include "documents/MeasurementFile.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <ostream>

FakePageDevice::FakePageDevice() {
    setSheet(8.27, 11.69, 300, 300);
}

FakePageDevice::~FakePageDevice() {
    // A job may still be open here; its painter is ended while the picture it paints on exists.
    if (m_painter.isActive())
        m_painter.end();
}

void FakePageDevice::setSheet(double widthInches, double heightInches, int dpiX, int dpiY, int left,
                              int top, int right, int bottom) {
    sheet.pixelsPerInchX = dpiX;
    sheet.pixelsPerInchY = dpiY;
    // Fractions of a pixel are cut off, not rounded. 8.5 x 11 inches at 600 x 300 dpi gives 5100 x
    // 3300 pixels; with 50 pixels unprintable at left and right, 5000 remain printable across.
    sheet.physicalWidth = static_cast<int>(widthInches * dpiX);
    sheet.physicalHeight = static_cast<int>(heightInches * dpiY);
    sheet.offsetX = left;
    sheet.offsetY = top;
    sheet.printableWidth = sheet.physicalWidth - left - right;
    sheet.printableHeight = sheet.physicalHeight - top - bottom;
}

void FakePageDevice::startPage() {
    // The painter keeps a raw pointer to the picture, so each picture is allocated on its own and
    // stays put when the vector grows. Pages of later jobs are appended to those of earlier ones.
    pages.push_back(std::make_unique<ReferencePicture>(
        sheet.pixelsPerInchX, sheet.pixelsPerInchY, sheet.printableWidth, sheet.printableHeight));
    m_painter.begin(pages.back().get());
}

QPainter* FakePageDevice::beginDoc() {
    ++begins;
    // Runs before the failure check and before the first page is made, so the callback can still
    // set failBegin or change the sheet for this job. A refused start is counted in begins too.
    if (onBegin)
        onBegin();
    if (failBegin || m_painter.isActive())
        return nullptr;
    startPage();
    return &m_painter;
}

bool FakePageDevice::newPage() {
    ++newPages;
    // A painter can serve only one device at a time, so the old page is closed before the next
    // begins. The pointer handed out by beginDoc stays valid, but begin resets pen, font and
    // transform.
    m_painter.end();
    startPage();
    return true;
}

bool FakePageDevice::endDoc() {
    ++ends;
    // The painter is ended even when failure is to be reported, so a new job can start afterwards.
    m_painter.end();
    return !failEnd;
}

bool FakePageDevice::printDialog(QWidget* owner, int from, int to) {
    ++dialogs;
    return dialog ? dialog(owner, from, to) : true;
}

QList<TextOp> textsOf(const QStringList& lines) {
    // Reads x, y, pixel size, style and text: "T 100 -20 50 bi Hello world" gives 100, -20, 50,
    // "bi" and "Hello world". Only the last field may contain spaces; lines of another form are
    // skipped.
    static const QRegularExpression re(QStringLiteral("^T (-?\\d+) (-?\\d+) (\\d+) (\\S+) (.*)$"));
    QList<TextOp> out;
    for (const QString& l : lines) {
        const auto m = re.match(l);
        if (m.hasMatch())
            out << TextOp{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                          m.captured(4), m.captured(5)};
    }
    return out;
}

// The result points into the list passed in, so that list must outlive it and stay unchanged.
const TextOp* findText(const QList<TextOp>& texts, const QString& text) {
    for (const TextOp& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

const TStringList& DefaultMessages() {
    // Filled once, on the first call, and then shared by reference among all callers.
    static const TStringList table = [] {
        TStringList t;
        FillDefaultMessages(t);
        return t;
    }();
    return table;
}

QString FixturePath(const QString& name) {
    return QStringLiteral(ZQD_TEST_DATA_DIR "/print/") + name;
}

MeasurementDocument LoadFixture(const QString& name) {
    QFile file(FixturePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open fixture " << name.toStdString();
        return {};
    }
    MeasurementFile::ReadResult r = MeasurementFile::read(file.readAll());
    // A failed read is reported but does not stop the test; the document in the result is returned
    // either way.
    EXPECT_TRUE(r.ok) << name.toStdString() << ": " << r.error.toStdString();
    return r.document;
}

MeasurementDocument DocumentOfLines(const QStringList& lines) {
    MeasurementDocument doc;
    for (const QString& l : lines)
        doc.add(l);
    return doc;
}

namespace {

// The tool counts as successful only if it ends within 30 seconds, without crashing and with exit
// code 0. A program that cannot be started fails the wait as well.
QString runTool(const QString& program, const QStringList& arguments, bool* ok) {
    QProcess p;
    p.start(program, arguments);
    *ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << QString::fromUtf8(p.readAllStandardError()).toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

int PdfPageCount(const QString& path) {
    bool ok = false;
    const QString info = runTool(QStringLiteral("pdfinfo"), {path}, &ok);
    if (!ok)
        return -1;
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        // The colon keeps other lines such as "Page size:" out. The six characters of the label
        // are dropped and the padding trimmed, so "Pages:   3" gives 3.
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

QString PdfPageText(const QString& path, int page) {
    bool ok = false;
    // First and last page are the same number, which limits the output to one page; the final "-"
    // sends it to standard output, where runTool collects it.
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                    QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), path, QStringLiteral("-")},
                   &ok);
}

::testing::AssertionResult InOrder(const QString& text, const QStringList& parts) {
    qsizetype from = 0;
    for (const QString& part : parts) {
        const qsizetype at = text.indexOf(part, from);
        if (at < 0)
            return ::testing::AssertionFailure()
                   << "\"" << part.toStdString() << "\" not found after position " << from
                   << " in:\n"
                   << text.toStdString();
        // The search resumes behind the match, so parts cannot overlap and a repeated part must
        // occur twice: in "a b a", the parts "a", "a" are found at 0 and 4, but "b", "b" fails.
        from = at + part.size();
    }
    return ::testing::AssertionSuccess();
}

namespace {

// Writes down the texts and lines a painter draws on it, and draws nothing.
class TextRecorder : public QPaintDevice {
public:
    class Engine : public QPaintEngine {
    public:
        // Claiming all features makes QPainter pass primitives on untransformed rather than
        // emulate them, so the engine has to apply the transform itself.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        // The position is the start of the baseline; ascent and descent are added before mapping,
        // so they scale too. Under a translation by (10, 20) and a scale of 2, position (5, 30)
        // with ascent 12 and descent 3 gives left 20, baseline 80, top 56, bottom 86. The family
        // is that of the font actually matched, which may differ from the one requested.
        void drawTextItem(const QPointF& position, const QTextItem& item) override {
            DrawnText drawn;
            drawn.text = item.text();
            drawn.family = QFontInfo(item.font()).family();
            drawn.left = m_transform.map(position).x();
            drawn.baseline = m_transform.map(position).y();
            drawn.top = m_transform.map(QPointF(position.x(), position.y() - item.ascent())).y();
            drawn.bottom =
                m_transform.map(QPointF(position.x(), position.y() + item.descent())).y();
            texts << drawn;
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        using QPaintEngine::drawLines;
        using QPaintEngine::drawPoints;
        void drawLines(const QLineF* drawn, int count) override {
            for (int i = 0; i < count; ++i)
                lines << m_transform.map(drawn[i]);
        }
        void drawPoints(const QPointF* drawn, int count) override {
            for (int i = 0; i < count; ++i)
                lines << m_transform.map(QLineF(drawn[i], drawn[i]));
        }
        // A picture records a line as a polyline; shapes are left out (the
        // base class's polygons call each other).
        void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
            if (mode != PolylineMode)
                return;
            // Each neighbouring pair becomes one segment, so three points give two lines, and a
            // single point none.
            for (int i = 1; i < count; ++i)
                lines << m_transform.map(QLineF(points[i - 1], points[i]));
        }
        QList<DrawnText> texts;
        QList<QLineF> lines;

    private:
        QTransform m_transform;
    };

    QPaintEngine* paintEngine() const override { return &m_engine; }
    QList<DrawnText> texts() const { return m_engine.texts; }
    QList<QLineF> lines() const { return m_engine.lines; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmWidthMM:
        case PdmHeightMM:
            // The width in millimetres that 100000 pixels have at 96 dpi, 25.4 mm to the inch, in
            // whole numbers: 26458.
            return 100000 * 254 / 960;
        case PdmNumColors:
            return 1 << 24;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    // Mutable because paintEngine is const but must hand out an engine that can be written to.
    mutable Engine m_engine;
};

} // namespace

namespace {

// Plays the drawing on a fresh recorder and ends the painter before the results are read. The
// lists are returned by copy, so callers may let the recorder go at once.
template <typename Draw> std::unique_ptr<TextRecorder> recorded(Draw&& draw) {
    auto recorder = std::make_unique<TextRecorder>();
    QPainter painter(recorder.get());
    draw(painter);
    painter.end();
    return recorder;
}

} // namespace

QList<DrawnText> TextsDrawn(const PagePicture& page) {
    return recorded([&page](QPainter& p) { page.play(p); })->texts();
}

QList<DrawnText> TextsDrawn(const QPicture& sheet) {
    return recorded([&sheet](QPainter& p) { p.drawPicture(0, 0, sheet); })->texts();
}

QList<QLineF> LinesDrawn(const PagePicture& page) {
    return recorded([&page](QPainter& p) { page.play(p); })->lines();
}

QList<QLineF> LinesDrawn(const QPicture& sheet) {
    return recorded([&sheet](QPainter& p) { p.drawPicture(0, 0, sheet); })->lines();
}

QByteArray PictureBytes(const PagePicture& page) {
    QPicture picture;
    QPainter painter(&picture);
    page.play(painter);
    // The picture's data is complete only after the painter has ended; the bytes are then copied,
    // as the picture dies with this function.
    painter.end();
    return QByteArray(picture.data(), picture.size());
}

QList<DrawnText> TextsDrawn(QWidget& widget) {
    TextRecorder recorder;
    widget.render(&recorder);
    return recorder.texts();
}

// Compares beginnings, unlike findText: "Page 1" also finds "Page 10" if that was drawn earlier.
// The pointer is valid only as long as the list.
const DrawnText* FindDrawn(const QList<DrawnText>& texts, const QString& text) {
    for (const DrawnText& t : texts) {
        if (t.text.startsWith(text))
            return &t;
    }
    return nullptr;
}

bool chooseFile(QPrintDialog& dialog, const QString& path) {
    // The dialog completes its printer list when it is shown.
    dialog.show();
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!printers || !name)
        return false;
    const int entry = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
    if (entry < 0)
        return false;
    printers->setCurrentIndex(entry);
    // Set after the entry is selected, so the path stands even if the change of printer fills in a
    // name.
    name->setText(path);
    return true;
}

QStringList OfferedPageChoices(QPrintDialog& dialog) {
    dialog.show();
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        // Only a button still marked ">>" is clicked, and the copies field then serves as the sign
        // that the options are open.
        if (button->text().contains(QStringLiteral(">>")))
            button->click();
    }
    const auto* copies = dialog.findChild<QWidget*>(QStringLiteral("copies"));
    if (!copies || !copies->isVisible())
        ADD_FAILURE() << "the dialog's options did not open";
    QStringList offered;
    for (const char* name : {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit",
                             "printSelection", "printCurrentPage", "pageSetCombo"}) {
        const auto* choice = dialog.findChild<QWidget*>(QLatin1String(name));
        // A name the dialog does not have is passed over, and the rest keep the order of the
        // array. Visibility depends on the parents too, hence the dialog is shown and unfolded
        // first.
        if (choice && choice->isVisible() && choice->isEnabled())
            offered << QLatin1String(name);
    }
    return offered;
}

void PrintIntoFileWhenAsked(const QString& path) {
    // The path is captured by value because the handler runs after this function has returned.
    testenv::setDialogHandler([path](QDialog& d) {
        auto* dialog = dynamic_cast<QPrintDialog*>(&d);
        if (!dialog || !chooseFile(*dialog, path)) {
            ADD_FAILURE() << "no print dialog offering a file";
            return int(QDialog::Rejected);
        }
        dialog->accept();
        // Returns the dialog's own result, so a dialog that declines to accept is not reported as
        // confirmed.
        return dialog->result();
    });
}
