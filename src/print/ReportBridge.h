#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A recorded report is kept in its document as hex text: the bytes of its
// RTF, two upper-case digits each.
namespace report {

// The RTF of the stored hex text: its whole pairs, up to the first 00, FF
// or pair that is no hex (a last lone digit is not read).
QByteArray RtfOfHex(const QString& hex);
// The hex text to store for the RTF.
QString HexOfRtf(const QByteArray& rtf);

// The hex text to store after the report was edited, or nothing when the
// document keeps what it holds: the text was not modified, or it saves to
// the very same bytes.
std::optional<QString> EditedReportHex(const QString& storedHex, bool modified,
                                       const QByteArray& savedRtf);

} // namespace report
