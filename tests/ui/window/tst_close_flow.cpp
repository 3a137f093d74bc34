// SPDX-License-Identifier: LicenseRef-Proprietary
// Closing the window: the question asked for each state, what each answer does, and the
// clean-up with its order, its session ending and its care for workers still busy.

#include "tests/support/shown_text.h"
#include "tests/ui/window/run_helpers.h"

#include <QFile>
#include <QtTest>

#include <optional>

using namespace ordivane;
using ordivane::test::RunFixture;

namespace {

constexpr int TRY_MS = 10000;

const QStringList cleanup_lines{QStringLiteral("Starting application cleanup..."),
                                QStringLiteral("Stopping folder monitor..."),
                                QStringLiteral("Stopped monitoring"),
                                QStringLiteral("Stopping organizer thread..."),
                                QStringLiteral("Stopping batch thread..."),
                                QStringLiteral("Stopping update thread..."),
                                QStringLiteral("Ending database session..."),
                                QStringLiteral("Ended session ID: "),
                                QStringLiteral("Cleaning up system tray..."),
                                QStringLiteral("System tray cleaned up"),
                                QStringLiteral("Closing database..."),
                                QStringLiteral("Database cleanup completed"),
                                QStringLiteral("Application cleanup complete")};

// The clean-up's lines (and those of the parts it stops) in the order logged.
QStringList cleanup_trace(const test::LogCapture& log) {
    QStringList out;
    for (const QString& message : log.messages()) {
        for (const QString& line : cleanup_lines) {
            if (message == line || (line.endsWith(QLatin1Char(' ')) && message.startsWith(line))) {
                out.append(line.endsWith(QLatin1Char(' ')) ? line.trimmed() : line);
            }
        }
    }
    return out;
}

bool has_box(const test::ScriptedDialogs& dialogs, const QString& title) {
    for (const test::DialogRequest& r : dialogs.messages()) {
        if (r.title == title) {
            return true;
        }
    }
    return false;
}

} // namespace

class TestCloseFlow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void questions_and_answers_data();
    void questions_and_answers();
    void do_not_ask_again_is_kept_data();
    void do_not_ask_again_is_kept();
    void running_batch_counts_as_active();
    void cleanup_order();
    void completed_batch_session_ended_at_close();
    void close_leaves_busy_worker_to_finish();
};

void TestCloseFlow::questions_and_answers_data() {
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("custom_answer"); // the custom button clicked, if any
    QTest::addColumn<int>("button_answer");     // else the standard button
    QTest::addColumn<QString>("title");         // of the question; empty: none asked
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("balloon"); // "title|message" shown on hiding, if any

    const int none = QMessageBox::NoButton;
    const QString active_title = QStringLiteral("Monitoring Active");
    const QString close_title = QStringLiteral("Close Ordivane");
    QTest::newRow("active, tray: minimize")
        << true << true << QStringLiteral("Minimize to Tray") << none << close_title << false
        << QStringLiteral("Running in Background|Ordivane is still monitoring files");
    QTest::newRow("active, tray: cancel")
        << true << true << QStringLiteral("Cancel") << none << close_title << false << QString();
    QTest::newRow("active, tray: box closed") << true << true << QString() << none << close_title << false << QString();
    // The question said work is running: its Exit stops it, without a second question.
    QTest::newRow("active, tray: exit") << true << true << QStringLiteral("Exit") << none << close_title << true
                                        << QString();
    QTest::newRow("active, no tray: yes")
        << false << true << QString() << int(QMessageBox::Yes) << active_title << true << QString();
    QTest::newRow("active, no tray: no") << false << true << QString() << int(QMessageBox::No) << active_title << false
                                         << QString();
    QTest::newRow("active, no tray: box closed")
        << false << true << QString() << none << active_title << false << QString();
    QTest::newRow("idle, tray: minimize")
        << true << false << QStringLiteral("Minimize to Tray") << none << close_title << false
        << QStringLiteral("Minimized to Tray|Click tray icon to restore window");
    QTest::newRow("idle, tray: exit") << true << false << QStringLiteral("Exit") << none << close_title << true
                                      << QString();
    QTest::newRow("idle, tray: cancel") << true << false << QStringLiteral("Cancel") << none << close_title << false
                                        << QString();
    QTest::newRow("idle, no tray") << false << false << QString() << none << QString() << true << QString();
}

