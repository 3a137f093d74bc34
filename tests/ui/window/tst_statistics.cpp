// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/clock.h"
#include "app/core/database/database.h"
#include "app/core/rules_engine/rules_engine.h"
#include "tests/ui/window/settings_fixture.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace ordivane;
using test::SettingsFixture;

namespace {

// The run counters before anything is processed. It is also the expected text after a batch in
// which all files were too large.
const QString INITIAL_COUNTERS = QStringLiteral("Files Processed: 0\nDuplicates Found: 0\nErrors: 0");

// Needs a header item in each column, since horizontalHeaderItem() returns null where none was
// set.
QStringList headers(const QTableWidget* table) {
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c) {
        out.append(table->horizontalHeaderItem(c)->text());
    }
    return out;
}

// Each row as "cell | cell | ...".
QStringList rows_of(const QTableWidget* table) {
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem* item = table->item(r, c);
            cells.append(item ? item->text() : QStringLiteral("<none>"));
        }
        out.append(cells.join(QStringLiteral(" | ")));
    }
    return out;
}

// Two decimals of 1048576 bytes: 1572864 gives "1.50 MB", while 4096 gives "0.00 MB", so small
// files do not show in the size column.
QString megabytes(qint64 bytes) {
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / 1048576.0, 0, 'f', 2);
}

// The category summary as the table should show it, read through a store connection of the test's own.
QStringList expected_categories() {
    QStringList out;
    // Opened const for reading the same file as the window. No range is passed, so the comparison
    // suits a test whose rows are all recent.
    const Database store(get_default_db_path());
    for (const CategorySummaryRow& row : store.get_category_summary()) {
        out.append(
            QStringLiteral("%1 | %2 | %3").arg(row.category).arg(row.total_files).arg(megabytes(row.total_size)));
    }
    return out;
}

// A rule that sends "*.bad" files out of the organized folder: the organizer refuses the move
// with an unexpected failure, which is what the error counter counts.
void add_failing_rule(const test::TestSandbox&) {
    // This engine is gone when the function returns, so the window can know the rule only from
    // what add_rule() has stored. The unused parameter gives the function the form SettingsFixture
    // calls.
    RulesEngine rules;
    rules.add_rule(
        Rule(900, QStringLiteral("escape"), QStringLiteral("*.bad"), QStringLiteral("../outside"), {}, 1000));
}

} // namespace

// The tests prepare the store through the callback given to SettingsFixture, then drive the
// window's own methods and widgets. They check settled() before reading the tables, because a
// refresh may not be complete when the call that began it returns.
class TestStatistics final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tables_fill_from_the_store_at_open_data();
    void tables_fill_from_the_store_at_open();
    void range_filters_the_tables();
    void empty_store_says_so();
    void tables_after_a_run_data();
    void tables_after_a_run();
    void per_second_refresh_leaves_the_store_alone();
    void header_mode_follows_the_radio_buttons();
};

// Both rows expect the same tables: switching the charts off must not stop the tables or their
// timers.
void TestStatistics::tables_fill_from_the_store_at_open_data() {
    QTest::addColumn<bool>("charts");
    QTest::newRow("with Visual Analytics") << true;
    QTest::newRow("with Visual Analytics off") << false;
}

