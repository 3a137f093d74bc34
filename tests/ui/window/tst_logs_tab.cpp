// SPDX-License-Identifier: LicenseRef-Proprietary
// The Logs tab keeps the newest lines of a long session and says where the older ones are.

#include "app/core/common/logger.h"
#include "app/ui/window/logs_tab.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QPushButton>
#include <QtTest>

using namespace ordivane;
using ordivane::ui::LogsTab;

class TestLogsTab final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void short_session_keeps_every_line();
    void long_session_keeps_the_newest_lines();
};

void TestLogsTab::short_session_keeps_every_line() {
    test::TestSandbox sandbox;
    LogsTab tab;
    for (int i = 1; i <= 3; ++i) {
        tab.append_line(QStringLiteral("line %1").arg(i));
    }
    QCOMPARE(tab.text(), QStringLiteral("line 1\nline 2\nline 3"));
}

void TestLogsTab::long_session_keeps_the_newest_lines() {
    test::TestSandbox sandbox;
    LogsTab tab;
    const int total = LogsTab::LOG_VIEW_LIMIT + 25;
    for (int i = 1; i <= total; ++i) {
        tab.append_line(QStringLiteral("line %1").arg(i));
    }

    const QStringList lines = tab.text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), LogsTab::LOG_VIEW_LIMIT + 1);
    QCOMPARE(lines.first(), LogsTab::older_lines_note());
    QVERIFY2(lines.first().contains(QStringLiteral("log file")), qPrintable(lines.first()));
    QVERIFY2(lines.first().endsWith(QDir(get_log_dir()).filePath(log_file_name())), qPrintable(lines.first()));
    QCOMPARE(lines.at(1), QStringLiteral("line 26"));
    QCOMPARE(lines.last(), QStringLiteral("line %1").arg(total));
    QCOMPARE(tab.text().count(LogsTab::older_lines_note()), 1);

    // Clear Logs empties the view, the note with it; a short session after it shows no note.
    auto* clear = tab.findChild<QPushButton*>(QStringLiteral("clear_logs_btn"));
    QVERIFY(clear);
    clear->click();
    QCOMPARE(tab.text(), QString());
    tab.append_line(QStringLiteral("after clearing"));
    QCOMPARE(tab.text(), QStringLiteral("after clearing"));
}

QTEST_MAIN(TestLogsTab)
#include "tst_logs_tab.moc"
