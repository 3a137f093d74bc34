// SPDX-License-Identifier: LicenseRef-Proprietary
// Every switch of the Dashboard and the Settings tab through the real window: a table of
// (control, value, files) run in batch mode and in continuous mode (real inotify events),
// compared by the files on disk, the rows in the store and the feed; then the switches that act
// on the window itself (charts, the log file's detail, the rule editor's note, the backup
// folder's Browse) and their keys in the settings file, restored at the next start.

#include "app/core/common/logger.h"
#include "app/ui/rules/rules_manager.h"
#include "tests/ui/window/run_helpers.h"

#include <QDate>
#include <QDateTime>
#include <QDirIterator>
#include <QTabWidget>
#include <QtTest>

#include <functional>

using namespace ordivane;
using test::RunFixture;

namespace {

// An upper bound, not a delay: the QTRY macros poll and go on as soon as their condition holds, so
// only a failing check waits the whole 15 seconds.
constexpr int TRY_MS = 15000;

using Setup = std::function<void(RunFixture&)>;

// Local date. tree() swaps it for <today>, so that the expected lists can be constants.
QString today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Every file below `root` as "relative path=content", today's date written as <today>.
QStringList tree(const QString& root) {
    // Only files are listed, so an empty folder leaves no entry and cannot fail a comparison.
    // Hidden files are listed too, so a stray one shows up as a difference.
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QString relative = QDir(root).relativeFilePath(path);
        // Only the path is rewritten, not the content: a backup under Organized/Backups/ in a
        // folder named after the day becomes "Organized/Backups/<today>/a.txt=a.txt".
        relative.replace(today(), QStringLiteral("<today>"));
        // A file that cannot be opened is listed with empty content ("a.txt="), which then differs
        // from the expected entry instead of going unnoticed.
        found << relative + QLatin1Char('=') + QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.readAll() : "");
    }
    // QDirIterator promises no order. The sort is case-sensitive, so expected lists must be
    // written that way: "Organized/..." comes before "b.txt", since capitals sort before small
    // letters.
    found.sort();
    return found;
}

// "name:category:ok" per operation row, sorted, then "name -> backup" per noted backup.
QStringList store_rows(const QString& db_path) {
    QStringList rows;
    // A separate read-only connection beside the window's own: it sees what was committed and
    // cannot change the store. SQLiteCpp throws if the file does not exist, since this mode never
    // creates it.
    SQLite::Database db(QFile::encodeName(db_path).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement ops(db, "SELECT filename, category, success FROM file_operations");
    while (ops.executeStep()) {
        rows << QStringLiteral("%1:%2:%3")
                    .arg(QString::fromStdString(ops.getColumn(0).getString()),
                         QString::fromStdString(ops.getColumn(1).getString()),
                         ops.getColumn(2).getInt() != 0 ? QStringLiteral("ok") : QStringLiteral("failed"));
    }
    // Sorted before the backups are appended, so operations come first. One sort over everything
    // would put "a.txt backed up" ahead of "a.txt:Documents:ok", because a space sorts before a
    // colon.
    rows.sort();
    // The inner join ties each backup to its operation: a backup whose operation_id matches no
    // operation gives no row, and the comparison with the expected rows then fails.
    SQLite::Statement backups(db, "SELECT o.filename FROM file_backups b JOIN file_operations o ON o.id = "
                                  "b.operation_id ORDER BY o.filename");
    while (backups.executeStep()) {
        rows << QString::fromStdString(backups.getColumn(0).getString()) + QStringLiteral(" backed up");
    }
    return rows;
}

} // namespace

// Qt Test runs the slots in the order declared here. The tests share no window, but the detailed
// logging switch belongs to the whole process, so a test that turns it off has to turn it on again
// before it ends.
class TestWindowControls final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the test of the same name by the _data suffix; it fills the table
    // and is not run as a test itself.
    void runs_follow_the_controls_data();
    void runs_follow_the_controls();
    void auto_organize_switched_on_during_a_run();
    void visual_analytics_switch_builds_and_drops_the_charts();
    void detailed_logging_switch_sets_the_log_file_level();
    void rule_editor_says_when_content_rules_cannot_match();
    void backup_folder_browse_and_settings_restored_at_start();
};

