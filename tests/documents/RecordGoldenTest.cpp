// Scanner files of each record type, built byte by byte, imported into new
// documents and compared line by line with the documents checked in under
// tests/data/records (plain form, code page 1250). Set ZQD_WRITE_FIXTURES=1
// to write them anew; read every changed line before checking it in.

#include "support/QtPrinters.h"

#include "DecoderTestSupport.h"

#include "core/Myutils.h"
#include "documents/FileImport.h"
#include "documents/MeasurementDocument.h"
#include "documents/MeasurementFile.h"
#include "support/RecordBuilders.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

using namespace decodertest;

namespace {

// ZQD_TEST_DATA_DIR is joined to the literals beside it, so the build must define it as a quoted
// string. The name is that of a Golden row and comes without folder or ending: "type3" gives
// records/type3.zqd.
QString goldenPath(const QString& name) {
    return QStringLiteral(ZQD_TEST_DATA_DIR "/records/") + name + QStringLiteral(".zqd");
}

// The texts are read as UTF-8 because the owner's seal holds Polish quotes and letters. The \\n in
// it is a backslash and an n, not a line break, so the three-line seal stays one document line.
MeasurementDocument rootDocument() {
    MeasurementDocument root;
    for (const char* line :
         {"USEDMEM=35", "OPTYMIZEMEM=0", "[DEVICE]", "D_NAME=ZQD 640 skaner diagnostyczny",
          "D_VERSION=2.1", "D_VERPRG=3.9.20", "D_DATETIME=2021-05-04", "D_SERIAL=640-00123",
          "[OWNER]", "O_SEAL=Stacja Kontroli Pojazdów „Źródło”\\nul. Źródlana 7\\n00-950 Gdańsk"})
        root.add(QString::fromUtf8(line));
    return root;
}

// TYPE and P_NAME are written twice, once at the top and once inside their section, both from the
// same argument, so the two places cannot disagree. Both arguments are read as Latin-1 and should
// stay plain ASCII; the lines with Polish letters go through fromUtf8 instead.
MeasurementDocument entryDocument(const char* type, const char* name) {
    MeasurementDocument entry;
    const QString t = QString::fromLatin1(type);
    const QString n = QString::fromLatin1(name);
    for (const QString& line :
         {QStringLiteral("IDENT=00000102"), "TYPE=" + t, "P_NAME=" + n, QStringLiteral("CHUNKS=6"),
          QStringLiteral("[PROPERTIES]"), "P_NAME=" + n, QStringLiteral("P_DATE=2024-03-15"),
          QStringLiteral("P_TIME=10:42:07"), QStringLiteral("P_REGISTRATION=WZ 4521K"),
          QString::fromUtf8("P_MANUFACTURER=Kołowóz"), QString::fromUtf8("P_CAR=Żuraw 1.4 16V"),
          QStringLiteral("P_ENGINE=BXW 123456"), QStringLiteral("P_VIN=KWZZZ5JZ8B1234567"),
          QStringLiteral("P_VINHASH=0"), QStringLiteral("P_MILEAGE=154321"),
          QString::fromUtf8("P_DESCRIPTION=Badanie okresowe – łączność przez złącze OBD"),
          QStringLiteral("[DATA]"), "TYPE=" + t})
        entry.add(line);
    return entry;
}

// Only the location is set. What a caller does not assign afterwards keeps the default of
// records::SensorBlock, so a changed default there shows up in the golden files.
records::SensorBlock sensor(const char* location) {
    records::SensorBlock s;
    s.location = location;
    return s;
}

// The two sensors fill different fields: the front one has engine speeds and small voltages-like
// fractions, the rear one sets continuous and units and leaves its speeds at the default. One
// golden file thus covers both ways of filling a block.
QByteArray oxygenSensorTest() {
    records::InspectionRecord r;
    r.status = "EOBD";
    r.standard = "ISO 15765-4 CAN";
    records::SensorBlock front = sensor("B1S1");
    front.rpmLow = 2450;
    front.rpmHigh = 2610;
    front.rpmAvg = 2530;
    front.minimum = 0.045f;
    front.maximum = 0.875f;
    front.average = 0.45f;
    records::SensorBlock rear = sensor("B1S2");
    rear.continuous = 1;
    rear.units = 3;
    rear.minimum = 0.98f;
    rear.maximum = 1.02f;
    rear.average = 1.0f;
    r.sensors = {front, rear};
    r.supportedMonitors = "10110101001";
    r.completedMonitors = "10110101001";
    r.engineTempNominal = 80;
    r.engineTempMeasured = 86;
    r.engineTempStatus = 1;
    r.milStatus = 1;
    r.manual2 = 1;
    r.manual3 = 1;
    r.testMilStatus = 1;
    r.dtcMilStatus = 1;
    r.testProblems = 4;
    r.testStatus = 0;
    r.testConditions = 1;
    records::TroubleCode code;
    code.description = cp("Sprawność katalizatora poniżej progu (rząd 1)");
    r.troubleCodes = {code};
    r.modules = {0x10, 0x18};
    r.diagnosticianName = cp("Łukasz");
    r.diagnosticianSurname = cp("Wójcik-Żak");
    r.diagnosticianCode = "D-0042";
    return records::BuildInspectionRecord(r);
}

// The scanner's stored verdicts stand where the computed ones would fail:
// speed of sensor 1, monitors, and the overall result.
QByteArray procedureWithStoredVerdicts() {
    records::InspectionRecord r;
    r.status = cp("Procedura SKP – kontrola");
    records::SensorBlock s = sensor("B1S1");
    s.rpmAvg = 0;
    s.rpmStatus = 1;
    s.status = 1;
    r.sensors = {s};
    // Ten monitors are marked 1 and the last one 0, so a result computed from these digits has
    // something to fail on. The 1 in monitorStatus below is the stored verdict that has to win.
    r.completedMonitors = "11111111110";
    r.monitorStatus = 1;
    r.testProblems = 0;
    r.testStatus = 1;
    r.testMilStatus = 1;
    r.diagnosticianName = cp("Zofia");
    r.diagnosticianSurname = cp("Gęślą-Jaźń");
    return records::BuildInspectionRecord(r);
}

// The manual checks were left undone on the scanner and are made in the
// property editor: the MIL result and the overall result are settled anew.
QByteArray procedureWithoutManualChecks() {
    records::InspectionRecord r;
    // The Golden row for this record answers "OK" to both checks, so the test also demands that
    // the manualChecks step runs exactly once for it.
    r.manual2 = 2;
    r.manual3 = 2;
    r.testMilStatus = 2;
    r.testStatus = 0;
    r.testProblems = 128;
    return records::BuildInspectionRecord(r);
}

// Four parameters with the value types 1, 4, 2 and 7 share one sample stream in which their
// samples are mixed, so the decoder has to sort them by id. FUEL has an empty unit to cover a key
// without text.
QByteArray recordedRun() {
    records::RecordedRun run;
    run.headerText = cp("Przejazd próbny – Łódź, odcinek miejski");
    records::RunParameter rpm;
    rpm.id = 0x0C;
    rpm.description = cp("Prędkość obrotowa silnika");
    rpm.shortName = "RPM";
    rpm.unit = "1/min";
    rpm.valueType = 1;
    rpm.address = 0x10;
    records::RunParameter load;
    load.id = 0x04;
    load.description = cp("Obciążenie silnika");
    load.shortName = "LOAD";
    load.unit = "%";
    load.valueType = 4;
    load.address = 0x10;
    records::RunParameter status;
    status.id = 0x03;
    status.description = cp("Stan układu paliwowego");
    status.shortName = "FUEL";
    status.unit = "";
    status.valueType = 2;
    status.address = 0x18;
    records::RunParameter trim;
    trim.id = 0x06;
    trim.description = cp("Korekta krótkoterminowa");
    trim.shortName = "STFT";
    trim.unit = "%";
    trim.valueType = 7;
    trim.address = 0x10;
    run.parameters = {rpm, load, status, trim};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three samples are there to be dropped: the NaN of 0x0C at time 5, the two bytes for 0x04 at
    // 5 (type 4 takes one) and the single byte for 0x06 at 15 (type 7 takes two). That leaves 3,
    // 2, 1 and 2 samples for the parameters in their order. Values with a 00 byte need the
    // explicit length, as a plain literal would end there.
    run.samples = {
        {0x0C, 0, records::Single(812.5f)},    {0x04, 0, QByteArray("\x1E", 1)},
        {0x03, 1, cp("pętla zamknięta")},      {0x06, 1, QByteArray("\xFF\xF6", 2)},
        {0x0C, 5, records::Single(nan)},       {0x04, 5, QByteArray("\x1E\x00", 2)},
        {0x0C, 10, records::Single(2450.25f)}, {0x06, 10, QByteArray("\x00\x0C", 2)},
        {0x0C, 15, records::Single(812.5f)},   {0x04, 15, QByteArray("\x64", 1)},
        {0x06, 15, QByteArray("\x00", 1)},
    };
    return records::BuildRecordedRun(run);
}

QByteArray report() {
    return cp("{\\rtf1\\ansi\\ansicpg1250 Raport z badania: sonda lambda w normie, "
              "żółć gęślą jaźń}");
}

// The name serves three times: as the golden file's name, as the entry's P_NAME and as the suffix
// of the test's name. The record is given as a function, so its bytes are built inside the running
// test and not while the parameter list is set up.
struct Golden {
    const char* name;
    const char* type;
    QByteArray (*file)();
    // What the diagnostician enters in the property editor, if it opens.
    const char* manual2;
    const char* manual3;
};

class RecordGolden : public ::testing::TestWithParam<Golden> {
protected:
    // The decoded text must not depend on the machine's own locale, or the golden files would
    // match on some computers only. The override outlives a single test, so TearDown has to take
    // it back.
    void SetUp() override {
        Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
    }
    void TearDown() override { Myutils::ResetRegionalSettings(); }
};

TEST_P(RecordGolden, DecodesToTheCheckedInDocument) {
    const Golden g = GetParam();
    const MeasurementDocument root = rootDocument();
    const MeasurementDocument entry = entryDocument(g.type, g.name);
    std::unique_ptr<MeasurementDocument> doc = FileImport::AssembleHead(&root, entry);
    FileImport::DecodeSteps steps;
    int editorOpened = 0;
    // The callback plays the property editor. It counts its calls and writes only the answers that
    // are not null; it must be set before DecodeRecord runs, and it refers to locals of this test.
    steps.manualChecks = [&](MeasurementDocument& d) {
        ++editorOpened;
        if (g.manual2)
            d.setValue("MANUAL2", QString::fromLatin1(g.manual2));
        if (g.manual3)
            d.setValue("MANUAL3", QString::fromLatin1(g.manual3));
    };
    ASSERT_TRUE(FileImport::DecodeRecord(hexOf(g.file()), *doc, entry, steps));
    // The condition groups as (manual2 || manual3) ? 1 : 0. One answer is enough to expect the
    // editor once; for a row with two nulls, opening it at all is a failure.
    EXPECT_EQ(editorOpened, g.manual2 || g.manual3 ? 1 : 0);

    const QString path = goldenPath(QString::fromLatin1(g.name));
    // Being set is what counts, so even ZQD_WRITE_FIXTURES=0 writes the files. The comparison
    // below then reads back what was just written and says little about the decoder in that run.
    if (qEnvironmentVariableIsSet("ZQD_WRITE_FIXTURES")) {
        // The file object lives in this block only. Its destructor flushes and closes it before
        // the same path is opened for reading below.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(codepage::encode(doc->toStringList().join(QStringLiteral("\r\n")) +
                                   QStringLiteral("\r\n")));
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    const MeasurementFile::ReadResult expected = MeasurementFile::read(in.readAll());
    ASSERT_TRUE(expected.ok);
    ASSERT_EQ(expected.form, MeasurementFile::Form::Plain);
    const QStringList want = expected.document.toStringList();
    const QStringList got = doc->toStringList();
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i)
        EXPECT_EQ(got.value(i, "<missing>"), want.value(i, "<missing>")) << "line " << i + 1;
}

// The last argument names each test after its row. GoogleTest requires such names to be unique and
// made of letters, digits and underscores, so a new row's name must keep to that.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordGolden,
    ::testing::Values(Golden{"type3", "3", oxygenSensorTest, nullptr, nullptr},
                      Golden{"type8_stored_verdicts", "8", procedureWithStoredVerdicts, nullptr,
                             nullptr},
                      Golden{"type8_manual_checks", "8", procedureWithoutManualChecks, "OK", "OK"},
                      Golden{"type6", "6", recordedRun, nullptr, nullptr},
                      Golden{"type9", "9", report, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<Golden>& info) { return std::string(info.param.name); });

} // namespace
