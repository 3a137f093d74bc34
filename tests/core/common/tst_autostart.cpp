// SPDX-License-Identifier: LicenseRef-Proprietary
// The login start on a freedesktop system: the XDG autostart entry it writes and removes in a
// private configuration folder, how the desktop's own switches are read, and the quoting of
// the entry's command line; on Windows the value it writes into and removes from the Run key.

#include "app/core/common/autostart.h"
#include "tests/support/env_var.h"
#include "tests/support/locked_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/login_start_place.h"
#include "tests/support/test_sandbox.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

using namespace ordivane;

namespace {

// A file that cannot be opened reads as "<missing>", so a failed comparison tells an absent entry
// from an empty one.
QString read_text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// The value of `key` in the entry's text, or a null string.
QString entry_value(const QString& text, const QString& key) {
    // The sign is matched together with the key, so "Type" does not match a line such as
    // "TypeX=1". The first match wins, in whichever group it stands.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('='))) {
            // Skips the key and its sign: for "Type=Application" and the key "Type" the value
            // starts at index 5.
            return line.mid(key.size() + 1);
        }
    }
    return {};
}

// One sandbox whose configuration folder is private to the test.
struct ConfigSandbox {
    // Must stay above `place`, which is built from it. Members are destroyed in reverse order, so
    // the place still finds its sandbox when it goes.
    test::TestSandbox sandbox;
    test::LoginStartPlace place{sandbox};
    // Where the entry is expected. The tests compare it with autostart_location() and use it to
    // read the file back.
    QString entry() const { return place.location(); }
};

} // namespace

// QtTest runs the private slots in the order they are declared; a slot ending in _data supplies
// the rows for the slot of the same name without that ending. Each test body builds its own
// sandbox, so no registration carries over from one test or row to the next.
class TestAutostart final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void location_follows_the_config_folder();
    void enabling_writes_a_valid_entry();
    void disabling_removes_only_the_entry();
    void desktop_switches_count_as_off_data();
    void desktop_switches_count_as_off();
    void failures_are_reported();
    void exec_line_quoting_data();
    void exec_line_quoting();
    void arguments_are_understood_by_the_front_end();
};

void TestAutostart::location_follows_the_config_folder() {
#if defined(Q_OS_WIN)
    ConfigSandbox s;
    QCOMPARE(autostart_location(),
             QStringLiteral(R"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run\Ordivane)"));
    QCOMPARE(autostart_location(), s.entry());
    // Ends the test here on Windows, as the XDG rules below do not apply to the Run key.
    return;
#endif
    {
        // The inner block ends this sandbox before the next one is made, so the two environments
        // do not overlap.
        ConfigSandbox s;
        QCOMPARE(autostart_location(), s.entry());
    }
    test::TestSandbox sandbox;
    // Without XDG_CONFIG_HOME the folder falls back to .config below the home folder, which is the
    // sandbox's "home" here.
    test::EnvVar unset("XDG_CONFIG_HOME", std::nullopt);
    QCOMPARE(autostart_location(), sandbox.path(QStringLiteral("home/.config/autostart/com.quorvel.ordivane.desktop")));
}