void TestWindowControls::runs_follow_the_controls_data() {
    QTest::addColumn<bool>("batch");
    // The column holds code, not data: a function that sets one control on the fresh window. Qt 6
    // registers such a type by itself; the type named here must be the one QFETCH asks for.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("files"); // dropped into the watch folder "inbox" (content: the name)
    QTest::addColumn<QStringList>("feed");  // lines the feed must show
    QTest::addColumn<QStringList>("disk");  // below the watch folder afterwards
    QTest::addColumn<QStringList>("rows");  // in the store afterwards

    const Setup filter_pdf = [](RunFixture& r) { r.child<QLineEdit>("filter_input")->setText(QStringLiteral(".pdf")); };
    const Setup backup = [](RunFixture& r) { r.child<QCheckBox>("backup_check")->setChecked(true); };
    const Setup recursive = [](RunFixture& r) { r.child<QCheckBox>("recursive_check")->setChecked(true); };
    const Setup no_rules = [](RunFixture& r) { r.child<QCheckBox>("rules_engine_check")->setChecked(false); };
    // Sets nothing: the rules engine is on in a new window, and this row depends on that default.
    const Setup rules_on = [](RunFixture&) {};
    const Setup no_auto = [](RunFixture& r) { r.child<QCheckBox>("auto_organize_check")->setChecked(false); };

    // Both modes get the same expectations, so a control that works in only one of them fails in
    // the other. Five rows for each mode and the two below make twelve.
    for (const bool batch : {true, false}) {
        const char* mode = batch ? "batch" : "continuous";
        // The content of each file is its name as given in the table, so the sizes in the feed can
        // be counted: "a.pdf" is 5 B, "my_screenshot.png" is 17 B.
        QTest::addRow("%s: file types .pdf", mode)
            << batch << filter_pdf << QStringList{"a.pdf", "b.txt"}
            << QStringList{"✅ a.pdf (5 B) → Moved to Documents",
                           "⏭️ b.txt → Left in place: Not in the file types filter"}
            << QStringList{"Organized/Documents/a.pdf=a.pdf", "b.txt=b.txt"} << QStringList{"a.pdf:Documents:ok"};
        QTest::addRow("%s: backup before moving", mode)
            << batch << backup << QStringList{"a.txt"} << QStringList{"✅ a.txt (5 B) → Moved to Documents"}
            << QStringList{"Organized/Backups/<today>/a.txt=a.txt", "Organized/Documents/a.txt=a.txt"}
            << QStringList{"a.txt:Documents:ok", "a.txt backed up"};
        // Subfolders are not rebuilt under the category: sub/deep/s.txt lands directly in
        // Documents. Its content, the 14 bytes "sub/deep/s.txt", still proves which file it was.
        QTest::addRow("%s: recursive", mode)
            << batch << recursive << QStringList{"sub/deep/s.txt", "t.txt"}
            << QStringList{"✅ s.txt (14 B) → Moved to Documents", "✅ t.txt (5 B) → Moved to Documents"}
            << QStringList{"Organized/Documents/s.txt=sub/deep/s.txt", "Organized/Documents/t.txt=t.txt"}
            << QStringList{"s.txt:Documents:ok", "t.txt:Documents:ok"};
        QTest::addRow("%s: rules engine on", mode)
            << batch << rules_on << QStringList{"my_screenshot.png"}
            << QStringList{"✅ my_screenshot.png (17 B) → Moved to Screenshots"}
            << QStringList{"Organized/Screenshots/my_screenshot.png=my_screenshot.png"}
            << QStringList{"my_screenshot.png:Screenshots:ok"};
        // The same file as in the row above, so the switch alone accounts for Images instead of
        // Screenshots.
        QTest::addRow("%s: rules engine off", mode)
            << batch << no_rules << QStringList{"my_screenshot.png"}
            << QStringList{"✅ my_screenshot.png (17 B) → Moved to Images"}
            << QStringList{"Organized/Images/my_screenshot.png=my_screenshot.png"}
            << QStringList{"my_screenshot.png:Images:ok"};
    }
    // Auto-organize only holds continuous mode back; a batch always moves.
    QTest::newRow("continuous: auto-organize off")
        << false << no_auto << QStringList{"c.txt"}
        << QStringList{"📥 c.txt → would go to Documents (classifier, by extension)"} << QStringList{"c.txt=c.txt"}
        << QStringList{};
    // The same control and file as the row before; only the mode differs, and here the file moves
    // and is recorded.
    QTest::newRow("batch: auto-organize off")
        << true << no_auto << QStringList{"c.txt"} << QStringList{"✅ c.txt (5 B) → Moved to Documents"}
        << QStringList{"Organized/Documents/c.txt=c.txt"} << QStringList{"c.txt:Documents:ok"};
}

