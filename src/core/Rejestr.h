#pragma once

#include <QString>

#include <cstdint>

// The program's persistent settings. Every accessor opens its own key, reads
// or writes, and closes it again: nothing is cached, so a value written is
// seen by the next read at once. Paths under the program directory are
// stored with "$(ZQD640)" in its place, so that an installation can move.
// A value missing or stored with the wrong type reads as its default;
// failures to write are silent.

// The port name that chooses the scanner's USB bridge rather than a port.
inline const QString kUsbPortName = QStringLiteral("USB");

// The serial connection: "USB" or a port name, and four line values that
// are kept beside it.
struct TComSettings {
    QString Name;
    std::int32_t BaudRate = 0;
    std::uint8_t Parity = 0;
    std::uint8_t ByteSize = 0;
    std::uint8_t StopBits = 0;

    bool operator==(const TComSettings&) const = default;
};

// The chart options; colours are 0x00BBGGRR, red in the low byte.
struct TGraphSettings {
    double DeltaTime = 0;  // seconds, held within 0.1 to 500
    double Brightness = 0; // held within 0.5 to 1.0
    std::int32_t BackgroundColor = 0;
    std::int32_t AxisColor = 0;
    std::int32_t AddLineColor = 0;

    bool operator==(const TGraphSettings&) const = default;
};

// The directory of the program's executable, without a trailing separator;
// what "$(ZQD640)" stands for. The application's Environment may name
// another (tests).
QString GetExeDirectory();
// The path with "$(ZQD640)" in place of the program directory when it is
// that directory or lies below it; any other path as it is.
QString WithProgramMacro(const QString& path, const QString& programDirectory);

// "DataBase": the directory holding the language file; empty when missing.
QString ReadLanguageDirectory();
// An empty or blank directory deletes the value.
void WriteLanguageDirectory(const QString& directory);

// One of the working directories by value name ("ZQDsDirectory",
// "TXTsDirectory", "RTFsDirectory"); the program directory when missing.
QString ReadDirectorySetting(const QString& valueName);
void WriteDirectorySetting(const QString& valueName, const QString& directory);

// "sign": the diagnostician's stamp, lines joined by CR LF, as stored.
QString ReadStamp();
// Stored trimmed; a blank text deletes the value.
void WriteStamp(const QString& text);

// "counter": the number of program starts; 0 means the first start.
std::int32_t ReadStartCounter();
void IncrementStartCounter();

// "USB" where device notification is available, else "COM2"; 57600, 0, 8, 0.
TComSettings DefaultComSettings();
TComSettings ReadComSettings();
// Writes only the values that differ from what ReadComSettings yields, and
// touches nothing when none does.
void WriteComSettings(const TComSettings& settings);

// Fills in the stored chart options over their defaults, clamped; true when
// the user's chart key exists, false when the defaults came back untouched.
bool ReadGraphSettings(TGraphSettings& settings);
// Writes all five, the two numbers clamped first.
void WriteGraphSettings(const TGraphSettings& settings);
