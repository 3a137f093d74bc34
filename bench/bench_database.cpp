// SPDX-License-Identifier: LicenseRef-Proprietary
// The store's costs: the per-file work (one add_duplicate_hash, one log_operation, one
// update_statistics on fresh connections; and the organizer's journaled form: registry lookup,
// intent, completion), compared with the same three statements under
// other journal settings, and the history queries on a million operation rows.

#include "app/core/common/logger.h"
#include "app/core/database/database.h"

#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace ordivane;

namespace {

// Times the store's per-file writes and its history queries on databases made in temporary
// directories. The first two benchmarks drive one open Database through a fixed number of files,
// while the raw one replays three SQL transactions, each on a connection opened and closed for it,
// under a journal setting picked by the benchmark's argument. Those three feed one duration per
// iteration into a Timings object, which sets its counters once the loop ends. The query
// benchmarks instead share one lazily filled database and rely on the library's own timing.
constexpr int FILES = 10000;
constexpr int MILLION = 1000000;

// The multiplier is nonzero and the product stays far below 64 bits for the counts used here, so
// different i give different hashes and each file looks new to the registry. The result is
// zero-padded to 64 hex digits: i = 0 ends in 7, i = 1 in 9e3779b8.
std::string hash_of(int i) {
    return fmt::format("{:064x}", static_cast<unsigned long long>(i) * 2654435761ULL + 7);
}

// Per-iteration times, reported as median and 99th percentile in milliseconds.
class Timings {
public:
    void add(std::chrono::steady_clock::duration d) {
        samples_.push_back(std::chrono::duration<double, std::milli>(d).count());
    }
    void report(benchmark::State& state) {
        // Both figures are read by position, so the samples must be in order first. With 300
        // samples the median is index 150 and the 99th percentile index 297, the third slowest;
        // integer division keeps both indexes below the size.
        std::sort(samples_.begin(), samples_.end());
        if (samples_.empty())
            return;
        state.counters["median_ms"] = samples_[samples_.size() / 2];
        state.counters["p99_ms"] = samples_[samples_.size() * 99 / 100];
    }

private:
    std::vector<double> samples_;
};

// --- the Database itself ---

void BM_per_file_store_work(benchmark::State& state) {
    QTemporaryDir dir;
    Database db(dir.filePath(QStringLiteral("bench.db")));
    Timings timings;
    int i = 0;
    for (auto _ : state) {
        // The clock starts before the name and hash are built, so that small string work is part
        // of each sample.
        const auto start = std::chrono::steady_clock::now();
        const QString name = QStringLiteral("file_%1.pdf").arg(i);
        benchmark::DoNotOptimize(
            db.add_duplicate_hash(QString::fromStdString(hash_of(i)), QStringLiteral("/watch/") + name, 1000 + i));
        benchmark::DoNotOptimize(db.log_operation(
            name, QStringLiteral("/watch/") + name, QStringLiteral("/out/Documents/") + name,
            QStringLiteral("Documents"), QStringLiteral("organize"), 1000 + i, QString::fromStdString(hash_of(i))));
        db.update_statistics(QStringLiteral("Documents"), 1, 1000 + i);
        timings.add(std::chrono::steady_clock::now() - start);
        ++i;
    }
    timings.report(state);
}
// A fixed count makes the tables grow to the same size on every run, which keeps the median and
// 99th percentile comparable between runs.
BENCHMARK(BM_per_file_store_work)->Iterations(FILES)->Unit(benchmark::kMillisecond);

// What the organizer does per file now: the registry lookup, the move's intent before the move
// and its completion (operation row, statistics, registry, intent closed) after it.
void BM_per_file_journaled(benchmark::State& state) {
    QTemporaryDir dir;
    Database db(dir.filePath(QStringLiteral("bench.db")));
    Timings timings;
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QString name = QStringLiteral("file_%1.pdf").arg(i);
        const QString hash = QString::fromStdString(hash_of(i));
        // The database starts empty and hashes do not repeat, so this measures a lookup that finds
        // nothing.
        benchmark::DoNotOptimize(db.find_duplicate_hash(hash));
        MoveIntent intent;
        intent.kind = QStringLiteral("organize");
        intent.filename = name;
        intent.source = QStringLiteral("/watch/") + name;
        intent.destination = QStringLiteral("/out/Documents/") + name;
        intent.category = QStringLiteral("Documents");
        intent.file_size = 1000 + i;
        intent.file_hash = hash;
        // The id ties the completion to its intent, so begin_move has to come first. No file is
        // moved between the two calls; the sample holds the store's share alone.
        const qint64 id = db.begin_move(intent);
        benchmark::DoNotOptimize(db.complete_move(id));
        timings.add(std::chrono::steady_clock::now() - start);
        ++i;
    }
    timings.report(state);
}
BENCHMARK(BM_per_file_journaled)->Iterations(FILES)->Unit(benchmark::kMillisecond);

// --- the same three statements under other connection settings, for comparison ---

