#pragma once

#include "charts/Tprzebieginfo.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class MeasurementDocument;

// The recorded runs of a document (TYPE 6) as the run list and the charts
// read them. A run's keys are a key name followed by the run number from 1:
// the type of run 3 stands under "06TYPE3".

// The nine key names a run list reads, in the order its creators give them.
struct RunKeys {
    QString count;
    QString data;
    QString type;
    QString description;
    QString shortName;
    QString unit;
    QString address;
    QString dataMin;
    QString dataMax;

    // The keys of recorded runs: "06COUNT", "06DATA", "06TYPE", ...
    static RunKeys standard();
};

// Runs of these types carry samples that can be charted.
bool IsChartableRunType(int type);

// A hexadecimal field of a sample line or of an address: the value of its
// digits; 0 when it is empty or holds anything that is no hex digit.
quint32 ReadHexField(QStringView digits);

// The number of runs; 0 when missing or no number. A record holds at most
// 255 runs, so a larger count is cut to 255 or to the document's number of
// lines, whichever is larger: a damaged or crafted count must not make the
// program list runs for ever.
constexpr int kMaxRecordedRuns = 255;
int ReadRunCount(const MeasurementDocument& doc, const RunKeys& keys);
int ReadRunType(const MeasurementDocument& doc, const RunKeys& keys, int run);
// The control module's address of a run; -1 when it names none or no hex.
int ReadRunAddress(const MeasurementDocument& doc, const RunKeys& keys, int run);
// A stored bound: 8 hex digits of a single, most significant byte first (a
// pair that is no hex counts as a zero byte); 0 for any other length.
double ReadRunBound(const QString& text);
// Whether a stored bound is there at all (8 characters); the scanner stores
// bounds only with runs of singles.
bool IsRunBound(const QString& text);

// The sample lines of a run's data: the escape backslash + "n" separates
// them. Every line is kept, empty ones too, so that a line's position is its
// sample's order number; a final escape makes no empty last line.
QStringList SplitSampleLines(const QString& data);

struct RunSample {
    // Tenths of a second since the recording began (0 to 65535): the charts
    // place samples by these, so that no rounding of seconds moves one.
    int tenths = 0;
    double seconds = 0; // the tenths in seconds, in float precision
    double value = 0;
};

// One sample line: 4 hex digits of tenths of a second, then the value by the
// run's type (1 single, 4 u8, 5 s8, 6 u16, 7 s16; any other type gives 0).
RunSample DecodeSampleLine(QStringView line, int type);

// Every recorded sample of a run. An empty line holds no sample: it is
// skipped, so a run without data (stored as the escape alone) has none.
std::vector<RunSample> DecodeRunSamples(const QString& data, int type);

// The samples of run `run` of a document, decoded by the run's type.
std::vector<RunSample> ReadRunSamples(const MeasurementDocument& doc, const RunKeys& keys, int run);

// One item of the run list.
struct RunListItem {
    std::unique_ptr<TPrzebiegInfo> info;
    QString caption;   // the description, with the address in front when needed
    QString shortName; // as stored
    QString unit;      // as stored, brackets kept
    bool checked = false;
};

// The runs a list shows. The chart list shows only chartable runs, the first
// two ticked, and puts each run's address in front of its description when
// the listed runs come from different control modules. The picker lists
// every run from 1 to the run count, all ticked, without address.
std::vector<RunListItem> ListRuns(const MeasurementDocument& doc, const RunKeys& keys,
                                  bool chartMode);