void TestStatistics::tables_fill_from_the_store_at_open() {
    QFETCH(bool, charts);
    SettingsFixture s([charts](const test::TestSandbox& sandbox) {
        // History from earlier runs: shown as the window opens, before any Start.
        Database store(get_default_db_path());
        // The arguments after the size are duplicates and errors. These three calls give 3 + 1 = 4
        // files and 1 error, hence a success rate of 4 / (4 + 1) = 80.0%.
        store.update_statistics(QStringLiteral("Documents"), 3, 4096);
        store.update_statistics(QStringLiteral("Images"), 1, 100);
        store.update_statistics(QStringLiteral("Errors"), 0, 0, 0, 1);
        store.log_operation(QStringLiteral("a.txt"), sandbox.path(QStringLiteral("w/a.txt")),
                            sandbox.path(QStringLiteral("o/Documents/a.txt")), QStringLiteral("Documents"),
                            QStringLiteral("organize"), 10);
        // Written inside the callback so that the setting is in place before the window reads it.
        if (!charts) {
            sandbox.write_file(QStringLiteral("work/config.json"), "{\"visual_analytics\": false}");
        }
    });
    // Taken after the window was built, so the recorded operation cannot be later than this.
    const QDateTime opened = QDateTime::currentDateTime();
    QVERIFY(s.settled());
    auto* stats = s.child<QTableWidget>("stats_table");
    auto* categories = s.child<QTableWidget>("category_table");
    QCOMPARE(headers(stats), (QStringList{QStringLiteral("Metric"), QStringLiteral("Value")}));
    QCOMPARE(headers(categories),
             (QStringList{QStringLiteral("Category"), QStringLiteral("Count"), QStringLiteral("Size")}));
    QVERIFY(stats->horizontalHeader()->stretchLastSection());
    QVERIFY(categories->horizontalHeader()->stretchLastSection());
    QVERIFY(stats->alternatingRowColors());
    // The chart widget exists only when the setting is on, whereas both timers below are required
    // either way.
    QCOMPARE(s.window().findChild<QWidget*>(QStringLiteral("visual_analytics")) != nullptr, charts);
    auto* timer = s.window().findChild<QTimer*>(QStringLiteral("stats_timer"));
    auto* analytics = s.window().findChild<QTimer*>(QStringLiteral("analytics_timer"));
    QVERIFY(timer && analytics);
    QCOMPARE(timer->interval(), 1000);
    QCOMPARE(analytics->interval(), 5000);
    QVERIFY(timer->isActive() && analytics->isActive());
    QVERIFY(!timer->isSingleShot() && !analytics->isSingleShot());

    const QStringList rows = rows_of(stats);
    // Row 4, the database size, is left out because it depends on the file. value(5) gives an
    // empty string if the row is missing, so the match fails instead of reading out of range.
    QCOMPARE(rows.mid(0, 4), (QStringList{"Total Files Processed | 4", "Duplicates Detected | 0",
                                          "Errors Encountered | 1", "Success Rate | 80.0%"}));
    // The first recorded operation, not the time of the refresh.
    const QRegularExpressionMatch since =
        QRegularExpression(QStringLiteral("^Active Since \\| (\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2})$"))
            .match(rows.value(5));
    QVERIFY2(since.hasMatch(), qPrintable(rows.value(5)));
    const QDateTime shown = QDateTime::fromString(since.captured(1), QStringLiteral("yyyy-MM-dd HH:mm"));
    // The table shows whole minutes, so the time can lie up to a minute before the real one; ten
    // minutes leave room for a slow machine.
    QVERIFY2(shown.secsTo(opened) >= 0 && shown.secsTo(opened) <= 600, qPrintable(since.captured(1)));
    // The largest count comes first: 3, 1, 0.
    QCOMPARE(rows_of(categories),
             (QStringList{"Documents | 3 | 0.00 MB", "Images | 1 | 0.00 MB", "Errors | 0 | 0.00 MB"}));
    // isHidden() tells whether the widget itself was hidden; isVisible() would also depend on its
    // parents being shown.
    QVERIFY(s.child<QLabel>("tables_empty_label")->isHidden());
    QVERIFY(!categories->isHidden());
    // The run counters stay as they are until a run starts.
    QCOMPARE(s.child<QLabel>("stats_label")->text(), INITIAL_COUNTERS);
    QCOMPARE(s.child<QLabel>("quick_stats")->text(), QStringLiteral("Files: 0 | Active: No"));
}

void TestStatistics::range_filters_the_tables() {
    SettingsFixture s([](const test::TestSandbox&) {
        Database store(get_default_db_path());
        store.update_statistics(QStringLiteral("Documents"), 5, 1048576);
        // 40 days lie outside the default 30-day range and inside the 90-day one. The clock is
        // declared before the store that uses it, so it outlives that store.
        const FixedClock long_ago(std::chrono::system_clock::now() - std::chrono::hours(24 * 40));
        Database past(get_default_db_path(), long_ago);
        // The last argument records 2 duplicates, which appear only once the range takes in this
        // older entry.
        past.update_statistics(QStringLiteral("Images"), 7, 2097152, 2);
    });
    QVERIFY(s.settled());
    auto* range = s.child<QComboBox>("tables_time_range");
    QCOMPARE(range->currentText(), QStringLiteral("Last 30 Days"));
    QCOMPARE(rows_of(s.child<QTableWidget>("category_table")), QStringList{"Documents | 5 | 1.00 MB"});
    QCOMPARE(rows_of(s.child<QTableWidget>("stats_table")).value(0), QStringLiteral("Total Files Processed | 5"));

    range->setCurrentIndex(range->findText(QStringLiteral("Last 90 Days")));
    QVERIFY(s.settled());
    QCOMPARE(rows_of(s.child<QTableWidget>("category_table")),
             (QStringList{"Images | 7 | 2.00 MB", "Documents | 5 | 1.00 MB"}));
    // Both entries are now in range: 5 + 7 = 12 files, and the duplicates come from the older one
    // alone.
    QCOMPARE(rows_of(s.child<QTableWidget>("stats_table")).mid(0, 2),
             (QStringList{"Total Files Processed | 12", "Duplicates Detected | 2"}));
    // The charts follow the same range.
    auto* charts = s.window().findChild<QWidget*>(QStringLiteral("visual_analytics"));
    QVERIFY(charts);
    QCOMPARE(charts->findChild<QComboBox*>()->currentText(), QStringLiteral("Last 90 Days"));
    // The link must work in the other direction too: index 0 of the charts' box is "Last 24
    // Hours", and the tables' box and rows have to follow.
    charts->findChild<QComboBox*>()->setCurrentIndex(0);
    QVERIFY(s.settled());
    QCOMPARE(range->currentText(), QStringLiteral("Last 24 Hours"));
    QCOMPARE(rows_of(s.child<QTableWidget>("category_table")), QStringList{"Documents | 5 | 1.00 MB"});
}