// 0 rollback journal, synchronous FULL (SQLite's defaults)
// 1 WAL, FULL
// 2 WAL without checkpoint on close, persistent WAL, FULL
// 3 the same with synchronous NORMAL
// 4 as 2 with one idle connection keeping the WAL index alive
// 5 as 3 with that idle connection (the store's settings)
enum class Mode { rollback_full, wal_full, wal_no_ckpt_full, wal_no_ckpt_normal, kept_wal_full, kept_wal_normal };

std::unique_ptr<SQLite::Database> open_with(const std::string& path, Mode mode) {
    // The last argument is the busy timeout: a locked database is retried for up to 5000 ms before
    // the call fails.
    auto db = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 5000);
    // Both switches belong to the connection, not to the file, so every open has to set them
    // again. Without them, closing the last connection would checkpoint the WAL into the database
    // and delete it, and each small transaction here would pay for that.
    if (mode != Mode::rollback_full && mode != Mode::wal_full) {
        int on = 1;
        sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_file_control(db->getHandle(), "main", SQLITE_FCNTL_PERSIST_WAL, &on);
    }
    const bool normal = mode == Mode::wal_no_ckpt_normal || mode == Mode::kept_wal_normal;
    // Synchronous is also per connection and must be set outside a transaction. The journal mode
    // is not set here because WAL is recorded in the database file and found again by later opens.
    db->exec(normal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
    return db;
}

template <typename Work> void in_transaction(const std::string& path, Mode mode, Work&& work) {
    auto db = open_with(path, mode);
    db->exec("BEGIN IMMEDIATE");
    work(*db);
    db->exec("COMMIT");
}

void BM_per_file_raw(benchmark::State& state) {
    // The argument is cast straight to Mode, so the order of the enumerators, the numbered list
    // above them and the DenseRange bounds must change together.
    const auto mode = static_cast<Mode>(state.range(0));
    QTemporaryDir dir;
    const QString qpath = dir.filePath(QStringLiteral("raw.db"));
    { Database schema(qpath); } // the real schema and its indexes
    const std::string path = qpath.toStdString();
    {
        // The schema's connection is closed by now, which matters because leaving WAL mode needs
        // the database to itself.
        SQLite::Database db(path, SQLite::OPEN_READWRITE);
        db.exec(mode == Mode::rollback_full ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL");
    }
    std::unique_ptr<SQLite::Database> keeper;
    // When the last connection closes, SQLite drops the shared WAL index and the next one to open
    // must rebuild it from the WAL. An idle connection prevents that, but it joins the WAL only at
    // its first read, hence the small SELECT. That statement finishes at once, so no read lock
    // stays behind to hold up writers or checkpoints.
    if (mode == Mode::kept_wal_full || mode == Mode::kept_wal_normal) {
        keeper = open_with(path, mode);
        keeper->exec("SELECT 1 FROM sqlite_master LIMIT 1");
    }
    Timings timings;
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::string hash = hash_of(i);
        in_transaction(path, mode, [&](SQLite::Database& db) {
            SQLite::Statement lookup(db, "SELECT id FROM duplicate_hashes WHERE file_hash = ?");
            lookup.bind(1, hash);
            if (!lookup.executeStep()) {
                SQLite::Statement insert(db, "INSERT INTO duplicate_hashes (file_hash, original_path, file_size, "
                                             "first_seen, last_seen) VALUES (?, '/watch/f', 1000, 'now', 'now')");
                insert.bind(1, hash);
                insert.exec();
            }
        });
        in_transaction(path, mode, [&](SQLite::Database& db) {
            SQLite::Statement insert(db, "INSERT INTO file_operations (timestamp, filename, original_path, "
                                         "destination_path, category, operation_type, file_size, file_hash, success) "
                                         "VALUES ('2025-01-01T00:00:00', 'f.pdf', '/watch/f.pdf', '/out/f.pdf', "
                                         "'Documents', 'organize', 1000, ?, 1)");
            insert.bind(1, hash);
            insert.exec();
        });
        in_transaction(path, mode, [&](SQLite::Database& db) {
            // The first iteration inserts the row and later ones update it: after 300 iterations
            // it holds 300 files and a total size of 300000. The conflict clause needs a unique
            // index on date and category, which comes from the schema Database created.
            db.exec("INSERT INTO statistics (date, category, files_processed, total_size) VALUES ('2025-01-01', "
                    "'Documents', 1, 1000) ON CONFLICT(date, category) DO UPDATE SET "
                    "files_processed = files_processed + 1, total_size = total_size + 1000");
        });
        timings.add(std::chrono::steady_clock::now() - start);
        ++i;
    }
    timings.report(state);
}
BENCHMARK(BM_per_file_raw)->ArgName("mode")->DenseRange(0, 5)->Iterations(300)->Unit(benchmark::kMillisecond);

// --- queries on a million operation rows ---

