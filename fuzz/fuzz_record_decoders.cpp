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
#include "platform/Hexascii.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The checks read the document's lines in one pass, without a copy or a
// table of every key: the run decoder writes hundreds of numbered keys, and
// anything allocated per key costs more under the sanitizers than the
// decoding itself. The decoders write their keys in one letter case, which
// the checks use.

// The number after `prefix` in a key, written as QString::number writes it
// (no sign, no leading zero); -1 for any other key.
int numberAfter(QStringView key, QLatin1StringView prefix) {
    if (!key.startsWith(prefix) || key.size() == prefix.size() || key.size() - prefix.size() > 4 ||
        (key[prefix.size()] == u'0' && key.size() > prefix.size() + 1))
        return -1;
    int n = 0;
    for (QChar c : key.sliced(prefix.size())) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// Calls `each` with the key and the value of every key line.
template <typename Each> void forEachKey(const MeasurementDocument& doc, Each each) {
    for (int i = 0; i < doc.count(); ++i) {
        const QStringView line = doc.line(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char('[')) || eq < 0)
            continue;
        each(line.first(eq), line.sliced(eq + 1));
    }
}

void checkInspection(const MeasurementDocument& doc) {
    check(doc.count() > 0 && doc.at(0) == QLatin1String("[DIAGNOSTICIAN]"));
    check(doc.indexOfSection(QStringLiteral("DATA")) > 0);
    std::array<int, 10> locations{};
    int testStatus = 0;
    forEachKey(doc, [&](QStringView key, QStringView) {
        const int n = numberAfter(key, QLatin1StringView("O2SLOCATION"));
        if (n >= 1 && n <= 8)
            ++locations[std::size_t(n)];
        else if (key == QLatin1String("TESTSTATUS"))
            ++testStatus;
    });
    for (int n = 1; n <= 8; ++n)
        check(locations[std::size_t(n)] == 1);
    check(testStatus == 1);
    check(doc.at(doc.count() - 1) == QLatin1String("USERDESCRIPTION="));
}

void checkRun(const MeasurementDocument& doc, bool hexFile) {
    // What each parameter's keys hold, by parameter number; 0 is unused and
    // the last one only counts keys beyond the range.
    struct Parameter {
        int ids = 0;
        int dataCounts = 0;
        QStringView dataCount;
        QStringView data;
        bool hasData = false;
        bool hasMin = false;
        bool hasMax = false;
    };
    static std::array<Parameter, 258> parameters;
    parameters.fill(Parameter{});
    int counts = 0;
    QStringView countValue;
    forEachKey(doc, [&](QStringView key, QStringView value) {
        if (!key.startsWith(QLatin1String("06")))
            return;
        if (key == QLatin1String("06COUNT")) {
            if (counts++ == 0)
                countValue = value;
            return;
        }
        const auto numbered = [&](const char* prefix) {
            const int n = numberAfter(key, QLatin1StringView(prefix));
            return n >= 0 && n < int(parameters.size()) - 1 ? &parameters[std::size_t(n)] : nullptr;
        };
        if (Parameter* p = numbered("06ID")) {
            ++p->ids;
        } else if (Parameter* p = numbered("06DATACOUNT")) {
            if (p->dataCounts++ == 0)
                p->dataCount = value;
        } else if (Parameter* p = numbered("06DATAMIN")) {
            p->hasMin = true;
        } else if (Parameter* p = numbered("06DATAMAX")) {
            p->hasMax = true;
        } else if (Parameter* p = numbered("06DATA")) {
            if (!p->hasData)
                p->data = value;
            p->hasData = true;
        }
    });
    bool ok = false;
    const int count = countValue.toInt(&ok);
    check(counts > 0 && ok && count >= 0 && count <= 255);
    check(parameters[std::size_t(count)].ids == (count > 0 ? 1 : 0));
    check(parameters[std::size_t(count) + 1].ids == 0);
    if (!hexFile)
        return;
    // Samples are hex digits, so backslash-n only ever ends one.
    for (int i = 1; i <= count; ++i) {
        const Parameter& p = parameters[std::size_t(i)];
        const int samples = p.dataCount.toInt(&ok);
        check(p.dataCounts > 0 && ok && samples >= 0);
        if (samples == 0)
            check(p.data == QLatin1String("\\n"));
        else
            check(p.data.count(QLatin1String("\\n")) == samples &&
                  p.data.endsWith(QLatin1String("\\n")));
        check(p.hasMin == p.hasMax);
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
