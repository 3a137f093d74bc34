// SPDX-License-Identifier: LicenseRef-Proprietary
// One instance per user: the first start listens and answers later starts, a later start asks
// the running one for its window and steps back, and nothing left over from a crash or an
// unusable socket name ever keeps the application from starting.

#include "app/ui/window/single_instance.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstring>
#include <future>
#include <memory>
#include <thread>

using namespace ordivane;
using ordivane::ui::SingleInstance;

namespace {

// What a running instance looks like from outside, on its own thread so the instance under
// test can block on it: accepts one connection, records the line it got, answers `reply`
// (nothing when empty).
class RunningInstance {
public:
    RunningInstance(const QString& name, QByteArray reply) {
        // The promise hands the result of listen() from the thread to the constructor, which
        // blocks in get() until then. Without it a test could connect before the socket exists and
        // take the name for free.
        std::promise<bool> listening;
        std::future<bool> listening_result = listening.get_future();
        // The lambda takes its own copies of name and reply, because it runs on after the
        // constructor's arguments are gone. It is mutable because set_value() changes the captured
        // promise.
        thread_ = std::thread([this, name, reply, listening = std::move(listening)]() mutable {
            QLocalServer server;
            server.setSocketOptions(QLocalServer::UserAccessOption);
            listening.set_value(server.listen(name));
            // When listening fails or no connection comes within 20 seconds, the thread ends here
            // and join() answers an empty line.
            if (!server.isListening() || !server.waitForNewConnection(20000)) {
                return;
            }
            std::unique_ptr<QLocalSocket> socket(server.nextPendingConnection());
            // Ends at a complete line, or when a wait times out or the peer disconnects;
            // readLine() then takes whatever part has arrived.
            while (!socket->canReadLine() && socket->waitForReadyRead(20000)) {
            }
            received_ = socket->readLine();
            if (!reply.isEmpty()) {
                socket->write(reply);
                socket->waitForBytesWritten(5000);
            }
            // Holds the connection open until the caller closes it, for at most 10 seconds. With
            // an empty reply the caller thus meets a silent instance, not one that hung up.
            if (socket->state() == QLocalSocket::ConnectedState) {
                socket->waitForDisconnected(10000);
            }
        });
        listening_ = listening_result.get();
    }
    // A std::thread that is destroyed while still joinable ends the process, so a test that fails
    // before its own join() needs this one.
    ~RunningInstance() { join(); }
    RunningInstance(const RunningInstance&) = delete;
    RunningInstance& operator=(const RunningInstance&) = delete;

    bool listening() const { return listening_; }
    // Waits for the conversation to end and answers what the caller sent.
    QByteArray join() {
        // The check allows a second call, as when the destructor runs after a test has joined. The
        // thread writes received_ without a lock, so it may be read only after the join.
        if (thread_.joinable()) {
            thread_.join();
        }
        return received_;
    }

private:
    bool listening_ = false;
    // Started in the constructor's body, when received_ is already built, and joined in the
    // destructor's body, before the members go.
    std::thread thread_;
    QByteArray received_;
};

#ifndef _WIN32
// A socket file nobody listens on, as a killed process leaves it.
bool leave_stale_socket(const QString& path) {
    // bind() creates the socket file and close() does not remove it; listen() is never called, so
    // a connection to the path is refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    // The zeroed structure and the copy of at most size - 1 bytes keep the path terminated. A
    // longer path is cut, so the file gets another name and the exists() check below fails.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::strncpy(address.sun_path, encoded.constData(), sizeof(address.sun_path) - 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}
#endif

} // namespace

class TestSingleInstance final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void first_start_answers_later_starts();
    void later_start_asks_and_steps_back_data();
    void later_start_asks_and_steps_back();
    void stale_socket_is_replaced();
    void unusable_name_never_blocks_a_start();
    void default_name_is_in_the_runtime_folder();
};

