// SPDX-License-Identifier: LicenseRef-Proprietary
// The store's queries, undo marks, maintenance and export, and its use from several threads,
// against real database files in temporary folders.
#include "app/core/common/timestamps.h"
#include "app/core/database/database.h"
#include "tests/support/log_capture.h"
#include "tests/support/read_all.h"
#include "tests/support/test_sandbox.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace ordivane;
using namespace std::chrono_literals;

namespace {

// The date is counted in UTC from the system clock, so it fits stores built without a FixedClock.
// The ISO form (year, month, day) sorts as text in date order, and a time such as T00:00:00 can be
// appended to make a timestamp.
QString utc_date(int days_ago) {
    return QDateTime::currentDateTimeUtc().date().addDays(-days_ago).toString(Qt::ISODate);
}

// Runs SQL over a second connection, past the store's own methods, so tests can plant rows with
// dates of their choosing. The open mode has no create flag: a missing file throws instead of
// becoming a new empty one. The connection closes on return and so holds no lock against the
// store's next call.
void exec(const QString& db_path, const std::string& sql) {
    SQLite::Database raw(db_path.toStdString(), SQLite::OPEN_READWRITE);
    raw.exec(sql);
}

// Keeps the order of the rows, so comparing the result with a list checks the sorting as well as
// the content.
QStringList filenames(const QList<OperationRow>& rows) {
    QStringList names;
    for (const OperationRow& row : rows)
        names << row.filename;
    return names;
}

QList<qint64> ids(const QList<OperationRow>& rows) {
    QList<qint64> list;
    for (const OperationRow& row : rows)
        list << row.id;
    return list;
}

// A failed operation gets an empty destination and category plus the error "boom"; a successful
// one gets "/o/<name>", "Documents" and no error. Both have size 10 and no hash. Returns the new
// row's id, or -1 when the store cannot write, which the broken-file test relies on.
qint64 organize(Database& db, const QString& name, bool success = true) {
    return db.log_operation(name, QStringLiteral("/w/") + name, success ? QStringLiteral("/o/") + name : QString(),
                            success ? QStringLiteral("Documents") : QString(), QStringLiteral("organize"), 10,
                            std::nullopt, success,
                            success ? std::nullopt : std::optional<QString>(QStringLiteral("boom")));
}

// Only the first line of a message has to match, and it has to match whole; further lines may
// follow it. A message without a line break is compared in full.
bool has_error(const test::LogCapture& log, const QString& first_line) {
    for (const QString& message : log.messages_at(QStringLiteral("ERROR")))
        if (message.section(QLatin1Char('\n'), 0, 0) == first_line)
            return true;
    return false;
}

// The current time cut to whole seconds, so tests add exact offsets to it, and one that wants a
// fraction adds it itself, as the export test does with 250 ms.
TimePoint fixed_start() {
    return TimePoint(std::chrono::seconds(QDateTime::currentSecsSinceEpoch()));
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus `_data`, if there is one. Each test builds its own sandbox and store file, so ids start at
// 1 and no test depends on what another left behind.
class TestDatabaseQueries final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void history_pages_newest_first();
    void undo_marks_leave_history_alone();
    void search_matches_with_like_data();
    void search_matches_with_like();
    void statistics_window_starts_at_utc_cutoff_data();
    void statistics_window_starts_at_utc_cutoff();
    void category_summary_orders_by_files();
    void first_activity_is_the_oldest_record();
    void recent_sessions_newest_first();
    void clear_old_data_keeps_the_cutoff_day();
    void export_document_layout();
    void export_to_missing_folder_fails();
    void vacuum_keeps_the_rows();
    void broken_file_gives_neutral_answers_data();
    void broken_file_gives_neutral_answers();
    void concurrent_writer_and_reader_threads();
};

// Logs 120 operations one second apart. The default page holds 100 rows, ids 120 down to 21, and
// an offset of 100 gives the remaining ids 20 down to 1.
void TestDatabaseQueries::history_pages_newest_first() {
    test::TestSandbox sandbox;
    const TimePoint start = fixed_start();
    FixedClock clock(start);
    Database db(sandbox.path(QStringLiteral("store.db")), clock);
    for (int i = 1; i <= 120; ++i) {
        // Every seventh operation fails (7, 14, ... 119), which shows that the history lists
        // failures among the successes.
        organize(db, QStringLiteral("f%1.txt").arg(i), i % 7 != 0);
        // Moving the clock after each row keeps timestamps distinct, so the newest-first order is
        // unambiguous.
        clock.advance(1s);
    }
    const QList<OperationRow> first = db.get_operation_history();
    QCOMPARE(first.size(), 100);
    QCOMPARE(first.first().id, 120);
    QCOMPARE(first.last().id, 21);
    const QList<OperationRow> rest = db.get_operation_history(100, 100);
    QCOMPARE(rest.size(), 20);
    QCOMPARE(rest.first().id, 20);
    QCOMPARE(rest.last().id, 1);
    // Skipping 118 of 120 rows leaves two, so a page may be shorter than its limit.
    QCOMPARE(db.get_operation_history(5, 118).size(), 2);

    // Fields not set here keep their defaults, and the comparison below covers the whole row. This
    // pins what a failed operation looks like when read back: no destination, category or hash.
    OperationRow expected;
    expected.id = 7;
    // Row 1 is logged at the start and each later one a second after, so row 7 carries start + 6
    // s.
    expected.timestamp = iso_timestamp(start + 6s);
    expected.filename = QStringLiteral("f7.txt");
    expected.original_path = QStringLiteral("/w/f7.txt");
    expected.operation_type = QStringLiteral("organize");
    expected.file_size = 10;
    expected.success = false;
    expected.error_message = QStringLiteral("boom");
    // Failed rows keep this flag too. It does not by itself mean that a row is offered for undo;
    // the list of undoable operations also leaves failures out.
    expected.can_undo = true;
    // The second page begins at id 20, so index 13 is id 20 - 13 = 7.
    QCOMPARE(rest.at(13), expected);
}

// The two answers are independent: the earliest operation and the earliest statistics date may lie
// on different days, and here they do.
void TestDatabaseQueries::first_activity_is_the_oldest_record() {
    test::TestSandbox sandbox;
    FixedClock clock(fixed_start());
    Database db(sandbox.path(QStringLiteral("store.db")), clock);
    // A store without records answers with a default-constructed value, not an error.
    QCOMPARE(db.get_first_activity(), FirstActivity{});
    organize(db, QStringLiteral("a.txt"));
    const QString first = iso_timestamp(clock.now());
    clock.advance(3 * 24h);
    organize(db, QStringLiteral("b.txt"));
    db.update_statistics(QStringLiteral("Images"), 1);
    // Three days forward and ten back puts the clock seven days before the start. The Music row is
    // thus written last but has the oldest date, so the answer must come from the smallest date
    // and not from the first row inserted.
    clock.advance(-10 * 24h);
    db.update_statistics(QStringLiteral("Music"), 1);
    const FirstActivity activity = db.get_first_activity();
    QCOMPARE(activity.first_operation, first);
    QCOMPARE(activity.first_statistics_date, iso_date(clock.now()));
}

// Four operations, one of them failed and one a duplicate, are followed through an undo. The
// undone one must leave the undoable list yet stay in history and search.
void TestDatabaseQueries::undo_marks_leave_history_alone() {
    test::TestSandbox sandbox;
    test::LogCapture log;
    FixedClock clock(fixed_start());
    Database db(sandbox.path(QStringLiteral("store.db")), clock);
    const qint64 moved = organize(db, QStringLiteral("a.txt"));
    clock.advance(1s);
    const qint64 failed = organize(db, QStringLiteral("b.txt"), false);
    clock.advance(1s);
    // A duplicate that was moved away is as undoable as an organized file; the operation type does
    // not matter here.
    const qint64 repeat =
        db.log_operation(QStringLiteral("c.txt"), "/w/c.txt", "/w/Duplicates/c.txt", "Duplicates", "duplicate");
    clock.advance(1s);
    const qint64 undone = organize(db, QStringLiteral("d.txt"));

    // Newest first, with the failed operation left out.
    QCOMPARE(ids(db.get_undoable_operations()), (QList<qint64>{undone, repeat, moved}));
    MoveIntent back;
    back.kind = QStringLiteral("undo");
    back.undo_of = undone;
    QVERIFY(db.begin_undo(undone, back) > 0);
    // An id that does not exist gives 0. That differs from the -1 returned on a database error, so
    // callers can tell the two apart.
    QCOMPARE(db.begin_undo(12345, back), 0);
    QCOMPARE(ids(db.get_undoable_operations()), (QList<qint64>{repeat, moved}));
    // The limit counts what is left after the undone row is excluded, so a page of one holds the
    // next newest operation.
    QCOMPARE(ids(db.get_undoable_operations(1)), QList<qint64>{repeat});
    // Pages: the rows after the first `offset`, in the same order.
    QCOMPARE(ids(db.get_undoable_operations(1, 1)), QList<qint64>{moved});
    // Two undoable rows remain, so an offset of 2 lies just past the end and gives an empty list.
    QCOMPARE(ids(db.get_undoable_operations(5, 2)), QList<qint64>{});
    // All four names contain ".txt". Skipping the newest and taking two gives the duplicate and
    // the failed operation, so search filters on neither success nor undo state.
    QCOMPARE(ids(db.search_operations(QStringLiteral(".txt"), 2, 1)), (QList<qint64>{repeat, failed}));

    const QList<OperationRow> history = db.get_operation_history();
    // Still four rows: starting the undo adds no history entry of its own.
    QCOMPARE(ids(history), (QList<qint64>{undone, repeat, failed, moved}));
    // The undone row, now first, has lost its flag, while the failed row at index 2 still has it.
    QCOMPARE(history.first().can_undo, false);
    QCOMPARE(history.at(2).can_undo, true);
    QCOMPARE(ids(db.search_operations(QStringLiteral(".txt"))), (QList<qint64>{undone, repeat, failed, moved}));
    const QStringList info = log.messages_at(QStringLiteral("INFO"));
    QVERIFY(info.contains(QStringLiteral("Marked operation %1 as undone").arg(undone)));
    // An operation that does not exist is not marked, and not said to be.
    QVERIFY(!info.contains(QStringLiteral("Marked operation 12345 as undone")));
}

// Terms are LIKE patterns matched anywhere in the name, and the wildcards a user types are not
// escaped. These rows pin that behaviour, including the case rules for letters outside ASCII.
void TestDatabaseQueries::search_matches_with_like_data() {
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("expected"); // newest first
    // Stored oldest to newest: report.pdf, Quarterly_Report.docx, photo.jpg, 100%_done.txt, Élan.txt, élan.txt
    QTest::newRow("ASCII case ignored") << QStringLiteral("REPORT")
                                        << QStringList{"Quarterly_Report.docx", "report.pdf"};
    QTest::newRow("underscore is any one character")
        << QStringLiteral("_")
        << QStringList{"élan.txt", "Élan.txt", "100%_done.txt", "photo.jpg", "Quarterly_Report.docx", "report.pdf"};
    QTest::newRow("underscore between letters") << QStringLiteral("y_R") << QStringList{"Quarterly_Report.docx"};
    // The underscore stands for the dot here: "t.p" in report.pdf.
    QTest::newRow("underscore matches other characters") << QStringLiteral("t_p") << QStringList{"report.pdf"};
    // Any run may lie between the two letters: "port" fits in both reports, and "phot" in
    // photo.jpg.
    QTest::newRow("percent is any run") << QStringLiteral("p%t")
                                        << QStringList{"photo.jpg", "Quarterly_Report.docx", "report.pdf"};
    // In 100%_done.txt the percent wildcard covers the literal percent sign and the underscore
    // wildcard the literal underscore, so typing the real name still finds the file.
    QTest::newRow("percent matches itself too") << QStringLiteral("0%_d") << QStringList{"100%_done.txt"};
    QTest::newRow("empty term matches all")
        << QString()
        << QStringList{"élan.txt", "Élan.txt", "100%_done.txt", "photo.jpg", "Quarterly_Report.docx", "report.pdf"};
    // SQLite's LIKE folds case for ASCII letters only, so É and é are different characters to it.
    QTest::newRow("accented capital is case-sensitive") << QStringLiteral("É") << QStringList{"Élan.txt"};
    QTest::newRow("accented small is case-sensitive") << QStringLiteral("élan") << QStringList{"élan.txt"};
    // The term contains a quote that would end an SQL string if it were pasted into the statement.
    // It must find nothing, and the row count checked after the search shows that the table is
    // still there.
    QTest::newRow("quote is plain text") << QStringLiteral("'; DROP TABLE file_operations; --") << QStringList{};
    QTest::newRow("no match") << QStringLiteral("nothing") << QStringList{};
}

void TestDatabaseQueries::search_matches_with_like() {
    QFETCH(QString, term);
    QFETCH(QStringList, expected);
    test::TestSandbox sandbox;
    FixedClock clock(fixed_start());
    Database db(sandbox.path(QStringLiteral("store.db")), clock);
    const QStringList names{"report.pdf", "Quarterly_Report.docx", "photo.jpg", "100%_done.txt", "Élan.txt",
                            "élan.txt"};
    for (const QString& name : names) {
        // One name is stored as a failed operation, so the expected lists also prove that search
        // includes failures.
        organize(db, name, name != QLatin1String("photo.jpg"));
        clock.advance(1s);
    }
    QCOMPARE(filenames(db.search_operations(term)), expected);
    // mid(0, 1) of an empty list is empty, so this check also holds for the terms that match
    // nothing.
    QCOMPARE(filenames(db.search_operations(term, 1)), expected.mid(0, 1));
    QCOMPARE(db.get_operation_history().size(), names.size());
}

// A window of N days reaches back to the date N days ago and includes it, so it spans N + 1 dates:
// 30 keeps day 30 but drops day 31. Newer dates come first, and categories within a date are in
// alphabetical order.
void TestDatabaseQueries::statistics_window_starts_at_utc_cutoff_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("expected"); // "days ago|category"
    QTest::newRow("0 is today") << 0 << QStringList{"0|Documents", "0|Images"};
    QTest::newRow("1") << 1 << QStringList{"0|Documents", "0|Images", "1|Images"};
    QTest::newRow("30 keeps day 30") << 30 << QStringList{"0|Documents", "0|Images", "1|Images", "30|Music"};
    QTest::newRow("31 reaches day 31") << 31
                                       << QStringList{"0|Documents", "0|Images", "1|Images", "30|Music", "31|Video"};
}

