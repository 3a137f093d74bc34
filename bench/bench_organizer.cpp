// SPDX-License-Identifier: LicenseRef-Proprietary
// Fingerprint throughput against the openssl command line on the same file, and the
// per-file cost of organize_file with duplicate detection on and no analyzer.

#include "app/core/common/safe_move.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/organizer/duplicate_detector.h"
#include "app/core/organizer/organizer.h"
#include "app/core/organizer/planner.h"
#include "app/core/platform/native_path.h"
#include "app/core/rules_engine/rules_engine.h"
#include "tests/support/other_volume.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#ifdef _WIN32
#include <QProcess>

#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
// Times hashing, organizing, moving and previewing files, and sets most results against an outside
// tool or a bare system call doing the same work. Each benchmark builds its inputs in a temporary
// folder with seeded random content, takes its own clock readings around the calls being measured,
// and leaves its results in a shared map of figures. The main function runs the selected
// benchmarks first and then reads that map to print a closing summary with targets. A benchmark
// that was filtered out or gave up early leaves no figures, and its summary line is dropped.
extern char** environ;
#endif

namespace {

using Clock = std::chrono::steady_clock;
using ordivane::AppConfig;
using ordivane::ContentAnalyzer;
using ordivane::Database;
using ordivane::DecisionReason;
using ordivane::DuplicateDetector;
using ordivane::FileOutcome;
using ordivane::Planner;
using ordivane::RulesEngine;
using ordivane::VovaDiverizuz;

constexpr qint64 MiB = 1048576;
// 536,870,912 bytes. The summary in main spells this size out as fixed text, as it does the 4 KiB
// and 100 MiB sizes, so a change here needs a change there too.
constexpr qint64 HASH_FILE_SIZE = 512 * MiB;
constexpr int ORGANIZE_FILES = 1000;
constexpr int ORGANIZE_FILE_SIZE = 4096;

// Filled by a benchmark after its loop has ended and read by main once the run is over. A key that
// is present therefore means that the benchmark got through its iterations. A repeated benchmark
// overwrites its earlier values.
std::map<std::string, double> g_figures;

// Fills a file from a 64-bit generator, so equal seeds and sizes give equal content and different
// seeds give files that do not repeat each other. The size must be 0 or at least 8, because the
// block is counted in whole 8-byte words and an empty block would make no progress.
void write_random_file(const QString& path, qint64 size, std::uint64_t seed) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::mt19937_64 engine(seed);
    // At most 4 MiB are held in memory at a time: a 4,096-byte file gets a block of 512 words, and
    // a 512 MiB file is written as 128 blocks of 524,288 words.
    std::vector<std::uint64_t> block(static_cast<size_t>(std::min<qint64>(size, 4 * MiB) / 8));
    for (qint64 written = 0; written < size;) {
        // The block is drawn afresh on each pass, so a large file does not consist of one block
        // repeated.
        for (auto& word : block) {
            word = engine();
        }
        // The last chunk is cut to what remains. With a size of 5 MiB the block is 4 MiB, and the
        // second pass writes only 1 MiB of it.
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
    // The actions run in the child in the order they were added: the pipe's write end becomes
    // standard output, then the read end, which the child has no use for, is closed.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    const std::string file = QFile::encodeName(path).toStdString();
    char* argv[] = {const_cast<char*>("openssl"), const_cast<char*>("dgst"), const_cast<char*>("-sha256"),
                    const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    // Looks the program up in PATH and hands it this process's environment. Without openssl there
    // is nothing to compare with, so the whole run ends here.
    if (posix_spawnp(&pid, "openssl", &actions, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start openssl\n");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    // The parent has closed its own copy of the write end by now. While that copy stayed open, the
    // read loop would not see end of file even after the child had exited.
    std::string output;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The line break has to go first, or it would end up in the returned digest.
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
        output.pop_back();
    }
    // The digest follows the last space, so spaces in the path do no harm: "SHA2-256(/a
    // b/big.bin)= 12ab" gives "12ab". When there is no space, find_last_of returns npos, adding 1
    // wraps it to 0, and the whole text is returned.
    return output.substr(output.find_last_of(' ') + 1);
}

// Runs a program to its end with its output discarded; false when it cannot be started or fails.
bool run_quietly(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // These pointers refer to the caller's strings, which outlive the spawn call. The list must
    // end with a null pointer, as that is how the child finds the end of its arguments.
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) {
        return false;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal counts as a failure, as does a non-zero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#else
// Runs a program to its end with its output discarded; false when it cannot be started or fails.
bool run_quietly(const std::vector<std::string>& args) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments;
    for (std::size_t i = 1; i < args.size(); ++i) {
        arguments << QString::fromStdString(args[i]);
    }
    process.start(QString::fromStdString(args.front()), arguments);
    // The -1 turns off QProcess's default limit of 30 seconds, which a long copy could exceed. The
    // wait also returns false when the program could not be started.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
#endif

// The floor of a move: the system's bare no-replace rename of one file.
bool bare_rename(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
    // Flags of 0 leave out both replacing an existing target and copying to another volume.
    return ::MoveFileExW(from.c_str(), to.c_str(), 0) != 0;
#else
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
#endif
}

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
    // A wrong digest would make the speeds meaningless, so the comparison is checked once before
    // the timing starts.
    if (openssl_digest(path) != detector.compute_hash(path).toStdString()) { // also warms the cache
        state.SkipWithError("digests differ from openssl's");
        return;
    }
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(openssl_digest(path));
        // This reading ends openssl's turn and starts ours. The openssl time includes starting the
        // process and reading its output, which a file this large keeps to a small share.
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(detector.compute_hash(path));
        const auto t2 = Clock::now();
        const double mine = std::chrono::duration<double>(t2 - t1).count();
        theirs += std::chrono::duration<double>(t1 - t0).count();
        ours += mine;
        state.SetIterationTime(mine);
    }
    // The loop hashes the file once per iteration with each program, so 4 iterations make 2,048
    // MiB for each side.
    const double mib = static_cast<double>(HASH_FILE_SIZE) / MiB * static_cast<double>(state.iterations());
    state.counters["ours_MiB_per_s"] = mib / ours;
    state.counters["openssl_MiB_per_s"] = mib / theirs;
    // Both sides hash the same amount, so openssl's time over ours equals our speed over
    // openssl's. With 7.2 s for openssl and 8 s for ours the ratio is 0.9, and higher is better.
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
    std::vector<double> rename_floor;
    // Runs on across both iterations and both sets of files, so no two files share their content.
    // A repeated seed would give the detector real duplicates and time a different path.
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
        // Built anew for each iteration, so the second round of files does not meet records from
        // the first.
        Database store(dir.filePath(QStringLiteral("store/file_organizer.db")));
        VovaDiverizuz organizer(AppConfig({.watch_folder = watch,
                                           .organized_folder = watch + QStringLiteral("/Organized"),
                                           .duplicate_folder = watch + QStringLiteral("/Duplicates"),
                                           .enable_duplicates = true}),
                                &store);
        // The floor: the same files' bare no-replace renames into a folder of their own.
        const QString floor_in = dir.filePath(QStringLiteral("floor_in"));
        const QString floor_out = dir.filePath(QStringLiteral("floor_out"));
        QDir().mkpath(floor_in);
        QDir().mkpath(floor_out);
        std::vector<std::pair<std::filesystem::path, std::filesystem::path>> floor_paths;
        for (int i = 0; i < ORGANIZE_FILES; ++i) {
            const QString name = QStringLiteral("/file_%1.txt").arg(i, 4, 10, QLatin1Char('0'));
            write_random_file(floor_in + name, ORGANIZE_FILE_SIZE, seed++);
            // The paths are converted ahead of time, which keeps the conversion out of the
            // rename's measured time.
            floor_paths.emplace_back(ordivane::platform::native_path(floor_in + name),
                                     ordivane::platform::native_path(floor_out + name));
        }
        state.ResumeTiming();
        // Alternating a file of each, so both see the same load on the machine.
        for (int i = 0; i < ORGANIZE_FILES; ++i) {
            const auto t0 = Clock::now();
            const bool moved = organizer.organize_file(paths.at(i)).success;
            const auto t1 = Clock::now();
            const bool renamed = bare_rename(floor_paths[i].first, floor_paths[i].second);
            const auto t2 = Clock::now();
            per_file.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            rename_floor.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
            // A failed move may be much quicker or slower than a real one, so a single failure
            // drops the whole result instead of distorting the median.
            if (!moved || !renamed) {
                state.SkipWithError("a file was not organized");
                return;
            }
        }
        // The figure is the per-file median, so removing the folder here does not count.
    }
    std::sort(per_file.begin(), per_file.end());
    std::sort(rename_floor.begin(), rename_floor.end());
    // With 2 iterations of 1,000 files there are 2,000 sorted samples: the median is the one at
    // index 1,000 and the 90th percentile the one at index 1,800. The median keeps a few slow
    // outliers from setting the figure.
    const double median = per_file[per_file.size() / 2];
    const double p90 = per_file[per_file.size() * 9 / 10];
    const double floor = rename_floor[rename_floor.size() / 2];
    state.counters["rename_floor_us"] = floor;
    state.counters["ratio"] = median / floor;
    g_figures["organize_rename_floor_us"] = floor;
    state.counters["median_us"] = median;
    state.counters["p90_us"] = p90;
    state.SetItemsProcessed(static_cast<int64_t>(per_file.size()));
    g_figures["organize_median_us"] = median;
    g_figures["organize_p90_us"] = p90;
}
BENCHMARK(BM_organize_file)->Iterations(2)->Unit(benchmark::kMillisecond);

// A 12-megapixel photo as a camera writes it (smooth areas and fine detail), without GPS.
QString write_photo(const QString& path) {
    // 4,000 by 3,000 pixels make the 12 megapixels. A new QImage has undefined pixels, so the
    // gradient fill over the whole rectangle must come before the lines.
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor(90, 140, 220));
    sky.setColorAt(1, QColor(230, 200, 150));
    painter.fillRect(image.rect(), sky);
    // A fixed seed keeps the picture, and so the size of the JPEG, the same from run to run of one
    // build.
    std::mt19937 engine(7);
    for (int i = 0; i < 1500; ++i) {
        painter.setPen(QColor::fromRgb(static_cast<QRgb>(engine())));
        painter.drawLine(engine() % 4000, engine() % 3000, engine() % 4000, engine() % 3000);
    }
    // The painter has to let go of the image before it is saved.
    painter.end();
    image.save(path, "JPEG", 90);
    return path;
}

