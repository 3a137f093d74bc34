// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/database/database.h"
#include "tests/support/read_all.h"
#include "tests/ui/window/settings_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>

#include <chrono>

using namespace ordivane;
using test::DialogRequest;
using test::SettingsFixture;

namespace {

using ordivane::test::read_all;

// Replaces the whole file with the given bytes. A failed check returns from this helper only: the
// running test is marked failed, yet the caller carries on with its next statement, so a later
// mismatch in the same test may merely follow from a write that failed here.
void write_text(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// Worked out on each call from the process's current directory, so call it once the fixture is in
// place. A path stored earlier would go on pointing at whatever directory was current at that
// time.
QString config_path() {
    return QDir::current().filePath(QStringLiteral("config.json"));
}

// Starting values unlike the defaults, so that "kept" and "defaulted" can be told apart.
const QString BEFORE =
    QStringLiteral("watch=/before/watch | output=/before/out | duplicates=false | ai=true | size=777 | interval=33 | "
                   "mode=batch");
// Must stay in step with BEFORE, which spells out the same seven values in the text form that
// controls() returns. The last argument is the batch switch: true here is "mode=batch" there.
// load_applies_in_order compares the two before it loads anything, so a mismatch shows up at once.
void set_before(const SettingsFixture& s) {
    s.set_controls(QStringLiteral("/before/watch"), QStringLiteral("/before/out"), false, true, 777, 33, true);
}

// The store's operation rows, read through a connection of the test's own.
int operation_count() {
    // The Database lives only for this call, so each count comes from the file as it stands now,
    // and no connection of the test's own is left open afterwards.
    Database store(get_default_db_path());
    return static_cast<int>(store.get_operation_history(100000).size());
}

} // namespace

// Checks the window's settings and maintenance commands from the outside. A typical test builds a
// SettingsFixture, puts the controls or the store in a known state, clears the recorded dialogs,
// queues the answers the command will ask for, and then calls the window's method directly. It
// then compares what is left: the controls, the file, the dialogs, the log and the activity feed,
// whose newest line comes first. Qt Test runs a slot once for each row of its "_data" partner, so
// each row gets a fixture of its own.
class TestSettings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void save_writes_the_file_layout_data();
    void save_writes_the_file_layout();
    void save_change_load_round_trip();
    void duplicate_policy_saved_and_loaded_data();
    void duplicate_policy_saved_and_loaded();
    void save_failure_shows_the_error();
    void load_applies_in_order_data();
    void load_applies_in_order();
    void load_at_start_up_data();
    void load_at_start_up();
    void changes_are_kept_at_once_data();
    void changes_are_kept_at_once();
    void window_frame_and_tab_are_remembered();
    void reset_is_kept_too();
    void load_without_a_file_says_so();
    void reset_declined_changes_nothing();
    void export_logs_outcomes_data();
    void export_logs_outcomes();
    void optimize_database_answers_data();
    void optimize_database_answers();
    void clear_old_data_answers_data();
    void clear_old_data_answers();
    void open_watch_folder_cases_data();
    void open_watch_folder_cases();
    void open_output_folder_without_run_data();
    void open_output_folder_without_run();
    void open_output_folder_after_a_run();
    void exit_closes_the_window();
};

// The keys that came after the original seven, as an untouched window writes them.
const QByteArray LATER_KEYS_AS_DEFAULTS =
    ",\n    \"file_types\": \"\",\n    \"backup_before_move\": false,\n    \"backup_folder\": \"\",\n"
    "    \"recursive\": false,\n    \"include_hidden\": false,\n"
    "    \"rules_engine\": true,\n    \"content_analysis\": true,\n"
    "    \"auto_organize\": true,\n    \"visual_analytics\": true,\n    \"detailed_logging\": true,\n"
    "    \"preview_before_batch\": true,\n    \"quiet_seconds\": 0.5,\n"
    "    \"duplicate_action\": \"folder\",\n    \"keep_shortest_name\": false,\n"
    "    \"desktop_notifications\": false,\n    \"close_action\": \"\",\n    \"window_geometry\": \"\",\n"
    "    \"current_tab\": 0";

// The expected column is the complete text, so key order, the four-space indent and the missing
// newline after the last brace are all part of the check. Size 250, interval 12 and the two
// switches are the same in both rows because the test sets them itself. The folder emoji, U+1F4C1,
// has to come out as two escapes: 0xF4C1 is left after taking off 0x10000, which gives d83d from
// its upper ten bits and dcc1 from its lower ten.
void TestSettings::save_writes_the_file_layout_data() {
    QTest::addColumn<QString>("watch");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ascii, continuous, empty output")
        << "/home/ana/Downloads"
        << "" << false
        << QByteArray("{\n    \"watch_folder\": \"/home/ana/Downloads\",\n    \"output_folder\": \"\",\n"
                      "    \"enable_duplicates\": false,\n    \"ai_classification\": true,\n"
                      "    \"max_file_size_mb\": 250,\n    \"scan_interval_sec\": 12,\n    \"mode\": \"continuous\"" +
                      LATER_KEYS_AS_DEFAULTS + "\n}");
    // Latin and CJK letters, an emoji beyond the BMP (a surrogate pair), a quote and a backslash;
    // the folder text is kept as typed: trailing separator and ".." not normalized away.
    QTest::newRow("non-ascii, batch, unnormalized")
        << QStringLiteral("/home/zoë/Grün/文件/../📁 \"x\"\\/") << QStringLiteral("C:\\Users\\Łukasz") << true
        << QByteArray("{\n    \"watch_folder\": \"/home/zo\\u00eb/Gr\\u00fcn/\\u6587\\u4ef6/../\\ud83d\\udcc1 "
                      "\\\"x\\\"\\\\/\",\n    \"output_folder\": \"C:\\\\Users\\\\\\u0141ukasz\",\n"
                      "    \"enable_duplicates\": false,\n    \"ai_classification\": true,\n"
                      "    \"max_file_size_mb\": 250,\n    \"scan_interval_sec\": 12,\n    \"mode\": \"batch\"" +
                      LATER_KEYS_AS_DEFAULTS + "\n}");
}

