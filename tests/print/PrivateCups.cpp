/*
 * Points the process at a socket of its own during static initialisation. On start() it writes a
 * configuration, launches cupsd as a child process, polls it with lpstat until it answers and adds
 * the queues with lpadmin. Jobs are followed from outside: waitForOutput() asks lpstat whether the
 * queue is empty and then looks for the PDF on disk. Everything meets in one directory named after
 * the process id, which start() empties and stop() deletes, so output of the default queue has to
 * be read before stop().
 */
#include "PrivateCups.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string makeDirectory() {
    // Unset, empty or 60 characters and longer all fall back to /tmp. A TMPDIR of 59 characters
    // and a 7-digit process id give a socket path of 59 + 10 + 7 + 10 = 86 characters, which fits
    // the 108 bytes Linux has for it.
    const char* tmp = std::getenv("TMPDIR");
    // A socket's path has to stay short.
    const std::string base = tmp && *tmp && std::strlen(tmp) < 60 ? tmp : "/tmp";
    // The process id keeps test programs that run side by side out of each other's directories.
    return base + "/zqd-cups-" + std::to_string(getpid());
}

const std::string& directoryPath() {
    // Computed once, on first use, which is the initialiser below. A later change of TMPDIR
    // therefore cannot separate the server's directory from the path already put into CUPS_SERVER.
    static const std::string path = makeDirectory();
    return path;
}

// Before anything asks for printers: this executable's printing goes to the
// tests' own server (none until a test starts it), never to the machine's.
const bool g_pointedAtOwnServer = [] {
    // The 1 replaces a CUPS_SERVER inherited from the environment. CUPS reads a value that starts
    // with a slash as the path of a domain socket.
    setenv("CUPS_SERVER", (directoryPath() + "/cups.sock").c_str(), 1);
    return true;
}();

const char* const kCupsPdfBackend = "/usr/lib/cups/backend/cups-pdf";
const char* const kCupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd";
// cups-pdf logs each queue's jobs here (its configuration is the system's).
const QString kCupsPdfLog =
    QStringLiteral("/var/log/cups/cups-pdf-%1_log").arg(PrivateCups::kCupsPdfQueue);

// A PostScript-free PDF printer: the scheduler's PDF filter passes the
// document on to the file the queue writes.
const char* const kFilePdfPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ZQDPDF.PPD"
*Manufacturer: "ZQD640 tests"
*Product: "(PDF file)"
*ModelName: "ZQD640 tests PDF file"
*ShortNickName: "ZQD640 tests PDF file"
*NickName: "ZQD640 tests PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*DefaultResolution: 600dpi
)ppd";

bool writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// Looks in fixed directories instead of PATH, which for an ordinary user often lacks the sbin ones
// where cupsd and lpadmin live. The result is empty when nothing is found, and start() tests for
// that.
QString tool(const char* name) {
    return QStandardPaths::findExecutable(
        QString::fromLatin1(name),
        {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin", "/sbin", "/bin"});
}

} // namespace

PrivateCups::PrivateCups() {
    // The effective user is the one who owns the jobs, so its home is where the cups-pdf output is
    // looked for. Without a passwd entry the path stays empty.
    const passwd* user = getpwuid(geteuid());
    if (user && user->pw_dir)
        m_pdfDirectory = QString::fromLocal8Bit(user->pw_dir) + "/PDF";
}

PrivateCups::~PrivateCups() {
    stop();
}

QString PrivateCups::directory() {
    return QString::fromStdString(directoryPath());
}

QString PrivateCups::socketPath() {
    return directory() + "/cups.sock";
}

// True only when the program ended by itself within 20 seconds with exit code 0. The output is
// filled in on failure too, standard output first and standard error after it, so that callers can
// quote it in their reason.
bool PrivateCups::run(const QString& program, const QStringList& arguments, QString* output) {
    QProcess p;
    p.start(program, arguments);
    const bool ok =
        p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return ok;
}

QString PrivateCups::errorLogTail() const {
    QFile log(directory() + "/error_log");
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no error log)");
    const QStringList lines = QString::fromLocal8Bit(log.readAll()).split('\n');
    // Lines of the CUPS error log begin with a letter for their level, E being an error. When
    // there are none, the last 15 lines are given instead: a log of 40 lines is shown from index
    // 25, one of 10 lines from index 0.
    QStringList errors = lines.filter(QRegularExpression("^E "));
    return (errors.isEmpty() ? lines.mid(std::max<qsizetype>(0, lines.size() - 15)) : errors)
        .join('\n');
}

