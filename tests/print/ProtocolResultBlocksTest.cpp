// Blocks 4 to 10 of the protocol, one at a time on a 600 dpi canvas: what
// each prints of a document, in which style and where.

#include "PrintTestSupport.h"

#include "core/LineBreaks.h"
#include "core/MessageTable.h"
#include "core/Myutils.h"
#include "core/Tlanguage.h"
#include "print/ProtocolPrinter.h"
#include "print/Tprintpreview.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The corners come in the order left, top, right, bottom. Left and top are not zero, so a layout
// that forgets the page's offset gives other numbers than the tests expect.
const WinRect kPage{590, 590, 4371, 6425};

QString msg(const char* key) {
    return MessageText(DefaultMessages(), QLatin1String(key));
}

// One block laid out on an A4 page at 600 dpi, measured first and then
// drawn from the page's top.
struct Block {
    // The distance the block moved the top of its rectangle down, which is 0 for a block that
    // prints nothing.
    int height = 0;
    QList<TextOp> texts;
    QStringList lines;

    // The block runs twice on one canvas, once to measure and once to draw, and both runs must
    // move the rectangle's top by the same amount. Only plain results are kept, so a caller may
    // pass a temporary document: it lives until the constructor has returned.
    Block(int n, const MeasurementDocument& doc) {
        Canvas600 c;
        ProtocolPrinter printer(DefaultMessages());
        printer.setDocument(&doc);
        // The probe starts at 0, so its top after the measuring run is the block's height. The
        // drawing run starts at kPage.top, which has to be subtracted first.
        WinRect probe{kPage.left, 0, kPage.right, kPage.bottom};
        int block = n;
        printer.PrintBlock(c.canvas, block, probe, false);
        EXPECT_TRUE(c.list.lines().isEmpty()) << "measuring draws nothing";
        WinRect r = kPage;
        printer.PrintBlock(c.canvas, block, r, true);
        height = r.top - kPage.top;
        EXPECT_EQ(height, probe.top) << "measured as drawn";
        // PrintBlock changes size and style while it draws and must put them back, or the next
        // block on the same canvas would inherit them.
        const CanvasFont& f = c.canvas.font();
        EXPECT_TRUE(f.size == 8 && !f.bold && !f.italic && !f.underline && !f.strikeOut)
            << "the font as it was";
        lines = c.list.lines();
        texts = textsOf(lines);
    }
    // The texts in drawing order, without blank lines; a dotted filler
    // reads "...".
    QStringList strings() const {
        // The match covers the whole text and takes dots in groups of three: six dots count as a
        // filler, four dots or dots next to a word do not. The number of dots depends on the room
        // to fill, so tests compare the short form.
        static const QRegularExpression dots(QStringLiteral("^(\\.\\.\\.)+$"));
        QStringList out;
        for (const TextOp& t : texts)
            if (!t.text.trimmed().isEmpty())
                out << (dots.match(t.text).hasMatch() ? QStringLiteral("...") : t.text);
        return out;
    }
    // A missing text records a failure with the whole drawing in its message and yields an empty
    // TextOp, so the test goes on without a null pointer. Where a text is expected to be absent,
    // call findText instead, because this method would fail the test.
    const TextOp& text(const QString& s) const {
        const TextOp* t = findText(texts, s);
        static const TextOp none{};
        EXPECT_NE(t, nullptr) << s.toStdString() << " in\n" << lines.join('\n').toStdString();
        return t ? *t : none;
    }
};

// Puts the section header and TYPE=8 before the given lines, so a case lists just the keys it is
// about. An empty list still gives a document with its section.
MeasurementDocument docOf(const QStringList& lines) {
    return DocumentOfLines(QStringList{"[DATA]", "TYPE=8"} + lines);
}

// Widths and heights in the canvas's base font.
struct Metrics {
    // A canvas of its own, so measuring an expected width leaves the canvas of the tested block
    // alone.
    Canvas600 c;
    // Bold is switched off again after each measurement, so it need not be reset by the caller.
    // Italic is left as it is: a test that wants italic widths sets it on the canvas before the
    // call and clears it afterwards.
    int width(const QString& s, bool bold = false) {
        c.canvas.setBold(bold);
        const int w = c.canvas.textWidth(s);
        c.canvas.setBold(false);
        return w;
    }
    int height() { return c.canvas.textHeight(); }
    // An eighth of the line height in whole pixels, rounded down. The expected positions below are
    // built from this step, so they must round the same way.
    int gap() { return c.canvas.textHeight() / 8; }
};

} // namespace

// --- block 4 -----------------------------------------------------------------------