void TestDatabaseQueries::statistics_window_starts_at_utc_cutoff() {
    QFETCH(int, days);
    QFETCH(QStringList, expected);
    test::TestSandbox sandbox;
    Database db(sandbox.path(QStringLiteral("store.db")));
    // The rows are inserted out of order so that the expected sorting has to come from the query.
    const QList<QPair<int, QString>> rows{{31, "Video"}, {0, "Images"}, {30, "Music"}, {1, "Images"}, {0, "Documents"}};
    // files_processed is set to the row's age in days, which lets the loop below check that each
    // count came back with its own date.
    for (const auto& [ago, category] : rows)
        exec(db.db_path(), "INSERT INTO statistics (date, category, files_processed) VALUES ('" +
                               utc_date(ago).toStdString() + "', '" + category.toStdString() + "', " +
                               std::to_string(ago) + ")");
    QStringList got;
    for (const StatisticsRow& row : db.get_statistics(days)) {
        got << QStringLiteral("%1|%2")
                   .arg(QDate::fromString(row.date, Qt::ISODate).daysTo(QDateTime::currentDateTimeUtc().date()))
                   .arg(row.category);
        QCOMPARE(row.files_processed,
                 QDate::fromString(row.date, Qt::ISODate).daysTo(QDateTime::currentDateTimeUtc().date()));
    }
    QCOMPARE(got, expected);
}

