// SPDX-License-Identifier: LicenseRef-Proprietary
// Runs the application itself with its command line: help and version without a display, the
// working-directory option, and a second start that hands over to the running one, also after
// the running one was killed.

#include "app/ui/window/single_instance.h"
#include "tests/support/test_sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

#include <memory>

using namespace ordivane;

namespace {

// The path is built from the test executable's own folder, so the tests can be launched from any
// current directory; the application is expected one level above that folder.
QString program() {
#if defined(Q_OS_WIN)
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../ordivane.exe");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../ordivane");
#endif
}

// The application's surroundings, all inside one sandbox.
struct AppSandbox {
    // Must stay the first member: the initializers of the two paths below call into it, and
    // members are initialized in declaration order.
    test::TestSandbox sandbox;
    // Only named here, not created, so that a test can tell from its absence that the application
    // wrote no configuration.
    QString config = sandbox.path(QStringLiteral("cfg"));
    QString runtime = sandbox.make_dir(QStringLiteral("run"));

    AppSandbox() {
        // Owner-only access is what the XDG base directory specification demands of a runtime
        // folder.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Starts from the system environment so that things like PATH survive, then redirects the
    // per-user folders into the sandbox. The display variables go in both cases: with `display`
    // the process draws offscreen and never on the desktop of whoever runs the tests; without it,
    // no platform is named either.
    QProcessEnvironment environment(bool display) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (display) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        }
        env.insert(QStringLiteral("HOME"), sandbox.path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), sandbox.data_home());
        env.insert(QStringLiteral("XDG_STATE_HOME"), sandbox.state_home());
        // Both variables point to the same folder, so the tests can look in `config` on either
        // platform.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("APPDATA"), config);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        return env;
    }

    // Returns without waiting, so the caller has to wait for the start or the finish. The caller
    // owns the process, and destroying a QProcess kills what still runs: a check that fails and
    // returns early leaves no application behind, provided the process is declared after its
    // AppSandbox.
    std::unique_ptr<QProcess> start(const QStringList& arguments, bool display = true) const {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment(display));
        process->setWorkingDirectory(sandbox.work_dir());
        process->start(program(), arguments);
        return process;
    }

    // The instance's socket: in the runtime folder given; Windows has no such folder, the name
    // there is a named pipe after the user's home folder.
    QString instance_name() const {
#if defined(Q_OS_WIN)
        return ui::SingleInstance::default_server_name();
#else
        return runtime + QStringLiteral("/ordivane-instance");
#endif
    }

    // Whether an instance answers on the socket, as a second start would ask.
    bool instance_answers() const {
        QLocalSocket socket;
        socket.connectToServer(instance_name());
        // Fails alike when there is no socket and when a socket file is left over with nobody
        // listening.
        if (!socket.waitForConnected(1000)) {
            return false;
        }
        socket.write("activate\n");
        // The wait also sends the buffered request. The answer has to match in full, so an
        // incomplete line counts as no instance.
        return socket.waitForReadyRead(5000) && socket.readLine() == "ok\n";
    }
};

// Ends a process the test started and waits for it.
void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        // A hard kill gives the application no chance to tidy up, which the hand-over test relies
        // on to get a socket file left behind.
        process.kill();
        process.waitForFinished(10000);
    }
}

} // namespace

class TestAppStart final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void help_and_version_need_no_display_data();
    void help_and_version_need_no_display();
    void refused_command_lines_data();
    void refused_command_lines();
    void second_start_hands_over_to_the_running_one();
};

// A failure here skips the remaining tests, so a missing program shows up as one clear message
// instead of a series of time-outs.
void TestAppStart::initTestCase() {
    QVERIFY2(QFileInfo(program()).isExecutable(), qPrintable(program() + QStringLiteral(" is not built")));
}

void TestAppStart::help_and_version_need_no_display_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("expected");
    // The line end is part of the expected text: output of "Ordivane 1.0.20" would not pass for
    // 1.0.2.
    QTest::newRow("version") << QStringLiteral("--version") << QStringList{QStringLiteral("Ordivane 1.0.2\n")};
#if defined(Q_OS_WIN)
    const QString usage = QStringLiteral("Usage: ordivane.exe [options]"); // the program's file name
#else
    const QString usage = QStringLiteral("Usage: ordivane [options]");
#endif
    QTest::newRow("help") << QStringLiteral("--help")
                          << QStringList{usage, QStringLiteral("--workdir <dir>"), QStringLiteral("\"@user-config\""),
                                         QStringLiteral("--autostart"), QStringLiteral("--version")};
}