TEST(ProtocolObdTest, TheRowsAndTheSensorLineComeWithTheirValues) {
    struct Case {
        QStringList lines;
        QStringList printed;
    };
    const QString modules = msg("ECMCOUNT") + ':';
    const QString module = msg("MODULE") + ':';
    // A blank value drops its row, but a blank ECM2 between two filled ones stays as an empty
    // entry: "10, , 18". ECMCOUNT=12 with nine modules present prints eight. MODULE stands in only
    // when ECMCOUNT is absent; a count of 0 or x prints nothing even with MODULE=11. Sensor
    // locations behave differently: a blank one is skipped, and number 9 is ignored when the count
    // is 3.
    const Case cases[] = {
        {{}, {}},
        {{"STANDARD=   ", "STATUS=\t"}, {}},
        {{"STANDARD= EOBD ", "ECMCOUNT=3", "ECM1=10", "ECM2= ", "ECM3=18", "STATUS=ISO\t"},
         {"Standard komunikacji OBDII:", "EOBD", modules, "10, , 18",
          "Status/norma OBDII:", "ISO"}},
        {{"ECMCOUNT=12", "ECM1=A1", "ECM2=A2", "ECM3=A3", "ECM4=A4", "ECM5=A5", "ECM6=A6",
          "ECM7=A7", "ECM8=A8", "ECM9=A9", "MODULE=11"},
         {modules, "A1, A2, A3, A4, A5, A6, A7, A8"}},
        {{"ECMCOUNT=1", "ECM1= 7E8 ", "ECM2=7E9"}, {module, "7E8"}},
        {{"ECMCOUNT=0", "MODULE=11"}, {}},
        {{"ECMCOUNT=x", "MODULE=11"}, {}},
        {{"MODULE= 11 "}, {module, "11"}},
        {{"O2SCOUNT=", "O2SLOCATION1=B1S1"}, {}},
        {{"O2SCOUNT= 3", "O2SLOCATION1=B1S1", "O2SLOCATION2= ", "O2SLOCATION3=B2S1",
          "O2SLOCATION9=B9S9"},
         {"Ilość czujników tlenu:", "3", "Lokalizacja czujników:", "B1S1 : B2S1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines.join('|').toStdString());
        const Block b(4, docOf(k.lines));
        EXPECT_EQ(b.strings(), k.printed);
        EXPECT_EQ(b.height == 0, k.printed.isEmpty()) << "nothing to print takes no space";
        // Labels, recognised by their closing colon, and single spaces are regular; whatever else
        // the block prints is bold.
        for (const TextOp& t : b.texts)
            EXPECT_EQ(t.style, t.text.endsWith(':') || t.text == " " ? "-" : "b")
                << t.text.toStdString();
    }

    // The values of all rows start at one edge, right of the widest label.
    Metrics m;
    const Block b(4, LoadFixture("pass.zqd"));
    const int sp = m.width(": |");
    const int left = kPage.left + m.c.canvas.textHeight("Ój") / 8;
    // The edge is set by the widest of the four rows. The sensor row also holds its count in front
    // of the edge, so the bold "2" is added to its width, and the label of the locations then
    // starts at the edge like the other rows' values.
    const int values = left + std::max({m.width(msg("STANDARD")) + sp,
                                        m.width(msg("ECMCOUNT")) + sp, m.width(msg("STATUS")) + sp,
                                        m.width(msg("O2SCOUNT")) + sp + m.width("2", true)});
    for (const char* value : {"ISO 15765-4 CAN", "7E8, 7E9", "EOBD"})
        EXPECT_EQ(b.text(value).x, values) << value;
    EXPECT_EQ(b.text("2").x, left + m.width(msg("O2SCOUNT")) + sp) << "the count";
    EXPECT_EQ(b.text("Lokalizacja czujników:").x, values);
}

TEST(ProtocolObdTest, TheMonitorTableStrikesOutWhatTheVehicleDoesNotHave) {
    // The two strings are read by position. SUPPMON 1111 followed by zeros gives the vehicle the
    // first four monitors, and CMPLMON 1010 makes them Tak, Nie, Tak, Nie. The other seven are
    // struck out and show "-" whatever CMPLMON says.
    const Block b(4, docOf({"SUPPMON=11110000000", "CMPLMON=10100000000", "MONSTATUS=1"}));
    Metrics m;
    const int g = m.gap();
    const TextOp& heading = b.text("Monitory pokładowe:");
    EXPECT_EQ(heading.style, "bu");
    const TextOp& verdict = b.text("TAK");
    EXPECT_EQ(verdict.style, "b");
    // The verdict is drawn bold but placed by its regular width, two gaps from the right edge.
    // Measuring it in bold here would move the expected position to the left.
    EXPECT_EQ(verdict.x + m.width("TAK") + 2 * g, kPage.right) << "by its regular width";
    EXPECT_EQ(b.text("Wszystkie testy systemowe wykonane:").x +
                  m.width("Wszystkie testy systemowe wykonane:") + m.width(": |"),
              verdict.x);

    const QStringList names = {"MIS", "FUEL", "CC",  "CAT",  "HCAT", "EVAP",
                               "AIR", "AC",   "O2S", "HO2S", "EGR"};
    QList<TextOp> row1;
    QList<TextOp> row2;
    // Sorts the drawn texts into the two table rows. A monitor's name belongs to the first; what
    // lies below the heading and is neither a space nor the "Wszystkie" label belongs to the
    // second. The verdict stays out because it is not below the heading.
    for (const TextOp& t : b.texts) {
        if (names.contains(t.text))
            row1 << t;
        else if (t.y > heading.y && t.text != " " && !t.text.startsWith("Wszystkie"))
            row2 << t;
    }
    ASSERT_EQ(row1.size(), 11);
    // Eleven cells and the row's own label, which is taken off next so that index i means the same
    // monitor in both rows.
    ASSERT_EQ(row2.size(), 12);
    EXPECT_EQ(row2.takeFirst().text, "Zakończone");
    // Columns have the fixed width of "WWWW|" and begin after the row label. Monitor i is centred
    // in the column that starts at x0 + i * cw. The shift rounds an odd remainder down, also when
    // a name is wider than its column and the remainder is negative.
    const int cw = m.width("WWWW|");
    const int x0 = kPage.left + g + m.width("Zakończone") + m.width(": |");
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(row1[i].text, names[i]);
        EXPECT_EQ(row1[i].style, i < 4 ? "-" : "s");
        // Both rows centred in the column.
        EXPECT_EQ(row1[i].x, x0 + i * cw + ((cw - m.width(names[i])) >> 1));
        EXPECT_EQ(row2[i].x, x0 + i * cw + ((cw - m.width(row2[i].text)) >> 1));
        EXPECT_EQ(row2[i].y - row1[i].y, m.height() + g);
    }
    QStringList second;
    for (const TextOp& t : row2)
        second << t.text;
    EXPECT_EQ(second, QStringList({"Tak", "Nie", "Tak", "Nie", "-", "-", "-", "-", "-", "-", "-"}));

    // Ten characters: the heading, the line and a blank line, no table.
    const Block short_(4, docOf({"SUPPMON=1111111111", "CMPLMON=11111111111", "MONSTATUS=5"}));
    EXPECT_EQ(short_.strings(),
              QStringList({"Monitory pokładowe:", "5", "Wszystkie testy systemowe wykonane:"}));
    // One of the monitor keys is enough for the heading, but without MONSTATUS there is no line
    // for the system tests, and without SUPPMON there is no table.
    const Block onlyCompleted(4, docOf({"CMPLMON=1"}));
    EXPECT_EQ(onlyCompleted.strings(), QStringList({"Monitory pokładowe:"}));
}

// --- block 5 -----------------------------------------------------------------------

TEST(ProtocolOxygenSensors, TestProblemsDecideTheNoticeAndItsReasons) {
    struct Case {
        const char* value; // null: no key
        bool shown;
        QStringList reasons;
    };
    const QString r1 = msg("TESTPROBLEMS1");
    const QString r4 = msg("TESTPROBLEMS4");
    const QString r8 = msg("TESTPROBLEMS8");
    const QString r128 = msg("TESTPROBLEMS128");
    // The value is a sum of flags: 13 is 8 + 4 + 1 and gives three reasons, 48 is 32 + 16 and
    // gives two. Flag 128 pushes the others out, so 129 and -1 give that one alone. 64 shows the
    // notice without a reason, while 2 and 0 show nothing. A value that is not a plainly written
    // number, such as "08", "+8" or an empty one, becomes the reason itself.
    const Case cases[] = {
        {nullptr, false, {}},
        {"13", true, {r1, r4, r8}},
        {" 1 ", true, {r1}},
        {"129", true, {r128}},
        {"-1", true, {r128}},
        {"64", true, {}},
        {"2", false, {}},
        {"0", false, {}},
        {"08", true, {"08"}},
        {"+8", true, {"+8"}},
        {"abc", true, {"abc"}},
        {"", true, {""}},
        {"48", true, {msg("TESTPROBLEMS16"), msg("TESTPROBLEMS32")}},
    };
    ProtocolPrinter printer(DefaultMessages());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value ? k.value : "<none>");
        // A null value leaves the key out altogether, which is not the same as an empty value: the
        // first hides the notice, the second shows it.
        const MeasurementDocument doc =
            docOf(k.value ? QStringList{QStringLiteral("TESTPROBLEMS=") + k.value} : QStringList{});
        printer.setDocument(&doc);
        const ProtocolPrinter::TestProblems p = printer.OxygenTestProblems();
        EXPECT_EQ(p.shown, k.shown);
        EXPECT_EQ(p.reasons, k.reasons);
    }
}

