// SPDX-License-Identifier: LicenseRef-Proprietary
// The GUI thread's time per organized file with the Dashboard showing: the file's feed line put
// on top of a full feed (100 lines) and every repaint that follows, in the real window with the
// application's style, theme and fonts, until the next file arrives. Files arrive every
// `spacing` ms, as from a batch of small files; the time counted is the GUI thread's own CPU
// time, so waiting for the next file costs nothing and a repaint put off to later is still
// counted when it happens.
//
// Two sets of lines: the ones the window writes, with colour emoji ("✅ ...", "📦 ..."), and
// the same lines without emoji, the baseline measured in the same run.

#include "app/core/updater/updater.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/common/theme.h"
#include "app/ui/window/main_window.h"
#include "tests/support/release_server.h"
#include "tests/support/test_sandbox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <iostream>
#include <map>
#include <memory>

namespace {

using ordivane::ui::MainWindow;

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs the event loop until `deadline`, as the application does between two results; the
// thread sleeps while there is nothing to do.
void run_events_until(const QDeadlineTimer& deadline) {
    QEventLoop loop;
    QTimer::singleShot(std::max<qint64>(deadline.remainingTime(), 0), &loop, &QEventLoop::quit);
    loop.exec();
}

struct ShownWindow {
    ordivane::test::TestSandbox sandbox;
    ordivane::test::ReleaseServer releases;
    ordivane::ui::QtDialogService dialogs;
    std::unique_ptr<MainWindow> window;

    ShownWindow() {
        ordivane::ui::WindowEnvironment environment;
        const QUrl url = releases.url(QStringLiteral("/latest"));
        environment.make_update_checker = [url] {
            return std::make_unique<ordivane::UpdateChecker>(
                url, QDir::current().filePath(QStringLiteral("update_cache.json")));
        };
        window = std::make_unique<MainWindow>(dialogs, std::move(environment));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            std::cerr << "the window was never shown" << std::endl;
        }
    }
};

std::map<std::pair<bool, int>, double> ms_per_file; // (emoji, spacing) -> figure

void BM_organized_file_with_dashboard_shown(benchmark::State& state) {
    const bool emoji = state.range(0) != 0;
    const int spacing_ms = static_cast<int>(state.range(1));
    ShownWindow shown;
    MainWindow& window = *shown.window;
    const QString ok = emoji ? QStringLiteral("✅") : QStringLiteral("OK");
    for (int i = 0; i < 100; ++i) {
        window.log_activity(QStringLiteral("%1 earlier_%2.pdf (120.56 KB) → Moved to Documents").arg(ok).arg(i));
    }
    run_events_until(QDeadlineTimer(300));

    int n = 0;
    double total = 0;
    for (auto _ : state) {
        const QDeadlineTimer next_file(spacing_ms);
        const double start = thread_cpu_seconds();
        const QString name = QStringLiteral("report_%1.pdf").arg(n++);
        if (emoji) {
            ordivane::FileOutcome outcome;
            outcome.source = name;
            outcome.success = true;
            outcome.message = QStringLiteral("Moved to Documents");
            outcome.category = QStringLiteral("Documents");
            outcome.size = 123456;
            window.on_file_processed(outcome);
        } else {
            window.log_activity(QStringLiteral("OK %1 (120.56 KB) → Moved to Documents").arg(name));
        }
        run_events_until(next_file);
        const double spent = thread_cpu_seconds() - start;
        total += spent;
        state.SetIterationTime(spent);
    }
    ms_per_file[{emoji, spacing_ms}] = n > 0 ? total * 1000.0 / n : 0.0;
    if (!emoji) {
        return;
    }
    const auto baseline = ms_per_file.find({false, spacing_ms});
    if (baseline != ms_per_file.end() && baseline->second > 0) {
        state.counters["ratio_to_no_emoji"] = ms_per_file[{true, spacing_ms}] / baseline->second;
    }
}

// The baseline first, so that the emoji run can report its ratio to it.
BENCHMARK(BM_organized_file_with_dashboard_shown)
    ->ArgNames({"emoji", "spacing_ms"})
    ->Args({0, 20})
    ->Args({1, 20})
    ->Args({0, 5})
    ->Args({1, 5})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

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

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