void TestStatistics::empty_store_says_so() {
    SettingsFixture s;
    QVERIFY(s.settled());
    QCOMPARE(s.child<QTableWidget>("category_table")->rowCount(), 0);
    auto* empty = s.child<QLabel>("tables_empty_label");
    QCOMPARE(empty->text(), QStringLiteral("No files organized yet"));
    QVERIFY(!empty->isHidden());
    QVERIFY(s.child<QTableWidget>("category_table")->isHidden());
    const QStringList rows = rows_of(s.child<QTableWidget>("stats_table"));
    QCOMPARE(rows.value(0), QStringLiteral("Total Files Processed | 0"));
    // With no operation recorded there is no date to show, so the row repeats the text of the
    // empty label.
    QCOMPARE(rows.value(5), QStringLiteral("Active Since | No files organized yet"));
}

void TestStatistics::tables_after_a_run_data() {
    QTest::addColumn<int>("distinct");  // files moved to their category
    QTest::addColumn<int>("repeats");   // copies of the first one, moved to Duplicates
    QTest::addColumn<int>("failing");   // files whose move fails
    QTest::addColumn<int>("too_large"); // files of 1.5 MB with a 1 MB limit
    QTest::addColumn<QStringList>("first_rows");
    QTest::addColumn<QString>("counters");

    // A copy moved to Duplicates counts as processed: 7 + 1 = 8 files, and 8 / (8 + 2) = 80.0%.
    QTest::newRow("8 moved, 2 failed") << 7 << 1 << 2 << 0
                                       << QStringList{"Total Files Processed | 8", "Duplicates Detected | 1",
                                                      "Errors Encountered | 2", "Success Rate | 80.0%"}
                                       << "Files Processed: 8\nDuplicates Found: 1\nErrors: 2";
    // Files over the limit count neither as processed nor as errors. The rate would be 0 / 0, and
    // the table must show 0.0%.
    QTest::newRow("every file too large") << 0 << 0 << 0 << 2
                                          << QStringList{"Total Files Processed | 0", "Duplicates Detected | 0",
                                                         "Errors Encountered | 0", "Success Rate | 0.0%"}
                                          << INITIAL_COUNTERS;
    // The file over the limit stays out of the rate: 2 / (2 + 1) = 66.7%.
    QTest::newRow("two thirds") << 2 << 0 << 1 << 1
                                << QStringList{"Total Files Processed | 2", "Duplicates Detected | 0",
                                               "Errors Encountered | 1", "Success Rate | 66.7%"}
                                << "Files Processed: 2\nDuplicates Found: 0\nErrors: 1";
}

