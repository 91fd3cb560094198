// A simulated scanner for trying the program by hand: it prints the path of
// its pseudo-terminal, which the program takes as "COMPORT=<path>".
#include "support/RecordBuilders.h"
#include "support/Simulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <unistd.h>

namespace {

// Written by the signal handler and read by the main loop, hence atomic.
std::atomic<bool> g_quit{false};

// Only raises the flag, because little else is allowed in a signal handler. Stopping the scanner
// and removing the link are left to the end of main.
void onSignal(int) {
    g_quit = true;
}

void usage(QTextStream& out) {
    out << "usage: zqd640-sim [--rate 921600|115200] [--link PATH] [--chunk BYTES] [--empty]\n"
           "                  [--long-run STEPS]\n"
           "  --rate   run the line at this rate both ways (10 bits a byte)\n"
           "  --link   also make PATH a symbolic link to the pseudo-terminal; a name\n"
           "           containing ZQD640 makes the program use 921600 bit/s\n"
           "  --chunk  data bytes per file chunk (1 to 245)\n"
           "  --empty  start with an empty memory instead of the demo files\n"
           "  --long-run  also store a recorded run of two parameters over STEPS\n"
           "           tenths of a second (1 to 65535; 13 bytes a step) as DLUGI\n";
}

} // namespace

// Options are read first, then the scanner is configured and filled, and only then started, so its
// content is complete before a client can connect to the printed path.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    int rate = 0;
    int chunk = 200;
    QString link;
    bool empty = false;
    int longRun = 0;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // An option that needs a value but comes last matches no branch below, so it ends in the
        // usage text and exit code 2.
        const bool hasValue = i + 1 < args.size();
        if (a == "--rate" && hasValue)
            rate = args.at(++i).toInt();
        else if (a == "--chunk" && hasValue)
            chunk = args.at(++i).toInt();
        else if (a == "--link" && hasValue)
            link = args.at(++i);
        else if (a == "--long-run" && hasValue)
            longRun = qBound(0, args.at(++i).toInt(), 65535);
        else if (a == "--empty")
            empty = true;
        else {
            usage(err);
            return a == "--help" ? 0 : 2;
        }
    }

    sim::Simulator scanner;
    // The memory figure follows what is stored, as on a scanner.
    scanner.SetFreePercent(-1);
    scanner.SetLineRate(rate);
    scanner.SetChunkSize(chunk);
    if (!empty)
        scanner.LoadDemoContent();
    // Values were clamped to 0 to 65535 above, and text that is no number reads as 0, which stores
    // no run.
    if (longRun > 0) {
        // A file large enough for the import's own pace to show.
        records::RecordedRun run;
        run.parameters = {records::RunParameter{},
                          records::RunParameter{2, "Coolant temperature", "ECT", "C", 4, 0x10}};
        // Each step adds one sample for either parameter. The first climbs from 800 to 4799 and
        // starts again at step 4000; the second runs from 60 to 119, which fits its single byte.
        for (int t = 0; t < longRun; ++t) {
            run.samples.append({1, t, records::Single(800.0f + float(t % 4000))});
            run.samples.append({2, t, sim::Bytes({60 + t % 60})});
        }
        scanner.AddFile(sim::Ident(0), "DLUGI", 6, records::BuildRecordedRun(run));
    }
    if (!scanner.Start()) {
        err << "zqd640-sim: no pseudo-terminal: " << scanner.Error() << "\n";
        return 1;
    }
    QString path = scanner.SlavePath();
    if (!link.isEmpty()) {
        // QFile::link does not replace an existing name, so a link left by an earlier run has to
        // go first.
        QFile::remove(link);
        if (!QFile::link(scanner.SlavePath(), link)) {
            err << "zqd640-sim: cannot create the link " << link << "\n";
            return 1;
        }
        // From here on the link is the path shown to the user.
        path = link;
    }
    out << path << "\n";
    out << "Run the program with: scripts/run COMPORT=" << path << "\n";
    // The path must be out before the loop starts, for a person or script waiting to read it.
    out.flush();

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Counts the frames already printed. Received() is asked for the whole list each time, so only
    // those beyond this index are new.
    qsizetype shown = 0;
    while (!g_quit) {
        const QList<QByteArray> frames = scanner.Received();
        for (; shown < frames.size(); ++shown)
            out << "<< " << frames.at(shown).toHex(' ').toUpper() << "\n";
        out.flush();
        // The list has become shorter than what was printed, so counting starts again and the next
        // round prints it from its beginning.
        if (frames.size() < shown)
            shown = 0;
        // Also bounds how long a signal waits before the loop notices the flag: about a tenth of a
        // second.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    scanner.Stop();
    // Without this the link would stay behind, pointing to a pseudo-terminal that is gone.
    if (!link.isEmpty())
        QFile::remove(link);
    return 0;
}
