/*
 * Checks how an error number becomes text for the user and how a chosen file is opened. The
 * composing function is first fed fixed strings, so its layout is checked apart from the system;
 * later tests go through errno and the system's own message for a code. The key lookups are
 * checked with small text tables passed in as callables. The last test makes real files and a pipe
 * in a temporary directory and expects the same kind of codes that the error functions turn into
 * text.
 */
#include "core/Errorfromsystem.h"
#include "core/ReadableFile.h"
#include "support/WaitingPipe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

namespace {

// Ends in a blank, so the detail or the number follows directly. fromUtf8 is needed because the
// literal holds Polish letters as UTF-8 bytes.
const QString kCode = QString::fromUtf8("Błąd systemowy: ");

// A detail takes the place of both the number and the system message, so "not used" must not
// appear in any result. Without a context or detail the system message stands alone, with no
// prefix and no number; once there is a context, the prefix and number get a line of their own
// between the two.
TEST(Errorfromsystem, ComposesContextCodeAndSystemText) {
    struct Case {
        QString context;
        QString detail;
        int code;
        QString systemMessage;
        QString text;
    };
    const QString ctx = QStringLiteral("SetCommState /TComPort::ApplyDCB/");
    const QString nl = QStringLiteral("\r\n");
    // When trimming leaves nothing of the system message, it counts as absent: " \r\n." with code
    // 5 gives the prefix and "5", just as an empty message does.
    const Case cases[] = {
        {"", "FT_IO_ERROR", 5, "not used", kCode + "FT_IO_ERROR"},
        {"", "", 5, "Access is denied.", "Access is denied"},
        {"", "", 5, "", kCode + "5"},
        {ctx, "FT_IO_ERROR", 5, "not used", ctx + nl + kCode + "FT_IO_ERROR"},
        {ctx, "", 5, "Access is denied.", ctx + nl + kCode + "5" + nl + "Access is denied"},
        {ctx, "", 5, "", ctx + nl + kCode + "5"},
        // the code is signed
        {ctx, "", -2, "Odd", ctx + nl + kCode + "-2" + nl + "Odd"},
        // trailing periods, blanks and controls go, inner ones stay
        {"", "", 5, "Text. \r\n", "Text"},
        {"", "", 5, "a.b. .\t..", "a.b"},
        {"", "", 5, " \r\n.", kCode + "5"},
        // the whole is trimmed at both ends, the context included
        {"\t open /dev/x/ ", "", 2, "No such file",
         "open /dev/x/ " + nl + kCode + "2" + nl + "No such file"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeSystemError(c.context, c.detail, c.code, c.systemMessage), c.text)
            << c.context.toStdString() << "|" << c.detail.toStdString() << "|" << c.code;
}

// The cut comes before the trimming. The second text has 255 letters plus ". more", 261
// characters; cut to 256 it ends in the period, which is then trimmed, leaving 255. Trimming first
// would find "more" at the end and leave the period in place after the cut.
TEST(Errorfromsystem, SystemTextIsCutAt256Characters) {
    const QString longText = QString(300, QLatin1Char('x'));
    EXPECT_EQ(ComposeSystemError({}, {}, 1, longText), QString(256, QLatin1Char('x')));
    const QString dotted = QString(255, QLatin1Char('y')) + QStringLiteral(". more");
    EXPECT_EQ(ComposeSystemError({}, {}, 1, dotted), QString(255, QLatin1Char('y')));
}

TEST(Errorfromsystem, UsesTheSystemsTextForTheCode) {
    for (const int code : {EACCES, ENOENT, EIO, EBUSY}) {
        const QString text = SystemErrorMessage(code);
        // The expected text is decoded from the local 8-bit encoding, since the library returns
        // the message as plain bytes.
        const QString expected = QString::fromLocal8Bit(std::generic_category().message(code));
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(text, expected);
        EXPECT_EQ(ErrorFromSystem(QStringLiteral("open"), QString(), code),
                  QStringLiteral("open\r\n") + kCode + QString::number(code) + "\r\n" + text);
    }
}

// A file refused as a pipe, a device or a socket has no code of the
// system's: its text says what it is, not "Unknown error".
TEST(Errorfromsystem, ANotRegularFileHasATextOfItsOwn) {
    EXPECT_EQ(SystemErrorMessage(kNotRegularFile), QStringLiteral("Not a regular file"));
}

TEST(Errorfromsystem, ReadsErrnoWhenNoCodeIsGiven) {
    // Both strings are built before errno is set, because building them allocates memory and could
    // change errno on the way.
    const QString context = QStringLiteral("tcsetattr /TComPort::ApplyDCB/");
    const QString none;
    errno = EBUSY;
    const QString text = ErrorFromSystem(context, none);
    EXPECT_EQ(text, ErrorFromSystem(context, none, EBUSY));
    EXPECT_TRUE(text.contains(kCode + QString::number(EBUSY) + "\r\n")) << text.toStdString();

    const QString detail = QStringLiteral("FT_DEVICE_NOT_FOUND");
    // errno is set again because the calls above may have changed it. The detail must win over it:
    // no number appears in the expected text.
    errno = EBUSY;
    EXPECT_EQ(ErrorFromSystem(context, detail), context + "\r\n" + kCode + detail);
}

} // namespace

namespace {

// A message table of its own: the key itself stands for its text, so that
// the test sees which key was looked up.
QString keyText(const QString& key) {
    // Only SYSERR_OTHER has a %1 for the number. Any other key comes back in angle brackets, so
    // SYSERR_ACCESS reads "<SYSERR_ACCESS>" and cannot be taken for the general text.
    return key == QLatin1String("SYSERR_OTHER") ? QStringLiteral("OTHER %1") : "<" + key + ">";
}

} // namespace

TEST(Errorfromsystem, CommonReasonsHaveTheirOwnTextsAndTheRestANumber) {
    // Several codes may share one key, and the port hint is chosen apart from it: EROFS has a
    // reason of its own but no hint. An empty key means the general text with the number, so code
    // 0 is expected as "OTHER 0".
    const struct {
        int code;
        const char* key;
        const char* portHint;
    } cases[] = {
        {EACCES, "SYSERR_ACCESS", "PORT_ACCESS"},
        {EPERM, "SYSERR_ACCESS", "PORT_ACCESS"},
        {EROFS, "SYSERR_READONLY", ""},
        {ENOSPC, "SYSERR_NOSPACE", ""},
        {EDQUOT, "SYSERR_NOSPACE", ""},
        {ENOENT, "SYSERR_NOTFOUND", "PORT_GONE"},
        {ENOTDIR, "SYSERR_NOTFOUND", "PORT_GONE"},
        {EBUSY, "SYSERR_BUSY", "PORT_BUSY"},
        {EWOULDBLOCK, "SYSERR_BUSY", "PORT_BUSY"},
        {ETXTBSY, "SYSERR_BUSY", "PORT_BUSY"},
        {ENAMETOOLONG, "SYSERR_NAMETOOLONG", ""},
        {ENODEV, "SYSERR_NODEVICE", "PORT_GONE"},
        {ENXIO, "SYSERR_NODEVICE", "PORT_GONE"},
        {EISDIR, "SYSERR_ISDIR", ""},
        {EFBIG, "SYSERR_TOOBIG", ""},
        {kNotRegularFile, "SYSERR_NOTFILE", ""},
        {EIO, "", ""},
        {EINVAL, "", ""},
        {0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(SystemErrorKey(c.code), c.key);
        EXPECT_EQ(PortErrorHintKey(c.code), c.portHint);
        EXPECT_EQ(SystemErrorReason(c.code, keyText),
                  *c.key ? "<" + QString(c.key) + ">" : "OTHER " + QString::number(c.code));
    }
    // A table without a text for a known reason still says something.
    EXPECT_EQ(SystemErrorReason(EACCES,
                                [](const QString& key) {
                                    // Gives an empty text for SYSERR_ACCESS, so the reason must
                                    // fall back to SYSERR_OTHER and fill in the number.
                                    return key == "SYSERR_OTHER" ? QString("nr %1") : QString();
                                }),
              "nr " + QString::number(EACCES));
}

// The path is looked at only when the code is 0. ENOSPC is therefore kept even though the path is
// a folder, and a path that does not exist gives the general EIO, not ENOENT.
TEST(Errorfromsystem, AFileErrorWithoutTheSystemsCodeIsToldByWhatThePathIs) {
    const QString folder = QDir::tempPath();
    EXPECT_EQ(FileErrorCode(ENOSPC, folder), ENOSPC) << "the system's code first";
    EXPECT_EQ(FileErrorCode(0, folder), EISDIR);
    EXPECT_EQ(FileErrorCode(0, folder + "/no-such-file-here"), EIO);
}

// A file the user chose is opened only when it is a regular one: a named
// pipe without a writer would hold the opening for ever, a device would be
// read as a file without a size.
TEST(ReadableFile, OpensARegularFileAndRefusesTheRestWithoutWaiting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString regular = dir.filePath("plik.zqd");
    {
        // The inner block closes the file, so its buffered bytes are on disk before it is opened
        // again. WriteOnly without Text leaves the line end as written: 12 characters plus CR and
        // LF make the 14 bytes expected below.
        QFile out(regular);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[PROPERTIES]\r\n");
    }
    QFile file(regular);
    // Zero means success. The file is left open at its start, so readAll() returns the whole
    // content.
    ASSERT_EQ(OpenRegularFile(file), 0);
    EXPECT_TRUE(file.isOpen());
    EXPECT_FALSE(file.isSequential());
    EXPECT_EQ(file.size(), 14);
    EXPECT_EQ(file.readAll(), QByteArray("[PROPERTIES]\r\n"));

    const WaitingPipe pipe(dir.filePath("potok.zqd"));
    ASSERT_TRUE(pipe.made());
    // A directory keeps its own code, EISDIR, and a missing file gives ENOENT; kNotRegularFile is
    // left for the pipe and the device.
    const struct {
        QString path;
        int code;
    } refused[] = {
        {dir.filePath("potok.zqd"), kNotRegularFile},
        {QStringLiteral("/dev/null"), kNotRegularFile},
        {dir.path(), EISDIR},
        {dir.filePath("brak.zqd"), ENOENT},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path.toStdString());
        QFile other(c.path);
        EXPECT_EQ(OpenRegularFile(other), c.code);
        EXPECT_FALSE(other.isOpen());
    }
    // Asked only after the loop, when the opening of the pipe has been tried.
    EXPECT_FALSE(pipe.rescued());
}
