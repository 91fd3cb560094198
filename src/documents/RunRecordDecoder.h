#pragma once

#include <QString>

#include <functional>

class MeasurementDocument;

// Decoder of a recorded run of live engine parameters (record type 6): a
// header with one descriptor per parameter, then a stream of samples of all
// parameters mixed. Each parameter gets its descriptor's keys and its
// samples (06ID i to 06DATAMAX i).
class RunRecordDecoder {
public:
    // Receives the progress of the decoding, from 40 to 100.
    using Progress = std::function<void(int)>;

    // Appends the DATA section, the entry's TYPE line and the run keys to
    // the document. The file is hex text, however short or damaged.
    static void Decode(const QString& file, MeasurementDocument& document,
                       const MeasurementDocument& entry, const Progress& progress = {});

    static constexpr int kHeaderTextBytes = 96;
    static constexpr int kDescriptorsAt = 120;
    static constexpr int kDescriptorBytes = 84;
};

// The DATA section line and a copy of the entry's TYPE line, with which the
// decoders of runs and reports begin.
void AppendDataSectionOfEntry(MeasurementDocument& document, const MeasurementDocument& entry);