// One photo organized with the default rules, content analysis on, AI classification off (the
// defaults): only the GPS rule reads it, so only its metadata is read. Each iteration files a
// new photo into a store that already knows the earlier ones.
void BM_jpeg_photo_default_rules(benchmark::State& state) {
    QTemporaryDir dir;
    const QString watch = dir.filePath(QStringLiteral("watch"));
    QDir().mkpath(watch);
    const QString photo = write_photo(dir.filePath(QStringLiteral("photo.jpg")));
    QFile source(photo);
    source.open(QIODevice::ReadOnly);
    QByteArray bytes = source.readAll();
    Database store(dir.filePath(QStringLiteral("store/file_organizer.db")));
    RulesEngine rules(dir.filePath(QStringLiteral("organization_rules.json")));
    ContentAnalyzer analyzer;
    // The organizer is given pointers to the store, the analyzer and the rules. They are declared
    // before it and so are destroyed after it.
    VovaDiverizuz organizer(AppConfig({.watch_folder = watch,
                                       .organized_folder = watch + QStringLiteral("/Organized"),
                                       .duplicate_folder = watch + QStringLiteral("/Duplicates")}),
                            &store, &analyzer, &rules);
    std::vector<double> per_file;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each a new photo, a few bytes longer than the one before, as a camera's photos differ.
        bytes.append(static_cast<char>(n));
        const QString path = watch + QStringLiteral("/IMG_%1.jpg").arg(n++, 4, 10, QLatin1Char('0'));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        // Closing flushes the buffered bytes, so the organizer finds the complete file.
        out.close();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const FileOutcome result = organizer.organize_file(path);
        per_file.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!result.success) {
            state.SkipWithError("the photo was not organized");
            return;
        }
    }
    std::sort(per_file.begin(), per_file.end());
    // Of 20 sorted samples this takes the one at index 10, the upper of the two in the middle.
    g_figures["photo_ms"] = per_file[per_file.size() / 2];
    g_figures["photo_mb"] = static_cast<double>(bytes.size()) / MiB;
    state.counters["median_ms"] = g_figures["photo_ms"];
}
BENCHMARK(BM_jpeg_photo_default_rules)->Iterations(20)->Unit(benchmark::kMillisecond);