// The sensor lines alone would fill the table with a temperature row and a sensor row. With
// TESTPROBLEMS set, neither may appear, while the title and the verdict above them stay.
TEST(ProtocolOxygenSensors, TheNoticeNumbersTwoOrMoreReasonsAndTakesTheTablesPlace) {
    const QStringList sensor = {"O2SCOUNT=1", "ENGINETEMPSMP=90", "O2SSTATUS1=1"};
    const Block three(5, docOf(sensor + QStringList{"TESTPROBLEMS=13", "O2STESTSTATUS=1"}));
    const QString notice = msg("SEKCJA5G");
    EXPECT_EQ(three.strings(),
              QStringList({"Kontrola sygnału czujników tlenu:", "POZYTYWNY",
                           "Wynik testu czujników tlenu", notice, "1. " + msg("TESTPROBLEMS1"),
                           "2. " + msg("TESTPROBLEMS4"), "3. " + msg("TESTPROBLEMS8")}));
    const TextOp& n = three.text(notice);
    EXPECT_EQ(n.style, "i");
    const TextOp& first = three.text("1. " + msg("TESTPROBLEMS1"));
    EXPECT_EQ(three.text("3. " + msg("TESTPROBLEMS8")).x, first.x) << "one left edge";
    EXPECT_EQ(first.style, "i");

    // The first three texts are the title, the verdict and the verdict's label, so mid(3) leaves
    // the notice and its reasons. A single reason carries no number.
    const Block one(5, docOf(sensor + QStringList{"TESTPROBLEMS=1"}));
    EXPECT_EQ(one.strings().mid(3), QStringList({notice, msg("TESTPROBLEMS1")}));
    const Block none(5, docOf(sensor + QStringList{"TESTPROBLEMS=64"}));
    EXPECT_EQ(none.strings().mid(3), QStringList({notice}));
}

// The value must be exactly "1". A leading space makes the verdict negative, although many other
// values of the document are trimmed before use, and so does a missing key. TYPE=8 merely repeats
// a line docOf adds, which makes it the case without the key.
TEST(ProtocolOxygenSensors, TheVerdictIsPositiveOnlyForOne) {
    Metrics m;
    const int g = m.gap();
    struct Case {
        const char* line;
        const char* verdict;
    };
    for (const Case& k : {Case{"TYPE=8", "NEGATYWNY"}, Case{"O2STESTSTATUS= 1", "NEGATYWNY"},
                          Case{"O2STESTSTATUS=1", "POZYTYWNY"}}) {
        const Block b(5, docOf({k.line}));
        EXPECT_EQ(b.strings(), QStringList({"Kontrola sygnału czujników tlenu:", k.verdict,
                                            "Wynik testu czujników tlenu"}));
        const TextOp& v = b.text(k.verdict);
        EXPECT_EQ(v.style, "b");
        // Unlike the verdict of the monitor table, this one is placed by its bold width and one
        // gap from the right edge. The label then ends the width of ": |" before it.
        EXPECT_EQ(v.x + m.width(k.verdict, true), kPage.right - g);
        EXPECT_EQ(b.text("Kontrola sygnału czujników tlenu:").style, "bu");
        EXPECT_EQ(b.text("Wynik testu czujników tlenu").x + m.width("Wynik testu czujników tlenu") +
                      m.width(": |"),
                  v.x);
    }
}

TEST(ProtocolOxygenSensors, TheRowsOfTheTable) {
    // The expected figures have a decimal comma, so the regional format must be set before the
    // rows are built.
    Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
    using Rows = std::vector<QStringList>;
    const QString temp = msg("ENGINETEMP");
    const QString rpm = msg("O2SRPM");
    const QString in = "wartość w przedziale";
    const QString out = "wartość poza przedziałem";
    // A row has six cells: label, sensor type, lower limit, upper limit, measured value, result.
    // The legend is wanted as soon as a row has something in its type cell.
    struct Case {
        QStringList lines;
        Rows rows;
        bool legend;
    };
    // Without O2SCOUNT there are no rows, not even the temperature. Codes that are not known are
    // printed as they stand: status 7, unit [7], type 5. Numbers are shortened and localised, so
    // 0,980000019073486 becomes 0,98, and text such as abc passes through. In the TAB case the
    // extra cell pushes the row to seven, and the result at its end is the one cut off.
    const Case cases[] = {
        {{"ENGINETEMPNOM=80", "ENGINETEMPSMP=86", "O2SSTATUS1=1"}, {}, false},
        {{"O2SCOUNT=1", "ENGINETEMPNOM= 80 ", "ENGINETEMPSMP=86 ", "ENGINETEMPSTATUS=1"},
         {{temp, "", "min.: 80", "", "86", in}},
         false},
        {{"O2SCOUNT=1", "ENGINETEMPNOM=80", "ENGINETEMPSMP=20", "ENGINETEMPSTATUS= 3"},
         {{temp, "", "", "", "", "brak informacji o ECT"}},
         false},
        {{"O2SCOUNT=1", "ENGINETEMPSMP=20", "ENGINETEMPSTATUS=7"},
         {{temp, "", "", "", "20", "7"}},
         false},
        // A continuous sensor, passed; numbers in the regional format.
        {{"O2SCOUNT=1", "O2SSTAT1=1", "O2SLOCATION1=B1S1", "O2SUNITS1=3", "O2SCONTINOUS1=1",
          "O2SRPMLOW1=2400", "O2SRPMHIGH1=2800", "O2SRPMAVG1=2530.44", "O2SRPMSTATUS1=1",
          "O2SMIN1=0,980000019073486", "O2SMAX1=1.02", "O2SAVG1=abc", "O2SSTATUS1=1"},
         {{rpm, "", "min.: 2400", "max.: 2800", "2530,44", in},
          {"Sygnał czujnika B1S1 [lambda]", "SP", "min.: 0,98", "max.: 1,02", "abc", in}},
         true},
        // Not done: no speed row, no values.
        {{"O2SCOUNT=1", "O2SSTAT1= 0", "O2SRPMLOW1=0", "O2SMIN1=0", "O2SMAX1=0", "O2SAVG1=0",
          "O2SSTATUS1=0", "O2SUNITS1=2"},
         {{"Sygnał czujnika [V]", "", "", "", "", "test nie wykonany"}},
         false},
        // Aborted: the speed row stays.
        {{"O2SCOUNT=1", "O2SSTAT1=3", "O2SRPMAVG1=2500", "O2SMIN1=1", "O2SSTATUS1=1"},
         {{rpm, "", "", "", "2500", ""}, {"Sygnał czujnika", "", "", "", "", "test przerwany"}},
         false},
        // Two-state with the engine speed out of range.
        {{"O2SCOUNT=1", "O2SSTAT1=1", "O2SCONTINOUS1=0", "O2SRPMSTATUS1=0", "O2SMIN1=0.1",
          "O2SMAX1=0.8", "O2SAVG1=0.45", "O2SSTATUS1=1"},
         {{rpm, "", "", "", "", out},
          {"Sygnał czujnika", "DS", "min.: 0,1", "max.: -", "-", "test przerwany"}},
         true},
        // Sensors the test left out: a row only for a location whose fourth
        // character is 1.
        {{"O2SCOUNT=3", "O2SLOCATION1= B1S1", "O2SUNITS1=0", "O2SCONTINOUS1=0", "O2SLOCATION2=B1S2",
          "O2SLOCATION3=B1S"},
         {{"Sygnał czujnika B1S1 [V]", "DS", "", "", "", "test nie wykonany"}},
         true},
        // Units, and a gap in the numbering that leaves no empty row.
        {{"O2SCOUNT=2", "O2SUNITS1=7", "O2SSTATUS1=1", "O2SSTATUS3=0", "O2SCONTINOUS3=5"},
         {{"Sygnał czujnika [7]", "", "", "", "", in}, {"Sygnał czujnika", "5", "", "", "", out}},
         true},
        // A TAB in a value starts a new cell; six cells are kept.
        {{"O2SCOUNT=1", "O2SLOCATION1=B1\tS1", "O2SSTATUS1=1"},
         {{"Sygnał czujnika B1", "S1", "", "", "", ""}},
         true},
    };
    ProtocolPrinter printer(DefaultMessages());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines.join('|').toStdString());
        // The printer is handed the address of this document, so it has to live until the rows
        // have been read. The next round sets a new one before it asks again.
        const MeasurementDocument doc = docOf(k.lines);
        printer.setDocument(&doc);
        const ProtocolPrinter::SensorTable table = printer.OxygenSensorRows();
        EXPECT_EQ(table.rows, k.rows);
        EXPECT_EQ(table.legend, k.legend);
    }
}