bool PrivateCups::start(QString* why) {
    if (m_server)
        return true;
    const QString cupsd = tool("cupsd");
    const QString lpadmin = tool("lpadmin");
    if (cupsd.isEmpty() || lpadmin.isEmpty() || tool("lpstat").isEmpty()) {
        *why = "cupsd, lpadmin or lpstat is missing: the cups package is not installed "
               "(scripts/install-deps installs it)";
        return false;
    }
    const bool root = geteuid() == 0;
    m_cupsPdf = root;
    if (root && (!QFileInfo::exists(kCupsPdfBackend) || !QFileInfo::exists(kCupsPdfPpd))) {
        *why = "the PDF printer of printer-driver-cups-pdf is missing (scripts/install-deps "
               "installs it)";
        return false;
    }

    const QString dir = directory();
    // Clears what an earlier start() or an earlier process with the same id left behind; an old
    // out/zqd.pdf would otherwise pass for the output of a new job.
    QDir(dir).removeRecursively();
    for (const char* sub : {"", "/spool", "/tmp", "/cache", "/state", "/out"}) {
        if (!QDir().mkpath(dir + sub)) {
            *why = "cannot make the server's directory " + dir + sub;
            return false;
        }
    }
    // As root the scheduler's filters run as another user, who has to reach
    // the queue's files and write its temporary files.
    chmod(QFile::encodeName(dir).constData(), 0755);
    // The sticky bit lets every user create files here but remove only their own. The modes are
    // set with chmod because those of mkpath depend on the umask.
    chmod(QFile::encodeName(dir + "/tmp").constData(), 01777);
    chmod(QFile::encodeName(dir + "/out").constData(), 0777);

    QByteArray files =
        "ServerRoot " + dir.toLocal8Bit() + "\n" + "RequestRoot " + dir.toLocal8Bit() + "/spool\n" +
        "TempDir " + dir.toLocal8Bit() + "/tmp\n" + "CacheDir " + dir.toLocal8Bit() + "/cache\n" +
        "StateDir " + dir.toLocal8Bit() + "/state\n" + "AccessLog " + dir.toLocal8Bit() +
        "/access_log\n" + "ErrorLog " + dir.toLocal8Bit() + "/error_log\n" + "PageLog " +
        dir.toLocal8Bit() + "/page_log\n" + "Printcap " + dir.toLocal8Bit() + "/printcap\n" +
        "FileDevice Yes\n"
        "Sandboxing Relaxed\n"
        "LogFilePerm 0644\n";
    if (!root) {
        // Not root: everything runs as the user the tests run as.
        const passwd* user = getpwuid(geteuid());
        const group* grp = getgrgid(getegid());
        if (!user || !grp) {
            *why = "the user or group the tests run as has no name";
            return false;
        }
        // A scheduler without root rights cannot switch to another account, so it is told to use
        // the one it already runs under.
        files += QByteArray("User ") + user->pw_name + "\nGroup " + grp->gr_name +
                 "\nSystemGroup " + grp->gr_name + "\n";
    }
    const QByteArray conf = "Listen " + socketPath().toLocal8Bit() + "\n" +
                            "LogLevel info\n"
                            "WebInterface No\n"
                            "Browsing No\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                            "  </Limit>\n</Policy>\n";
    if (!writeFile(dir + "/cups-files.conf", files) || !writeFile(dir + "/cupsd.conf", conf) ||
        !writeFile(dir + "/zqd-pdf.ppd", kFilePdfPpd)) {
        *why = "cannot write the server's configuration in " + dir;
        return false;
    }

    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    // With -f the scheduler stays in the foreground, so m_server is cupsd itself and terminate()
    // reaches it; a detached daemon would outlive the tests.
    m_server->start(cupsd, {"-f", "-c", dir + "/cupsd.conf", "-s", dir + "/cups-files.conf"});
    if (!m_server->waitForStarted(10000)) {
        *why = "cupsd did not start: " + m_server->errorString();
        m_server.reset();
        return false;
    }
    QString status;
    // A started process is not yet listening. This waits up to 200 times 50 ms, 10 seconds, plus
    // the time the lpstat calls take.
    for (int i = 0; i < 200; ++i) {
        if (m_server->state() != QProcess::Running) {
            *why = "cupsd ended at once: " + QString::fromLocal8Bit(m_server->readAll()) + "\n" +
                   errorLogTail();
            m_server.reset();
            return false;
        }
        // The wording decides as well as the exit code: "scheduler is not running" does not
        // contain "is running".
        if (QFileInfo::exists(socketPath()) && run(tool("lpstat"), {"-r"}, &status) &&
            status.contains("is running"))
            break;
        QThread::msleep(50);
    }
    if (!status.contains("is running")) {
        *why = "cupsd does not answer on " + socketPath() + ": " + status + "\n" + errorLogTail();
        // The reason is put together before this call, since stop() deletes the error log it
        // quotes.
        stop();
        return false;
    }

    // An -E after -p enables the queue and lets it accept jobs.
    if (!run(lpadmin,
             {"-p", kQueue, "-E", "-v", "file://" + dir + "/out/zqd.pdf", "-P",
              dir + "/zqd-pdf.ppd"},
             &status)) {
        *why = "lpadmin could not set up the PDF file queue: " + status;
        stop();
        return false;
    }
    if (m_cupsPdf) {
        // Both are noted before the queue exists and can print, so that later only a directory and
        // a log that were not there before are removed.
        m_createdPdfDirectory = !QFileInfo::exists(m_pdfDirectory);
        m_createdCupsPdfLog = !QFileInfo::exists(kCupsPdfLog);
        if (!run(lpadmin, {"-p", kCupsPdfQueue, "-E", "-v", "cups-pdf:/", "-P", kCupsPdfPpd},
                 &status)) {
            *why = "lpadmin could not set up the cups-pdf queue: " + status;
            stop();
            return false;
        }
    }
    if (!run(lpadmin, {"-d", kQueue}, &status)) {
        *why = "lpadmin could not make the queue the default: " + status;
        stop();
        return false;
    }
    return true;
}

