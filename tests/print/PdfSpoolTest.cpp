// A PDF printed in a printer's place reaches its file whole or not at all.
#include "print/PdfSpool.h"
#include "support/FileSizeLimit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// A PDF of a few pages as the printer writes one.
QByteArray printedPdf() {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    // The writer and painter come after `bytes` and `out`, so they are destroyed first and the
    // buffer outlives whatever they still write.
    QPdfWriter writer(&out);
    writer.setResolution(300);
    QPainter painter(&writer);
    for (int page = 1; page <= 3; ++page) {
        painter.drawText(100, 100, QStringLiteral("Strona %1: Żółć łąk").arg(page));
        painter.drawRect(50, 50, 1000, 1000);
        // A new page is started only between pages: with 3 pages this runs after 1 and 2, so the
        // file has no blank fourth page.
        if (page < 3)
            writer.newPage();
    }
    // Ending the painter makes the writer put out the table and end mark; returned without it,
    // `bytes` would itself be a cut file.
    painter.end();
    return bytes;
}

bool whole(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer file(&copy);
    file.open(QIODevice::ReadOnly);
    return PdfIsWhole(file);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    // The marker tells a missing or unreadable file from an empty one, and equals neither `pdf`
    // nor `old`.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

bool put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(PdfIsWhole, TellsAWholeFileFromOneCutOrMissingAPiece) {
    const QByteArray pdf = printedPdf();
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(whole(pdf));
    EXPECT_TRUE(whole(pdf + "\n")) << "blanks after the end";

    // The leading newline keeps the search from stopping inside "startxref"; the +1 steps over it.
    // When nothing is found, -1 + 1 gives 0, which the next check rejects.
    const qsizetype table = pdf.lastIndexOf("\nxref") + 1;
    ASSERT_GT(table, 0);
    const struct {
        const char* what;
        QByteArray bytes;
    } broken[] = {
        {"empty", QByteArray()},
        {"the first piece only", pdf.left(4096)},
        {"cut in the middle", pdf.left(pdf.size() / 2)},
        {"cut before its end mark", pdf.left(pdf.lastIndexOf("%%EOF"))},
        {"cut within its end mark", pdf.left(pdf.size() - 3)},
        {"cut before the table", pdf.left(table)},
        {"a piece missing before the table", pdf.left(100) + pdf.mid(612)},
        {"the end mark alone", QByteArray("startxref\n0\n%%EOF\n")},
        {"an end pointing past the file", pdf.left(table) + "xref\nstartxref\n99999999\n%%EOF\n"},
    };
    // The 4096-byte case is a cut only while the PDF is longer than that, since left() returns the
    // whole array otherwise. The missing piece is bytes 100 to 611: the end mark survives, but the
    // table now starts 512 bytes before the offset recorded for it.
    for (const auto& c : broken)
        EXPECT_FALSE(whole(c.bytes)) << c.what;
}

class PdfSpoolFinish : public ::testing::Test {
protected:
    // Declared before `target`, whose initializer asks it for a path.
    QTemporaryDir dir;
    const QByteArray pdf = printedPdf();
    const QByteArray old = QByteArray("the protocol printed yesterday");
    QString target = dir.filePath(QStringLiteral("protokół.pdf"));
    PdfSpool spool;

    // Begins a spool for the target and lets the printer write `bytes` into it.
    QString spoolOf(const QByteArray& bytes) {
        const QString spooled = spool.begin(target);
        // EXPECT and not ASSERT, because gtest's fatal checks return without a value and this
        // helper returns a string.
        EXPECT_FALSE(spooled.isEmpty());
        EXPECT_NE(QFileInfo(spooled).absolutePath(), QFileInfo(target).absolutePath())
            << "no file of the program's own appears beside the user's";
        EXPECT_TRUE(put(spooled, bytes));
        return spooled;
    }
};

TEST_F(PdfSpoolFinish, AWholeFileTakesTheChosenOnesPlace) {
    ASSERT_TRUE(put(target, old));
    const QString spooled = spoolOf(pdf);
    EXPECT_TRUE(spool.active());
    safefile::Failure failure;
    EXPECT_EQ(spool.finish(failure), PdfSpool::Result::Done);
    EXPECT_EQ(contentOf(target), pdf);
    EXPECT_FALSE(QFileInfo::exists(spooled));
    EXPECT_FALSE(spool.active());
}

TEST_F(PdfSpoolFinish, AFileThePrinterCutLeavesTheOldOne) {
    ASSERT_TRUE(put(target, old));
    // The last 200 bytes hold the end mark, so the spooled file exists and is nearly complete yet
    // must be refused.
    const QString spooled = spoolOf(pdf.left(pdf.size() - 200));
    safefile::Failure failure;
    EXPECT_EQ(spool.finish(failure), PdfSpool::Result::NotWhole);
    EXPECT_EQ(contentOf(target), old);
    EXPECT_FALSE(QFileInfo::exists(spooled));
    // Listing the folder also catches a leftover temporary file beside the target, which comparing
    // contents would miss.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"protokół.pdf"});
}

TEST_F(PdfSpoolFinish, AFileTheDiskCannotTakeLeavesTheOldOneAndSaysWhy) {
    ASSERT_TRUE(put(target, old));
    // Spooled before the limit is set, as the limit would stop this write too.
    spoolOf(pdf);
    safefile::Failure failure;
    PdfSpool::Result result = PdfSpool::Result::Done;
    {
        // A disk with room for the old file and not for the new one.
        const FileSizeLimit limit(static_cast<rlim_t>(pdf.size() / 2));
        ASSERT_TRUE(limit.set());
        result = spool.finish(failure);
    }
    // Checked after the block, when the limit object is gone. `result` starts as Done, so only a
    // value from finish() can satisfy this.
    EXPECT_EQ(result, PdfSpool::Result::NotWritten);
    EXPECT_EQ(failure.savedErrno, EFBIG);
    EXPECT_EQ(contentOf(target), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"protokół.pdf"});
}

TEST_F(PdfSpoolFinish, AFolderGoneSinceTheDialogSaysSoAndMakesNothing) {
    // Changed before spoolOf(), which passes `target` to begin(). The subfolder is not created, so
    // begin() has to succeed without it and only finish() reports ENOENT.
    target = dir.filePath(QStringLiteral("pendrive/protokół.pdf"));
    spoolOf(pdf);
    safefile::Failure failure;
    EXPECT_EQ(spool.finish(failure), PdfSpool::Result::NotWritten);
    EXPECT_EQ(failure.savedErrno, ENOENT);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(PdfSpoolFinish, ADiscardedSpoolLeavesTheTargetAlone) {
    ASSERT_TRUE(put(target, old));
    const QString spooled = spoolOf(pdf);
    spool.discard();
    EXPECT_FALSE(QFileInfo::exists(spooled));
    EXPECT_EQ(contentOf(target), old);
    safefile::Failure failure;
    // Finishing without an active spool gives NotWhole, the same result as a cut file, and the old
    // contents stay.
    EXPECT_EQ(spool.finish(failure), PdfSpool::Result::NotWhole) << "nothing left to finish";
    EXPECT_EQ(contentOf(target), old);
}