TEST(ProtocolOxygenSensors, TheTableHasItsHeaderItsColumnsAndTheLegend) {
    Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
    Metrics m;
    const QString limits = msg("SEKCJA5D");
    const QString measured = msg("SEKCJA5E");
    const QString result = msg("SEKCJA5F");

    // Only the count: no rows and no header.
    EXPECT_EQ(Block(5, docOf({"O2SCOUNT=1"})).strings().size(), 3);

    // Narrow limits: their three columns grow to the header over them.
    const Block narrow(5, docOf({"O2SCOUNT=1", "ENGINETEMPSTATUS=2"}));
    // Status 2 has neither limits nor a measured value, so nothing but the header can give the
    // columns between label and result their width.
    EXPECT_EQ(narrow.strings().mid(3), QStringList({limits, measured, result, msg("ENGINETEMP"),
                                                    "test nie został przeprowadzony"}));
    const TextOp& h1 = narrow.text(limits);
    const TextOp& h2 = narrow.text(measured);
    const TextOp& h3 = narrow.text(result);
    EXPECT_EQ(h1.style + h2.style + h3.style, "bbb");
    EXPECT_EQ(h1.y, h2.y);
    // The limits' header spans three columns that are empty here. Together they must be at least
    // as wide as the bold header with a space on either side, or it would run into the next one.
    EXPECT_GE(h2.x - h1.x, m.width(" " + limits + " ", true));
    // The first column is as wide as its label with a space on either side, and one pixel more.
    EXPECT_EQ(h1.x, kPage.left + m.gap() + m.width(" " + msg("ENGINETEMP") + " ") + 1);
    // The result centred under its header.
    const TextOp& cell = narrow.text("test nie został przeprowadzony");
    // The two centres may differ by 1, because each width is halved in whole pixels and the cell
    // is regular while its header is bold.
    EXPECT_LE(std::abs((cell.x + m.width(cell.text) / 2) - (h3.x + m.width(result, true) / 2)), 1);
    EXPECT_EQ(cell.y - h1.y, m.height() + m.gap());
    EXPECT_EQ(narrow.text(msg("ENGINETEMP")).x, kPage.left + m.gap());
    EXPECT_EQ(findText(narrow.texts, "Rodzaj czujnika: DS - dwustanowy (przełączany), SP - "
                                     "ciągły (szerokopasmowy)"),
              nullptr)
        << "no sensor type, no legend";

    // A sensor type: the legend in small italics below the table.
    const Block typed(5, LoadFixture("oxygen.zqd"));
    const TextOp& legend =
        typed.text("Rodzaj czujnika: DS - dwustanowy (przełączany), SP - ciągły (szerokopasmowy)");
    EXPECT_EQ(legend.style, "i");
    EXPECT_EQ(legend.px, 50);
    EXPECT_GT(legend.y, typed.text("Sygnał czujnika B3S1 [V]").y);
    // The rows of the fixture, in order, each on its own line.
    int last = 0;
    for (const char* label :
         {"Temperatura silnika [°C]", "Sygnał czujnika B1S1 [lambda]", "Sygnał czujnika B1S2 [V]",
          "Sygnał czujnika B2S1 [V]", "Sygnał czujnika B2S2 [mA]", "Sygnał czujnika B3S1 [V]"}) {
        EXPECT_GT(typed.text(label).y, last) << label;
        last = typed.text(label).y;
    }
}

// --- block 6 -----------------------------------------------------------------------

