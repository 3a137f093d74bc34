// SPDX-License-Identifier: LicenseRef-Proprietary
// History search on a store of 1,000,000 operation rows. The dialog follows every keystroke,
// so what matters is how long the GUI thread is blocked (target: at most 100 ms per keystroke,
// including filling the table when the answer arrives). The baseline is the store query run
// on the calling thread, which is what a search in the keystroke handler would block for.
//
//   store_search/<term>   the query itself (baseline; a term matching nothing scans every row)
//   undoable_list         the list shown for an empty search box
//   typing/<term>         the term typed one character every 30 ms into the dialog; counters
//                         gui_stall_ms (longest gap seen by a 1 ms timer on the GUI thread),
//                         keystroke_ms (longest text-change handler) and the iteration time
//                         is from the last keystroke to the answer in the table.
#include "app/core/database/database.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/history/history_viewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace ordivane;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int ROWS = 1'000'000;

// A dialog seam that must never be asked anything while searching.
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

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;

    Fixture() {
        db = std::make_unique<Database>(dir.filePath(QStringLiteral("file_organizer.db")));
        const auto started = SteadyClock::now();
        // The store already runs in WAL mode and keeps an idle connection open, so the journal mode
        // must not be switched here: that needs the only connection and fails as "database is locked".
        SQLite::Database raw(db->db_path().toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(raw);
        SQLite::Statement insert(raw, "INSERT INTO file_operations (timestamp, filename, original_path, "
                                      "destination_path, category, operation_type, file_size, success, can_undo) "
                                      "VALUES (?, ?, ?, ?, ?, 'organize', ?, ?, ?)");
        static const char* const kinds[] = {"report", "invoice", "photo", "song", "notes", "scan", "backup", "draft"};
        static const char* const suffixes[] = {".pdf", ".docx", ".jpg", ".mp3", ".txt", ".png", ".zip", ".odt"};
        static const char* const categories[] = {"Documents", "Finance/Invoices", "Images",   "Audio",
                                                 "Text",      "Images",           "Archives", "Documents"};
        const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime);
        for (int i = 0; i < ROWS; ++i) {
            const int k = i % 8;
            const std::string name = fmt::format("{}_{:07d}{}", kinds[k], i, suffixes[(i / 8) % 8]);
            const bool failed = i % 50 == 7;
            insert.bind(1,
                        base.addSecs(i * 30).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'000'")).toStdString());
            insert.bind(2, name);
            insert.bind(3, "/home/user/Inbox/" + name);
            insert.bind(4, failed ? std::string() : fmt::format("/home/user/Organized/{}/{}", categories[k], name));
            insert.bind(5, failed ? "" : categories[k]);
            insert.bind(6, static_cast<int64_t>(1000 + (i % 5000) * 917));
            insert.bind(7, failed ? 0 : 1);
            insert.bind(8, i % 3 == 0 ? 0 : 1);
            insert.exec();
            insert.reset();
        }
        transaction.commit();
        // Fold the bulk insert into the database file so the queries below read it, not the WAL.
        raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        std::printf("store of %d operation rows built in %.1f s\n", ROWS,
                    std::chrono::duration<double>(SteadyClock::now() - started).count());
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

std::map<std::string, double> figures; // name -> milliseconds, for the closing summary

const char* const TERMS[] = {"zzz_nothing", "report_00", "o"};

void store_search(benchmark::State& state) {
    const QString term = QString::fromLatin1(TERMS[state.range(0)]);
    Database& db = *fixture().db;
    std::size_t rows = 0;
    double worst = 0;
    for (auto _ : state) {
        const auto t0 = SteadyClock::now();
        rows = static_cast<std::size_t>(db.search_operations(term).size());
        worst = std::max(worst, std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count());
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(term.toStdString());
    state.counters["rows"] = static_cast<double>(rows);
    figures["store_search/" + term.toStdString()] = worst;
}
BENCHMARK(store_search)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

void undoable_list(benchmark::State& state) {
    Database& db = *fixture().db;
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.get_undoable_operations().size());
    }
}
BENCHMARK(undoable_list)->Unit(benchmark::kMillisecond)->Iterations(5);

void run_events_for(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void typing(benchmark::State& state) {
    const QString term = QString::fromLatin1(TERMS[state.range(0)]);
    NoDialogs dialogs;
    ui::HistoryViewer viewer(*fixture().db, dialogs);
    viewer.show();

    double stall_ms = 0;
    double keystroke_ms = 0;
    QElapsedTimer since_tick;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        stall_ms = std::max(stall_ms, static_cast<double>(since_tick.nsecsElapsed()) / 1e6);
        since_tick.restart();
    });

    int rows = 0;
    for (auto _ : state) {
        viewer.search_box()->clear();
        while (viewer.search_pending()) {
            run_events_for(5);
        }
        since_tick.start();
        probe.start();
        SteadyClock::time_point last_key;
        for (qsizetype n = 1; n <= term.size(); ++n) {
            last_key = SteadyClock::now();
            viewer.search_box()->setText(term.left(n));
            keystroke_ms = std::max(keystroke_ms,
                                    std::chrono::duration<double, std::milli>(SteadyClock::now() - last_key).count());
            run_events_for(30);
        }
        while (viewer.search_pending()) {
            run_events_for(1);
        }
        const auto answered = SteadyClock::now();
        run_events_for(5); // one more probe tick after the table was filled
        probe.stop();
        state.SetIterationTime(std::chrono::duration<double>(answered - last_key).count());
        rows = viewer.history_table()->rowCount();
    }
    state.SetLabel(term.toStdString());
    state.counters["gui_stall_ms"] = stall_ms;
    state.counters["keystroke_ms"] = keystroke_ms;
    state.counters["rows"] = rows;
    figures["typing/" + term.toStdString()] = stall_ms;
}
BENCHMARK(typing)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf(
        "\nLongest GUI-thread block per search, dialog versus the query on the GUI thread (target <= 100 ms):\n");
    for (const char* term : TERMS) {
        const auto dialog = figures.find(std::string("typing/") + term);
        const auto baseline = figures.find(std::string("store_search/") + term);
        if (dialog == figures.end() || baseline == figures.end()) {
            continue;
        }
        std::printf("  %-12s dialog %7.1f ms   query %7.1f ms   ratio %.3f\n", term, dialog->second, baseline->second,
                    dialog->second / baseline->second);
    }
    return 0;
}