// Sums per category over all dates, with the largest file count first. The categories are added in
// the opposite order, smallest first, so insertion order cannot pass by chance.
void TestDatabaseQueries::category_summary_orders_by_files() {
    test::TestSandbox sandbox;
    Database db(sandbox.path(QStringLiteral("store.db")));
    // The last argument is the error count, which the summary does not report. The category is
    // still listed, with zeros, although it has no files.
    db.update_statistics(QStringLiteral("Errors"), 0, 0, 0, 1);
    for (int i = 0; i < 2; ++i)
        db.update_statistics(QStringLiteral("Duplicates"), 1, 5, 1);
    // Repeated calls add up: three files and 300 bytes. The row planted below for 2001 adds four
    // files and one byte, giving 7 and 301, so the summary has no date window.
    for (int i = 0; i < 3; ++i)
        db.update_statistics(QStringLiteral("Images"), 1, 100);
    exec(db.db_path(),
         "INSERT INTO statistics (date, category, files_processed, total_size) VALUES ('2001-01-01', 'Images', 4, 1)");
    QCOMPARE(db.get_category_summary(),
             (QList<CategorySummaryRow>{{"Images", 7, 301, 0}, {"Duplicates", 2, 10, 2}, {"Errors", 0, 0, 0}}));
}

// Twelve sessions start one second apart with ids 1 to 12. The default limit of ten returns 12
// down to 3.
void TestDatabaseQueries::recent_sessions_newest_first() {
    test::TestSandbox sandbox;
    const TimePoint start = fixed_start();
    FixedClock clock(start);
    Database db(sandbox.path(QStringLiteral("store.db")), clock);
    for (int i = 0; i < 12; ++i) {
        db.start_session(i % 2 ? QStringLiteral("batch") : QStringLiteral("continuous"), QStringLiteral("/w%1").arg(i));
        clock.advance(1s);
    }
    // The loop has left the clock at start + 12 s, which becomes the end time of session 12.
    // Ending it also stores the file count and changes its status to completed.
    db.end_session(12, 3);
    const QList<SessionRow> sessions = db.get_recent_sessions();
    QCOMPARE(sessions.size(), 10);
    QCOMPARE(sessions.first(),
             (SessionRow{12, iso_timestamp(start + 11s), iso_timestamp(start + 12s), "batch", "/w11", 3, "completed"}));
    // Session 11 comes from i = 10, so it is "continuous", watches "/w10" and started at + 10 s.
    // It was never ended, so it has no end time and stays active.
    QCOMPARE(sessions.at(1),
             (SessionRow{11, iso_timestamp(start + 10s), std::nullopt, "continuous", "/w10", 0, "active"}));
    QCOMPARE(sessions.last().id, 3);
    QCOMPARE(db.get_recent_sessions(50).size(), 12);
}