void TestSettings::save_writes_the_file_layout() {
    QFETCH(QString, watch);
    QFETCH(QString, output);
    QFETCH(bool, batch);
    QFETCH(QByteArray, expected);
    SettingsFixture s;
    // The order is watch, output, duplicates, classification, size, interval, batch. The literals
    // false, true, 250 and 12 must match the numbers written into the expected rows.
    s.set_controls(watch, output, false, true, 250, 12, batch);
    s.dialogs().clear();

    s.window().save_config();

    const QByteArray written = read_all(config_path());
    QCOMPARE(test::without_frame(written), expected);
    // The cast matters where char is signed: a raw UTF-8 byte such as 0xC3 would then be -61,
    // which is below 0x80, and the check would pass for it. As unsigned char it is 195 and fails.
    for (const char byte : written) {
        QVERIFY2(static_cast<unsigned char>(byte) < 0x80, "the settings file is pure ASCII");
    }
    // The list is compared as a whole, so a second box would fail the test too. It depends on the
    // dialogs having been cleared just before the save.
    QCOMPARE(s.boxes(), QStringList{QStringLiteral("Success: Configuration saved successfully!")});
    QCOMPARE(s.dialogs().last().icon, QMessageBox::Information);
    QCOMPARE(s.feed().value(0), QStringLiteral("💾 Configuration saved"));
    // Written through a temporary file: nothing but the settings file is left beside it.
    QCOMPARE(QDir::current().entryList({QStringLiteral("config.json*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("config.json")});

    // A second save replaces the file instead of appending to it.
    s.child<QSpinBox>("interval_spin")->setValue(13);
    s.window().save_config();
    // Only the interval differs between the two saves, so the expected text is edited in one
    // place, 12 to 13. Comparing the full text again also catches leftovers of the first save,
    // which looking for the new value alone would miss.
    QByteArray replaced = expected;
    replaced.replace("\"scan_interval_sec\": 12", "\"scan_interval_sec\": 13");
    QCOMPARE(test::without_frame(read_all(config_path())), replaced);
}

// The watch path holds an "e" followed by the combining accent U+0301. Composing the two into one
// letter on the way out or back in would look the same on screen but change the string, and the
// comparison with the folder field would fail.
void TestSettings::save_change_load_round_trip() {
    SettingsFixture s;
    const QString watch = QStringLiteral("/srv/Éte\u0301/日本/🎵music");
    s.set_controls(watch, QStringLiteral("/srv/out"), false, true, 4321, 42, true);
    const QString saved = s.controls();
    s.window().save_config();
    auto* notifications = s.child<QCheckBox>("notification_check");
    const bool notifications_before = notifications->isChecked();

    // Each of the seven values differs from the saved one, so a key that the load skips shows up
    // in controls(). Don't wait between these changes and the load: a changed control is also
    // written to the file without a save, as changes_are_kept_at_once shows, and that would
    // replace the values to be read back.
    s.set_controls(QStringLiteral("/elsewhere"), QString(), true, false, 10, 2, false);
    notifications->setChecked(!notifications_before);
    s.window().load_config();

    QCOMPARE(s.controls(), saved);
    QCOMPARE(s.child<QLineEdit>("folder_input")->text(), watch);
    // The notifications switch is kept with the rest.
    QCOMPARE(notifications->isChecked(), notifications_before);
    QCOMPARE(s.feed().value(0), QStringLiteral("📂 Configuration loaded"));
    QCOMPARE(s.log().messages_at(QStringLiteral("WARNING")).filter(QStringLiteral("config")), QStringList{});
}

// The index is the position in the combo box: 0 is written as "folder", 1 as "trash" and 2 as
// "leave". The expected text spans two lines of the file, so it also fixes that keep_shortest_name
// comes directly after duplicate_action.
void TestSettings::duplicate_policy_saved_and_loaded_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("shortest");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("trash, original name kept") << 1 << true
                                               << QByteArray("\"duplicate_action\": \"trash\",\n    "
                                                             "\"keep_shortest_name\": true,\n");
    QTest::newRow("left in place") << 2 << false
                                   << QByteArray("\"duplicate_action\": \"leave\",\n    "
                                                 "\"keep_shortest_name\": false,\n");
    QTest::newRow("the folder") << 0 << true
                                << QByteArray("\"duplicate_action\": \"folder\",\n    "
                                              "\"keep_shortest_name\": true,\n");
}

// The window shows and keeps the duplicate policy, so a save from the window never drops it.
void TestSettings::duplicate_policy_saved_and_loaded() {
    QFETCH(int, index);
    QFETCH(bool, shortest);
    QFETCH(QByteArray, written);
    SettingsFixture s;
    auto* action = s.child<QComboBox>("duplicate_action_combo");
    auto* keep = s.child<QCheckBox>("keep_shortest_check");
    // The starting state is pinned down first. In the row for index 0 the combo box does not move
    // at all, so there the tick box and the later load carry the test.
    QCOMPARE(action->currentIndex(), 0);
    QVERIFY(!keep->isChecked());
    action->setCurrentIndex(index);
    keep->setChecked(shortest);
    s.window().save_config();
    const QByteArray text = read_all(config_path());
    QVERIFY2(text.contains(written), text.constData());

    // Moves both controls away from what was saved, so that only the load can bring it back. The
    // remainder keeps the index in range and different from the saved one: 0 becomes 1, 1 becomes
    // 2 and 2 becomes 0.
    action->setCurrentIndex((index + 1) % 3);
    keep->setChecked(!shortest);
    s.window().load_config();
    QCOMPARE(action->currentIndex(), index);
    QCOMPARE(keep->isChecked(), shortest);
}

// A save that cannot write must end in a single error box, add nothing to the feed and leave what
// stands at the path as it was.
void TestSettings::save_failure_shows_the_error() {
    SettingsFixture s;
    // A folder in the file's place cannot be replaced by a file, not even by root.
    QVERIFY(QDir::current().mkdir(QStringLiteral("config.json")));
    const int feed_before = static_cast<int>(s.feed().size());
    s.dialogs().clear();

    s.window().save_config();

    QCOMPARE(s.dialogs().messages().size(), 1);
    const DialogRequest& box = s.dialogs().last();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QStringLiteral("Error"));
    // The reason after the heading depends on the system, so the test asks only that there is one:
    // the text has to be longer than its fixed first line.
    QVERIFY2(box.text.startsWith(QStringLiteral("Failed to save configuration:\n")) &&
                 box.text.size() > QStringLiteral("Failed to save configuration:\n").size(),
             qPrintable(box.text));
    QCOMPARE(s.feed().size(), feed_before);
    QVERIFY(QFileInfo(config_path()).isDir());
}

// Each row starts from BEFORE, and the expected text is what the controls show after the load. Two
// rules explain the values. A key missing from the file sets its control to the default, not to
// the earlier value. Values are applied in the order watch, output, duplicates, classification,
// size, interval, mode, and the first one of a wrong type ends the load there.
void TestSettings::load_applies_in_order_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("warning"); // start of the WARNING's error text; empty: loaded

    const QString defaults_batch =
        QStringLiteral("watch= | output= | duplicates=true | ai=false | size=1000 | interval=5 | mode=batch");
    QTest::newRow("only mode batch") << QByteArray(R"({"mode": "batch"})") << defaults_batch << "";
    QTest::newRow("empty object")
        << QByteArray("{}")
        << "watch= | output= | duplicates=true | ai=false | size=1000 | interval=5 | mode=continuous"
        << "";
    // The keys stand in the file in an order unlike the one they are applied in, and "theme" and
    // the nested "extra" belong to no control. Neither may cause a warning or keep a known key
    // from being applied.
    QTest::newRow("unknown keys ignored, keys in any order")
        << QByteArray(R"({"theme": "dark", "mode": "continuous", "scan_interval_sec": 7, "watch_folder": "/w",
                          "extra": {"nested": [1, 2]}, "output_folder": "/o", "max_file_size_mb": 12,
                          "ai_classification": true, "enable_duplicates": false})")
        << "watch=/w | output=/o | duplicates=false | ai=true | size=12 | interval=7 | mode=continuous"
        << "";
    // One value is far above its limit and the other just one above: 25000 becomes 10000 and 61
    // becomes 60. Out of range is not an error, so the load still counts as complete and no
    // warning is expected.
    QTest::newRow("numbers above the maximum clamp")
        << QByteArray(R"({"max_file_size_mb": 25000, "scan_interval_sec": 61})")
        << "watch= | output= | duplicates=true | ai=false | size=10000 | interval=60 | mode=continuous"
        << "";
    QTest::newRow("numbers below the minimum clamp")
        << QByteArray(R"({"max_file_size_mb": 0, "scan_interval_sec": -40})")
        << "watch= | output= | duplicates=true | ai=false | size=1 | interval=1 | mode=continuous"
        << "";
    // The first number is 2^64 - 1. Forced into a signed integer it would turn into -1 and clamp
    // to 1, the wrong end of the range, whereas the row expects 10000. The second is -2^63, the
    // lowest signed 64-bit value, and has to end at the minimum of 1.
    QTest::newRow("numbers beyond 64 bits clamp")
        << QByteArray(R"({"max_file_size_mb": 18446744073709551615, "scan_interval_sec": -9223372036854775808})")
        << "watch= | output= | duplicates=true | ai=false | size=10000 | interval=1 | mode=continuous"
        << "";
    // In a raw string literal the backslashes reach the file as they are, so the JSON parser does
    // the decoding here and not the C++ compiler. The last two escapes are a surrogate pair and
    // must come back as one emoji.
    QTest::newRow("escaped text comes back as letters")
        << QByteArray(R"({"watch_folder": "/home/zo\u00eb/\ud83d\udcc1", "mode": "batch"})")
        << QStringLiteral("watch=/home/zoë/📁 | output= | duplicates=true | ai=false | size=1000 | interval=5 | "
                          "mode=batch")
        << "";
    // The comparison is case-sensitive: "Batch" is not "batch". A value that is not recognised
    // falls back to continuous without a warning, although BEFORE had batch selected.
    QTest::newRow("any other mode value selects continuous")
        << QByteArray(R"({"mode": "Batch"})")
        << "watch= | output= | duplicates=true | ai=false | size=1000 | interval=5 | mode=continuous"
        << "";
    QTest::newRow("a mode of another type selects continuous")
        << QByteArray(R"({"mode": 1})")
        << "watch= | output= | duplicates=true | ai=false | size=1000 | interval=5 | mode=continuous"
        << "";

    // Failures: what came before the bad value stays applied, the rest keeps its earlier value.
    QTest::newRow("not json") << QByteArray(R"({"watch_folder": "/w",)") << BEFORE << "[json.exception.parse_error";
    // A file of zero bytes counts as damaged. It is not treated like "{}", which would load and
    // set the defaults.
    QTest::newRow("empty file") << QByteArray() << BEFORE << "[json.exception.parse_error";
    // The text is valid JSON, so the parser accepts it and the check for an object has to refuse
    // it. No control has been touched by then, hence BEFORE.
    QTest::newRow("json but not an object")
        << QByteArray(R"(["/w", "/o"])") << BEFORE << "expected a JSON object, got array";
    // A value that would be reported as the wrong type, nested 100,000 levels deep (200 KB).
    QTest::newRow("nested 100,000 levels")
        << QByteArray(R"({"watch_folder": )" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}") << BEFORE
        << "the document is nested deeper than 64 levels";
    // The string stops the load at the size. The four values before it are applied, while 777
    // stays. The interval stays at 33 and the mode at batch, even though the file holds a usable 9
    // and "continuous" for them.
    QTest::newRow("string where a number belongs, half-way")
        << QByteArray(R"({"watch_folder": "/w", "output_folder": "/o", "enable_duplicates": true,
                          "ai_classification": false, "max_file_size_mb": "20", "scan_interval_sec": 9,
                          "mode": "continuous"})")
        << "watch=/w | output=/o | duplicates=true | ai=false | size=777 | interval=33 | mode=batch"
        << "max_file_size_mb: expected an integer, got string \"20\"";
    // 2.5 is refused and not cut to 2. The size of 20 was applied just before, and the four keys
    // missing ahead of it have already gone to their defaults, which is why watch and output are
    // empty here.
    QTest::newRow("fraction where a whole number belongs")
        << QByteArray(R"({"max_file_size_mb": 20, "scan_interval_sec": 2.5})")
        << "watch= | output= | duplicates=true | ai=false | size=20 | interval=33 | mode=batch"
        << "scan_interval_sec: expected an integer, got a floating-point number 2.5";
    // The number 1 does not pass for true. Duplicates therefore stays at the earlier false, and
    // classification, which comes after it, stays at true. The output folder is missing from the
    // file and comes earlier, so it is emptied.
    QTest::newRow("number where a boolean belongs")
        << QByteArray(R"({"watch_folder": "/w", "enable_duplicates": 1})")
        << "watch=/w | output= | duplicates=false | ai=true | size=777 | interval=33 | mode=batch"
        << "enable_duplicates: expected true or false, got an integer 1";
    QTest::newRow("string where a boolean belongs")
        << QByteArray(R"({"ai_classification": "false"})")
        << "watch= | output= | duplicates=true | ai=true | size=777 | interval=33 | mode=batch"
        << "ai_classification: expected true or false, got string \"false\"";
    // A null is not the same as a missing key. Without the key the output folder would become
    // empty; with null the load stops there and "/before/out" stays.
    QTest::newRow("null where a text belongs")
        << QByteArray(R"({"watch_folder": "/w", "output_folder": null})")
        << "watch=/w | output=/before/out | duplicates=false | ai=true | size=777 | interval=33 | mode=batch"
        << "output_folder: expected a string, got null";
    QTest::newRow("number where a text belongs")
        << QByteArray(R"({"watch_folder": 5})") << BEFORE << "watch_folder: expected a string, got an integer 5";
    // Taken as a number, true would be 1, a legal size, and the mistake would go unnoticed. The
    // load has to look at the type before it looks at the value.
    QTest::newRow("boolean where a number belongs")
        << QByteArray(R"({"max_file_size_mb": true})")
        << "watch= | output= | duplicates=true | ai=false | size=777 | interval=33 | mode=batch"
        << "max_file_size_mb: expected an integer, got boolean true";
}

