// The RTF reader on arbitrary bytes: it must take anything without a
// crash, a hang or unbounded memory. What it reads as RTF goes into a
// document; the document written back is 7-bit RTF without the bytes 00
// and FF, and reading that again gives what was read: the same text, the
// same formats of characters and paragraphs, the same lists, tables,
// pictures, and the same groups kept as they came.
//
// Set ZQD_FUZZ_EXPLAIN to have a broken property named on stderr.
#include "FuzzCheck.h"
#include "print/richtext/RichTextFormat.h"
#include "print/richtext/RtfKeeps.h"
#include "print/richtext/RtfReader.h"
#include "print/richtext/RtfWriter.h"

#include <QByteArray>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Documents need the GUI's fonts; the replay test has its application
// already, libFuzzer none.
void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    // The image readers' complaints of damaged pictures are no finding, and
    // writing them out would take longer than reading the report.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static int argc = 1;
    static char name[] = "fuzz_rtf_reader";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
}

bool explain(const char* property, const QString& detail = QString()) {
    static const bool wanted = qEnvironmentVariableIsSet("ZQD_FUZZ_EXPLAIN");
    if (wanted)
        std::fprintf(stderr, "%s: %s\n", property, detail.toUtf8().constData());
    return false;
}

// The properties of a format that say what the text is: the name of a
// picture's resource differs from document to document, and so do the
// numbers of the lists paragraphs belong to.
QMap<int, QVariant> meaning(const QTextFormat& format) {
    QMap<int, QVariant> properties = format.properties();
    properties.remove(QTextFormat::ImageName);
    properties.remove(QTextFormat::ObjectIndex);
    return properties;
}

// Text in no font of its own is in the family the document's default
// font is shown in; written, it is in that family by name.
QMap<int, QVariant> meaning(const QTextCharFormat& format, const QTextDocument& doc) {
    QMap<int, QVariant> properties = meaning(format);
    if (!properties.contains(QTextFormat::FontFamilies))
        properties.insert(QTextFormat::FontFamilies,
                          QStringList{QFontInfo(doc.defaultFont()).family()});
    return properties;
}

QString shown(const QVariant& v) {
    QString text =
        v.typeId() == QMetaType::QStringList ? v.toStringList().join(u'|') : v.toString();
    // What cannot be seen is written as its code.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (!text[i].isPrint())
            text.replace(i, 1, QStringLiteral("<%1>").arg(text[i].unicode(), 0, 16));
    }
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(v.typeName()), text);
}

// The properties two maps differ in.
QString difference(const QMap<int, QVariant>& a, const QMap<int, QVariant>& b) {
    QString out;
    QList<int> keys = a.keys() + b.keys();
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const int key : keys) {
        if (a.value(key) != b.value(key))
            out += QStringLiteral("%1: [%2] | [%3]\n")
                       .arg(key, 0, 16)
                       .arg(shown(a.value(key)), shown(b.value(key)));
    }
    return out;
}

// How deep in tables a paragraph stands, and in which cell of each.
QString placeOf(const QTextBlock& block) {
    QString place;
    for (QTextFrame* f = block.document()->frameAt(block.position()); f; f = f->parentFrame()) {
        if (const QTextTable* t = qobject_cast<QTextTable*>(f)) {
            const QTextTableCell cell = t->cellAt(block.position());
            place += QStringLiteral("[%1,%2 of %3x%4]")
                         .arg(cell.row())
                         .arg(cell.column())
                         .arg(t->rows())
                         .arg(t->columns());
        }
    }
    return place;
}

// What a report kept is kept after a save: its groups as they were, its
// fonts and colours with their numbers, fonts and colours written for its
// text after them.
bool keptIn(const rtf::Keeps& a, const rtf::Keeps& b) {
    if (a.header != b.header || (a.hasColors && !b.hasColors))
        return false;
    if (!a.fontTable.isEmpty() &&
        (b.defaultFont != a.defaultFont || !b.fontTable.startsWith(a.fontTable.chopped(1))))
        return false;
    for (const rtf::KeptFont& font : a.fonts) {
        if (std::find(b.fonts.begin(), b.fonts.end(), font) == b.fonts.end())
            return false;
    }
    return b.colors.size() >= a.colors.size() &&
           std::equal(a.colors.begin(), a.colors.end(), b.colors.begin());
}

