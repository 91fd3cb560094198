#include "platform/SettingsBackend.h"
#include "support/SettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using settings::Access;
using settings::Key;
using settings::Root;
using settings::ValueStatus;

namespace {

const QString kProgram = QStringLiteral("\\Software\\TARNELL\\ZQD640");

// Writes a settings file by hand, as an administrator or a damaged disk might.
void plant(QSettings::Scope scope, const QByteArray& content) {
    const QString name = SettingsFileOf(scope);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(name).absolutePath()));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.fileName().toStdString();
    file.write(content);
}

} // namespace

TEST(SettingsBackend, TypedValuesSurviveARoundTripThroughTheFile) {
    {
        auto key = Key::open(Root::Machine, kProgram + "\\COM", Access::ReadWrite);
        ASSERT_TRUE(key);
        EXPECT_TRUE(key->writeString("Name", "Zażółć, gęślą\r\n@jaźń"));
        EXPECT_TRUE(key->writeInteger("Min", std::numeric_limits<std::int32_t>::min()));
        EXPECT_TRUE(key->writeInteger("Max", std::numeric_limits<std::int32_t>::max()));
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
    EXPECT_EQ(file.value("COM/Max").toString(), QString("2147483647"));
}

TEST(SettingsBackend, TextThatIsNotOfTheAskedTypeIsWrongTyped) {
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
        EXPECT_TRUE(key->valueExists(c.name));
        EXPECT_EQ(key->readString(c.name).status, c.asString);
        EXPECT_EQ(key->readInteger(c.name).status, c.asInteger);
        EXPECT_EQ(key->readDouble(c.name).status, c.asDouble);
    }
}

TEST(SettingsBackend, MachineRootFallsBackToTheSystemFileValueByValue) {
    plant(QSettings::SystemScope, "[General]\nshared=system\ncount=7\nonlySystem=yes\n"
                                  "[GRAPH]\nDeltaTime=9\n");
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
        EXPECT_TRUE(key->deleteValue("shared"));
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
        ASSERT_TRUE(key);
    }
    EXPECT_FALSE(Key::open(Root::User, graph, Access::Read));
    EXPECT_FALSE(QFile::exists(SettingsFileOf(QSettings::UserScope)));
    {
        auto key = Key::open(Root::User, graph, Access::ReadWrite);
        key->writeDouble("DeltaTime", 2.5);
    }
    EXPECT_TRUE(Key::open(Root::User, graph, Access::Read));
    EXPECT_FALSE(Key::open(Root::User, kProgram + "\\COM", Access::Read));
}

TEST(SettingsBackend, BadPathsAndNamesAreRefused) {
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
    EXPECT_TRUE(key->flush());
    EXPECT_FALSE(QFile::exists(SettingsFileOf(QSettings::UserScope)));

    // A value name never removes a subkey of the same name.
    {
        auto graph = Key::open(Root::User, kProgram + "\\GRAPH", Access::ReadWrite);
        graph->writeInteger("AxisColor", 1);
    }
    EXPECT_FALSE(key->deleteValue("GRAPH"));
    key.reset();
    EXPECT_TRUE(Key::open(Root::User, kProgram + "\\GRAPH", Access::Read));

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
    EXPECT_TRUE(std::isnan(key->readDouble("nan").value));
    EXPECT_EQ(key->readDouble("inf").value, -std::numeric_limits<double>::infinity());
}
