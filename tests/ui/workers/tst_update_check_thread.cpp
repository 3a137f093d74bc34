// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/workers/update_check_thread.h"
#include "tests/support/log_capture.h"
#include "tests/support/release_server.h"
#include "tests/support/test_sandbox.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

using namespace ordivane;
using ordivane::ui::UpdateCheckThread;

namespace {
// Puts the tag between two raw string pieces without escaping it, so it must not contain quotes or
// backslashes. release("0.9") gives an object whose tag_name is "0.9". There is no "assets" entry,
// and the check has to cope with that.
QByteArray release(const char* tag) {
    return QByteArray(R"({"tag_name": ")") + tag + R"(", "html_url": "https://example.org/r", "body": "Fixes"})";
}
} // namespace

// Runs the thread without a window, so that its signals can be counted directly. Each test gives
// it a lambda that builds the checker for the local server, with a cache file in the sandbox.
class TestUpdateCheckThread final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outcomes_data();
    void outcomes();
    void background_check_respects_throttle();
    void stopped_before_start_sends_nothing();
    void quit_ends_a_request_under_way();
};

void TestUpdateCheckThread::outcomes_data() {
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // "found", "none", "failed" or "" for no signal
    // A found update and a failure are signalled whether or not the check is manual. The flag
    // matters when there is nothing newer: a manual check says so, a background one sends no
    // signal.
    QTest::newRow("manual newer") << true << 200 << release("v1.0.3") << "found";
    QTest::newRow("background newer") << false << 200 << release("1.1.0") << "found";
    QTest::newRow("manual same") << true << 200 << release("1.0.2") << "none";
    QTest::newRow("background same is silent") << false << 200 << release("1.0.2") << "";
    QTest::newRow("manual older") << true << 200 << release("0.9") << "none";
    QTest::newRow("manual server error") << true << 500 << QByteArray("{}") << "failed";
    // The thread reports this failure like any other. Keeping it from the user is up to the
    // window.
    QTest::newRow("background server error") << false << 503 << QByteArray("{}") << "failed";
}

void TestUpdateCheckThread::outcomes() {
    QFETCH(bool, manual);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    test::TestSandbox sandbox;
    test::ReleaseServer server;
    server.route("/latest", test::Route{test::Route::Mode::answer, status, "X", body, {}});
    const QUrl url = server.url(QStringLiteral("/latest"));
    const QString cache = sandbox.path(QStringLiteral("update_cache.json"));

    // Address and cache path are captured by value, so the checker can be built at whatever moment
    // the thread calls the lambda.
    UpdateCheckThread thread(manual, [url, cache] { return std::make_unique<UpdateChecker>(url, cache); });
    QSignalSpy found(&thread, &UpdateCheckThread::update_found);
    QSignalSpy none(&thread, &UpdateCheckThread::no_update);
    QSignalSpy failed(&thread, &UpdateCheckThread::check_failed);
    QSignalSpy finished(&thread, &QThread::finished);
    thread.start();
    // The spy's wait runs this thread's event loop, which the server needs to answer. Blocking in
    // thread.wait() instead would hold the answer back.
    QVERIFY(finished.wait(15000));
    // Handles whatever is still queued for this thread before the signals are counted.
    QCoreApplication::processEvents();

    // The sandbox is new and has no cache, so even the background rows have to ask.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(found.count(), expected == QLatin1String("found") ? 1 : 0);
    QCOMPARE(none.count(), expected == QLatin1String("none") ? 1 : 0);
    QCOMPARE(failed.count(), expected == QLatin1String("failed") ? 1 : 0);
    if (expected == QLatin1String("found")) {
        const auto info = found[0][0].value<UpdateInfo>();
        QVERIFY(info.is_newer);
        QCOMPARE(info.current_version, QStringLiteral("1.0.2"));
        QCOMPARE(info.release_notes, QStringLiteral("Fixes"));
    }
    if (expected == QLatin1String("failed")) {
        QVERIFY(!failed[0][0].toString().isEmpty());
        QVERIFY(!QFileInfo::exists(cache)); // a failed check leaves no cache behind
    } else {
        // Every answered check leaves a cache, including the background one that sent no signal.
        QVERIFY(QFileInfo::exists(cache));
    }
}

