// Start-up to the idle main window, as a process: this benchmark starts
// itself again as the program (its main window made and shown as main()
// does, with the port list, the USB bridge monitor and the language) and as
// a minimal window with a menu bar and a tree view, and times each from the
// start of the process until its window is up and the event loop has
// nothing left to do. Both are the same executable, so loading it costs
// them the same. Counter to_minimal_window: the program's time over the
// minimal window's, each program start paired with a minimal one started
// beside it, so that both are timed under the same load of the machine;
// the goal is 1.2 or less.
#include "app/Tformzqd640.h"
#include "core/Rejestr.h"
#include "link/Comportlist.h"
#include "platform/Application.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

extern char** environ;

namespace {

// Runs the event loop until it has nothing left to do, then leaves the
// process at once: shutting down is not part of starting.
[[noreturn]] void settleAndLeave() {
    QTimer::singleShot(0, qApp, [] { std::_Exit(0); });
    QApplication::exec();
    std::_Exit(1);
}

int runChild(const char* kind, int argc, char** argv) {
    if (std::strcmp(kind, "minimal") == 0) {
        QApplication app(argc, argv);
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("Plik"));
        window.setCentralWidget(new QTreeView);
        window.show();
        settleAndLeave();
    }
    Application app(argc, argv);
    Application::setOrganizationName(QStringLiteral("TARNELL"));
    Application::setApplicationName(QStringLiteral("ZQD640"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    if (std::strcmp(kind, "setup") == 0) {
        // A program started before, with its language chosen.
        WriteLanguageDirectory(GetExeDirectory() + QStringLiteral("/Data/Polski"));
        IncrementStartCounter();
        return 0;
    }
    auto environment = std::make_shared<Environment>();
    environment->dialogs = [](QDialog&) { return 0; };
    TFormZQD640 window(QCoreApplication::arguments(), environment);
    window.show();
    settleAndLeave();
}

double runOnce(const char* kind) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return -1;
    self[n] = '\0';
    std::string arg = std::string("--child=") + kind;
    char* args[] = {self, arg.data(), nullptr};
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    if (::posix_spawn(&pid, self, nullptr, nullptr, args, environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = clock.nsecsElapsed() / 1e9;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void BM_StartMinimalWindow(benchmark::State& state) {
    for (auto _ : state) {
        const double seconds = runOnce("minimal");
        if (seconds < 0) {
            state.SkipWithError("the child did not start");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartMinimalWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Against a minimal window timed in another repetition, minutes apart, the
// ratio followed the machine's load more than the program: the same build
// read anywhere from 1.2 to 1.6. Each program start is paired with a
// minimal one, the two taking turns at going first.
void BM_StartProgram(benchmark::State& state) {
    double program = 0;
    double minimal = 0;
    bool minimalFirst = true;
    for (auto _ : state) {
        const double before = minimalFirst ? runOnce("minimal") : 0;
        const double seconds = runOnce("program");
        const double after = minimalFirst ? 0 : runOnce("minimal");
        minimalFirst = !minimalFirst;
        if (seconds < 0 || before < 0 || after < 0) {
            state.SkipWithError("the child did not start");
            return;
        }
        state.SetIterationTime(seconds);
        program += seconds;
        minimal += before + after;
    }
    if (minimal > 0)
        state.counters["to_minimal_window"] = program / minimal;
}
BENCHMARK(BM_StartProgram)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The port list alone, as the program builds it once a start.
void BM_PortList(benchmark::State& state) {
    ComPortList ports;
    for (auto _ : state) {
        ports.FreeComPorts();
        ports.EnumComPorts();
        benchmark::DoNotOptimize(ports.ComPortCount());
    }
}
BENCHMARK(BM_PortList)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--child=", 8) == 0)
            return runChild(argv[i] + 8, 1, argv);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The children's settings, in a directory of the benchmark's own.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    if (runOnce("setup") < 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