// Loads the row's file over the BEFORE values and checks the controls, and then that a failure is
// reported in the log alone: one warning, no dialog and no line in the feed.
void TestSettings::load_applies_in_order() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QFETCH(QString, warning);
    SettingsFixture s;
    set_before(s);
    QCOMPARE(s.controls(), BEFORE);
    // Written after the controls were set and loaded without waiting in between. Changed controls
    // are written to this same path by themselves, so a wait could put the window's own text in
    // place of the row's.
    write_text(config_path(), content);
    const QStringList feed_before = s.feed();
    s.dialogs().clear();
    s.log().clear();

    s.window().load_config();

    QCOMPARE(s.controls(), expected);
    QCOMPARE(s.dialogs().requests().size(), 0);
    const QStringList warnings = s.log().messages_at(QStringLiteral("WARNING"));
    if (warning.isEmpty()) {
        QCOMPARE(warnings, QStringList{});
        // The new line goes in front of the earlier ones, and the whole list is compared, so an
        // extra line or a changed older one fails as well.
        QCOMPARE(s.feed(), QStringList{QStringLiteral("📂 Configuration loaded")} + feed_before);
    } else {
        QCOMPARE(warnings.size(), 1);
        // Only the start is compared. After "[json.exception.parse_error" comes the JSON library's
        // own wording, which the rows leave open.
        QVERIFY2(warnings[0].startsWith(QStringLiteral("Could not load config: ") + warning), qPrintable(warnings[0]));
        QCOMPARE(s.feed(), feed_before);
    }
}

