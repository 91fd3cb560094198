/*
 * Exercises the settings keys, which map registry-like paths to groups in INI files, one for the
 * user and one for the system. Tests plant file texts or write through a Key, then read back
 * through a new Key or plain QSettings. The machine root reads the user's file first and the
 * system's after it, and writes go to the user's file. The last part runs one fixed round of reads
 * and writes on settings in memory and again on files, and expects the same observations and the
 * same text.
 */
#include "platform/SettingsBackend.h"
#include "support/SettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using settings::Access;
using settings::Key;
using settings::Root;
using settings::ValueStatus;

namespace {

// This path itself stands for the [General] section of the files; what follows it, such as \COM,
// names a group.
const QString kProgram = QStringLiteral("\\Software\\TARNELL\\ZQD640");

// Writes a settings file by hand, as an administrator or a damaged disk might.
void plant(QSettings::Scope scope, const QByteArray& content) {
    const QString name = SettingsFileOf(scope);
    // The directory may not exist yet. A failed ASSERT in this helper leaves only the helper, and
    // the calling test runs on.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(name).absolutePath()));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.fileName().toStdString();
    file.write(content);
}

} // namespace

TEST(SettingsBackend, TypedValuesSurviveARoundTripThroughTheFile) {
    {
        // This key lives in its own scope, so it is gone before the values are read back through a
        // second one.
        auto key = Key::open(Root::Machine, kProgram + "\\COM", Access::ReadWrite);
        ASSERT_TRUE(key);
        EXPECT_TRUE(key->writeString("Name", "Zażółć, gęślą\r\n@jaźń"));
        EXPECT_TRUE(key->writeInteger("Min", std::numeric_limits<std::int32_t>::min()));
        EXPECT_TRUE(key->writeInteger("Max", std::numeric_limits<std::int32_t>::max()));
        // One third has no finite decimal form, so the text needs enough digits to give back the
        // same double. The next value is the smallest positive double, which is easily lost as
        // zero.
        EXPECT_TRUE(key->writeDouble("Third", 1.0 / 3.0));
        EXPECT_TRUE(key->writeDouble("Tiny", 5e-324));
        EXPECT_TRUE(key->flush());
    }
    auto key = Key::open(Root::Machine, kProgram + "\\COM", Access::Read);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->readString("Name").value, QString("Zażółć, gęślą\r\n@jaźń"));
    EXPECT_EQ(key->readInteger("Min").value, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(key->readInteger("Max").value, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(key->readDouble("Third").value, 1.0 / 3.0);
    EXPECT_EQ(key->readDouble("Tiny").value, 5e-324);
    // A number reads as text too, but text is no number.
    EXPECT_EQ(key->readString("Max").value, QString("2147483647"));
    EXPECT_EQ(key->readInteger("Name").status, ValueStatus::WrongType);
    EXPECT_EQ(key->readInteger("Missing").status, ValueStatus::Missing);

    // The values went into the group of the subkey in the user's file.
    QSettings file(SettingsFileOf(QSettings::UserScope), QSettings::IniFormat);
    // Plain QSettings reads the file here, so the place of the value is checked without relying on
    // Key.
    EXPECT_EQ(file.value("COM/Max").toString(), QString("2147483647"));
}

TEST(SettingsBackend, TextThatIsNotOfTheAskedTypeIsWrongTyped) {
    // An unquoted comma makes QSettings read a list, while the quoted "1,5" stays a string, though
    // not one that reads as a number. The value of huge is one above the largest 32-bit integer,
    // so it is wrong as an integer but fine as a double.
    plant(QSettings::UserScope, "[General]\n"
                                "word=abc\n"
                                "fraction=1.5\n"
                                "huge=2147483648\n"
                                "empty=\n"
                                "list=a, b\n"
                                "bytes=@ByteArray(abc)\n"
                                "rect=@Rect(1 2 3 4)\n"
                                "decimalComma=\"1,5\"\n"
                                "number=42\n");
    auto key = Key::open(Root::Machine, kProgram, Access::Read);
    ASSERT_TRUE(key);
    struct Case {
        const char* name;
        ValueStatus asString, asInteger, asDouble;
    };
    const ValueStatus ok = ValueStatus::Ok, wrong = ValueStatus::WrongType;
    const Case cases[] = {
        {"word", ok, wrong, wrong},    {"fraction", ok, wrong, ok},
        {"huge", ok, wrong, ok},       {"empty", ok, wrong, wrong},
        {"list", wrong, wrong, wrong}, {"bytes", wrong, wrong, wrong},
        {"rect", wrong, wrong, wrong}, {"decimalComma", ok, wrong, wrong},
        {"number", ok, ok, ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value exists whatever its type, even when no typed read accepts it.
        EXPECT_TRUE(key->valueExists(c.name));
        EXPECT_EQ(key->readString(c.name).status, c.asString);
        EXPECT_EQ(key->readInteger(c.name).status, c.asInteger);
        EXPECT_EQ(key->readDouble(c.name).status, c.asDouble);
    }
}

TEST(SettingsBackend, MachineRootFallsBackToTheSystemFileValueByValue) {
    // The [GRAPH] group is in this file only, which is how the two roots are told apart below.
    plant(QSettings::SystemScope, "[General]\nshared=system\ncount=7\nonlySystem=yes\n"
                                  "[GRAPH]\nDeltaTime=9\n");
    // The text "many" is no integer, so the integer read of count passes over it and finds the
    // system's 7.
    plant(QSettings::UserScope, "[General]\nshared=user\ncount=many\n");

    auto machine = Key::open(Root::Machine, kProgram, Access::Read);
    ASSERT_TRUE(machine);
    EXPECT_EQ(machine->readString("shared").value, QString("user"));
    EXPECT_EQ(machine->readString("onlySystem").value, QString("yes"));
    // The user's wrong-typed value hides nothing.
    EXPECT_EQ(machine->readInteger("count").value, 7);

    // The per-user root never looks at the system file.
    EXPECT_FALSE(Key::open(Root::User, kProgram + "\\GRAPH", Access::Read));
    EXPECT_TRUE(Key::open(Root::Machine, kProgram + "\\GRAPH", Access::Read));

    // Writes go to the user's file only.
    {
        auto key = Key::open(Root::Machine, kProgram, Access::ReadWrite);
        ASSERT_TRUE(key);
        key->writeInteger("count", 8);
        // Deleting takes away the user's value only, so the system's shows through again: shared
        // reads "user" before and "system" after.
        EXPECT_TRUE(key->deleteValue("shared"));
        // There is nothing of this name in the user's file to delete, so the call reports failure
        // and the system's value stays visible.
        EXPECT_FALSE(key->deleteValue("onlySystem"));
        EXPECT_TRUE(key->valueExists("onlySystem"));
    }
    auto again = Key::open(Root::Machine, kProgram, Access::Read);
    EXPECT_EQ(again->readInteger("count").value, 8);
    EXPECT_EQ(again->readString("shared").value, QString("system"));
    QSettings system(SettingsFileOf(QSettings::SystemScope), QSettings::IniFormat);
    EXPECT_EQ(system.value("count").toString(), QString("7"));
}

TEST(SettingsBackend, KeysExistOnlyOnceSomethingWasWritten) {
    const QString graph = kProgram + "\\GRAPH";
    EXPECT_FALSE(Key::open(Root::User, graph, Access::Read));
    {
        auto key = Key::open(Root::User, graph, Access::ReadWrite);
        // Opening for writing succeeds on a key that does not exist, but leaves no trace unless a
        // value is written.
        ASSERT_TRUE(key);
    }
    EXPECT_FALSE(Key::open(Root::User, graph, Access::Read));
    EXPECT_FALSE(QFile::exists(SettingsFileOf(QSettings::UserScope)));
    {
        auto key = Key::open(Root::User, graph, Access::ReadWrite);
        // There is no flush() here: the value must be found by a new key once this one is
        // destroyed.
        key->writeDouble("DeltaTime", 2.5);
    }
    EXPECT_TRUE(Key::open(Root::User, graph, Access::Read));
    EXPECT_FALSE(Key::open(Root::User, kProgram + "\\COM", Access::Read));
}

TEST(SettingsBackend, BadPathsAndNamesAreRefused) {
    // In turn: an empty path, one without the program's part, one under another top key, and one
    // with a slash inside a part.
    for (const char* path : {"", "\\Software\\TARNELL", "\\Hardware\\TARNELL\\ZQD640",
                             "\\Software\\TAR/NELL\\ZQD640"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Key::open(Root::Machine, path, Access::ReadWrite));
    }
    auto key = Key::open(Root::Machine, kProgram, Access::ReadWrite);
    ASSERT_TRUE(key);
    // Names with separators would land in a subkey.
    EXPECT_FALSE(key->writeString("GRAPH/DeltaTime", "1"));
    EXPECT_FALSE(key->writeInteger("sub\\name", 1));
    EXPECT_FALSE(key->writeDouble("", 1));
    EXPECT_FALSE(key->readString("GRAPH/DeltaTime").ok());
    // Refused writes leave nothing pending, so the flush succeeds and still no file appears.
    EXPECT_TRUE(key->flush());
    EXPECT_FALSE(QFile::exists(SettingsFileOf(QSettings::UserScope)));

    // A value name never removes a subkey of the same name.
    {
        auto graph = Key::open(Root::User, kProgram + "\\GRAPH", Access::ReadWrite);
        graph->writeInteger("AxisColor", 1);
    }
    EXPECT_FALSE(key->deleteValue("GRAPH"));
    // Closes the key first, so that anything its delete might have left to be written would be on
    // disk before the group is looked for.
    key.reset();
    EXPECT_TRUE(Key::open(Root::User, kProgram + "\\GRAPH", Access::Read));

    // A key opened for reading refuses changes even though the value it is asked to change exists.
    auto readOnly = Key::open(Root::User, kProgram + "\\GRAPH", Access::Read);
    EXPECT_FALSE(readOnly->writeInteger("AxisColor", 2));
    EXPECT_FALSE(readOnly->deleteValue("AxisColor"));
}

TEST(SettingsBackend, AnUnwritableLocationRefusesToOpenForWriting) {
    ASSERT_TRUE(BlockUserSettings());
    EXPECT_FALSE(Key::open(Root::Machine, kProgram, Access::ReadWrite));
    EXPECT_FALSE(Key::open(Root::Machine, kProgram, Access::Read));
}

TEST(SettingsBackend, NotANumberAndInfinitiesKeepTheirKind) {
    {
        auto key = Key::open(Root::User, kProgram + "\\GRAPH", Access::ReadWrite);
        key->writeDouble("nan", std::numeric_limits<double>::quiet_NaN());
        key->writeDouble("inf", -std::numeric_limits<double>::infinity());
    }
    auto key = Key::open(Root::User, kProgram + "\\GRAPH", Access::Read);
    ASSERT_TRUE(key->readDouble("nan").ok());
    // NaN is unequal to itself, so a plain comparison would fail even on a correct value.
    EXPECT_TRUE(std::isnan(key->readDouble("nan").value));
    EXPECT_EQ(key->readDouble("inf").value, -std::numeric_limits<double>::infinity());
}

namespace {

// What the program sees of the settings through a fixed round of keys:
// which keys open, every value as each type, and the results of writes.
QStringList observe() {
    // Each observation becomes one line of text, so two runs can be compared as whole lists and a
    // difference shows which key or value it concerns. The order of the loops is part of the
    // result.
    QStringList seen;
    const auto readAll = [&seen] {
        for (const Root root : {Root::Machine, Root::User}) {
            for (const char* group : {"", "\\COM", "\\GRAPH", "\\GRAPH\\SUB"}) {
                auto key = Key::open(root, kProgram + group, Access::Read);
                // Noted before the check below, so that a key that does not open is part of the
                // record too.
                seen << QString("%1%2 %3").arg(int(root)).arg(group).arg(bool(key));
                if (!key)
                    continue;
                for (const char* name : {"Name", "counter", "DeltaTime", "sign", "missing"}) {
                    const auto text = key->readString(name);
                    const auto integer = key->readInteger(name);
                    const auto real = key->readDouble(name);
                    // Status and value are both recorded, so the runs must also agree on what a
                    // failed read returns.
                    seen << QString("%1 %2 %3:%4 %5:%6 %7:%8")
                                .arg(name)
                                .arg(key->valueExists(name))
                                .arg(int(text.status))
                                .arg(text.value)
                                .arg(int(integer.status))
                                .arg(integer.value)
                                .arg(int(real.status))
                                .arg(real.value);
                }
            }
        }
    };
    readAll();
    {
        // The writing keys live in a scope of their own, so they are closed before the second
        // round of reads looks for their changes.
        auto key = Key::open(Root::Machine, kProgram, Access::ReadWrite);
        seen << QString("writable %1").arg(bool(key));
        if (key) {
            seen << QString("counter %1").arg(key->writeInteger("counter", 5));
            seen << QString("delete %1").arg(key->deleteValue("sign"));
        }
        auto com = Key::open(Root::Machine, kProgram + "\\COM", Access::ReadWrite);
        if (com)
            seen << QString("name %1").arg(com->writeString("Name", "USB"));
    }
    readAll();
    return seen;
}

struct FilesCase {
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    // The texts of the two files; an empty one means that the file does not exist.
    const char* user;
    const char* system;
    // Makes GoogleTest print the name in its messages instead of the raw members of the struct.
    friend void PrintTo(const FilesCase& c, std::ostream* os) { *os << c.name; }
};

class MemoryFilesTest : public ::testing::TestWithParam<FilesCase> {};

// Settings held in memory read and write exactly as the same texts in
// files: the same keys open, the same values read with the same types, and
// what is written is what the file would have been written with.
TEST_P(MemoryFilesTest, ReadAndWriteAsTheFilesDo) {
    const FilesCase& c = GetParam();
    QStringList inMemory;
    QByteArray memoryText;
    {
        // While this object lives, the keys that observe() opens work on its texts instead of the
        // files. The text is fetched before the scope ends, as it is gone with the object.
        settings::MemoryFiles memory(c.user, c.system);
        inMemory = observe();
        memoryText = memory.userText();
    }
    // Nothing of the texts reached the files.
    EXPECT_FALSE(QFile::exists(SettingsFileOf(QSettings::UserScope)));
    // The files are planted only after the run in memory, or the check above could not tell
    // whether that run had touched them.
    if (*c.user)
        plant(QSettings::UserScope, c.user);
    if (*c.system)
        plant(QSettings::SystemScope, c.system);
    const QStringList inFiles = observe();
    EXPECT_EQ(inMemory, inFiles);
    QFile file(SettingsFileOf(QSettings::UserScope));
    // The file is there even in the case without texts, because observe() has written to it.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(memoryText, file.readAll());
}

// The cases go from no settings at all to texts with quotes and escapes, a user's value of the
// wrong type over a good one of the system's, and damage: a byte order mark, an unclosed section
// and quote, a value without a name. For damaged text no particular reading is demanded, only the
// same one from memory and from files.
const FilesCase kFilesCases[] = {
    {"NoFiles", "", ""},
    {"UserOnly",
     "[General]\nName=top\ncounter=41\nsign=\"a;b\"\\r\\nc\n"
     "[COM]\nName=COM3\ncounter=x\n[GRAPH]\nDeltaTime=2.5\nAxisColor=255\n",
     ""},
    {"SystemOnly", "", "[General]\ncounter=7\nsign=stamp\n[GRAPH]\nDeltaTime=9\n"},
    {"UserOverSystem", "[General]\ncounter=many\nsign=mine\n[COM]\nName=@Variant(\\0\\0)\n",
     "[General]\ncounter=7\nsign=theirs\n[COM]\nName=ttyS0\n[GRAPH%5CSUB]\nDeltaTime=1\n"},
    {"Damaged", "\xEF\xBB\xBF[COM\nName=\"open\n=nameless\ncounter=@ByteArray(12)\n[GRAPH]\\",
     "garbage\n[]\n"},
};

INSTANTIATE_TEST_SUITE_P(Texts, MemoryFilesTest, ::testing::ValuesIn(kFilesCases),
                         [](const ::testing::TestParamInfo<FilesCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
