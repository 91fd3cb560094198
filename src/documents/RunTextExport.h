#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class MeasurementDocument;

// The text export of recorded runs (a document of TYPE 6): the chosen runs
// side by side in a tab-separated text, three fields per run, one sample per
// line, the samples of all runs aligned by their order numbers.

// The seconds of a sample's time digits (tenths, hex), at most 1 decimal.
QString RunSampleTimeText(QStringView digits);
// A sample's value digits as text, by the run's type: 1 single, 2 text,
// 4 u8, 5 s8, 6 u16, 7 s16; any other type keeps the digits.
QString RunSampleValueText(int type, QStringView digits);

// The lines of the export file, without line ends: the header, an empty
// line, descriptions, short names and units, column titles, then the rows
// of samples. Runs are taken in ascending number, each run chosen once;
// numbers outside 1 .. "06COUNT" are ignored.
QStringList BuildRunTextExport(const MeasurementDocument& doc, const std::vector<int>& chosenRuns,
                               const QString& timeTitle, const QString& valueTitle);

// The file's bytes: every line ended by CR LF, in the program's code page.
QByteArray RunTextExportBytes(const QStringList& lines);
