#pragma once

#include <QByteArray>
#include <QByteArrayView>

// A report as the scanner writes one, of about 1 MB of RTF: a title, then
// lines of measurements on tab stops with Polish letters, bold and coloured
// verdicts, half-point sizes, now and then a bulleted remark. `lineStart`
// opens each line of measurements (its paragraph and spacing).
inline QByteArray CorpusReport(QByteArrayView lineStart = "\\pard") {
    QByteArray r =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl{\\f0\\fnil\\fcharset238 "
        "Arial;}{\\f1\\fnil\\fcharset238 Courier New;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\r\n"
        "\\viewkind4\\uc1\\pard\\qc\\b\\f0\\fs28 RAPORT Z BADANIA\\b0\\par\r\n";
    int line = 0;
    while (r.size() < 1024 * 1024) {
        ++line;
        if (line % 40 == 0) {
            r += "\\pard{\\pntext\\f2\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'"
                 "b7}}"
                 "\\fi-360\\li360\\f0\\fs19 Uwaga: pr\\'eadko\\'9c\\'e6 obrotowa poza zakresem "
                 "w czasie pr\\'f3by nr " +
                 QByteArray::number(line) + "\\par\r\n";
            continue;
        }
        r += lineStart;
        r += "\\tx3000\\tqr\\tx6000\\tx7000\\f1\\fs18 Parametr " + QByteArray::number(line) +
             " temperatura p\\'b3ynu\\tab " + QByteArray::number(line % 120) +
             ",5\\tab \\'b0C\\tab " +
             (line % 7 == 0 ? "{\\b\\cf1 NEGATYWNY}" : "{\\cf2 pozytywny}") + "\\par\r\n";
    }
    r += "}\r\n";
    return r;
}