TEST(ProtocolFaultMemory, TheAnswerTheCountAndTheNotices) {
    // Each code line holds module, code and description, separated by tabs. Some cases drop the
    // first entry with mid(1) to give a count of their own.
    const QStringList three = {"STOREDCOUNT=3", "STORED1=7Eh\tP0300\tA", "STORED2=10\tP0171\tB",
                               "STORED3=18\tP0420\tC"};
    const QString notRead = msg("SEKCJA6G");
    const QString none = msg("SEKCJA6F");
    const QString title = "Pamięć usterek:";
    const QString asked = msg("SEKCJA6A0");
    const QString counted = msg("SEKCJA6B");
    struct Case {
        QStringList lines;
        QStringList printed;
    };
    // DTCMILSTATUS goes before MILSTATUS: with 2 the memory counts as not read, although MILSTATUS
    // is 1 and three codes are present. A count of 2 hides the third code. An unreadable count
    // prints as 0, and the answer is then NIE even with MILSTATUS=1. A count of -3 is printed as
    // it is, with neither codes nor the notice for an empty memory.
    const Case cases[] = {
        {QStringList{"MILSTATUS=1"} + three,
         {title, "TAK", asked, counted, "3", "7Eh", "P0300", "A", "10", "P0171", "B", "18", "P0420",
          "C"}},
        {QStringList{"MILSTATUS=0"} + three,
         {title, "NIE", asked, counted, "3", "7Eh", "P0300", "A", "10", "P0171", "B", "18", "P0420",
          "C"}},
        {QStringList{"DTCMILSTATUS=0", "STOREDCOUNT=2"} + three.mid(1),
         {title, "NIE", asked, counted, "2", "7Eh", "P0300", "A", "10", "P0171", "B"}},
        {QStringList{"DTCMILSTATUS=2", "MILSTATUS=1"} + three, {title, notRead}},
        {{}, {title, "NIE", asked, counted, "0", none}},
        {{"STOREDCOUNT=0", "STORED1=7Eh\tP0300\tA"}, {title, "NIE", asked, counted, "0", none}},
        {{"MILSTATUS=1", "STOREDCOUNT=x", "STORED1=7Eh\tP0300\tA"},
         {title, "NIE", asked, counted, "0", none}},
        {{"STOREDCOUNT=-3", "STORED1=7Eh\tP0300\tA"}, {title, "NIE", asked, counted, "-3"}},
        {{"DTCMILSTATUS=1", "STOREDCOUNT=1", "STORED1=Opis\tbez kodu"},
         {title, "TAK", asked, counted, "1", "Opis", "bez kodu"}},
    };
    Metrics m;
    const int g = m.gap();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines.join('|').toStdString());
        const Block b(6, docOf(k.lines));
        EXPECT_EQ(b.strings(), k.printed);
        EXPECT_EQ(b.text(title).style, "bu");
        for (const QString& notice : {notRead, none}) {
            if (!k.printed.contains(notice))
                continue;
            const TextOp& t = b.text(notice);
            EXPECT_EQ(t.style, "i");
            // Centred between the insets.
            EXPECT_EQ(t.x, kPage.left + g + (kPage.width() - 2 * g - m.width(notice)) / 2);
        }
        // When the memory was not read, the second text is the notice and the list ends there. The
        // check keeps the lookups of the answer and of the count at index 4 away from such a case.
        if (k.printed.size() > 1 && k.printed[1] != notRead) {
            const TextOp& answer = b.text(k.printed[1]);
            EXPECT_EQ(answer.style, "b");
            EXPECT_EQ(answer.x + m.width(answer.text, true), kPage.right - g);
            EXPECT_EQ(answer.y, b.text(title).y) << "on the title's line";
            EXPECT_EQ(b.text(counted).x, kPage.left + 2 * g);
            // The count follows its label directly, at the width of the label and one space.
            EXPECT_EQ(b.text(k.printed[4]).x, kPage.left + 2 * g + m.width(counted + " "));
        }
    }
}

// StoredCodes goes by the numbers in the keys, not by the order of the lines, and takes numbers
// from 1 up to the count. The count is only an upper bound: a missing or empty code is skipped and
// does not end the list.
TEST(ProtocolFaultMemory, AStoredCountNeverOutrunsTheCodesPresent) {
    ProtocolPrinter printer(DefaultMessages());
    struct Case {
        QStringList lines;
        int count;
        QStringList codes;
    };
    // In the third case the count is 4. STORED2 is empty, stored3 is found despite its small
    // letters, STORED04 does not stand for number 4, STORED5 lies beyond the count, and the second
    // STORED1 loses to the first. That leaves a and c.
    const Case cases[] = {
        {{"STORED1=a", "STORED2=b", "STORED3=c"}, 2147483647, {"a", "b", "c"}},
        {{"STORED1=a", "STORED3=c"}, 3, {"a", "c"}},
        {{"STORED1=a", "STORED2=", "stored3=c", "STORED04=d", "STORED5=e", "STORED1=x"},
         4,
         {"a", "c"}},
        {{"STORED2=b", "STORED1=a", "STOREDX=z", "STORED=y"}, 2, {"a", "b"}},
        {{"STORED1=a"}, 0, {}},
        {{"STORED1=a"}, -1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines.join('|').toStdString());
        const MeasurementDocument doc = docOf(k.lines);
        printer.setDocument(&doc);
        EXPECT_EQ(printer.StoredCodes(k.count), k.codes);
    }

    // A count beyond every line of the file is read in a moment.
    QStringList many = {"STOREDCOUNT=2147483647"};
    // Writes five codes more than the cap, so that the cut can be seen. Code i carries the number
    // i in its text.
    for (int i = 1; i <= ProtocolPrinter::kMaxStoredCodes + 5; ++i)
        many << QStringLiteral("STORED%1=7E8\tP%2\tOpis").arg(i).arg(i);
    const MeasurementDocument doc = docOf(many);
    printer.setDocument(&doc);
    const QStringList codes = printer.StoredCodes(2147483647);
    // This must stop the test on a wrong size, since last() needs a list that is not empty. The
    // text expected from it ties the cap to 1000, so a change of kMaxStoredCodes has to change
    // P1000 as well.
    ASSERT_EQ(codes.size(), ProtocolPrinter::kMaxStoredCodes) << "at most the cap";
    EXPECT_EQ(codes.last(), QStringLiteral("7E8\tP1000\tOpis"));

    // A missing code leaves no gap: the rows follow one another.
    const Block b(6, docOf({"STOREDCOUNT=3", "STORED1=7E8\tP0001\tA", "STORED3=7E8\tP0003\tC"}));
    Metrics m;
    EXPECT_EQ(b.text("P0003").y - b.text("P0001").y, m.height() + m.gap());
}

TEST(ProtocolFaultMemory, ACodeLineSplitsAtItsTabs) {
    struct Case {
        QString line, module, code, description;
    };
    // The number of tabs decides. Without one, the whole line is the description. With one, the
    // first part is the module and the rest the description, so P0300 in "7Eh" TAB "P0300" is not
    // taken for a code. With two or more, only the first two split, and later tabs stay inside the
    // description.
    const Case cases[] = {
        {"7Eh\tP0300\tOpis usterki", "7Eh", "P0300", "Opis usterki"},
        {"Opis bez tabulatora", "", "", "Opis bez tabulatora"},
        {"\tP0300\tOpis", "", "P0300", "Opis"},
        {"7Eh\tP0300", "7Eh", "", "P0300"},
        {"7Eh\t\t", "7Eh", "", ""},
        {"a\tb\tc\td", "a", "b", "c\td"},
    };
    for (const Case& k : cases) {
        const ProtocolPrinter::CodeLine c = ProtocolPrinter::SplitCodeLine(k.line);
        EXPECT_EQ(c.module, k.module) << k.line.toStdString();
        EXPECT_EQ(c.code, k.code) << k.line.toStdString();
        EXPECT_EQ(c.description, k.description) << k.line.toStdString();
    }
}

