// The program's smaller inputs from outside, which anyone with access to
// the machine can write: the first line of a language file as the language
// list reads it, the records of the distributor library, the settings file
// and the command line. Each must be taken whatever it holds.
//
// Input: a selector byte, then
//  0: a language file's bytes;
//  1: up to four records, each the size the library claims (2 bytes, most
//     significant first), the size it claims to have written (2 bytes) and
//     a length byte with that many bytes of text;
//  2: the user's settings file;
//  3: the command line, its arguments separated by zero bytes.
#include "FuzzApplication.h"
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "core/CommandLine.h"
#include "core/ConfigurationChoices.h"
#include "core/Distributors.h"
#include "core/Locales.h"
#include "core/Rejestr.h"
#include "platform/SettingsBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void writeFile(const QString& path, QByteArrayView bytes) {
    QDir().mkpath(QFileInfo(path).path());
    // Written at once: a file's write buffer would cost more than the write.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        file.write(bytes.data(), bytes.size());
}

// The language files lie here; the settings files would, were any written.
const QTemporaryDir& scratch() {
    static const QTemporaryDir* dir = [] {
        fuzzCoreApplication("fuzz_app_inputs");
        auto* d = new QTemporaryDir(fuzzScratchTemplate(QStringLiteral("fuzz_app_inputs")));
        QCoreApplication::setOrganizationName(QStringLiteral("TARNELL"));
        QCoreApplication::setApplicationName(QStringLiteral("ZQD640"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d->filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, d->filePath("system"));
        return d;
    }();
    return *dir;
}

void languageHeader(QByteArrayView bytes) {
    const QString data = scratch().filePath("Data");
    const QString path = data + QStringLiteral("/Jezyk/zqd640.lng");
    writeFile(path, bytes);
    const int id = ConfigurationChoices::ReadLocaleId(path);
    // Listed exactly when its header names a language the program knows.
    const auto files = ConfigurationChoices::ScanLanguageFiles(data);
    const bool listed = !files.isEmpty() && files.first().path == path;
    check(listed == (id > 0 && locales::isKnown(id)));
    if (listed)
        check(files.first().localeId == id);
}

// The distributor library's answers, taken from the input.
struct FakeRecord {
    int claimedSize;
    int claimedWritten;
    QByteArray text;
};
std::vector<FakeRecord> g_records;

extern "C" int fakeDistributorInfo(int index, char* buffer, int size) {
    if (index < 0 || index >= static_cast<int>(g_records.size()))
        return 0;
    const FakeRecord& r = g_records[std::size_t(index)];
    if (!buffer)
        return r.claimedSize;
    // A library writes what fits, whatever it then claims.
    std::memcpy(buffer, r.text.constData(), std::min<std::size_t>(size, r.text.size()));
    return r.claimedWritten;
}

void distributorRecords(QByteArrayView bytes) {
    g_records.clear();
    std::size_t at = 0;
    while (at + 5 <= std::size_t(bytes.size()) && g_records.size() < 4) {
        const auto u = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
        FakeRecord r;
        r.claimedSize = u(at) << 8 | u(at + 1);
        r.claimedWritten = u(at + 2) << 8 | u(at + 3);
        const std::size_t length = std::min<std::size_t>(u(at + 4), bytes.size() - at - 5);
        r.text = bytes.sliced(qsizetype(at + 5), qsizetype(length)).toByteArray();
        at += 5 + length;
        g_records.push_back(r);
    }
    for (int i = 0; i <= static_cast<int>(g_records.size()); ++i) {
        const QByteArray text = CallDistributorInfo(fakeDistributorInfo, i);
        if (i < static_cast<int>(g_records.size()))
            check(text.size() <= std::max(0, g_records[std::size_t(i)].claimedSize));
        else
            check(text.isEmpty());
        (void)IsMakerRecord(text);
        if (const auto record = ParseDistributorRecord(text)) {
            check(!record->company.trimmed().isEmpty() && !record->country.trimmed().isEmpty());
            check(AddressText(*record).count(QLatin1Char('\n')) <=
                  std::max<qsizetype>(0, record->address.size() - 1));
        }
    }
    // The records go with the input, room and all: an input that ends
    // holding more than it found is run again and the heap searched for leaks.
    std::vector<FakeRecord>().swap(g_records);
}

// What the program reads of its settings when it starts.
struct Settings {
    QString language;
    QStringList directories;
    QString stamp;
    std::int32_t counter = 0;
    TComSettings com;
    TGraphSettings graph;
    bool operator==(const Settings&) const = default;
};

Settings readSettings() {
    Settings s;
    s.language = ReadLanguageDirectory();
    for (const char* name :
         {ConfigurationChoices::kZQDsDirectory, ConfigurationChoices::kTXTsDirectory,
          ConfigurationChoices::kRTFsDirectory})
        s.directories << ReadDirectorySetting(QString::fromLatin1(name));
    s.stamp = ReadStamp();
    s.counter = ReadStartCounter();
    s.com = ReadComSettings();
    ReadGraphSettings(s.graph);
    check(s.graph.DeltaTime >= 0.1 && s.graph.DeltaTime <= 500);
    check(s.graph.Brightness >= 0.5 && s.graph.Brightness <= 1.0);
    return s;
}

void settingsFile(QByteArrayView bytes) {
    // The file's text is handed to the program's reader as a start reads
    // it, from memory: a file would cost more than all the rest, and Qt's
    // copy of every file it read would stay behind.
    scratch(); // the application, made once
    settings::MemoryFiles files(bytes.toByteArray());
    const Settings before = readSettings();
    // A start counts itself in the same file: everything else must read as
    // it did, whatever the file held beside the counter.
    IncrementStartCounter();
    Settings after = readSettings();
    check(after.counter == std::int32_t(std::uint32_t(before.counter) + 1u));
    {
        // The file as saved reads at the next start as it read after the save.
        settings::MemoryFiles saved(files.userText());
        check(readSettings() == after);
    }
    after.counter = before.counter;
    check(after == before);
}

void commandLine(QByteArrayView bytes) {
    QStringList arguments{QStringLiteral("zqd640")};
    for (const QByteArrayView part : QByteArray(bytes.data(), bytes.size()).split('\0'))
        arguments << QString::fromLocal8Bit(part);
    const CommandLine line = ParseCommandLine(arguments, 1000);
    check(line.readTimeout >= 1 && line.readTimeout <= 30000);
    check(line.debug == arguments.contains(QStringLiteral("DEBUG")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0:
        languageHeader(bytes);
        break;
    case 1:
        distributorRecords(bytes);
        break;
    case 2:
        settingsFile(bytes);
        break;
    default:
        commandLine(bytes);
        break;
    }
    return 0;
}
