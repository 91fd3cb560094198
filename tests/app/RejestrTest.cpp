/*
 * Checks how the program keeps its settings in INI files: directories, the stamp, the start
 * counter, the serial line and the chart options. Values go in through the Write functions and
 * come back through the Read functions, which fall back from the user's file to the system-wide
 * one (not for the chart options) and then to defaults. Between the two, stored() and
 * userFileHas() look at the user's file itself, and plant() puts raw content in place before a
 * read. The fixture sets a made-up program directory, since paths below it are saved with the
 * macro $(ZQD640) in its place.
 */
#include "core/Rejestr.h"

#include "support/LoadDllsGuard.h"
#include "support/SettingsFiles.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <limits>

// Readable failure messages for the settings structures.
inline void PrintTo(const TComSettings& s, std::ostream* os) {
    *os << s.Name.toStdString() << "," << s.BaudRate << "," << int(s.Parity) << ","
        << int(s.ByteSize) << "," << int(s.StopBits);
}

// GoogleTest finds PrintTo by argument-dependent look-up, so it has to stand in the global
// namespace beside its type and not in the unnamed one below.
inline void PrintTo(const TGraphSettings& s, std::ostream* os) {
    *os << s.DeltaTime << "," << s.Brightness << "," << s.BackgroundColor << "," << s.AxisColor
        << "," << s.AddLineColor;
}

namespace {

const QString kExeDir = QStringLiteral("/opt/zqd640");
const char* const kDirectoryNames[] = {"ZQDsDirectory", "TXTsDirectory", "RTFsDirectory"};

// What the user's file holds under a key, as text; null when absent.
QVariant stored(const QString& key) {
    // Opens the file itself instead of going through the Read functions, so a test sees the stored
    // form, such as "$(ZQD640)/txt", before the macro is expanded.
    QSettings file(SettingsFileOf(QSettings::UserScope), QSettings::IniFormat);
    return file.value(key);
}

// A missing key and a key with an empty value both come out of stored() as "" once turned into
// text; contains() tells them apart.
bool userFileHas(const QString& key) {
    QSettings file(SettingsFileOf(QSettings::UserScope), QSettings::IniFormat);
    return file.contains(key);
}

// Replaces the whole file. An ASSERT that fails here ends this helper alone; the calling test goes
// on, already marked as failed.
void plant(QSettings::Scope scope, const QByteArray& content) {
    const QString name = SettingsFileOf(scope);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(name).absolutePath()));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// parity, byteSize and stopBits are cut to one byte, so expected values have to lie within 0 to
// 255.
TComSettings com(const char* name, int baud, int parity, int byteSize, int stopBits) {
    TComSettings s;
    s.Name = QString::fromUtf8(name);
    s.BaudRate = baud;
    s.Parity = static_cast<std::uint8_t>(parity);
    s.ByteSize = static_cast<std::uint8_t>(byteSize);
    s.StopBits = static_cast<std::uint8_t>(stopBits);
    return s;
}

TGraphSettings graph(double deltaTime, double brightness, std::int32_t background,
                     std::int32_t axis, std::int32_t addLine) {
    return TGraphSettings{deltaTime, brightness, background, axis, addLine};
}

const TGraphSettings kDefaultGraph = graph(3.0, 1.0, 0x000000, 0x00FFFF, 0xFFFF00);

class RejestrTest : public ::testing::Test {
protected:
    void SetUp() override { testenv::setProgramDirectory(kExeDir); }
    void TearDown() override { testenv::setProgramDirectory(QString()); }

    // No device notification unless a test says otherwise.
    TLoadDLLs m_noUdev{kMissingUdevLibrary};
    // Declared after m_noUdev, so it is destroyed first and does not outlive the object it was
    // given.
    LoadDllsGuard m_guard{m_noUdev};
};

} // namespace

TEST_F(RejestrTest, EmptyStoreGivesEveryDefaultAndCreatesNothing) {
    EXPECT_EQ(GetExeDirectory(), kExeDir);
    EXPECT_EQ(ReadLanguageDirectory(), QString());
    EXPECT_EQ(ReadStamp(), QString());
    for (const char* name : kDirectoryNames)
        EXPECT_EQ(ReadDirectorySetting(name), kExeDir) << name;
    EXPECT_EQ(ReadStartCounter(), 0);
    EXPECT_EQ(ReadStartCounter(), 0);
    EXPECT_EQ(ReadComSettings(), com("COM2", 57600, 0, 8, 0));
    EXPECT_EQ(DefaultComSettings(), com("COM2", 57600, 0, 8, 0));

    // Filled with 7 beforehand, so a field the call leaves alone would show: even when it returns
    // false it has to set the defaults.
    TGraphSettings g = graph(7, 7, 7, 7, 7);
    EXPECT_FALSE(ReadGraphSettings(g));
    EXPECT_EQ(g, kDefaultGraph);

    EXPECT_FALSE(QFile::exists(SettingsFileOf(QSettings::UserScope)));
}

