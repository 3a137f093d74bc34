// SPDX-License-Identifier: LicenseRef-Proprietary
// The settings record against real settings files: its defaults, the bytes it writes, what a
// file read into it gives (defaults for missing keys, numbers clamped, a bad value stopping the
// read) and that a save and a load give the same record back.

#include "app/core/settings/settings_file.h"
#include "tests/support/read_all.h"
#include "tests/support/test_sandbox.h"

#include <QFile>
#include <QtTest>

using namespace ordivane;

// Checks how a Settings record becomes JSON text and how such text becomes a record again. Writing
// is compared byte by byte, because key order, indentation and escapes are part of what is kept.
// Reading is tried on records that first hold values unlike the defaults, which shows whether a
// key was read, defaulted or left alone. Keys are read in one fixed order into the caller's
// record, and a bad value throws at its place, so the keys before it are applied and those after
// it are not. The types are declared here so that they can be table columns.
Q_DECLARE_METATYPE(ordivane::Settings)
Q_DECLARE_METATYPE(ordivane::DuplicateAction)

namespace {

// A record with every value unlike its default.
Settings unusual() {
    // The numbers and the tab lie inside their ranges and the close answer is an accepted one,
    // because the tests load this record back and clamp it and expect it unchanged. The quiet time
    // is not set here and stays at 0.5, as the expected bytes show.
    Settings s;
    // The accent is a separate combining character after the E, and the music sign lies outside
    // the 16-bit range. A save or load that normalised text or split a surrogate pair would change
    // this path.
    s.watch_folder = QStringLiteral("/srv/Éte\u0301/日本/🎵music");
    s.output_folder = QStringLiteral("/srv/out");
    s.mode = RunMode::batch;
    s.enable_duplicates = false;
    s.ai_classification = true;
    s.auto_organize = false;
    s.desktop_notifications = true;
    s.max_file_size_mb = 4321;
    s.scan_interval_sec = 42;
    s.file_type_filter = QStringLiteral(".pdf, .jpg");
    s.recursive = true;
    s.include_hidden = true;
    s.backup_before_move = true;
    s.backup_folder = QStringLiteral("/srv/backup/Łódź");
    s.detailed_logging = false;
    s.content_analysis = false;
    s.rules_engine = false;
    s.visual_analytics = false;
    s.preview_before_batch = false;
    s.duplicate_action = DuplicateAction::trash;
    s.keep_shortest_name = true;
    s.close_action = QStringLiteral("minimize");
    s.window_geometry = QStringLiteral("AdnQywAD");
    s.current_tab = 3;
    return s;
}

using ordivane::test::read_all;

} // namespace

class TestSettingsRecord final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void file_bytes_data();
    void file_bytes();
    void save_then_load_gives_the_record_back();
    void read_into_record_data();
    void read_into_record();
    void unreadable_files_leave_the_record_alone_data();
    void unreadable_files_leave_the_record_alone();
    void clamped_brings_numbers_into_range();
    void preview_flag_data();
    void preview_flag();
    void quiet_period_data();
    void quiet_period();
    void duplicate_policy_data();
    void duplicate_policy();
    void close_action_and_tab_data();
    void close_action_and_tab();
    void one_folder_file_keeps_its_bytes_data();
    void one_folder_file_keeps_its_bytes();
    void several_folders_round_trip();
    void bad_folder_lists_data();
    void bad_folder_lists();
};

// Pins the values a new user starts with. They are also what a missing key turns into on reading,
// so a changed default alters the meaning of files that lack the key.
void TestSettingsRecord::defaults() {
    const Settings s;
    QCOMPARE(s.watch_folder, QString());
    QCOMPARE(s.output_folder, QString());
    QCOMPARE(s.mode, RunMode::continuous);
    QVERIFY(s.enable_duplicates);
    QVERIFY(!s.ai_classification);
    QVERIFY(s.auto_organize);
    QVERIFY(!s.desktop_notifications);
    QCOMPARE(s.max_file_size_mb, 1000);
    QCOMPARE(s.scan_interval_sec, 5);
    QCOMPARE(s.file_type_filter, QString());
    QVERIFY(!s.recursive);
    QVERIFY(!s.backup_before_move);
    QCOMPARE(s.backup_folder, QString());
    QVERIFY(s.detailed_logging);
    // On, unlike the check box's first showing: every file has always been analysed.
    QVERIFY(s.content_analysis);
    QVERIFY(s.rules_engine);
    QVERIFY(s.visual_analytics);
    // The limits are inclusive: the reading tests bring 25000 down to 10000 and 61 down to 60.
    QCOMPARE(MAX_FILE_SIZE_MB_RANGE.minimum, 1);
    QCOMPARE(MAX_FILE_SIZE_MB_RANGE.maximum, 10000);
    QCOMPARE(SCAN_INTERVAL_SEC_RANGE.minimum, 1);
    QCOMPARE(SCAN_INTERVAL_SEC_RANGE.maximum, 60);
}

