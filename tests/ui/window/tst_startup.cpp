// SPDX-License-Identifier: LicenseRef-Proprietary
// Runs the application itself in the start-up failures it must report instead of showing a
// window: each ends at once with a non-zero status and says why on the console.

#include "tests/support/test_sandbox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

using namespace ordivane;

class TestStartup final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failures_end_with_a_message_data();
    void failures_end_with_a_message();
};

void TestStartup::failures_end_with_a_message_data() {
    QTest::addColumn<QByteArray>("blocked_variable");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("logged");
#if defined(Q_OS_WIN)
    // The logs live below the store's folder there, so the store cannot be blocked alone.
    QTest::newRow("log folder") << QByteArray("LOCALAPPDATA")
                                << QStringLiteral("the log folder or file cannot be created") << false;
#else
    QTest::newRow("log folder") << QByteArray("XDG_STATE_HOME")
                                << QStringLiteral("the log folder or file cannot be created") << false;
    QTest::newRow("store") << QByteArray("XDG_DATA_HOME") << QStringLiteral("the main window could not be built")
                           << true;
#endif
}

void TestStartup::failures_end_with_a_message() {
    QFETCH(QByteArray, blocked_variable);
    QFETCH(QString, message);
    QFETCH(bool, logged);
    // The application is built beside the tests' folder.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../ordivane")
#if defined(Q_OS_WIN)
                            + QStringLiteral(".exe")
#endif
        ;
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program + QStringLiteral(" is not built")));

    test::TestSandbox sandbox;
    // A plain file where a folder must be created.
    const QString blocker = sandbox.write_file(QStringLiteral("blocker"), "not a folder");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), sandbox.path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), sandbox.data_home());
    env.insert(QStringLiteral("XDG_STATE_HOME"), sandbox.state_home());
    env.insert(QString::fromLatin1(blocked_variable), blocker + QStringLiteral("/inside"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(sandbox.work_dir());
    process.start(program, {});
    QVERIFY(process.waitForStarted());
    QVERIFY2(process.waitForFinished(20000), "the application kept running");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY(process.exitCode() != 0);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(errors.contains(message), qPrintable(errors));
    QVERIFY2(errors.contains(blocker), qPrintable(errors));
    const QString console = QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(console.contains(QStringLiteral(" - ERROR - Failed to start the main window")), logged);
    // Nothing of the failed start was left behind in the working folder.
    QVERIFY(!QFileInfo::exists(sandbox.path(QStringLiteral("work/organization_rules.json"))));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