void TestSettings::load_at_start_up_data() {
    QTest::addColumn<QString>("kind"); // "missing", "valid", "damaged", "folder"
    QTest::newRow("no settings file") << "missing";
    QTest::newRow("saved settings") << "valid";
    QTest::newRow("damaged file") << "damaged";
    QTest::newRow("unreadable: a folder") << "folder";
    QTest::newRow("nested 100,000 levels") << "nested";
}

// The callable puts the file in place before the window exists, since the window reads its
// settings while it starts and this test never calls load_config itself. It builds the path from
// the sandbox it is handed, not through config_path().
void TestSettings::load_at_start_up() {
    QFETCH(QString, kind);
    SettingsFixture s([&](const test::TestSandbox& sandbox) {
        const QString path = QDir(sandbox.work_dir()).filePath(QStringLiteral("config.json"));
        if (kind == QLatin1String("valid")) {
            write_text(path, R"({"watch_folder": "/start/w", "max_file_size_mb": 64, "mode": "batch"})");
        } else if (kind == QLatin1String("damaged")) {
            // The closing brace is missing. The defaults are expected later even though the watch
            // folder can be read in the text: the document has to parse as a whole before a single
            // value is applied.
            write_text(path, "{\"watch_folder\": \"/start/w\"");
        } else if (kind == QLatin1String("folder")) {
            // Something exists at the path but cannot be read as a file. This must be told apart
            // from the "missing" row: here a warning is expected, there silence.
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("nested")) {
            write_text(path, "{\"watch_folder\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}");
        }
    });
    const QString defaults =
        QStringLiteral("watch= | output= | duplicates=true | ai=false | size=1000 | interval=5 | mode=continuous");
    QCOMPARE(s.dialogs().messages().size(), 0);
    const QStringList warnings = s.log().messages_at(QStringLiteral("WARNING")).filter(QStringLiteral("config"));
    if (kind == QLatin1String("valid")) {
        QCOMPARE(s.controls(),
                 QStringLiteral("watch=/start/w | output= | duplicates=true | ai=false | size=64 | interval=5 | "
                                "mode=batch"));
        QCOMPARE(s.feed(), QStringList{QStringLiteral("📂 Configuration loaded")});
        QCOMPARE(warnings, QStringList{});
    } else {
        QCOMPARE(s.controls(), defaults);
        QCOMPARE(s.feed(), QStringList{});
        if (kind == QLatin1String("missing")) {
            QCOMPARE(warnings, QStringList{});
            // A first start without a settings file is normal, so the log may not mention it at
            // all, whatever the level, not just leave out a warning.
            QVERIFY(!s.log().contains(QStringLiteral("config")));
        } else {
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings[0].startsWith(QStringLiteral("Could not load config: ")), qPrintable(warnings[0]));
        }
        if (kind == QLatin1String("nested")) { // kept as it was
            QCOMPARE(warnings[0],
                     QStringLiteral("Could not load config: the document is nested deeper than 64 levels"));
            QFile file(QDir(s.sandbox().work_dir()).filePath(QStringLiteral("config.json")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The opening text with its space is 17 bytes and the closing brace is 1, so with
            // 100,000 brackets each way the file has 200,018 bytes. The same size after start-up
            // shows that the refused file was not replaced by the defaults.
            QCOMPARE(file.size(), qint64(100000 * 2 + 18));
        }
    }
}

// The names are the widgets' object names. Between them the rows reach all the branches of the
// test: a line edit, a spin box, a combo box, and buttons, both tick boxes and the mode's radio
// button.
void TestSettings::changes_are_kept_at_once_data() {
    QTest::addColumn<QString>("widget");
    QTest::newRow("watch folder") << "folder_input";
    QTest::newRow("a spin box") << "max_size_spin";
    QTest::newRow("the mode") << "batch_mode";
    QTest::newRow("desktop notifications") << "notification_check";
    QTest::newRow("a switch of the Settings tab") << "recursive_check";
    QTest::newRow("the duplicate policy") << "duplicate_action_combo";
}

// Every control is kept the moment it changes, without Save Configuration: a restart shows it.
void TestSettings::changes_are_kept_at_once() {
    QFETCH(QString, widget);
    auto s = std::make_unique<SettingsFixture>();
    QWidget* control = s->window().findChild<QWidget*>(widget);
    QVERIFY(control);
    // Changes the control according to its type and returns the value read back from it, so the
    // later comparison uses what the widget took, not what was asked for. Toggling suits the radio
    // button only because batch starts unselected: a selected button in an exclusive group cannot
    // be switched off by itself.
    const auto changed_value = [&]() -> QVariant {
        if (auto* line = qobject_cast<QLineEdit*>(control)) {
            line->setText(QStringLiteral("/kept/at/once"));
            return line->text();
        }
        if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            spin->setValue(64);
            return spin->value();
        }
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            combo->setCurrentIndex(2);
            return combo->currentIndex();
        }
        auto* button = qobject_cast<QAbstractButton*>(control);
        button->setChecked(!button->isChecked());
        return button->isChecked();
    };
    const QVariant value = changed_value();
    // Turns the event loop until the file appears. A new sandbox has no settings file, as
    // load_without_a_file_says_so checks, so its existence alone shows that the change was written
    // without a save.
    QTRY_VERIFY(QFileInfo::exists(config_path()));
    QVERIFY(s->dialogs().requests().isEmpty()); // no box: nothing was asked of the user

    // A restart: a second window in the same working directory reads the file again.
    s->f->window.reset();
    // Declared before the window that is given it, so it is destroyed after that window. The
    // fixture itself stays alive here; only its window is gone, which keeps the working directory
    // and the file for the second one.
    test::ScriptedDialogs dialogs;
    ui::MainWindow restarted(dialogs);
    QWidget* again = restarted.findChild<QWidget*>(widget);
    QVariant shown;
    if (auto* line = qobject_cast<QLineEdit*>(again)) {
        shown = line->text();
    } else if (auto* spin = qobject_cast<QSpinBox*>(again)) {
        shown = spin->value();
    } else if (auto* combo = qobject_cast<QComboBox*>(again)) {
        shown = combo->currentIndex();
    } else {
        shown = qobject_cast<QAbstractButton*>(again)->isChecked();
    }
    QCOMPARE(shown, value);
    QCOMPARE(dialogs.requests().size(), 0);
}