void TestSettingsRecord::file_bytes_data() {
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QByteArray>("expected");
    // The keys stand in the file's own order, which is not that of the record's members, with four
    // spaces of indentation and no line break at the end.
    QTest::newRow("defaults")
        << Settings{}
        << QByteArray(
               "{\n    \"watch_folder\": \"\",\n    \"output_folder\": \"\",\n"
               "    \"enable_duplicates\": true,\n    \"ai_classification\": false,\n"
               "    \"max_file_size_mb\": 1000,\n    \"scan_interval_sec\": 5,\n"
               "    \"mode\": \"continuous\",\n"
               "    \"file_types\": \"\",\n    \"backup_before_move\": false,\n"
               "    \"backup_folder\": \"\",\n    \"recursive\": false,\n    \"include_hidden\": false,\n"
               "    \"rules_engine\": true,\n    \"content_analysis\": true,\n"
               "    \"auto_organize\": true,\n    \"visual_analytics\": true,\n"
               "    \"detailed_logging\": true,\n    \"preview_before_batch\": true,\n    \"quiet_seconds\": 0.5,\n"
               "    \"duplicate_action\": \"folder\",\n    \"keep_shortest_name\": false,\n"
               "    \"desktop_notifications\": false,\n    \"close_action\": \"\",\n"
               "    \"window_geometry\": \"\",\n    \"current_tab\": 0\n}");
    // The original seven keys first, byte for byte as they always were, then the later ones.
    Settings s = unusual();
    s.watch_folder = QStringLiteral("/home/zoë/📁 \"x\"\\");
    s.output_folder = QStringLiteral("C:\\Users\\Łukasz");
    QTest::newRow("every value changed, non-ascii")
        << s
        << QByteArray(
               "{\n    \"watch_folder\": \"/home/zo\\u00eb/\\ud83d\\udcc1 \\\"x\\\"\\\\\",\n"
               "    \"output_folder\": \"C:\\\\Users\\\\\\u0141ukasz\",\n"
               "    \"enable_duplicates\": false,\n    \"ai_classification\": true,\n"
               "    \"max_file_size_mb\": 4321,\n    \"scan_interval_sec\": 42,\n    \"mode\": \"batch\",\n"
               "    \"file_types\": \".pdf, .jpg\",\n    \"backup_before_move\": true,\n"
               "    \"backup_folder\": \"/srv/backup/\\u0141\\u00f3d\\u017a\",\n    \"recursive\": true,\n"
               "    \"include_hidden\": true,\n    \"rules_engine\": false,\n    \"content_analysis\": false,\n"
               "    \"auto_organize\": false,\n    \"visual_analytics\": false,\n"
               "    \"detailed_logging\": false,\n    \"preview_before_batch\": false,\n    \"quiet_seconds\": 0.5,\n"
               "    \"duplicate_action\": \"trash\",\n    \"keep_shortest_name\": true,\n"
               "    \"desktop_notifications\": true,\n    \"close_action\": \"minimize\",\n"
               "    \"window_geometry\": \"AdnQywAD\",\n    \"current_tab\": 3\n}");
}

void TestSettingsRecord::file_bytes() {
    QFETCH(Settings, settings);
    QFETCH(QByteArray, expected);
    test::TestSandbox sandbox;
    // The text is compared in memory first and then as read from disk, so a failure shows whether
    // the wording or the writing is at fault.
    QCOMPARE(settings_file_text(settings), expected);
    const QString path = sandbox.path(QStringLiteral("config.json"));
    save_settings_file(path, settings);
    QCOMPARE(read_all(path), expected);
}