TEST_F(RejestrTest, DefaultConnectionIsUsbWhereDevicesCanBeFollowed) {
    TLoadDLLs udev(ZQD_FAKE_UDEV_FULL);
    ASSERT_TRUE(udev.CanNotifyDevices());
    // Takes the place of the fixture's guard until the end of this test and, declared after udev,
    // is gone before udev is destroyed.
    LoadDllsGuard guard(udev);
    EXPECT_EQ(DefaultComSettings(), com("USB", 57600, 0, 8, 0));
    EXPECT_EQ(ReadComSettings(), com("USB", 57600, 0, 8, 0));
}

TEST_F(RejestrTest, EveryValuePersistsAcrossReads) {
    WriteLanguageDirectory(kExeDir + "/Data/Polski");
    WriteDirectorySetting("ZQDsDirectory", "/home/jan/pomiary");
    WriteDirectorySetting("TXTsDirectory", kExeDir + "/txt");
    WriteDirectorySetting("RTFsDirectory", "/srv/raporty ąę");
    WriteStamp("Stacja Kontroli Pojazdów\r\nul. Długa 5, Łódź");
    IncrementStartCounter();
    IncrementStartCounter();
    WriteComSettings(com("ttyUSB1", 115200, 2, 7, 1));
    WriteGraphSettings(graph(12.5, 0.75, 0x112233, 0x445566, 0x778899));

    EXPECT_EQ(ReadLanguageDirectory(), kExeDir + "/Data/Polski");
    EXPECT_EQ(ReadDirectorySetting("ZQDsDirectory"), QString("/home/jan/pomiary"));
    EXPECT_EQ(ReadDirectorySetting("TXTsDirectory"), kExeDir + "/txt");
    EXPECT_EQ(ReadDirectorySetting("RTFsDirectory"), QString("/srv/raporty ąę"));
    EXPECT_EQ(ReadStamp(), QString("Stacja Kontroli Pojazdów\r\nul. Długa 5, Łódź"));
    EXPECT_EQ(ReadStartCounter(), 2);
    EXPECT_EQ(ReadComSettings(), com("ttyUSB1", 115200, 2, 7, 1));
    TGraphSettings g;
    EXPECT_TRUE(ReadGraphSettings(g));
    EXPECT_EQ(g, graph(12.5, 0.75, 0x112233, 0x445566, 0x778899));

    // Where and in what form the values are kept.
    EXPECT_EQ(stored("DataBase").toString(), QString("$(ZQD640)/Data/Polski"));
    EXPECT_EQ(stored("TXTsDirectory").toString(), QString("$(ZQD640)/txt"));
    EXPECT_EQ(stored("counter").toString(), QString("2"));
    EXPECT_EQ(stored("COM/Name").toString(), QString("ttyUSB1"));
    EXPECT_EQ(stored("COM/BaudRate").toString(), QString("115200"));
    EXPECT_EQ(stored("GRAPH/DeltaTime").toString(), QString("12.5"));
    // Colours are saved as decimal text, here 4478310 for 0x445566.
    EXPECT_EQ(stored("GRAPH/AxisColor").toString(), QString::number(0x445566));
}