void TestCloseFlow::questions_and_answers() {
    QFETCH(bool, tray);
    QFETCH(bool, active);
    QFETCH(QString, custom_answer);
    QFETCH(int, button_answer);
    QFETCH(QString, title);
    QFETCH(bool, closed);
    QFETCH(QString, balloon);

    RunFixture r(tray);
    r.window().show();
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    if (active) {
        r.choose_folders(watch);
        r.start();
        QVERIFY(r.stop_button()->isEnabled());
    }
    r.dialogs().clear();
    if (!custom_answer.isEmpty()) {
        r.dialogs().answer_custom(custom_answer);
    } else {
        r.dialogs().answer_message(QMessageBox::StandardButton(button_answer));
    }
    const qsizetype balloons_before = r.tray.balloons.size();

    QCOMPARE(r.window().close(), closed);

    if (title.isEmpty()) {
        QVERIFY(r.dialogs().messages().isEmpty());
    } else {
        QCOMPARE(r.dialogs().messages().size(), 1);
        const test::DialogRequest question = r.dialogs().last();
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.title, title);
        if (tray) {
            QCOMPARE(question.text, active ? QStringLiteral("Ordivane is still organizing files.\n\nMinimize it to "
                                                            "the tray to keep going, or exit and stop?")
                                           : QStringLiteral("Minimize Ordivane to the tray, or exit?"));
            QCOMPARE(question.custom_buttons, (QStringList{QStringLiteral("Minimize to Tray"), QStringLiteral("Exit"),
                                                           QStringLiteral("Cancel")}));
            QCOMPARE(question.check_box_text, QStringLiteral("Do not ask again"));
        } else {
            QCOMPARE(question.text, QStringLiteral("Stop monitoring and exit?"));
            QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        }
    }

    QCOMPARE(r.log().contains(QStringLiteral("Application cleanup complete")), closed);
    QCOMPARE(r.window().isHidden(), closed || !balloon.isEmpty());
    if (balloon.isEmpty()) {
        QCOMPARE(r.tray.balloons.size(), balloons_before);
    } else {
        QCOMPARE(r.tray.balloons.size(), balloons_before + 1);
        QCOMPARE(r.tray.balloons.last().title + QLatin1Char('|') + r.tray.balloons.last().message, balloon);
    }

    if (active && !closed) {
        // The run goes on, hidden or not: a file arriving now is still organized.
        QVERIFY(r.stop_button()->isEnabled());
        test::drop_file(r.sandbox(), watch, QStringLiteral("afterwards.txt"), "still watched");
        QTRY_VERIFY2_WITH_TIMEOUT(r.feed().first().startsWith(QStringLiteral("✅ afterwards.txt")),
                                  qPrintable(r.feed().join(QLatin1Char('\n')) + QLatin1Char('\n') +
                                             r.log().messages().join(QLatin1Char('\n'))),
                                  TRY_MS);
        QVERIFY(r.sessions().first().status == QStringLiteral("active"));
        r.window().stop_monitoring();
    }
    if (active && closed) {
        QVERIFY(r.log().contains(QStringLiteral("Stopped monitoring")));
        QCOMPARE(r.sessions().first().status, QStringLiteral("completed"));
        QTRY_VERIFY_WITH_TIMEOUT(r.continuous_workers().isEmpty(), TRY_MS);
    }
}

void TestCloseFlow::do_not_ask_again_is_kept_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("key");
    QTest::newRow("minimize") << "Minimize to Tray"
                              << "minimize";
    QTest::newRow("exit") << "Exit"
                          << "exit";
}