// The default keeps 90 days, and the cutoff is the start of that UTC day and not the current time
// of day. A row from the last microsecond of day 91 goes, while one from midnight of day 90 stays.
void TestDatabaseQueries::clear_old_data_keeps_the_cutoff_day() {
    test::TestSandbox sandbox;
    test::LogCapture log;
    Database db(sandbox.path(QStringLiteral("store.db")));
    const auto insert_at = [&](const QString& timestamp) {
        exec(db.db_path(),
             "INSERT INTO file_operations (timestamp, filename, original_path, destination_path, category, "
             "operation_type, success) VALUES ('" +
                 timestamp.toStdString() + "', 'x', 'x', 'x', 'x', 'organize', 1)");
    };
    insert_at(utc_date(91) + QStringLiteral("T23:59:59.999999"));
    insert_at(utc_date(90) + QStringLiteral("T00:00:00"));
    insert_at(utc_date(90) + QStringLiteral("T08:00:00.5"));
    insert_at(utc_date(200) + QStringLiteral("T12:00:00"));
    // A statistics row as old as the oldest operation, to show that clearing removes operations
    // only.
    exec(db.db_path(),
         "INSERT INTO statistics (date, category) VALUES ('" + utc_date(200).toStdString() + "', 'Images')");
    db.clear_old_data();
    QStringList kept;
    for (const OperationRow& row : db.get_operation_history())
        kept << row.timestamp;
    QCOMPARE(kept, (QStringList{utc_date(90) + "T08:00:00.5", utc_date(90) + "T00:00:00"}));
    QVERIFY(log.messages_at(QStringLiteral("INFO")).contains(QStringLiteral("Cleared 2 old operations")));
    QCOMPARE(db.get_statistics(365).size(), 1);
    // With a window of one day, the two rows from day 90 that survived the first call are removed
    // as well.
    db.clear_old_data(1);
    QVERIFY(db.get_operation_history().isEmpty());
    QVERIFY(log.messages_at(QStringLiteral("INFO")).contains(QStringLiteral("Cleared 2 old operations")));
}

