/*
 * Drives a log from a hand-set clock in a temporary directory and reads back the files it makes. A
 * test sets the tick and the date, calls Start, Write or Stop, then compares bytes. A line holds
 * the tick, the difference from the last counted call and the text, parted by tabs and closed by
 * CR LF. Start opens a file named after its argument and the current second; Stop or the
 * destructor ends it. The two thread tests use the log's own clock, so they check line shapes and
 * counts instead of exact bytes.
 */
#include "core/Tlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// The callbacks read these fields at the moment of each call, so a test moves time by assigning to
// them. They capture this, so the clock has to outlive the log; as a fixture member it does.
struct FakeClock {
    // A nonzero start matters: a log built at tick 0 reports 0 as its first difference, while one
    // built at 1000 and started at 1500 reports 500.
    std::atomic<std::uint32_t> tick{1000};
    QDateTime now{QDate(2005, 3, 9), QTime(14, 5, 7, 250)};

    TLog::Clock clock() {
        return {[this] { return tick.load(); }, [this] { return now; }};
    }
};

// A file that can't be opened gives a marker text and not empty bytes, so a failed comparison
// tells a missing file from an empty one.
QByteArray contentOf(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Sorted by name, so expected lists must follow that order: "P.txt" comes before "P_1.txt",
// because the dot sorts before the underscore.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// Sets or clears environment variables for the life of the guard.
class EnvGuard {
public:
    // A value of nullopt clears the variable. Only the first call for a name saves the old state;
    // saving again on a second call would record the guard's own value, and the destructor would
    // restore that.
    void set(const char* name, const std::optional<QByteArray>& value) {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name)
                                     ? std::optional<QByteArray>(qgetenv(name))
                                     : std::nullopt);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvGuard() {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            // A saved nullopt means the variable did not exist before, so it is removed again.
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};

class TLogTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    FakeClock m_clock;
    QString dir() const { return m_dir.path(); }
    QString file(const char* name) const { return m_dir.filePath(name); }
};

} // namespace

TEST_F(TLogTest, WritesTheExactLinesAndFileName) {
    TLog log(dir(), m_clock.clock());
    EXPECT_EQ(log.Directory(), dir());
    EXPECT_FALSE(log.IsStarted());

    m_clock.tick = 1500;
    // Differences count from construction at tick 1000: Start at 1500 gives 500, then 1600 gives
    // 100, 1601 gives 1 and Stop at 1700 gives 99.
    log.Start("ZQD640");
    EXPECT_TRUE(log.IsStarted());
    EXPECT_EQ(log.FileName(), file("ZQD640_20050309140507.txt"));

    m_clock.tick = 1600;
    log.Write("0401FB");
    m_clock.tick = 1601;
    log.Write(QString::fromUtf8("Błąd: żółć"));
    m_clock.tick = 1700;
    // The Stop line takes this later time, with 5 ms padded to .005, while the file name keeps the
    // second of the Start.
    m_clock.now = QDateTime(QDate(2005, 3, 9), QTime(14, 5, 8, 5));
    log.Stop();
    EXPECT_FALSE(log.IsStarted());
    EXPECT_EQ(log.FileName(), QString());

    EXPECT_EQ(contentOf(file("ZQD640_20050309140507.txt")),
              QByteArray("1500\t500\t2005/03/09 14:05:07.250 Start\r\n"
                         "1600\t100\t0401FB\r\n"
                         "1601\t1\t") +
                  QString::fromUtf8("Błąd: żółć").toUtf8() +
                  QByteArray("\r\n"
                             "1700\t99\t2005/03/09 14:05:08.005 Stop\r\n"));
}

