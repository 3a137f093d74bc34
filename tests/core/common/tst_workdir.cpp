// SPDX-License-Identifier: LicenseRef-Proprietary
// The working-directory option shared by the front ends: where the per-user folder is, how a
// value is resolved, and that entering a folder creates it or leaves everything as it was.

#include "app/core/common/workdir.h"
#include "tests/support/env_var.h"
#include "tests/support/locked_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace ordivane;

using test::EnvVar;

// Exercises the code that picks the per-user folder, resolves a working-directory value and moves
// the process into it. Functions ending in _data fill the table for the test of the same name, and
// placeholders such as <work> are replaced once the sandbox exists, because its paths are known
// only at run time. Environment and current directory belong to the whole process, so the tests
// that depend on them build a sandbox first, add overrides and log capture after it, and call the
// code last. The sandbox starts the process in its own work folder, against which relative values
// are checked.
class TestWorkdir final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void user_config_dir_follows_the_variable_data();
    void user_config_dir_follows_the_variable();
    void values_resolve_data();
    void values_resolve();
    void option_reads_both_spellings();
    void entering_creates_the_folder();
    void entering_the_user_folder();
    void refused_folders_leave_the_directory_data();
    void refused_folders_leave_the_directory();
    void read_only_folder_is_entered_with_a_warning();
};

void TestWorkdir::user_config_dir_follows_the_variable_data() {
    // A separate flag is needed because an empty byte array cannot tell an unset variable from one
    // set to nothing; "unset" passes false, "empty counts as unset" passes true.
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected"); // "<home>" stands for the user's home folder
#if defined(Q_OS_WIN)
    // APPDATA, below it the vendor's folder; without it the profile's AppData/Roaming.
    QTest::newRow("set") << true << QByteArray("C:/srv/cfg") << QStringLiteral("C:/srv/cfg/Quorvel/Ordivane");
    QTest::newRow("trailing slash") << true << QByteArray("C:/srv/cfg/")
                                    << QStringLiteral("C:/srv/cfg/Quorvel/Ordivane");
    QTest::newRow("unset") << false << QByteArray() << QStringLiteral("<home>/AppData/Roaming/Quorvel/Ordivane");
    QTest::newRow("empty counts as unset")
        << true << QByteArray("") << QStringLiteral("<home>/AppData/Roaming/Quorvel/Ordivane");
#else
    QTest::newRow("set") << true << QByteArray("/srv/cfg") << QStringLiteral("/srv/cfg/Ordivane");
    QTest::newRow("trailing slash") << true << QByteArray("/srv/cfg/") << QStringLiteral("/srv/cfg/Ordivane");
    QTest::newRow("unset") << false << QByteArray() << QStringLiteral("<home>/.config/Ordivane");
    QTest::newRow("empty counts as unset") << true << QByteArray("") << QStringLiteral("<home>/.config/Ordivane");
    // A relative base would name another folder after each change of directory, so the value is
    // dropped and the default below the home folder is expected.
    QTest::newRow("relative is ignored") << true << QByteArray("cfg") << QStringLiteral("<home>/.config/Ordivane");
#endif
}

void TestWorkdir::user_config_dir_follows_the_variable() {
    QFETCH(bool, set);
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    test::TestSandbox sandbox;
    // nullopt removes the variable, while an empty QByteArray still counts as a value. Being
    // declared after the sandbox, the override is undone before the sandbox goes.
    EnvVar config(test::config_home_variable(), set ? std::optional(value) : std::nullopt);
#if defined(Q_OS_WIN)
    // The profile folder comes from the user's account there, not from a variable the test sets.
    expected.replace(QStringLiteral("<home>"), QDir::homePath());
#else
    // The home folder lies inside the sandbox here, so "unset" expects
    // <sandbox>/home/.config/Ordivane and the real home of whoever runs the test plays no part.
    expected.replace(QStringLiteral("<home>"), sandbox.path(QStringLiteral("home")));
#endif
    QCOMPARE(user_config_dir(), expected);
}

