#include "platform/SettingsIni.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using settings::ini::Map;
using settings::ini::Unreadable;

namespace {

// Texts that need every rule of the syntax: quotes, escapes, blanks at the
// ends, separators, a leading '@', line breaks and letters beyond ASCII.
const char* const kTexts[] = {
    "",
    "plain",
    "  blanks at both ends ",
    "comma, semicolon; equals=",
    "\"quoted\" and \\backslash\\",
    "@at the start",
    "@@two",
    "@Variant(not one)",
    "line\r\nbreak\tand tab",
    "control \x01"
    "1 then a hex digit",
    "Zażółć gęślą jaźń \xF0\x9F\x9A\x97",
    "$(ZQD640)/Data/Polski",
};

Map written(const QString& path, const Map& values) {
    {
        QSettings qt(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            qt.setValue(it.key(), it.value());
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return settings::ini::read(file.readAll());
}

} // namespace

// Files that QSettings wrote read the same here, and files written here
// read the same in QSettings: the program and any tool that uses QSettings
// agree on every text.
TEST(SettingsIni, TextsReadAndWriteAsQSettingsDoes) {
    QTemporaryDir dir;
    Map values;
    int n = 0;
    for (const char* text : kTexts) {
        for (const char* group : {"", "COM/", "Gr oup/"})
            values.insert(QString::fromLatin1(group) + QStringLiteral("key %1").arg(++n),
                          QString::fromUtf8(text));
    }
    EXPECT_EQ(written(dir.filePath("qt.ini"), values), values);

    const QString ours = dir.filePath("ours.ini");
    {
        QFile file(ours);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings::ini::write(values));
    }
    QSettings qt(ours, QSettings::IniFormat);
    EXPECT_EQ(qt.allKeys().size(), values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(qt.value(it.key()).metaType(), QMetaType::fromType<QString>());
        EXPECT_EQ(qt.value(it.key()), it.value());
    }
}

// A value in any form that QSettings would decode into something else than
// its text, however it is quoted or escaped, is never decoded: it reads as
// unreadable and keeps its bytes when the file is written again.
TEST(SettingsIni, TypedValuesAreNeverDecodedAndKeepTheirBytes) {
    struct Case {
        const char* what;
        const char* raw;
    };
    const Case cases[] = {
        // A string list of 4294967295 entries: about 100 GB asked for.
        {"a huge count", "@Variant(\\0\\0\\0\\v\\0\\xff\\xff\\xff\\xff)"},
        {"quoted", "\"@Variant(\\0\\0\\0\\v\\0\\xff\\xff\\xff\\xff)\""},
        {"escaped", "\\x40Variant(\\0\\0\\0\\v\\0\\xff\\xff\\xff\\xff)"},
        {"escaped in octal", "\\100ByteArray(abc)"},
        {"a date", "@DateTime(\\0\\0\\0\\x10\\0)"},
        {"bytes", "@ByteArray(abc)"},
        {"a rectangle", "@Rect(1 2 3 4)"},
        {"a list", "a, b"},
        {"a list of typed values", "@Variant(\\0\\0\\0\\x7f\\0), x"},
        {"one at and text", "@text"},
    };
    QByteArray file = "[General]\n";
    for (const Case& c : cases)
        file += QByteArray(c.what).replace(' ', '_') + '=' + c.raw + '\n';
    file += "kept=@@text\n";

    const Map map = settings::ini::read(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QVariant value = map.value(QString::fromLatin1(c.what).replace(' ', '_'));
        ASSERT_EQ(value.metaType(), QMetaType::fromType<Unreadable>());
        EXPECT_EQ(value.value<Unreadable>().raw, QByteArray(c.raw));
    }
    EXPECT_EQ(map.value("kept"), QString("@text"));
    const QByteArray again = settings::ini::write(map);
    for (const Case& c : cases)
        EXPECT_TRUE(
            again.contains('\n' + QByteArray(c.what).replace(' ', '_') + '=' + c.raw + '\n'))
            << c.what;
    EXPECT_TRUE(again.contains("\nkept=@@text\n"));
    EXPECT_EQ(settings::ini::read(again), map);
}

// A value whose quote or escape is still open at the end of the file would
// swallow the lines written after it: it is dropped, and the rest stays.
TEST(SettingsIni, AValueLeftOpenAtTheEndCannotSwallowTheNextLines) {
    for (const char* open : {"@\"open quote", "@trailing\\"}) {
        SCOPED_TRACE(open);
        Map map = settings::ini::read(QByteArray("[GRAPH]\nDeltaTime=") + open);
        ASSERT_EQ(map.value("GRAPH/DeltaTime").metaType(), QMetaType::fromType<Unreadable>());
        map.insert("GRAPH/AxisColor", QStringLiteral("65535"));
        map.insert("counter", QStringLiteral("3"));
        const Map again = settings::ini::read(settings::ini::write(map));
        EXPECT_EQ(again.value("GRAPH/AxisColor"), QString("65535"));
        EXPECT_EQ(again.value("counter"), QString("3"));
        EXPECT_FALSE(again.contains("GRAPH/DeltaTime"));
    }
}

// Hand-made files: comments, blanks around names, sections in any letter
// case, names QSettings escapes, and lines that are no setting.
TEST(SettingsIni, HandWrittenFilesAreReadAsQSettingsReadsThem) {
    const QByteArray file = "\xEF\xBB\xBF; a comment\n"
                            "  counter = 7   ; why\n"
                            "[COM]\n"
                            "Name=\"ttyUSB0 \"\n"
                            "no equals sign\n"
                            "[gEnErAl]\n"
                            "sign=line one\\nline two\n"
                            "[%General]\n"
                            "x=1\n"
                            "[a%20b]\n"
                            "c\\d=2\n"
                            "=no name\n";
    const Map expected{{"counter", QString("7")},
                       {"COM/Name", QString("ttyUSB0 ")},
                       {"sign", QString("line one\nline two")},
                       {"General/x", QString("1")},
                       {"a b/c/d", QString("2")}};
    EXPECT_EQ(settings::ini::read(file), expected);
}

// Texts that UTF-8 cannot carry through a write are written as escapes and
// read the same at the next start: half of a surrogate pair, which an escape
// can make ("\xdddd" keeps the low 16 bits of its digits), and a byte order
// mark, which the reader drops where it begins a run of UTF-8.
TEST(SettingsIni, TextsUtf8CannotCarryReadTheSameAfterAWrite) {
    const QChar low(char16_t(0xDDDD));
    const QChar high(char16_t(0xD800));
    const QString texts[] = {QStringLiteral("a") + low + QStringLiteral("b"),
                             high + QStringLiteral("1f"),
                             QString(low) + high,
                             QStringLiteral("x\U0001F697"),
                             QStringLiteral("\uFEFF at the start, after a control \x02\uFEFF"),
                             QStringLiteral("\\\uFEFF, quoted")};
    Map map;
    int n = 0;
    for (const QString& text : texts)
        map.insert(QStringLiteral("key %1").arg(++n), text);
    EXPECT_EQ(settings::ini::read(settings::ini::write(map)), map);

    // As a hand-edited file has it.
    const Map read = settings::ini::read("[General]\nDataBase=\\xff\\xf0DDDD\\x=\n");
    EXPECT_EQ(settings::ini::read(settings::ini::write(read)), read);
}
