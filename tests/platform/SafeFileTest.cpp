#include "platform/SafeFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cerrno>

#include <gtest/gtest.h>

TEST(SafeFile, WritesReplacesAndFailsWithoutHarm) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("BADANIE.zqd");
    QString error;
    ASSERT_TRUE(safefile::write(path, "24EAA8C8\r\n", error));
    ASSERT_TRUE(safefile::write(path, "1666E4FB\r\n", error));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("1666E4FB\r\n"));
    file.close();

    safefile::Failure failure;
    EXPECT_FALSE(safefile::write(dir.filePath("brak/katalogu.zqd"), "x", failure));
    EXPECT_EQ(failure.savedErrno, ENOENT) << "the system's own code";
    EXPECT_FALSE(failure.text.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("brak/katalogu.zqd")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"BADANIE.zqd"});
}

// A write that breaks off half-way (here: the file-size limit of the
// process) leaves the old file whole and no temporary file behind, also
// when all of it would have fitted in one buffer.
TEST(SafeFile, AnInterruptedWriteLeavesTheOldFile) {
    for (const qsizetype size : {qsizetype(2000), qsizetype(64 * 1024)}) {
        SCOPED_TRACE(size);
        QTemporaryDir dir;
        const QString path = dir.filePath("BADANIE.zqd");
        QString error;
        ASSERT_TRUE(safefile::write(path, "24EAA8C8\r\n", error));

        safefile::Failure failure;
        bool written = true;
        {
            const FileSizeLimit limit(512);
            ASSERT_TRUE(limit.set());
            written = safefile::write(path, QByteArray(size, 'A'), failure);
        }

        EXPECT_FALSE(written);
        EXPECT_EQ(failure.savedErrno, EFBIG);
        EXPECT_FALSE(failure.text.isEmpty());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("24EAA8C8\r\n"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"BADANIE.zqd"});
    }
}

// A file made piece by piece is the pieces in order; a maker that gives up
// half-way leaves the old file, and no temporary file behind.
TEST(SafeFile, AFileMadeInPiecesIsWholeOrNotWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("BADANIE.zqd");
    const QByteArray first(3 * 1024 * 1024, 'A');
    const QByteArray second = "1666E4FB\r\n";
    safefile::Failure failure;
    ASSERT_TRUE(safefile::write(
        path, [&](const safefile::Put& put) { return put(first) && put(second); }, failure));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), first + second);
    file.close();

    EXPECT_FALSE(safefile::write(
        path, [&](const safefile::Put& put) { return put(second) && false; }, failure));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), first + second);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"BADANIE.zqd"});
}

#if defined(__linux__)
// The replaced file is held open across the rename and let go on a pool
// thread: once that is done, a save leaves no handle behind, however many
// files it replaced, and what is on the disk is the last save.
TEST(SafeFile, ReplacingFilesLeavesNoHandleOfTheOldOnes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("BADANIE.zqd");
    const auto openHandles = [] {
        QThreadPool::globalInstance()->waitForDone();
        return QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .size();
    };
    QString error;
    ASSERT_TRUE(safefile::write(path, "24EAA8C8\r\n", error));
    const qsizetype before = openHandles();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(safefile::write(path, QByteArray::number(i) + "\r\n", error));
    EXPECT_EQ(openHandles(), before);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("19\r\n"));
}
#endif
