// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/logger.h"
#include "tests/support/env_var.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <stdexcept>
#include <typeinfo>

using namespace ordivane;

// The logger belongs to the whole process, so each test that writes to the file first points the
// environment at its own sandbox and then calls setup_logger(). LogCapture sees the messages
// without the file's layout.
class TestLogger final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void log_dir_follows_xdg_state_home_data();
    void log_dir_follows_xdg_state_home();
    void file_name_layout_and_levels();
    void second_setup_does_not_double_lines();
    void trace_lists_nested_exceptions();
    void log_file_lands_under_a_non_ascii_profile();
};

void TestLogger::log_dir_follows_xdg_state_home_data() {
    // Relative to the sandbox; an empty value means the variable is set to an empty text.
    QTest::addColumn<QString>("state_home");
    // Empty when the logs are expected below the folder the variable names, otherwise the path
    // below the home folder.
    QTest::addColumn<QString>("expected_relative_to_home");
    QTest::newRow("set") << QStringLiteral("custom/state") << QString();
#if defined(Q_OS_WIN)
    // There the logs sit below the per-user data folder, LOCALAPPDATA or the profile's AppData/Local.
    QTest::newRow("empty counts as unset") << QString() << QStringLiteral("AppData/Local/Quorvel/Ordivane/logs");
#else
    // The XDG rules treat an empty variable like a missing one, so the default below the home
    // folder applies and not a path starting at the root.
    QTest::newRow("empty counts as unset") << QString() << QStringLiteral(".local/state/Ordivane/logs");
#endif
}

void TestLogger::log_dir_follows_xdg_state_home() {
    QFETCH(QString, state_home);
    QFETCH(QString, expected_relative_to_home);
    test::TestSandbox sandbox;
    const QString set_to = state_home.isEmpty() ? QString() : sandbox.path(state_home);
#if defined(Q_OS_WIN)
    qputenv("LOCALAPPDATA", set_to.toLocal8Bit());
#else
    qputenv("XDG_STATE_HOME", set_to.toLocal8Bit());
#endif
    // In the row "set" the application's own folder comes between the given folder and "logs"; in
    // the other row the expected text already contains it.
    const QString expected = expected_relative_to_home.isEmpty()
                                 ? QDir(test::app_folder_below(set_to)).filePath(QStringLiteral("logs"))
                                 : QDir(QDir::homePath()).filePath(expected_relative_to_home);
    QCOMPARE(get_log_dir(), expected);
}

void TestLogger::file_name_layout_and_levels() {
    test::TestSandbox sandbox;
    // Writes a line of its own, which is why the file holds one line more than the four logged
    // below.
    setup_logger();
    app_logger().debug("debug only in the file");
    app_logger().info("info line");
    app_logger().warn("warning line");
    app_logger().error("error line");

    const QString name = QStringLiteral("file_organizer_%1.log").arg(QDate::currentDate().toString(u"yyyyMMdd"));
    QCOMPARE(log_file_name(), name);
    QFile file(QDir(get_log_dir()).filePath(name));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    // Lines end as the platform's text files do ("\r\n" on Windows).
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // One line from the setup and four from here. The debug line is among them, so the file takes
    // the lowest level tested.
    QCOMPARE(lines.size(), 5);
    // Anchored at both ends, with a message of at least one character. The level of warn() is
    // spelled WARNING.
    const QRegularExpression layout(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d - VovaDiverizuz - (DEBUG|INFO|WARNING|ERROR) - .+$)"));
    for (const QString& line : lines) {
        QVERIFY2(layout.match(line).hasMatch(), qPrintable(line));
    }
    // The first line names the folder, so a log found anywhere tells where it belongs.
    QVERIFY(lines[0].endsWith(QStringLiteral(" - INFO - Logger initialized successfully. Log directory: ") +
                              get_log_dir()));
    QVERIFY(lines[1].endsWith(QStringLiteral(" - DEBUG - debug only in the file")));
    // Index 3, as the info line stands at index 2.
    QVERIFY(lines[3].endsWith(QStringLiteral(" - WARNING - warning line")));
    QVERIFY(lines[4].endsWith(QStringLiteral(" - ERROR - error line")));
}