TEST(ProtocolFaultMemory, ALongDescriptionWrapsInItsColumnAndOnlyItsRowGrows) {
    // 120 words are far more than one line of the column holds, which forces the wrap. Each of
    // them starts alike, so the pieces can be told from the other texts by their beginning.
    const QString words = QStringLiteral("słowo ").repeated(120).trimmed();
    const Block b(6, docOf({"STOREDCOUNT=2", "STORED1=7Eh\tP0300\t" + words,
                            "STORED2=10\tP0171\tKrótki opis"}));
    Metrics m;
    const int g = m.gap();
    const TextOp& module = b.text("7Eh");
    const TextOp& code = b.text("P0300");
    EXPECT_EQ(module.style + code.style, "bb");
    // The columns follow from one another: the module is indented by "WW", the code stands four
    // bold W after it and the description six bold W after the code. None of it depends on the
    // codes printed, so rows line up.
    EXPECT_EQ(module.x, kPage.left + g + m.width("WW"));
    EXPECT_EQ(code.x, module.x + m.width("WWWW", true));
    const int descriptionLeft = code.x + m.width("WWWWWW", true);
    // The right margin of the description mirrors the indent of the module on the left.
    const int descriptionRight = kPage.right - (module.x - kPage.left);
    QList<TextOp> lines;
    for (const TextOp& t : b.texts)
        if (t.text.startsWith(QStringLiteral("słowo")))
            lines << t;
    // Stops the test before first() is used on an empty list, and makes sure that the description
    // really wrapped.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first().y, module.y) << "module and code on the first line";
    for (const TextOp& t : lines) {
        EXPECT_EQ(t.x, descriptionLeft);
        EXPECT_EQ(t.style, "-");
        EXPECT_LE(t.x + m.width(t.text), descriptionRight);
    }
    // The next row starts below the last wrapped line. Three lines would move it by three text
    // heights and one gap, as the gap is added per row and not per line.
    EXPECT_EQ(b.text("P0171").y, module.y + int(lines.size()) * m.height() + g);
}

// --- block 7 -----------------------------------------------------------------------

TEST(ProtocolMilCheck, WhenTheBlockShowsAndWhatItsRowsSay) {
    const QString l3 = msg("MANUAL3");
    const QString l2 = msg("MANUAL2");
    const QString lm = msg("MILSTATUS");
    struct Case {
        QStringList lines;
        QStringList rows; // after the title and the verdict; empty: no block
    };
    // The block needs MILSTATUS, and neither 3 nor x will do. With 2 it also needs a manual answer
    // other than EMPTY. Both answers EMPTY remove both manual rows, whereas a single EMPTY beside
    // a real answer prints that no test was made. A missing answer becomes a dotted filler, and an
    // unknown one is printed trimmed.
    const Case cases[] = {
        {{"MANUAL2=OK", "MANUAL3=OK"}, {}},
        {{"MILSTATUS=3", "MANUAL2=OK"}, {}},
        {{"MILSTATUS=x", "MANUAL2=OK"}, {}},
        {{"MILSTATUS=2"}, {}},
        {{"MILSTATUS=2", "MANUAL2=EMPTY", "MANUAL3=EMPTY"}, {}},
        {{"MILSTATUS=2", "MANUAL3=EMPTY"}, {}},
        {{"MILSTATUS=2", "MANUAL2=OK"}, {l3, "#", "...", l2, "#", "WYŁĄCZONA", lm, "NIEDOSTĘPNY"}},
        {{"MILSTATUS=1", "MANUAL2=EMPTY", "MANUAL3=EMPTY"}, {lm, "WŁĄCZONA"}},
        {{"MILSTATUS=0"}, {l3, "#", "...", l2, "#", "...", lm, "WYŁĄCZONA"}},
        {{"MILSTATUS=1", "MANUAL2= inny ", "MANUAL3=NOK"},
         {l3, "#", "NIEPRAWIDŁOWE", l2, "#", "inny", lm, "WŁĄCZONA"}},
        {{"MILSTATUS=7", "MANUAL2=EMPTY", "MANUAL3=OK"},
         {l3, "#", "PRAWIDŁOWE", l2, "#", "nie przeprowadzono testu", lm, "7"}},
    };
    Metrics m;
    const int g = m.gap();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines.join('|').toStdString());
        const Block b(7, docOf(k.lines));
        if (k.rows.isEmpty()) {
            EXPECT_EQ(b.height, 0);
            EXPECT_TRUE(b.lines.isEmpty());
            continue;
        }
        QStringList printed = b.strings();
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_EQ(printed.takeFirst(), "Wynik testu lampki MIL");
        // The verdict varies with the case and has its own test, so whatever precedes the first
        // expected row is dropped. If that row was not drawn, the list ends up empty and the
        // comparison fails.
        while (!printed.isEmpty() && printed.first() != k.rows.first())
            printed.removeFirst(); // the verdict
        EXPECT_EQ(printed, k.rows);
        const int labels = kPage.left + g + m.width("WW");
        int widest = 0;
        // Only labels that are printed count for the column of the values. With the MIL row alone,
        // the values move left to suit its label.
        for (const QString& key : {l3, l2, lm})
            if (k.rows.contains(key))
                widest = std::max(widest, m.width(key + "WW"));
        for (const QString& key : {l3, l2, lm}) {
            if (!k.rows.contains(key))
                continue;
            const TextOp& label = b.text(key);
            EXPECT_EQ(label.x, labels);
            // The index is needed because neighbours are checked in drawing order: the label, then
            // "#" for the two manual rows, then the value. The MIL row has no "#", so its value
            // comes right after the label.
            int at = 0;
            while (b.texts[at].text != key)
                ++at;
            if (key != lm) {
                // "#" right after the label, in the small size.
                EXPECT_EQ(b.texts[at + 1].text, "#");
                EXPECT_EQ(b.texts[at + 1].x, labels + m.width(key));
                EXPECT_EQ(b.texts[at + 1].px, 50);
            }
            const TextOp& value = b.texts[at + (key != lm ? 2 : 1)];
            EXPECT_EQ(value.x, labels + widest + (labels - kPage.left));
            EXPECT_EQ(value.y, label.y);
            EXPECT_EQ(value.style, "-");
        }
    }
}