constexpr qint64 CROSS_FILE_SIZE = 100 * MiB;

// A 100 MiB file moved to another file system (a tmpfs) the organizer's way (a checked copy
// beside the target, renamed into place, the source removed), against
// `cp --preserve=all && sync <copy> && rm` of the same file, alternately.
void BM_cross_device_move_vs_cp(benchmark::State& state) {
    QTemporaryDir dir;
    ordivane::test::OtherVolume volume(dir.path(), QStringLiteral("400m"));
    if (!volume.valid()) {
        state.SkipWithError(qPrintable(volume.reason()));
        return;
    }
    const QString source = dir.filePath(QStringLiteral("big.bin"));
    double ours = 0;
    double theirs = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The source is written again before each of the two moves because both of them remove it.
        // The counter goes up twice per iteration, so cp gets the odd numbers and ours the even
        // ones, each with its own content: cp_1, ours_2, cp_3, ours_4.
        write_random_file(source, CROSS_FILE_SIZE, static_cast<std::uint64_t>(++n));
        const QString floor_target = volume.folder() + QStringLiteral("/cp_%1.bin").arg(n);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        // The steps are chained, so the source is removed only after the copy and the sync have
        // succeeded. The time includes starting three processes.
        const bool copied = run_quietly({"cp", "--preserve=all", source.toStdString(), floor_target.toStdString()}) &&
                            run_quietly({"sync", floor_target.toStdString()}) &&
                            run_quietly({"rm", source.toStdString()});
        const auto t1 = Clock::now();
        state.PauseTiming();
        // Each target is deleted outside the timing, so the volume does not fill up with the
        // copies of earlier moves.
        QFile::remove(floor_target);
        write_random_file(source, CROSS_FILE_SIZE, static_cast<std::uint64_t>(++n));
        const QString target = volume.folder() + QStringLiteral("/ours_%1.bin").arg(n);
        state.ResumeTiming();
        const auto t2 = Clock::now();
        ordivane::move_file_exact(source, target);
        const auto t3 = Clock::now();
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        if (!copied) {
            state.SkipWithError("cp did not copy");
            return;
        }
        theirs += std::chrono::duration<double>(t1 - t0).count();
        ours += std::chrono::duration<double>(t3 - t2).count();
    }
    const double mib = static_cast<double>(CROSS_FILE_SIZE) / MiB * static_cast<double>(state.iterations());
    g_figures["cross_ours"] = mib / ours;
    g_figures["cross_cp"] = mib / theirs;
    state.counters["ours_MiB_per_s"] = mib / ours;
    state.counters["cp_MiB_per_s"] = mib / theirs;
    // Equal amounts were moved, so this is our speed over that of cp, and higher is better.
    state.counters["ratio"] = theirs / ours;
}
BENCHMARK(BM_cross_device_move_vs_cp)->Iterations(4)->Unit(benchmark::kMillisecond);