// What a report keeps, as the explanation of a difference shows it.
QString keptShown(const rtf::Keeps& k) {
    QString out = QStringLiteral("fonts (default %1):").arg(k.defaultFont);
    for (const rtf::KeptFont& f : k.fonts)
        out += QStringLiteral(" %1 %2 %3;").arg(f.number).arg(f.name).arg(f.codePage);
    out += QStringLiteral(" colours%1:").arg(k.hasColors ? QString() : QStringLiteral(" (none)"));
    for (const QColor& c : k.colors)
        out += u' ' + (c.isValid() ? c.name() : QStringLiteral("auto"));
    return out + QStringLiteral("\ntable: ") + QString::fromLatin1(k.fontTable) +
           QStringLiteral("\nheader: ") + QString::fromLatin1(k.header);
}

// The format without the properties that differ from document to document
// (those meaning() leaves out).
QTextFormat withoutNames(QTextFormat format) {
    format.clearProperty(QTextFormat::ImageName);
    format.clearProperty(QTextFormat::ObjectIndex);
    return format;
}

// Formats compared once for each pair of them: a document holds few
// formats and many runs of each. Formats equal as they are mean the same
// when both documents show text of no font in one family: their maps of
// properties, made anew for each comparison, are then not needed. Nor are
// they when the formats are equal but for their names (a picture's): a
// map is a block of memory a property, a copy of a format two.
class SameFormats {
public:
    SameFormats(const QTextDocument& a, const QTextDocument& b)
        : m_a(a), m_b(b), m_sameDefault(a.defaultFont() == b.defaultFont()) {}
    bool chars(const QTextCharFormat& f, int fi, const QTextCharFormat& g, int gi) {
        if (m_sameDefault && f == g)
            return true;
        return known(m_chars, fi, gi, [&] {
            return (m_sameDefault && withoutNames(f) == withoutNames(g)) ||
                   meaning(f, m_a) == meaning(g, m_b);
        });
    }
    bool blocks(const QTextBlockFormat& f, int fi, const QTextBlockFormat& g, int gi) {
        if (f == g)
            return true;
        return known(m_blocks, fi, gi, [&] {
            return withoutNames(f) == withoutNames(g) || meaning(f) == meaning(g);
        });
    }

private:
    template <typename Compare>
    static bool known(QHash<quint64, bool>& cache, int fi, int gi, Compare compare) {
        const quint64 key = quint64(quint32(fi)) << 32 | quint32(gi);
        const auto found = cache.constFind(key);
        if (found != cache.constEnd())
            return found.value();
        const bool same = compare();
        cache.insert(key, same);
        return same;
    }

    const QTextDocument& m_a;
    const QTextDocument& m_b;
    const bool m_sameDefault;
    QHash<quint64, bool> m_chars;
    QHash<quint64, bool> m_blocks;
};