void TestSettingsRecord::save_then_load_gives_the_record_back() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("config.json"));
    const Settings saved = unusual();
    save_settings_file(path, saved);

    // Loaded into a record holding the defaults: every saved value comes back; the only value
    // the file does not hold (the notifications box) keeps what the record had.
    Settings loaded;
    load_settings_file(path, loaded);
    QCOMPARE(loaded.watch_folder, saved.watch_folder);
    QCOMPARE(loaded.output_folder, saved.output_folder);
    QCOMPARE(loaded.mode, saved.mode);
    QCOMPARE(loaded.enable_duplicates, saved.enable_duplicates);
    QCOMPARE(loaded.ai_classification, saved.ai_classification);
    QCOMPARE(loaded.max_file_size_mb, saved.max_file_size_mb);
    QCOMPARE(loaded.scan_interval_sec, saved.scan_interval_sec);
    QCOMPARE(loaded.preview_before_batch, saved.preview_before_batch);
    QCOMPARE(loaded.file_type_filter, saved.file_type_filter);
    QCOMPARE(loaded.backup_before_move, saved.backup_before_move);
    QCOMPARE(loaded.backup_folder, saved.backup_folder);
    QCOMPARE(loaded.recursive, saved.recursive);
    QCOMPARE(loaded.rules_engine, saved.rules_engine);
    QCOMPARE(loaded.content_analysis, saved.content_analysis);
    QCOMPARE(loaded.auto_organize, saved.auto_organize);
    QCOMPARE(loaded.visual_analytics, saved.visual_analytics);
    QCOMPARE(loaded.detailed_logging, saved.detailed_logging);
    // Every value comes back, the notifications switch, the close answer and the window's state
    // included.
    QCOMPARE(loaded.desktop_notifications, saved.desktop_notifications);
    QCOMPARE(loaded.close_action, saved.close_action);
    QCOMPARE(loaded.window_geometry, saved.window_geometry);
    QCOMPARE(loaded.current_tab, saved.current_tab);
    // Compares the whole record and so also covers fields without a line of their own above, such
    // as include_hidden and duplicate_action. The single comparisons are there to name the field
    // that differs.
    QVERIFY(loaded == saved);

    // Saving what was loaded writes the same bytes again.
    const QByteArray first = read_all(path);
    // Equal bytes here mean that loading and saving without a change does not slowly rewrite a
    // user's file.
    save_settings_file(path, loaded);
    QCOMPARE(read_all(path), first);
}

void TestSettingsRecord::read_into_record_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected"); // watch|output|dup|ai|size|interval|mode
    QTest::addColumn<QString>("error");    // start of the error; empty: none

    // A missing key does not keep the record's value but sets the default: the record starts with
    // /before/watch and 777 and ends with an empty path and 1000.
    QTest::newRow("empty object: every key defaulted") << QByteArray("{}") << "||1|0|1000|5|continuous"
                                                       << "";
    QTest::newRow("only mode batch") << QByteArray(R"({"mode": "batch"})") << "||1|0|1000|5|batch"
                                     << "";
    QTest::newRow("unknown keys ignored")
        << QByteArray(R"({"theme": "dark", "scan_interval_sec": 7, "watch_folder": "/w", "backup": true})")
        << "/w||1|0|1000|7|continuous"
        << "";
    // Numbers out of range are no error. They are brought to the nearest limit, and the reading
    // goes on to the later keys.
    QTest::newRow("above the maximum") << QByteArray(R"({"max_file_size_mb": 25000, "scan_interval_sec": 61})")
                                       << "||1|0|10000|60|continuous"
                                       << "";
    QTest::newRow("below the minimum") << QByteArray(R"({"max_file_size_mb": 0, "scan_interval_sec": -40})")
                                       << "||1|0|1|1|continuous"
                                       << "";
    // The first number does not fit a signed 64-bit integer. Cast to one it would be -1 and be
    // clamped to 1, so the expected 10000 shows that its size is judged before it is narrowed. The
    // second is the lowest signed value and ends at the minimum.
    QTest::newRow("beyond 64 bits")
        << QByteArray(R"({"max_file_size_mb": 18446744073709551615, "scan_interval_sec": -9223372036854775808})")
        << "||1|0|10000|1|continuous"
        << "";
    // An unknown mode falls back to continuous without an error, although the record starts in
    // batch. The check is case-sensitive.
    QTest::newRow("mode of another spelling") << QByteArray(R"({"mode": "Batch"})") << "||1|0|1000|5|continuous"
                                              << "";
    // A mode that is not text is treated like an unknown one, unlike the other keys, where a wrong
    // type stops the read.
    QTest::newRow("mode of another type") << QByteArray(R"({"mode": 1})") << "||1|0|1000|5|continuous"
                                          << "";
    // The record starts as /before/watch|/before/out|0|1|777|33|batch.
    QTest::newRow("bad number half-way: earlier keys applied, later kept")
        << QByteArray(R"({"watch_folder": "/w", "output_folder": "/o", "max_file_size_mb": "20",
                          "scan_interval_sec": 9, "mode": "continuous"})")
        << "/w|/o|1|0|777|33|batch"
        << "max_file_size_mb: expected an integer, got string \"20\"";
    // A fraction is refused and not rounded. The size was read before it and is 20, while the
    // interval stays at 33, and the mode, which is read later, stays at batch.
    QTest::newRow("fraction") << QByteArray(R"({"max_file_size_mb": 20, "scan_interval_sec": 2.5})")
                              << "||1|0|20|33|batch"
                              << "scan_interval_sec: expected an integer, got a floating-point number 2.5";
    // A 1 is not taken for true. Both folders were read earlier and have become empty by default,
    // while the flag itself keeps its old value.
    QTest::newRow("number for a flag") << QByteArray(R"({"enable_duplicates": 1})") << "||0|1|777|33|batch"
                                       << "enable_duplicates: expected true or false, got an integer 1";
    // A null is a value of the wrong type and not a missing key, so the output folder is neither
    // emptied nor defaulted.
    QTest::newRow("null for a text") << QByteArray(R"({"watch_folder": "/w", "output_folder": null})")
                                     << "/w|/before/out|0|1|777|33|batch"
                                     << "output_folder: expected a string, got null";
}

