/*
 * Builds scanner-style RTF reports for the print tests and reads text back out of the rich edit
 * control. Report text goes letter by letter through escaped into ScannerReport, and
 * ScannerReportHex turns that same result into uppercase hex. TextOfRtf takes the opposite way,
 * loading the bytes into a temporary control and returning what it shows. The printer's range
 * dialog records what it was offered and lets a test's callback give the answer.
 */
#include "ReportTestSupport.h"

#include "print/richtext/Richeditqorv.h"

#include <QBuffer>

bool ReportPrinter::printRangeDialog(QWidget* owner, int from, int to, bool selection,
                                     PrintRangeChoice& choice) {
    ++rangeDialogs;
    offeredFrom = from;
    offeredTo = to;
    selectionOffered = selection;
    // Filled before the callback runs, so a callback that returns true without touching choice
    // confirms all pages, with from and to as offered.
    choice = PrintRangeChoice{PrintRangeChoice::Range::AllPages, from, to};
    return rangeDialog ? rangeDialog(owner, from, to, selection, choice) : true;
}

namespace {

// Polish letters as the code page 1250 escapes a scanner writes.
QByteArray escaped(const QString& text) {
    static const QString letters = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    // Matched to letters by index: ą at 0 gives b9 and Ż at 17 gives af, so both lists must keep
    // the same order and length.
    static const char* codes[] = {"b9", "e6", "ea", "b3", "f1", "f3", "9c", "9f", "bf",
                                  "a5", "c6", "ca", "a3", "d1", "d3", "8c", "8f", "af"};
    QByteArray out;
    for (const QChar c : text) {
        const qsizetype at = letters.indexOf(c);
        if (at >= 0)
            out += QByteArray("\\'") + codes[at];
        else
            out += c.toLatin1();
    }
    return out;
}

} // namespace

QByteArray ScannerReport(const QStringList& paragraphs) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 "
                     "Arial;}}\r\n\\pard\\f0\\fs20 ";
    for (const QString& p : paragraphs)
        rtf += escaped(p) + "\\par\r\n";
    rtf += "}";
    return rtf;
}

QString ScannerReportHex(const QStringList& paragraphs) {
    return QString::fromLatin1(ScannerReport(paragraphs).toHex().toUpper());
}

QStringList NumberedParagraphs(int count, int words) {
    QStringList paragraphs;
    for (int i = 1; i <= count; ++i) {
        QString p = QStringLiteral("Akapit %1:").arg(i);
        for (int w = 1; w <= words; ++w)
            p += QStringLiteral(" a%1-%2").arg(i).arg(w, 2, 10, QLatin1Char('0'));
        paragraphs << p;
    }
    return paragraphs;
}

QString ShownText(const TCustomRichEditQorv& edit) {
    return edit.document()->toPlainText();
}

QString TextOfRtf(const QByteArray& rtf) {
    TRichEditQorv edit;
    edit.SetLanguage(1045);
    QByteArray bytes = rtf;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    edit.WideLines().LoadFromStream(in);
    return ShownText(edit);
}
