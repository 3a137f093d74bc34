// SPDX-License-Identifier: LicenseRef-Proprietary
// How long a run takes from its start to its first file organized when the history is large:
// 100,000 files already filed in the output folder and a store of 1,000,000 operation rows,
// closed cleanly by the run before. Each iteration opens the store, builds the organizer (which
// first resolves what an earlier process left open) and organizes one new file. The floor is the
// same with an empty store and output folder, in the same run (target: at most 150 ms).
#include "app/core/database/database.h"
#include "app/core/organizer/organizer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using ordivane::AppConfig;
using ordivane::Database;
using ordivane::VovaDiverizuz;

constexpr int FILED_FILES = 100000;
constexpr int STORE_ROWS = 1000000;

std::map<std::string, double> g_ms;

// The history, written with SQL in one transaction: a million organize rows (the newest
// FILED_FILES of them naming the filed files) and their registry entries.
void fill_store(const QString& path, const QString& organized) {
    { Database create(path); } // the schema, closed cleanly
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA synchronous=OFF");
    db.exec("BEGIN");
    SQLite::Statement rows(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO file_operations (timestamp, filename, original_path, destination_path, "
                               "category, operation_type, file_size, file_hash, success) "
                               "SELECT printf('2025-%02d-%02dT10:00:00', 1 + i % 12, 1 + i % 28), 'f' || i || '.txt', "
                               "'/w/f' || i || '.txt', ? || '/Documents/' || (i % 100) || '/f' || i || '.txt', "
                               "'Documents', 'organize', 4096 + i, printf('%064x', i), 1 FROM n");
    rows.bind(1, STORE_ROWS);
    rows.bind(2, organized.toStdString());
    rows.exec();
    db.exec("INSERT INTO duplicate_hashes (file_hash, original_path, file_size, first_seen, last_seen) "
            "SELECT file_hash, original_path, file_size, timestamp, timestamp FROM file_operations");
    db.exec("COMMIT");
}

// FILED_FILES small files in 100 category subfolders, written with plain system calls.
void fill_output(const QString& organized) {
    for (int folder = 0; folder < 100; ++folder) {
        QDir().mkpath(organized + QStringLiteral("/Documents/%1").arg(folder));
    }
    const std::string base = QFile::encodeName(organized).toStdString();
    for (int i = STORE_ROWS - FILED_FILES + 1; i <= STORE_ROWS; ++i) {
        const std::string path = base + "/Documents/" + std::to_string(i % 100) + "/f" + std::to_string(i) + ".txt";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, "x", 1);
            ::close(fd);
        }
    }
}

// From opening the store to the first file organized; the store is closed cleanly afterwards.
// With SetAsideLater the full check a store that was not closed cleanly needs runs on a thread
// of its own meanwhile, as the window runs it.
double first_file_ms(const QString& store_path, const QString& watch, const QString& organized, int n,
                     Database::OnDamage on_damage = Database::OnDamage::refuse) {
    const QString file = watch + QStringLiteral("/new_%1.txt").arg(n);
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write("a file of its own " + QByteArray::number(n));
    out.close();
    const auto t0 = Clock::now();
    double ms = 0;
    {
        Database store(store_path, ordivane::SystemClock::instance(), on_damage);
        std::thread check;
        if (store.check_pending()) {
            check = std::thread([&store] { store.find_damage(); });
        }
        VovaDiverizuz organizer(AppConfig({.watch_folder = watch,
                                           .organized_folder = organized,
                                           .duplicate_folder = watch + QStringLiteral("/Duplicates")}),
                                &store);
        const bool organized_it = organizer.organize_file(file).success;
        ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (check.joinable()) {
            check.join();
        }
        if (!organized_it) {
            return -1;
        }
    }
    return ms;
}

void BM_first_file_large_history(benchmark::State& state) {
    QTemporaryDir dir;
    const QString watch = dir.filePath(QStringLiteral("watch"));
    const QString organized = dir.filePath(QStringLiteral("Organized"));
    const QString empty_watch = dir.filePath(QStringLiteral("empty/watch"));
    const QString empty_organized = dir.filePath(QStringLiteral("empty/Organized"));
    QDir().mkpath(watch);
    QDir().mkpath(empty_watch);
    const QString store = dir.filePath(QStringLiteral("store/file_organizer.db"));
    const QString empty_store = dir.filePath(QStringLiteral("empty/store/file_organizer.db"));
    const auto g0 = Clock::now();
    fill_store(store, organized);
    fill_output(organized);
    g_ms["generate_s"] = std::chrono::duration<double>(Clock::now() - g0).count();
    // The first open after the raw writes checks the file and leaves it cleanly closed.
    first_file_ms(store, watch, organized, 0);
    first_file_ms(empty_store, empty_watch, empty_organized, 0);
    double large = 0;
    double small = 0;
    int n = 0;
    for (auto _ : state) {
        ++n;
        const double empty = first_file_ms(empty_store, empty_watch, empty_organized, n);
        const double full = first_file_ms(store, watch, organized, n);
        if (empty < 0 || full < 0) {
            state.SkipWithError("the first file was not organized");
            return;
        }
        small += empty;
        large += full;
        state.SetIterationTime(full / 1000.0);
    }
    g_ms["large"] = large / n;
    g_ms["empty"] = small / n;
    // After an end that was not clean (no word of a clean close beside the store): the full check
    // first, as the command line still does, against the check on a thread of its own.
    double checked_first = 0;
    double checked_aside = 0;
    for (int i = 0; i < 3; ++i) {
        QFile::remove(store + QStringLiteral("-clean"));
        checked_first += first_file_ms(store, watch, organized, ++n, Database::OnDamage::set_aside);
        QFile::remove(store + QStringLiteral("-clean"));
        checked_aside += first_file_ms(store, watch, organized, ++n, Database::OnDamage::set_aside_later);
    }
    g_ms["unclean_first"] = checked_first / 3;
    g_ms["unclean_aside"] = checked_aside / 3;
    state.counters["large_history_ms"] = g_ms["large"];
    state.counters["empty_history_ms"] = g_ms["empty"];
}
BENCHMARK(BM_first_file_large_history)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_ms.count("large") != 0) {
        std::printf("First file of a run with %d filed files and a %d-row store: %.0f ms after start; with an empty "
                    "history %.0f ms; ratio %.1f (target <= 150 ms); history generated in %.0f s\n",
                    FILED_FILES, STORE_ROWS, g_ms["large"], g_ms["empty"], g_ms["large"] / g_ms["empty"],
                    g_ms["generate_s"]);
        std::printf("The same after an end that was not clean: %.0f ms with the store's full check on a thread of its "
                    "own (the window), %.0f ms with the check first (the command line); %.0f ms beyond a clean start "
                    "(target <= 50 ms)\n",
                    g_ms["unclean_aside"], g_ms["unclean_first"], g_ms["unclean_aside"] - g_ms["large"]);
    }
    return 0;
}