void TestSettingsRecord::read_into_record() {
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QFETCH(QString, error);
    Settings s;
    // These starting values all differ from the defaults. In the result, 777 therefore means "left
    // alone" and 1000 means "defaulted", which equal values could not tell apart.
    s.watch_folder = QStringLiteral("/before/watch");
    s.output_folder = QStringLiteral("/before/out");
    s.enable_duplicates = false;
    s.ai_classification = true;
    s.max_file_size_mb = 777;
    s.scan_interval_sec = 33;
    s.mode = RunMode::batch;
    s.file_type_filter = QStringLiteral(".txt");
    s.recursive = true;
    s.desktop_notifications = true;
    QString thrown;
    // Only the error for a bad value is expected here. Text that is not JSON at all would throw
    // another type from parse and leave the test by that exception.
    try {
        settings_from_json(nlohmann::json::parse(json.toStdString()), s);
    } catch (const SettingsValueError& e) {
        thrown = QString::fromUtf8(e.what());
    }
    // Joins the seven fields into one text, so a row can state its expected record in a single
    // column and a failure prints all of them side by side.
    const QString got = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(s.watch_folder, s.output_folder)
                            .arg(int(s.enable_duplicates))
                            .arg(int(s.ai_classification))
                            .arg(s.max_file_size_mb)
                            .arg(s.scan_interval_sec)
                            .arg(s.batch() ? QStringLiteral("batch") : QStringLiteral("continuous"));
    QCOMPARE(got, expected);
    if (error.isEmpty()) {
        QCOMPARE(thrown, QString());
    } else {
        // Rows give just the start of the message, which leaves its ending free to change.
        QVERIFY2(thrown.startsWith(error), qPrintable(thrown));
    }
    // The later keys come after the seven: a read stopped by a bad value leaves them alone, a
    // read that gets through gives them their defaults.
    QCOMPARE(s.file_type_filter, error.isEmpty() ? QString() : QStringLiteral(".txt"));
    QCOMPARE(s.recursive, !error.isEmpty());
    QCOMPARE(s.desktop_notifications, !error.isEmpty());
}

// An empty error means that some error is expected but its wording is not fixed, since any text
// starts with an empty one. The row for the large file gets its wording in the test, because the
// message begins with the sandbox's path.
void TestSettingsRecord::unreadable_files_leave_the_record_alone_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << "missing"
                             << "";
    QTest::newRow("not json") << "not json"
                              << "[json.exception.parse_error";
    QTest::newRow("empty") << "empty"
                           << "[json.exception.parse_error";
    QTest::newRow("an array") << "array"
                              << "expected a JSON object, got array";
    QTest::newRow("a folder") << "folder"
                              << "";
    QTest::newRow("over 1 MB") << "large"
                               << "";
}

