// The fixture documents under tests/data/zqd: one of each record type, each
// stored in the three forms of a measurement file, and the rows the data view
// shows for it. The plain form is the source; the scrambled and compressed
// forms are what the writer and the compressor in ZqdCompressor.h make of it
// (set ZQD_WRITE_FIXTURES=1 to write them anew, with the expected views).

#include "support/QtPrinters.h"

#include "ViewDump.h"
#include "ZqdCompressor.h"

#include "core/MessageTable.h"
#include "core/Myutils.h"
#include "documents/DocumentView.h"
#include "documents/MeasurementFile.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The directory macro has to be a string literal, because it is joined to the subdirectory while
// compiling.
QString fixturePath(const QString& name) {
    return QStringLiteral(ZQD_TEST_DATA_DIR "/zqd/") + name;
}

// An unopenable file fails the test without ending it: the read then gives an empty array, and the
// caller's comparisons run on that.
QByteArray readFixture(const QString& name) {
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    return file.readAll();
}

// Only the presence of the variable counts, so a value of 0 also switches the writing on.
bool writeFixtures() {
    return qEnvironmentVariableIsSet("ZQD_WRITE_FIXTURES");
}

// Opening for writing truncates the old fixture. The assertion leaves only this helper, so the
// calling test runs on after a failed open.
void writeFixture(const QString& name, const QByteArray& bytes) {
    QFile file(fixturePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class Fixture : public ::testing::TestWithParam<const char*> {
protected:
    // The rows are compared as text, so the locale is fixed here instead of being taken from the
    // machine.
    void SetUp() override {
        Myutils::OverrideRegionalSettings(QLocale(QLocale::Polish, QLocale::Poland));
        FillDefaultMessages(messages);
    }
    void TearDown() override { Myutils::ResetRegionalSettings(); }

    // With the parameter "type3" and the form "plain.zqd" this gives "type3.plain.zqd".
    QString name(const char* form) const {
        return QString::fromLatin1(GetParam()) + QLatin1Char('.') + QString::fromLatin1(form);
    }

    MeasurementDocument plainDocument() {
        const MeasurementFile::ReadResult plain =
            MeasurementFile::read(readFixture(name("plain.zqd")));
        EXPECT_TRUE(plain.ok);
        EXPECT_EQ(plain.form, MeasurementFile::Form::Plain);
        return plain.document;
    }

    TStringList messages;
};

TEST_P(Fixture, StoredFormsAreWhatTheWriterAndTheCompressorMake) {
    const MeasurementDocument doc = plainDocument();
    const QByteArray scrambled = MeasurementFile::encode(doc);
    // The compressor works on the scrambled bytes, not on the plain ones, so a change in the
    // writer alters both stored forms.
    const QByteArray compressed = zqdtest::Compress(scrambled);
    // Writing comes before the comparisons, so in a writing run they read back what was just
    // stored; only a run without the variable checks against older files.
    if (writeFixtures()) {
        writeFixture(name("scrambled.zqd"), scrambled);
        writeFixture(name("compressed.zqd"), compressed);
    }
    EXPECT_EQ(readFixture(name("scrambled.zqd")), scrambled);
    EXPECT_EQ(readFixture(name("compressed.zqd")), compressed);
    EXPECT_EQ(compressed.at(0), 'H');
    EXPECT_LT(compressed.size(), scrambled.size()) << "the code must pay for its table";
}

TEST_P(Fixture, EveryFormReadsBackToThePlainLines) {
    const QStringList expected = plainDocument().toStringList();
    // Guards the comparisons below against passing on a nearly empty plain document.
    ASSERT_GT(expected.size(), 10);
    const struct {
        const char* file;
        MeasurementFile::Form form;
    } forms[] = {{"scrambled.zqd", MeasurementFile::Form::Scrambled},
                 {"compressed.zqd", MeasurementFile::Form::Compressed}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.file);
        const MeasurementFile::ReadResult r = MeasurementFile::read(readFixture(name(f.file)));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.form, f.form);
        EXPECT_EQ(r.droppedLines, 0);
        EXPECT_EQ(r.document.toStringList(), expected);
    }
}

TEST_P(Fixture, ViewShowsTheGoldenRows) {
    const QStringList rows =
        DumpRows(DocumentViewRows(plainDocument(), ViewNodeKind::Document, messages));
    if (writeFixtures()) {
        writeFixture(name("view.txt"), rows.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    // The file ends with a line feed, and skipping empty parts drops the empty piece after it. An
    // empty row in the middle would be dropped too and shift the ones after it.
    const QStringList golden = QString::fromUtf8(readFixture(name("view.txt")))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < std::max(rows.size(), golden.size()); ++i) {
        const QString got = i < rows.size() ? rows[i] : QStringLiteral("<none>");
        const QString want = i < golden.size() ? golden[i] : QStringLiteral("<none>");
        EXPECT_EQ(got, want) << "row " << i + 1;
    }
}

// Each name runs through the three tests above. A new record type needs its plain file in place
// first; the other files can then be written from it.
INSTANTIATE_TEST_SUITE_P(Documents, Fixture,
                         ::testing::Values("type0", "type3", "type6", "type8", "type9"));

} // namespace
