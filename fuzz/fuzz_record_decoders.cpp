// Scanner files come over a serial line in chunks and may end anywhere or
// hold anything: every record decoder must read any text to its end,
// complete the document it writes and stay within the text.
//
// Input: one selector byte, then the file. Bits 0-1 of the selector choose
// the record type (3, 8, 6, 9); bit 2 takes the file's bytes as the hex text
// itself (any characters) instead of as the bytes the hex text stands for;
// bits 3-4 choose what the diagnostician enters for the manual MIL checks.
#include "FuzzCheck.h"
#include "documents/FileImport.h"
#include "documents/MeasurementDocument.h"
#include "link/Hexascii.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The document's keys looked up in one pass, without copying a line, so
// that checking hundreds of numbered keys costs less than the decoding.
// The decoders write their keys in one letter case, which the checks use.
class Keys {
public:
    explicit Keys(const MeasurementDocument& doc) {
        m_keys.reserve(doc.count());
        for (int i = 0; i < doc.count(); ++i) {
            const QStringView line(doc.at(i));
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (line.startsWith(QLatin1Char('[')) || eq < 0)
                continue;
            Key& k = m_keys[line.first(eq)];
            if (k.count++ == 0)
                k.value = line.sliced(eq + 1);
        }
    }
    int count(const QString& key) const { return m_keys.value(key).count; }
    bool has(const QString& key) const { return m_keys.contains(key); }
    QString value(const QString& key) const { return m_keys.value(key).value.toString(); }

private:
    struct Key {
        int count = 0;
        QStringView value;
    };
    QHash<QStringView, Key> m_keys;
};

void checkInspection(const MeasurementDocument& doc) {
    check(doc.count() > 0 && doc.at(0) == QLatin1String("[DIAGNOSTICIAN]"));
    check(doc.indexOfSection(QStringLiteral("DATA")) > 0);
    const Keys keys(doc);
    for (int n = 1; n <= 8; ++n)
        check(keys.count(QStringLiteral("O2SLOCATION%1").arg(n)) == 1);
    check(keys.count(QStringLiteral("TESTSTATUS")) == 1);
    check(doc.at(doc.count() - 1) == QLatin1String("USERDESCRIPTION="));
}

void checkRun(const MeasurementDocument& doc, bool hexFile) {
    const Keys keys(doc);
    bool ok = false;
    const int count = keys.value(QStringLiteral("06COUNT")).toInt(&ok);
    check(ok && count >= 0 && count <= 255);
    check(keys.count(QStringLiteral("06ID%1").arg(count)) == (count > 0 ? 1 : 0));
    check(keys.count(QStringLiteral("06ID%1").arg(count + 1)) == 0);
    if (!hexFile)
        return;
    // Samples are hex digits, so backslash-n only ever ends one.
    for (int i = 1; i <= count; ++i) {
        const int samples = keys.value(QStringLiteral("06DATACOUNT%1").arg(i)).toInt(&ok);
        check(ok && samples >= 0);
        const QString data = keys.value(QStringLiteral("06DATA%1").arg(i));
        if (samples == 0)
            check(data == QLatin1String("\\n"));
        else
            check(data.count(QLatin1String("\\n")) == samples &&
                  data.endsWith(QLatin1String("\\n")));
        check(keys.has(QStringLiteral("06DATAMIN%1").arg(i)) ==
              keys.has(QStringLiteral("06DATAMAX%1").arg(i)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const unsigned selector = data[0];
    const QByteArrayView rest(reinterpret_cast<const char*>(data) + 1,
                              static_cast<qsizetype>(size - 1));
    static const char* const types[] = {"3", "8", "6", "9"};
    const QString type = QString::fromLatin1(types[selector & 3]);
    const bool hexFile = (selector & 4) == 0;
    const QString file = hexFile ? BytesToHex(rest) : QString::fromLatin1(rest);

    MeasurementDocument entry;
    entry.add(QStringLiteral("IDENT=00000001"));
    entry.add(QStringLiteral("TYPE=") + type);

    static const char* const answers[] = {"OK", "NOK", "EMPTY", ""};
    FileImport::DecodeSteps steps;
    int lastProgress = 40;
    steps.progress = [&](int p) {
        check(p >= lastProgress && p <= 100);
        lastProgress = p;
    };
    steps.manualChecks = [&](MeasurementDocument& doc) {
        doc.setValue(QStringLiteral("MANUAL2"), QString::fromLatin1(answers[(selector >> 3) & 3]));
        doc.setValue(QStringLiteral("MANUAL3"), QString::fromLatin1(answers[(selector >> 5) & 3]));
    };

    MeasurementDocument doc;
    check(FileImport::DecodeRecord(file, doc, entry, steps));
    if (type == QLatin1String("3") || type == QLatin1String("8")) {
        checkInspection(doc);
    } else if (type == QLatin1String("6")) {
        checkRun(doc, hexFile);
    } else {
        check(doc.count() == 4 && doc.value(QStringLiteral("RTF_ORYGINAL")) == file &&
              doc.value(QStringLiteral("RTF_USER")) == file);
    }
    return 0;
}