constexpr int REPEAT_FILES = 10000;

// The duplicate scenario: 10,000 files of mixed sizes, 1.5 GB in all, 30 % of them repeats of
// others. The sizes are whole KiB between 1 and 286, so about 25 files share each size and the
// size alone tells little. The names are of ten common kinds, one of which (".bin") only the
// content can place. Ours is the preview of the folder (what the run decides: which files repeat
// which, and where the others go), against jdupes finding the repeats in the same folder,
// alternately.
void BM_find_repeats_vs_jdupes(benchmark::State& state) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("watch"));
    QDir().mkpath(folder);
    std::mt19937_64 engine(11);
    QStringList paths;
    std::vector<QString> originals;
    qint64 total = 0;
    for (int i = 0; i < REPEAT_FILES; ++i) {
        static const char* const kinds[] = {"jpg", "png", "pdf", "docx", "mp3", "mp4", "zip", "txt", "csv", "bin"};
        const QString path =
            folder + QStringLiteral("/f%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(kinds[i % 10]));
        // Three of every ten files are copies, except that file 0 has nothing to copy yet and is
        // written new. That makes 2,999 copies and 7,001 originals. Only new files join the
        // originals, so a copy is not taken from a copy.
        if (i % 10 < 3 && !originals.empty()) {
            QFile::copy(originals[engine() % originals.size()], path);
        } else {
            const qint64 size = 1024 * static_cast<qint64>(1 + engine() % 286);
            write_random_file(path, size, engine());
            originals.push_back(path);
        }
        total += QFileInfo(path).size();
        paths << path;
    }
    // Empty when jdupes is not installed. The benchmark then still measures our side but leaves
    // out the ratio and the jdupes figure, which main takes as the sign to print its shorter line.
    const std::string jdupes = QStandardPaths::findExecutable(QStringLiteral("jdupes")).toStdString();
    Database store(dir.filePath(QStringLiteral("store/file_organizer.db")));
    const AppConfig config({.watch_folder = folder,
                            .organized_folder = dir.filePath(QStringLiteral("Organized")),
                            .duplicate_folder = dir.filePath(QStringLiteral("Duplicates"))});
    double ours = 0;
    double theirs = 0;
    int found = 0;
    run_quietly({"cat"}); // nothing: keeps the first spawn's cost out of the floor
    for (auto _ : state) {
        if (!jdupes.empty()) {
            const auto t0 = Clock::now();
            run_quietly({jdupes, "-q", "-r", folder.toStdString()});
            theirs += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        const auto t1 = Clock::now();
        // Built inside the timed part, so its setup counts and nothing held in the planner carries
        // over to the next iteration.
        Planner planner(config, &store, nullptr, nullptr);
        const QList<FileOutcome> plans = planner.plan_batch(paths);
        const double mine = std::chrono::duration<double>(Clock::now() - t1).count();
        ours += mine;
        state.SetIterationTime(mine);
        found = static_cast<int>(std::count_if(plans.begin(), plans.end(), [](const FileOutcome& plan) {
            return plan.reason == DecisionReason::duplicate;
        }));
    }
    const double runs = static_cast<double>(state.iterations());
    g_figures["repeats_found"] = found;
    g_figures["repeats_gb"] = static_cast<double>(total) / 1e9;
    g_figures["repeats_ours_s"] = ours / runs;
    if (!jdupes.empty()) {
        g_figures["repeats_jdupes_s"] = theirs / runs;
        // Our time over that of jdupes, so lower is better here, the reverse of the hashing and
        // cross-device ratios.
        state.counters["ratio"] = ours / theirs;
    }
    state.counters["repeats"] = found;
}
BENCHMARK(BM_find_repeats_vs_jdupes)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from the argument list, so whatever is left was
    // mistyped and stops the run before any long benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Presence is tested with count because reading a missing key with [] would insert a zero and
    // print a false result. Keys can be missing when a filter selects only some of the benchmarks
    // or when one was skipped.
    if (g_figures.count("sha_ratio") != 0) {
        std::printf(
            "SHA-256 on a 512 MiB file: %.0f MiB/s, openssl dgst -sha256 %.0f MiB/s, ratio %.3f (target >= 0.9)\n",
            g_figures["sha_ours"], g_figures["sha_openssl"], g_figures["sha_ratio"]);
    }
    if (g_figures.count("organize_median_us") != 0) {
        std::printf("organize_file, %d files of 4 KiB, detection on, no analyzer: median %.0f us, p90 %.0f us; "
                    "bare renameat2 floor %.1f us; ratio %.1f (target <= 10)\n",
                    ORGANIZE_FILES, g_figures["organize_median_us"], g_figures["organize_p90_us"],
                    g_figures["organize_rename_floor_us"],
                    g_figures["organize_median_us"] / g_figures["organize_rename_floor_us"]);
    }
    // The ratio is taken from two speeds, so it matches the counter that the benchmark computes
    // from two times.
    if (g_figures.count("cross_ours") != 0) {
        std::printf("Cross-device move of 100 MiB files: %.0f MiB/s, cp --preserve=all && sync && rm %.0f MiB/s, "
                    "ratio %.2f (target >= 0.7)\n",
                    g_figures["cross_ours"], g_figures["cross_cp"], g_figures["cross_ours"] / g_figures["cross_cp"]);
    }
    if (g_figures.count("photo_ms") != 0) {
        std::printf("A %.1f MiB 12-megapixel JPEG photo, default rules and settings: median %.2f ms (target <= 5 ms)\n",
                    g_figures["photo_mb"], g_figures["photo_ms"]);
    }
    if (g_figures.count("repeats_ours_s") != 0) {
        if (g_figures.count("repeats_jdupes_s") != 0) {
            std::printf("Repeats among %d files (%.2f GB): %.0f found in %.3f s, jdupes %.3f s, ratio %.2f "
                        "(target <= 3)\n",
                        REPEAT_FILES, g_figures["repeats_gb"], g_figures["repeats_found"], g_figures["repeats_ours_s"],
                        g_figures["repeats_jdupes_s"], g_figures["repeats_ours_s"] / g_figures["repeats_jdupes_s"]);
        } else {
            std::printf("Repeats among %d files (%.2f GB): %.0f found in %.3f s; jdupes is not installed, no floor\n",
                        REPEAT_FILES, g_figures["repeats_gb"], g_figures["repeats_found"], g_figures["repeats_ours_s"]);
        }
    }
    return 0;
}