void TestWindowControls::runs_follow_the_controls() {
    QFETCH(bool, batch);
    QFETCH(Setup, setup);
    QFETCH(QStringList, files);
    QFETCH(QStringList, feed);
    QFETCH(QStringList, disk);
    QFETCH(QStringList, rows);
    RunFixture r;
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    r.choose_folders(watch);
    // Applied after the folder is chosen and before Start, so the run begins with the control
    // already set.
    setup(r);
    // Splits a table entry into folder and name: "sub/deep/s.txt" creates sub/deep below the watch
    // folder and drops s.txt there. mkpath also succeeds when the folder exists, so plain names
    // need no special case.
    const auto put = [&](const QString& file) {
        const QString folder = QFileInfo(QDir(watch).filePath(file)).absolutePath();
        QDir().mkpath(folder);
        test::drop_file(r.sandbox(), folder, QFileInfo(file).fileName(), file.toUtf8());
    };
    if (batch) {
        for (const QString& file : files) {
            put(file);
            // Older than the quiet period, so the batch does not pass over it as changed just now.
            QFile written(QDir(watch).filePath(file));
            // setFileTime needs an open file. ReadWrite keeps the content, whereas WriteOnly alone
            // would truncate it and spoil the comparison by content.
            QVERIFY(written.open(QIODevice::ReadWrite));
            QVERIFY(
                written.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        r.choose_batch();
        // The answer has to be in place before Start, because a message box raised by the run is
        // answered from the script.
        r.dialogs().answer_message(QMessageBox::Yes);
        r.start();
        // Start being enabled again marks the end of the batch; disk and store are read only after
        // that.
        QTRY_VERIFY_WITH_TIMEOUT(r.start_button()->isEnabled(), TRY_MS);
    } else {
        r.choose_continuous();
        r.start();
        // The files are dropped only once the run is on, so they have to be noticed as they
        // arrive, not found by a look at the folder beforehand.
        QVERIFY(r.stop_button()->isEnabled());
        for (const QString& file : files) {
            put(file);
        }
    }
    // In continuous mode this is also the wait for the work itself: each file's line must appear
    // before Stop is clicked below. Lines may come in any order, and a failure prints the whole
    // feed.
    for (const QString& line : feed) {
        QTRY_VERIFY2_WITH_TIMEOUT(r.feed().contains(line), qPrintable(r.feed().join(QLatin1Char('\n'))), TRY_MS);
    }
    if (!batch) {
        r.stop_button()->click();
    }
    QStringList on_disk = tree(watch);
    // Files below Duplicates/ are not part of what the table checks, so a row says nothing about
    // them.
    on_disk.removeIf([](const QString& entry) { return entry.startsWith(QLatin1String("Duplicates/")); });
    QCOMPARE(on_disk, disk);
    QCOMPARE(store_rows(r.db_path()), rows);
    if (batch && feed.first().startsWith(QStringLiteral("⏭️"))) {
        // The filtered file is named in the summary and counted apart from the files taken.
        const test::DialogRequest summary = r.dialogs().messages().last();
        QCOMPARE(summary.title, QStringLiteral("Batch Complete"));
        QVERIFY2(summary.text.contains(QStringLiteral("  Total Files: 1\n")), qPrintable(summary.text));
        QVERIFY2(summary.text.contains(QStringLiteral("  Failed: 0\n")), qPrintable(summary.text));
        QVERIFY2(summary.text.contains(QStringLiteral("  Left in place: 1 filtered out by the file types\n")),
                 qPrintable(summary.text));
        QVERIFY(r.feed().contains(QStringLiteral("⏭️ Left in place: 1 filtered out by the file types")));
    }
}

// Off, a new file is only reported; switched on during the run, the next file moves, and the
// one reported earlier is still where the user put it.
void TestWindowControls::auto_organize_switched_on_during_a_run() {
    RunFixture r;
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    r.choose_folders(watch);
    auto* check = r.child<QCheckBox>("auto_organize_check");
    check->setChecked(false);
    r.start();
    test::drop_file(r.sandbox(), watch, QStringLiteral("plan.txt"), "x");
    QTRY_VERIFY_WITH_TIMEOUT(
        r.feed().contains(QStringLiteral("📥 plan.txt → would go to Documents (classifier, by extension)")), TRY_MS);
    check->setChecked(true);
    // Checked without waiting: setChecked emits its signal within the call, so the line must
    // already be there, and the feed has its newest line first.
    QCOMPARE(r.feed().first(), QStringLiteral("⚡ Auto-organize on: new files are organized"));
    test::drop_file(r.sandbox(), watch, QStringLiteral("later.txt"), "later");
    QTRY_VERIFY_WITH_TIMEOUT(r.feed().contains(QStringLiteral("✅ later.txt (5 B) → Moved to Documents")), TRY_MS);
    r.stop_button()->click();
    // Looked at only after later.txt has moved, so the run has had the switch on for a while and
    // still left plan.txt alone.
    QVERIFY(QFileInfo::exists(QDir(watch).filePath(QStringLiteral("plan.txt"))));
    QCOMPARE(store_rows(r.db_path()), QStringList{"later.txt:Documents:ok"});
}

void TestWindowControls::visual_analytics_switch_builds_and_drops_the_charts() {
    RunFixture r;
    auto* inner = r.child<QTabWidget>("analytics_tabs");
    QCOMPARE(inner->count(), 2);
    QVERIFY(r.window().findChild<QWidget*>(QStringLiteral("visual_analytics")) != nullptr);
    r.child<QCheckBox>("visual_analytics_check")->setChecked(false);
    QCOMPARE(inner->count(), 1);
    QCOMPARE(inner->tabText(0), QStringLiteral("📋 Tables"));
    // The tab is gone at once, but the page may be deleted later by the event loop, as removing a
    // tab does not delete its widget; hence the wait.
    QTRY_VERIFY(r.window().findChild<QWidget*>(QStringLiteral("visual_analytics")) == nullptr);
    r.child<QCheckBox>("visual_analytics_check")->setChecked(true);
    QCOMPARE(inner->count(), 2);
    // The charts return to their old place in front of the tables, not at the end.
    QCOMPARE(inner->tabText(0), QStringLiteral("📊 Visual Charts"));

    // Saved off, a new window never builds the charts.
    r.child<QCheckBox>("visual_analytics_check")->setChecked(false);
    r.window().save_config();
    // The old window must go first: assigning the new one directly would build it while the old
    // one still exists. Pointers such as inner dangle from here on, so the widgets are looked up
    // again.
    r.main_window.reset();
    r.main_window = std::make_unique<ui::MainWindow>(r.hooked);
    QCOMPARE(r.child<QTabWidget>("analytics_tabs")->count(), 1);
    QVERIFY(r.window().findChild<QWidget*>(QStringLiteral("visual_analytics")) == nullptr);
}

void TestWindowControls::detailed_logging_switch_sets_the_log_file_level() {
    RunFixture r;
    setup_logger();
    const QString log_file = QDir(get_log_dir()).filePath(log_file_name());
    // Opens the file anew and gives an empty string if that fails, which the checks for present
    // lines then catch.
    const auto logged = [&] {
        QFile file(log_file);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QVERIFY(r.child<QCheckBox>("log_detail_check")->isChecked());
    app_logger().debug("probe one, detailed");
    r.child<QCheckBox>("log_detail_check")->setChecked(false);
    QVERIFY(!detailed_logging());
    app_logger().debug("probe two, detailed");
    // Switched off, only the debug detail goes: an info line is still written.
    app_logger().info("probe three, plain");
    r.child<QCheckBox>("log_detail_check")->setChecked(true);
    app_logger().debug("probe four, detailed");
    // Read once after all four probes while the logger is still in use, so every line must have
    // reached the file by then.
    const QString text = logged();
    QVERIFY(text.contains(QStringLiteral(" - DEBUG - probe one, detailed")));
    QVERIFY(!text.contains(QStringLiteral("probe two")));
    QVERIFY(text.contains(QStringLiteral(" - INFO - probe three, plain")));
    QVERIFY(text.contains(QStringLiteral(" - DEBUG - probe four, detailed")));
}

void TestWindowControls::rule_editor_says_when_content_rules_cannot_match() {
    test::TestSandbox sandbox;
    test::ScriptedDialogs dialogs;
    RulesEngine rules(sandbox.path(QStringLiteral("rules.json")));
    {
        ui::RuleEditor on(std::nullopt, rules, dialogs, nullptr, true);
        // With content analysis on, the note is not created at all, rather than created and
        // hidden.
        QVERIFY(on.findChild<QLabel*>(QStringLiteral("content_analysis_note")) == nullptr);
    }
    ui::RuleEditor off(std::nullopt, rules, dialogs, nullptr, false);
    auto* note = off.findChild<QLabel*>(QStringLiteral("content_analysis_note"));
    QVERIFY(note != nullptr);
    QCOMPARE(note->text(), ui::RuleEditor::content_analysis_off_note());
    // The comparison above would pass with any wording, as both sides come from the editor; these
    // two checks pin what the note has to mention.
    QVERIFY(note->text().contains(QStringLiteral("Contains Text")));
    QVERIFY(note->text().contains(QStringLiteral("GPS")));
}

void TestWindowControls::backup_folder_browse_and_settings_restored_at_start() {
    RunFixture r;
    const QString chosen = r.sandbox().make_dir(QStringLiteral("my backups"));
    // One answer for two clicks on Browse: the first takes it, the second finds none and counts as
    // cancelled.
    r.dialogs().answer_path(chosen);
    r.child<QPushButton>("backup_browse_btn")->click();
    QCOMPARE(r.dialogs().requests().last().title, QStringLiteral("Select Backup Folder"));
    QCOMPARE(r.child<QLineEdit>("backup_folder_input")->text(), chosen);
    QCOMPARE(r.feed().first(), QStringLiteral("📁 Selected backup folder: %1").arg(chosen));
    // Cancelled: the field keeps its folder.
    r.child<QPushButton>("backup_browse_btn")->click();
    QCOMPARE(r.child<QLineEdit>("backup_folder_input")->text(), chosen);

    // Capitals and the double space are deliberate test input: the text must be saved and restored
    // exactly as typed, not tidied.
    r.child<QLineEdit>("filter_input")->setText(QStringLiteral(".PDF  IMG_*"));
    r.child<QCheckBox>("backup_check")->setChecked(true);
    r.child<QCheckBox>("recursive_check")->setChecked(true);
    r.child<QCheckBox>("include_hidden_check")->setChecked(true);
    // The rules engine, auto-organize and the charts are on in a new window, so finding them off
    // after the restart shows that the saved values were read.
    r.child<QCheckBox>("rules_engine_check")->setChecked(false);
    r.child<QCheckBox>("content_analysis_check")->setChecked(false);
    r.child<QCheckBox>("auto_organize_check")->setChecked(false);
    r.child<QCheckBox>("visual_analytics_check")->setChecked(false);
    r.child<QCheckBox>("log_detail_check")->setChecked(false);
    r.window().save_config();
    QFile file(QStringLiteral("config.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Matches neighbouring lines as one piece, so key order and indentation count too: a key added
    // in between breaks this check. The match stops at the backup folder's opening quote, since
    // the path differs from run to run.
    QVERIFY2(text.contains("\"mode\": \"continuous\",\n    \"file_types\": \".PDF  IMG_*\",\n"
                           "    \"backup_before_move\": true,\n    \"backup_folder\": \""),
             text.constData());
    QVERIFY2(text.contains(
                 "\"recursive\": true,\n    \"include_hidden\": true,\n"
                 "    \"rules_engine\": false,\n    \"content_analysis\": false,\n"
                 "    \"auto_organize\": false,\n    \"visual_analytics\": false,\n"
                 "    \"detailed_logging\": false,\n    \"preview_before_batch\": false,\n    \"quiet_seconds\": 0.5,\n"
                 "    \"duplicate_action\": \"folder\",\n    \"keep_shortest_name\": false,\n"),
             text.constData());

    r.main_window.reset();
    r.main_window = std::make_unique<ui::MainWindow>(r.hooked);
    QCOMPARE(r.child<QLineEdit>("filter_input")->text(), QStringLiteral(".PDF  IMG_*"));
    QCOMPARE(r.child<QLineEdit>("backup_folder_input")->text(), chosen);
    QVERIFY(r.child<QCheckBox>("backup_check")->isChecked());
    QVERIFY(r.child<QCheckBox>("recursive_check")->isChecked());
    QVERIFY(r.child<QCheckBox>("include_hidden_check")->isChecked());
    QVERIFY(!r.child<QCheckBox>("rules_engine_check")->isChecked());
    QVERIFY(!r.child<QCheckBox>("content_analysis_check")->isChecked());
    QVERIFY(!r.child<QCheckBox>("auto_organize_check")->isChecked());
    QVERIFY(!r.child<QCheckBox>("visual_analytics_check")->isChecked());
    QVERIFY(!r.child<QCheckBox>("log_detail_check")->isChecked());
    QVERIFY(!detailed_logging());
    // This setting outlives the window and the fixture, so it is put back for whatever runs later
    // in the process.
    set_detailed_logging(true);
}

// Makes the application object the widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestWindowControls)
#include "tst_window_controls.moc"