// Here the window is really shown, unlike in the tests that only touch controls, because its frame
// is what has to be remembered. The second window is never shown: its size must come from the file
// alone.
void TestSettings::window_frame_and_tab_are_remembered() {
    SettingsFixture s;
    s.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window()));
    s.window().tab_widget()->setCurrentIndex(ui::MainWindow::RULES_TAB);
    s.window().resize(1111, 777);
    // Read back instead of assuming 1111 by 777, since the window system or the layout may settle
    // on another size. What the restart must match is the size the window really had.
    const QSize size = s.window().size();
    // The tab and the frame are awaited separately, as they need not arrive in the same write. The
    // number 3 is RULES_TAB as stored, so moving that tab means changing this text too. For the
    // frame it is enough that the text is no longer empty.
    QTRY_VERIFY(read_all(config_path()).contains("\"current_tab\": 3"));
    QTRY_VERIFY(!read_all(config_path()).contains("\"window_geometry\": \"\""));
    s.f->window.reset();

    test::ScriptedDialogs dialogs;
    ui::MainWindow restarted(dialogs);
    QCOMPARE(restarted.tab_widget()->currentIndex(), int(ui::MainWindow::RULES_TAB));
    QCOMPARE(restarted.size(), size);
}

void TestSettings::reset_is_kept_too() {
    QString work_dir;
    {
        SettingsFixture s;
        work_dir = s.sandbox().work_dir();
        // None of the seven values is a default, and they are saved first. If the reset changed
        // only the controls and not the file, the restart below would show these values again.
        s.set_controls(QStringLiteral("/kept/w"), QStringLiteral("/kept/o"), false, true, 64, 9, true);
        s.window().save_config();
        s.dialogs().clear();
        // Queued before the command is called, because the question is asked and answered inside
        // reset_config(). An answer added afterwards would come too late.
        s.dialogs().answer_message(QMessageBox::Yes);

        s.window().reset_config();

        QCOMPARE(s.dialogs().requests().size(), 1);
        const DialogRequest& question = s.dialogs().last();
        QCOMPARE(question.title, QStringLiteral("Confirm Reset"));
        QCOMPARE(question.text, QStringLiteral("Reset all settings to default values?"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(s.controls(), QStringLiteral("watch= | output= | duplicates=true | ai=false | size=1000 | "
                                              "interval=5 | mode=continuous"));
        QCOMPARE(s.feed().value(0), QStringLiteral("🔄 Settings reset to defaults"));

        // A restart shows the defaults the reset brought back.
        s.f->window.reset();
        // The test does not wait between the reset and the end of the first window, so the
        // defaults have to be in the file by the time that window is gone.
        test::ScriptedDialogs dialogs;
        ui::MainWindow restarted(dialogs);
        QCOMPARE(restarted.findChild<QLineEdit*>(QStringLiteral("folder_input"))->text(), QString());
        QCOMPARE(restarted.findChild<QSpinBox*>(QStringLiteral("max_size_spin"))->value(), 1000);
        QVERIFY(!restarted.findChild<QRadioButton*>(QStringLiteral("batch_mode"))->isChecked());
        QCOMPARE(dialogs.requests().size(), 0);
    }
}

// Start-up passes over a missing file in silence, but here the user asked for a load and must be
// told. The box names the full path, so the expected text is built from the absolute form.
void TestSettings::load_without_a_file_says_so() {
    SettingsFixture s;
    QVERIFY(!QFileInfo::exists(config_path()));
    s.window().load_config();
    QCOMPARE(s.dialogs().messages().size(), 1);
    QCOMPARE(s.dialogs().last().title, QStringLiteral("No Saved Configuration"));
    QCOMPARE(s.dialogs().last().text, QStringLiteral("There is no saved configuration to load:\n") +
                                          QFileInfo(config_path()).absoluteFilePath());
}

// After "No" the controls must still show BEFORE, and the feed may not gain a line either.
void TestSettings::reset_declined_changes_nothing() {
    SettingsFixture s;
    set_before(s);
    const QStringList feed_before = s.feed();
    s.dialogs().answer_message(QMessageBox::No);

    s.window().reset_config();

    QCOMPARE(s.controls(), BEFORE);
    QCOMPARE(s.feed(), feed_before);
}

// The targets are relative, so they land in the working directory. "sub/../emoji.txt" checks that
// a path which is not in its simplest form is still usable.
void TestSettings::export_logs_outcomes_data() {
    QTest::addColumn<QStringList>("lines"); // fed to the log view first
    QTest::addColumn<QString>("target");    // the dialog's answer; "" cancels
    QTest::addColumn<QString>("outcome");   // "written", "cancelled", "failed"

    QTest::newRow("empty log view") << QStringList{} << "empty.txt"
                                    << "written";
    QTest::newRow("emoji lines") << QStringList{QStringLiteral("✅ report.pdf → Documents"),
                                                QStringLiteral("❌ 🎵 song.mp3: Error: denied")}
                                 << "sub/../emoji.txt"
                                 << "written";
    QTest::newRow("cancelled") << QStringList{QStringLiteral("line")} << ""
                               << "cancelled";
    QTest::newRow("folder missing") << QStringList{QStringLiteral("line")} << "no/such/folder/x.txt"
                                    << "failed";
}

void TestSettings::export_logs_outcomes() {
    QFETCH(QStringList, lines);
    QFETCH(QString, target);
    QFETCH(QString, outcome);
    SettingsFixture s;
    // On Unix a path through "sub/.." resolves only if "sub" exists, so the folder is made even
    // for the rows that don't use it.
    QDir().mkpath(QStringLiteral("sub"));
    auto* view = s.child<QTextEdit>("log_text");
    // Removes what the window logged while starting, so that the view holds only the row's lines
    // and the count of line breaks below comes out right.
    view->clear();
    for (const QString& line : lines) {
        s.window().log_activity(line);
    }
    const QString view_text = view->toPlainText();
    s.dialogs().clear();
    s.log().clear();
    // For the cancelled row no path is queued, and the file dialog then counts as dismissed.
    if (!target.isEmpty()) {
        s.dialogs().answer_path(target);
    }
    const int feed_before = static_cast<int>(s.feed().size());

    s.window().export_logs();

    const DialogRequest& ask = s.dialogs().requests().value(0);
    QCOMPARE(ask.kind, DialogRequest::Kind::save_file);
    QCOMPARE(ask.title, QStringLiteral("Export Logs"));
    QCOMPARE(ask.filter, QStringLiteral("Text Files (*.txt)"));
    // The proposed name carries the time of the export: eight digits for the day, an underscore
    // and six for the time. The captured part is parsed back and may be up to a minute from now,
    // which leaves room for a slow machine while still catching a wrong format or clock.
    const QRegularExpression proposed(QStringLiteral("^logs_(\\d{8}_\\d{6})\\.txt$"));
    const QRegularExpressionMatch name = proposed.match(ask.text);
    QVERIFY2(name.hasMatch(), qPrintable(ask.text));
    const QDateTime stamp = QDateTime::fromString(name.captured(1), QStringLiteral("yyyyMMdd_HHmmss"));
    QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 60);

    if (outcome == QLatin1String("cancelled")) {
        QCOMPARE(s.dialogs().requests().size(), 1);
        QCOMPARE(s.feed().size(), feed_before);
        QCOMPARE(QDir::current().entryList({QStringLiteral("*.txt")}, QDir::Files), QStringList{});
    } else if (outcome == QLatin1String("written")) {
        QCOMPARE(read_all(target), view_text.toUtf8());
        // Line breaks stand between the lines and not after the last one: two lines give one
        // break. The maximum covers the empty view, where 0 - 1 would ask for -1.
        QCOMPARE(QString::fromUtf8(read_all(target)).count(QLatin1Char('\n')), qMax(0, int(lines.size()) - 1));
        QCOMPARE(s.boxes(), QStringList{QStringLiteral("Success: Logs exported successfully!")});
        QCOMPARE(s.feed().value(0), QStringLiteral("📤 Logs exported successfully"));
    } else {
        QCOMPARE(s.dialogs().messages().size(), 1);
        const DialogRequest& box = s.dialogs().last();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Failed to export logs:\n")), qPrintable(box.text));
        const QString error = box.text.mid(QStringLiteral("Failed to export logs:\n").size());
        QVERIFY(!error.isEmpty());
        // The error text is cut out of the box and expected word for word in the log, so the user
        // and the log are given the same reason. There must be exactly one such entry.
        QCOMPARE(s.log().messages_at(QStringLiteral("ERROR")),
                 QStringList{QStringLiteral("Failed to export logs: ") + error});
        QCOMPARE(s.feed().size(), feed_before);
        QVERIFY(!QFileInfo::exists(target));
    }
}

namespace {

// The store's file replaced by bytes SQLite cannot read; its write-ahead log goes too, or the
// pages kept there would still be found.
void break_store(const QString& db) {
    QFile::remove(db + QStringLiteral("-wal"));
    QFile::remove(db + QStringLiteral("-shm"));
    // The bytes have to be there: SQLite takes an empty file for a new database and would open it
    // without complaint. This text is 34 bytes repeated 200 times, 6,800 in all, enough to be read
    // as a header and rejected.
    write_text(db, QByteArray("this is not a database file at all").repeated(200));
}

// Rows dated 200 days back, so that a clean-up has something to delete.
void fill_with_old_rows(int count) {
    // The store takes its timestamps from the clock it is given, here 24 * 200 = 4,800 hours back.
    // The clock is declared before the store that uses it and so outlives it.
    FixedClock past(std::chrono::system_clock::now() - std::chrono::hours(24 * 200));
    Database old(get_default_db_path(), past);
    // Bulk for the file size. It goes into each row twice, about 4,000 characters, so the 300 rows
    // of the optimize test take up more than a megabyte and their removal can be seen in the size.
    const QString filler(2000, QLatin1Char('x'));
    for (int i = 0; i < count; ++i) {
        old.log_operation(QStringLiteral("old%1.txt").arg(i), filler, QString(), QString(), QStringLiteral("organize"),
                          0, std::nullopt, false, filler);
    }
}

} // namespace

void TestSettings::optimize_database_answers_data() {
    QTest::addColumn<QString>("answer"); // "No", "Yes"
    QTest::addColumn<bool>("failing_store");
    QTest::newRow("declined") << "No" << false;
    QTest::newRow("compacted") << "Yes" << false;
    QTest::newRow("store fails") << "Yes" << true;
}

// Prepares a store with much free space in it, runs the command with the row's answer, and checks
// the file size, the boxes, the log and the feed against that answer.
void TestSettings::optimize_database_answers() {
    QFETCH(QString, answer);
    QFETCH(bool, failing_store);
    SettingsFixture s;
    const QString db = get_default_db_path();
    fill_with_old_rows(300);
    {
        // Deletes the rows of 200 days ago, which are older than 30 days. SQLite keeps the emptied
        // pages in the file for reuse, so it stays large until it is compacted. The inner block
        // closes this connection before the size is taken or the file is replaced.
        Database store(db);
        store.clear_old_data(30);
    }
    const qint64 size_before = QFileInfo(db).size();
    if (failing_store) {
        break_store(db);
    }
    s.dialogs().clear();
    s.log().clear();
    s.dialogs().answer_message(answer == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No);
    const QStringList feed_before = s.feed();

    s.window().optimize_database();
    // The outcome is read only after the window has settled, not straight after the call returns.
    QVERIFY(s.settled());

    const DialogRequest question = s.dialogs().requests().value(0);
    QCOMPARE(question.title, QStringLiteral("Optimize Database"));
    QCOMPARE(question.text, QStringLiteral("This will compact the database and free up space.\n\nThis may take a few "
                                           "seconds. Continue?"));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    if (answer == QLatin1String("No")) {
        // One request means the question was the end of it. The unchanged size then shows that the
        // file itself was left alone, which the missing log line would not prove.
        QCOMPARE(s.dialogs().requests().size(), 1);
        QVERIFY(!s.log().contains(QStringLiteral("Database vacuumed successfully")));
        QCOMPARE(QFileInfo(db).size(), size_before);
        QCOMPARE(s.feed(), feed_before);
    } else if (!failing_store) {
        const qint64 size_after = QFileInfo(db).size();
        QVERIFY(s.log().contains(QStringLiteral("Database vacuumed successfully")));
        // The old rows' pages are free, so compaction shrinks the file.
        QVERIFY2(size_after < size_before, qPrintable(QStringLiteral("%1 -> %2").arg(size_before).arg(size_after)));
        // Entry 0 is the question and entry 1 the result. The size is counted in units of
        // 1,048,576 bytes with two decimals, so 1,572,864 bytes would read as 1.50 MB, and it must
        // be the size after compaction.
        QCOMPARE(s.boxes().value(1), QStringLiteral("Success: Database optimized successfully!\n\nCurrent size: %1 MB")
                                         .arg(static_cast<double>(size_after) / 1048576.0, 0, 'f', 2));
        QCOMPARE(s.feed(), QStringList{QStringLiteral("💾 Database optimized")} + feed_before);
    } else {
        QCOMPARE(s.dialogs().messages().size(), 2);
        const DialogRequest& box = s.dialogs().last();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Failed to optimize database:\n")) &&
                     box.text.contains(QStringLiteral("not a database")),
                 qPrintable(box.text));
        QVERIFY(s.log()
                    .messages_at(QStringLiteral("ERROR"))
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Failed to vacuum database: ")));
        QCOMPARE(s.feed(), feed_before);
    }
}

// The old rows are 200 days old, so the number of days decides: a limit of 30 removes the five and
// leaves three, while 365 leaves all eight. A broken store cannot be counted at all, hence the -1.
void TestSettings::clear_old_data_answers_data() {
    QTest::addColumn<int>("days");        // the input dialog's answer; 0 cancels
    QTest::addColumn<QString>("confirm"); // "Yes", "No"
    QTest::addColumn<bool>("failing_store");
    QTest::addColumn<int>("rows_left"); // of 5 old and 3 recent rows; -1: not checked
    QTest::newRow("cancelled at the number") << 0 << "" << false << 8;
    QTest::newRow("declined") << 30 << "No" << false << 8;
    QTest::newRow("30 days") << 30 << "Yes" << false << 3;
    QTest::newRow("365 days keeps rows of 200 days") << 365 << "Yes" << false << 8;
    QTest::newRow("store fails") << 30 << "Yes" << true << -1;
}

void TestSettings::clear_old_data_answers() {
    QFETCH(int, days);
    QFETCH(QString, confirm);
    QFETCH(bool, failing_store);
    QFETCH(int, rows_left);
    SettingsFixture s;
    const QString db = get_default_db_path();
    fill_with_old_rows(5);
    {
        // This store gets no clock of its own, so its three rows are dated now and survive each
        // limit used in the rows.
        Database store(db);
        for (int i = 0; i < 3; ++i) {
            store.log_operation(QStringLiteral("new%1.txt").arg(i), QStringLiteral("/w/new"), QStringLiteral("/o/new"),
                                QStringLiteral("Documents"), QStringLiteral("organize"));
        }
    }
    // Checks the starting count before the command runs and before the store may be broken.
    // Otherwise a failed setup could pass for a clean-up.
    QCOMPARE(operation_count(), 8);
    if (failing_store) {
        break_store(db);
    }
    s.dialogs().clear();
    // An empty optional stands for the dialog being cancelled, which the rows write as 0. That is
    // no valid answer, since the dialog starts at 1. No reply to the second question is queued in
    // that case, because it must not be asked.
    s.dialogs().answer_int(days == 0 ? std::nullopt : std::optional<int>(days));
    if (!confirm.isEmpty()) {
        s.dialogs().answer_message(confirm == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No);
    }
    const QStringList feed_before = s.feed();

    s.window().clear_old_data();
    QVERIFY(s.settled());

    const DialogRequest ask = s.dialogs().requests().value(0);
    QCOMPARE(ask.kind, DialogRequest::Kind::integer);
    QCOMPARE(ask.title, QStringLiteral("Clear Old Data"));
    QCOMPARE(ask.text, QStringLiteral("Delete data older than how many days?"));
    QCOMPARE(ask.value, 90);
    QCOMPARE(ask.minimum, 1);
    QCOMPARE(ask.maximum, 365);
    if (days == 0) {
        // Cancelling at the number ends the command there: the warning must not appear, so the
        // number dialog is the only request.
        QCOMPARE(s.dialogs().requests().size(), 1);
    } else {
        const DialogRequest question = s.dialogs().requests().value(1);
        QCOMPARE(question.icon, QMessageBox::Warning);
        QCOMPARE(question.title, QStringLiteral("Confirm Deletion"));
        QCOMPARE(question.text, QStringLiteral("This will permanently delete all data older than %1 days.\n\nThis "
                                               "action cannot be undone. Continue?")
                                    .arg(days));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    }
    if (rows_left >= 0) {
        QCOMPARE(operation_count(), rows_left);
    }
    if (failing_store) {
        // The three are the number, the confirmation and the error box. Both questions come before
        // the store is touched, so its failure can only show after them.
        QCOMPARE(s.dialogs().requests().size(), 3);
        const DialogRequest& box = s.dialogs().last();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Failed to clear old data:\n")) &&
                     box.text.contains(QStringLiteral("not a database")),
                 qPrintable(box.text));
        QCOMPARE(s.feed(), feed_before);
    } else if (confirm == QLatin1String("Yes")) {
        // boxes() lists message boxes only and leaves the number dialog out. The confirmation is
        // therefore entry 0 and the success box entry 1, though it is the third request overall.
        QCOMPARE(s.boxes().value(1), QStringLiteral("Success: Old data cleared successfully!"));
        QCOMPARE(s.feed(),
                 QStringList{QStringLiteral("🗑️ Cleared data older than %1 days").arg(days)} + feed_before);
    } else {
        QCOMPARE(s.dialogs().messages().size(), confirm.isEmpty() ? 0 : 1);
        QCOMPARE(s.feed(), feed_before);
    }
}