void TestUpdateCheckThread::background_check_respects_throttle() {
    test::TestSandbox sandbox;
    test::ReleaseServer server;
    server.route("/latest", test::json_route(release("9.9.9")));
    const QUrl url = server.url(QStringLiteral("/latest"));
    const QString cache = sandbox.path(QStringLiteral("update_cache.json"));
    UpdateChecker(url, cache).save_update_cache(false); // checked just now

    // The server is shared by both rounds and its requests add up, so the background round must
    // come first: 0 after it, then 1 after the manual one.
    for (const bool manual : {false, true}) {
        UpdateCheckThread thread(manual, [url, cache] { return std::make_unique<UpdateChecker>(url, cache); });
        QSignalSpy found(&thread, &UpdateCheckThread::update_found);
        QSignalSpy finished(&thread, &QThread::finished);
        thread.start();
        QVERIFY(finished.wait(15000));
        QCoreApplication::processEvents();
        // The background check asks nothing; a manual one always asks.
        QCOMPARE(server.requests().size(), manual ? 1 : 0);
        QCOMPARE(found.count(), manual ? 1 : 0);
    }
}

void TestUpdateCheckThread::stopped_before_start_sends_nothing() {
    test::TestSandbox sandbox;
    test::ReleaseServer server;
    server.route("/latest", test::json_route(release("9.9.9")));
    const QUrl url = server.url(QStringLiteral("/latest"));
    const QString cache = sandbox.path(QStringLiteral("update_cache.json"));
    UpdateCheckThread thread(true, [url, cache] { return std::make_unique<UpdateChecker>(url, cache); });
    QSignalSpy found(&thread, &UpdateCheckThread::update_found);
    QSignalSpy failed(&thread, &UpdateCheckThread::check_failed);
    // A stop that arrives before start() has to last into the run. The release is newer and the
    // check is manual, so ignoring the stop would produce both a request and a signal.
    thread.stop();
    thread.start();
    // Blocking is fine here, since no answer from the server is needed for the thread to end.
    QVERIFY(thread.wait(5000));
    QCoreApplication::processEvents();
    QCOMPARE(found.count() + failed.count(), 0);
    QVERIFY(server.requests().isEmpty());
}

void TestUpdateCheckThread::quit_ends_a_request_under_way() {
    test::TestSandbox sandbox;
    test::LogCapture log;
    test::ReleaseServer server;
    server.route("/latest", test::Route{test::Route::Mode::never_answer});
    const QUrl url = server.url(QStringLiteral("/latest"));
    const QString cache = sandbox.path(QStringLiteral("update_cache.json"));
    UpdateCheckThread thread(true, [url, cache] { return std::make_unique<UpdateChecker>(url, cache); });
    QSignalSpy failed(&thread, &UpdateCheckThread::check_failed);
    thread.start();
    // Waiting with the event loop running lets the server take the request, so the stop below
    // meets a check that is already waiting for its answer.
    QTRY_COMPARE(server.requests().size(), 1); // the request is out and waiting
    // What the close flow does: stop, then quit; the wait must not run into the 10 s time-out.
    thread.stop();
    thread.quit();
    QVERIFY(thread.wait(3000));
    QCoreApplication::processEvents();
    // An interrupted check is not a failed one, so nothing is reported.
    QCOMPARE(failed.count(), 0);
    QVERIFY(log.contains(QStringLiteral("The check was interrupted before 127.0.0.1 answered")));
    QVERIFY(!QFileInfo::exists(cache));
}

// There are no widgets in these tests, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestUpdateCheckThread)
#include "tst_update_check_thread.moc"
