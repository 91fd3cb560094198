// Every RTF file of tests/data/rtf is loaded into the control, checked
// against the facts of its .expect file, saved, checked to be 7-bit RTF,
// loaded again and checked against the same facts and the first load.
//
// An .expect file holds lines of:
//   rtf: yes | no            whether the input is read as RTF
//   text: <paragraph>        every paragraph, in order (\t \v \uXXXX \\ escapes)
//   char "<text>" key=value  attributes of every character of the text's first occurrence
//   para <n> key=value       attributes of paragraph n (from 0)
//   pictures: <n>            pictures and objects
//   tables: <n>
//   kept "<bytes>"           a picture or object group written back as it came
#include "RichTextProbe.h"

#include "print/richtext/Richeditqorv.h"
#include "print/richtext/RtfReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// One char or para line of an expectation. isChar decides how target is read: as text to search
// for, or as a paragraph number still in its written form, turned into an int only when it is
// checked.
struct Fact {
    bool isChar = false;
    QString target; // the text, or the paragraph number
    QList<QPair<QString, QString>> values;
};

// The defaults are claims too: a file without a pictures or tables line expects none of them, and
// one without an rtf line expects RTF.
struct Expectation {
    bool rtf = true;
    QStringList paragraphs;
    QList<Fact> facts;
    int pictures = 0;
    int tables = 0;
    QList<QByteArray> kept;
};

// Splits key=value pairs in the order written. An unquoted value ends at white space, a quoted one
// may hold it: size=9.5 font="Courier New" gives (size, 9.5) and (font, Courier New). Keys may
// contain hyphens, as in start-number.
QList<QPair<QString, QString>> keyValues(const QString& text) {
    QList<QPair<QString, QString>> out;
    static const QRegularExpression re(QStringLiteral("(\\w[\\w-]*)=(\"[^\"]*\"|\\S*)"));
    for (auto m = re.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        QString value = match.captured(2);
        if (value.startsWith('"'))
            value = value.mid(1, value.size() - 2);
        out.append({match.captured(1), probe::unescape(value)});
    }
    return out;
}

Expectation readExpectation(const QString& path) {
    Expectation e;
    QFile f(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in void
    // functions. After a failure here the expectation stays at its defaults.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    // Inside the quotes a backslash always takes the next character with it, so \" does not end
    // the text. The third group is the rest of the line, where a char line has its pairs.
    static const QRegularExpression quoted(
        QStringLiteral("^(char|kept) \"((?:[^\"\\\\]|\\\\.)*)\"(.*)$"));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith("rtf:")) {
            e.rtf = line.mid(4).trimmed() == "yes";
        } else if (line.startsWith("text:")) {
            // Cut from the raw line, not the trimmed one, so that spaces at a paragraph's end
            // count. The 2 passes the colon and one space; further spaces belong to the paragraph.
            e.paragraphs << probe::unescape(raw.mid(raw.indexOf(':') + 2));
        } else if (line.startsWith("pictures:")) {
            e.pictures = line.mid(9).trimmed().toInt();
        } else if (line.startsWith("tables:")) {
            e.tables = line.mid(7).trimmed().toInt();
        } else if (line.startsWith("para ")) {
            Fact fact;
            fact.target = line.section(' ', 1, 1);
            fact.values = keyValues(line.section(' ', 2));
            e.facts << fact;
        } else if (const auto m = quoted.match(line); m.hasMatch()) {
            if (m.captured(1) == "kept") {
                // One character becomes one byte, since the group is looked for in the saved bytes
                // and not in decoded text.
                e.kept << probe::unescape(m.captured(2)).toLatin1();
            } else {
                Fact fact;
                fact.isChar = true;
                fact.target = probe::unescape(m.captured(2));
                fact.values = keyValues(m.captured(3));
                e.facts << fact;
            }
        } else {
            // A mistyped line fails the test; passed over, it would silently drop its check.
            ADD_FAILURE() << "unreadable expectation: " << line.toStdString();
        }
    }
    return e;
}

