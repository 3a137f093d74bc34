// SPDX-License-Identifier: LicenseRef-Proprietary
// The scan interval's listing of a watch folder of 10,000 files of which none changed (target:
// at most 100 ms), beside the bare cost of reading the folder and looking at each file once
// (the floor any listing pays), measured in the same run; and what that listing costs an idle
// watch between scans, as a share of one core at the default scan interval (target: at most 5 %).
#include "app/core/settings/settings.h"
#include "app/core/watcher/file_identity.h"
#include "app/core/watcher/watcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

using namespace ordivane;

namespace {

constexpr int FILES = 10000;
constexpr double TARGET_MS = 100.0;
constexpr double IDLE_TARGET_PERCENT = 5.0;

struct Folder {
    QTemporaryDir root;
    QString path;
    Folder() {
        path = root.filePath(QStringLiteral("watch"));
        QDir().mkpath(path);
        for (int i = 0; i < FILES; ++i) {
            QFile file(QDir(path).filePath(QStringLiteral("file_%1.txt").arg(i, 5, 10, QLatin1Char('0'))));
            if (file.open(QIODevice::WriteOnly)) {
                file.write("x");
            }
        }
    }
};

Folder& folder() {
    static Folder shared;
    return shared;
}

double floor_ms = 0.0;

// Reading the names and looking at each file once: what no listing can do without.
void bare_listing(benchmark::State& state) {
    const QString path = folder().path;
    double total_ms = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QStringList names =
            QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        int regular = 0;
        for (const QString& name : names) {
            const auto identity = file_identity(path + QLatin1Char('/') + name);
            regular += identity && identity->is_regular ? 1 : 0;
        }
        benchmark::DoNotOptimize(regular);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        total_ms += ms;
    }
    floor_ms = total_ms / static_cast<double>(state.iterations());
    state.counters["mean_ms"] = floor_ms;
}

void rescan_unchanged_folder(benchmark::State& state) {
    FileWatcher watcher(folder().path, [](const QString&) {});
    watcher.take_snapshot();
    double total_ms = 0.0;
    double cpu_ms = 0.0;
    int taken = 0;
    for (auto _ : state) {
        const std::clock_t cpu_start = std::clock();
        const auto start = std::chrono::steady_clock::now();
        taken += watcher.relist_now();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        cpu_ms += 1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        state.SetIterationTime(ms / 1000.0);
        total_ms += ms;
    }
    if (taken != 0) {
        state.SkipWithError("an unchanged folder's listing took files");
        return;
    }
    const double n = static_cast<double>(state.iterations());
    const double mean_ms = total_ms / n;
    const double interval_ms = SCAN_INTERVAL_SEC_RANGE.fallback * 1000.0;
    state.counters["files"] = FILES;
    state.counters["mean_ms"] = mean_ms;
    state.counters["target_ms"] = TARGET_MS;
    state.counters["ratio_to_target"] = mean_ms / TARGET_MS;
    state.counters["floor_ms"] = floor_ms;
    state.counters["ratio_to_floor"] = floor_ms > 0.0 ? mean_ms / floor_ms : 0.0;
    // One listing per scan interval is all an idle watch does.
    state.counters["idle_core_percent"] = 100.0 * (cpu_ms / n) / interval_ms;
    state.counters["idle_target_percent"] = IDLE_TARGET_PERCENT;
}

} // namespace

BENCHMARK(bare_listing)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(rescan_unchanged_folder)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
