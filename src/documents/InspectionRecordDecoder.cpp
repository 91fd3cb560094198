// Decodes the scanner's inspection records into a document.
#include "documents/InspectionRecordDecoder.h"

#include "core/Myutils.h"
#include "documents/DocumentKeys.h"
#include "documents/DocumentValues.h"
#include "documents/MeasurementDocument.h"
#include "documents/RecordFields.h"
#include "documents/SectionWriters.h"

#include <QStringList>

#include <array>

namespace {

using namespace recordfields;

// No byte has this value (they run from 0 to 255), so a field the file does not reach stays
// distinct from a stored 0.
constexpr int kAbsent = -1;

int u8(QStringView block, int offset, int absent) {
    return Number(block, offset, 1, absent);
}

double single(QStringView block, int offset) {
    const QStringView digits = Digits(block, offset, 4);
    return static_cast<double>(Myutils::HexToFloat(digits.toString()));
}

// The MIL verdict after the manual checks, as a TESTMILSTATUS code.
int milVerdictCode(const MeasurementDocument& doc) {
    // The verdict is worked out from what the document holds now, so the MIL values and manual
    // checks must be in it before the call. Any other verdict gives kAbsent, on which Decode
    // clears the key.
    const QString verdict = MilTestVerdict(&doc, true);
    if (verdict == QLatin1String("MANUALSTATUSNOK"))
        return 0;
    if (verdict == QLatin1String("MANUALSTATUSOK"))
        return 1;
    if (verdict == QLatin1String("MANUALSTATUSEMPTY"))
        return 2;
    return kAbsent;
}

int documentNumber(const MeasurementDocument& doc, const QString& key) {
    return ReadInteger(doc.value(key), -1);
}

} // namespace

