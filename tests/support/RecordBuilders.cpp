/*
 * Lays out the scanner's file records as byte arrays. Numbers and texts are first turned into
 * pieces of an exact width, then placed at fixed offsets in zero-filled blocks, so a byte that no
 * field covers stays 00; the finished blocks are joined in file order. Nothing is kept between
 * calls. Counts and lengths come from the lists unless the input overrides them, so a record can
 * state a number that its contents do not match.
 */
#include "support/RecordBuilders.h"

#include <cstring>

namespace records {

namespace {

// Bytes that would run past the end of the block are dropped, so the block keeps its size.
void put(QByteArray& block, int offset, const QByteArray& bytes) {
    for (int i = 0; i < bytes.size() && offset + i < block.size(); ++i)
        block[offset + i] = bytes[i];
}

// Keeps the low eight bits: 256 is written as 00 and -1 as FF. Unlike put, it does not check the
// offset, which must lie inside the block.
void putByte(QByteArray& block, int offset, int value) {
    block[offset] = static_cast<char>(value & 0xFF);
}

constexpr int kBlock = 250;

} // namespace

QByteArray U16(int value) {
    QByteArray b(2, '\0');
    b[0] = static_cast<char>((value >> 8) & 0xFF);
    b[1] = static_cast<char>(value & 0xFF);
    return b;
}

// The bit pattern is copied out with memcpy and shifted, so the byte order does not depend on the
// host: 1.0f is 0x3F800000 and gives 3F 80 00 00.
QByteArray Single(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((bits >> (24 - 8 * i)) & 0xFF);
    return b;
}

// A text as wide as its field gets no padding, hence no terminating 00.
QByteArray Text(const QByteArray& text, int width, char pad) {
    QByteArray b = text.left(width);
    b.append(QByteArray(width - b.size(), pad));
    return b;
}

QByteArray BuildInspectionRecord(const InspectionRecord& r) {
    QByteArray main(kBlock, '\0');
    put(main, 14, Text(r.status, 24));
    // The count is not capped: ten sensors give 10 here, though only eight slots and four sensor
    // blocks are written.
    putByte(main, 39, r.sensorCount >= 0 ? r.sensorCount : static_cast<int>(r.sensors.size()));
    if (r.slotLocations.isEmpty()) {
        for (int k = 0; k < r.sensors.size() && k < 8; ++k)
            put(main, 40 + 4 * k, Text(r.sensors.at(k).location, 4));
    } else {
        for (int k = 0; k < r.slotLocations.size() && k < 8; ++k)
            put(main, 40 + 4 * k, Text(r.slotLocations.at(k), 4));
    }
    put(main, 73, Text(r.supportedMonitors, 11));
    put(main, 85, Text(r.completedMonitors, 11));
    putByte(main, 96, r.monitorStatus);
    putByte(main, 97,
            r.troubleCodeCount >= 0 ? r.troubleCodeCount : static_cast<int>(r.troubleCodes.size()));
    putByte(main, 98, r.engineTempNominal);
    putByte(main, 99, r.engineTempMeasured);
    putByte(main, 100, r.engineTempStatus);
    putByte(main, 101, r.testStatus);
    putByte(main, 102, r.o2sTestStatus);
    putByte(main, 103, r.testProblems);
    putByte(main, 104, r.milStatus);
    putByte(main, 105, r.manual2);
    putByte(main, 106, r.manual3);
    putByte(main, 107, r.testMilStatus);
    putByte(main, 108, r.dtcMilStatus);
    putByte(main, 110, r.testConditions);
    put(main, 119, Text(r.standard, 24));
    putByte(main, 143, r.moduleCount >= 0 ? r.moduleCount : static_cast<int>(r.modules.size()));
    for (int i = 0; i < r.modules.size() && i < 8; ++i)
        putByte(main, 144 + i, r.modules.at(i));
    put(main, 154, Text(r.diagnosticianSurname, 48));
    put(main, 202, Text(r.diagnosticianName, 22));
    put(main, 224, Text(r.diagnosticianCode, 24));

    QByteArray out = main;
    // Four blocks are written however many sensors there are, so the trouble codes start at byte
    // 1250 (250 + 4 * 250). A missing sensor leaves its block all zero.
    for (int b = 0; b < 4; ++b) {
        QByteArray block(kBlock, '\0');
        if (b < r.sensors.size()) {
            const SensorBlock& s = r.sensors.at(b);
            put(block, 0, Text(s.location, 4));
            putByte(block, 4, s.state);
            putByte(block, 5, s.continuous);
            putByte(block, 6, s.units);
            put(block, 8, U16(s.rpmLow));
            put(block, 10, U16(s.rpmHigh));
            put(block, 12, U16(s.rpmAvg));
            putByte(block, 14, s.rpmStatus);
            put(block, 16, Single(s.minimum));
            put(block, 20, Single(s.maximum));
            put(block, 24, Single(s.average));
            putByte(block, 28, s.status);
        }
        out += block;
    }
    for (const TroubleCode& c : r.troubleCodes) {
        QByteArray rec(102, '\0');
        put(rec, 0, Text(c.code, 5));
        putByte(rec, 5, c.module);
        put(rec, 6, Text(c.description, 96));
        out += rec;
    }
    return out;
}

QByteArray BuildRecordedRun(const RecordedRun& run) {
    const int count = static_cast<int>(run.parameters.size());
    // Each descriptor takes 84 bytes after the first 120: two parameters without padding make a
    // header of 288 bytes.
    QByteArray header(120 + 84 * count + run.headerPadding, '\0');
    put(header, 0, Text(run.headerText, 96));
    putByte(header, 101, count);
    for (int i = 0; i < count; ++i) {
        const RunParameter& p = run.parameters.at(i);
        const int at = 120 + 84 * i;
        putByte(header, at, p.id);
        put(header, at + 1, Text(p.description, 48));
        put(header, at + 49, Text(p.shortName, 12));
        put(header, at + 61, Text(p.unit, 12));
        putByte(header, at + 73, p.valueType);
        putByte(header, at + 74, p.address);
    }
    // The length is stamped after joining, so its default includes the leading zeros: a 288-byte
    // header behind 3 zeros gives 291.
    QByteArray file = QByteArray(run.leadingZeros, '\0') + header;
    // The header length sits at file bytes 102-103 whatever precedes it.
    put(file, 102, U16(run.headerLength >= 0 ? run.headerLength : static_cast<int>(file.size())));
    for (const RunSample& s : run.samples) {
        QByteArray rec;
        // The length byte counts itself, the id, the two time bytes and the value, so a four-byte
        // single gives 8. A value may have at most 251 bytes before this byte wraps.
        rec.append(static_cast<char>(4 + s.value.size()));
        rec.append(static_cast<char>(s.id));
        rec.append(U16(s.tenths));
        rec.append(s.value);
        file += rec;
    }
    file += run.rawStream;
    return file;
}

QByteArray BuildReport(const QByteArray& rtf) {
    return rtf;
}

} // namespace records