// Compares the export character by character, so key order, indentation, null handling and the
// final line break are all part of the format.
void TestDatabaseQueries::export_document_layout() {
    test::TestSandbox sandbox;
    test::LogCapture log;
    // The quarter second puts a fraction into the timestamps. The clock is not moved afterwards,
    // so the operation, the session and the export all carry the same time.
    FixedClock clock(fixed_start() + 250ms);
    const QString at = iso_timestamp(clock.now());
    Database db(sandbox.path(QStringLiteral("store.db")), clock);
    const QString empty_file = sandbox.path(QStringLiteral("empty.json"));
    // An empty store still writes all three lists, each as [] on one line.
    db.export_data(empty_file);
    QCOMPARE(test::read_text_lines(empty_file),
             QStringLiteral("{\n  \"operations\": [],\n  \"statistics\": [],\n  \"sessions\": [],\n"
                            "  \"export_time\": \"%1\"\n}\n")
                 .arg(at)
                 .toUtf8());
    QVERIFY(log.messages_at(QStringLiteral("INFO")).contains(QStringLiteral("Exported data to ") + empty_file));

    // Covers the values that need care in JSON: a letter outside ASCII, quotes inside a string, a
    // missing hash (null) and a false flag (written as 0).
    db.log_operation(QStringLiteral("caf\u00e9.pdf"), "/w/caf\u00e9.pdf", "", "", "organize", 0, std::nullopt, false,
                     QStringLiteral("\"quoted\""));
    db.update_statistics(QStringLiteral("Documents"), 1, 2048);
    db.start_session(QStringLiteral("batch"), QStringLiteral("/w"));
    // The target already exists here, so the export has to replace the old content, not append to
    // it.
    const QString file = sandbox.write_file(QStringLiteral("full.json"), "old content that must go");
    db.export_data(file);
    const QString expected = QStringLiteral(R"({
  "operations": [
    {
      "id": 1,
      "timestamp": "%1",
      "filename": "caf\u00e9.pdf",
      "original_path": "/w/caf\u00e9.pdf",
      "destination_path": "",
      "category": "",
      "operation_type": "organize",
      "file_size": 0,
      "file_hash": null,
      "success": 0,
      "error_message": "\"quoted\"",
      "can_undo": 1
    }
  ],
  "statistics": [
    {
      "id": 1,
      "date": "%2",
      "category": "Documents",
      "files_processed": 1,
      "total_size": 2048,
      "duplicates_found": 0,
      "errors_count": 0
    }
  ],
  "sessions": [
    {
      "id": 1,
      "start_time": "%1",
      "end_time": null,
      "mode": "batch",
      "watch_folder": "/w",
      "files_processed": 0,
      "status": "active"
    }
  ],
  "export_time": "%1"
}
)")
                                 .arg(at, iso_date(clock.now()));
    // Latin-1 turns each byte into one character, so a letter written as raw UTF-8 would appear as
    // two and fail the comparison.
    QCOMPARE(QString::fromLatin1(test::read_text_lines(file)), expected);
}