void TestSettingsRecord::unreadable_files_leave_the_record_alone() {
    QFETCH(QString, kind);
    QFETCH(QString, error);
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("config.json"));
    // Lays out what the row names at the file's path. The "missing" row matches no branch, so
    // nothing is there when the load begins.
    if (kind == QLatin1String("not json")) {
        // The object breaks off after its first key. That key is complete, so a reader that
        // applied keys while parsing would change the watch folder before it met the error.
        sandbox.write_file(QStringLiteral("config.json"), R"({"watch_folder": "/w",)");
    } else if (kind == QLatin1String("empty")) {
        sandbox.write_file(QStringLiteral("config.json"), QByteArray());
    } else if (kind == QLatin1String("array")) {
        // Valid JSON, so parsing succeeds and the refusal has to come from the check for an
        // object.
        sandbox.write_file(QStringLiteral("config.json"), R"(["/w"])");
    } else if (kind == QLatin1String("folder")) {
        sandbox.make_dir(QStringLiteral("config.json"));
    } else if (kind == QLatin1String("large")) {
        // A valid object padded past the limit: it would load, were it read.
        sandbox.write_file(QStringLiteral("config.json"),
                           R"({"watch_folder": "/w")" + QByteArray(1024 * 1024, ' ') + "}");
        // Set here and not in the row, because the path is known only once the sandbox exists.
        error = path + QStringLiteral(" is larger than its limit of 1 MB");
    }
    const Settings before = unusual();
    Settings s = before;
    QString thrown;
    // Catches the common base class, since a parse error, a wrong shape and a file that cannot be
    // read need not throw the same type.
    try {
        load_settings_file(path, s);
    } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
    }
    QVERIFY2(!thrown.isEmpty(), "an unreadable file is an error");
    QVERIFY2(thrown.startsWith(error), qPrintable(thrown));
    // Unlike a bad value half-way, these failures happen before the first key is applied, so the
    // record has to be untouched as a whole.
    QVERIFY(s == before);
}

void TestSettingsRecord::clamped_brings_numbers_into_range() {
    Settings s = unusual();
    // One number below its range and one above it: 0 is raised to 1 and 1000 is lowered to 60.
    s.max_file_size_mb = 0;
    s.scan_interval_sec = 1000;
    const Settings c = clamped(s);
    QCOMPARE(c.max_file_size_mb, 1);
    QCOMPARE(c.scan_interval_sec, 60);
    // Putting the two original numbers back into the clamped copy must give the record it was made
    // from. A difference means that clamping changed some other field.
    Settings rest = c;
    rest.max_file_size_mb = s.max_file_size_mb;
    rest.scan_interval_sec = s.scan_interval_sec;
    QVERIFY(rest == s);
    // A record already in range comes back as it was.
    QVERIFY(clamped(unusual()) == unusual());
}

void TestSettingsRecord::preview_flag_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("error"); // empty: none
    // The record starts with the preview off, so true can only come from the default of the
    // missing key.
    QTest::newRow("missing: on by default") << QByteArray(R"({"mode": "batch"})") << true << "";
    QTest::newRow("off") << QByteArray(R"({"preview_before_batch": false})") << false << "";
    QTest::newRow("on") << QByteArray(R"({"preview_before_batch": true})") << true << "";
    // The record starts with the preview off; a bad value leaves it so.
    QTest::newRow("text for the flag") << QByteArray(R"({"mode": "batch", "preview_before_batch": "yes"})") << false
                                       << "preview_before_batch: expected true or false, got string \"yes\"";
}

void TestSettingsRecord::preview_flag() {
    QFETCH(QByteArray, json);
    QFETCH(bool, preview);
    QFETCH(QString, error);
    // Pins the default in a new record, which the row with the missing key relies on.
    QVERIFY(Settings{}.preview_before_batch);
    Settings s;
    s.preview_before_batch = false;
    QString thrown;
    try {
        settings_from_json(nlohmann::json::parse(json.toStdString()), s);
    } catch (const SettingsValueError& e) {
        thrown = QString::fromUtf8(e.what());
    }
    QCOMPARE(s.preview_before_batch, preview);
    QCOMPARE(thrown, error);
    // Reset brings it back on with the other values the file holds.
    reset_saved_values(s);
    QVERIFY(s.preview_before_batch);
}

void TestSettingsRecord::quiet_period_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("error"); // empty: none
    // The record starts at 2 seconds, so 0.5 shows that the missing key was defaulted and not
    // left.
    QTest::newRow("missing: half a second") << QByteArray(R"({"mode": "batch"})") << 0.5 << "";
    QTest::newRow("a network share") << QByteArray(R"({"quiet_seconds": 7.5})") << 7.5 << "";
    // A whole number is accepted for this key. The reverse does not hold: the integer keys refuse
    // a fraction.
    QTest::newRow("whole seconds") << QByteArray(R"({"quiet_seconds": 12})") << 12.0 << "";
    // The range runs from 0.5 to 60 seconds. A 0 is raised to 0.5, so a file cannot switch the
    // waiting off.
    QTest::newRow("below the range") << QByteArray(R"({"quiet_seconds": 0})") << 0.5 << "";
    QTest::newRow("above the range") << QByteArray(R"({"quiet_seconds": 3600})") << 60.0 << "";
    // The record starts at 2 s; a bad value leaves it so.
    QTest::newRow("text for the number") << QByteArray(R"({"quiet_seconds": "5"})") << 2.0
                                         << "quiet_seconds: expected a number, got string \"5\"";
}

