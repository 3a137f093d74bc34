// SPDX-License-Identifier: LicenseRef-Proprietary
// Folder monitor latency: from a small file's arrival in the watch folder to its callback
// (target: the 0.5 s pause plus at most 30 ms), and how long stop takes on an idle monitor
// (target: within 150 ms). Both backends, default timings.
#include "app/core/watcher/watcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace ordivane;
using Clock = std::chrono::steady_clock;

namespace {

std::unique_ptr<DirectoryNotifier> backend(int which) {
    return which == 0 ? make_inotify_notifier() : make_polling_notifier();
}

void arrival_to_callback(benchmark::State& state, int which) {
    QTemporaryDir dir;
    std::mutex mutex;
    std::condition_variable called;
    QString last;
    Clock::time_point called_at;
    FolderMonitor monitor(
        dir.path(),
        [&](const QString& path) {
            std::lock_guard lock(mutex);
            last = path;
            called_at = Clock::now();
            called.notify_all();
        },
        backend(which));
    monitor.start();
    int n = 0;
    double total_ms = 0;
    for (auto _ : state) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("invoice_%1.txt").arg(n++));
        const Clock::time_point arrived = Clock::now();
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) {
                state.SkipWithError("cannot write into the watch folder");
                break;
            }
            file.write("a small text file\n");
        }
        std::unique_lock lock(mutex);
        if (!called.wait_for(lock, std::chrono::seconds(5), [&] { return last == path; })) {
            state.SkipWithError("no callback within 5 s");
            break;
        }
        const double seconds = std::chrono::duration<double>(called_at - arrived).count();
        state.SetIterationTime(seconds);
        total_ms += seconds * 1000.0;
    }
    monitor.stop();
    const double mean_ms = n > 0 ? total_ms / n : 0.0;
    state.counters["mean_ms"] = mean_ms;
    state.counters["beyond_pause_ms"] = mean_ms - 500.0;
    state.counters["target_ms"] = 530.0;
    state.counters["ratio_to_target"] = mean_ms / 530.0;
}

void stop_while_idle(benchmark::State& state, int which) {
    QTemporaryDir dir;
    double worst_ms = 0;
    for (auto _ : state) {
        FolderMonitor monitor(
            dir.path(), [](const QString&) {}, backend(which));
        monitor.start();
        const Clock::time_point before = Clock::now();
        monitor.stop();
        const double seconds = std::chrono::duration<double>(Clock::now() - before).count();
        state.SetIterationTime(seconds);
        worst_ms = std::max(worst_ms, seconds * 1000.0);
    }
    state.counters["worst_ms"] = worst_ms;
    state.counters["target_ms"] = 150.0;
    state.counters["ratio_to_target"] = worst_ms / 150.0;
}

} // namespace

BENCHMARK_CAPTURE(arrival_to_callback, inotify, 0)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(arrival_to_callback, polling, 1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stop_while_idle, inotify, 0)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stop_while_idle, polling, 1)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