// The export does not create missing folders. It must tell its caller by throwing, log the cause
// and leave no file behind.
void TestDatabaseQueries::export_to_missing_folder_fails() {
    test::TestSandbox sandbox;
    test::LogCapture log;
    Database db(sandbox.path(QStringLiteral("store.db")));
    const QString target = sandbox.path(QStringLiteral("missing/export.json"));
    QVERIFY_THROWS_EXCEPTION(std::exception, db.export_data(target));
    bool logged = false;
    // Only the start of the message is compared; the cause follows it.
    for (const QString& message : log.messages_at(QStringLiteral("ERROR")))
        logged = logged || message.startsWith(QStringLiteral("Failed to export data: "));
    QVERIFY(logged);
    QVERIFY(!QFile::exists(target));
}

void TestDatabaseQueries::vacuum_keeps_the_rows() {
    test::TestSandbox sandbox;
    test::LogCapture log;
    Database db(sandbox.path(QStringLiteral("store.db")));
    // organize() stores the name in the file name and in both paths, so each row takes over 6000
    // characters and 300 rows about 1.8 million, far more than the one row kept later.
    const QString long_name = QString(2000, QLatin1Char('n'));
    for (int i = 0; i < 300; ++i)
        organize(db, long_name + QString::number(i));
    // Deleting rows only marks their pages as free inside the file; giving the space back is left
    // to the vacuum.
    exec(db.db_path(), "DELETE FROM file_operations");
    QVERIFY(db.get_operation_history().isEmpty());
    organize(db, QStringLiteral("kept.txt"));
    // Recent pages may still be only in the write-ahead log, so the size before is that of the
    // file and its log together.
    const qint64 size_before = QFileInfo(db.db_path()).size() + QFileInfo(db.db_path() + QStringLiteral("-wal")).size();
    db.vacuum_database();
    QVERIFY(log.messages_at(QStringLiteral("INFO")).contains(QStringLiteral("Database vacuumed successfully")));
    QCOMPARE(filenames(db.get_operation_history()), QStringList{"kept.txt"});
    // The freed pages leave the file, not only the log.
    const qint64 file_after = QFileInfo(db.db_path()).size();
    // QFileInfo reports size 0 for a file that does not exist, so a removed log passes as well as
    // an emptied one.
    const qint64 log_after = QFileInfo(db.db_path() + QStringLiteral("-wal")).size();
    QVERIFY2(file_after < size_before / 4, qPrintable(QStringLiteral("%1 -> %2").arg(size_before).arg(file_after)));
    QVERIFY2(log_after < size_before / 4, qPrintable(QString::number(log_after)));
    // The reported size includes the log, so equality with the file alone requires that the vacuum
    // left no bytes in the log.
    QCOMPARE(db.get_database_size(), file_after);
}