void TestLogger::second_setup_does_not_double_lines() {
    test::TestSandbox sandbox;
    setup_logger();
    setup_logger();
    // Made after both setups, so their own lines do not reach it and the list below can be
    // compared whole.
    test::LogCapture capture;
    app_logger().info("once");
    QFile file(QDir(get_log_dir()).filePath(log_file_name()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A second setup that added another file sink would make this 2.
    QCOMPARE(QString::fromUtf8(file.readAll()).count(QStringLiteral(" - once")), 1);
    QCOMPARE(capture.messages(), QStringList{QStringLiteral("once")});
}

void TestLogger::trace_lists_nested_exceptions() {
    test::LogCapture capture;
    try {
        try {
            throw std::out_of_range("inner cause");
        } catch (...) {
            // Throws an object that is a runtime_error and also carries the current exception. The
            // handler below therefore catches it as a std::exception, and the trace can walk on to
            // the inner one.
            std::throw_with_nested(std::runtime_error("outer failure"));
        }
    } catch (const std::exception& e) {
        log_error_with_trace("Database error: outer failure", e);
    }
    const QStringList errors = capture.messages_at(QStringLiteral("ERROR"));
    // The whole chain is one record with line breaks in it, not one record per exception.
    QCOMPARE(errors.size(), 1);
    const QStringList parts = errors[0].split(QLatin1Char('\n'));
    QCOMPARE(parts[0], QStringLiteral("Database error: outer failure"));
#ifdef ORDIVANE_GENERIC_PLATFORM
    // No demangler in the generic form: the trace names the types as typeid spells them.
    QVERIFY2(errors[0].contains(QStringLiteral(": outer failure")), qPrintable(errors[0]));
    // The text of typeid(...).name() depends on the compiler, so the expected name is taken from
    // there too.
    QVERIFY2(errors[0].contains(QLatin1String(typeid(std::out_of_range).name()) + QStringLiteral(": inner cause")),
             qPrintable(errors[0]));
#else
    // The object thrown has a library type derived from runtime_error, yet the trace must still
    // put this name right before the message.
    QVERIFY2(errors[0].contains(QStringLiteral("runtime_error: outer failure")), qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(QStringLiteral("std::out_of_range: inner cause")), qPrintable(errors[0]));
#endif
}

// A profile folder named outside the ANSI code page: the log must land in that very folder, not
// in one spelled from the name's UTF-8 bytes ("JosÃ©"), and the start must not fail.
void TestLogger::log_file_lands_under_a_non_ascii_profile() {
    test::TestSandbox sandbox;
    // The accent exists in some ANSI code pages, the emoji in none of the legacy ones, so a detour
    // through such a page cannot keep the name.
    const QString profile = sandbox.make_dir(QStringLiteral("Jos\u00e9 \U0001F4C4"));
#ifdef Q_OS_WIN
    const test::EnvText env("LOCALAPPDATA", profile);
#else
    const test::EnvText env("XDG_STATE_HOME", profile);
#endif
    // The slash is part of the comparison, so a folder whose name merely begins like the profile
    // does not pass.
    QVERIFY2(get_log_dir().startsWith(profile + QLatin1Char('/')), qPrintable(get_log_dir()));
    setup_logger();
    app_logger().info("written under the profile");

    QFile file(QDir(get_log_dir()).filePath(log_file_name()));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral(" - written under the profile")));
    // The first folder below the profile: for ".../Ordivane/logs" the rest after the profile is
    // "Ordivane/logs" and section 0 is "Ordivane".
    const QString first_folder = get_log_dir().mid(profile.size() + 1).section(QLatin1Char('/'), 0, 0);
    // A second folder spelled from the wrong bytes would also contain "Jos" and show up in this
    // list.
    QCOMPARE(QDir(sandbox.root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(QStringLiteral("Jos")),
             QStringList{QStringLiteral("Jos\u00e9 \U0001F4C4")});
    // Nothing but the log's own top folder may appear in the profile.
    QCOMPARE(QDir(profile).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{first_folder});
}

// The logger needs no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
