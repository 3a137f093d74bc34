// SPDX-License-Identifier: LicenseRef-Proprietary
// Fingerprint throughput against the openssl command line on the same file, and the
// per-file cost of organize_file with duplicate detection on and no analyzer.

#include "app/core/database/database.h"
#include "app/core/organizer/duplicate_detector.h"
#include "app/core/organizer/organizer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
extern char** environ;
#endif

namespace {

using Clock = std::chrono::steady_clock;
using ordivane::AppConfig;
using ordivane::Database;
using ordivane::DuplicateDetector;
using ordivane::VovaDiverizuz;

constexpr qint64 MiB = 1048576;
constexpr qint64 HASH_FILE_SIZE = 512 * MiB;
constexpr int ORGANIZE_FILES = 1000;
constexpr int ORGANIZE_FILE_SIZE = 4096;

std::map<std::string, double> g_figures;

void write_random_file(const QString& path, qint64 size, std::uint64_t seed) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::mt19937_64 engine(seed);
    std::vector<std::uint64_t> block(static_cast<size_t>(std::min<qint64>(size, 4 * MiB) / 8));
    for (qint64 written = 0; written < size;) {
        for (auto& word : block) {
            word = engine();
        }
        const qint64 chunk = std::min<qint64>(size - written, static_cast<qint64>(block.size() * 8));
        file.write(reinterpret_cast<const char*>(block.data()), chunk);
        written += chunk;
    }
}

#ifndef _WIN32
// Runs `openssl dgst -sha256 <path>` and returns its digest (the last word of its output).
std::string openssl_digest(const QString& path) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    const std::string file = QFile::encodeName(path).toStdString();
    char* argv[] = {const_cast<char*>("openssl"), const_cast<char*>("dgst"), const_cast<char*>("-sha256"),
                    const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "openssl", &actions, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start openssl\n");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    std::string output;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
        output.pop_back();
    }
    return output.substr(output.find_last_of(' ') + 1);
}
#endif

// Each iteration hashes the same cached file with openssl and with compute_hash, alternately,
// so both see the same cache and clock conditions. The iteration time is ours.
void BM_sha256_vs_openssl(benchmark::State& state) {
#ifdef _WIN32
    state.SkipWithError("the openssl program is not part of the Windows build");
#else
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    write_random_file(path, HASH_FILE_SIZE, 42);
    const DuplicateDetector detector;
    if (openssl_digest(path) != detector.compute_hash(path).toStdString()) { // also warms the cache
        state.SkipWithError("digests differ from openssl's");
        return;
    }
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(openssl_digest(path));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(detector.compute_hash(path));
        const auto t2 = Clock::now();
        const double mine = std::chrono::duration<double>(t2 - t1).count();
        theirs += std::chrono::duration<double>(t1 - t0).count();
        ours += mine;
        state.SetIterationTime(mine);
    }
    const double mib = static_cast<double>(HASH_FILE_SIZE) / MiB * static_cast<double>(state.iterations());
    state.counters["ours_MiB_per_s"] = mib / ours;
    state.counters["openssl_MiB_per_s"] = mib / theirs;
    state.counters["ratio"] = theirs / ours;
    g_figures["sha_ours"] = mib / ours;
    g_figures["sha_openssl"] = mib / theirs;
    g_figures["sha_ratio"] = theirs / ours;
#endif
}
BENCHMARK(BM_sha256_vs_openssl)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

// 1,000 distinct 4 KiB files organized one after another into a fresh store; the figure is
// the median of the per-file times.
void BM_organize_file(benchmark::State& state) {
    std::vector<double> per_file;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString watch = dir.filePath(QStringLiteral("watch"));
        QDir().mkpath(watch);
        QStringList paths;
        for (int i = 0; i < ORGANIZE_FILES; ++i) {
            paths << watch + QStringLiteral("/file_%1.txt").arg(i, 4, 10, QLatin1Char('0'));
            write_random_file(paths.back(), ORGANIZE_FILE_SIZE, seed++);
        }
        Database store(dir.filePath(QStringLiteral("store/file_organizer.db")));
        VovaDiverizuz organizer(AppConfig({.watch_folder = watch,
                                           .organized_folder = watch + QStringLiteral("/Organized"),
                                           .duplicate_folder = watch + QStringLiteral("/Duplicates"),
                                           .enable_duplicates = true}),
                                &store);
        state.ResumeTiming();
        for (const QString& path : paths) {
            const auto t0 = Clock::now();
            const bool moved = organizer.organize_file(path).success;
            per_file.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            if (!moved) {
                state.SkipWithError("a file was not organized");
                return;
            }
        }
        // The figure is the per-file median, so removing the folder here does not count.
    }
    std::sort(per_file.begin(), per_file.end());
    const double median = per_file[per_file.size() / 2];
    const double p90 = per_file[per_file.size() * 9 / 10];
    state.counters["median_us"] = median;
    state.counters["p90_us"] = p90;
    state.SetItemsProcessed(static_cast<int64_t>(per_file.size()));
    g_figures["organize_median_us"] = median;
    g_figures["organize_p90_us"] = p90;
}
BENCHMARK(BM_organize_file)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_figures.count("sha_ratio") != 0) {
        std::printf(
            "SHA-256 on a 512 MiB file: %.0f MiB/s, openssl dgst -sha256 %.0f MiB/s, ratio %.3f (target >= 0.9)\n",
            g_figures["sha_ours"], g_figures["sha_openssl"], g_figures["sha_ratio"]);
    }
    if (g_figures.count("organize_median_us") != 0) {
        std::printf("organize_file, %d files of 4 KiB, detection on, no analyzer: median %.0f us, p90 %.0f us "
                    "(target median <= 1500 us)\n",
                    ORGANIZE_FILES, g_figures["organize_median_us"], g_figures["organize_p90_us"]);
    }
    return 0;
}