// One row per store method: the first part of the line it must log, and a call that returns true
// if the method failed in its agreed way. Queries answer with an empty result, writers with -1,
// false or a plain return, and the maintenance methods throw.
void TestDatabaseQueries::broken_file_gives_neutral_answers_data() {
    QTest::addColumn<QString>("failure_line");
    QTest::addColumn<std::function<bool(Database&)>>("call"); // true when the neutral answer came back
    using F = std::function<bool(Database&)>;
    // For methods that return nothing, coming back at all is the neutral answer. An exception
    // would pass through and fail the test.
    const auto no_throw = [](const std::function<void()>& f) {
        f();
        return true;
    };
    // For maintenance calls the exception is the expected result, so returning normally counts as
    // a failure.
    const auto throws = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception&) {
            return true;
        }
        return false;
    };
    QTest::newRow("log_operation") << "Failed to log operation"
                                   << F([](Database& db) { return organize(db, "a") == -1; });
    QTest::newRow("add_duplicate_hash") << "Failed to add duplicate hash"
                                        << F([](Database& db) { return !db.add_duplicate_hash("h", "/p", 1); });
    // The helper is captured by copy because the stored call runs after this function has
    // returned; a reference to it would dangle.
    QTest::newRow("update_statistics") << "Failed to update statistics" << F([=](Database& db) {
        return no_throw([&] { db.update_statistics("Images", 1); });
    });
    QTest::newRow("start_session") << "Failed to start session"
                                   << F([](Database& db) { return db.start_session("batch", "/w") == -1; });
    QTest::newRow("end_session") << "Failed to end session"
                                 << F([=](Database& db) { return no_throw([&] { db.end_session(1, 1); }); });
    QTest::newRow("save_config") << "Failed to save config" << F([=](Database& db) {
        return no_throw([&] { db.save_config({{"a", 1}}); });
    });
    QTest::newRow("get_operation_history")
        << "Failed to get operation history" << F([](Database& db) { return db.get_operation_history().isEmpty(); });
    QTest::newRow("get_undoable_operations") << "Failed to get undoable operations"
                                             << F([](Database& db) { return db.get_undoable_operations().isEmpty(); });
    // Here -1 stands for a failed write, unlike the 0 for an unknown id.
    QTest::newRow("begin_undo") << "Failed to mark operation as undone"
                                << F([](Database& db) { return db.begin_undo(1, MoveIntent{}) == -1; });
    QTest::newRow("search_operations") << "Failed to search operations"
                                       << F([](Database& db) { return db.search_operations("a").isEmpty(); });
    QTest::newRow("get_statistics") << "Failed to get statistics"
                                    << F([](Database& db) { return db.get_statistics().isEmpty(); });
    QTest::newRow("get_category_summary")
        << "Failed to get category summary" << F([](Database& db) { return db.get_category_summary().isEmpty(); });
    QTest::newRow("get_first_activity") << "Failed to get first activity"
                                        << F([](Database& db) { return db.get_first_activity() == FirstActivity{}; });
    QTest::newRow("get_recent_sessions") << "Failed to get recent sessions"
                                         << F([](Database& db) { return db.get_recent_sessions().isEmpty(); });
    QTest::newRow("vacuum_database") << "Failed to vacuum database"
                                     << F([=](Database& db) { return throws([&] { db.vacuum_database(); }); });
    QTest::newRow("clear_old_data") << "Failed to clear old data"
                                    << F([=](Database& db) { return throws([&] { db.clear_old_data(); }); });
}