namespace {

// The opener runs detached: a last request for a folder of its own marks the point by which
// every earlier one has been recorded.
void expect_opened(const SettingsFixture& s, const test::FolderOpenerStandIn& opener, QStringList expected) {
    // With nothing expected, the list to compare is the marker alone, so a folder opened by
    // mistake fails the test instead of arriving after it has ended.
    const QString marker = s.sandbox().make_dir(QStringLiteral("marker"));
    s.window().open_folder_in_explorer(marker);
    expected.append(marker);
    // Detached openers may finish in a different order from their requests, so the comparison goes
    // by a sorted list. opened() has to return its entries sorted in the same way.
    expected.sort();
    // Waits for the number of folders first and compares the names after that, so a wrong folder
    // is reported with both lists and not as a bare timeout.
    QTRY_COMPARE(opener.opened().size(), expected.size());
    QCOMPARE(opener.opened(), expected);
}

} // namespace

void TestSettings::open_watch_folder_cases_data() {
    QTest::addColumn<QString>("field"); // "@" stands for the sandbox
    QTest::addColumn<QString>("box");   // expected "title: text"; empty: the folder is shown
    QTest::newRow("empty field") << ""
                                 << "No Folder Selected: Please select a watch folder first.";
    QTest::newRow("existing folder") << "@/watched ünï"
                                     << "";
    QTest::newRow("missing folder") << "@/gone"
                                    << "Folder Not Found: The folder does not exist:\n@/gone";
}