bool sameDocument(const QTextDocument& a, const QTextDocument& b) {
    SameFormats formats(a, b);
    if (a.toRawText() != b.toRawText())
        return explain("text", a.toRawText() + QStringLiteral(" | ") + b.toRawText());
    if (!keptIn(rtf::KeepsOf(a), rtf::KeepsOf(b)))
        return explain("kept tables and groups", keptShown(rtf::KeepsOf(a)) +
                                                     QStringLiteral("\n| ") +
                                                     keptShown(rtf::KeepsOf(b)));
    QTextBlock x = a.begin();
    QTextBlock y = b.begin();
    for (; x.isValid() && y.isValid(); x = x.next(), y = y.next()) {
        if (placeOf(x) != placeOf(y))
            return explain("tables", x.text() + placeOf(x) + QStringLiteral(" | ") + placeOf(y));
        if (!formats.blocks(x.blockFormat(), x.blockFormatIndex(), y.blockFormat(),
                            y.blockFormatIndex()))
            return explain("paragraph",
                           x.text() + QStringLiteral(": ") +
                               difference(meaning(x.blockFormat()), meaning(y.blockFormat())));
        if (richtext::markerText(x) != richtext::markerText(y))
            return explain("list", x.text() + QStringLiteral(": ") + richtext::markerText(x) +
                                       QStringLiteral(" | ") + richtext::markerText(y));
        if (!formats.chars(x.charFormat(), x.charFormatIndex(), y.charFormat(),
                           y.charFormatIndex()))
            return explain("paragraph mark",
                           x.text() + QStringLiteral(": ") +
                               difference(meaning(x.charFormat(), a), meaning(y.charFormat(), b)));
        // Character by character, whatever the fragments.
        QTextBlock::iterator i = x.begin();
        QTextBlock::iterator j = y.begin();
        int done = 0;
        while (!i.atEnd() && !j.atEnd()) {
            const QTextFragment f = i.fragment();
            const QTextFragment g = j.fragment();
            if (!formats.chars(f.charFormat(), f.charFormatIndex(), g.charFormat(),
                               g.charFormatIndex()))
                return explain("characters", f.text() + QStringLiteral(": ") +
                                                 difference(meaning(f.charFormat(), a),
                                                            meaning(g.charFormat(), b)));
            const int fEnd = f.position() - x.position() + f.length();
            const int gEnd = g.position() - y.position() + g.length();
            done = std::min(fEnd, gEnd);
            if (fEnd == done)
                ++i;
            if (gEnd == done)
                ++j;
        }
        if (i.atEnd() != j.atEnd())
            return explain("characters", x.text());
    }
    if (x.isValid() != y.isValid())
        return explain("paragraphs");
    return true;
}

// One document for what is read, one for what is read again, reused, and
// emptied when an input is done with them: what an input put in them is
// freed within that input. Left in them until the next input cleared them,
// a larger document than the one before was taken by libFuzzer for memory
// that might leak, and the input was run a second time to make sure (about
// one input in six).
QTextDocument& document(int which) {
    static QTextDocument* documents[2] = {new QTextDocument, new QTextDocument};
    QTextDocument* doc = documents[which];
    doc->setUndoRedoEnabled(false);
    return *doc;
}

struct ClearedAfterwards {
    ~ClearedAfterwards() {
        document(0).clear();
        document(1).clear();
    }
};

void load(QTextDocument& doc, const rtf::Content& content) {
    QTextCursor cursor(&doc);
    rtf::Insert(cursor, content, true);
}

} // namespace

// Run by libFuzzer (not replayed by the tests, which rename the entry
// point): each input makes and frees thousands of small blocks, and the
// address sanitizer's defaults would hold a quarter of a gigabyte of them
// in quarantine and fill each new one, which took more than half of every
// run and let memory grow with the runs. A small quarantine still finds a
// block used after it is freed within an input. The memory freed is kept
// for the next inputs instead of being given back to the system every few
// seconds: given back, each input faulted its pages in anew, a quarter of
// the time the system spent on each run.
#ifndef LLVMFuzzerTestOneInput
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16:max_malloc_fill_size=0:allocator_release_to_os_interval_ms=-1";
}

// The system's font library keeps a few bytes it never frees.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    rtf::ReadOptions options;
    options.language = 1045;
    const rtf::Content content = rtf::Read(bytes, options);
    check(!bytes.startsWith("{\\rtf") || content.isRtf);
    if (!content.isRtf)
        return 0;
    const ClearedAfterwards cleared;
    QTextDocument& first = document(0);
    load(first, content);
    rtf::WriteOptions out;
    out.language = 1045;
    const QByteArray written = rtf::WriteDocument(first, out);
    for (const char c : written) {
        const auto b = static_cast<unsigned char>(c);
        check(b >= 0x01 && b <= 0x7F);
    }
    const rtf::Content again = rtf::Read(written, options);
    check(again.isRtf);
    QTextDocument& second = document(1);
    load(second, again);
    const bool same = sameDocument(first, second);
    if (!same)
        explain("written", QString::fromLatin1(written.left(4000)));
    check(same);
    // What was written once is written again as it is.
    const QByteArray rewritten = rtf::WriteDocument(second, out);
    if (rewritten != written)
        explain("written again", QString::fromLatin1(written.left(4000)) +
                                     QStringLiteral("\n---\n") +
                                     QString::fromLatin1(rewritten.left(4000)));
    check(rewritten == written);
    return 0;
}