// Fields are read at fixed byte offsets, each with its own fallback, so a short file still runs
// through every step. The section writers go first and the scanner's stored verdicts are set after
// them: setValue replaces a key's first line in the whole document, so the later value wins.
void InspectionRecordDecoder::Decode(const QString& file, MeasurementDocument& doc,
                                     const QString& type, const ManualChecks& manualChecks) {
    // Two hex digits make a byte, so a block is 500 characters: the sensor blocks start at 500,
    // 1000, 1500 and 2000, the trouble codes at 2500.
    constexpr int blockDigits = 2 * kBlockBytes;
    const QStringView text(file);
    const QStringView main = text.left(blockDigits);
    std::array<QStringView, kSensorBlocks> sensorBlocks;
    for (int b = 0; b < kSensorBlocks; ++b)
        sensorBlocks[b] = text.size() > blockDigits * (b + 1)
                              ? text.mid(blockDigits * (b + 1)).left(blockDigits)
                              : QStringView();
    const QStringView rest = text.size() > blockDigits * (kSensorBlocks + 1)
                                 ? text.mid(blockDigits * (kSensorBlocks + 1))
                                 : QStringView();

    // The first name has 22 bytes of its own; the two after them begin the
    // diagnostician's code and are no part of the name.
    WriteDiagnosticianSection(&doc, Text(main, 202, 22), Text(main, 154, 48), Text(main, 224, 24));
    WriteDataHeader(&doc, type, Text(main, 119, 24), Text(main, 14, 24));
    WriteEngineTemperature(&doc, u8(main, 98, 0), u8(main, 99, 0), u8(main, 100, kAbsent));
    WriteOxygenSensorCount(&doc, u8(main, 39, 0), u8(main, 102, kAbsent));

    // A block serves one slot at most. If slots 1 and 3 hold the same four bytes, slot 1 takes the
    // first matching block and slot 3 the next one.
    std::array<bool, kSensorBlocks> used{};
    for (int k = 0; k < kSlots; ++k) {
        const int n = k + 1;
        // Slot 1 lies at byte 40 and slot 8 at byte 68. The eight digits are compared as written,
        // letter case included, with the first eight of each block.
        const QStringView slot = Digits(main, 40 + 4 * k, 4);
        int found = -1;
        for (int b = 0; b < kSensorBlocks && found < 0; ++b) {
            // A block the file does not reach belongs to no sensor, not even
            // to a slot the file does not reach either.
            if (!used[b] && !sensorBlocks[b].isEmpty() && sensorBlocks[b].left(8) == slot)
                found = b;
        }
        // The location is written even for a slot without a block. Keys are numbered by slot, not
        // by block: slot 5 may well take the first block.
        WriteOxygenSensorLocation(&doc, n, Text(main, 40 + 4 * k, 4));
        if (found < 0)
            continue;
        used[found] = true;
        const QStringView block = sensorBlocks[found];
        WriteOxygenSensorMode(&doc, n, u8(block, 4, 0), u8(block, 5, 0), u8(block, 6, 0));
        WriteOxygenSensorResults(&doc, n, Number(block, 8, 2, 0), Number(block, 10, 2, 0),
                                 Number(block, 12, 2, 0), single(block, 16), single(block, 20),
                                 single(block, 24));
        // A stored 0 is a real status and is written; a missing byte leaves the key as it stands.
        const int rpmStatus = u8(block, 14, kAbsent);
        if (rpmStatus != kAbsent)
            doc.setValue(NumberedKey(keys::SensorRpmStatus, n), QString::number(rpmStatus));
        const int signalStatus = u8(block, 28, kAbsent);
        if (signalStatus != kAbsent)
            doc.setValue(NumberedKey(keys::SensorStatus, n), QString::number(signalStatus));
    }

    WriteMonitors(&doc, Text(main, 73, 11), Text(main, 85, 11));
    const int monitors = u8(main, 96, kAbsent);
    if (monitors != kAbsent)
        doc.setValue(keys::MonitorStatus, QString::number(monitors));

    // In a record that ends before byte 104 these fallbacks give a MIL status of 0 and manual
    // checks of 2, so the manual step below still runs, while the DTC status of 2 keeps trouble
    // codes from being read.
    const int milStatus = u8(main, 104, 0);
    const int manual2 = u8(main, 105, 2);
    const int manual3 = u8(main, 106, 2);
    const int testMilStatus = u8(main, 107, 2);
    const int dtcMilStatus = u8(main, 108, 2);

    QStringList codes;
    const int codeCount = u8(main, 97, kAbsent);
    if (dtcMilStatus != 2 && codeCount != kAbsent) {
        // The list gets one line per counted code, even past the end of the file. Code i starts
        // 102 * i bytes into the rest, the third at 204: five bytes of name, one of status, 96 of
        // description.
        for (int i = 0; i < codeCount; ++i) {
            const QStringView code =
                Digits(rest, qsizetype(i) * kTroubleCodeBytes, kTroubleCodeBytes);
            const QString name = Text(code, 0, 5);
            const QString description = Text(code, 6, 96);
            QString line;
            line.reserve(4 + name.size() + 1 + description.size());
            // Status digits 0A and name P0135 give "0Ah", a tab, "P0135", a tab and the
            // description. The 4 reserved above covers the two digits, the h and the first tab.
            line += Digits(code, 5, 1);
            line += QLatin1String("h\t");
            line += name;
            line += QLatin1Char('\t');
            line += description;
            codes << line;
        }
    }
    WriteStoredDtcs(&doc, codes);
    WriteMilAndManualChecks(&doc, milStatus, manual2, manual3, testMilStatus, dtcMilStatus);

    bool milSettledAnew = false;
    if (milStatus != 2 && (manual2 == 2 || manual3 == 2)) {
        if (manualChecks)
            manualChecks(doc);
        // Must follow the manual checks, which may have changed MANUAL2 and MANUAL3. Without a
        // callback the verdict comes from the record's own values.
        const int settled = milVerdictCode(doc);
        const QString& key = keys::TestMilStatus;
        if (settled == kAbsent) {
            // An empty value removes the key's line. The flag stays false, so the scanner's
            // overall verdict is still used below.
            doc.setValue(key, QString());
        } else if (settled != ReadInteger(doc.value(key), -1)) {
            doc.setValue(key, QString::number(settled));
            milSettledAnew = true;
        }
    }

    const int moduleCount = u8(main, 143, kAbsent);
    if (moduleCount != kAbsent) {
        QStringList modules;
        // A count of 20 still reads just bytes 144 to 151; the diagnostician's text begins at 154.
        for (int i = 0; i < moduleCount && i < kMaxModules; ++i)
            modules << Hex(main, 144 + i, 1);
        WriteEcmList(&doc, modules);
    }

    WriteTestVerdict(&doc, QString::number(u8(main, 103, 0)), u8(main, 110, 2), QString());

    const int scannerVerdict = u8(main, 101, kAbsent);
    // The scanner's overall verdict was reached with the old MIL status, so a changed one calls
    // for a new verdict from the document.
    if (milSettledAnew) {
        const int mil = documentNumber(doc, keys::TestMilStatus);
        // A missing key reads as -1 and fails its test. Sensor status 1, DTC status 0 and MIL
        // status 2 pass; a MIL status of 0 fails whatever the others are.
        const bool pass = documentNumber(doc, keys::SensorTestStatus) == 1 &&
                          documentNumber(doc, keys::DtcMilStatus) == 0 && (mil == 1 || mil == 2);
        doc.setValue(keys::TestStatus, pass ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (scannerVerdict != kAbsent) {
        doc.setValue(keys::TestStatus, QString::number(scannerVerdict));
    }
}