void TestStatistics::tables_after_a_run() {
    QFETCH(int, distinct);
    QFETCH(int, repeats);
    QFETCH(int, failing);
    QFETCH(int, too_large);
    QFETCH(QStringList, first_rows);
    QFETCH(QString, counters);
    // The rule is added for all data rows; it matches only "*.bad", so it changes nothing where no
    // file is meant to fail.
    SettingsFixture s(add_failing_rule);
    // The number makes each content different, so none of these files is taken for a duplicate.
    for (int i = 0; i < distinct; ++i) {
        s.sandbox().write_file(QStringLiteral("watch/note%1.txt").arg(i),
                               QByteArray("note number ") + QByteArray::number(i));
    }
    for (int i = 0; i < repeats; ++i) {
        // The same 13 bytes as note0.txt, so repeats above zero need at least one distinct file.
        s.sandbox().write_file(QStringLiteral("watch/copy%1.txt").arg(i), "note number 0");
    }
    for (int i = 0; i < failing; ++i) {
        s.sandbox().write_file(QStringLiteral("watch/broken%1.bad").arg(i),
                               QByteArray("broken ") + QByteArray::number(i));
    }
    for (int i = 0; i < too_large; ++i) {
        // 1572864 bytes are 1.5 MB. The fill letter changes from file to file, so the large files
        // are not copies of each other.
        s.sandbox().write_file(QStringLiteral("watch/huge%1.bin").arg(i), QByteArray(1572864, char('a' + i)));
    }
    if (too_large > 0) {
        s.child<QSpinBox>("max_size_spin")->setValue(1);
    }

    s.begin_batch(s.sandbox().path(QStringLiteral("watch")));
    QTRY_VERIFY_WITH_TIMEOUT(s.batch_done(), 20000);

    auto* quick = s.child<QLabel>("quick_stats");
    // The end of the batch leaves its own text in the header; it has to be read before
    // update_stats() below replaces it.
    QCOMPARE(quick->text(), QStringLiteral("Active: No | Last: Batch completed"));
    s.window().update_stats();
    QCOMPARE(quick->text(), QStringLiteral("Files: %1 | Active: No | Mode: Batch").arg(distinct + repeats));
    QCOMPARE(s.child<QLabel>("stats_label")->text(), counters);

    QPushButton* refresh = s.f->button(QStringLiteral("🔄 Refresh Statistics"));
    refresh->click();
    QVERIFY(s.settled());
    // The data the store takes: the file and the rows still in its write-ahead log.
    const qint64 db_size =
        QFileInfo(get_default_db_path()).size() + QFileInfo(get_default_db_path() + QStringLiteral("-wal")).size();
    const QDateTime now = QDateTime::currentDateTime();

    const QStringList rows = rows_of(s.child<QTableWidget>("stats_table"));
    // Checked before the rows are indexed, since rows[4] and rows[5] would be out of range in a
    // shorter list.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.mid(0, 4), first_rows);
    // Both files were measured after settled(), when the refresh was over. A missing write-ahead
    // log has size 0 and adds nothing.
    QCOMPARE(rows[4], QStringLiteral("Database Size | ") + megabytes(db_size));
    const QRegularExpressionMatch since =
        QRegularExpression(QStringLiteral("^Active Since \\| (\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2})$")).match(rows[5]);
    // A date is expected even where all files were too large, so a run that moves nothing must
    // still leave an operation in the store.
    QVERIFY2(since.hasMatch(), qPrintable(rows[5]));
    const QDateTime shown = QDateTime::fromString(since.captured(1), QStringLiteral("yyyy-MM-dd HH:mm"));
    // The batch's first operation, a moment ago.
    QVERIFY2(qAbs(shown.secsTo(now)) <= 600, qPrintable(since.captured(1)));

    const QStringList categories = rows_of(s.child<QTableWidget>("category_table"));
    // Compares the table with the store itself; the sum below then checks the store against the
    // files written, in case both are wrong in the same way.
    QCOMPARE(categories, expected_categories());
    int counted = 0;
    for (const QString& row : categories) {
        // Field 1 is the count: "Duplicates | 1 | 0.00 MB" gives 1.
        counted += row.section(QStringLiteral(" | "), 1, 1).toInt();
    }
    QCOMPARE(counted, distinct + repeats);
    // The "Errors" pseudo-category counts no files and no size.
    QCOMPARE(categories.filter(QRegularExpression(QStringLiteral("^Errors "))),
             failing > 0 ? QStringList{QStringLiteral("Errors | 0 | 0.00 MB")} : QStringList{});
    // "note number 0" is 13 bytes long, so one copy comes to 0.00 MB.
    if (repeats > 0) {
        QVERIFY(categories.contains(QStringLiteral("Duplicates | %1 | %2").arg(repeats).arg(megabytes(13 * repeats))));
    }
    // Cells are overwritten at every refresh, so they are not offered for editing.
    const QTableWidgetItem* cell = s.child<QTableWidget>("stats_table")->item(0, 1);
    QVERIFY(!(cell->flags() & Qt::ItemIsEditable));
}