// The wait before a file is taken is saved after the switches and read back within its range.
void TestSettingsRecord::quiet_period() {
    QFETCH(QByteArray, json);
    QFETCH(double, seconds);
    QFETCH(QString, error);
    Settings s;
    s.quiet_seconds = 2.0;
    QString thrown;
    try {
        settings_from_json(nlohmann::json::parse(json.toStdString()), s);
    } catch (const SettingsValueError& e) {
        thrown = QString::fromUtf8(e.what());
    }
    QCOMPARE(s.quiet_seconds, seconds);
    QCOMPARE(thrown, error);

    Settings saved;
    saved.quiet_seconds = 7.5;
    // The search text includes the key before it, so it checks the place in the file as well as
    // the value and its spelling.
    QVERIFY(settings_file_text(saved).contains("    \"preview_before_batch\": true,\n    \"quiet_seconds\": 7.5,\n"));
    Settings loaded;
    // Reads the text just written into a record that holds the default 0.5, so the 7.5 below must
    // have come through the file.
    settings_from_json(nlohmann::json::parse(settings_file_text(saved).toStdString()), loaded);
    QCOMPARE(loaded.quiet_seconds, 7.5);
}

void TestSettingsRecord::duplicate_policy_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<DuplicateAction>("action");
    QTest::addColumn<bool>("shortest");
    QTest::addColumn<QString>("error"); // empty: none
    // The record starts at leave / on; a missing key gives the default, a bad one stops there.
    QTest::newRow("missing: the folder, first seen")
        << QByteArray(R"({"mode": "batch"})") << DuplicateAction::folder << false << "";
    QTest::newRow("trash") << QByteArray(R"({"duplicate_action": "trash", "keep_shortest_name": true})")
                           << DuplicateAction::trash << true << "";
    QTest::newRow("leave") << QByteArray(R"({"duplicate_action": "leave", "keep_shortest_name": false})")
                           << DuplicateAction::leave << false << "";
    QTest::newRow("folder") << QByteArray(R"({"duplicate_action": "folder"})") << DuplicateAction::folder << false
                            << "";
    // An unknown action stops the read, where an unknown mode falls back silently. The flag in the
    // same file is valid but is read later, so it stays on as the record had it.
    QTest::newRow("another spelling") << QByteArray(R"({"duplicate_action": "Trash", "keep_shortest_name": false})")
                                      << DuplicateAction::leave << true
                                      << "duplicate_action: expected \"folder\", \"trash\" or \"leave\", got "
                                         "string \"Trash\"";
    QTest::newRow("a flag for the action") << QByteArray(R"({"duplicate_action": true})") << DuplicateAction::leave
                                           << true << "duplicate_action: expected a string, got boolean true";
    // The action's key is missing and is read first, so it has already gone from leave to the
    // default folder when the bad flag stops the read.
    QTest::newRow("a text for the flag") << QByteArray(R"({"keep_shortest_name": "yes"})") << DuplicateAction::folder
                                         << true << "keep_shortest_name: expected true or false, got string \"yes\"";
}

void TestSettingsRecord::duplicate_policy() {
    QFETCH(QByteArray, json);
    QFETCH(DuplicateAction, action);
    QFETCH(bool, shortest);
    QFETCH(QString, error);
    Settings s;
    s.duplicate_action = DuplicateAction::leave;
    s.keep_shortest_name = true;
    QString thrown;
    try {
        settings_from_json(nlohmann::json::parse(json.toStdString()), s);
    } catch (const SettingsValueError& e) {
        thrown = QString::fromUtf8(e.what());
    }
    QCOMPARE(s.duplicate_action, action);
    QCOMPARE(s.keep_shortest_name, shortest);
    QCOMPARE(thrown, error);
    if (error.isEmpty()) {
        // After a complete read the record is written out and read into a new one. This shows that
        // the action's written word is one that the reader accepts.
        Settings again;
        settings_from_json(nlohmann::json::parse(settings_file_text(s).toStdString()), again);
        QVERIFY(again == s);
    }
}

void TestSettingsRecord::close_action_and_tab_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("close_action");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("error");
    // An empty answer is valid and is kept as it is, so the reader must not refuse it along with
    // the unknown words.
    QTest::newRow("ask") << R"({"close_action": "", "current_tab": 2})"
                         << "" << 2 << "";
    QTest::newRow("minimize") << R"({"close_action": "minimize"})"
                              << "minimize" << 0 << "";
    // The tab is brought into range like the other numbers: 99 becomes 4, the highest one allowed.
    QTest::newRow("exit, tab clamped") << R"({"close_action": "exit", "current_tab": 99})"
                                       << "exit" << 4 << "";
    // An unknown answer is an error. The record was new, so the empty answer and tab 0 are what it
    // already held.
    QTest::newRow("another answer") << R"({"close_action": "hide"})"
                                    << "" << 0 << "close_action: expected";
}

