// SPDX-License-Identifier: LicenseRef-Proprietary
// Finding a free name when thousands of files share one: the cost of moving the n-th scan.pdf
// into a folder that already holds scan.pdf, scan_1.pdf, ... scan_{n-1}.pdf, against the cost
// of the first, measured in the same run. Also the cost when the folder was filled by another
// program (nothing remembered: the first move probes every number once).

#include "app/core/common/safe_move.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::map<int, double> g_median_us;
std::map<int, double> g_cold_us;

void write_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("scan", 4) != 4) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

double move_one(const QString& inbox, const QString& folder, benchmark::State& state) {
    const QString source = inbox + QStringLiteral("/scan.pdf");
    write_file(source);
    const auto t0 = Clock::now();
    ordivane::move_file_unique(source, folder, QStringLiteral("scan.pdf"));
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    if (QFile::exists(source)) {
        state.SkipWithError("the file was not moved");
    }
    return us;
}

// The folder is filled by the same moves the organizer makes, then 200 more are timed; the
// figure is their median.
void BM_nth_same_name(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString inbox = dir.filePath(QStringLiteral("inbox"));
        const QString folder = dir.filePath(QStringLiteral("Documents"));
        QDir().mkpath(inbox);
        QDir().mkpath(folder);
        for (int i = 1; i < n; ++i) {
            move_one(inbox, folder, state);
        }
        for (int i = 0; i < 200; ++i) {
            times.push_back(move_one(inbox, folder, state));
        }
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    g_median_us[n] = times[times.size() / 2];
    state.counters["median_us"] = g_median_us[n];
}
BENCHMARK(BM_nth_same_name)->Arg(1)->Arg(1000)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The folder's numbered names made by someone else: the first move finds the free number by
// probing, the ones after it go on from there.
void BM_nth_same_name_cold(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString inbox = dir.filePath(QStringLiteral("inbox"));
        const QString folder = dir.filePath(QStringLiteral("Documents"));
        QDir().mkpath(inbox);
        QDir().mkpath(folder);
        write_file(folder + QStringLiteral("/scan.pdf"));
        for (int i = 1; i < n; ++i) {
            write_file(folder + QStringLiteral("/scan_%1.pdf").arg(i));
        }
        g_cold_us[n] = move_one(inbox, folder, state);
        state.ResumeTiming();
    }
    state.counters["first_move_us"] = g_cold_us[n];
}
BENCHMARK(BM_nth_same_name_cold)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_median_us.count(1) != 0 && g_median_us.count(4000) != 0) {
        std::printf("Moving the n-th scan.pdf into one folder, median: first %.1f us, 1000th %.1f us, 4000th %.1f us, "
                    "ratio 4000th/first %.2f (target about 1)\n",
                    g_median_us[1], g_median_us[1000], g_median_us[4000], g_median_us[4000] / g_median_us[1]);
    }
    if (g_cold_us.count(4000) != 0) {
        std::printf("First move into a folder of 4000 scan.pdf made by another program: %.0f us (probes once)\n",
                    g_cold_us[4000]);
    }
    return 0;
}