TEST(ProtocolMilCheck, TheVerdictIsTheDocumentsMilVerdict) {
    Metrics m;
    const int g = m.gap();
    struct Case {
        QStringList lines;
        QString verdict;
    };
    // The first two cases differ only in MILSTATUS, and that turns the verdict from positive to
    // negative. An EMPTY answer beside a given one leaves it undetermined. Without any manual
    // answer there is no verdict, although the block is printed.
    const Case cases[] = {
        {{"MILSTATUS=1", "MANUAL2=NOK", "MANUAL3=OK"}, "POZYTYWNY"},
        {{"MILSTATUS=0", "MANUAL2=NOK", "MANUAL3=OK"}, "NEGATYWNY"},
        {{"MILSTATUS=0", "MANUAL2=OK", "MANUAL3=EMPTY"}, "NIEOKREŚLONY"},
        {{"MILSTATUS=0", "TESTMILSTATUS=0", "MANUAL2=OK", "MANUAL3=OK"}, "NIEZALICZONY"},
        {{"MILSTATUS=1"}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines.join('|').toStdString());
        const Block b(7, docOf(k.lines));
        const TextOp& title = b.text("Wynik testu lampki MIL");
        EXPECT_EQ(title.style, "bu");
        EXPECT_EQ(title.y, kPage.top + 2 * g);
        // Searched with findText because the label is absent in one case. The title begins with
        // the same words and must not be taken for it.
        const TextOp* label = findText(b.texts, "Wynik testu");
        if (k.verdict.isEmpty()) {
            EXPECT_EQ(label, nullptr);
            EXPECT_EQ(b.strings().at(1), msg("MANUAL3")) << "the title alone on its line";
            continue;
        }
        const TextOp& verdict = b.text(k.verdict);
        EXPECT_EQ(verdict.style, "b");
        EXPECT_EQ(verdict.y, title.y);
        EXPECT_EQ(verdict.x + m.width(k.verdict, true), kPage.right - g);
        ASSERT_NE(label, nullptr);
        // The label ends the width of one regular W before the verdict, so it shifts with the
        // length of the verdict.
        EXPECT_EQ(label->x + m.width("Wynik testuW"), verdict.x);
    }
}

// --- blocks 8 to 10 ----------------------------------------------------------------

TEST(ProtocolConclusion, TheRemarksTheirRoomAndTheFinalResult) {
    Metrics m;
    const int g = m.gap();
    const int h = m.height();
    // The message keeps its line break as the two characters backslash and n, and the split is
    // made on those. Remarks typed by the user come in the same form.
    const QStringList standard = msg("TESTCONDITIONS_1").split("\\n");
    ASSERT_EQ(standard.size(), 2);
    struct Case {
        QStringList lines;
        QStringList remarks;
        QString result;
    };
    // TESTCONDITIONS=1 adds the standard remark, and 0 and 2 add none. The user's text follows it,
    // or stands alone; if it is blank, it takes no line. A result that is neither 0 nor 1 is
    // printed as it stands.
    const Case cases[] = {
        {{"TESTCONDITIONS=0", "TESTSTATUS=1"}, {}, "POZYTYWNY"},
        {{"TESTCONDITIONS=1", "USERDESCRIPTION=  ", "TESTSTATUS=0"}, standard, "NEGATYWNY"},
        {{"TESTCONDITIONS=2"}, {}, ""},
        {{"USERDESCRIPTION=jeden\\ndwa", "TESTSTATUS=x"}, {"jeden", "dwa"}, "x"},
        {{"TESTCONDITIONS= 1", "USERDESCRIPTION= jeden\\ndwa "},
         standard + QStringList{"jeden", "dwa"},
         ""},
        {{"TESTCONDITIONS=2", "USERDESCRIPTION=Uwaga"}, {"Uwaga"}, ""},
    };
    const QString title = msg("TESTCONDITIONS");
    const QString label = msg("SEKCJA7G");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines.join('|').toStdString());
        const Block b(8, docOf(k.lines));
        // The result comes before its label because the label is placed to the left of it, once
        // its width is known. The label is printed even without a result.
        QStringList expected = QStringList{title} + k.remarks;
        if (!k.result.isEmpty())
            expected << k.result;
        expected << label;
        EXPECT_EQ(b.strings(), expected);
        EXPECT_EQ(b.text(title).x, kPage.left + g);
        if (!k.remarks.isEmpty()) {
            EXPECT_EQ(b.text(k.remarks.first()).x, kPage.left + 5 * g) << "indented by 4 gaps";
        }
        // At least four blank lines of room, more when the remarks need it.
        const int lines = int(k.remarks.size());
        // Up to two remark lines fit into the least room: two need 3g + 4h, and 4g + 4h is
        // reserved. The four lines of the longest case need 3g + 6h and make the block grow.
        const int room = std::max(4 * (g + h), lines == 0 ? 0 : 2 * (g + h) + g + lines * h);
        // From the top: a gap, the title's line, the room for remarks, the line of the result and
        // a closing gap.
        EXPECT_EQ(b.height, g + (g + h) + room + (g + h) + g);
        // An empty result has no width, so the label then moves up to the right inset.
        const int resultLeft = kPage.right - 2 * g - m.width(k.result, true);
        if (!k.result.isEmpty()) {
            EXPECT_EQ(b.text(k.result).x, resultLeft);
            EXPECT_EQ(b.text(k.result).style, "b");
        }
        EXPECT_EQ(b.text(label).x, resultLeft - m.width(": |") - m.width(label));
    }
}

TEST(ProtocolDiagnostician, TheNameOverItsLineOrALineToWriteItOn) {
    Metrics m;
    const int g = m.gap();
    // The block is split in two halves, each with a gap inset on both sides, and its titles are
    // centred between those insets.
    const int mid = kPage.left + kPage.width() / 2;
    for (const QStringList& lines :
         {QStringList{}, QStringList{"DIAG_NAME= ", "DIAG_SURNAME=", "DIAG_CODE=  "},
          QStringList{"DIAG_NAME=Łukasz", "DIAG_SURNAME=Wójcik-Żak", "DIAG_CODE=D-0042"},
          QStringList{"DIAG_CODE=D-7"}}) {
        SCOPED_TRACE(lines.join('|').toStdString());
        const Block b(9, docOf(lines));
        const MeasurementDocument doc = docOf(lines);
        // Built with its separators even where a part is missing, because the block draws the name
        // untrimmed: DIAG_CODE=D-7 alone gives two spaces and D-7. The list comparison trims both
        // sides, but the lookup of the name further down needs the exact text.
        const QString name =
            doc.value("DIAG_NAME") + " " + doc.value("DIAG_SURNAME") + " " + doc.value("DIAG_CODE");
        const bool named = !name.trimmed().isEmpty();
        QStringList expected = {msg("SEKCJA9A"), msg("SEKCJA9B")};
        if (named)
            expected << name.trimmed();
        // A name takes the place of the left filler. The right one is there in either case.
        expected << (named ? QStringList{"..."} : QStringList{"...", "..."});
        QStringList printed = b.strings();
        for (QString& s : printed)
            s = s.trimmed();
        EXPECT_EQ(printed, expected);
        // Titles centred in their halves.
        const TextOp& left = b.text(msg("SEKCJA9A"));
        EXPECT_EQ(left.x, kPage.left + g + (mid - kPage.left - 2 * g - m.width(left.text)) / 2);
        const TextOp& right = b.text(msg("SEKCJA9B"));
        EXPECT_EQ(right.x, mid + g + (kPage.right - mid - 2 * g - m.width(right.text)) / 2);
        QList<TextOp> fillers;
        for (const TextOp& t : b.texts)
            if (t.text.startsWith("..."))
                fillers << t;
        // The number must be right before last() is read, and the last filler is the one in the
        // right half.
        ASSERT_EQ(fillers.size(), named ? 1 : 2);
        EXPECT_GT(fillers.last().x, mid) << "the line to stamp and sign";
        EXPECT_LE(fillers.last().x + m.width(fillers.last().text), kPage.right - g);
        if (named) {
            const TextOp& n = b.text(name);
            EXPECT_EQ(n.style, "b");
            EXPECT_LT(n.x, mid);
            EXPECT_LT(n.y, fillers.last().y);
        }
    }
}

