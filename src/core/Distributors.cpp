// The program's distributors, read from the maker's optional library beside the program.
#include "core/Distributors.h"

#include "core/Rejestr.h"
#include "platform/CodePage.h"
#include "platform/TStringList.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A record is a handful of short lines; anything larger is a fault of the
// library, and so is an endless list.
constexpr int kMaxRecordBytes = 64 * 1024;
constexpr int kMaxRecords = 1000;

QString libraryPath() {
    return GetExeDirectory() + QLatin1Char('/') + QLatin1String(kDistributorLibrary);
}

// Returns null both when the library did not load and when resolve leaves the pointer unset.
// Callers need no check of their own: CallDistributorInfo turns a null function into an empty
// record, so forEachRecord stops at index 0.
DistributorInfoFunction resolveExport(DynamicLibrary& library) {
    DistributorInfoFunction function = nullptr;
    if (library.isLoaded())
        library.resolve("DistributorInfo", function);
    return function;
}

// An empty record ends the walk, while the maker's record is only passed over. With the maker at
// 0, a distributor at 1 and nothing at 2, visit runs once and index 3 is not asked for.
template <typename Visit> void forEachRecord(DistributorInfoFunction function, Visit visit) {
    for (int index = 0; index < kMaxRecords; ++index) {
        const QByteArray text = CallDistributorInfo(function, index);
        if (text.isEmpty())
            return;
        if (!IsMakerRecord(text))
            visit(text);
    }
}

} // namespace

QByteArray CallDistributorInfo(DistributorInfoFunction function, int index) {
    if (!function)
        return QByteArray();
    const int size = function(index, nullptr, 0);
    if (size <= 0 || size > kMaxRecordBytes)
        return QByteArray();
    // The buffer has exactly the size the first call reported, and the same size is passed as the
    // limit of the second call.
    QByteArray buffer(size, '\0');
    const int written = function(index, buffer.data(), size);
    if (written <= 0)
        return QByteArray();
    // The second call's count may differ from the first. With a size of 40, a return of 35 keeps
    // 35 bytes and a return of 60 keeps 40.
    buffer.truncate(std::min(written, size));
    return buffer;
}

bool IsMakerRecord(const QByteArray& text) {
    // Lowered only when it could be the name: a record may run to 64 KB.
    static constexpr char maker[] = "tarnell";
    // sizeof counts the terminating zero, hence the minus one: only a text of exactly 7 bytes is
    // lowered and compared.
    return text.size() == qsizetype(sizeof maker - 1) && text.toLower() == maker;
}

std::optional<DistributorRecord> ParseDistributorRecord(const QByteArray& text) {
    TStringList lines;
    lines.setText(codepage::decode(text));
    const auto value = [&lines](const QString& name) { return lines.value(name); };
    DistributorRecord record;
    record.company = value(QStringLiteral("FIRMA"));
    record.country = value(QStringLiteral("KRAJ"));
    if (trimAnsi(record.company).isEmpty() || trimAnsi(record.country).isEmpty())
        return std::nullopt;
    // Numbering must run without gaps: ADRES1, ADRES2 and ADRES4 give two lines, because the empty
    // ADRES3 ends the loop.
    for (int n = 1;; ++n) {
        const QString line = value(QStringLiteral("ADRES") + QString::number(n));
        if (line.isEmpty())
            break;
        record.address.append(line);
    }
    record.phone = value(QStringLiteral("TELEFON"));
    record.mail = value(QStringLiteral("MAIL"));
    record.web = value(QStringLiteral("WWW"));
    record.logo = value(QStringLiteral("LOGO"));
    return record;
}

QString AddressText(const DistributorRecord& record) {
    QString text = record.address.join(QLatin1Char('\n'));
    const auto isBlank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    // Only the two ends are trimmed; blank lines and spaces between address lines stay. A text of
    // nothing but blanks leaves begin equal to end and gives an empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

int CountDistributors() {
    DynamicLibrary library(QFile::encodeName(libraryPath()));
    int count = 0;
    forEachRecord(resolveExport(library), [&count](const QByteArray&) { ++count; });
    return count;
}

DistributorLibrary::DistributorLibrary() : DistributorLibrary(libraryPath()) {}

// Members are initialised in the order the class declares them, so m_library must stay declared
// before m_function, which is resolved from it.
DistributorLibrary::DistributorLibrary(const QString& path)
    : m_directory(QFileInfo(path).path()), m_library(QFile::encodeName(path)),
      m_function(resolveExport(m_library)) {}

QVector<DistributorRecord> DistributorLibrary::Records() const {
    QVector<DistributorRecord> records;
    // Records that fail to parse are dropped here, so the list can be shorter than
    // CountDistributors reports.
    forEachRecord(m_function, [&records](const QByteArray& text) {
        if (auto record = ParseDistributorRecord(text))
            records.append(*record);
    });
    return records;
}

QPixmap DistributorLibrary::Logo(const QString& name) const {
    // Only a file beside the library: a name cannot reach elsewhere.
    const QString file = QFileInfo(name).fileName();
    if (file.isEmpty() || m_directory.isEmpty())
        return QPixmap();
    return QPixmap(m_directory + QLatin1Char('/') + file);
}