void TestDatabaseQueries::broken_file_gives_neutral_answers() {
    QFETCH(QString, failure_line);
    QFETCH(std::function<bool(Database&)>, call);
    test::TestSandbox sandbox;
    // The store opens on a sound file first, so construction succeeds and the error arises in the
    // call under test.
    Database db(sandbox.path(QStringLiteral("store.db")));
    // Replace the file behind the store's back with something that is no database.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(db.db_path() + suffix);
    // Removing the log and its index together with the file keeps old pages from being recovered
    // out of them. The new content lacks SQLite's file header, hence the "file is not a database"
    // error expected below.
    sandbox.write_file(QStringLiteral("store.db"), QByteArray(8192, 'x'));
    // Capturing starts after the setup, so only messages from the call itself are searched.
    test::LogCapture log;
    QVERIFY(call(db));
    QVERIFY2(has_error(log, failure_line + QStringLiteral(": file is not a database")),
             qPrintable(log.lines().join('\n')));
    // Two entries are required for one failure: a general one for the database error and one
    // naming the operation that failed.
    QVERIFY(has_error(log, QStringLiteral("Database error: file is not a database")));
}

// One thread writes while another reads through the same Database object. The threads only record
// results in atomics; the checks run after both have finished.
void TestDatabaseQueries::concurrent_writer_and_reader_threads() {
    test::TestSandbox sandbox;
    test::LogCapture log;
    Database db(sandbox.path(QStringLiteral("store.db")));
    constexpr int files = 200;
    std::atomic<bool> writing{true};
    std::atomic<int> reads{0};
    std::atomic<bool> ordered{true};
    std::thread writer([&] {
        for (int i = 0; i < files; ++i) {
            // Padding the number to 64 digits gives each file its own hash, so no two entries
            // collide.
            db.add_duplicate_hash(QString::number(i).rightJustified(64, '0'), QStringLiteral("/w/%1").arg(i), i);
            organize(db, QStringLiteral("f%1.txt").arg(i));
            db.update_statistics(QStringLiteral("Documents"), 1, 10);
        }
        writing = false;
    });
    std::thread reader([&] {
        // The reader goes on while the writer is busy and does at least five rounds, even if the
        // writer finishes first.
        while (writing || reads < 5) {
            const QList<OperationRow> rows = db.get_operation_history(20);
            // Starts at 1 to compare neighbours, so a list of none or one row counts as ordered.
            // Ids must strictly fall, and once a pair is out of order the flag stays false.
            for (int i = 1; i < rows.size(); ++i)
                ordered = ordered && rows.at(i - 1).id > rows.at(i).id;
            // The results are dropped; these queries are here to run alongside the writes.
            db.get_category_summary();
            db.get_undoable_operations();
            ++reads;
        }
    });
    // Both threads use locals of this test by reference, so they must end before a failed check
    // can return from it.
    writer.join();
    reader.join();
    QVERIFY(ordered);
    QVERIFY(reads >= 5);
    // Store methods log a failure and return a neutral value, so a lock conflict between the
    // threads would show up here and not as an exception.
    QVERIFY2(log.messages_at(QStringLiteral("ERROR")).isEmpty(),
             qPrintable(log.messages_at(QStringLiteral("ERROR")).join('\n')));
    QCOMPARE(db.get_operation_history(1000).size(), files);
    // The 200 updates go into one category: 200 files and 2000 bytes. A lost update would make the
    // totals smaller.
    QCOMPARE(db.get_category_summary(), (QList<CategorySummaryRow>{{"Documents", files, 10 * files, 0}}));
}

QTEST_GUILESS_MAIN(TestDatabaseQueries)
#include "tst_database_queries.moc"