class MillionRows {
public:
    // The rows go in through a second connection, in one transaction, since a commit per row would
    // make the setup far slower. That connection closes when the constructor ends.
    MillionRows() : db_(dir_.filePath(QStringLiteral("million.db"))) {
        SQLite::Database raw(db_.db_path().toStdString(), SQLite::OPEN_READWRITE);
        raw.exec("BEGIN");
        SQLite::Statement insert(raw, "INSERT INTO file_operations (timestamp, filename, original_path, "
                                      "destination_path, category, operation_type, file_size, file_hash, success, "
                                      "error_message, can_undo) VALUES (?, ?, ?, ?, ?, 'organize', ?, ?, ?, ?, ?)");
        for (int i = 0; i < MILLION; ++i) {
            // Months are counted as 28 days, so every date is valid and text order equals time
            // order. The last row, i = 999999, gives 19999980 seconds, day 231, and the timestamp
            // 2025-09-08T11:33:00.999999.
            const int seconds = i * 20; // about 231 days of history
            const int day = seconds / 86400;
            const std::string timestamp =
                fmt::format("2025-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}", 1 + day / 28, 1 + day % 28,
                            seconds % 86400 / 3600, seconds % 3600 / 60, seconds % 60, i % 1000000);
            const std::string name = fmt::format("document_{:07}.pdf", i);
            // Every twentieth row is a failure, 50,000 in all. Rows divisible by ten cannot be
            // undone, which covers all the failures, so 900,000 rows are both successful and
            // undoable.
            const bool success = i % 20 != 0;
            insert.bind(1, timestamp);
            insert.bind(2, name);
            insert.bind(3, "/home/user/Downloads/" + name);
            insert.bind(4, success ? "/home/user/Organized/Documents/" + name : std::string());
            insert.bind(5, success ? "Documents" : "");
            insert.bind(6, 1000 + i);
            insert.bind(7, hash_of(i));
            insert.bind(8, success ? 1 : 0);
            // The one-argument bind stores NULL. It is needed because reset keeps earlier
            // bindings, and a success would otherwise inherit the error text of the failed row
            // before it.
            if (success)
                insert.bind(9);
            else
                insert.bind(9, "Error: permission denied");
            insert.bind(10, i % 10 == 0 ? 0 : 1);
            insert.exec();
            insert.reset();
        }
        raw.exec("COMMIT");
        // Run after the commit so that the planner's statistics describe the full table when the
        // plans below are printed.
        raw.exec("ANALYZE");
        print_plan(raw, "SELECT * FROM file_operations ORDER BY timestamp DESC LIMIT 100 OFFSET 0");
        print_plan(raw,
                   "SELECT * FROM file_operations WHERE can_undo = 1 AND success = 1 ORDER BY timestamp DESC LIMIT 50");
        print_plan(raw, "SELECT * FROM file_operations WHERE filename LIKE '%x%' ORDER BY timestamp DESC LIMIT 100");
    }
    Database& db() { return db_; }

private:
    static void print_plan(SQLite::Database& raw, const std::string& sql) {
        // EXPLAIN QUERY PLAN returns the plan without running the query; column 3 holds its
        // readable text, which shows whether an index or a full scan is used.
        SQLite::Statement plan(raw, "EXPLAIN QUERY PLAN " + sql);
        std::printf("plan: %s\n", sql.c_str());
        while (plan.executeStep())
            std::printf("      %s\n", plan.getColumn(3).getText());
    }

    // Declared before db_ because db_ is opened inside it; the reverse order of destruction closes
    // the database before its directory is removed.
    QTemporaryDir dir_;
    Database db_;
};

// The rows are built on the first call and kept until the program exits, so the benchmarks share
// one costly setup even when the library calls a function several times to settle its iteration
// count.
MillionRows& million_rows() {
    static MillionRows rows;
    return rows;
}

void BM_get_operation_history_100(benchmark::State& state) {
    // Fetched before the loop so that filling the table is not timed.
    Database& db = million_rows().db();
    for (auto _ : state)
        benchmark::DoNotOptimize(db.get_operation_history(100, 0));
}
BENCHMARK(BM_get_operation_history_100)->Unit(benchmark::kMillisecond);

void BM_get_undoable_operations_50(benchmark::State& state) {
    Database& db = million_rows().db();
    for (auto _ : state)
        benchmark::DoNotOptimize(db.get_undoable_operations(50));
}
BENCHMARK(BM_get_undoable_operations_50)->Unit(benchmark::kMillisecond);

void BM_search_operations_no_match(benchmark::State& state) {
    Database& db = million_rows().db();
    for (auto _ : state)
        benchmark::DoNotOptimize(db.search_operations(QStringLiteral("no-such-name"), 100));
}
// The term occurs in none of the stored text, so no limit can end the search early; five
// iterations keep the run short.
BENCHMARK(BM_search_operations_no_match)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_search_operations_common_term(benchmark::State& state) {
    Database& db = million_rows().db();
    for (auto _ : state)
        benchmark::DoNotOptimize(db.search_operations(QStringLiteral("document_"), 100));
}
// Every filename contains this term, so the limit of 100 can be reached after few rows, the
// opposite case to the search above.
BENCHMARK(BM_search_operations_common_term)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The store logs every call at DEBUG; keep the figures readable.
    app_logger().set_level(spdlog::level::warn);
    // Reads the library's own flags, such as a filter; if that leaves out the history queries, the
    // million rows are never built.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