// The macro replaces the program directory only when the path starts with it and then ends or goes
// on with a slash. Surrounding blanks are dropped first, so a path with a tab before it and a line
// break after it is still recognised and saved as "$(ZQD640)/Data".
TEST_F(RejestrTest, PathsUnderTheProgramDirectoryAreWrittenWithTheMacro) {
    struct Case {
        QString written;
        QString stored;
        QString read;
    };
    const Case cases[] = {
        {kExeDir, "$(ZQD640)", kExeDir},
        {kExeDir + "/", "$(ZQD640)/", kExeDir + "/"},
        {kExeDir + "/Data/Polski", "$(ZQD640)/Data/Polski", kExeDir + "/Data/Polski"},
        {" \t" + kExeDir + "/Data\r\n", "$(ZQD640)/Data", kExeDir + "/Data"},
        // Another letter case is another directory here.
        {"/OPT/ZQD640/Data/x", "/OPT/ZQD640/Data/x", "/OPT/ZQD640/Data/x"},
        // A sibling that merely shares the first letters must not move with
        // the program.
        {kExeDir + "-old/data", kExeDir + "-old/data", kExeDir + "-old/data"},
        {kExeDir + "2", kExeDir + "2", kExeDir + "2"},
        {"/home/jan" + kExeDir, "/home/jan" + kExeDir, "/home/jan" + kExeDir},
        {"$(ZQD640)/typed", "$(ZQD640)/typed", kExeDir + "/typed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        WriteLanguageDirectory(c.written);
        EXPECT_EQ(stored("DataBase").toString(), c.stored);
        EXPECT_EQ(ReadLanguageDirectory(), c.read);
        WriteDirectorySetting("ZQDsDirectory", c.written);
        EXPECT_EQ(stored("ZQDsDirectory").toString(), c.stored);
        EXPECT_EQ(ReadDirectorySetting("ZQDsDirectory"), c.read);
    }
}

TEST_F(RejestrTest, StoredValuesExpandOnlyTheExactMacroAtTheStart) {
    // The macro is expanded only at the very start and in its exact letter case, and other
    // variable forms stay as text. The stamp is free text, not a path, so a macro in it is not
    // expanded.
    plant(QSettings::UserScope, "[General]\n"
                                "DataBase=$(ZQD640)/Data/English\n"
                                "ZQDsDirectory=$(zqd640)/pomiary\n"
                                "TXTsDirectory=/x/$(ZQD640)\n"
                                "RTFsDirectory=$HOME/${TEMP}/%TEMP%\n"
                                "sign=$(ZQD640)/not a path\n");
    EXPECT_EQ(ReadLanguageDirectory(), kExeDir + "/Data/English");
    EXPECT_EQ(ReadDirectorySetting("ZQDsDirectory"), QString("$(zqd640)/pomiary"));
    EXPECT_EQ(ReadDirectorySetting("TXTsDirectory"), QString("/x/$(ZQD640)"));
    EXPECT_EQ(ReadDirectorySetting("RTFsDirectory"), QString("$HOME/${TEMP}/%TEMP%"));
    EXPECT_EQ(ReadStamp(), QString("$(ZQD640)/not a path"));
}

TEST_F(RejestrTest, EmptyStoredDirectoriesReadAsTheProgramDirectoryButTheLanguageStaysEmpty) {
    // A key present with an empty value counts as not set: the directory falls back to the
    // program's, the language stays empty.
    plant(QSettings::UserScope, "[General]\nDataBase=\nZQDsDirectory=\n");
    EXPECT_EQ(ReadLanguageDirectory(), QString());
    EXPECT_EQ(ReadDirectorySetting("ZQDsDirectory"), kExeDir);
}

TEST_F(RejestrTest, BlankWritesDeleteTheValue) {
    WriteLanguageDirectory(kExeDir + "/Data/Polski");
    WriteDirectorySetting("RTFsDirectory", "/srv/rtf");
    WriteStamp("Jan");
    // Makes sure the keys were there, otherwise the checks after the blank writes would prove
    // nothing.
    ASSERT_TRUE(userFileHas("DataBase"));
    ASSERT_TRUE(userFileHas("RTFsDirectory"));
    ASSERT_TRUE(userFileHas("sign"));

    WriteLanguageDirectory(" \t\r\n");
    WriteDirectorySetting("RTFsDirectory", QString());
    WriteStamp("\r\n  \r\n");
    EXPECT_FALSE(userFileHas("DataBase"));
    EXPECT_FALSE(userFileHas("RTFsDirectory"));
    EXPECT_FALSE(userFileHas("sign"));
    EXPECT_EQ(ReadLanguageDirectory(), QString());
    EXPECT_EQ(ReadDirectorySetting("RTFsDirectory"), kExeDir);
    EXPECT_EQ(ReadStamp(), QString());
}

TEST_F(RejestrTest, StampIsTrimmedAndNeverRewrittenWithTheMacro) {
    // Blanks and line breaks at both ends go, those inside stay. A no-break space has to survive,
    // so QString::trimmed(), which removes it as well, would not do. An unquoted comma separates
    // list items in a QSettings INI file and a leading @ marks a typed value, so the texts with
    // these two show that they come back as plain strings.
    const struct {
        QString written;
        QString stored;
    } cases[] = {
        {"\r\n\r\n  Jan Kowalski\r\nStacja 12\r\n\r\n", "Jan Kowalski\r\nStacja 12"},
        {kExeDir + "/stamp", kExeDir + "/stamp"},
        {"Kowalski, Jan", "Kowalski, Jan"},
        {"@Variant(x)", "@Variant(x)"},
        {QString::fromUtf8("\u00a0Łukasz\u00a0"), QString::fromUtf8("\u00a0Łukasz\u00a0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        WriteStamp(c.written);
        EXPECT_EQ(ReadStamp(), c.stored);
    }
}

TEST_F(RejestrTest, StartCounterCountsStarts) {
    EXPECT_EQ(ReadStartCounter(), 0);
    IncrementStartCounter();
    EXPECT_EQ(ReadStartCounter(), 1);
    EXPECT_EQ(ReadStartCounter(), 1);
    IncrementStartCounter();
    IncrementStartCounter();
    EXPECT_EQ(ReadStartCounter(), 3);
}

TEST_F(RejestrTest, StartCounterWrapsInsteadOfOverflowing) {
    // 2147483647 + 1 becomes -2147483648. Signed overflow is undefined in C++, so the sum must not
    // be a plain 32-bit signed addition.
    plant(QSettings::UserScope, "[General]\ncounter=2147483647\n");
    IncrementStartCounter();
    EXPECT_EQ(ReadStartCounter(), std::numeric_limits<std::int32_t>::min());
}

TEST_F(RejestrTest, WrongTypedValuesReadAsTheirDefaults) {
    // QSettings gives some of these a type of its own: "a, b" and "USB, COM1" without quotes
    // arrive as lists, @ByteArray and @Rect as typed values. Among the numbers, a fraction for
    // Parity, an empty text and 99999999999, which is beyond 32 bits, count as unreadable too.
    plant(QSettings::UserScope, "[General]\n"
                                "DataBase=@ByteArray(/opt)\n"
                                "ZQDsDirectory=a, b\n"
                                "sign=@Rect(1 2 3 4)\n"
                                "counter=many\n"
                                "[COM]\n"
                                "Name=USB, COM1\n"
                                "BaudRate=fast\n"
                                "Parity=1.5\n"
                                "ByteSize=99999999999\n"
                                "StopBits=\n"
                                "[GRAPH]\n"
                                "DeltaTime=slow\n"
                                "Brightness=@ByteArray(\\0\\0\\0\\0\\0\\0\\xf0?)\n"
                                "BackgroundColor=black\n"
                                "AxisColor=0xFFFF\n"
                                "AddLineColor=1e3\n");
    EXPECT_EQ(ReadLanguageDirectory(), QString());
    EXPECT_EQ(ReadDirectorySetting("ZQDsDirectory"), kExeDir);
    EXPECT_EQ(ReadStamp(), QString());
    EXPECT_EQ(ReadStartCounter(), 0);
    EXPECT_EQ(ReadComSettings(), com("COM2", 57600, 0, 8, 0));
    TGraphSettings g;
    // True although no option is usable: the result tells that the user's file has chart options,
    // not that they are valid.
    EXPECT_TRUE(ReadGraphSettings(g));
    EXPECT_EQ(g, kDefaultGraph);

    // A wrong-typed counter is replaced by the next start.
    IncrementStartCounter();
    EXPECT_EQ(ReadStartCounter(), 1);
}

TEST_F(RejestrTest, GarbageSettingsFileNeitherStopsReadsNorWrites) {
    QByteArray garbage;
    // A fixed formula instead of random numbers, so a failure can be repeated. Since 7919 is odd,
    // 256 steps yield each byte value once, beginning 13, 252; 4096 steps go round 16 times.
    for (int i = 0; i < 4096; ++i)
        garbage.append(static_cast<char>((i * 7919 + 13) % 256));
    garbage.append("\n[COM\ncounter\n=\n\"\n[GRAPH]\nDeltaTime=\"\\");
    plant(QSettings::UserScope, garbage);

    EXPECT_EQ(ReadLanguageDirectory(), QString());
    EXPECT_EQ(ReadStartCounter(), 0);
    EXPECT_EQ(ReadComSettings().BaudRate, 57600);
    TGraphSettings g;
    ReadGraphSettings(g);
    EXPECT_EQ(g.DeltaTime, 3.0);

    // Writing has to work on top of the damaged content, not just on an empty file.
    IncrementStartCounter();
    WriteStamp("Jan");
    WriteComSettings(com("ttyS0", 57600, 0, 8, 0));
    EXPECT_EQ(ReadStartCounter(), 1);
    EXPECT_EQ(ReadStamp(), QString("Jan"));
    EXPECT_EQ(ReadComSettings().Name, QString("ttyS0"));
}

TEST_F(RejestrTest, MachineWideValuesComeFromTheSystemFileWhenTheUserHasNone) {
    plant(QSettings::SystemScope, "[General]\n"
                                  "DataBase=$(ZQD640)/Data/English\n"
                                  "sign=Stacja wspólna\n"
                                  "counter=40\n"
                                  "ZQDsDirectory=/srv/zqd\n"
                                  "[COM]\n"
                                  "Name=ttyS3\n"
                                  "BaudRate=9600\n"
                                  "[GRAPH]\n"
                                  "DeltaTime=10\n");
    plant(QSettings::UserScope, "[General]\n"
                                "ZQDsDirectory=/home/jan/zqd\n"
                                "counter=bad\n");

    EXPECT_EQ(ReadLanguageDirectory(), kExeDir + "/Data/English");
    EXPECT_EQ(ReadStamp(), QString("Stacja wspólna"));
    EXPECT_EQ(ReadDirectorySetting("ZQDsDirectory"), QString("/home/jan/zqd"));
    // The user's file has "bad" here. An unreadable value is skipped like a missing one, so the
    // system's 40 is used and not the default 0.
    EXPECT_EQ(ReadStartCounter(), 40);
    EXPECT_EQ(ReadComSettings(), com("ttyS3", 9600, 0, 8, 0));
    // The chart options are the user's own.
    TGraphSettings g;
    EXPECT_FALSE(ReadGraphSettings(g));
    EXPECT_EQ(g, kDefaultGraph);

    // Writes land in the user's file and then take precedence.
    IncrementStartCounter();
    EXPECT_EQ(ReadStartCounter(), 41);
    EXPECT_EQ(stored("counter").toString(), QString("41"));
    // A cleared stamp stays cleared although the system file holds one.
    WriteStamp(" ");
    // Just deleting the user's value would let "Stacja wspólna" show through again, so the user's
    // file has to record that the stamp is empty.
    EXPECT_EQ(ReadStamp(), QString());
    WriteLanguageDirectory(QString());
    EXPECT_EQ(ReadLanguageDirectory(), QString());

    QSettings system(SettingsFileOf(QSettings::SystemScope), QSettings::IniFormat);
    EXPECT_EQ(system.value("counter").toString(), QString("40"));
    EXPECT_EQ(system.value("sign").toString(), QString("Stacja wspólna"));
}

TEST_F(RejestrTest, ComSettingsWriteOnlyWhatDiffers) {
    // What ReadComSettings yields is written nowhere.
    WriteComSettings(ReadComSettings());
    // A write compares with what a read gives now, and without a difference not even the file is
    // created.
    EXPECT_FALSE(QFile::exists(SettingsFileOf(QSettings::UserScope)));

    WriteComSettings(com("ttyUSB0", 57600, 0, 8, 0));
    EXPECT_EQ(stored("COM/Name").toString(), QString("ttyUSB0"));
    // Fields left out of the user's file go on following the system file or the defaults.
    for (const char* name : {"COM/BaudRate", "COM/Parity", "COM/ByteSize", "COM/StopBits"})
        EXPECT_FALSE(userFileHas(name)) << name;

    // Back to the default: differs from the stored name, so it is written.
    WriteComSettings(com("COM2", 57600, 0, 8, 2));
    // The comparison is with the value in force, ttyUSB0, not with the default; otherwise going
    // back to COM2 would be skipped and ttyUSB0 would stay.
    EXPECT_EQ(stored("COM/Name").toString(), QString("COM2"));
    EXPECT_EQ(stored("COM/StopBits").toString(), QString("2"));
    EXPECT_FALSE(userFileHas("COM/BaudRate"));

    // The name is compared with its letter case.
    WriteComSettings(com("com2", 57600, 0, 8, 2));
    EXPECT_EQ(ReadComSettings().Name, QString("com2"));
}

TEST_F(RejestrTest, ComLineValuesKeepTheirLowByte) {
    // The byte fields keep the value modulo 256: 258 gives 2, -249 gives 7 and 256 gives 0.
    // BaudRate is wider and keeps -1.
    plant(QSettings::UserScope, "[COM]\nBaudRate=-1\nParity=258\nByteSize=-249\nStopBits=256\n");
    EXPECT_EQ(ReadComSettings(), com("COM2", -1, 2, 7, 0));
}

TEST_F(RejestrTest, ChartOptionsAreClampedOnWritingAndOnReading) {
    struct Case {
        double deltaTime, brightness;
        double expectedDeltaTime, expectedBrightness;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // DeltaTime is held within 0.1 to 500 and Brightness within 0.5 to 1. NaN goes to the lower
    // limit; it is neither less nor greater than any number, so checks of the form x < low and x >
    // high would let it through.
    const Case cases[] = {
        {0.05, 2.0, 0.1, 1.0}, {1000, 0.2, 500, 0.5},    {0.1, 0.5, 0.1, 0.5},
        {500, 1.0, 500, 1.0},  {nan, nan, 0.1, 0.5},     {inf, -inf, 500, 0.5},
        {-3, 0.75, 0.1, 0.75}, {42.25, 0.9, 42.25, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deltaTime);
        SCOPED_TRACE(c.brightness);
        WriteGraphSettings(graph(c.deltaTime, c.brightness, -1, 0x7FFFFFFF, 0));
        // Looks at the raw value to show that it was limited before saving, since a later read
        // would limit it too.
        EXPECT_EQ(stored("GRAPH/DeltaTime").toDouble(), c.expectedDeltaTime);
        EXPECT_EQ(stored("GRAPH/Brightness").toDouble(), c.expectedBrightness);
        TGraphSettings g;
        EXPECT_TRUE(ReadGraphSettings(g));
        EXPECT_EQ(g, graph(c.expectedDeltaTime, c.expectedBrightness, -1, 0x7FFFFFFF, 0));
    }
}

TEST_F(RejestrTest, ChartOptionsStoredOutOfRangeAreClampedOnReading) {
    // Out-of-range content that no write has limited. Colours have no such range and -5 is kept;
    // the two missing ones take their defaults.
    plant(QSettings::UserScope, "[GRAPH]\nDeltaTime=1000\nBrightness=nan\nAxisColor=-5\n");
    TGraphSettings g;
    EXPECT_TRUE(ReadGraphSettings(g));
    EXPECT_EQ(g, graph(500, 0.5, 0x000000, -5, 0xFFFF00));
}

TEST_F(RejestrTest, UnwritableStoreLeavesEverythingAtItsDefaultSilently) {
    ASSERT_TRUE(BlockUserSettings());

    IncrementStartCounter();
    WriteLanguageDirectory(kExeDir + "/Data/Polski");
    WriteStamp("Jan");
    // These values differ from all the defaults, so one that was kept in memory would show up in
    // the reads below.
    WriteComSettings(com("ttyS0", 1, 2, 3, 4));
    WriteGraphSettings(graph(5, 0.6, 1, 2, 3));

    EXPECT_EQ(ReadStartCounter(), 0);
    EXPECT_EQ(ReadLanguageDirectory(), QString());
    EXPECT_EQ(ReadStamp(), QString());
    EXPECT_EQ(ReadComSettings(), com("COM2", 57600, 0, 8, 0));
    TGraphSettings g;
    EXPECT_FALSE(ReadGraphSettings(g));
}

TEST_F(RejestrTest, ProgramDirectoryFollowsTheExecutableUnlessReplaced) {
    testenv::setProgramDirectory(QString());
    EXPECT_EQ(GetExeDirectory(), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(GetExeDirectory().endsWith('/'));
    testenv::setProgramDirectory("/usr/local/zqd");
    WriteDirectorySetting("TXTsDirectory", "/usr/local/zqd/txt");
    EXPECT_EQ(stored("TXTsDirectory").toString(), QString("$(ZQD640)/txt"));
    // The program has moved: the same stored text, "$(ZQD640)/txt", now leads to the new place.
    testenv::setProgramDirectory("/media/usb/zqd");
    EXPECT_EQ(ReadDirectorySetting("TXTsDirectory"), QString("/media/usb/zqd/txt"));
}
