// SPDX-License-Identifier: LicenseRef-Proprietary
// What the window does about other processes' moves: a run killed in the middle of a move is
// resolved when the window starts, before the history is shown, and a file another process's
// undo put back into the watch folder is left there while the window watches.

#include "tests/support/read_all.h"
#include "tests/ui/window/run_helpers.h"

#include <QProcess>

using namespace ordivane;

namespace {

constexpr int TRY_MS = 60000;

QString query(const QString& db_path, const char* sql) {
    SQLite::Database db(QFile::encodeName(db_path).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement statement(db, sql);
    QStringList rows;
    while (statement.executeStep()) {
        QStringList columns;
        for (int c = 0; c < statement.getColumnCount(); ++c) {
            columns << QString::fromStdString(statement.getColumn(c).getString());
        }
        rows << columns.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace

class TestWindowDurability : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void start_resolves_a_move_cut_short_data();
    void start_resolves_a_move_cut_short();
    void watch_leaves_a_file_another_process_restored();
};

void TestWindowDurability::start_resolves_a_move_cut_short_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("arrived");
    // Before the rename the file is still where it was: nothing happened, nothing is recorded.
    QTest::newRow("intent recorded") << "intent_recorded" << false;
    // After it the file is filed: the history gets the move the killed run could not record.
    QTest::newRow("moved, not recorded") << "moved" << true;
}

// A real organizing process killed at a step of its move, then the window started on its store:
// the history the window shows matches the disk, and no move is left open.
void TestWindowDurability::start_resolves_a_move_cut_short() {
    QFETCH(QString, step);
    QFETCH(bool, arrived);
    QString source;
    QString filed;
    QString db_path;
    test::RunFixture r(false, [&](const test::TestSandbox& box) {
        const QString watch = box.make_dir(QStringLiteral("inbox"));
        const QString organized = box.make_dir(QStringLiteral("inbox/Organized"));
        source = box.write_file(QStringLiteral("inbox/report.txt"), "quarterly report");
        filed = organized + QStringLiteral("/Documents/report.txt");
        db_path = box.store_path();
        QVERIFY(QDir().mkpath(QFileInfo(db_path).path()));
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ORDIVANE_TEST_EXIT_AT"), step);
        helper.setProcessEnvironment(environment);
        helper.start(QCoreApplication::applicationDirPath() + QStringLiteral("/organize_helper"),
                     {db_path, watch, organized, source});
        QVERIFY(helper.waitForFinished(TRY_MS));
        QCOMPARE(helper.exitCode(), 3); // it died at the step, not at the end
        QCOMPARE(query(db_path, "SELECT COUNT(*) FROM move_intents"), QStringLiteral("1"));
    });
    QCOMPARE(r.db_path(), db_path);
    QCOMPARE(query(db_path, "SELECT COUNT(*) FROM move_intents"), QStringLiteral("0"));
    const QString rows = query(db_path, "SELECT filename, destination_path, success FROM file_operations");
    if (arrived) {
        QCOMPARE(rows, QStringLiteral("report.txt|%1|1").arg(filed));
        QCOMPARE(test::read_all(filed), QByteArray("quarterly report"));
        QVERIFY(!QFileInfo::exists(source));
    } else {
        QCOMPARE(rows, QString());
        QCOMPARE(test::read_all(source), QByteArray("quarterly report"));
        QVERIFY(!QFileInfo::exists(filed));
    }
}

// The window watches; `ordivane-cli undo` in another process puts a filed file back into the
// watch folder. The window leaves it there until it changes, then takes it again.
void TestWindowDurability::watch_leaves_a_file_another_process_restored() {
    test::RunFixture r;
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    r.choose_folders(watch);
    r.choose_continuous();
    r.start();
    QTRY_VERIFY_WITH_TIMEOUT(r.log().contains(QStringLiteral("Started monitoring")), TRY_MS);

    const QString original = test::drop_file(r.sandbox(), watch, QStringLiteral("contract.txt"), "signed contract");
    const QString filed = watch + QStringLiteral("/Organized/Documents/contract.txt");
    QTRY_VERIFY_WITH_TIMEOUT(r.feed().first().startsWith(QStringLiteral("✅ contract.txt")), TRY_MS);
    const QString id =
        query(r.db_path(), "SELECT id FROM file_operations WHERE success = 1 AND operation_type = 'organize'");
    QVERIFY(!id.isEmpty());

    QProcess undo;
    undo.start(QStringLiteral(ORDIVANE_CLI_PATH), {QStringLiteral("undo"), id});
    QVERIFY(undo.waitForFinished(TRY_MS));
    QVERIFY2(undo.exitCode() == 0, undo.readAllStandardError().constData());
    QCOMPARE(test::read_all(original), QByteArray("signed contract"));
    QTRY_VERIFY_WITH_TIMEOUT(r.log().contains(QStringLiteral("Leaving %1 where an undo put it").arg(original)), TRY_MS);
    QCOMPARE(test::read_all(original), QByteArray("signed contract"));
    QVERIFY(!QFileInfo::exists(filed));

    // Changed by the user: an ordinary file again, which the watch takes.
    {
        QFile file(original);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write(", countersigned") > 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(filed), TRY_MS);
    QCOMPARE(test::read_all(filed), QByteArray("signed contract, countersigned"));
    r.stop_button()->click();
}

QTEST_MAIN(TestWindowDurability)
#include "tst_window_durability.moc"