void TestWorkdir::values_resolve_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // "<work>" the current directory, "<config>" the user folder
    QTest::newRow("user folder") << QString::fromLatin1(USER_CONFIG_WORKDIR) << QStringLiteral("<config>");
    QTest::newRow("relative") << QStringLiteral("a/b") << QStringLiteral("<work>/a/b");
    // "<drive>": an absolute path without a drive is on the current one (Windows).
    QTest::newRow("dot segments") << QStringLiteral("/srv/x/../y/./z") << QStringLiteral("<drive>/srv/y/z");
    // Just the bare word selects the user folder. A leading "./" makes it an ordinary relative
    // path, which is how a folder of that very name stays reachable.
    QTest::newRow("a folder named like the word")
        << QStringLiteral("./@user-config") << QStringLiteral("<work>/@user-config");
    // An empty value stays empty instead of becoming the current directory; entering it is then
    // refused with "no folder was given".
    QTest::newRow("empty") << QString() << QString();
}

void TestWorkdir::values_resolve() {
    QFETCH(QString, value);
    QFETCH(QString, expected);
    test::TestSandbox sandbox;
    EnvVar config(test::config_home_variable(), sandbox.path(QStringLiteral("cfg")).toLocal8Bit());
    expected.replace(QStringLiteral("<work>"), sandbox.work_dir());
    expected.replace(QStringLiteral("<config>"), test::app_folder_below(sandbox.path(QStringLiteral("cfg"))));
#if defined(Q_OS_WIN)
    // The first two characters are the drive, so with a current directory of C:/x the expected
    // value becomes C:/srv/y/z.
    expected.replace(QStringLiteral("<drive>"), QDir::currentPath().left(2));
#else
    expected.remove(QStringLiteral("<drive>"));
#endif
    QCOMPARE(resolve_workdir(value), expected);
}

void TestWorkdir::option_reads_both_spellings() {
    for (const QStringList& arguments :
         {QStringList{"prog", "--workdir", "/srv/w"}, QStringList{"prog", "--workdir=/srv/w"}}) {
        // A fresh parser for each spelling, so the second round cannot pass on the value the first
        // one stored.
        QCommandLineParser parser;
        parser.addOption(workdir_option());
        // parse() reports a bad command line through its result, where process() would end the
        // test program.
        QVERIFY2(parser.parse(arguments), qPrintable(parser.errorText()));
        QCOMPARE(parser.value(QStringLiteral("workdir")), QStringLiteral("/srv/w"));
    }
    QCommandLineParser parser;
    parser.addOption(workdir_option());
    // The option demands a value: given last with nothing behind it, it has to fail instead of
    // yielding an empty folder.
    QVERIFY(!parser.parse({QStringLiteral("prog"), QStringLiteral("--workdir")}));
    QVERIFY(workdir_option().description().contains(QLatin1String(USER_CONFIG_WORKDIR)));
}

void TestWorkdir::entering_creates_the_folder() {
    test::TestSandbox sandbox;
    test::LogCapture log;
    const WorkdirOutcome outcome = enter_workdir(QStringLiteral("nested/deeper/work"));
    // The relative value is taken from the sandbox's work folder, hence "work" at both ends. None
    // of the three levels below it exists beforehand, so parents must be created too.
    const QString expected = sandbox.path(QStringLiteral("work/nested/deeper/work"));
    QVERIFY(outcome.entered);
    QVERIFY(outcome.error.isEmpty());
    QCOMPARE(outcome.path, expected);
    QCOMPARE(QDir::currentPath(), expected);
    QCOMPARE(log.messages_at(QStringLiteral("INFO")),
             QStringList{QStringLiteral("Working directory: %1").arg(expected)});
    // What the application writes by relative name lands there.
    QFile rules(QStringLiteral("organization_rules.json"));
    // Opening by bare name shows that the process itself has moved, not merely that the outcome
    // reports the right path.
    QVERIFY(rules.open(QIODevice::WriteOnly));
    rules.close();
    QVERIFY(QFile::exists(expected + QStringLiteral("/organization_rules.json")));
}