TEST_F(TLogTest, RepeatedTextIsSkippedButItsCallStillCounts) {
    TLog log(dir(), m_clock.clock());
    m_clock.tick = 2000;
    log.Start("P");
    m_clock.tick = 2100;
    log.Write("x");
    m_clock.tick = 2150;
    log.Write("x"); // skipped; the next difference counts from here
    // 2175 - 2150 = 25. Had the skipped call not moved the time base, the line would show 75.
    m_clock.tick = 2175;
    log.Write("X"); // letter case makes it different
    m_clock.tick = 2200;
    log.Write("x");
    log.Write("x");

    // A new file forgets the previous text.
    m_clock.now = m_clock.now.addSecs(1);
    m_clock.tick = 2300;
    // With no Stop before it, this Start leaves the first file without a Stop line. The time base
    // carries over between files: 2300 - 2200 = 100.
    log.Start("P");
    m_clock.tick = 2310;
    log.Write("x");

    EXPECT_EQ(contentOf(file("P_20050309140507.txt")),
              QByteArray("2000\t1000\t2005/03/09 14:05:07.250 Start\r\n"
                         "2100\t100\tx\r\n"
                         "2175\t25\tX\r\n"
                         "2200\t25\tx\r\n"));
    EXPECT_EQ(contentOf(file("P_20050309140508.txt")),
              QByteArray("2300\t100\t2005/03/09 14:05:08.250 Start\r\n"
                         "2310\t10\tx\r\n"));
}

TEST_F(TLogTest, WritesOutsideAFileLeaveNoTraceAndNoTime) {
    // Writes with no file open don't move the time base. The first Start gives 6000 - 1000 = 5000,
    // past the write at 4000, and the second gives 9500 - 6100 = 3400, counted from the Stop and
    // not from the write at 9000.
    m_clock.tick = 1000;
    TLog log(dir(), m_clock.clock());
    m_clock.tick = 4000;
    log.Write("before");
    EXPECT_TRUE(filesIn(dir()).isEmpty());

    m_clock.tick = 6000;
    log.Start("A");
    m_clock.tick = 6100;
    log.Stop();
    m_clock.tick = 9000;
    log.Write("after");
    m_clock.now = m_clock.now.addSecs(60);
    m_clock.tick = 9500;
    log.Start("A");

    EXPECT_EQ(filesIn(dir()), QStringList({"A_20050309140507.txt", "A_20050309140607.txt"}));
    EXPECT_EQ(contentOf(file("A_20050309140507.txt")),
              QByteArray("6000\t5000\t2005/03/09 14:05:07.250 Start\r\n"
                         "6100\t100\t2005/03/09 14:05:07.250 Stop\r\n"));
    EXPECT_EQ(contentOf(file("A_20050309140607.txt")),
              QByteArray("9500\t3400\t2005/03/09 14:06:07.250 Start\r\n"));
}