void TestStatistics::per_second_refresh_leaves_the_store_alone() {
    SettingsFixture s(add_failing_rule);
    // One file that moves and one that fails give the table two rows, its category and "Errors",
    // so the later change to no rows can be seen.
    s.sandbox().write_file(QStringLiteral("watch/a.txt"), "alpha");
    s.sandbox().write_file(QStringLiteral("watch/b.bad"), "beta");
    s.begin_batch(s.sandbox().path(QStringLiteral("watch")));
    QTRY_VERIFY_WITH_TIMEOUT(s.batch_done(), 20000);
    s.window().update_analytics();
    QVERIFY(s.settled());
    QCOMPARE(s.child<QTableWidget>("category_table")->rowCount(), 2);

    // From here on every store query fails and says so in the log; the file size still reads.
    const QString db = get_default_db_path();
    // The log has to go as well as the main file: SQLite reads newer pages from it, so valid data
    // could still be found there. Removal also fails when the file does not exist, which the
    // exists() check below sorts out.
    if (!QFile::remove(db + QStringLiteral("-wal"))) {
        // Windows keeps a file the store holds open from being removed; emptied, it adds nothing.
        QFile wal(db + QStringLiteral("-wal"));
        if (wal.exists()) {
            QVERIFY(wal.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
    }
    QFile::remove(db + QStringLiteral("-shm"));
    {
        QFile file(db);
        // Overwritten in place rather than replaced, so a connection that is already open meets
        // the damaged content too. The enclosing block closes the file, and so writes it out,
        // before the next query.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // No valid SQLite header, and a size of exactly 3 MB for the check of the size row.
        file.write(QByteArray(3 * 1048576, 'x'));
    }
    // Drops what the batch and the preparation logged, so the lines found below come from the
    // refreshes alone.
    s.log().clear();

    // A store query would now leave an error line, so an empty log after three refreshes shows
    // that none was made. The counters must therefore come from the run itself.
    for (int i = 0; i < 3; ++i) {
        s.window().update_stats();
    }
    QCOMPARE(s.log().lines(), QStringList{});
    QCOMPARE(s.child<QLabel>("stats_label")->text(),
             QStringLiteral("Files Processed: 1\nDuplicates Found: 0\nErrors: 1"));

    s.window().update_analytics();
    QVERIFY(s.settled());

    // The two store queries failed (the store logs each failed query as a "Database error"
    // line and the query's own line): the tables show an empty range; nothing else was asked.
    const QStringList errors = s.log().messages_at(QStringLiteral("ERROR"));
    // Two queries in this order: first activity, then statistics. The filter leaves out the
    // "Database error" lines, which are counted separately.
    QCOMPARE(errors.filter(QRegularExpression(QStringLiteral("^Failed to "))),
             (QStringList{QStringLiteral("Failed to get first activity: file is not a database"),
                          QStringLiteral("Failed to get statistics: file is not a database")}));
    QCOMPARE(errors.filter(QRegularExpression(QStringLiteral("^Database error: "))).size(), 2);
    // The two rows from before are gone: a failed query empties the table and does not leave old
    // figures standing.
    QCOMPARE(s.child<QTableWidget>("category_table")->rowCount(), 0);
    const QStringList rows = rows_of(s.child<QTableWidget>("stats_table"));
    QCOMPARE(rows.value(0), QStringLiteral("Total Files Processed | 0"));
    QCOMPARE(rows.value(3), QStringLiteral("Success Rate | 0.0%"));
    // This row is still right because it comes from the size of the file and not from a query.
    QCOMPARE(rows.value(4), QStringLiteral("Database Size | 3.00 MB"));
    QVERIFY(!s.log().contains(QStringLiteral("Failed to update analytics")));
}

void TestStatistics::header_mode_follows_the_radio_buttons() {
    SettingsFixture s;
    s.child<QLineEdit>("folder_input")->setText(s.sandbox().make_dir(QStringLiteral("watch")));
    s.child<QRadioButton>("continuous_mode")->setChecked(true);
    s.window().start_monitoring();
    auto* quick = s.child<QLabel>("quick_stats");
    // Polled because the header may take a moment to show the started run.
    QTRY_COMPARE_WITH_TIMEOUT(quick->text(), QStringLiteral("Files: 0 | Active: Yes | Mode: Continuous"), 10000);

    // The run keeps its mode; the header shows what the buttons say at each tick.
    s.child<QRadioButton>("batch_mode")->setChecked(true);
    s.window().update_stats();
    // Still active although the button has changed: switching the mode does not stop the run.
    QCOMPARE(quick->text(), QStringLiteral("Files: 0 | Active: Yes | Mode: Batch"));

    s.window().stop_monitoring();
    s.window().update_stats();
    QCOMPARE(quick->text(), QStringLiteral("Files: 0 | Active: No | Mode: Batch"));
    // The watched folder was empty, so starting and stopping leaves the counters at zero.
    QCOMPARE(s.child<QLabel>("stats_label")->text(), INITIAL_COUNTERS);
}

// The window and its widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