void PrivateCups::stop() {
    if (m_server) {
        m_server->terminate();
        if (!m_server->waitForFinished(5000)) {
            m_server->kill();
            m_server->waitForFinished(2000);
        }
        // The process has to be gone before the directory is removed, or it could go on writing
        // there.
        m_server.reset();
    }
    QDir(directory()).removeRecursively();
    if (m_createdCupsPdfLog) {
        QFile::remove(kCupsPdfLog);
        // Reset so that the destructor's stop() does not remove the log a second time.
        m_createdCupsPdfLog = false;
    }
}

// Tries up to 600 times with 100 ms between the tries. A file is looked for only once lpstat lists
// no open job, which keeps a PDF still being written from being returned.
QString PrivateCups::waitForOutput(const QString& queue, const QDateTime& since, QString* why) {
    const QString lpstat = tool("lpstat");
    QString pending;
    for (int i = 0; i < 600; ++i) {
        QCoreApplication::processEvents();
        if (run(lpstat, {"-o", queue}, &pending) && pending.trimmed().isEmpty()) {
            if (queue == QLatin1String(kQueue)) {
                const QFileInfo out(directory() + "/out/zqd.pdf");
                if (out.exists() && out.size() > 0)
                    return out.filePath();
            } else {
                QFileInfo newest;
                // QDir::Time sorts the newest first, so the first file that fits is the one
                // wanted. The second taken off allows for coarse file times: with since at
                // 10:00:05.700, a file stamped 10:00:05.000 still counts.
                const QFileInfoList pdfs =
                    QDir(m_pdfDirectory).entryInfoList({"*.pdf"}, QDir::Files, QDir::Time);
                for (const QFileInfo& f : pdfs)
                    if (f.lastModified() >= since.addSecs(-1) && f.size() > 0) {
                        newest = f;
                        break;
                    }
                if (newest.exists())
                    return newest.filePath();
            }
        }
        QThread::msleep(100);
    }
    *why = "the queue wrote no PDF within a minute; jobs still queued: " + pending + "\n" +
           errorLogTail();
    return {};
}

void PrivateCups::removeOutput(const QString& path) {
    if (path.isEmpty())
        return;
    QFile::remove(path);
    // rmdir removes only an empty directory, so it goes with its last file and other files in it
    // stay. The path comparison leaves the default queue's output out of this.
    if (m_createdPdfDirectory && QFileInfo(path).absolutePath() == m_pdfDirectory)
        QDir().rmdir(m_pdfDirectory);
}