TEST(ProtocolInstrument, TheMakerTheModelTheVersionsAndTheCertificate) {
    struct Case {
        QStringList lines;
        QStringList printed;
    };
    // The maker is printed even when the document names no instrument. The program version goes in
    // brackets after the device version, but follows the comma directly when it is the only one.
    // Values are trimmed, so the spaces around ZQD 640 are lost.
    const Case cases[] = {
        {{}, {"Przyrząd użyty do badania:", "  TARNELL"}},
        {{"D_NAME= ZQD 640 "}, {"Przyrząd użyty do badania:", "  TARNELL, ZQD 640"}},
        {{"D_NAME=ZQD 640", "D_VERSION=2.1"},
         {"Przyrząd użyty do badania:", "  TARNELL, ZQD 640", ", Wersja urządzenia: 2.1"}},
        {{"D_NAME=ZQD 640", "D_VERSION=2.1", "D_VERPRG=3.9.20"},
         {"Przyrząd użyty do badania:", "  TARNELL, ZQD 640",
          ", Wersja urządzenia: 2.1 (Wersja oprogramowania: 3.9.20)"}},
        {{"D_VERPRG=3.9.20", "D_ITS= ITS/ŁÓDŹ/1 "},
         {"Przyrząd użyty do badania:", "  TARNELL", ", Wersja oprogramowania: 3.9.20",
          "Certyfikat zgodności ITS: ", "ITS/ŁÓDŹ/1"}},
    };
    Metrics m;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines.join('|').toStdString());
        const Block b(10, docOf(k.lines));
        // Takes the raw texts instead of strings(), so a stray blank text would show up as a
        // difference.
        QStringList printed;
        for (const TextOp& t : b.texts)
            printed << t.text;
        EXPECT_EQ(printed, k.printed);
        EXPECT_EQ(b.text(k.printed[1]).style, "bi");
        if (k.printed.size() > 2 && k.printed[2].startsWith(", ")) {
            const TextOp& versions = b.text(k.printed[2]);
            EXPECT_EQ(versions.style, "i");
            // The name is bold and italic, so its width has to be measured in both. Italic is set
            // by hand since width() controls only bold, and it is cleared before the next case.
            m.c.canvas.setItalic(true);
            EXPECT_EQ(versions.x, b.text(k.printed[1]).x + m.width(k.printed[1], true));
            m.c.canvas.setItalic(false);
            EXPECT_EQ(versions.y, b.text(k.printed[1]).y);
        }
        if (k.printed.last() == "ITS/ŁÓDŹ/1") {
            EXPECT_EQ(b.text("Certyfikat zgodności ITS: ").style, "i");
            EXPECT_EQ(b.text("ITS/ŁÓDŹ/1").style, "b");
            EXPECT_GT(b.text("ITS/ŁÓDŹ/1").y, b.text(k.printed[1]).y) << "a line of its own";
        }
    }
}

// --- the whole protocol in another language ---------------------------------------

TEST(ProtocolLanguage, EveryTextOfTheProtocolComesFromTheMessageTable) {
    // The message table as the main window translates it.
    L->LoadFromFile(QStringLiteral(ZQD_BUILT_DATA "/English/zqd640.lng"));
    ASSERT_TRUE(L->SelectSection(QStringLiteral("FormZQD640")));
    // A copy, so the Polish defaults stay as they are for the comparison further down.
    TStringList english = DefaultMessages();
    for (int i = 0; i < english.count(); ++i) {
        const QString key = english.name(i);
        // The entry is replaced in place under the same key, so index i stands for the same
        // message in both tables. Line breaks are escaped again, because the table keeps each
        // message on a single line.
        english.set(i, key + '=' + EscapeLineBreaks(L->Text(key, english.valueFromIndex(i))));
    }
    L->Unload();

    FakePageDevice sheet;
    for (const char* fixture : {"empty", "pass", "faults", "oxygen"}) {
        SCOPED_TRACE(fixture);
        TPrintPreview engine(sheet, nullptr, false);
        ProtocolPrinter printer(english);
        printer.attachTo(engine);
        const MeasurementDocument doc = LoadFixture(QString::fromLatin1(fixture) + ".zqd");
        printer.setDocument(&doc);
        DisplayList list;
        // The pages are counted before the display list is attached, so nothing from the counting
        // run can get into it. Print is given the number of pages found.
        const int pages = engine.CountPages();
        engine.setDisplayList(&list);
        engine.Print(true, pages, 1);
        QStringList drawn;
        for (const TextOp& t : textsOf(list.lines()))
            drawn << t.text;
        // The line breaks between the texts keep the end of one and the start of the next from
        // forming a match together.
        const QString all = drawn.join('\n');
        // No Polish text of the table is left where it has an English one.
        const TStringList& polish = DefaultMessages();
        for (int i = 0; i < polish.count(); ++i) {
            // Only the first line of a message is searched for, since the lines of a longer one
            // are drawn as separate texts.
            const QString text = UnescapeLineBreaks(polish.valueFromIndex(i)).section('\r', 0, 0);
            // Texts under eight characters are passed over because they can occur by chance inside
            // a longer one. Entries that are the same in both languages prove nothing.
            if (text.size() < 8 || english.valueFromIndex(i) == polish.valueFromIndex(i))
                continue;
            EXPECT_FALSE(all.contains(text))
                << polish.name(i).toStdString() << ": " << text.toStdString();
        }
        // The search for Polish leftovers would also succeed on an empty drawing, so these texts
        // must be found in their English form for each fixture.
        for (const char* key : {"NAGLOWEK1", "SEKCJA3", "SEKCJA6A", "TESTCONDITIONS", "SEKCJA9B",
                                "SEKCJA10", "SEKCJA7G"})
            EXPECT_TRUE(all.contains(MessageText(english, QLatin1String(key))))
                << key << ": " << MessageText(english, QLatin1String(key)).toStdString();
    }
}