// Runs once for each reading, with stage naming which one in the failure messages. An ASSERT in
// here leaves only this function, so the caller still goes on to save and reload.
void checkFacts(const TCustomRichEditQorv& edit, const Expectation& e, const char* stage) {
    SCOPED_TRACE(stage);
    const QTextDocument& doc = *edit.document();
    EXPECT_EQ(probe::paragraphs(doc).join('\n').toStdString(),
              e.paragraphs.join('\n').toStdString());
    EXPECT_EQ(probe::pictureCount(doc), e.pictures);
    EXPECT_EQ(probe::tableCount(doc), e.tables);
    for (const Fact& fact : e.facts) {
        if (fact.isChar) {
            QString needle = fact.target;
            // The expectation's \v stands for the line separator character that the document
            // itself holds, and the search runs on the document.
            needle.replace(u'\v', QChar(QChar::LineSeparator));
            const int at = probe::find(doc, needle);
            ASSERT_GE(at, 0) << "no text " << fact.target.toStdString();
            for (const auto& [key, value] : fact.values) {
                // Each character is checked on its own, as a run may change format midway: a
                // three-letter text found at 10 is checked at 10, 11 and 12.
                for (int p = at; p < at + needle.size(); ++p) {
                    const QString actual = probe::charValue(doc, probe::charFormatAt(doc, p), key);
                    if (actual != value) {
                        ADD_FAILURE() << '"' << fact.target.toStdString() << "\" "
                                      << key.toStdString() << ": " << actual.toStdString() << " at "
                                      << p - at << ", expected " << value.toStdString();
                        // One report per key is enough; the remaining keys are still checked.
                        break;
                    }
                }
            }
        } else {
            const QTextBlock block = doc.findBlockByNumber(fact.target.toInt());
            ASSERT_TRUE(block.isValid()) << "no paragraph " << fact.target.toStdString();
            for (const auto& [key, value] : fact.values)
                EXPECT_EQ(probe::paraValue(block, key), value)
                    << "paragraph " << fact.target.toStdString() << ' ' << key.toStdString();
        }
    }
}

QString corpusDir() {
    return QStringLiteral(ZQD_TEST_DATA_DIR "/rtf");
}

} // namespace

TEST(RtfCorpus, EveryFileLoadsSavesAndLoadsAgainWithItsTextAndFormatting) {
    const QStringList files = QDir(corpusDir()).entryList({"*.rtf"}, QDir::Files, QDir::Name);
    // Without a lower limit, a wrong or empty directory would pass with nothing checked.
    ASSERT_GE(files.size(), 15);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpusDir() + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        const QString expectPath = corpusDir() + '/' + QString(name).replace(".rtf", ".expect");
        ASSERT_TRUE(QFile::exists(expectPath)) << "no expectation for " << name.toStdString();
        const Expectation e = readExpectation(expectPath);

        TRichEditQorv first;
        // Set before loading, and to the same value on the second control, so that both readings
        // start from equal conditions.
        first.SetLanguage(1045);
        probe::load(first, input);
        // The reader is asked directly, since input that is not RTF is loaded as well and must
        // still be saved as RTF below.
        EXPECT_EQ(rtf::Read(input).isRtf, e.rtf);
        checkFacts(first, e, "as read");

        const QByteArray saved = probe::save(first);
        ASSERT_TRUE(saved.startsWith("{\\rtf1"));
        for (qsizetype i = 0; i < saved.size(); ++i) {
            // Where char is signed, a byte such as 0xE0 would compare as -32; unsigned, it is 224
            // and fails the upper limit. The lower limit rules out NUL bytes.
            const auto b = static_cast<unsigned char>(saved[i]);
            ASSERT_TRUE(b >= 0x01 && b <= 0x7F) << "byte " << int(b) << " at " << i;
        }
        for (const QByteArray& group : e.kept)
            EXPECT_TRUE(saved.contains(group)) << group.toStdString();

        // A fresh control, so that whatever it shows came from the saved bytes alone.
        TRichEditQorv second;
        second.SetLanguage(1045);
        probe::load(second, saved);
        checkFacts(second, e, "as saved");
        // Compares the two documents whole, which also catches changes in attributes that the
        // .expect file does not mention.
        EXPECT_EQ(probe::fingerprint(*second.document()).join('\n').toStdString(),
                  probe::fingerprint(*first.document()).join('\n').toStdString());
        // Our own output comes back byte for byte.
        EXPECT_EQ(probe::save(second).toStdString(), saved.toStdString());
    }
}
