// SPDX-License-Identifier: LicenseRef-Proprietary
// The window's notifications through a real D-Bus session bus (a private dbus-daemon) to a small
// notification service on its own connection: they go to the service when it is there, with or
// without a tray, to the tray's balloon when it is not or refuses them; the Desktop Notifications
// switch silences every one of them; a burst of files is one notification.

#include "app/ui/window/main_window.h"
#include "tests/support/scripted_tray.h"
#include "tests/support/window_fixture.h"

#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace ordivane;

namespace {

// Starts a private dbus-daemon once for the whole run and points the process's session bus address
// at it. Before each test a recording service is registered on a separate named connection, and
// after the test it is taken off the bus again. The tests drive a window through its controls and
// slots, then wait for the service's recorded titles or the scripted tray's balloons. The address
// has to be in the environment before the first use of the session bus, because Qt keeps that
// connection for the life of the process.
constexpr int TRY_MS = 20000;
const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");

// Notify fills this by position, so swapping two of the strings here would still compile but mix
// up the recorded values.
struct Received {
    QString app_name;
    QString icon;
    QString title;
    QString text;
    // A missing hint also reads as 0, so a test that expects 1 proves that the hint was sent.
    uchar urgency = 0;
};

// The service side of org.freedesktop.Notifications: records what it is sent.
class NotificationServer final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QList<Received> received;
    // While true, Notify answers with an error and records nothing. Each init() builds a new
    // server, so the flag does not carry over to the next test.
    bool refuse = false;
    QStringList titles() const {
        QStringList out;
        for (const Received& r : received) {
            out << r.title;
        }
        return out;
    }

public Q_SLOTS:
    // Qt matches an incoming call to this slot by its parameter types, so the unused parameters
    // must stay, and changing a type would make the calls miss it.
    uint Notify(const QString& app_name, uint, const QString& app_icon, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int) {
        if (refuse) {
            // Once an error reply is sent, QtDBus ignores the slot's return value; the 0 below
            // only satisfies the signature.
            sendErrorReply(QDBusError::Failed, QStringLiteral("no more notifications today"));
            return 0;
        }
        received.append({app_name, app_icon, summary, body, hints.value(QStringLiteral("urgency")).value<uchar>()});
        // The id is the count after appending: 1 for the first notification, so it is not 0.
        // Clearing the list starts the numbering again.
        return static_cast<uint>(received.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    void CloseNotification(uint) {}
};

// Builds a successful outcome whose paths differ by number, such as /inbox/file1.txt for 1. No
// such file is created on disk.
FileOutcome organized(int i) {
    FileOutcome outcome;
    outcome.source = QStringLiteral("/inbox/file%1.txt").arg(i);
    outcome.reason = DecisionReason::classifier;
    outcome.category = QStringLiteral("Documents");
    outcome.destination = QStringLiteral("/inbox/Organized/Documents/file%1.txt").arg(i);
    outcome.message = QStringLiteral("Moved to Documents");
    outcome.success = true;
    return outcome;
}

} // namespace

class TestDesktopNotifications final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void sent_to_the_service_data();
    void sent_to_the_service();
    void switch_off_silences_every_notification();
    void burst_is_one_notification();
    void balloon_when_the_service_is_not_there();

private:
    // Goes through the check box as a user would. Setting the state it already has emits no
    // toggled signal.
    void set_switch(test::WindowFixture& f, bool on) const { f.child<QCheckBox>("notification_check")->setChecked(on); }

    // Stays 0 until a daemon has started, which tells cleanupTestCase() that there is nothing to
    // end.
    qint64 daemon_pid_ = 0;
    QString address_;
    std::unique_ptr<NotificationServer> server_;
};

void TestDesktopNotifications::initTestCase() {
    QProcess daemon;
    // With --fork the started process exits once the daemon is in the background, so waiting for
    // it to finish does not block for the daemon's lifetime. The daemon outlives the QProcess,
    // which is why its pid is printed and kept.
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--fork"),
                                                 QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
    QVERIFY2(daemon.waitForFinished(30000), "dbus-daemon did not start (scripts/install-deps installs it)");
    QCOMPARE(daemon.exitCode(), 0);
    const QStringList lines =
        QString::fromLocal8Bit(daemon.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    address_ = lines.at(0).trimmed();
    daemon_pid_ = lines.at(1).trimmed().toLongLong();
    QVERIFY(daemon_pid_ > 0);
    // Before anything opens the session bus: the window's notifier finds this one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toLocal8Bit());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TestDesktopNotifications::cleanupTestCase() {
    // Without this check, kill() with pid 0 would signal the test's own process group.
    if (daemon_pid_ > 0) {
        ::kill(static_cast<pid_t>(daemon_pid_), SIGTERM);
    }
}

void TestDesktopNotifications::init() {
    server_ = std::make_unique<NotificationServer>();
    // Qt keeps connections by name, and cleanup() does not disconnect this one, so later calls get
    // the same connection back.
    QDBusConnection connection = QDBusConnection::connectToBus(address_, QStringLiteral("notification-server"));
    QVERIFY(connection.isConnected());
    // The object is registered before the name is claimed, so a caller that sees the name also
    // finds the object behind it.
    QVERIFY(connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), server_.get(),
                                      QDBusConnection::ExportAllSlots));
    QVERIFY(connection.registerService(SERVICE));
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(SERVICE).value(), TRY_MS);
}