void TestAppStart::help_and_version_need_no_display() {
    QFETCH(QString, option);
    QFETCH(QStringList, expected);
    AppSandbox s;
    const auto process = s.start({option}, false);
    QVERIFY(process->waitForFinished(20000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QString out = QString::fromUtf8(process->readAllStandardOutput());
#if defined(Q_OS_WIN)
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); // the console's line ends there
#endif
    for (const QString& part : expected) {
        QVERIFY2(out.contains(part), qPrintable(out));
    }
    // Nothing was set up for answering: no log folder, no configuration folder.
    QVERIFY(QDir(s.sandbox.state_home()).isEmpty());
    QVERIFY(!QFileInfo::exists(s.config));
}

// `<root>` stands for the sandbox folder, which exists only once the test body has created it; the
// body fills it in.
void TestAppStart::refused_command_lines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("message");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"}
                                    << QStringList{"Ordivane cannot start: Unknown option 'frobnicate'.",
                                                   "Run ordivane --help for the options."};
    QTest::newRow("stray argument") << QStringList{"somefile"} << QStringList{"Unexpected argument 'somefile'."};
    QTest::newRow("missing value") << QStringList{"--workdir"} << QStringList{"Missing value after '--workdir'."};
    // "blocker" is a regular file, so no folder can be created below it, whatever rights the user
    // running the tests has.
    QTest::newRow("working directory under a file")
        << QStringList{"--workdir", "<root>/blocker/inside"}
        << QStringList{"Ordivane cannot start: the working directory '<root>/blocker/inside' cannot be used: the "
                       "folder cannot be created."};
}

void TestAppStart::refused_command_lines() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, message);
    AppSandbox s;
    s.sandbox.write_file(QStringLiteral("blocker"), "not a folder");
    arguments.replaceInStrings(QStringLiteral("<root>"), s.sandbox.root());
    message.replaceInStrings(QStringLiteral("<root>"), s.sandbox.root());
    // Started with the offscreen platform, so a refusal comes from the arguments and not from a
    // missing display.
    const auto process = s.start(arguments);
    QVERIFY2(process->waitForFinished(20000), "the application kept running");
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QVERIFY(process->exitCode() != 0);
    const QString errors = QString::fromUtf8(process->readAllStandardError());
    for (const QString& part : message) {
        QVERIFY2(errors.contains(part), qPrintable(errors));
    }
    QVERIFY(QDir(s.sandbox.work_dir()).isEmpty());
}

// Three starts share one AppSandbox, and with it one runtime folder: the first becomes the
// instance, the second hands over and exits, and the third takes over once the first has been
// killed.
void TestAppStart::second_start_hands_over_to_the_running_one() {
    AppSandbox s;
    const auto first = s.start({QStringLiteral("--workdir"), QStringLiteral("@user-config")});
    QVERIFY(first->waitForStarted());
    // The rules file is written at construction: into the per-user folder, not where it was started.
    const QString rules = test::app_folder_below(s.config) + QStringLiteral("/organization_rules.json");
    // A started process has not necessarily set itself up yet; the rules file shows that it got
    // that far.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(rules), 30000);
    QVERIFY(!QFileInfo::exists(s.sandbox.work_dir() + QStringLiteral("/organization_rules.json")));
    QString first_output;
    // Each read drains the pipe, so the pieces are collected: a line split over two reads is still
    // found, and the text stays available for the later check.
    QTRY_VERIFY_WITH_TIMEOUT(
        (first_output += QString::fromUtf8(first->readAllStandardOutput()))
            .contains(QStringLiteral("Working directory: %1").arg(test::app_folder_below(s.config))),
        30000);

    // Started without the working-directory option on purpose: the running instance is found by
    // its socket name, which does not depend on that folder.
    const auto second = s.start({});
    QVERIFY2(second->waitForFinished(30000), "the second start kept running");
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    const QString second_output = QString::fromUtf8(second->readAllStandardOutput());
    QVERIFY2(second_output.contains(QStringLiteral("Ordivane is already running; its window was brought to the front")),
             qPrintable(second_output));
    // It stepped back before opening the store or the rules.
    QVERIFY2(!second_output.contains(QStringLiteral("Database initialized")), qPrintable(second_output));
    // Polled, because the second process may have ended before the first one's line reaches this
    // test.
    QTRY_VERIFY_WITH_TIMEOUT((first_output += QString::fromUtf8(first->readAllStandardOutput()))
                                 .contains(QStringLiteral("Another start asked for the window")),
                             30000);
    QCOMPARE(first->state(), QProcess::Running);

    // Killed, the first leaves its socket behind (a named pipe ends with its process); the next
    // start still becomes the instance.
    stop(*first);
#if !defined(Q_OS_WIN)
    // Without the leftover file the third start would not meet the case this part is about.
    QVERIFY(QFileInfo::exists(s.runtime + QStringLiteral("/ordivane-instance")));
#endif
    // Nobody answers now, so a later answer can only come from the third start.
    QVERIFY(!s.instance_answers());
    const auto third = s.start({QStringLiteral("--workdir"), QStringLiteral("@user-config")});
    QVERIFY(third->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(s.instance_answers(), 30000);
    QCOMPARE(third->state(), QProcess::Running);
    stop(*third);
}

// A core application is enough for the test itself, which therefore needs no display; program()
// depends on it for the executable's folder.
QTEST_GUILESS_MAIN(TestAppStart)
#include "tst_app_start.moc"