void TestSettingsRecord::close_action_and_tab() {
    QFETCH(QString, json);
    QFETCH(QString, close_action);
    QFETCH(int, tab);
    QFETCH(QString, error);
    Settings s;
    QString thrown;
    try {
        settings_from_json(nlohmann::json::parse(json.toStdString()), s);
    } catch (const SettingsValueError& e) {
        thrown = QString::fromUtf8(e.what());
    }
    // A row without an error needs an empty message. Testing that with startsWith alone would
    // accept any message, because every text starts with an empty one.
    QVERIFY2(error.isEmpty() ? thrown.isEmpty() : thrown.startsWith(error), qPrintable(thrown));
    QCOMPARE(s.close_action, close_action);
    QCOMPARE(s.current_tab, tab);
}

// A file written before the folder list existed: every key of that time, one folder.
QByteArray one_folder_file(const QByteArray& folder, const QByteArray& output) {
    // Both arguments go into the text as they are, so a caller has to pass them already escaped
    // for JSON. Recursive is true here, unlike its default, so the later check on the folder's
    // switch cannot be met by a default.
    return "{\n    \"watch_folder\": \"" + folder + "\",\n    \"output_folder\": \"" + output +
           "\",\n"
           "    \"enable_duplicates\": true,\n    \"ai_classification\": false,\n"
           "    \"max_file_size_mb\": 1000,\n    \"scan_interval_sec\": 5,\n"
           "    \"mode\": \"continuous\",\n"
           "    \"file_types\": \"\",\n    \"backup_before_move\": false,\n"
           "    \"backup_folder\": \"\",\n    \"recursive\": true,\n    \"include_hidden\": false,\n"
           "    \"rules_engine\": true,\n    \"content_analysis\": true,\n"
           "    \"auto_organize\": true,\n    \"visual_analytics\": true,\n"
           "    \"detailed_logging\": true,\n    \"preview_before_batch\": true,\n    \"quiet_seconds\": 0.5,\n"
           "    \"duplicate_action\": \"folder\",\n    \"keep_shortest_name\": false,\n"
           "    \"desktop_notifications\": false,\n    \"close_action\": \"\",\n"
           "    \"window_geometry\": \"\",\n    \"current_tab\": 0\n}";
}

void TestSettingsRecord::one_folder_file_keeps_its_bytes_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("folder");
    QTest::newRow("own output folder") << one_folder_file("/home/me/Downloads", "/home/me/Sorted")
                                       << QStringLiteral("/home/me/Downloads");
    // The file holds the escape as six plain characters, while the expected path holds the letter
    // itself. The round trip has to bring back the escape and not the letter's UTF-8 bytes.
    QTest::newRow("default output folder, non-ascii")
        << one_folder_file("/home/zo\\u00eb/In", "") << QStringLiteral("/home/zo\u00eb/In");
}

void TestSettingsRecord::one_folder_file_keeps_its_bytes() {
    QFETCH(QByteArray, file);
    QFETCH(QString, folder);
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("config.json"));
    // Written with a plain QFile and not with save_settings_file, so the bytes to be kept do not
    // come from the code under test.
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    // The file has to be closed before the load, as bytes still in QFile's buffer would be missing
    // from what is read.
    out.close();

    Settings loaded;
    load_settings_file(path, loaded);
    // The file holds no list, so the one entry is put together from the single-folder fields of
    // the record.
    const QList<WatchFolder> folders = loaded.watch_folders();
    QCOMPARE(folders.size(), 1);
    QCOMPARE(folders[0].path, folder);
    QCOMPARE(folders[0].output_folder, loaded.output_folder);
    QVERIFY(folders[0].recursive);
    // The file has no such switch for its folder, so it must count as enabled. Otherwise a user's
    // only folder would stop being watched after an update.
    QVERIFY(folders[0].enabled);
    QVERIFY(!loaded.organize_existing);

    save_settings_file(path, loaded);
    // With one folder, enabled and without organize_existing, the newer keys have to be left out.
    // A single added key would break this comparison.
    QCOMPARE(read_all(path), file);
}

