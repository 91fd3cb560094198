#pragma once

#include "documents/MeasurementDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A measurement file (.zqd) holds one document, one line of the document per
// line of the file. Three stored forms are read:
//  - compressed: the first byte is "H"; a prefix-code table and a bit stream
//    that decode to the scrambled form;
//  - plain: the first line begins with "["; the lines as they are;
//  - scrambled: any other file; every line scrambled by TCrypt.
// Only the scrambled form is written. Text is 8-bit, in code page 1250.
namespace MeasurementFile {

// Why a file was refused, for the user in the chosen language: a message
// key whose text takes the arguments as %1, %2.
struct Problem {
    QString key;
    QStringList arguments;
    bool isEmpty() const { return key.isEmpty(); }
    bool operator==(const Problem&) const = default;
};

enum class Form { Plain, Scrambled, Compressed };

// The largest document the program opens. Real documents have some
// hundreds of lines and some megabytes; these bounds keep a file of
// millions of lines, or one that unpacks to gigabytes, from taking all the
// memory there is, and the program with it.
struct Limits {
    qint64 lines = 1'000'000;
    qint64 characters = 250'000'000;
};

struct ReadResult {
    bool ok = false;
    // Why the file was refused, for the user; empty when it was read or
    // when its document is too large.
    QString error;
    // Refused: the document would pass the limits.
    bool tooLarge = false;
    Form form = Form::Scrambled;
    // Lines with content that the document does not hold; each opens as an
    // empty line in its place: scrambled lines that are no hex text, lines
    // with control characters (a tab aside), lines of a section of key lines
    // ([PROPERTIES], [DEVICE], [OWNER], [DIAGNOSTICIAN], [DATA]) that are no
    // key line, and lines after a zero byte. Lines are judged as they read
    // once saved, without blanks and control characters at their ends.
    // Blank lines, and hex digits too few for one block, lose nothing.
    int droppedLines = 0;
    MeasurementDocument document;
    // Why the file was refused, to be told in the chosen language; `error`
    // says the same in the built-in texts (logs, measurements).
    Problem problem;
};

// A file's bytes, held where the reader can decode the document in place:
// a large file and its document then take the room of one of them, not of
// both. Read the file into data(), as into a QByteArray of that size.
class FileBytes {
public:
    explicit FileBytes(qsizetype size);
    char* data() { return reinterpret_cast<char*>(m_storage.data()); }
    const char* constData() const { return reinterpret_cast<const char*>(m_storage.constData()); }
    qsizetype size() const { return m_size; }
    // Keeps the first `size` bytes (a file that shrank while it was read).
    void truncate(qsizetype size);
    operator QByteArrayView() const { return {constData(), m_size}; }

private:
    friend struct InPlace;
    QString m_storage;
    qsizetype m_size = 0;
};

// Whether a file of that many bytes may hold a document within the limits;
// a larger one need not be read to be refused.
bool withinLimits(qint64 fileBytes, const Limits& limits = {});

// The document held by the bytes of a file. `progress` (may be empty)
// receives rising per cents from 0 to 100 as the bytes are decoded, in the
// thread that reads.
ReadResult read(QByteArrayView bytes, const std::function<void(int)>& progress = {},
                const Limits& limits = {});
// The same over bytes the reader may give back once it no longer needs
// them (a compressed file's, once unpacked), so that a large file's bytes
// and its document are not held at once longer than need be.
ReadResult read(QByteArray&& bytes, const std::function<void(int)>& progress = {},
                const Limits& limits = {});
// The same over bytes whose room the document takes over.
ReadResult read(FileBytes&& bytes, const std::function<void(int)>& progress = {},
                const Limits& limits = {});

// The lines of an 8-bit text: CR LF, a lone CR and a lone LF each end a line,
// a line break at the very end adds no line, and a zero byte ends the text.
QList<QByteArray> splitLines(QByteArrayView text);

// The problem said in a language: the text of "FILE_DAMAGED" around the
// problem's own. `text` gives a message key's text.
QString Describe(const Problem& problem, const std::function<QString(const QString&)>& text);

// The text a compressed file ("H", table length, code table, count, bit
// stream) decodes to, or false with the reason in `error`. A damaged file is
// refused within one pass over its bytes, and nothing is allocated beyond
// what its bit stream can hold. `threads` as for PrefixCode::decode (0: the
// decoder's own choice).
bool decompress(QByteArrayView file, QByteArray& text, Problem& problem, int threads = 0);
// The same with the reason in the built-in texts.
bool decompress(QByteArrayView file, QByteArray& text, QString& error, int threads = 0);

// Order of the code table: shorter code words first, equal lengths by text.
int CompareLengthFirst(const QString& first, const QString& second);

// The bytes of the scrambled form: every line encoded, each ended by CR LF.
// `progress` (may be empty) receives 10, then 10 + i * 80 / n after line i.
QByteArray encode(const MeasurementDocument& document,
                  const std::function<void(int)>& progress = {});
// The same bytes handed to `put` in pieces of whole lines as they are
// made, for a save that writes while it encodes; false as soon as `put`
// returned false. `progress` as for encode.
bool encodeInPieces(const MeasurementDocument& document, const std::function<void(int)>& progress,
                    const std::function<bool(QByteArrayView)>& put);

} // namespace MeasurementFile