void TestAutostart::enabling_writes_a_valid_entry() {
#if defined(Q_OS_WIN)
    {
        // The block ends the place's life before the check that follows it, which needs the value
        // to be gone by then.
        ConfigSandbox s;
        QVERIFY(!is_autostart_enabled());
        // Captured from here on and compared as a whole list below: one registration must log
        // exactly one INFO line.
        test::LogCapture log;
        QVERIFY(set_autostart_enabled(true, QStringLiteral("C:/Program Files/Ordivane/ordivane.exe")));
        QVERIFY(is_autostart_enabled());
        QCOMPARE(log.messages_at(QStringLiteral("INFO")),
                 QStringList{QStringLiteral("Login start registered: %1").arg(s.entry())});
        // The slashes of the given path become backslashes in the command, and the program is
        // quoted.
        QCOMPARE(s.place.command(),
                 QStringLiteral(R"("C:\Program Files\Ordivane\ordivane.exe" --workdir @user-config --autostart)"));
        // Registering again replaces the value (a moved program gets the new path).
        QVERIFY(set_autostart_enabled(true, QStringLiteral("D:/Apps/ordivane.exe")));
        // This path has no blank and is still quoted, unlike the Exec line of a desktop entry.
        QCOMPARE(s.place.command(), QStringLiteral(R"("D:\Apps\ordivane.exe" --workdir @user-config --autostart)"));
    }
    QVERIFY(!is_autostart_enabled()); // the place cleans up after itself
    return;
#endif
    ConfigSandbox s;
    QVERIFY(!is_autostart_enabled());
    test::LogCapture log;
    // The blank in the folder name is what makes the quotes in Exec necessary.
    const QString program = QStringLiteral("/opt/Ordivane Apps/bin/ordivane");
    QVERIFY(set_autostart_enabled(true, program));
    QVERIFY(is_autostart_enabled());
    QCOMPARE(log.messages_at(QStringLiteral("INFO")),
             QStringList{QStringLiteral("Login start registered: %1").arg(s.entry())});

    const QString text = read_text(s.entry());
    // The group header must be the very first line; keys belong to the group above them.
    QVERIFY2(text.startsWith(QStringLiteral("[Desktop Entry]\n")), qPrintable(text));
    QCOMPARE(entry_value(text, QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry_value(text, QStringLiteral("Exec")),
             QStringLiteral("\"/opt/Ordivane Apps/bin/ordivane\" --workdir @user-config --autostart"));
    // TryExec names a file and is no command line, so the path stands there without quotes even
    // with a blank in it.
    QCOMPARE(entry_value(text, QStringLiteral("TryExec")), program);
    // Written whole: nothing else in the folder.
    QCOMPARE(QDir(s.sandbox.path(QStringLiteral("cfg/autostart"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("com.quorvel.ordivane.desktop")});

    // Registering again replaces the entry (a moved program gets the new path).
    QVERIFY(set_autostart_enabled(true, QStringLiteral("/usr/bin/ordivane")));
    // A path without a blank or another reserved character is written bare, so the quotes of the
    // first registration must be gone.
    QCOMPARE(entry_value(read_text(s.entry()), QStringLiteral("Exec")),
             QStringLiteral("/usr/bin/ordivane --workdir @user-config --autostart"));
    QCOMPARE(entry_value(read_text(s.entry()), QStringLiteral("TryExec")), QStringLiteral("/usr/bin/ordivane"));

    // An optional second opinion by the freedesktop tool. Without it the test is reported as
    // skipped, but only after the checks above have passed.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        QSKIP("desktop-file-validate is not installed (scripts/install-deps installs it)");
    }
    QProcess check;
    check.start(validator, {s.entry()});
    QVERIFY(check.waitForFinished(30000));
    // Both streams are joined and must be empty, so a mere warning with exit code 0 fails the test
    // as well.
    const QString complaints = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    QVERIFY2(check.exitCode() == 0 && complaints.isEmpty(), qPrintable(complaints));
}

void TestAutostart::disabling_removes_only_the_entry() {
    ConfigSandbox s;
#if defined(Q_OS_WIN)
    // Another program's value in the same key.
    QSettings(test::LoginStartPlace::run_key(), QSettings::NativeFormat)
        .setValue(QStringLiteral("OrdivaneTestNeighbour"), QStringLiteral("C:\\neighbour.exe"));
    // Good for one call only: it also takes the neighbour's value away again, so a second call
    // would answer false.
    const auto other_stays = [] {
        QSettings run(test::LoginStartPlace::run_key(), QSettings::NativeFormat);
        // Read before the removal below, which would otherwise decide the answer.
        const bool there =
            run.value(QStringLiteral("OrdivaneTestNeighbour")).toString() == QStringLiteral("C:\\neighbour.exe");
        run.remove(QStringLiteral("OrdivaneTestNeighbour"));
        return there;
    };
#else
    // A neighbour in the same folder shows that switching off deletes one file and not the
    // folder's content.
    const QString other = s.sandbox.write_file(QStringLiteral("cfg/autostart/other.desktop"), "[Desktop Entry]\n");
    const auto other_stays = [&other] { return QFile::exists(other); };
#endif
    // Removing what is not there is no failure.
    QVERIFY(set_autostart_enabled(false, QStringLiteral("/usr/bin/ordivane")));
    QVERIFY(set_autostart_enabled(true, QStringLiteral("/usr/bin/ordivane")));
    // Started after the registration, so the list compared below holds the removal's line alone.
    test::LogCapture log;
    QVERIFY(set_autostart_enabled(false, QStringLiteral("/usr/bin/ordivane")));
    QVERIFY(!is_autostart_enabled());
    // Asked separately because an entry with Hidden=true would also count as not enabled: this
    // shows that the registration itself is gone.
    QVERIFY(!s.place.registered());
    QVERIFY(other_stays());
    QCOMPARE(log.messages_at(QStringLiteral("INFO")),
             QStringList{QStringLiteral("Login start removed: %1").arg(s.entry())});
}

// The rows cover the two switches a desktop may set, Hidden and X-GNOME-Autostart-enabled, and the
// places where they do or do not count.
void TestAutostart::desktop_switches_count_as_off_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("plain") << QByteArray("[Desktop Entry]\nType=Application\nExec=ordivane\n") << true;
    QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nType=Application\nHidden=true\n") << false;
    // An entry without Type and Exec still counts as on: the switch decides, not the completeness
    // of the entry.
    QTest::newRow("hidden false") << QByteArray("[Desktop Entry]\nHidden=false\n") << true;
    QTest::newRow("switched off by the session settings")
        << QByteArray("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n") << false;
    // Blanks around the sign are no part of key or value, so a search for the literal text
    // "Hidden=true" would miss this row.
    QTest::newRow("spaces around the sign") << QByteArray("[Desktop Entry]\nHidden = true\n") << false;
    // The switch belongs to the action's group and says nothing about the entry itself, so reading
    // must respect group headers.
    QTest::newRow("switch in another group")
        << QByteArray("[Desktop Entry]\nExec=x\n[Desktop Action a]\nHidden=true\n") << true;
}

void TestAutostart::desktop_switches_count_as_off() {
    QFETCH(QByteArray, entry);
    QFETCH(bool, enabled);
#if defined(Q_OS_WIN)
    QSKIP("a desktop entry's switches belong to freedesktop sessions; Windows runs the Run value as it is");
#endif
    ConfigSandbox s;
    // The path is spelled out, and must be the file that autostart_location() names in this
    // sandbox, or the query would find no entry.
    s.sandbox.write_file(QStringLiteral("cfg/autostart/com.quorvel.ordivane.desktop"), entry);
    QCOMPARE(is_autostart_enabled(), enabled);
    // Switching it on again writes our own entry over the desktop's edit.
    QVERIFY(set_autostart_enabled(true, QStringLiteral("/usr/bin/ordivane")));
    // After a row such as Hidden=true this holds only if the old switch is gone, so the entry has
    // to be replaced and not merged.
    QVERIFY(is_autostart_enabled());
}

void TestAutostart::failures_are_reported() {
#if defined(Q_OS_WIN)
    QSKIP("the user's own Run key cannot be made unwritable for a test (Wine does not enforce registry rights)");
#endif
    {
        ConfigSandbox s;
        // A file where the autostart folder must be.
        s.sandbox.write_file(QStringLiteral("cfg/autostart"), "not a folder");
        test::LogCapture log;
        QVERIFY(!set_autostart_enabled(true, QStringLiteral("/usr/bin/ordivane")));
        // Asking must also work when the folder's path is a file: the answer is plainly "off".
        QVERIFY(!is_autostart_enabled());
        const QStringList errors = log.messages_at(QStringLiteral("ERROR"));
        QCOMPARE(errors.size(), 1);
        // Only the start is compared, as the reason after the colon is the system's own wording.
        QVERIFY2(errors.first().startsWith(QStringLiteral("Failed to register the login start at %1: ").arg(s.entry())),
                 qPrintable(errors.first()));
        // What stood in the way keeps its content; the failed registration must not clear it
        // aside.
        QCOMPARE(read_text(s.sandbox.path(QStringLiteral("cfg/autostart"))), QStringLiteral("not a folder"));
    }
    ConfigSandbox s;
    QVERIFY(set_autostart_enabled(true, QStringLiteral("/usr/bin/ordivane")));
    // Locked only after the entry is written, since removing a file needs write access to its
    // folder. Declared after the sandbox, so the lock is released before the sandbox goes.
    test::LockedFolder lock(s.sandbox.path(QStringLiteral("cfg/autostart")));
    // Some accounts, root for one, are not bound by folder permissions; the removal would then
    // succeed and prove nothing.
    if (!lock.effective()) {
        QSKIP("this file system lets the folder be changed even when locked");
    }
    test::LogCapture log;
    QVERIFY(!set_autostart_enabled(false, QStringLiteral("/usr/bin/ordivane")));
    // The entry is still there, so the query must go on saying "on" instead of reflecting the
    // wish.
    QVERIFY(is_autostart_enabled());
    QCOMPARE(log.messages_at(QStringLiteral("ERROR")).size(), 1);
    QVERIFY(log.messages_at(QStringLiteral("ERROR"))
                .first()
                .startsWith(QStringLiteral("Failed to remove the login start at ")));
}

// Two layers add up in an Exec value: the quoting of the argument, and the escaping of backslashes
// that holds for any string in a desktop file. The C++ literals add a third, so each expected text
// has half the backslashes seen here.
void TestAutostart::exec_line_quoting_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << QStringList{"/usr/bin/ordivane", "--autostart"}
                           << QStringLiteral("/usr/bin/ordivane --autostart");
    QTest::newRow("blank") << QStringList{"/opt/my apps/ordivane"} << QStringLiteral("\"/opt/my apps/ordivane\"");
    // A single percent sign starts a field code such as %f, so a literal one is doubled. It calls
    // for no quotes.
    QTest::newRow("percent is doubled") << QStringList{"/opt/100%/ordivane"} << QStringLiteral("/opt/100%%/ordivane");
    // Quoting turns $ into \$, and the string layer doubles that backslash, which leaves two in
    // front of the dollar sign and two in front of the quote.
    QTest::newRow("dollar and quote are escaped")
        << QStringList{"/opt/$x\"y/ordivane"} << QStringLiteral("\"/opt/\\\\$x\\\\\"y/ordivane\"");
    // One backslash becomes two by quoting, and each of these becomes two again by the string
    // layer.
    QTest::newRow("backslash takes four") << QStringList{"/opt/a\\b"} << QStringLiteral("\"/opt/a\\\\\\\\b\"");
    QTest::newRow("tilde is quoted") << QStringList{"/home/~u/ordivane"} << QStringLiteral("\"/home/~u/ordivane\"");
    // Without the quotes an empty argument would vanish from the command line and shift the ones
    // after it.
    QTest::newRow("empty argument") << QStringList{"/usr/bin/ordivane", ""} << QStringLiteral("/usr/bin/ordivane \"\"");
}

void TestAutostart::exec_line_quoting() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, exec);
    QCOMPARE(desktop_exec_line(arguments), exec);
}

void TestAutostart::arguments_are_understood_by_the_front_end() {
    QCommandLineParser parser;
    parser.addOption(autostart_option());
    // The value name makes the option take a value. Without it "@user-config" would be read as a
    // positional argument and value() would stay empty.
    parser.addOption(QCommandLineOption(QStringLiteral("workdir"), QString(), QStringLiteral("dir")));
    // The first string fills the program name's place, which the parser skips. parse() reports an
    // error by its result, where process() would end the test program.
    QVERIFY2(parser.parse(QStringList{QStringLiteral("ordivane")} << autostart_arguments()),
             qPrintable(parser.errorText()));
    QVERIFY(parser.isSet(QStringLiteral("autostart")));
    QCOMPARE(parser.value(QStringLiteral("workdir")), QStringLiteral("@user-config"));
}

// The guiless main sets up a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
