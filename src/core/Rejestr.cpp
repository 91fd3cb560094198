// The program's persistent settings, read and written at once, nothing cached.
#include "core/Rejestr.h"

#include "platform/CodePage.h"
#include "platform/Environment.h"
#include "platform/Loaddll.h"
#include "platform/SettingsBackend.h"

#include <QCoreApplication>

#include <memory>

using settings::Access;
using settings::Key;
using settings::Root;

namespace {

// Key path and value names, in registry form; the backend maps them onto
// the settings files.
const char* const kKeyPath = "\\Software\\TARNELL\\ZQD640";
// Brings its own leading backslash, whereas kGraph has none and graphKey() adds it.
const char* const kComKey = "\\COM";
const char* const kName = "Name";
const char* const kBaudRate = "BaudRate";
const char* const kParity = "Parity";
const char* const kByteSize = "ByteSize";
const char* const kStopBits = "StopBits";
// ReadRegistryPath treats this name apart: with nothing stored it stays empty, where other
// expanded values fall back to the program's directory.
const char* const kDataBase = "DataBase";
const char* const kCounter = "counter";
const char* const kSign = "sign";
const char* const kGraph = "GRAPH";
const char* const kDeltaTime = "DeltaTime";
const char* const kBrightness = "Brightness";
const char* const kBackgroundColor = "BackgroundColor";
const char* const kAxisColor = "AxisColor";
const char* const kAddLineColor = "AddLineColor";

// Stands for the program's directory at the start of a stored path. WithProgramMacro puts it in
// and ReadRegistryPath takes it out, so paths already stored depend on this exact text.
const QString kMacro = QStringLiteral("$(ZQD640)");

QString programKey() {
    return QLatin1String(kKeyPath);
}
QString comKey() {
    return programKey() + QLatin1String(kComKey);
}
QString graphKey() {
    return programKey() + QLatin1Char('\\') + QLatin1String(kGraph);
}

// True when path is dir itself or lies below it. A path that merely begins
// with the same letters (a sibling "/opt/zqd640-old" of "/opt/zqd640") is not
// under it: written with the macro it would follow the program when the
// program moves. Letter case counts, as it does in the file system.
bool isUnderDirectory(const QString& path, const QString& dir) {
    if (dir.isEmpty() || !path.startsWith(dir, Qt::CaseSensitive))
        return false;
    // For dir "/opt/zqd640" the character after it must be a slash. A dir that ends in one, such
    // as "/", has already matched its slash. The size test comes first because at() may not read
    // past the end of an equal path.
    return path.size() == dir.size() || dir.endsWith(QLatin1Char('/')) ||
           path.at(dir.size()) == QLatin1Char('/');
}

// A key that does not open and a value that is missing both count as empty. With expand,
// "$(ZQD640)/lang" becomes "/opt/zqd640/lang" when the program lies in "/opt/zqd640"; without it
// the stored text comes back as it is.
QString ReadRegistryPath(const QString& valueName, bool expand) {
    QString value;
    if (auto key = Key::open(Root::Machine, programKey(), Access::Read)) {
        if (auto stored = key->readString(valueName); stored.ok())
            value = stored.value;
    }
    if (expand) {
        if (value.isEmpty() && valueName != QLatin1String(kDataBase))
            return GetExeDirectory();
        if (value.startsWith(kMacro, Qt::CaseSensitive))
            value = GetExeDirectory() + value.mid(kMacro.size());
    }
    return value;
}

// Stores the trimmed text, or removes the value when nothing is left of it. When the key does not
// open for writing, nothing is stored and the caller is not told.
void WriteRegistryPath(const QString& valueName, const QString& text, bool macro) {
    auto key = Key::open(Root::Machine, programKey(), Access::ReadWrite);
    if (!key)
        return;
    QString value = trimAnsi(text);
    if (value.isEmpty()) {
        key->deleteValue(valueName);
        // A system-wide value would show through the deleted one; an empty
        // one reads the same as a missing one for every accessor here.
        if (key->valueExists(valueName))
            key->writeString(valueName, QString());
        return;
    }
    // The macro goes in after the trimming, because the comparison with the program's directory
    // starts at the first character.
    if (macro)
        value = WithProgramMacro(value, GetExeDirectory());
    key->writeString(valueName, value);
}

// Out of range, and not a number at all, goes to the nearer bound; NaN to
// the lower one.
double clamp(double value, double low, double high) {
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

// GraphSettings applies the same bounds to each value it reads, so a change of a range has to be
// made in both places. A DeltaTime of 1000 is stored as 500.
void clampGraph(TGraphSettings& s) {
    s.DeltaTime = clamp(s.DeltaTime, 0.1, 500.0);
    s.Brightness = clamp(s.Brightness, 0.5, 1.0);
}

// The starting point of every read. DeltaTime and Brightness lie within the bounds of clampGraph.
TGraphSettings defaultGraphSettings() {
    TGraphSettings s;
    s.DeltaTime = 3.0;
    s.Brightness = 1.0;
    s.BackgroundColor = 0x00000000;
    s.AxisColor = 0x0000FFFF;
    s.AddLineColor = 0x00FFFF00;
    return s;
}

// One routine for both directions, so that names and order stay together. The result speaks for
// reading alone: true when the key could be opened. Writing returns false even after storing, and
// WriteGraphSettings ignores it.
bool GraphSettings(TGraphSettings& s, bool write) {
    // The defaults go in before the key is opened, so a missing key or a missing single value
    // leaves usable settings. Whatever the caller had in s is lost on a read.
    if (!write)
        s = defaultGraphSettings();
    auto key = Key::open(Root::User, graphKey(), write ? Access::ReadWrite : Access::Read);
    if (!key)
        return false;
    if (write) {
        // The bounds are applied to a copy; s keeps the values it came with.
        TGraphSettings clamped = s;
        clampGraph(clamped);
        key->writeDouble(QLatin1String(kDeltaTime), clamped.DeltaTime);
        key->writeDouble(QLatin1String(kBrightness), clamped.Brightness);
        key->writeInteger(QLatin1String(kBackgroundColor), clamped.BackgroundColor);
        key->writeInteger(QLatin1String(kAxisColor), clamped.AxisColor);
        key->writeInteger(QLatin1String(kAddLineColor), clamped.AddLineColor);
        return false;
    }
    if (auto v = key->readDouble(QLatin1String(kDeltaTime)); v.ok())
        s.DeltaTime = clamp(v.value, 0.1, 500.0);
    if (auto v = key->readDouble(QLatin1String(kBrightness)); v.ok())
        s.Brightness = clamp(v.value, 0.5, 1.0);
    if (auto v = key->readInteger(QLatin1String(kBackgroundColor)); v.ok())
        s.BackgroundColor = v.value;
    if (auto v = key->readInteger(QLatin1String(kAxisColor)); v.ok())
        s.AxisColor = v.value;
    if (auto v = key->readInteger(QLatin1String(kAddLineColor)); v.ok())
        s.AddLineColor = v.value;
    return true;
}

} // namespace

// A directory supplied by the application's environment wins. Without an environment, without its
// function, or with an empty answer, the directory of the executable is used. It is asked for on
// each call, so the macro expands to the current place.
QString GetExeDirectory() {
    const Environment* environment = environmentOf(QCoreApplication::instance());
    const QString given =
        environment && environment->programDirectory ? environment->programDirectory() : QString();
    return given.isEmpty() ? QCoreApplication::applicationDirPath() : given;
}

// "/opt/zqd640/lang" becomes "$(ZQD640)/lang", and the program's directory itself becomes the bare
// macro. A path outside it stays absolute.
QString WithProgramMacro(const QString& path, const QString& programDirectory) {
    if (!isUnderDirectory(path, programDirectory))
        return path;
    return kMacro + path.mid(programDirectory.size());
}

// Empty when no directory has been stored; the caller gets no fallback here.
QString ReadLanguageDirectory() {
    return ReadRegistryPath(QLatin1String(kDataBase), true);
}

void WriteLanguageDirectory(const QString& directory) {
    WriteRegistryPath(QLatin1String(kDataBase), directory, true);
}

// Unlike ReadLanguageDirectory, a name without a stored value gives the program's directory.
QString ReadDirectorySetting(const QString& valueName) {
    return ReadRegistryPath(valueName, true);
}

void WriteDirectorySetting(const QString& valueName, const QString& directory) {
    WriteRegistryPath(valueName, directory, true);
}

// Read and written without the macro, so a stamp that happens to begin with its text is not
// changed into a path.
QString ReadStamp() {
    return ReadRegistryPath(QLatin1String(kSign), false);
}

void WriteStamp(const QString& text) {
    WriteRegistryPath(QLatin1String(kSign), text, false);
}

// A key that does not open, a missing counter and one that cannot be read as an integer all count
// as 0, so the first increment stores 1.
std::int32_t ReadStartCounter() {
    auto key = Key::open(Root::Machine, programKey(), Access::Read);
    if (!key)
        return 0;
    const auto counter = key->readInteger(QLatin1String(kCounter));
    return counter.ok() ? counter.value : 0;
}

// After 2147483647 the counter goes on at -2147483648.
void IncrementStartCounter() {
    // Unsigned arithmetic wraps where signed overflow would be undefined.
    const auto next =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadStartCounter()) + 1u);
    if (auto key = Key::open(Root::Machine, programKey(), Access::ReadWrite))
        key->writeInteger(QLatin1String(kCounter), next);
}