void TestDesktopNotifications::cleanup() {
    QDBusConnection connection(QStringLiteral("notification-server"));
    connection.unregisterService(SERVICE);
    connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    // Waits until the window's side of the bus sees the name gone, so the next step does not start
    // with a stale owner. The server is destroyed only after it is unregistered.
    QTRY_VERIFY_WITH_TIMEOUT(!QDBusConnection::sessionBus().interface()->isServiceRegistered(SERVICE).value(), TRY_MS);
    server_.reset();
}

void TestDesktopNotifications::sent_to_the_service_data() {
    QTest::addColumn<bool>("tray");
    QTest::newRow("with a tray") << true;
    QTest::newRow("without a tray") << false;
}

void TestDesktopNotifications::sent_to_the_service() {
    QFETCH(bool, tray);
    // Declared before the fixture, so it is destroyed after the window that holds a pointer to it.
    test::ScriptedTray platform(tray);
    test::WindowFixture f(ui::WindowEnvironment{.tray_platform = &platform});
    set_switch(f, true);
    f.child<QLineEdit>("folder_input")->setText(f.sandbox.make_dir(QStringLiteral("inbox")));
    f.child<QPushButton>("startButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(server_->titles(), QStringList{QStringLiteral("Monitoring Started")}, TRY_MS);
    const Received first = server_->received.first();
    QCOMPARE(first.app_name, QStringLiteral("Ordivane"));
    QCOMPARE(first.text, QStringLiteral("Watching: inbox"));
    QCOMPARE(first.urgency, uchar(1));
    QVERIFY(!first.icon.isEmpty());
    f.child<QPushButton>("stopButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(server_->titles(),
                              (QStringList{QStringLiteral("Monitoring Started"), QStringLiteral("Monitoring Stopped")}),
                              TRY_MS);
    // The service has them: the balloon shows none of them.
    QVERIFY2(platform.balloons.isEmpty(), qPrintable(platform.texts().join(QLatin1Char('\n'))));
}

void TestDesktopNotifications::switch_off_silences_every_notification() {
    test::ScriptedTray platform(true);
    test::WindowFixture f(ui::WindowEnvironment{.tray_platform = &platform});
    set_switch(f, false);
    f.child<QLineEdit>("folder_input")->setText(f.sandbox.make_dir(QStringLiteral("inbox")));
    f.child<QPushButton>("startButton")->click();
    f.window->on_file_processed(organized(1));
    f.child<QPushButton>("stopButton")->click();
    f.window->on_batch_complete(3, 3, 0);
    // Sent last, with the switch on: when it arrives, anything sent before it would have too.
    set_switch(f, true);
    f.child<QPushButton>("startButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!server_->received.isEmpty(), TRY_MS);
    QCOMPARE(server_->titles(), QStringList{QStringLiteral("Monitoring Started")});
    QVERIFY2(platform.balloons.isEmpty(), qPrintable(platform.texts().join(QLatin1Char('\n'))));
    f.child<QPushButton>("stopButton")->click();
    // Waits for the Stop notification too; otherwise it could arrive after the list is cleared and
    // pass for the start-up one.
    QTRY_COMPARE_WITH_TIMEOUT(server_->received.size(), 2, TRY_MS);

    // The start-up notification obeys the saved switch too.
    server_->received.clear();
    // Writes the switch, now on, to the saved settings before the second window is built.
    f.window->flush_settings();
    {
        test::ScriptedTray again(true);
        auto second = std::make_unique<ui::MainWindow>(f.dialogs, ui::WindowEnvironment{.tray_platform = &again});
        QTRY_VERIFY_WITH_TIMEOUT(!server_->received.isEmpty(), TRY_MS);
        QCOMPARE(server_->titles().first(), QStringLiteral("Ordivane Started"));
    }
}

void TestDesktopNotifications::burst_is_one_notification() {
    test::WindowFixture f;
    set_switch(f, true);
    // Three hundred results arrive before the event loop runs again, as from a fast watch.
    for (int i = 0; i < 300; ++i) {
        // Direct calls do not return to the event loop, so no timer can fire between them and all
        // 300 outcomes fall into one notification.
        f.window->on_file_processed(organized(i));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!server_->received.isEmpty(), TRY_MS);
    QCOMPARE(server_->received.size(), 1);
    QCOMPARE(server_->received.first().title, QStringLiteral("Files Organized"));
    QCOMPARE(server_->received.first().text, QStringLiteral("Organized 300 files"));
    // Nothing more is waiting to be sent.
    QVERIFY(!f.child<QTimer>("file_notices_timer")->isActive());
}

void TestDesktopNotifications::balloon_when_the_service_is_not_there() {
    test::ScriptedTray platform(true);
    test::WindowFixture f(ui::WindowEnvironment{.tray_platform = &platform});
    set_switch(f, true);
    // Refused by the service: the balloon shows it.
    server_->refuse = true;
    // Of 4 files 3 succeeded, so the text reads 3/4 and 75.0%. The refusal comes back as a reply
    // over the bus, hence the wait for the balloon.
    f.window->on_batch_complete(4, 3, 1);
    QTRY_COMPARE_WITH_TIMEOUT(
        platform.texts(), QStringList{QStringLiteral("Batch Complete | Organized 3/4 files (75.0% success)")}, TRY_MS);
    // Gone from the bus: straight to the balloon.
    cleanup();
    f.window->on_batch_complete(2, 2, 0);
    // Checked without waiting: with no service on the bus, the balloon has to be shown within the
    // call itself.
    QCOMPARE(platform.texts().size(), 2);
    QCOMPARE(platform.texts().last(), QStringLiteral("Batch Complete | Organized 2/2 files (100.0% success)"));
    // Puts the service back, because the test runner still calls cleanup() after this test.
    init();
}

QTEST_MAIN(TestDesktopNotifications)
#include "tst_desktop_notifications.moc"
