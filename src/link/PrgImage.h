#pragma once

#include "platform/TStringList.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// A firmware image file (".prg"): text lines in the program's code page.
// Line 1 is a header of exactly 33 characters: the image type ("1"
// program, "2" system, "3" loader), the image date as DDMMYYYY and a
// version text of 24 characters. Every further line holds one block of the
// image as hex digits, which is written to the scanner as it stands; the
// header stays on the PC.
namespace prg {

constexpr int kHeaderLength = 33;
constexpr int kVersionLength = 24;
// The most data bytes one service frame can carry: its length byte counts
// the frame's own five bytes too.
constexpr int kMaxBlockBytes = 250;
// A file larger than this cannot hold an image the scanner takes (4 MiB of
// data as hex, with line breaks, is about 8.1 MiB); it is not read at all.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

struct Header {
    int type = 0;    // 1 program, 2 system, 3 loader
    QDate date;      // valid only when the header is
    QString version; // without leading and trailing blanks
};

// Why a file is not an image; None when it is one.
enum class Fault {
    None,
    TooFewLines,   // a header and at least two data lines are needed
    HeaderLength,  // the header is not exactly 33 characters
    HeaderType,    // the first character is not 1, 2 or 3
    HeaderDate,    // day, month or year is 0, unreadable, or no calendar date
    HeaderVersion, // the version is blank
    DataLine,      // an empty line, an odd number of digits or a non-hex character
    BlockTooLong,  // a block longer than a service frame can carry
};

// Reads the header line; Fault::None and the header's fields when it is a
// valid one.
Fault ParseHeader(const QString& line, Header& header);
// A data line: an even, non-zero number of hex digits in either case.
bool IsDataLine(const QString& line);
// The whole file: the header, at least two data lines, each a block that
// fits one frame. The first fault found, header first.
Fault CheckImage(const TStringList& lines, Header* header = nullptr);
// Data bytes of the image: half the digits of every line after the header.
qint64 ImageSize(const TStringList& lines);

// The lines of a file's bytes: the program's code page, lines ending with
// CR LF, LF or CR; a line break at the very end adds no empty line.
TStringList LinesFromBytes(const QByteArray& bytes);
// The lines as a file's bytes, each ending with CR LF.
QByteArray BytesFromLines(const TStringList& lines);
// false when the file cannot be read, `errorCode` (an errno value) saying
// why, or when it is too large to be an image, `errorCode` 0.
bool ReadFile(const QString& path, TStringList& lines, int& errorCode);
// Writes through a temporary file, so that a failed write leaves an old
// file as it was; `errorCode` (an errno value) says why it failed.
bool WriteFile(const QString& path, const TStringList& lines, int& errorCode);

// The header of an image read from the scanner: the text of the first read
// reply's data, at most 33 bytes, ending early at a byte 00 or FF.
QString HeaderFromReadData(const QString& hexData);

} // namespace prg