// "Do not ask again" keeps the answer under close_action; the next close does it unasked.
void TestCloseFlow::do_not_ask_again_is_kept() {
    QFETCH(QString, answer);
    QFETCH(QString, key);
    RunFixture r(true);
    r.window().show();
    r.dialogs().clear();
    r.dialogs().answer_custom(answer, true);
    QCOMPARE(r.window().close(), key == u"exit");
    QFile file(QStringLiteral("config.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains(QStringLiteral("\"close_action\": \"%1\"").arg(key).toUtf8()));
    if (key == u"minimize") {
        QVERIFY(r.window().isHidden());
        r.window().show();
        r.dialogs().clear();
        QVERIFY(!r.window().close());
        QVERIFY(r.dialogs().messages().isEmpty()); // not asked again
        QVERIFY(r.window().isHidden());
    }
}

void TestCloseFlow::running_batch_counts_as_active() {
    RunFixture r;
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    for (int i = 0; i < 30; ++i) {
        r.sandbox().write_file(QStringLiteral("inbox/file%1.txt").arg(i), QByteArray::number(i));
    }
    r.choose_folders(watch);
    r.choose_batch();
    r.dialogs().answer_message(QMessageBox::Yes);
    r.start();
    r.dialogs().answer_message(QMessageBox::No);
    QVERIFY(!r.window().close());
    QCOMPARE(r.dialogs().last().title, QStringLiteral("Monitoring Active"));
    QCOMPARE(r.dialogs().last().text, QStringLiteral("Stop monitoring and exit?"));
    r.window().stop_monitoring();
}

// Everything the clean-up stops is set: a finished batch's worker, a continuous run, an update
// check under way (its server cannot answer while the window waits) and the tray.
void TestCloseFlow::cleanup_order() {
    RunFixture r(true);
    r.batch_inbox({QStringLiteral("one.txt")});
    r.dialogs().answer_message(QMessageBox::Yes);
    r.start();
    QTRY_VERIFY_WITH_TIMEOUT(has_box(r.dialogs(), QStringLiteral("Batch Complete")), TRY_MS);

    r.choose_continuous();
    r.start();
    QCOMPARE(r.text("status_label"), QStringLiteral("🟢 Status: Monitoring (Continuous)"));
    r.window().check_for_updates_background();
    QCOMPARE(r.window().findChildren<ui::UpdateCheckThread*>().size(), 1);

    r.dialogs().answer_custom(QStringLiteral("Exit"));
    r.log().clear();
    QVERIFY(r.window().close());

    QCOMPARE(
        cleanup_trace(r.log()),
        (QStringList{QStringLiteral("Starting application cleanup..."), QStringLiteral("Stopping folder monitor..."),
                     QStringLiteral("Stopped monitoring"), QStringLiteral("Stopping organizer thread..."),
                     QStringLiteral("Stopping batch thread..."), QStringLiteral("Stopping update thread..."),
                     QStringLiteral("Ending database session..."), QStringLiteral("Ended session ID:"),
                     QStringLiteral("Cleaning up system tray..."), QStringLiteral("System tray cleaned up"),
                     QStringLiteral("Closing database..."), QStringLiteral("Database cleanup completed"),
                     QStringLiteral("Application cleanup complete")}));
    QVERIFY(r.log().messages_at(QStringLiteral("WARNING")).isEmpty());
    // Quitting the check thread ends the checker's wait for its answer, which it reports as a
    // failed check; nothing else went wrong.
    QStringList errors = r.log().messages_at(QStringLiteral("ERROR"));
    errors.removeIf(
        [](const QString& e) { return e.startsWith(QStringLiteral("Network error checking for updates")); });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));

    // The continuous session is ended; the batch session before it ended when the batch did.
    const QList<test::SessionInfo> sessions = r.sessions();
    QCOMPARE(sessions.size(), 2);
    QCOMPARE(sessions[0].mode, QStringLiteral("batch"));
    QVERIFY(sessions[0].end_time.has_value());
    QCOMPARE(sessions[1].mode, QStringLiteral("continuous"));
    QVERIFY(sessions[1].end_time.has_value());
    QCOMPARE(sessions[1].files_processed, qint64(0));

    // Workers are gone; the update check, cut short by nothing, ends once its answer comes.
    QVERIFY(r.continuous_workers().isEmpty() || r.continuous_workers().first()->isFinished());
    QTRY_VERIFY_WITH_TIMEOUT(r.window().findChildren<ui::UpdateCheckThread*>().isEmpty(), TRY_MS);
    QTRY_VERIFY_WITH_TIMEOUT(r.batch_workers().isEmpty() && r.continuous_workers().isEmpty(), TRY_MS);
    QVERIFY(!r.tray.balloons.isEmpty());
}