// The client sockets live in the test's own thread, so the waits use QTRY macros, which turn the
// event loop while they wait.
void TestSingleInstance::first_start_answers_later_starts() {
    test::TestSandbox sandbox;
    SingleInstance instance(sandbox.path(QStringLiteral("instance")));
    QSignalSpy asked(&instance, &SingleInstance::activation_requested);
    QVERIFY(instance.claim());
    QVERIFY(instance.is_listening());

    // Two later starts, one after the other, each get their answer.
    for (int start = 1; start <= 2; ++start) {
        // A fresh capture in each round, so exactly one message is expected both times, while the
        // spy's count goes on from 1 to 2.
        test::LogCapture log;
        QLocalSocket later;
        later.connectToServer(instance.server_name());
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QLocalSocket::ConnectedState, 10000);
        later.write("activate\n");
        QTRY_VERIFY_WITH_TIMEOUT(later.canReadLine(), 10000);
        QCOMPARE(later.readLine(), QByteArray("ok\n"));
        QCOMPARE(asked.count(), start);
        QCOMPARE(log.messages_at(QStringLiteral("INFO")),
                 QStringList{QStringLiteral("Another start asked for the window")});
    }

    // Anything else on the socket is no request.
    QLocalSocket stranger;
    stranger.connectToServer(instance.server_name());
    QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::ConnectedState, 10000);
    stranger.write("hello\n");
    stranger.waitForBytesWritten(5000);
    // That nothing happens cannot be waited for, so the event loop turns for a fixed 200 ms,
    // giving the line time to be read.
    QTest::qWait(200);
    // Still the two requests from the loop: "hello" raised no signal, and the next check shows
    // that it got no answer.
    QCOMPARE(asked.count(), 2);
    QCOMPARE(stranger.bytesAvailable(), qint64(0));
}

void TestSingleInstance::later_start_asks_and_steps_back_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("message");
    QTest::newRow("answered") << QByteArray("ok\n") << QStringLiteral("INFO")
                              << QStringLiteral("Ordivane is already running; its window was brought to the front");
    // The empty reply makes RunningInstance read the request and write nothing. The later start
    // must still step back, but with a warning.
    QTest::newRow("busy instance") << QByteArray() << QStringLiteral("WARNING")
                                   << QStringLiteral("Ordivane is already running but did not answer; not starting a "
                                                     "second instance");
}

void TestSingleInstance::later_start_asks_and_steps_back() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, level);
    QFETCH(QString, message);
    test::TestSandbox sandbox;
    const QString name = sandbox.path(QStringLiteral("instance"));
    // Returns once the name is taken, so claim() below cannot run ahead of the server.
    RunningInstance running(name, reply);
    QVERIFY(running.listening());

    test::LogCapture log;
    SingleInstance later(name);
    QVERIFY(!later.claim());
    QVERIFY(!later.is_listening());
    // The request is compared only after the thread has ended, which happens once the later
    // start's connection closes or a wait runs out.
    QCOMPARE(running.join(), QByteArray("activate\n"));
    QCOMPARE(log.messages_at(level), QStringList{message});
}

void TestSingleInstance::stale_socket_is_replaced() {
#ifdef Q_OS_WIN
    QSKIP("a stale socket file is a POSIX notion; a Windows pipe goes with its last handle");
#else
    test::TestSandbox sandbox;
    const QString name = sandbox.path(QStringLiteral("instance"));
    // Makes sure the leftover file is really there; without it the test would pass as an ordinary
    // first start.
    QVERIFY(leave_stale_socket(name));

    test::LogCapture log;
    SingleInstance instance(name);
    QSignalSpy asked(&instance, &SingleInstance::activation_requested);
    QVERIFY(instance.claim());
    QVERIFY(instance.is_listening());
    // Replacing the leftover is part of a normal start, so it must not warn.
    QVERIFY(log.messages_at(QStringLiteral("WARNING")).isEmpty());

    // It is really the one answering now.
    QLocalSocket later;
    later.connectToServer(name);
    QTRY_COMPARE_WITH_TIMEOUT(later.state(), QLocalSocket::ConnectedState, 10000);
    later.write("activate\n");
    QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 10000);
#endif
}

void TestSingleInstance::unusable_name_never_blocks_a_start() {
#ifdef Q_OS_WIN
    QSKIP("a Windows pipe name needs no folder, so no name is unusable this way");
#else
    test::TestSandbox sandbox;
    // The parent folder is never created, so the socket file cannot be made there.
    const QString name = sandbox.path(QStringLiteral("no-such-folder/instance"));
    test::LogCapture log;
    SingleInstance instance(name);
    // The two results answer different questions: claim() says whether this start may go on,
    // is_listening() whether later starts can reach it. Here they differ.
    QVERIFY(instance.claim());
    QVERIFY(!instance.is_listening());
    const QStringList warnings = log.messages_at(QStringLiteral("WARNING"));
    QCOMPARE(warnings.size(), 1);
    // Only the beginning and the end of the warning are compared; the text between them is the
    // reason for the failure, which may vary by platform.
    QVERIFY2(warnings.first().startsWith(QStringLiteral("Could not listen on %1: ").arg(name)),
             qPrintable(warnings.first()));
    QVERIFY(warnings.first().endsWith(QStringLiteral("; a second start will not find this one")));
#endif
}

void TestSingleInstance::default_name_is_in_the_runtime_folder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QVERIFY(!runtime.isEmpty());
    QCOMPARE(SingleInstance::default_server_name(), runtime + QStringLiteral("/ordivane-instance"));
}

// Local sockets and signals need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