TComSettings DefaultComSettings() {
    TComSettings s;
    // The default port depends on what LdCanNotifyDevices() answers at the time of the call, so it
    // may differ between two calls.
    s.Name = LdCanNotifyDevices() ? kUsbPortName : QStringLiteral("COM2");
    s.BaudRate = 57600;
    s.Parity = 0;
    s.ByteSize = 8;
    s.StopBits = 0;
    return s;
}

// Each value falls back on its own: with only BaudRate stored, the other four come from
// DefaultComSettings.
TComSettings ReadComSettings() {
    TComSettings s = DefaultComSettings();
    auto key = Key::open(Root::Machine, comKey(), Access::Read);
    if (!key)
        return s;
    if (auto v = key->readString(QLatin1String(kName)); v.ok())
        s.Name = v.value;
    if (auto v = key->readInteger(QLatin1String(kBaudRate)); v.ok())
        s.BaudRate = v.value;
    if (auto v = key->readInteger(QLatin1String(kParity)); v.ok())
        s.Parity = static_cast<std::uint8_t>(v.value);
    if (auto v = key->readInteger(QLatin1String(kByteSize)); v.ok())
        s.ByteSize = static_cast<std::uint8_t>(v.value);
    if (auto v = key->readInteger(QLatin1String(kStopBits)); v.ok())
        s.StopBits = static_cast<std::uint8_t>(v.value);
    return s;
}

