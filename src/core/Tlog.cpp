// The debug log of the conversation with the scanner, one file per connection.
#include "core/Tlog.h"

#include "platform/CodePage.h"
#include "platform/TickCount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <unistd.h>

TLog* Log = nullptr;

TLog::TLog(const QString& directory, Clock clock)
    : FDirectory(directory), FClock(std::move(clock)) {
    if (!FClock.tick)
        FClock.tick = tickCount32;
    if (!FClock.now)
        FClock.now = [] { return QDateTime::currentDateTime(); };
    // The difference shown in the first line therefore counts from the making of the log.
    FLastTick = FClock.tick();
    if (FDirectory.isEmpty()) {
        // The Windows names first, then the POSIX one.
        for (const char* variable : {"TEMP", "TMP", "TMPDIR"}) {
            FDirectory = EnvDirectory(variable);
            if (!FDirectory.isEmpty())
                break;
        }
        // Linux often sets none of them; the system's temporary directory
        // is still writable where the program's own directory may not be.
        if (FDirectory.isEmpty() && QFileInfo(QStringLiteral("/tmp")).isDir())
            FDirectory = QFileInfo(QStringLiteral("/tmp")).canonicalFilePath();
        if (FDirectory.isEmpty())
            FDirectory = QDir::currentPath();
    }
}

TLog::~TLog() {
    // IsStarted releases the lock before Stop takes it; the mutex is not recursive, so neither may
    // be called with it held.
    if (IsStarted())
        Stop();
}

QString TLog::EnvDirectory(const char* variable) {
    QString path = qEnvironmentVariable(variable);
    if (path.isEmpty() || path.size() >= PATH_MAX)
        return QString();
    // "/var/tmp/" becomes "/var/tmp", while the root "/" stays whole.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QFileInfo info(path);
    if (!info.isDir())
        return QString();
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

QString TLog::TimeText() const {
    return FClock.now().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss.zzz"));
}

// Tries the real thing, making a file and removing it again, because permission bits alone do not
// reveal a full or read-only file system.
int TLog::ProbeDirectory(const QString& directory) {
    QString name = directory;
    if (!name.endsWith(QLatin1Char('/')))
        name += QLatin1Char('/');
    // The process id keeps two running copies of the program from using the same probe name.
    name += QStringLiteral(".zqd640-log-probe-%1").arg(QCoreApplication::applicationPid());
    const QByteArray path = QFile::encodeName(name);
    errno = 0;
    // O_EXCL makes an existing file of this name a refusal, so the unlink below removes only a
    // file made here.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno != 0 ? errno : EIO;
    ::close(fd);
    ::unlink(path.constData());
    return 0;
}

// The result keeps the first directory and the reason it refused even when another one takes over,
// so the caller can report both. The lock is held throughout because Start reads FDirectory under
// it.
TLog::DirectoryCheck TLog::CheckDirectory() {
    QMutexLocker lock(&FLock);
    DirectoryCheck check;
    check.checked = FDirectory;
    check.errorCode = ProbeDirectory(FDirectory);
    if (check.errorCode == 0)
        return check;
    QStringList candidates;
    for (const char* variable : {"TEMP", "TMP", "TMPDIR"})
        candidates << EnvDirectory(variable);
    candidates << QStringLiteral("/tmp") << QDir::currentPath();
    for (const QString& candidate : candidates) {
        // The directory that has just refused is not tried a second time under another variable.
        if (candidate.isEmpty() || candidate == FDirectory || !QFileInfo(candidate).isDir())
            continue;
        if (ProbeDirectory(candidate) == 0) {
            // Used from the next Start on; a file already started keeps its full name.
            FDirectory = candidate;
            check.moved = true;
            break;
        }
    }
    return check;
}

// Returns the refusal but keeps the name set, so IsStarted is true either way. Clearing the last
// text lets a new file begin with a line that equals the last one of the file before.
int TLog::Start(const QString& prefix) {
    QMutexLocker lock(&FLock);
    FLastText.clear();
    QString directory = FDirectory;
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    const QString base = trimAnsi(directory + prefix + QLatin1Char('_') +
                                  FClock.now().toString(QStringLiteral("yyyyMMddhhmmss")));
    QString candidate = base + QStringLiteral(".txt");
    // The time in the name has whole seconds only, so a second start with the same prefix within
    // one second gets "_1" before the extension, a third "_2".
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + trimAnsi(QLatin1Char('_') + QString::number(n) + QStringLiteral(".txt"));
    FFileName = candidate;
    int refused = 0;
    {
        // Creating the file may fail (a read-only directory); the log still
        // counts as started and its lines are dropped.
        QFile file(FFileName);
        errno = 0;
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            file.close();
        else
            refused = errno != 0 ? errno : EIO;
    }
    // WriteLocked, not Write: the lock is already held and taking it twice would hang.
    WriteLocked(TimeText() + QStringLiteral(" Start"));
    return refused;
}

void TLog::Stop() {
    QMutexLocker lock(&FLock);
    // Has to come before the name is cleared, since WriteLocked drops everything while the name is
    // empty.
    WriteLocked(TimeText() + QStringLiteral(" Stop"));
    FFileName.clear();
    FLastText.clear();
}

bool TLog::IsStarted() const {
    QMutexLocker lock(&FLock);
    return !FFileName.isEmpty();
}

QString TLog::FileName() const {
    QMutexLocker lock(&FLock);
    return FFileName;
}

void TLog::Write(const QString& text) {
    QMutexLocker lock(&FLock);
    WriteLocked(text);
}

// The caller must hold FLock. A write that cannot open the file returns before the last text and
// tick are changed, so the next line's difference spans the gap.
void TLog::WriteLocked(const QString& text) {
    if (FFileName.isEmpty())
        return;
    QFile file(FFileName);
    // ExistingOnly keeps a write from making the file anew when Start could not create it or it
    // has since been deleted.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        return;
    const bool differs = text != FLastText;
    if (differs)
        FLastText = text;
    // Held in 64 bits so that the subtraction keeps its sign: from tick 4294967290 to tick 5 the
    // line shows -4294967285.
    const std::uint64_t now = FClock.tick();
    // Signed, so the one line after the 32-bit tick count wraps shows a
    // negative difference rather than a huge one.
    const std::int64_t difference =
        FLastTick == 0 ? 0 : static_cast<std::int64_t>(now) - static_cast<std::int64_t>(FLastTick);
    // Moves on for a repeated text too, though that writes no line: A at 1000, A at 1500 and B at
    // 1600 show 100 for B, not 600.
    FLastTick = now;
    if (differs) {
        const QString line = QString::number(now) + QLatin1Char('\t') +
                             QString::number(difference) + QLatin1Char('\t') + text +
                             QStringLiteral("\r\n");
        file.write(line.toUtf8());
    }
    file.close();
}
