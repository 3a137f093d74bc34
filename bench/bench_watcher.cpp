// SPDX-License-Identifier: LicenseRef-Proprietary
// Folder monitor latency: from a small file's arrival in the watch folder to its callback
// (target: the 0.5 s pause plus at most 30 ms), how long stop takes on an idle monitor
// (target: within 150 ms), and a burst of 1,000 small files created at once: the last one must
// be handed over within the 0.5 s pause plus the callbacks' own time, counted from the last file
// written (target: at most 100 ms beyond that), with an empty callback and with a real organizer over a
// real store. Both backends, default timings.
#include "app/core/database/database.h"
#include "app/core/organizer/config.h"
#include "app/core/organizer/organizer.h"
#include "app/core/watcher/watcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

using namespace ordivane;
using Steady = std::chrono::steady_clock;

namespace {

std::unique_ptr<DirectoryNotifier> backend(int which) {
    return which == 0 ? make_inotify_notifier() : make_polling_notifier();
}

void arrival_to_callback(benchmark::State& state, int which) {
    QTemporaryDir dir;
    std::mutex mutex;
    std::condition_variable called;
    QString last;
    Steady::time_point called_at;
    FolderMonitor monitor(
        dir.path(),
        [&](const QString& path) {
            std::lock_guard lock(mutex);
            last = path;
            called_at = Steady::now();
            called.notify_all();
        },
        backend(which));
    monitor.start();
    int n = 0;
    double total_ms = 0;
    for (auto _ : state) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("invoice_%1.txt").arg(n++));
        const Steady::time_point arrived = Steady::now();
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
        const Steady::time_point before = Steady::now();
        monitor.stop();
        const double seconds = std::chrono::duration<double>(Steady::now() - before).count();
        state.SetIterationTime(seconds);
        worst_ms = std::max(worst_ms, seconds * 1000.0);
    }
    state.counters["worst_ms"] = worst_ms;
    state.counters["target_ms"] = 150.0;
    state.counters["ratio_to_target"] = worst_ms / 150.0;
}

// All files are written first, as an unzip or a camera import does; the clock starts with the
// first file. With `organize`, each callback organizes its file through a real organizer and
// store, and the time spent in organize_file is taken out of the figure.
void burst(benchmark::State& state, int which, bool organize) {
    const int count = static_cast<int>(state.range(0));
    double beyond_ms = 0;
    double last_ms = 0;
    double organize_ms = 0;
    double writing_ms = 0;
    for (auto _ : state) {
        QTemporaryDir root;
        const QString watch = root.filePath(QStringLiteral("watch"));
        QDir().mkpath(watch);
        std::unique_ptr<Database> database;
        std::unique_ptr<VovaDiverizuz> organizer;
        if (organize) {
            AppConfigFields fields;
            fields.watch_folder = watch;
            fields.organized_folder = root.filePath(QStringLiteral("organized"));
            fields.duplicate_folder = root.filePath(QStringLiteral("duplicates"));
            database = std::make_unique<Database>(root.filePath(QStringLiteral("data/ordivane.db")));
            organizer = std::make_unique<VovaDiverizuz>(AppConfig(fields), database.get());
        }
        std::mutex mutex;
        std::condition_variable called;
        std::set<QString> seen;
        Steady::duration in_organizer{};
        Steady::time_point last_at;
        FolderMonitor monitor(
            watch,
            [&](const QString& path) {
                const Steady::time_point before = Steady::now();
                if (organizer) {
                    organizer->organize_file(path);
                }
                const Steady::time_point after = Steady::now();
                std::lock_guard lock(mutex);
                in_organizer += after - before;
                seen.insert(path);
                last_at = after;
                called.notify_all();
            },
            backend(which));
        monitor.start();
        const Steady::time_point started = Steady::now();
        for (int i = 0; i < count; ++i) {
            QFile file(QDir(watch).filePath(QStringLiteral("photo_%1.txt").arg(i, 4, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly)) {
                state.SkipWithError("cannot write into the watch folder");
                return;
            }
            file.write("unique content ");
            file.write(QByteArray::number(i));
        }
        const Steady::time_point all_written = Steady::now();
        {
            std::unique_lock lock(mutex);
            const auto limit = std::chrono::seconds(60) + std::chrono::milliseconds(600) * count;
            if (!called.wait_for(lock, limit, [&] { return static_cast<int>(seen.size()) == count; })) {
                state.SkipWithError("not every file was handed over");
                return;
            }
        }
        monitor.stop();
        const double total = std::chrono::duration<double>(last_at - started).count();
        const double own = std::chrono::duration<double>(in_organizer).count();
        state.SetIterationTime(total);
        last_ms = total * 1000.0;
        organize_ms = own * 1000.0;
        // Counted from the moment the last file was written: each file's wait runs from its own event.
        beyond_ms = (std::chrono::duration<double>(last_at - all_written).count() - own) * 1000.0 - 500.0;
        writing_ms = std::chrono::duration<double>(all_written - started).count() * 1000.0;
    }
    state.counters["files"] = count;
    state.counters["last_file_ms"] = last_ms;
    state.counters["organizer_ms"] = organize_ms;
    state.counters["writing_ms"] = writing_ms;
    state.counters["beyond_pause_ms"] = beyond_ms;
    state.counters["target_ms"] = 100.0;
    state.counters["ratio_to_target"] = beyond_ms / 100.0;
}

} // namespace

BENCHMARK_CAPTURE(burst, inotify_callback_only, 0, false)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(burst, polling_callback_only, 1, false)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(burst, inotify_organizer, 0, true)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(burst, polling_organizer, 1, true)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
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