// Compares with what a read gives now and writes just the differences, so unchanged settings do
// not even open the key for writing. A value equal to its default is not stored when none is
// there, and keeps following DefaultComSettings.
void WriteComSettings(const TComSettings& settings) {
    const TComSettings current = ReadComSettings();
    if (settings == current)
        return;
    auto key = Key::open(Root::Machine, comKey(), Access::ReadWrite);
    if (!key)
        return;
    if (settings.Name != current.Name)
        key->writeString(QLatin1String(kName), settings.Name);
    if (settings.BaudRate != current.BaudRate)
        key->writeInteger(QLatin1String(kBaudRate), settings.BaudRate);
    if (settings.Parity != current.Parity)
        key->writeInteger(QLatin1String(kParity), settings.Parity);
    if (settings.ByteSize != current.ByteSize)
        key->writeInteger(QLatin1String(kByteSize), settings.ByteSize);
    if (settings.StopBits != current.StopBits)
        key->writeInteger(QLatin1String(kStopBits), settings.StopBits);
}

// False means the key could not be opened, and settings then hold the defaults. True does not
// promise that every value was stored: those missing are defaults as well.
bool ReadGraphSettings(TGraphSettings& settings) {
    return GraphSettings(settings, false);
}

// The copy is needed because GraphSettings takes a reference it may change; out-of-range values
// are clamped on the way to the store.
void WriteGraphSettings(const TGraphSettings& settings) {
    TGraphSettings copy = settings;
    GraphSettings(copy, true);
}