void TestSettingsRecord::several_folders_round_trip() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("config.json"));
    Settings saved;
    saved.organize_existing = true;
    // An entry lists path, output folder, recursive and enabled in this order. The second has an
    // empty output folder and both switches off, so a mix-up between entries or a value filled in
    // from the first folder would show.
    saved.set_watch_folders({{QStringLiteral("/a"), QStringLiteral("/out/a"), true, true},
                             {QStringLiteral("/b/\u00e9"), QString(), false, false},
                             {QStringLiteral("/c"), QStringLiteral("/out/c"), true, true}});
    // Setting the list also fills the single-folder fields from its first entry, so code that
    // knows just one folder goes on working with that one.
    QCOMPARE(saved.watch_folder, QStringLiteral("/a"));
    QCOMPARE(saved.output_folder, QStringLiteral("/out/a"));
    QVERIFY(saved.recursive);
    save_settings_file(path, saved);

    const QByteArray text = read_all(path);
    // The keys an old reader knows name the first folder; the list comes after every other key.
    QVERIFY(text.startsWith("{\n    \"watch_folder\": \"/a\",\n    \"output_folder\": \"/out/a\",\n"));
    // The first folder is written twice, in the old keys and again as the first entry of the list.
    // The list is complete in itself and not just the folders beyond the first.
    QVERIFY(text.endsWith("    \"current_tab\": 0,\n    \"organize_existing\": true,\n"
                          "    \"watch_folders\": [\n"
                          "        {\n            \"path\": \"/a\",\n            \"output_folder\": \"/out/a\",\n"
                          "            \"recursive\": true,\n            \"enabled\": true\n        },\n"
                          "        {\n            \"path\": \"/b/\\u00e9\",\n            \"output_folder\": \"\",\n"
                          "            \"recursive\": false,\n            \"enabled\": false\n        },\n"
                          "        {\n            \"path\": \"/c\",\n            \"output_folder\": \"/out/c\",\n"
                          "            \"recursive\": true,\n            \"enabled\": true\n        }\n    ]\n}"));

    Settings loaded;
    load_settings_file(path, loaded);
    QVERIFY(loaded == saved);
    QCOMPARE(loaded.watch_folders().size(), 3);
    QCOMPARE(loaded.watch_folders()[1].path, QStringLiteral("/b/\u00e9"));

    // Back to one folder: the list and the switch leave the file, which reads as before.
    loaded.set_watch_folders({loaded.watch_folders().first()});
    loaded.organize_existing = false;
    save_settings_file(path, loaded);
    QVERIFY(!read_all(path).contains("watch_folders"));
    QVERIFY(!read_all(path).contains("organize_existing"));
    Settings again;
    // Gives the record an extra folder before loading. A file without a list must clear it;
    // otherwise folders the user has removed would live on in a record that is loaded again.
    again.more_folders = {{QStringLiteral("/stale")}};
    load_settings_file(path, again);
    QCOMPARE(again.watch_folders().size(), 1);
    QVERIFY(again == loaded);
}

// The list is stricter than the other keys inside an entry: a missing path is an error and gets no
// default. An error inside an entry names the inner key, "path" or "enabled", and not the list.
void TestSettingsRecord::bad_folder_lists_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("not an array") << QByteArray(R"({"watch_folders": "/a"})")
                                  << QStringLiteral("watch_folders: expected an array");
    QTest::newRow("entry not an object") << QByteArray(R"({"watch_folders": ["/a"]})")
                                         << QStringLiteral("watch_folders: expected an array of objects");
    QTest::newRow("entry without path") << QByteArray(R"({"watch_folders": [{"enabled": true}]})")
                                        << QStringLiteral("watch_folders: an entry without its path");
    QTest::newRow("path not text") << QByteArray(R"({"watch_folders": [{"path": 3}]})")
                                   << QStringLiteral("path: expected a string");
    QTest::newRow("switch not a flag") << QByteArray(R"({"watch_folders": [{"path": "/a", "enabled": 1}]})")
                                       << QStringLiteral("enabled: expected true or false");
}

void TestSettingsRecord::bad_folder_lists() {
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    Settings settings;
    settings.watch_folder = QStringLiteral("/kept");
    try {
        settings_from_json(nlohmann::json::parse(json.toStdString()), settings);
        // Reached only if nothing was thrown. Without it, a list that was wrongly accepted would
        // pass as long as it added no folder.
        QFAIL("the list was accepted");
    } catch (const SettingsValueError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(error), e.what());
    }
    // The keys read before the list stay applied; no folder of the broken list is taken.
    QVERIFY(settings.more_folders.isEmpty());
}

// These tests draw nothing and open no window, so an application without a GUI is enough and they
// run without a display.
QTEST_GUILESS_MAIN(TestSettingsRecord)
#include "tst_settings_record.moc"
