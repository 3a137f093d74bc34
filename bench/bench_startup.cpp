// SPDX-License-Identifier: LicenseRef-Proprietary
// How fast the main window comes up and how much memory it holds at idle.
//
// First, once, in a fresh process: the time from the process's start to the main window shown
// and painted, and the resident memory after a second of idling (targets: 400 ms, 100 MB).
// Then Google Benchmark repeats building and painting a window, against a bare window holding
// one chart as the baseline.

#include "app/ui/common/dialog_service.h"
#include "app/ui/common/theme.h"
#include "app/ui/window/main_window.h"
#include "tests/support/test_sandbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QThread>

#ifdef ORDIVANE_WITH_CHARTS
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>
#endif

#include <benchmark/benchmark.h>

#include <ctime>
#include <iostream>
#include <memory>
#include <utility>
#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#else
#include <unistd.h>
#endif

namespace {

// Notices the first paint of the window or of anything inside it.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget& window) : window_(window) {}
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && (widget == &window_ || window_.isAncestorOf(widget))) {
                painted = true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
};

// Shows `window` and runs the event loop until it has been painted.
bool show_and_wait_for_paint(QWidget& window) {
    PaintWatch watch(window);
    QCoreApplication::instance()->installEventFilter(&watch);
    window.show();
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted && limit.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::instance()->removeEventFilter(&watch);
    return watch.painted;
}

// The resident memory of this process now and at its peak, in MB.
#ifdef _WIN32
std::pair<double, double> resident_mb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) {
        return {0, 0};
    }
    return {static_cast<double>(counters.WorkingSetSize) / 1048576.0,
            static_cast<double>(counters.PeakWorkingSetSize) / 1048576.0};
}
#else
double status_kb(const char* key) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble();
        }
    }
    return 0;
}

std::pair<double, double> resident_mb() {
    return {status_kb("VmRSS:") / 1024.0, status_kb("VmHWM:") / 1024.0};
}
#endif

// Milliseconds since this process started.
#ifdef _WIN32
double ms_since_process_start() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        return -1;
    }
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) { // 100 ns each
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    };
    return (ticks(now) - ticks(created)) / 10000.0;
}
#else
// The kernel counts in clock ticks since boot.
double ms_since_process_start() {
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray stat = file.readAll();
    // Fields after the command name (which may hold blanks) start after the last ')'.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double start_ticks = fields.value(19).toDouble(); // field 22 of the whole line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double now_ms = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    return now_ms - start_ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}
#endif

void idle_for(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void BM_bare_chart_window(benchmark::State& state) {
    for (auto _ : state) {
        QMainWindow window;
        window.resize(1200, 800);
#ifdef ORDIVANE_WITH_CHARTS
        auto* series = new QPieSeries;
        series->append(QStringLiteral("Documents"), 3);
        series->append(QStringLiteral("Images"), 2);
        auto* chart = new QChart;
        chart->addSeries(series);
        window.setCentralWidget(new QChartView(chart));
#endif
        benchmark::DoNotOptimize(show_and_wait_for_paint(window));
    }
}

void BM_main_window_shown(benchmark::State& state) {
    ordivane::ui::QtDialogService dialogs;
    for (auto _ : state) {
        state.PauseTiming();
        auto sandbox = std::make_unique<ordivane::test::TestSandbox>();
        state.ResumeTiming();
        {
            ordivane::ui::MainWindow window(dialogs);
            if (!show_and_wait_for_paint(window)) {
                state.SkipWithError("the window was never painted");
            }
        }
        state.PauseTiming();
        sandbox.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_bare_chart_window)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_main_window_shown)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    ordivane::ui::apply_default_font(app);
    ordivane::ui::apply_dark_theme(app);

    // The first window of a fresh process: what the user waits for at start-up.
    {
        ordivane::test::TestSandbox sandbox;
        ordivane::ui::QtDialogService dialogs;
        ordivane::ui::MainWindow window(dialogs);
        const bool painted = show_and_wait_for_paint(window);
        const double first_paint_ms = ms_since_process_start();
        idle_for(1000);
        const auto [rss_mb, peak_mb] = resident_mb();
        std::cout << "Start to main window painted: " << (painted ? first_paint_ms : -1.0)
                  << " ms (target 400 ms, ratio " << first_paint_ms / 400.0 << ")\n"
                  << "Resident memory at idle: " << rss_mb << " MB, peak " << peak_mb << " MB (target 100 MB, ratio "
                  << peak_mb / 100.0 << ")" << std::endl;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
