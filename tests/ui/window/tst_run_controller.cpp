// SPDX-License-Identifier: LicenseRef-Proprietary
// The run controller's stops against a worker held in the middle of a file (the store's write
// lock taken from another thread): the event loop keeps running while it waits, and the stop
// completes once the file in hand is finished.

#include "app/core/common/logger.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/core/settings/settings.h"
#include "app/ui/window/run_controller.h"
#include "tests/ui/window/run_helpers.h"

#include <QTimer>
#include <QtTest>

using namespace ordivane;

namespace {

constexpr int TRY_MS = 10000;
const QString RELEASE = QStringLiteral("test: the held file may go on");

// A controller over a real store, analyzer and rules engine in a sandbox, with waits long
// enough that only the worker's end completes a stop.
struct ControllerFixture {
    test::TestSandbox sandbox;
    test::LogCapture log;
    Database database{get_default_db_path()};
    ContentAnalyzer analyzer;
    RulesEngine rules;
    ui::RunController run{database, analyzer, rules, ui::StopWaits{60000, 60000, 1000}};
    // What reached the controller's listener, in order.
    QStringList events;

    ControllerFixture() {
        QObject::connect(&run, &ui::RunController::file_processed, &run, [this](const FileOutcome& outcome) {
            events.append(QStringLiteral("file %1: %2").arg(outcome.file_name(), feed_message(outcome)));
        });
        QObject::connect(&run, &ui::RunController::stop_started, &run,
                         [this] { events.append(QStringLiteral("stopping")); });
    }

    Settings settings(const QString& watch, RunMode mode) const {
        Settings s;
        s.watch_folder = watch;
        s.mode = mode;
        s.max_file_size_mb = 1;
        return s;
    }

    // At the first turn of the event loop during the stop: notes what it sees, then lets the
    // held file go on.
    void release_from_inside_the_stop() {
        QTimer::singleShot(0, &run, [this] {
            events.append(QStringLiteral("event loop ran, stopping=%1, active=%2")
                              .arg(run.stopping() ? QStringLiteral("yes") : QStringLiteral("no"),
                                   run.run_active() ? QStringLiteral("yes") : QStringLiteral("no")));
            app_logger().info(RELEASE.toStdString());
        });
    }
};

} // namespace

class TestRunController final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void batch_stop_keeps_the_event_loop_running();
    void continuous_close_stop_keeps_the_event_loop_running();
};

void TestRunController::batch_stop_keeps_the_event_loop_running() {
    ControllerFixture f;
    const QString watch = f.sandbox.make_dir(QStringLiteral("inbox"));
    constexpr int total = 5;
    const QString held = test::make_batch_with_large_first(f.sandbox, watch, total);
    f.run.prepare(f.settings(watch, RunMode::batch));
    test::age_files(watch);
    const QStringList files = f.run.batch_files().files;
    QCOMPARE(files.size(), total);

    std::optional<test::StoreLock> lock;
    lock.emplace(f.sandbox.store_path(), f.log, RELEASE);
    f.run.start_batch(files);
    QVERIFY(QTest::qWaitFor([&] { return f.log.contains(held + QStringLiteral(": File too large")); }, TRY_MS));
    QVERIFY(f.run.run_active());
    f.log.clear();

    f.release_from_inside_the_stop();
    f.run.stop();
    QVERIFY(lock->released());
    lock.reset();

    // The event loop ran while the stop waited, and the stop ended only after the held file.
    const QString held_line = QStringLiteral("file %1: File too large (2.0MB)").arg(held);
    QCOMPARE(f.events.mid(0, 3), (QStringList{QStringLiteral("stopping"),
                                              QStringLiteral("event loop ran, stopping=yes, active=yes"), held_line}));
    QCOMPARE(f.events.size(), 3);
    QVERIFY(!f.run.stopping());
    QVERIFY(!f.run.run_active());
    QVERIFY(f.log.messages_at(QStringLiteral("WARNING")).isEmpty());

    // Only the file in hand was handled; the session ended with the count of files moved.
    const QString db = f.sandbox.store_path();
    QCOMPARE(test::all_operations(db), 1);
    QCOMPARE(test::listed_files(watch).size(), total);
    SQLite::Database store(QFile::encodeName(db).toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(QString::fromStdString(store.execAndGet("SELECT status FROM sessions").getString()),
             QStringLiteral("completed"));
    QTRY_VERIFY_WITH_TIMEOUT(f.run.findChildren<QThread*>(QStringLiteral("batch_run")).isEmpty(), TRY_MS);
}

// A continuous watch hands its files over on its own thread; ending it at close waits for the
// file in hand without stopping the event loop.
void TestRunController::continuous_close_stop_keeps_the_event_loop_running() {
    ControllerFixture f;
    const QString watch = f.sandbox.make_dir(QStringLiteral("inbox"));
    f.run.prepare(f.settings(watch, RunMode::continuous));
    f.run.start_continuous();
    QVERIFY(f.run.run_active());

    const QString db = f.sandbox.store_path();
    std::optional<test::StoreLock> lock;
    lock.emplace(db, f.log, RELEASE);
    test::drop_file(f.sandbox, watch, QStringLiteral("large.txt"), QByteArray(2 * 1024 * 1024, 'L'));
    QVERIFY(QTest::qWaitFor([&] { return f.log.contains(QStringLiteral("large.txt: File too large")); }, TRY_MS));
    f.log.clear();

    f.release_from_inside_the_stop();
    f.run.stop_for_close();
    QVERIFY(lock->released());
    lock.reset();
    f.run.end_session_for_close();

    QCOMPARE(f.events, (QStringList{QStringLiteral("event loop ran, stopping=yes, active=yes"),
                                    QStringLiteral("file large.txt: File too large (2.0MB)")}));
    // The watch ended after its file.
    const QStringList messages = f.log.messages();
    const qsizetype watch_stop = messages.indexOf(QStringLiteral("Stopping folder monitor..."));
    const qsizetype watch_stopped = messages.indexOf(QStringLiteral("Stopped monitoring"));
    QVERIFY2(watch_stop >= 0 && watch_stop < watch_stopped, qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(f.log.messages_at(QStringLiteral("WARNING")).isEmpty());
    QVERIFY(f.log.contains(QStringLiteral("Ending database session...")));
    QCOMPARE(test::all_operations(db), 1);
    QTRY_VERIFY_WITH_TIMEOUT(f.run.findChildren<QThread*>(QStringLiteral("watch_stop")).isEmpty(), TRY_MS);
}

QTEST_MAIN(TestRunController)
#include "tst_run_controller.moc"
