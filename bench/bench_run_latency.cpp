// SPDX-License-Identifier: LicenseRef-Proprietary
// Continuous run, end to end: from a small non-image file's arrival in the watch folder to the
// run's report of its outcome (the monitor's half-second pause, then a real organize over a
// real store; target: the pause plus at most 30 ms), with one watch folder and with twenty
// (each file into the next folder; beside the one-folder figure of the same run), and how long
// an idle run takes to stop: the watch's stop (target: within 150 ms).
#include "app/core/database/database.h"
#include "app/core/organizer/config.h"
#include "app/core/run/run_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace ordivane;
using Steady = std::chrono::steady_clock;

namespace {

struct RunSetup {
    QTemporaryDir root;
    QString watch;
    std::unique_ptr<Database> database;
    std::optional<AppConfig> config;
    std::vector<AppConfig> folders; // config first

    explicit RunSetup(int count = 1) {
        watch = root.filePath(QStringLiteral("watch"));
        for (int i = 0; i < count; ++i) {
            const QString path = i == 0 ? watch : root.filePath(QStringLiteral("watch%1").arg(i));
            QDir().mkpath(path);
            AppConfigFields fields;
            fields.watch_folder = path;
            fields.organized_folder = path + QStringLiteral("-organized");
            fields.duplicate_folder = path + QStringLiteral("-duplicates");
            folders.emplace_back(fields);
        }
        database = std::make_unique<Database>(root.filePath(QStringLiteral("data/ordivane.db")));
        config.emplace(folders.front());
    }
};

double single_folder_mean_ms = 0.0;

// Picks the nearest rank from a sorted copy, leaving the caller's samples in order. For 20 values
// and p = 0.5, 0.5 * 19 + 0.5 gives index 10, the eleventh smallest; an empty list gives 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Notes the last outcome as the run reports it, on the watch's thread: the figure is when the
// run reports, not when some event loop gets round to a queued delivery.
struct LastOutcome final : RunObserver {
    void file_done(const FileOutcome& outcome) override {
        std::lock_guard lock(mutex);
        name = outcome.file_name();
        success = outcome.success;
        at = Steady::now();
        processed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable processed;
    QString name;
    bool success = false;
    Steady::time_point at;
};

void arrival_to_file_processed(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    RunSetup setup(count);
    LastOutcome last;
    RunSession session(setup.folders, RunOptions{.mode = RunMode::continuous}, RunParts{setup.database.get()}, last);
    session.prepare();
    session.start_watch();
    std::mutex& mutex = last.mutex;

    int n = 0;
    std::vector<double> samples_ms;
    for (auto _ : state) {
        const QString name = QStringLiteral("report_%1.txt").arg(n);
        const QString path = QDir(setup.folders[n % count].watch_folder).filePath(name);
        ++n;
        const Steady::time_point arrived = Steady::now();
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) {
                state.SkipWithError("cannot write into the watch folder");
                break;
            }
            file.write("quarterly report, a few lines of plain text\n");
        }
        std::unique_lock lock(mutex);
        if (!last.processed.wait_for(lock, std::chrono::seconds(5), [&] { return last.name == name; })) {
            state.SkipWithError("no file_processed within 5 s");
            break;
        }
        if (!last.success) {
            state.SkipWithError("the file was not organized");
            break;
        }
        const double seconds = std::chrono::duration<double>(last.at - arrived).count();
        state.SetIterationTime(seconds);
        samples_ms.push_back(seconds * 1000.0);
    }
    session.stop_watch();
    session.request_stop();
    session.end();

    double total = 0;
    for (double v : samples_ms) {
        total += v;
    }
    const double mean_ms = samples_ms.empty() ? 0.0 : total / static_cast<double>(samples_ms.size());
    const double worst_ms = samples_ms.empty() ? 0.0 : *std::max_element(samples_ms.begin(), samples_ms.end());
    state.counters["mean_ms"] = mean_ms;
    state.counters["median_ms"] = percentile(samples_ms, 0.5);
    state.counters["worst_ms"] = worst_ms;
    state.counters["beyond_pause_ms"] = mean_ms - 500.0;
    state.counters["target_ms"] = 530.0;
    state.counters["ratio_to_target"] = mean_ms / 530.0;
    state.counters["folders"] = count;
    if (count == 1) {
        single_folder_mean_ms = mean_ms;
    } else if (single_folder_mean_ms > 0.0) {
        state.counters["single_folder_mean_ms"] = single_folder_mean_ms;
        state.counters["ratio_to_single_folder"] = mean_ms / single_folder_mean_ms;
    }
}

void stop_idle_run(benchmark::State& state) {
    RunSetup setup;
    std::vector<double> samples_ms;
    for (auto _ : state) {
        LastOutcome last;
        RunSession session(*setup.config, RunOptions{.mode = RunMode::continuous}, RunParts{setup.database.get()},
                           last);
        session.prepare();
        session.start_watch();
        // Let the watch settle into waiting, as a run would between files.
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + 17 * (samples_ms.size() % 6)));
        const Steady::time_point before = Steady::now();
        session.stop_watch();
        session.request_stop();
        const double seconds = std::chrono::duration<double>(Steady::now() - before).count();
        state.SetIterationTime(seconds);
        samples_ms.push_back(seconds * 1000.0);
    }
    state.counters["median_ms"] = percentile(samples_ms, 0.5);
    state.counters["worst_ms"] = samples_ms.empty() ? 0.0 : *std::max_element(samples_ms.begin(), samples_ms.end());
    state.counters["target_ms"] = 150.0;
    state.counters["ratio_to_target"] = state.counters["worst_ms"] / 150.0;
}

} // namespace

BENCHMARK(arrival_to_file_processed)->Arg(1)->Arg(20)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(stop_idle_run)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The application object exists for the whole run, but its event loop is never started, so a
    // queued delivery to this thread would not arrive.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