TEST_F(TLogTest, DifferenceIsZeroAfterAZeroTickAndNegativeOnceAcrossTheWrap) {
    // A last tick of 0 counts as no earlier call, so the difference is 0 and not 300. Across the
    // wrap the result is signed and wider than 32 bits: 16 - 4294967040 = -4294967024, where
    // unsigned 32-bit arithmetic would give 272.
    const struct {
        std::uint32_t atConstruction, atStart;
        const char* expectedStart;
    } cases[] = {
        {0, 300, "300\t0\t"},
        {0xFFFFFF00u, 0x10, "16\t-4294967024\t"},
        {1000, 6000, "6000\t5000\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedStart);
        QTemporaryDir d;
        m_clock.tick = c.atConstruction;
        TLog log(d.path(), m_clock.clock());
        m_clock.tick = c.atStart;
        log.Start("T");
        EXPECT_TRUE(contentOf(log.FileName()).startsWith(c.expectedStart))
            << contentOf(log.FileName()).toStdString();
    }
}

TEST_F(TLogTest, StartsWithinOneSecondGetNumberedFiles) {
    TLog log(dir(), m_clock.clock());
    m_clock.tick = 1100;
    log.Start("ZQD640");
    m_clock.tick = 1200;
    log.Start("ZQD640"); // no Stop: the first file simply ends
    m_clock.tick = 1300;
    log.Stop();
    // Stopping does not free the name: the files of this second already hold the plain name and
    // _1, so this Start gets _2.
    m_clock.tick = 1400;
    log.Start("ZQD640");

    EXPECT_EQ(filesIn(dir()),
              QStringList({"ZQD640_20050309140507.txt", "ZQD640_20050309140507_1.txt",
                           "ZQD640_20050309140507_2.txt"}));
    EXPECT_EQ(contentOf(file("ZQD640_20050309140507.txt")),
              QByteArray("1100\t100\t2005/03/09 14:05:07.250 Start\r\n"));
    EXPECT_EQ(contentOf(file("ZQD640_20050309140507_1.txt")),
              QByteArray("1200\t100\t2005/03/09 14:05:07.250 Start\r\n"
                         "1300\t100\t2005/03/09 14:05:07.250 Stop\r\n"));
    EXPECT_EQ(log.FileName(), file("ZQD640_20050309140507_2.txt"));
}

TEST_F(TLogTest, TextIsWrittenUnchangedWithItsOwnLineBreaks) {
    TLog log(dir(), m_clock.clock());
    log.Start("L");
    m_clock.tick = 1000;
    // The text's own CR LF stays and the log adds another, so an empty line follows. The null
    // string further down still makes a line, since the text before it was different.
    log.Write("reply\r\n");
    log.Write("a\tb\nc");
    log.Write(QString());
    EXPECT_TRUE(contentOf(log.FileName())
                    .endsWith("1000\t0\treply\r\n\r\n1000\t0\ta\tb\nc\r\n1000\t0\t\r\n"));
}

TEST_F(TLogTest, UnwritableDirectoryStillCountsAsStartedAndDropsLines) {
    // The log does not create the directory. It still counts as started and names the file it
    // would use, so IsStarted does not tell a caller whether lines reach the disk.
    const QString missing = dir() + "/missing/deeper";
    TLog log(missing, m_clock.clock());
    log.Start("ZQD640");
    EXPECT_TRUE(log.IsStarted());
    EXPECT_EQ(log.FileName(), missing + "/ZQD640_20050309140507.txt");
    log.Write("lost");
    log.Stop();
    EXPECT_FALSE(log.IsStarted());
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(TLogTest, DestroyingAStartedLogWritesItsStopLine) {
    QString name;
    {
        TLog log(dir(), m_clock.clock());
        log.Start("D");
        // Taken while the log lives, because the file is read after its destructor has run. Start
        // was at tick 1000, so the Stop line shows 1234 - 1000 = 234.
        name = log.FileName();
        m_clock.tick = 1234;
    }
    EXPECT_TRUE(contentOf(name).endsWith("1234\t234\t2005/03/09 14:05:07.250 Stop\r\n"));
}

TEST_F(TLogTest, EmptyDirectoryMeansTheEnvironmentsTemporaryDirectory) {
    const QString a = m_dir.filePath("a"), b = m_dir.filePath("b"), c = m_dir.filePath("c");
    for (const QString& d : {a, b, c})
        ASSERT_TRUE(QDir().mkpath(d));
    const QString link = m_dir.filePath("link");
    ASSERT_TRUE(QFile::link(a, link));
    // The directories have to exist by now: canonicalFilePath gives an empty string for a path
    // that doesn't.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString missing = m_dir.filePath("missing");
    const QByteArray tooLong = QByteArray(5000, 'x');
    const QString systemTemp = QFileInfo("/tmp").canonicalFilePath();

    using Var = std::optional<QByteArray>;
    // The order is TEMP, TMP, TMPDIR, and the first one naming an existing directory wins, in its
    // canonical form; when none does, the result is /tmp. A nullopt clears the variable, so a
    // value set on the test machine can't decide a case.
    const struct {
        const char* what;
        Var temp, tmp, tmpdir;
        QString expected;
    } cases[] = {
        {"TEMP wins", a.toUtf8(), b.toUtf8(), c.toUtf8(), canonicalA},
        {"trailing slash dropped", (a + "/").toUtf8(), std::nullopt, std::nullopt, canonicalA},
        {"long form of a link", link.toUtf8(), std::nullopt, std::nullopt, canonicalA},
        {"TMP next", std::nullopt, b.toUtf8(), c.toUtf8(), QFileInfo(b).canonicalFilePath()},
        {"missing and empty skipped", missing.toUtf8(), QByteArray(), c.toUtf8(),
         QFileInfo(c).canonicalFilePath()},
        {"too long skipped", tooLong, b.toUtf8(), std::nullopt, QFileInfo(b).canonicalFilePath()},
        {"a file is no directory", m_dir.filePath("x").toUtf8(), std::nullopt, std::nullopt,
         systemTemp},
        {"none set", std::nullopt, std::nullopt, std::nullopt, systemTemp},
        {"TEMP missing, TMP unset", missing.toUtf8(), std::nullopt, std::nullopt, systemTemp},
    };
    {
        QFile plain(m_dir.filePath("x"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the log and made anew for each case, so the environment is restored
        // after the log is gone and before the next case begins.
        EnvGuard env;
        env.set("TEMP", c.temp);
        env.set("TMP", c.tmp);
        env.set("TMPDIR", c.tmpdir);
        TLog log(QString(), m_clock.clock());
        EXPECT_EQ(log.Directory(), c.expected);
    }
}

TEST_F(TLogTest, TwoThreadsWritingAtOnceProduceWholeLinesAndLoseNone) {
    TLog log(dir());
    log.Start("ZQD640");
    constexpr int kLines = 2000;
    auto writer = [&log](char who) {
        // Two neighbouring lines always differ, in the letter or in the number, so the skipping of
        // repeated text can't drop one and the count below is exact.
        for (int i = 0; i < kLines; ++i)
            log.Write(QStringLiteral("%1 line %2 of a reply that is long enough to matter")
                          .arg(QChar(who))
                          .arg(i));
    };
    std::thread worker(writer, 'W');
    writer('G');
    worker.join();
    // Read before Stop, which empties the file name.
    const QString name = log.FileName();
    log.Stop();

    const QString text = QString::fromUtf8(contentOf(name));
    ASSERT_TRUE(text.endsWith("\r\n"));
    // The final CR LF leaves an empty last element, which is removed. What remains is 2 * 2000
    // lines plus Start and Stop, 4002 in all.
    QStringList lines = text.split("\r\n");
    lines.removeLast();
    ASSERT_EQ(lines.size(), 2 * kLines + 2);
    EXPECT_TRUE(lines.first().endsWith(" Start"));
    EXPECT_TRUE(lines.last().endsWith(" Stop"));
    static const QRegularExpression shape(
        R"(^\d+\t-?\d+\t([GW]) line (\d+) of a reply that is long enough to matter$)");
    // A lost line replaced by a doubled one would pass the count above, but it would leave fewer
    // distinct keys such as "W17" here.
    QSet<QString> seen;
    for (int i = 1; i <= 2 * kLines; ++i) {
        const auto match = shape.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        seen.insert(match.captured(1) + match.captured(2));
    }
    EXPECT_EQ(seen.size(), 2 * kLines);
}

TEST_F(TLogTest, StartAndStopWhileTheWorkerWritesKeepEveryFileWhole) {
    TLog log(dir());
    std::atomic<bool> running{true};
    // The worker also writes while no file is open, and those lines are dropped. How many land in
    // a file depends on timing, so only Start and Stop are certain in each.
    std::thread worker([&] {
        for (int i = 0; running; ++i)
            log.Write(QStringLiteral("worker %1").arg(i));
    });
    for (int i = 0; i < 20; ++i) {
        log.Start(QStringLiteral("S%1").arg(i));
        std::this_thread::yield();
        log.Stop();
    }
    // The worker must end before the log is destroyed, as it holds a reference to it.
    running = false;
    worker.join();

    const QStringList files = filesIn(dir());
    ASSERT_EQ(files.size(), 20);
    static const QRegularExpression shape(R"(^\d+\t-?\d+\t(worker \d+|\S+ \S+ (Start|Stop))$)");
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString text = QString::fromUtf8(contentOf(dir() + "/" + name));
        ASSERT_TRUE(text.endsWith("\r\n"));
        QStringList lines = text.split("\r\n");
        lines.removeLast();
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines.first().endsWith(" Start"));
        EXPECT_TRUE(lines.last().endsWith(" Stop"));
        for (const QString& line : lines)
            EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
    }
}