void TestCloseFlow::completed_batch_session_ended_at_close() {
    RunFixture r;
    const QString watch = r.batch_inbox({QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    r.dialogs().answer_message(QMessageBox::Yes);
    r.start();
    QTRY_VERIFY_WITH_TIMEOUT(has_box(r.dialogs(), QStringLiteral("Batch Complete")), TRY_MS);
    // The batch's session ends with the batch, with its real count.
    const test::SessionInfo session = r.sessions().first();
    QVERIFY(session.end_time.has_value());
    QCOMPARE(session.files_processed, qint64(2));

    r.dialogs().clear();
    QVERIFY(r.window().close());
    QVERIFY(r.dialogs().messages().isEmpty()); // idle without a tray: no question
    QStringList trace = cleanup_trace(r.log());
    trace = trace.mid(trace.indexOf(QStringLiteral("Starting application cleanup...")));
    QCOMPARE(trace.mid(0, 2), (QStringList{QStringLiteral("Starting application cleanup..."),
                                           QStringLiteral("Stopping batch thread...")}));
    QVERIFY(!trace.contains(QStringLiteral("Ending database session...")));
    QCOMPARE(r.sessions().first().end_time, session.end_time); // closing leaves the ended session as it was
}

// A worker held in the middle of its file beyond both close waits is not cut off: the window
// closes, and destroying it waits until the file is finished.
void TestCloseFlow::close_leaves_busy_worker_to_finish() {
    RunFixture r;
    constexpr int total = 10;
    // The worker's first record waits, past both close waits, until the clean-up has gone by.
    test::HeldBatch batch;
    QVERIFY(test::start_held_batch(r, batch, total, QStringLiteral("Ending database session...")));
    std::optional<test::StoreLock>& lock = batch.lock;
    const QString& watch = batch.watch;
    r.dialogs().answer_message(QMessageBox::Yes);
    QVERIFY(r.window().close());
    // The lock is let go on its own thread: the store may already write before it says so.
    QTRY_VERIFY_WITH_TIMEOUT(lock->released(), TRY_MS);
    lock.reset();

    QCOMPARE(r.dialogs().last().text, QStringLiteral("Stop monitoring and exit?"));
    QCOMPARE(r.log().messages_at(QStringLiteral("WARNING")).filter(QStringLiteral("thread")),
             QStringList{QStringLiteral("Batch thread didn't stop, terminating...")});
    QVERIFY(r.log().contains(QStringLiteral("Application cleanup complete")));
    QVERIFY2(r.log().messages_at(QStringLiteral("ERROR")).isEmpty(),
             qPrintable(r.log().messages_at(QStringLiteral("ERROR")).join(QLatin1Char('\n'))));
    QCOMPARE(r.batch_workers().size(), 1); // retired, still finishing its file

    r.main_window.reset();

    // Destroying the window waited for the held file: it is recorded, nothing else touched.
    QCOMPARE(test::all_operations(r.db_path()), 1);
    QCOMPARE(test::failed_operations(r.db_path()), 1);
    QCOMPARE(test::listed_files(watch).size(), total);
    QVERIFY(r.log().messages_at(QStringLiteral("ERROR")).isEmpty());
}

QTEST_MAIN(TestCloseFlow)
#include "tst_close_flow.moc"
