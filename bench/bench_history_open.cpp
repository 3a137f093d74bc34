// SPDX-License-Identifier: LicenseRef-Proprietary
// The undoable-operations query and the opening of the history dialog on 1,000,000 operation
// rows, for three mixes of rows (targets: query <= 5 ms; the GUI thread never blocked longer than
// 100 ms while the dialog opens and fills its tables):
//
//   typical              1 in 20 failed, 1 in 10 undone
//   newest_half_failed   the newest 500,000 attempts failed
//   nothing_undoable     every row failed or undone
//
// open_dialog builds and shows the dialog and runs the event loop until its tables are filled
// (the dialog reads them on its own thread). Counters: gui_stall_ms, the longest gap seen by a
// 1 ms timer on the GUI thread from the start of the constructor to just after the tables were
// filled (the worst of the iterations); filled_ms, from the constructor to the filled tables
// (median).
//
// The store is built by today's Database, so it has the partial index on the undoable rows.
// old_store_gains_index times opening a store written without that index (it is built on open).
#include "app/core/common/logger.h"
#include "app/core/database/database.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/history/history_viewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ordivane;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int ROWS = 1'000'000;
const char* const MIXES[] = {"typical", "newest_half_failed", "nothing_undoable"};

class NoDialogs final : public ui::DialogService {
public:
    ui::MessageAnswer show_message(QWidget*, const ui::MessageBoxRequest& request) override {
        std::fprintf(stderr, "unexpected message box: %s\n", qPrintable(request.text));
        std::abort();
    }
    QString get_existing_directory(QWidget*, const QString&, const QString&) override { return {}; }
    QString get_save_file_name(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString get_open_file_name(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    std::optional<int> get_int(QWidget*, const QString&, const QString&, int, int, int, int) override {
        return std::nullopt;
    }
};

void fill(const std::string& path, int mix) {
    SQLite::Database raw(path, SQLite::OPEN_READWRITE);
    raw.exec("BEGIN");
    SQLite::Statement insert(raw, "INSERT INTO file_operations (timestamp, filename, original_path, destination_path, "
                                  "category, operation_type, file_size, success, can_undo) "
                                  "VALUES (?, ?, ?, ?, ?, 'organize', ?, ?, ?)");
    for (int i = 0; i < ROWS; ++i) {
        const int seconds = i * 20;
        const int day = seconds / 86400;
        const std::string timestamp =
            fmt::format("2025-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}", 1 + day / 28, 1 + day % 28, seconds % 86400 / 3600,
                        seconds % 3600 / 60, seconds % 60, i % 1000000);
        bool success = i % 20 != 0;
        bool undoable = i % 10 != 0;
        if (mix == 1 && i >= ROWS / 2)
            success = false;
        if (mix == 2)
            undoable = false;
        const std::string name = fmt::format("document_{:07}.pdf", i);
        insert.bind(1, timestamp);
        insert.bind(2, name);
        insert.bind(3, "/home/user/Downloads/" + name);
        insert.bind(4, success ? "/home/user/Organized/Documents/" + name : std::string());
        insert.bind(5, success ? "Documents" : "");
        insert.bind(6, 1000 + i);
        insert.bind(7, success ? 1 : 0);
        insert.bind(8, undoable ? 1 : 0);
        insert.exec();
        insert.reset();
    }
    raw.exec("COMMIT");
    raw.exec("ANALYZE");
}

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    explicit Store(int mix) {
        db = std::make_unique<Database>(dir.filePath(QStringLiteral("file_organizer.db")));
        fill(db->db_path().toStdString(), mix);
    }
};

Store& store(int mix) {
    static std::map<int, std::unique_ptr<Store>> stores;
    auto& slot = stores[mix];
    if (!slot)
        slot = std::make_unique<Store>(mix);
    return *slot;
}

std::map<std::string, double> figures;

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void undoable_query(benchmark::State& state) {
    Database& db = *store(static_cast<int>(state.range(0))).db;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto t0 = SteadyClock::now();
        benchmark::DoNotOptimize(db.get_undoable_operations(50).size());
        samples.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count());
    }
    state.SetLabel(MIXES[state.range(0)]);
    state.counters["median_ms"] = median(samples);
    figures[std::string("query/") + MIXES[state.range(0)]] = median(samples);
}
BENCHMARK(undoable_query)->DenseRange(0, 2)->Iterations(20)->Unit(benchmark::kMillisecond);

void run_events_for(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void open_dialog(benchmark::State& state) {
    Database& db = *store(static_cast<int>(state.range(0))).db;
    NoDialogs dialogs;
    std::vector<double> filled;
    double stall_ms = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer since_tick;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            stall_ms = std::max(stall_ms, static_cast<double>(since_tick.nsecsElapsed()) / 1e6);
            since_tick.restart();
        });
        since_tick.start();
        probe.start();
        const auto t0 = SteadyClock::now();
        {
            ui::HistoryViewer viewer(db, dialogs);
            viewer.show();
            QEventLoop until_loaded;
            QObject::connect(&viewer, &ui::HistoryViewer::loaded, &until_loaded, &QEventLoop::quit);
            if (viewer.loading()) {
                until_loaded.exec();
            }
            filled.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count());
            run_events_for(5); // one more probe tick after the tables were filled
            probe.stop();
            rows = viewer.history_table()->rowCount();
        }
    }
    state.SetLabel(MIXES[state.range(0)]);
    state.counters["gui_stall_ms"] = stall_ms;
    state.counters["filled_ms"] = median(filled);
    state.counters["rows"] = rows;
    figures[std::string("stall/") + MIXES[state.range(0)]] = stall_ms;
    figures[std::string("filled/") + MIXES[state.range(0)]] = median(filled);
}
BENCHMARK(open_dialog)->DenseRange(0, 2)->Iterations(10)->Unit(benchmark::kMillisecond);

void old_store_gains_index(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file_organizer.db"));
        { Database db(path); }
        {
            SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE);
            raw.exec("DROP INDEX idx_operations_undoable");
            raw.exec("DROP INDEX idx_operations_filed_hash");
        }
        fill(path.toStdString(), 0);
        state.ResumeTiming();
        const auto t0 = SteadyClock::now();
        {
            Database reopened(path);
            figures["old_store_open"] = std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
            benchmark::DoNotOptimize(reopened.get_undoable_operations(1).size());
        }
        // Every later start: the file check (quick_check) and folding the log.
        const auto t1 = SteadyClock::now();
        Database again(path);
        figures["store_open"] = std::chrono::duration<double, std::milli>(SteadyClock::now() - t1).count();
    }
}
BENCHMARK(old_store_gains_index)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app_logger().set_level(spdlog::level::warn);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nAt %d operation rows (targets: query <= 5 ms, GUI stall while the dialog opens <= 100 ms):\n", ROWS);
    for (const char* mix : MIXES) {
        std::printf("  %-20s undoable query %6.2f ms   longest GUI stall %6.1f ms   tables filled after %6.1f ms\n",
                    mix, figures[std::string("query/") + mix], figures[std::string("stall/") + mix],
                    figures[std::string("filled/") + mix]);
    }
    std::printf("  opening a store without the index (built on open): %.0f ms, once; later opens %.0f ms\n",
                figures["old_store_open"], figures["store_open"]);
    return 0;
}