// Runs the command on the row's field and expects either a box or an opened folder, never both: a
// row with a box text must leave the opener with the marker alone.
void TestSettings::open_watch_folder_cases() {
    QFETCH(QString, field);
    QFETCH(QString, box);
    SettingsFixture s;
    test::FolderOpenerStandIn opener(s.sandbox());
    s.sandbox().make_dir(QStringLiteral("watched ünï"));
    // The sandbox's root is known only while the test runs, so the rows carry "@" and it is filled
    // in here, in the field and in the expected message alike.
    field.replace(QLatin1Char('@'), s.sandbox().root());
    box.replace(QLatin1Char('@'), s.sandbox().root());
    s.child<QLineEdit>("folder_input")->setText(field);
    // A folder that exists, put in the other field on purpose. If the command read the output
    // field by mistake, this root would be opened and show up in the comparison.
    s.child<QLineEdit>("output_input")->setText(s.sandbox().root());
    s.dialogs().clear();

    s.window().open_watch_folder_location();

    QCOMPARE(s.boxes(), box.isEmpty() ? QStringList{} : QStringList{box});
    expect_opened(s, opener, box.isEmpty() ? QStringList{field} : QStringList{});
}

void TestSettings::open_output_folder_without_run_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("box");
    QTest::newRow("empty field, no run") << ""
                                         << "No Output Folder: No output folder has been configured yet.";
    QTest::newRow("field") << "@/out"
                           << "";
    QTest::newRow("missing folder in the field") << "@/nowhere"
                                                 << "Folder Not Found: The folder does not exist:\n@/nowhere";
}

