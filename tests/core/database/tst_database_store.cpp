// SPDX-License-Identifier: LicenseRef-Proprietary
// The store's file, schema, recording operations and the faults that stop or fail them,
// against real database files in temporary folders.
#include "app/core/common/timestamps.h"
#include "app/core/database/database.h"
#include "tests/support/locked_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace ordivane;
using namespace std::chrono_literals;

namespace {

// One line per row of a query, columns joined by "|" (null as "NULL").
QStringList rows_of(const QString& db_path, const std::string& sql) {
    // Opens its own read-only connection beside the one under test, so it sees only what the store
    // has committed to the file. A missing file or bad SQL throws and so fails the calling test.
    SQLite::Database raw(db_path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(raw, sql);
    QStringList rows;
    while (query.executeStep()) {
        QStringList cells;
        // Every column is read as text, so an INTEGER 100 compares as "100". A null cell gives
        // "NULL" while an empty string gives an empty cell, which lets the expected rows tell the
        // two apart.
        for (int i = 0; i < query.getColumnCount(); ++i)
            cells << (query.getColumn(i).isNull() ? QStringLiteral("NULL")
                                                  : QString::fromUtf8(query.getColumn(i).getText()));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The first line of every ERROR message (lines logged with trace carry it below).
QStringList error_lines(const test::LogCapture& log) {
    // Keeps the messages in the order the capture returns them, which callers rely on when they
    // compare whole lists or take the last entry.
    QStringList firsts;
    for (const QString& message : log.messages_at(QStringLiteral("ERROR")))
        firsts << message.section(QLatin1Char('\n'), 0, 0);
    return firsts;
}

// The newline after first_line is part of the match: an error logged as a single line has no trace
// and does not count, nor does a longer message that merely begins with the same words.
bool has_trace(const test::LogCapture& log, const QString& first_line) {
    for (const QString& message : log.messages_at(QStringLiteral("ERROR")))
        if (message.startsWith(first_line + QLatin1Char('\n')))
            return true;
    return false;
}

// For queries that give one row; further rows are ignored. No row gives a null string, so a
// comparison with non-empty expected text fails instead of reading past the list.
QString one(const QString& db_path, const std::string& sql) {
    const QStringList rows = rows_of(db_path, sql);
    return rows.isEmpty() ? QString() : rows.first();
}

// QDateTime resolves only milliseconds, so microseconds are added on the std::chrono side: us =
// 123456 gives a fraction of .123456. Using local time keeps the expected timestamps the same
// whatever time zone the machine is in.
TimePoint local_time(int y, int mo, int d, int h, int mi, int s, int us = 0) {
    const QDateTime at(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
    return TimePoint(std::chrono::milliseconds(at.toMSecsSinceEpoch())) + std::chrono::microseconds(us);
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name without the suffix. Each test builds its own sandbox and Database,
// so no test depends on another having run. Most results are checked through rows_of or one,
// against the file itself and not through the store's own getters.
class TestDatabaseStore final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void default_location_and_idempotent_schema();
    void default_path_ignores_empty_xdg_data_home();
    void table_columns_data();
    void table_columns();
    void indexes();
    void caller_path_gets_its_folders();
    void duplicate_registry_counts_sightings();
    void statistics_add_up_per_day_and_category();
    void operation_rows_keep_failures_undoable();
    void sessions_open_and_end();
    void config_snapshot_is_single_line_ascii_json();
    void database_size_follows_the_file();
    void wal_stays_bounded_without_the_keeper();
    void construction_fails_data();
    void construction_fails();
    void corrupt_file_is_reported_not_overwritten();
    void busy_database_fails_only_the_blocked_write();
};

void TestDatabaseStore::default_location_and_idempotent_schema() {
    test::TestSandbox sandbox;
    test::LogCapture log;
    const QString expected = sandbox.store_path();
    // Declared outside the block so that the schema read from the first Database outlives it and
    // can be compared with the second.
    QStringList schema;
    {
        // The block destroys this Database before the next one opens the same file, so the second
        // constructor meets an existing store with a row in it.
        Database db(get_default_db_path());
        QCOMPARE(db.db_path(), expected);
        QVERIFY(QFile::exists(expected));
        // contains() on a string list compares whole entries, so the message must match exactly,
        // path included.
        QVERIFY(log.messages_at(QStringLiteral("INFO"))
                    .contains(QStringLiteral("Database initialized successfully at: ") + expected));
        db.log_operation(QStringLiteral("a.txt"), QStringLiteral("/w/a.txt"), QStringLiteral("/o/a.txt"),
                         QStringLiteral("Documents"), QStringLiteral("organize"));
        schema = rows_of(expected, "SELECT type, name, sql FROM sqlite_master ORDER BY name");
    }
    Database again(get_default_db_path());
    // The comparison includes each object's SQL text, so opening an existing store may neither
    // add, drop nor alter a table or index. The row count below shows that the data survived as
    // well.
    QCOMPARE(rows_of(expected, "SELECT type, name, sql FROM sqlite_master ORDER BY name"), schema);
    QCOMPARE(one(expected, "SELECT COUNT(*) FROM file_operations"), QStringLiteral("1"));
    // The first Database has been destroyed and the second is still alive here, so exactly one
    // cleanup message is due. Moving this check after the end of "again" would change the count.
    QCOMPARE(log.messages_at(QStringLiteral("INFO")).count(QStringLiteral("Database cleanup completed")), 1);
}

void TestDatabaseStore::default_path_ignores_empty_xdg_data_home() {
    test::TestSandbox sandbox;
#if defined(Q_OS_WIN)
    // On Windows, qputenv with an empty value removes the variable, so this branch covers the
    // missing variable; on Unix it stays set but empty.
    qputenv("LOCALAPPDATA", QByteArray());
    const QString dir = QDir(QDir::homePath()).filePath(QStringLiteral("AppData/Local/Quorvel/Ordivane"));
#else
    // An empty value must count as unset. If it were used as it stands, the path would no longer
    // start from the home folder.
    qputenv("XDG_DATA_HOME", QByteArray());
    const QString dir = QDir(QDir::homePath()).filePath(QStringLiteral(".local/share/Ordivane"));
#endif
    QCOMPARE(get_default_db_path(), QDir(dir).filePath(QStringLiteral("file_organizer.db")));
    // No Database has been constructed in this test, so the folder has to exist once
    // get_default_db_path() has returned.
    QVERIFY(QFileInfo(dir).isDir());
}

void TestDatabaseStore::table_columns_data() {
    // PRAGMA table_info: name, type, notnull, default, pk; one cell per column.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // As an example, "can_undo|INTEGER|0|1|0" is a nullable integer that defaults to 1 and is not
    // part of the primary key. The id columns show notnull 0 because SQLite reports only a
    // declared NOT NULL.
    QTest::newRow("file_operations")
        << QStringLiteral("file_operations")
        << QStringList{"id|INTEGER|0|NULL|1",          "timestamp|TEXT|1|NULL|0",        "filename|TEXT|1|NULL|0",
                       "original_path|TEXT|1|NULL|0",  "destination_path|TEXT|1|NULL|0", "category|TEXT|1|NULL|0",
                       "operation_type|TEXT|1|NULL|0", "file_size|INTEGER|0|NULL|0",     "file_hash|TEXT|0|NULL|0",
                       "success|INTEGER|1|NULL|0",     "error_message|TEXT|0|NULL|0",    "can_undo|INTEGER|0|1|0"};
    QTest::newRow("duplicate_hashes") << QStringLiteral("duplicate_hashes")
                                      << QStringList{"id|INTEGER|0|NULL|1",          "file_hash|TEXT|1|NULL|0",
                                                     "original_path|TEXT|1|NULL|0",  "file_size|INTEGER|0|NULL|0",
                                                     "first_seen|TEXT|1|NULL|0",     "last_seen|TEXT|1|NULL|0",
                                                     "duplicate_count|INTEGER|0|0|0"};
    QTest::newRow("statistics") << QStringLiteral("statistics")
                                << QStringList{"id|INTEGER|0|NULL|1",       "date|TEXT|1|NULL|0",
                                               "category|TEXT|1|NULL|0",    "files_processed|INTEGER|0|0|0",
                                               "total_size|INTEGER|0|0|0",  "duplicates_found|INTEGER|0|0|0",
                                               "errors_count|INTEGER|0|0|0"};
    QTest::newRow("config_history") << QStringLiteral("config_history")
                                    << QStringList{"id|INTEGER|0|NULL|1", "timestamp|TEXT|1|NULL|0",
                                                   "config_json|TEXT|1|NULL|0", "description|TEXT|0|NULL|0"};
    // The default is reported as SQL source text, so the quotes around 'active' belong to the
    // expected value.
    QTest::newRow("sessions") << QStringLiteral("sessions")
                              << QStringList{"id|INTEGER|0|NULL|1",        "start_time|TEXT|1|NULL|0",
                                             "end_time|TEXT|0|NULL|0",     "mode|TEXT|1|NULL|0",
                                             "watch_folder|TEXT|1|NULL|0", "files_processed|INTEGER|0|0|0",
                                             "status|TEXT|0|'active'|0"};
}

void TestDatabaseStore::table_columns() {
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    test::TestSandbox sandbox;
    Database db(sandbox.path(QStringLiteral("store.db")));
    // notnull is also an SQLite keyword, so the column name has to be quoted. The table name is
    // joined into the text, which is fine only because it comes from the fixed rows above.
    const std::string sql =
        "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('" + table.toStdString() + "')";
    // The whole list is compared in table order, so a column that is added, removed, renamed or
    // moved fails here and needs its row above updated.
    QCOMPARE(rows_of(db.db_path(), sql), columns);
    // AUTOINCREMENT keeps row ids from being reused.
    QVERIFY(one(db.db_path(), "SELECT sql FROM sqlite_master WHERE name = '" + table.toStdString() + "'")
                .contains(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")));
}

void TestDatabaseStore::indexes() {
    test::TestSandbox sandbox;
    Database db(sandbox.path(QStringLiteral("store.db")));
    // Indexes that SQLite makes for UNIQUE constraints have null sql and are left out here; the
    // two checks below cover them. Rows come in rowid order, so a new index belongs in the
    // expected list at the place where it is created.
    QCOMPARE(rows_of(db.db_path(), "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                   "ORDER BY rowid"),
             (QStringList{"idx_operations_timestamp|file_operations", "idx_operations_filename|file_operations",
                          "idx_duplicate_hash|duplicate_hashes", "idx_statistics_date|statistics",
                          "idx_operations_undoable|file_operations", "idx_operations_filed_hash|file_operations",
                          "idx_duplicate_size|duplicate_hashes"}));
    // Origin "u" marks an index that comes from a UNIQUE constraint. Date and category together
    // are unique, so a day can hold only one row per category, which the running totals depend on.
    QCOMPARE(rows_of(db.db_path(), "SELECT il.origin, ii.name FROM pragma_index_list('statistics') il, "
                                   "pragma_index_info(il.name) ii WHERE il.\"unique\" = 1 ORDER BY ii.seqno"),
             (QStringList{"u|date", "u|category"}));
    // One row per hash is what lets a repeated sighting update the existing row.
    QCOMPARE(rows_of(db.db_path(), "SELECT ii.name FROM pragma_index_list('duplicate_hashes') il, "
                                   "pragma_index_info(il.name) ii WHERE il.origin = 'u'"),
             QStringList{"file_hash"});
}

void TestDatabaseStore::caller_path_gets_its_folders() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("deep/er/store.db"));
    // No make_dir call comes first, and SQLite does not create folders, so opening a file two
    // levels down works only if the missing folders are made on the way.
    Database db(path);
    QVERIFY(QFile::exists(path));
    QCOMPARE(db.db_path(), path);
}

void TestDatabaseStore::duplicate_registry_counts_sightings() {
    test::TestSandbox sandbox;
    test::LogCapture log;
    // The store reads this clock at every operation, as the later advance() shows. It is declared
    // before the Database so that it is destroyed after it.
    FixedClock clock(local_time(2025, 1, 31, 14, 5, 9, 123456));
    Database db(sandbox.path(QStringLiteral("store.db")), clock);
    const QString hash(64, QLatin1Char('a'));
    const std::string select =
        "SELECT file_hash, original_path, file_size, first_seen, last_seen, duplicate_count FROM duplicate_hashes";

    // A first sighting returns false and starts duplicate_count at 0: the column counts repeats,
    // not sightings.
    QCOMPARE(db.add_duplicate_hash(hash, QStringLiteral("/w/first.jpg"), 100), false);
    QCOMPARE(rows_of(db.db_path(), select),
             QStringList{hash + "|/w/first.jpg|100|2025-01-31T14:05:09.123456|2025-01-31T14:05:09.123456|0"});
    QVERIFY(log.messages_at(QStringLiteral("DEBUG")).contains(QStringLiteral("Added new hash: ") + hash));

    clock.advance(1s);
    // The second sighting returns true but changes only last_seen and the count. The row keeps the
    // first path and size, so /w/second.jpg and 999 do not appear in it.
    QCOMPARE(db.add_duplicate_hash(hash, QStringLiteral("/w/second.jpg"), 999), true);
    QCOMPARE(rows_of(db.db_path(), select),
             QStringList{hash + "|/w/first.jpg|100|2025-01-31T14:05:09.123456|2025-01-31T14:05:10.123456|1"});
    QVERIFY(log.messages_at(QStringLiteral("DEBUG")).contains(QStringLiteral("Updated duplicate hash: ") + hash));

    // A different hash gets a row of its own and is again reported as new.
    QCOMPARE(db.add_duplicate_hash(QString(64, QLatin1Char('b')), QStringLiteral("/w/other.jpg"), 5), false);
    QCOMPARE(one(db.db_path(), "SELECT COUNT(*) FROM duplicate_hashes"), QStringLiteral("2"));
}

void TestDatabaseStore::statistics_add_up_per_day_and_category() {
    test::TestSandbox sandbox;
    FixedClock clock(local_time(2025, 3, 9, 23, 59, 59, 900000));
    Database db(sandbox.path(QStringLiteral("store.db")), clock);
    // The two Images calls on the same day end up in one row: 1 + 1 = 2 files and 100 + 50 = 150
    // bytes.
    db.update_statistics(QStringLiteral("Images"), 1, 100);
    db.update_statistics(QStringLiteral("Images"), 1, 50);
    // The last two arguments are duplicates and errors, so this call leaves files, size and
    // duplicates at 0 and sets errors_count to 1.
    db.update_statistics(QStringLiteral("Errors"), 0, 0, 0, 1);
    db.update_statistics(QStringLiteral("Duplicates"), 1, 10, 1);
    // 23:59:59.900 plus 200 ms is 00:00:00.100 on 10 March, so the next Images update starts a new
    // row and leaves the total of 9 March alone.
    clock.advance(200ms); // just past local midnight
    db.update_statistics(QStringLiteral("Images"), 1, 7);

    QCOMPARE(rows_of(db.db_path(), "SELECT date, category, files_processed, total_size, duplicates_found, "
                                   "errors_count FROM statistics ORDER BY id"),
             (QStringList{"2025-03-09|Images|2|150|0|0", "2025-03-09|Errors|0|0|0|1", "2025-03-09|Duplicates|1|10|1|0",
                          "2025-03-10|Images|1|7|0|0"}));
}

void TestDatabaseStore::operation_rows_keep_failures_undoable() {
    test::TestSandbox sandbox;
    test::LogCapture log;
    // With no microseconds the stored timestamps carry no fraction: "14:05:09" here, against
    // "14:05:09.123456" in the duplicate registry test.
    FixedClock clock(local_time(2025, 1, 31, 14, 5, 9));
    Database db(sandbox.path(QStringLiteral("store.db")), clock);
    const qint64 ok =
        db.log_operation(QStringLiteral("a.pdf"), QStringLiteral("/w/a.pdf"), QStringLiteral("/o/Documents/a.pdf"),
                         QStringLiteral("Documents"), QStringLiteral("organize"), 1234, QString(64, 'c'));
    // A failed operation has no destination or category. Both columns are NOT NULL, so the null
    // strings have to be stored as empty text, while the absent hash becomes NULL.
    const qint64 failed =
        db.log_operation(QStringLiteral("b.pdf"), QStringLiteral("/w/b.pdf"), QString(), QString(),
                         QStringLiteral("organize"), 0, std::nullopt, false, QStringLiteral("Permission denied"));
    // The return value is the id of the new row, counted from 1 in a fresh store.
    QCOMPARE(ok, 1);
    QCOMPARE(failed, 2);
    QVERIFY(log.messages_at(QStringLiteral("DEBUG")).contains(QStringLiteral("Logged operation ID: 2")));
    // SELECT * ties the expected text to the column order. Both rows end in can_undo 1, although
    // the second has success 0 and an error message.
    QCOMPARE(rows_of(db.db_path(), "SELECT * FROM file_operations ORDER BY id"),
             (QStringList{"1|2025-01-31T14:05:09|a.pdf|/w/a.pdf|/o/Documents/a.pdf|Documents|organize|1234|" +
                              QString(64, 'c') + "|1|NULL|1",
                          "2|2025-01-31T14:05:09|b.pdf|/w/b.pdf|||organize|0|NULL|0|Permission denied|1"}));
}

void TestDatabaseStore::sessions_open_and_end() {
    test::TestSandbox sandbox;
    test::LogCapture log;
    FixedClock clock(local_time(2025, 1, 31, 9, 0, 0));
    Database db(sandbox.path(QStringLiteral("store.db")), clock);
    const qint64 id = db.start_session(QStringLiteral("batch"), QStringLiteral("/home/u/Downloads"));
    QCOMPARE(id, 1);
    // An open session has a null end_time, 0 files and the status "active".
    QCOMPARE(one(db.db_path(), "SELECT * FROM sessions"),
             QStringLiteral("1|2025-01-31T09:00:00|NULL|batch|/home/u/Downloads|0|active"));
    clock.advance(90s);
    // Ending fills in the end time (09:00:00 plus 90 s is 09:01:30), the file count and the status
    // "completed"; the start time, mode and folder stay as they were.
    db.end_session(id, 42);
    QCOMPARE(one(db.db_path(), "SELECT * FROM sessions"),
             QStringLiteral("1|2025-01-31T09:00:00|2025-01-31T09:01:30|batch|/home/u/Downloads|42|completed"));
    // An unknown id is tolerated: no row is created and nothing is thrown, yet the "Ended session"
    // message is still logged, so that message does not prove a session existed.
    db.end_session(99, 5);
    QCOMPARE(rows_of(db.db_path(), "SELECT COUNT(*) FROM sessions WHERE id = 99"), QStringList{"0"});
    const QStringList info = log.messages_at(QStringLiteral("INFO"));
    QVERIFY(info.contains(QStringLiteral("Started session ID: 1")));
    QVERIFY(info.contains(QStringLiteral("Ended session ID: 1")));
    QVERIFY(info.contains(QStringLiteral("Ended session ID: 99")));
}

void TestDatabaseStore::config_snapshot_is_single_line_ascii_json() {
    test::TestSandbox sandbox;
    test::LogCapture log;
    FixedClock clock(local_time(2025, 1, 31, 9, 0, 0));
    Database db(sandbox.path(QStringLiteral("store.db")), clock);
    // ordered_json keeps keys in insertion order, where plain nlohmann::json would sort them. The
    // expected text below relies on that order.
    nlohmann::ordered_json config;
    // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
    // of "chargements" is one; joined up, it would become part of \xa9.
    config["watch_folder"] = "/home/u/T\xc3\xa9l\xc3\xa9"
                             "chargements";
    config["enable_ai"] = true;
    config["enable_ocr"] = false;
    config["max_file_size_mb"] = 100;
    config["ratio"] = 0.5;
    config["extensions"] = {".a", "\xf0\x9f\x93\x81"};
    // The inner pair of a string and a value makes this an object, {"k": null}, not an array.
    config["nested"] = {{"k", nullptr}};
    db.save_config(config, QStringLiteral("Session started"));
    // Without a description the column is NULL, and an empty object is still saved as a snapshot
    // of its own.
    db.save_config(nlohmann::ordered_json::object());
    QCOMPARE(rows_of(db.db_path(), "SELECT timestamp, config_json, description FROM config_history ORDER BY id"),
             (QStringList{
                 R"(2025-01-31T09:00:00|{"watch_folder": "/home/u/T\u00e9l\u00e9chargements", "enable_ai": true, )"
                 R"("enable_ocr": false, "max_file_size_mb": 100, "ratio": 0.5, "extensions": [".a", "\ud83d\udcc1"], )"
                 R"("nested": {"k": null}}|Session started)",
                 "2025-01-31T09:00:00|{}|NULL"}));
    QCOMPARE(log.messages_at(QStringLiteral("INFO")).count(QStringLiteral("Saved configuration snapshot")), 2);
}

void TestDatabaseStore::database_size_follows_the_file() {
    test::TestSandbox sandbox;
    Database db(sandbox.path(QStringLiteral("store.db")));
    QVERIFY(db.get_database_size() > 0);
    // The size is that of the main file alone; the -wal file beside it is not counted.
    QCOMPARE(db.get_database_size(), QFileInfo(db.db_path()).size());
#if defined(Q_OS_WIN)
    QSKIP("Windows keeps a file that is open from being removed");
#endif
    // Unix lets an open file be unlinked, so the store is still open while its path is gone. The
    // size must then be 0, not an error. QSKIP above leaves the function, so this part does not
    // run on Windows.
    QVERIFY(QFile::remove(db.db_path()));
    QCOMPARE(db.get_database_size(), 0);
}

void TestDatabaseStore::wal_stays_bounded_without_the_keeper() {
    test::TestSandbox sandbox;
    Database db(sandbox.path(QStringLiteral("store.db")));
    QCOMPARE(one(db.db_path(), "PRAGMA journal_mode"), QStringLiteral("wal"));
    // After close() every operation's connection is the only one, which is when a WAL would
    // otherwise grow forever (about 4 frames per insert here, 2400 in all).
    db.close();
    // Operations must go on working after close(). A failed insert returns -1, so the test stops
    // at the first one that does not get a row id.
    for (int i = 0; i < 600; ++i)
        QVERIFY(db.log_operation(QStringLiteral("f%1.txt").arg(i), "/w/f", "/o/f", "Documents", "organize") > 0);
    // A WAL frame is a 24-byte header followed by one page, here of 4096 bytes, which makes 4120
    // bytes.
    const qint64 frame = 24 + 4096;
    // The limit is the 32-byte WAL header plus 1010 frames, 4,161,232 bytes, just above SQLite's
    // default automatic checkpoint at 1000 pages. The 2400 frames written in all would take about
    // 9.9 MB if the log were never reused. The actual size is printed on failure.
    QVERIFY2(QFileInfo(db.db_path() + "-wal").size() <= 32 + 1010 * frame,
             qPrintable(QString::number(QFileInfo(db.db_path() + "-wal").size())));
    // The limit of 1000 is above the 600 rows written, so the result shows that no insert was lost
    // while the log was being reused.
    QCOMPARE(db.get_operation_history(1000).size(), 600);
}

void TestDatabaseStore::construction_fails_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("logs_failure");
    // A folder that cannot be created stops construction before the store logs anything.
    QTest::newRow("parent is a file") << QStringLiteral("parent_is_file") << false;
    // Here the parent folder exists, so construction gets as far as opening the database and the
    // failure is logged.
    QTest::newRow("path is a folder") << QStringLiteral("path_is_folder") << true;
    QTest::newRow("read-only folder") << QStringLiteral("read_only") << true;
}

void TestDatabaseStore::construction_fails() {
    QFETCH(QString, kind);
    QFETCH(bool, logs_failure);
    test::TestSandbox sandbox;
    QString path;
    // Only the read-only case needs a lock, hence the optional. It is declared after the sandbox
    // so that it is destroyed first, while the folder still exists.
    std::optional<test::LockedFolder> lock;
    if (kind == QLatin1String("parent_is_file")) {
        sandbox.write_file(QStringLiteral("blocker"), "x");
        path = sandbox.path(QStringLiteral("blocker/store.db"));
    } else if (kind == QLatin1String("path_is_folder")) {
        path = sandbox.make_dir(QStringLiteral("store.db"));
    } else {
        const QString dir = sandbox.make_dir(QStringLiteral("locked"));
        lock.emplace(dir);
        // Permissions do not bind every user or file system. Without this check the constructor
        // could succeed there and the test would fail for a reason outside the store.
        if (!lock->effective())
            QSKIP("this file system cannot lock a folder against its owner");
        path = QDir(dir).filePath(QStringLiteral("store.db"));
    }
    // Capture starts only after the setup, so the check for an empty log covers the constructor
    // and nothing before it.
    test::LogCapture log;
    // The braces matter: Database(path); as a statement would declare a new variable named path
    // instead of constructing a store from the existing one.
    QVERIFY_THROWS_EXCEPTION(std::exception, Database{path});
    const QStringList errors = error_lines(log);
    if (logs_failure) {
        // One or two errors are accepted, because a lower-level error may be logged before the
        // constructor's own; the constructor's message must be the last. The check for an empty
        // list comes first because last() needs an entry.
        QVERIFY(!errors.isEmpty() && errors.size() <= 2);
        QVERIFY2(errors.last().startsWith(QStringLiteral("Failed to initialize database: ")),
                 qPrintable(errors.last()));
        QVERIFY(has_trace(log, errors.last()));
    } else {
        QVERIFY(log.lines().isEmpty());
    }
}

void TestDatabaseStore::corrupt_file_is_reported_not_overwritten() {
    test::TestSandbox sandbox;
    // The 20 characters repeated 300 times make 6000 bytes. The content has to be non-empty, since
    // SQLite takes an empty file for a new, valid database.
    const QByteArray garbage = QByteArray("this is no database ").repeated(300);
    const QString path = sandbox.write_file(QStringLiteral("store.db"), garbage);
    test::LogCapture log;
    QVERIFY_THROWS_EXCEPTION(std::exception, Database{path});
    // The failure is logged twice in a fixed order, first as the database error and then by the
    // constructor, with the same SQLite text in both.
    QCOMPARE(error_lines(log), (QStringList{QStringLiteral("Database error: file is not a database"),
                                            QStringLiteral("Failed to initialize database: file is not a database")}));
    QVERIFY(has_trace(log, QStringLiteral("Failed to initialize database: file is not a database")));
    // The file is read back byte for byte, so an attempt to repair, replace or truncate it during
    // the failed construction would show here.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), garbage);
}

void TestDatabaseStore::busy_database_fails_only_the_blocked_write() {
    test::TestSandbox sandbox;
    Database db(sandbox.path(QStringLiteral("store.db")));
    QVERIFY(db.log_operation(QStringLiteral("before.txt"), "/w/before.txt", "/o/before.txt", "Documents", "organize") >
            0);
    test::LogCapture log;
    {
        // A second connection plays the part of another program that holds the database. The block
        // limits its life, so it is closed before the store writes again.
        SQLite::Database holder(db.db_path().toStdString(), SQLite::OPEN_READWRITE);
        // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would wait until the first
        // write.
        holder.exec("BEGIN IMMEDIATE");
        holder.exec("INSERT INTO sessions (start_time, mode, watch_folder) VALUES ('t', 'batch', '/w')");
        // Readers still see the last committed state while the write lock is held.
        QCOMPARE(db.get_operation_history().size(), 1);
        // Only the blocked write is timed; the read above needs no lock and is finished before the
        // timer starts.
        QElapsedTimer waited;
        waited.start();
        // A write that cannot get the lock reports failure through its return value of -1 and does
        // not throw.
        QCOMPARE(db.log_operation(QStringLiteral("blocked.txt"), "/w/blocked.txt", "/o/blocked.txt", "Documents",
                                  "organize"),
                 -1);
        // The store must keep trying for about five seconds before it gives up. The bound is set
        // at 4900 ms to leave some room for timer differences.
        QVERIFY(waited.elapsed() >= 4900);
        holder.exec("ROLLBACK");
    }
    QVERIFY(has_trace(log, QStringLiteral("Database error: database is locked")));
    QVERIFY(has_trace(log, QStringLiteral("Failed to log operation: database is locked")));
    // One blocked write gives exactly these two errors, so waiting for the lock must not log any
    // errors of its own.
    QCOMPARE(error_lines(log).size(), 2);
    // The same Database object must be usable again once the lock is gone, without being reopened.
    QVERIFY(db.log_operation(QStringLiteral("after.txt"), "/w/after.txt", "/o/after.txt", "Documents", "organize") > 0);
    // The blocked row is absent, which shows that the failed write was neither stored in part nor
    // kept to be written later.
    QCOMPARE(rows_of(db.db_path(), "SELECT filename FROM file_operations ORDER BY id"),
             (QStringList{"before.txt", "after.txt"}));
}

// Provides main() with a core application and no GUI, so no display is needed. The .moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file, not in a header.
QTEST_GUILESS_MAIN(TestDatabaseStore)
#include "tst_database_store.moc"