void TestWorkdir::entering_the_user_folder() {
    test::TestSandbox sandbox;
    EnvVar config(test::config_home_variable(), sandbox.path(QStringLiteral("cfg")).toLocal8Bit());
    // An existing folder with the user's files is entered as it is.
    const QString folder = test::app_folder_below(sandbox.path(QStringLiteral("cfg")));
    // write_file takes a path relative to the sandbox root, so the absolute folder is converted
    // back first, for instance to cfg/Ordivane outside Windows.
    sandbox.write_file(QDir(sandbox.root()).relativeFilePath(folder) + QStringLiteral("/config.json"), "{}");
    const WorkdirOutcome outcome = enter_workdir(QString::fromLatin1(USER_CONFIG_WORKDIR));
    QVERIFY(outcome.entered);
    QCOMPARE(QDir::currentPath(), folder);
    QVERIFY(QFile::exists(QStringLiteral("config.json")));
}

void TestWorkdir::refused_folders_leave_the_directory_data() {
    QTest::addColumn<QString>("value"); // relative to the sandbox root
    QTest::addColumn<QString>("error");
    QTest::newRow("a file in the way") << QStringLiteral("blocker") << QStringLiteral("it exists and is not a folder");
    QTest::newRow("below a file") << QStringLiteral("blocker/inside") << QStringLiteral("the folder cannot be created");
    QTest::newRow("no value") << QString() << QStringLiteral("no folder was given");
}

void TestWorkdir::refused_folders_leave_the_directory() {
    QFETCH(QString, value);
    QFETCH(QString, error);
    test::TestSandbox sandbox;
    sandbox.write_file(QStringLiteral("blocker"), "a file");
    test::LogCapture log;
    // The "no value" row must reach enter_workdir as an empty string, so it is not joined to the
    // sandbox root like the others.
    const QString full = value.isEmpty() ? QString() : sandbox.path(value);
    const WorkdirOutcome outcome = enter_workdir(full);
    QVERIFY(!outcome.entered);
    // A refused folder is still reported in path, so a caller can name it alongside the error.
    QCOMPARE(outcome.path, full);
    QCOMPARE(outcome.error, error);
    QCOMPARE(QDir::currentPath(), sandbox.work_dir());
    // The two-argument arg() fills both places in one pass, so a percent sign in the path is not
    // taken for a placeholder.
    QCOMPARE(log.messages_at(QStringLiteral("ERROR")),
             QStringList{QStringLiteral("Cannot use %1 as the working directory: %2").arg(full, error)});
    // "a file" is six bytes; the same size afterwards shows the blocking file was neither
    // truncated nor replaced.
    QCOMPARE(QFile(sandbox.path(QStringLiteral("blocker"))).size(), qint64(6));
}

void TestWorkdir::read_only_folder_is_entered_with_a_warning() {
    test::TestSandbox sandbox;
    const QString folder = sandbox.make_dir(QStringLiteral("readonly"));
    // Declared after the sandbox, so the lock is released before the sandbox is torn down.
    test::LockedFolder lock(folder);
    // Some accounts and file systems ignore the lock. The folder would then be writable and the
    // expected warning would not appear, so the case is skipped instead of failing.
    if (!lock.effective()) {
        QSKIP("this file system lets the folder be written even when locked");
    }
    test::LogCapture log;
    const WorkdirOutcome outcome = enter_workdir(folder);
    QVERIFY(outcome.entered);
    QCOMPARE(QDir::currentPath(), folder);
    QCOMPARE(
        log.messages_at(QStringLiteral("WARNING")),
        QStringList{
            QStringLiteral("Working directory %1 is not writable; rules and settings cannot be saved").arg(folder)});
    // Leaves the folder before the lock and the sandbox are destroyed, so neither has to deal with
    // a folder that is still the current directory.
    QDir::setCurrent(sandbox.work_dir());
}

QTEST_GUILESS_MAIN(TestWorkdir)
#include "tst_workdir.moc"