// Covers the time before a run has taken place, when the output field is all the command has to go
// by. An empty field must lead to the message, even with a watch folder filled in.
void TestSettings::open_output_folder_without_run() {
    QFETCH(QString, field);
    QFETCH(QString, box);
    SettingsFixture s;
    test::FolderOpenerStandIn opener(s.sandbox());
    s.sandbox().make_dir(QStringLiteral("out"));
    // A watch folder with an "Organized" folder inside is not assumed as the output.
    s.sandbox().make_dir(QStringLiteral("watch/Organized"));
    field.replace(QLatin1Char('@'), s.sandbox().root());
    box.replace(QLatin1Char('@'), s.sandbox().root());
    s.child<QLineEdit>("folder_input")->setText(s.sandbox().path(QStringLiteral("watch")));
    s.child<QLineEdit>("output_input")->setText(field);
    s.dialogs().clear();

    s.window().open_output_folder_location();

    QCOMPARE(s.boxes(), box.isEmpty() ? QStringList{} : QStringList{box});
    expect_opened(s, opener, box.isEmpty() ? QStringList{field} : QStringList{});
}

// Once a batch has run, the command shows the folder that run wrote to and no longer the field.
// The test asks twice, with the field changed and then emptied, and expects the same folder both
// times.
void TestSettings::open_output_folder_after_a_run() {
    SettingsFixture s;
    test::FolderOpenerStandIn opener(s.sandbox());
    s.sandbox().write_file(QStringLiteral("watch/a.txt"), "alpha");
    s.sandbox().make_dir(QStringLiteral("later"));
    // The run normalizes the folder it was given; the command shows the run's form of it.
    s.child<QLineEdit>("output_input")->setText(s.sandbox().path(QStringLiteral("watch/../sorted/")));
    s.begin_batch(s.sandbox().path(QStringLiteral("watch")));
    QTRY_VERIFY_WITH_TIMEOUT(s.batch_done(), 20000);
    // canonicalFilePath() returns an empty string for a path that does not exist. The test never
    // creates "sorted", so the next check also shows that the run made it.
    const QString run_folder = QFileInfo(s.sandbox().path(QStringLiteral("sorted"))).canonicalFilePath();
    QVERIFY(!run_folder.isEmpty());

    // Changing the field after the run does not change which folder is shown; nor does emptying it.
    s.child<QLineEdit>("output_input")->setText(s.sandbox().path(QStringLiteral("later")));
    s.window().open_output_folder_location();
    s.child<QLineEdit>("output_input")->clear();
    s.window().open_output_folder_location();

    // The folder is listed twice, once for each request: a command that ignored the second one
    // because the field was empty would come up one short.
    expect_opened(s, opener, {run_folder, run_folder});
    QCOMPARE(s.boxes().filter(QStringLiteral("Output Folder")), QStringList{});
}

namespace {
// Counts the close events sent to the object it is installed on. It hands each event on to the
// base class, which lets it through, so the window still closes as usual and the count does not
// change what is being tested.
class CloseCounter final : public QObject {
public:
    int closes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            ++closes;
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void TestSettings::exit_closes_the_window() {
    SettingsFixture s;
    s.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window()));
    // Declared after the fixture and so destroyed before the window it watches. Qt drops a
    // destroyed object from the filters by itself, so it needs no explicit removal.
    CloseCounter counter;
    s.window().installEventFilter(&counter);

    s.window().exit_application();

    // Read right after the call, without waiting: the close event has to be delivered before
    // exit_application() returns, and only once. That the window disappears is given time on the
    // next line.
    QCOMPARE(counter.closes, 1);
    QTRY_VERIFY(!s.window().isVisible());
}

// Supplies main() with the application object that widgets need, then runs the slots of the class.
// The moc file is included below it because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
