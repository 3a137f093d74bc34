// SPDX-License-Identifier: LicenseRef-Proprietary
// The window's batch of small files, end to end through the real window offscreen: Start,
// the confirmation (answered Yes), every file organized over the real store, the summary.
// Figures: files per second (floor: 300) beside the engine's own speed on the same files in the
// same run (the run session alone, no window), and the GUI thread's longest stall from the click
// on Start (its listing included) to the summary (ceiling: 50 ms), measured by a 5 ms timer on the GUI thread as the
// largest gap between two of its ticks, less its interval. Also the batch preview of 2,000 files: how long until its
// table is filled and the longest stall of the GUI thread meanwhile (ceiling: 50 ms).

#include "app/core/database/database.h"
#include "app/core/organizer/config.h"
#include "app/core/run/run_session.h"
#include "app/core/updater/updater.h"
#include "app/ui/common/theme.h"
#include "app/ui/preview/batch_preview_dialog.h"
#include "app/ui/window/main_window.h"
#include "tests/support/release_server.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_sandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <memory>

namespace {

using namespace ordivane;

constexpr int FILES = 2000;
constexpr double FLOOR_FILES_PER_S = 300.0;
constexpr double CEILING_STALL_MS = 50.0;
constexpr int PROBE_MS = 5;

QString make_inbox(const test::TestSandbox& sandbox, int files) {
    const QString inbox = sandbox.make_dir(QStringLiteral("inbox"));
    for (int i = 0; i < files; ++i) {
        QFile file(QDir(inbox).filePath(QStringLiteral("note_%1.txt").arg(i)));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray("a small note, number ") + QByteArray::number(i));
    }
    // Past the quiet period: the batch takes every file at once.
    test::age_files(inbox);
    return inbox;
}

// The longest gap between two ticks of a 5 ms timer on the GUI thread, less the interval.
class StallProbe {
public:
    StallProbe() {
        timer_.setInterval(PROBE_MS);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    double longest_stall_ms() const { return std::max(0.0, static_cast<double>(longest_) / 1e6 - PROBE_MS); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Runs the event loop until `done` holds (looked at every few milliseconds) or a minute passed.
template <typename Done> bool run_until(Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 60000) {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

bool summary_shown(const test::ScriptedDialogs& dialogs) {
    const QList<test::DialogRequest> messages = dialogs.messages();
    return std::any_of(messages.begin(), messages.end(),
                       [](const test::DialogRequest& r) { return r.title == QLatin1String("Batch Complete"); });
}

// The inbox as a watch folder with its output and duplicates folders inside it.
AppConfigFields inbox_fields(const QString& inbox) {
    AppConfigFields fields;
    fields.watch_folder = inbox;
    fields.organized_folder = QDir(inbox).filePath(QStringLiteral("Organized"));
    fields.duplicate_folder = QDir(inbox).filePath(QStringLiteral("Duplicates"));
    return fields;
}

// A filled inbox as a watch folder, with a store of its own, for the engine and the preview.
struct StoredInbox {
    test::TestSandbox sandbox;
    QString inbox = make_inbox(sandbox, FILES);
    Database database{sandbox.path(QStringLiteral("store/ordivane.db"))};
    AppConfigFields fields = inbox_fields(inbox);
};

double engine_files_per_s = 0.0;

// The baseline: the run session alone on the same number of files, on this thread.
void BM_engine_batch(benchmark::State& state) {
    struct Quiet final : RunObserver {
        void file_done(const FileOutcome&) override {}
    } observer;
    double rate = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        StoredInbox batch;
        RunSession session(AppConfig(batch.fields), RunOptions{}, RunParts{&batch.database, nullptr, nullptr},
                           observer);
        session.prepare();
        const QStringList files = session.select_batch().files;
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        session.run_batch(files);
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        rate = files.size() / seconds;
        state.PauseTiming();
        session.end();
        state.ResumeTiming();
    }
    engine_files_per_s = rate;
    state.counters["files_per_s"] = rate;
}

void BM_window_batch(benchmark::State& state) {
    double rate = 0.0;
    double stall = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        test::TestSandbox sandbox;
        const QString inbox = make_inbox(sandbox, FILES);
        test::ReleaseServer releases;
        test::ScriptedDialogs dialogs;
        ui::WindowEnvironment environment;
        const QUrl url = releases.url(QStringLiteral("/latest"));
        environment.make_update_checker = [url] {
            return std::make_unique<UpdateChecker>(url, QDir::current().filePath(QStringLiteral("update_cache.json")));
        };
        auto window = std::make_unique<ui::MainWindow>(dialogs, std::move(environment));
        window->show();
        window->findChild<QCheckBox*>(QStringLiteral("preview_check"))->setChecked(false);
        window->findChild<QLineEdit*>(QStringLiteral("folder_input"))->setText(inbox);
        window->findChild<QRadioButton*>(QStringLiteral("batch_mode"))->setChecked(true);
        dialogs.answer_message(QMessageBox::Yes);
        auto* start = window->findChild<QPushButton*>(QStringLiteral("startButton"));
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        // Start lists and screens the folder in the background, then asks and starts the batch's
        // worker: the stall is measured from the click, the listing included, to the summary.
        StallProbe probe;
        start->click();
        if (!run_until([&] { return summary_shown(dialogs); })) {
            state.SkipWithError("the batch did not finish within a minute");
            return;
        }
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        rate = FILES / seconds;
        stall = probe.longest_stall_ms();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["files_per_s"] = rate;
    state.counters["floor_files_per_s"] = FLOOR_FILES_PER_S;
    state.counters["engine_files_per_s"] = engine_files_per_s;
    state.counters["ratio_to_engine"] = engine_files_per_s > 0 ? rate / engine_files_per_s : 0.0;
    state.counters["longest_stall_ms"] = stall;
    state.counters["ceiling_stall_ms"] = CEILING_STALL_MS;
    std::cout << "window batch: " << rate << " files/s (floor " << FLOOR_FILES_PER_S << ", engine alone "
              << engine_files_per_s << "), longest GUI stall " << stall << " ms (ceiling " << CEILING_STALL_MS << ")"
              << std::endl;
}

void BM_preview_fill(benchmark::State& state) {
    double fill_ms = 0.0;
    double stall = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        StoredInbox batch;
        QStringList files;
        for (const QString& name : QDir(batch.inbox).entryList(QDir::Files)) {
            files << QDir(batch.inbox).filePath(name);
        }
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        StallProbe probe;
        ui::BatchPreviewDialog dialog(
            ui::PlanInputs{AppConfig(batch.fields), files, &batch.database, nullptr, nullptr, {}});
        dialog.show();
        if (!run_until([&] { return dialog.plan_ready(); })) {
            state.SkipWithError("the preview was not filled within a minute");
            return;
        }
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        fill_ms = seconds * 1000.0;
        stall = probe.longest_stall_ms();
    }
    state.counters["rows"] = FILES;
    state.counters["fill_ms"] = fill_ms;
    state.counters["longest_stall_ms"] = stall;
    state.counters["ceiling_stall_ms"] = CEILING_STALL_MS;
    std::cout << "preview of " << FILES << " files: filled in " << fill_ms << " ms, longest GUI stall " << stall
              << " ms (ceiling " << CEILING_STALL_MS << ")" << std::endl;
}

// The engine first: the window's figure is given beside it.
BENCHMARK(BM_engine_batch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_window_batch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_preview_fill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    ordivane::ui::apply_default_font(app);
    ordivane::ui::apply_dark_theme(app);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
