// SPDX-License-Identifier: LicenseRef-Proprietary
// Start and Stop through the window's buttons, against real folders, the real store and real
// inotify events: batch runs with their progress and summary, continuous runs with their feed
// lines and notices, and Starts that fail.

#include "tests/support/symlink.h"
#include "tests/support/url_open_recorder.h"
#include "tests/ui/window/run_helpers.h"

#include <QDoubleSpinBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace ordivane;
using ordivane::test::RunFixture;

namespace {

// Upper limit in milliseconds for the QTRY macros below. They poll and go on as soon as their
// condition holds, so the full ten seconds pass only when a test is about to fail.
constexpr int TRY_MS = 10000;

// Looks a box up by title instead of taking the last one, so a box shown afterwards does not
// disturb the check. When no title matches, the returned text names the missing title, which makes
// a failed QCOMPARE readable.
QString message_box_text(const test::ScriptedDialogs& dialogs, const QString& title) {
    for (const test::DialogRequest& r : dialogs.messages()) {
        if (r.title == title) {
            return r.text;
        }
    }
    return QStringLiteral("<no box titled %1>").arg(title);
}

// Serves as a wait condition and, negated, as proof that a box was not shown. It looks through the
// whole record, so a box counts however many others came after it.
bool has_box(const test::ScriptedDialogs& dialogs, const QString& title) {
    for (const test::DialogRequest& r : dialogs.messages()) {
        if (r.title == title) {
            return true;
        }
    }
    return false;
}

// Names of the files the feed reports, oldest first ("✅ name (size) → message").
QStringList reported_names(const QStringList& feed) {
    QStringList names;
    // The feed holds its newest line first, so walking it backwards gives the order in which the
    // files were handled.
    for (auto it = feed.crbegin(); it != feed.crend(); ++it) {
        // Meant for the feed of a batch. The line "✅ Continuous monitoring started" carries the
        // same mark and has no arrow, so in a continuous run it would come out as a name.
        if (it->startsWith(QStringLiteral("✅ ")) || it->startsWith(QStringLiteral("❌ "))) {
            // Both marks are a single UTF-16 unit, so two units drop the mark and its space. A
            // mark such as 📦 takes two units by itself and would need mid(3).
            QString rest = it->mid(2);
            rest = rest.left(rest.indexOf(QStringLiteral(" → ")));
            // The last " (" is taken because a name may hold one too: "plan (1).txt (6 B)" gives
            // "plan (1).txt". A file that was gone has no size on its line, and its name is kept
            // whole.
            const qsizetype size_at = rest.lastIndexOf(QStringLiteral(" ("));
            names.append(size_at >= 0 && rest.endsWith(QLatin1Char(')')) ? rest.left(size_at) : rest);
        }
    }
    return names;
}

// The prefix has to tell the lines apart: "✅ " counts the organized files of a batch, but in a
// continuous run it would also count the start line.
int count_starting(const QStringList& lines, const QString& prefix) {
    int n = 0;
    for (const QString& line : lines) {
        n += line.startsWith(prefix) ? 1 : 0;
    }
    return n;
}

// The snapshot as a list of (key, value) pairs in stored order.
QList<QPair<QString, QString>> snapshot_items(const QString& json) {
    QList<QPair<QString, QString>> items;
    // The ordered variant keeps the keys as they stand in the text. Plain nlohmann::json sorts
    // them by name, and the stored order could not be checked.
    const auto doc = nlohmann::ordered_json::parse(json.toStdString());
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // dump() writes the value back as JSON, which keeps its type visible: a number gives 250,
        // a string of the same digits gives "250" with the quotes.
        items.append({QString::fromStdString(it.key()), QString::fromStdString(it.value().dump())});
    }
    return items;
}

// The expected form of a string in snapshot_items. Going through the same dump() gives the same
// quotes and escapes, so a path with a character that JSON escapes still compares equal.
QString quoted(const QString& text) {
    return QString::fromStdString(nlohmann::json(text.toStdString()).dump());
}

} // namespace

class TestRunControl final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void start_without_folder();
    void start_asks_about_the_watch_folder_data();
    void start_asks_about_the_watch_folder();
    void start_settings_locked_while_running_data();
    void start_settings_locked_while_running();
    void start_refused_when_the_store_cannot_write();
    void start_refused_when_the_rules_file_cannot_be_loaded();
    void hidden_files_stay_unless_included();
    void batch_end_to_end();
    void batch_candidates_data();
    void batch_candidates();
    void batch_no_files_found();
    void batch_declined();
    void batch_stop_while_listing();
    void batch_open_output_folder();
    void batch_stop_mid_run();
    void batch_stop_while_worker_is_held();
    void stop_shows_stopping_and_the_window_answers();
    void continuous_end_to_end();
    void continuous_notices_data();
    void continuous_notices();
    void feed_lines_data();
    void feed_lines();
    void failed_start_then_start_again_data();
    void failed_start_then_start_again();
    void stop_when_idle();
    void start_while_a_question_is_up_data();
    void start_while_a_question_is_up();
};

void TestRunControl::start_without_folder() {
    RunFixture r;
    r.start();
    QCOMPARE(r.dialogs().messages().size(), 1);
    QCOMPARE(r.dialogs().last().icon, QMessageBox::Warning);
    QCOMPARE(r.dialogs().last().title, QStringLiteral("Warning"));
    QCOMPARE(r.dialogs().last().text, QStringLiteral("Please select a folder to monitor first!"));
    QVERIFY(r.start_button()->isEnabled());
    QVERIFY(r.sessions().isEmpty());
    QVERIFY(r.snapshots().isEmpty());
}

void TestRunControl::start_asks_about_the_watch_folder_data() {
    QTest::addColumn<QString>("watch");  // "~": the home folder (the sandbox's), "@": the sandbox
    QTest::addColumn<QString>("answer"); // "yes", "no", "" (none asked)
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // "{}" stands for the folder
    QTest::addColumn<bool>("starts");

    const QString create = QStringLiteral("The watch folder does not exist:\n{}\n\nCreate it and start?");
    QTest::newRow("missing, created") << QStringLiteral("@/new/inbox") << QStringLiteral("yes")
                                      << QStringLiteral("Create Watch Folder?") << create << true;
    QTest::newRow("missing, not created") << QStringLiteral("@/new/inbox") << QStringLiteral("no")
                                          << QStringLiteral("Create Watch Folder?") << create << false;
    QTest::newRow("a file") << QStringLiteral("@/notes.txt") << QString() << QStringLiteral("Not a Folder")
                            << QStringLiteral("The watch folder is a file, not a folder:\n{}\n\nChoose a folder to "
                                              "watch.")
                            << false;
    QTest::newRow("below a file") << QStringLiteral("@/notes.txt/inbox") << QString() << QStringLiteral("Not a Folder")
                                  << QStringLiteral(
                                         "The watch folder cannot be created, because @/notes.txt is a file, "
                                         "not a folder:\n{}\n\nChoose a folder to watch.")
                                  << false;
    const QString home = QStringLiteral("{} is your home folder.\n\nOrganizing it moves the files in it into category "
                                        "folders, and programs may stop finding them.\n\nWatch this folder anyway?");
    QTest::newRow("home folder, kept") << QStringLiteral("~") << QStringLiteral("no") << QStringLiteral("Watch {}?")
                                       << home << false;
    QTest::newRow("home folder, confirmed")
        << QStringLiteral("~") << QStringLiteral("yes") << QStringLiteral("Watch {}?") << home << true;
    QTest::newRow("root folder")
        << QStringLiteral("/") << QString() << QStringLiteral("Watch {}?")
        << QStringLiteral("{} is the root folder of the system.\n\nOrganizing it moves the files in it into category "
                          "folders, and programs may stop finding them.\n\nWatch this folder anyway?")
        << false;
    QTest::newRow("system folder")
        << QStringLiteral("/usr/share") << QString() << QStringLiteral("Watch {}?")
        << QStringLiteral("{} is a system folder.\n\nOrganizing it moves the files in it into category folders, and "
                          "programs may stop finding them.\n\nWatch this folder anyway?")
        << false;
}

// Start's questions, answered through the dialog seam; "no" and the boxes that refuse leave no
// folder, session or run behind. With no answer given a question takes its default: No for the
// home, root and system folders.
void TestRunControl::start_asks_about_the_watch_folder() {
    QFETCH(QString, watch);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, starts);
    RunFixture r;
    r.sandbox().write_file(QStringLiteral("notes.txt"), "a file where a folder would have to be");
    const QString home = QDir::homePath();
    if (watch.contains(QLatin1Char('~'))) {
#if defined(Q_OS_WIN)
        QSKIP("Windows takes the home folder from the user's account, not from a variable the test can point "
              "into its sandbox: a confirmed run there would sort the real profile");
#endif
        // The home folder is the sandbox's own: a confirmed run there sorts nothing of the user's.
        QVERIFY2(home.startsWith(r.sandbox().root()), qPrintable(home));
    }
#if defined(Q_OS_WIN)
    if (watch.startsWith(QLatin1String("/usr"))) {
        QSKIP("a Linux system folder; Windows has none at that path");
    }
#endif
    watch.replace(QLatin1Char('~'), home).replace(QLatin1Char('@'), r.sandbox().root());
    // The boxes name folders in the system's separators (the texts have no other slash).
    text = QDir::toNativeSeparators(text.replace(QLatin1Char('@'), r.sandbox().root()))
               .replace(QStringLiteral("{}"), QDir::toNativeSeparators(watch));
    title.replace(QStringLiteral("{}"), QDir::toNativeSeparators(watch));
    if (!answer.isEmpty()) {
        r.dialogs().answer_message(answer == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No);
    }
    r.choose_folders(watch, r.sandbox().path(QStringLiteral("out")));
    r.start();

    QVERIFY(!r.dialogs().messages().isEmpty());
    const test::DialogRequest box = r.dialogs().messages().first();
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(r.dialogs().messages().size(), 1);
    QCOMPARE(r.stop_button()->isEnabled(), starts);
    QCOMPARE(r.sessions().size(), starts ? 1 : 0);
    if (watch.endsWith(QLatin1String("new/inbox"))) {
        QCOMPARE(QFileInfo(watch).isDir(), starts);
    }
    QVERIFY(QFileInfo(r.sandbox().path(QStringLiteral("notes.txt"))).isFile());
    if (starts) {
        r.stop_button()->click();
    }
    QVERIFY(r.start_button()->isEnabled());
}

void TestRunControl::start_settings_locked_while_running_data() {
    QTest::addColumn<bool>("batch");
    QTest::newRow("continuous") << false;
    QTest::newRow("batch") << true;
}

// While a run is active the controls of what it read at Start are disabled, the switches that
// reach it at once are not; at its end every control is back.
void TestRunControl::start_settings_locked_while_running() {
    QFETCH(bool, batch);
    RunFixture r;
    const QString watch = batch ? r.batch_inbox({QStringLiteral("a.txt"), QStringLiteral("b.txt")})
                                : r.sandbox().make_dir(QStringLiteral("inbox"));
    r.choose_folders(watch);
    const char* locked[] = {"folder_input",         "output_input",    "browse_folder_btn",
                            "browse_output_btn",    "continuous_mode", "batch_mode",
                            "duplicate_check",      "ai_check",        "max_size_spin",
                            "quiet_spin",           "filter_input",    "recursive_check",
                            "include_hidden_check", "backup_check",    "backup_browse_btn",
                            "rules_engine_check",   "preview_check",   "duplicate_action_combo",
                            "load_config_btn",      "reset_config_btn"};
    const char* live[] = {"auto_organize_check", "notification_check", "log_detail_check", "visual_analytics_check"};
    QStringList wrong;
    const auto check = [&](bool running) {
        for (const char* name : locked) {
            if (r.child<QWidget>(name)->isEnabled() == running) {
                wrong << QStringLiteral("%1 %2").arg(QLatin1String(name), running ? "enabled" : "disabled");
            }
        }
        for (const char* name : live) {
            if (!r.child<QWidget>(name)->isEnabled()) {
                wrong << QStringLiteral("%1 disabled").arg(QLatin1String(name));
            }
        }
    };

    if (batch) {
        // Looked at while the summary is up: the batch has ended, its controls are back.
        r.dialogs().answer_message(QMessageBox::Yes);
        std::optional<bool> locked_at_progress;
        QObject::connect(r.child<QProgressBar>("progress_bar"), &QProgressBar::valueChanged, &r.window(),
                         [&](int) { locked_at_progress = !r.child<QWidget>("folder_input")->isEnabled(); });
        r.start();
        QTRY_VERIFY_WITH_TIMEOUT(has_box(r.dialogs(), QStringLiteral("Batch Complete")), TRY_MS);
        QCOMPARE(locked_at_progress, std::optional<bool>(true));
    } else {
        r.start();
        QVERIFY(r.stop_button()->isEnabled());
        check(true);
        // Reached another way than its disabled button, a reset still leaves the run's settings.
        r.child<QCheckBox>("recursive_check")->setEnabled(true);
        r.child<QCheckBox>("recursive_check")->setChecked(true);
        r.child<QCheckBox>("recursive_check")->setEnabled(false);
        r.dialogs().answer_message(QMessageBox::Yes);
        r.window().reset_config();
        QVERIFY(r.dialogs().messages().isEmpty());
        QVERIFY(r.child<QCheckBox>("recursive_check")->isChecked());
        QCOMPARE(r.child<QLineEdit>("folder_input")->text(), watch);
        r.stop_button()->click();
    }
    check(false);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// Three files, the second in listing order too large for the size limit: it fails, the run goes on.
void TestRunControl::batch_end_to_end() {
    RunFixture r(true);
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    for (const char* name : {"alpha.txt", "bravo.txt", "charlie.txt"}) {
        r.sandbox().write_file(QStringLiteral("inbox/") + QLatin1String(name), QByteArray(100, 'a') + name);
    }
    const QStringList order = test::listed_files(watch);
    QCOMPARE(order.size(), 3);
    // Rewriting a file keeps its place in the listing.
    r.sandbox().write_file(QStringLiteral("inbox/") + order[1], QByteArray(2 * 1024 * 1024 + 5, 'b'));

    r.choose_folders(watch);
    r.choose_batch();
    r.child<QSpinBox>("max_size_spin")->setValue(1);
    r.child<QCheckBox>("notification_check")->setChecked(true); // no per-file notice in a batch
    r.dialogs().answer_message(QMessageBox::Yes);
    // The header's line after the batch is checked below: the once-a-second counters, which would
    // replace it whenever a loaded machine lets a second pass first, are held.
    r.child<QTimer>("stats_timer")->stop();

    // Every value the bar takes, with the status text shown at that moment.
    QStringList progress;
    auto* bar = r.child<QProgressBar>("progress_bar");
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
        if (value > 0) {
            progress.append(QStringLiteral("%1 %2").arg(value).arg(r.text("status_message")));
        }
    });

    r.start();
    QCOMPARE(message_box_text(r.dialogs(), QStringLiteral("Confirm Batch Organization")),
             QStringLiteral("Found 2 files to organize.\n1 more is larger than the size limit and will not be moved.\n"
                            "\nThe system will:\n• Organize all files once\n"
                            "• Show progress in real-time\n• Notify you when complete\n• Stop automatically\n\n"
                            "Continue?"));
    QVERIFY(!bar->isHidden());
    QCOMPARE(bar->maximum(), 3);
    QCOMPARE(r.text("status_label"), QStringLiteral("🟡 Status: Processing Batch..."));
    QVERIFY(!r.start_button()->isEnabled());
    QVERIFY(r.stop_button()->isEnabled());
    QCOMPARE(r.text("quick_stats"), QStringLiteral("Active: Yes | Mode: Batch | Processing: 3 files"));
    QCOMPARE(r.feed().first(), QStringLiteral("📦 Batch organization started (3 files)"));

    QTRY_VERIFY_WITH_TIMEOUT(has_box(r.dialogs(), QStringLiteral("Batch Complete")), TRY_MS);

    QCOMPARE(progress, (QStringList{QStringLiteral("1 Processing: 1/3 files (33.3%)..."),
                                    QStringLiteral("2 Processing: 2/3 files (66.7%)..."),
                                    QStringLiteral("3 Processing: 3/3 files (100.0%)...")}));
    const test::DialogRequest summary = r.dialogs().last();
    QCOMPARE(summary.icon, QMessageBox::Information);
    QCOMPARE(summary.text, QStringLiteral("Batch Organization Complete!\n\nSummary:\n  Total Files: 3\n"
                                          "  Successfully Organized: 2\n  Failed: 1\n  Success Rate: 66.7%\n\n"
                                          "1 file could not be organized: the activity feed says why, and a "
                                          "search in History & Undo lists it.\n\nThe operation has stopped "
                                          "automatically."));
    QCOMPARE(summary.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(summary.custom_buttons, QStringList{QStringLiteral("Open Output Folder")});

    // Results in listing order; the failed one carries its size, the organized ones theirs.
    const QStringList feed = r.feed();
    QCOMPARE(reported_names(feed), order);
    QVERIFY(feed.contains(QStringLiteral("❌ %1 (2.00 MB) → File too large (2.0MB)").arg(order[1])));
    QCOMPARE(count_starting(feed, QStringLiteral("✅ ")), 2);
    QCOMPARE(feed.first(), QStringLiteral("Batch organization completed! Total: 3 | Success: 2 | Failed: 1"));
    QCOMPARE(r.text("quick_stats"), QStringLiteral("Active: No | Last: Batch completed"));
    QCOMPARE(r.text("status_label"), QStringLiteral("Status: Batch Complete!"));
    QCOMPARE(r.text("status_message"), QStringLiteral("Ready"));
    QVERIFY(bar->isHidden());
    QVERIFY(r.start_button()->isEnabled());
    QVERIFY(!r.stop_button()->isEnabled());

    for (int i : {0, 2}) {
        QVERIFY(QFileInfo::exists(QDir(watch).filePath(QStringLiteral("Organized/Documents/") + order[i])));
        QVERIFY(!QFileInfo::exists(QDir(watch).filePath(order[i])));
    }
    QVERIFY(QFileInfo::exists(QDir(watch).filePath(order[1])));

    // Batch notices only: start and summary, none per file.
    // The switch was off when the window started: no start-up notice.
    QCOMPARE(r.tray.titles(), (QStringList{QStringLiteral("Batch Started"), QStringLiteral("Batch Complete")}));
    QCOMPARE(r.tray.balloons[0].message, QStringLiteral("Processing 3 files..."));

    // The session ends with the batch, with its real count; the worker has ended.
    const QList<test::SessionInfo> sessions = r.sessions();
    QCOMPARE(sessions.size(), 1);
    QCOMPARE(sessions[0].mode, QStringLiteral("batch"));
    QCOMPARE(sessions[0].watch_folder, watch);
    QVERIFY(sessions[0].end_time.has_value());
    QCOMPARE(sessions[0].status, QStringLiteral("completed"));
    QCOMPARE(r.batch_workers().size(), 1);
    QVERIFY(r.batch_workers().first()->isFinished());
}

void TestRunControl::batch_candidates_data() {
    QTest::addColumn<QString>("output"); // relative to the sandbox; empty: the default
    QTest::addColumn<QStringList>("expected");
    // The hidden file and the link are left alone on purpose (the feed says so, see below).
    const QStringList usual{QStringLiteral("a.txt"), QStringLiteral("Organized notes.txt")};
    QTest::newRow("default output") << QString() << usual;
    QTest::newRow("output elsewhere") << QStringLiteral("elsewhere") << usual;
    QTest::newRow("output is the watch folder") << QStringLiteral("inbox") << QStringList();
    QTest::newRow("output holds the watch folder") << QStringLiteral(".") << QStringList();
}

void TestRunControl::batch_candidates() {
    QFETCH(QString, output);
    QFETCH(QStringList, expected);
    RunFixture r;
    const test::TestSandbox& s = r.sandbox();
    const QString watch = s.make_dir(QStringLiteral("inbox"));
    s.write_file(QStringLiteral("inbox/a.txt"), "a");
    s.write_file(QStringLiteral("inbox/.hidden.txt"), "hidden");
    s.write_file(QStringLiteral("inbox/Organized notes.txt"), "notes");
    s.write_file(QStringLiteral("inbox/sub/inner.txt"), "in a subfolder");
    s.write_file(QStringLiteral("outside/real.txt"), "linked from the watch folder");
    MAKE_SYMLINK_OR_SKIP(s.path(QStringLiteral("outside/real.txt")), s.path(QStringLiteral("inbox/link.txt")));
    MAKE_SYMLINK_OR_SKIP(s.path(QStringLiteral("inbox/sub")), s.path(QStringLiteral("inbox/dirlink")));
    MAKE_SYMLINK_OR_SKIP(s.path(QStringLiteral("inbox/nowhere")), s.path(QStringLiteral("inbox/broken.txt")));
    if (!output.isEmpty()) {
        // With the output folder elsewhere a file may carry its name; it is still passed over.
        s.write_file(QStringLiteral("inbox/Organized"), "a file named like the output folder");
    } else {
        // Files already organized stay where they are.
        s.write_file(QStringLiteral("inbox/Organized/Documents/kept.txt"), "already organized");
        s.write_file(QStringLiteral("inbox/Duplicates/seen.txt"), "already set aside");
    }

    r.choose_folders(watch, output.isEmpty() ? QString() : QDir::cleanPath(s.path(output)));
    r.choose_batch();
    r.dialogs().answer_message(QMessageBox::Yes);
    r.start();

    if (expected.isEmpty()) {
        QCOMPARE(r.dialogs().last().title, QStringLiteral("No Files Found"));
        return;
    }
    QCOMPARE(
        message_box_text(r.dialogs(), QStringLiteral("Confirm Batch Organization")).section(QLatin1Char('\n'), 0, 0),
        QStringLiteral("Found %1 files to organize.").arg(expected.size()));
    QTRY_VERIFY_WITH_TIMEOUT(has_box(r.dialogs(), QStringLiteral("Batch Complete")), TRY_MS);
    const QStringList names = reported_names(r.feed());
    QCOMPARE(QSet<QString>(names.begin(), names.end()), QSet<QString>(expected.begin(), expected.end()));
    QCOMPARE(names.size(), expected.size());
    QVERIFY(QFileInfo::exists(s.path(QStringLiteral("outside/real.txt"))));
    QVERIFY(QFileInfo::exists(s.path(QStringLiteral("inbox/sub/inner.txt"))));
    QVERIFY(QFileInfo::exists(s.path(QStringLiteral("inbox/.hidden.txt"))));
    QVERIFY(QFileInfo(s.path(QStringLiteral("inbox/link.txt"))).isSymLink());
    QVERIFY(r.feed().contains(QStringLiteral("⏭️ .hidden.txt → Hidden file left in place")));
    QVERIFY(r.feed().contains(QStringLiteral("⏭️ link.txt → Symbolic link left in place")));
    if (output.isEmpty()) {
        QVERIFY(QFileInfo::exists(s.path(QStringLiteral("inbox/Organized/Documents/kept.txt"))));
        QVERIFY(QFileInfo::exists(s.path(QStringLiteral("inbox/Duplicates/seen.txt"))));
    }
}

// Only folders in the watch folder: nothing to organize, yet the run was prepared.
void TestRunControl::batch_no_files_found() {
    RunFixture r;
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    r.sandbox().make_dir(QStringLiteral("inbox/Organized"));
    r.sandbox().make_dir(QStringLiteral("inbox/projects"));
    r.sandbox().write_file(QStringLiteral("inbox/projects/plan.txt"), "in a subfolder");
    r.choose_folders(watch);
    r.choose_batch();
    r.child<QCheckBox>("ai_check")->setChecked(true);
    r.child<QCheckBox>("duplicate_check")->setChecked(false);
    r.child<QSpinBox>("max_size_spin")->setValue(250);
    r.start();

    QCOMPARE(r.dialogs().messages().size(), 1);
    QCOMPARE(r.dialogs().last().icon, QMessageBox::Information);
    QCOMPARE(r.dialogs().last().title, QStringLiteral("No Files Found"));
    QCOMPARE(r.dialogs().last().text, QStringLiteral("No files found to organize in the selected folder."));
    QVERIFY(r.start_button()->isEnabled());
    QVERIFY(!r.stop_button()->isEnabled());
    QVERIFY(r.batch_workers().isEmpty());
    QVERIFY(QFileInfo(QDir(watch).filePath(QStringLiteral("Duplicates"))).isDir());

    const QList<test::SnapshotInfo> snapshots = r.snapshots();
    QCOMPARE(snapshots.size(), 1);
    QCOMPARE(snapshots[0].description, QStringLiteral("Session started"));
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("watch_folder"), quoted(watch)},
        {QStringLiteral("organized_folder"), quoted(watch + QStringLiteral("/Organized"))},
        {QStringLiteral("duplicate_folder"), quoted(watch + QStringLiteral("/Duplicates"))},
        {QStringLiteral("enable_duplicates"), QStringLiteral("false")},
        {QStringLiteral("ai_classification"), QStringLiteral("true")},
        {QStringLiteral("max_file_size_mb"), QStringLiteral("250")}};
    QCOMPARE(snapshot_items(snapshots[0].config_json), expected);

    const QList<test::SessionInfo> sessions = r.sessions();
    QCOMPARE(sessions.size(), 1);
    QCOMPARE(sessions[0].mode, QStringLiteral("batch"));
    // A run with nothing to do ends at once; it does not stay "active" for good.
    QCOMPARE(sessions[0].status, QStringLiteral("completed"));
    QVERIFY(sessions[0].end_time.has_value());
}

void TestRunControl::batch_declined() {
    RunFixture r;
    const QString watch = r.batch_inbox({QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    r.dialogs().answer_message(QMessageBox::No);
    r.start();

    QCOMPARE(r.dialogs().last().title, QStringLiteral("Confirm Batch Organization"));
    QCOMPARE(r.dialogs().last().icon, QMessageBox::Question);
    QCOMPARE(r.dialogs().last().buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(r.dialogs().last().text.startsWith(QStringLiteral("Found 2 files to organize.\n")));
    QVERIFY(r.batch_workers().isEmpty());
    QVERIFY(r.start_button()->isEnabled());
    QCOMPARE(r.text("status_label"), QStringLiteral("🔴 Status: Stopped"));
    QVERIFY(QFileInfo::exists(QDir(watch).filePath(QStringLiteral("one.txt"))));
    QVERIFY(QFileInfo::exists(QDir(watch).filePath(QStringLiteral("two.txt"))));
    QVERIFY(QFileInfo(QDir(watch).filePath(QStringLiteral("Organized"))).isDir());
    // The session the start opened ends with the answer, with nothing processed.
    QCOMPARE(r.sessions().size(), 1);
    QVERIFY(r.sessions().first().end_time.has_value());
    QCOMPARE(r.sessions().first().status, QStringLiteral("completed"));
    QCOMPARE(r.sessions().first().files_processed, qint64(0));
    QVERIFY(r.feed().isEmpty());
}

// Start prepares the run and lists a batch's files on a thread of its own: Start returns at once,
// the window says it is preparing, with the run's settings locked and Stop working; Stop drops
// the listing, neither its question nor a batch follows when the listing ends, and the session
// the listing opened is ended.
void TestRunControl::batch_stop_while_listing() {
    RunFixture r;
    const QString watch = r.batch_inbox({QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    QSemaphore entered;
    QSemaphore go_on;
    r.before_listing = [&] {
        entered.release();
        go_on.acquire();
    };
    const auto listing_ended = [&r] {
        return r.window().findChildren<QThread*>(QStringLiteral("batch_listing")).isEmpty();
    };
    r.start_button()->click();
    QVERIFY(entered.tryAcquire(1, TRY_MS));
    QVERIFY(r.window().batch_preparing());
    QCOMPARE(r.text("status_label"), QStringLiteral("🟡 Status: Preparing Batch..."));
    QCOMPARE(r.text("status_message"), QStringLiteral("Listing the files to organize..."));
    QVERIFY(!r.start_button()->isEnabled());
    QVERIFY(r.stop_button()->isEnabled());
    QVERIFY(!r.child<QWidget>("folder_input")->isEnabled());
    QVERIFY(!r.child<QWidget>("load_config_btn")->isEnabled());
    QVERIFY(r.dialogs().messages().isEmpty());

    r.stop_button()->click();
    QVERIFY(!r.window().batch_preparing());
    QCOMPARE(r.text("status_label"), QStringLiteral("🔴 Status: Stopped"));
    QVERIFY(r.start_button()->isEnabled());
    QVERIFY(!r.stop_button()->isEnabled());
    QVERIFY(r.child<QWidget>("folder_input")->isEnabled());
    r.before_listing = {};
    go_on.release();
    QTRY_VERIFY_WITH_TIMEOUT(listing_ended(), TRY_MS);
    QCoreApplication::sendPostedEvents();
    QVERIFY(r.dialogs().messages().isEmpty());
    QVERIFY(r.batch_workers().isEmpty());
    const QList<test::SessionInfo> sessions = r.sessions();
    QCOMPARE(sessions.size(), 1);
    QVERIFY(sessions[0].end_time.has_value());
    QCOMPARE(sessions[0].files_processed, 0);
    QVERIFY(QFileInfo::exists(QDir(watch).filePath(QStringLiteral("one.txt"))));
    QVERIFY(QFileInfo::exists(QDir(watch).filePath(QStringLiteral("two.txt"))));

    // The next Start lists, asks and organizes as usual.
    r.dialogs().answer_message(QMessageBox::Yes);
    r.start();
    QCOMPARE(r.dialogs().messages().first().title, QStringLiteral("Confirm Batch Organization"));
    QTRY_VERIFY_WITH_TIMEOUT(has_box(r.dialogs(), QStringLiteral("Batch Complete")), TRY_MS);
    QVERIFY(!QFileInfo::exists(QDir(watch).filePath(QStringLiteral("one.txt"))));
    QCOMPARE(r.sessions().size(), 2);
    QCOMPARE(r.sessions().last().files_processed, 2);
}

void TestRunControl::batch_open_output_folder() {
    RunFixture r;
    // The desktop's folder opener, standing in: it records the one argument it was given. It
    // runs detached, so the record appears whole (renamed into place) at a time of its own.
    const QString record = r.sandbox().path(QStringLiteral("opened.txt"));
#if defined(Q_OS_WIN)
    // Windows hands the folder to the shell as a file: URL, which the recorder takes.
    const test::UrlOpenRecorder recorder(record);
#else
    const QByteArray quoted = "'" + record.toUtf8() + "'";
    const QString opener = r.sandbox().write_file(QStringLiteral("bin/xdg-open"),
                                                  "#!/bin/sh\nprintf '%s\\n' \"$1\" > " + quoted + ".part\n/bin/mv " +
                                                      quoted + ".part " + quoted + "\n");
    QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);
    const QByteArray path_before = qgetenv("PATH");
    qputenv("PATH", QFileInfo(opener).absolutePath().toLocal8Bit());
#endif

    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    const QString output = r.sandbox().path(QStringLiteral("sorted"));
    r.sandbox().write_file(QStringLiteral("inbox/report.pdf"), "%PDF-1.4 not really");
    r.choose_folders(watch, output);
    r.choose_batch();
    r.dialogs().answer_message(QMessageBox::Yes);
    r.dialogs().answer_custom(QStringLiteral("Open Output Folder"));
    r.start();
    QTRY_VERIFY_WITH_TIMEOUT(has_box(r.dialogs(), QStringLiteral("Batch Complete")), TRY_MS);
#if !defined(Q_OS_WIN)
    qputenv("PATH", path_before);
#endif

    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), TRY_MS);
    QFile recorded(record);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(recorded.readAll()), output + QLatin1Char('\n')); // one folder, one line
    QVERIFY(QFileInfo(output).isDir());
}

// Stop while the batch is under way: the file in hand is finished, no other is touched, and the
// session ends with the number moved.
void TestRunControl::batch_stop_mid_run() {
#if defined(Q_OS_WIN)
    QSKIP("the writer that holds the batch is a POSIX shell loop");
#endif
    RunFixture r;
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    constexpr int total = 30;
    for (int i = 0; i < total; ++i) {
        r.sandbox().write_file(QStringLiteral("inbox/file%1.txt").arg(i), QByteArray::number(i));
    }
    r.choose_folders(watch);
    r.choose_batch();
    // The batch takes the first file and then waits on the second, which a writer keeps
    // changing: the Stop comes while the batch is surely under way, however fast its files go.
    r.child<QDoubleSpinBox>("quiet_spin")->setValue(2.0);
    const QString second = QDir(watch).filePath(test::listed_files(watch).at(1));
    QProcess writer;
    writer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("while :; do echo more >> '%1'; sleep 0.2; done").arg(second)});
    QVERIFY(writer.waitForStarted());
    const auto stop_writer = qScopeGuard([&writer] {
        writer.kill();
        writer.waitForFinished();
    });
    r.dialogs().answer_message(QMessageBox::Yes);
    r.start();
    QTRY_VERIFY_WITH_TIMEOUT(count_starting(r.feed(), QStringLiteral("✅ ")) >= 1, TRY_MS);
    r.stop_button()->click();

    // Stop waited for the batch: what it did is on the feed, before the stop line.
    QVERIFY(r.batch_workers().isEmpty() || r.batch_workers().first()->isFinished());
    const QStringList feed = r.feed();
    QCOMPARE(feed.first(), QStringLiteral("⏸️ Monitoring stopped"));
    const int moved = count_starting(feed, QStringLiteral("✅ "));
    QVERIFY2(moved >= 1 && moved < total, qPrintable(QString::number(moved)));
    QCOMPARE(test::listed_files(watch).size(), total - moved);
    QCOMPARE(test::listed_files(QDir(watch).filePath(QStringLiteral("Organized/Documents"))).size(), moved);
    QVERIFY(!r.log().contains(QStringLiteral("didn't stop")));

    const QList<test::SessionInfo> sessions = r.sessions();
    QCOMPARE(sessions.size(), 1);
    QCOMPARE(sessions[0].files_processed, qint64(moved));
    QCOMPARE(sessions[0].status, QStringLiteral("completed"));

    QCOMPARE(r.text("status_label"), QStringLiteral("🔴 Status: Stopped"));
    QCOMPARE(r.text("status_message"), QStringLiteral("Ready"));
    QCOMPARE(r.text("quick_stats"), QStringLiteral("Active: No"));
    QVERIFY(r.child<QProgressBar>("progress_bar")->isHidden());
    QVERIFY(r.start_button()->isEnabled());
    QVERIFY(!r.stop_button()->isEnabled());

    // Nothing of the stopped batch is still on its way: no summary, no more lines, no more files.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(!has_box(r.dialogs(), QStringLiteral("Batch Complete")));
    QCOMPARE(r.feed(), feed);
    QCOMPARE(test::listed_files(watch).size(), total - moved);
}

// A worker that cannot finish its file within Stop's wait is left to finish it: Stop goes on,
// the file is completed afterwards and the worker is deleted once it has ended.
void TestRunControl::batch_stop_while_worker_is_held() {
    RunFixture r;
    constexpr int total = 10;
    // The worker's first record waits until Stop has given up waiting.
    test::HeldBatch batch;
    // The last argument is the log line that ends the hold: the worker stays blocked until Stop
    // has logged that it gave up waiting.
    QVERIFY(test::start_held_batch(r, batch, total, QStringLiteral("Batch thread didn't stop gracefully")));
    // These are references into the batch, so resetting the lock below resets the batch's own lock
    // and not a copy.
    std::optional<test::StoreLock>& lock = batch.lock;
    const QString& watch = batch.watch;
    const QString& held = batch.held;
    r.stop_button()->click();
    // The lock is let go on its own thread once the warning is logged.
    QTRY_VERIFY_WITH_TIMEOUT(lock->released(), TRY_MS);
    lock.reset();

    QCOMPARE(r.log().messages_at(QStringLiteral("WARNING")).filter(QStringLiteral("Batch thread")),
             QStringList{QStringLiteral("Batch thread didn't stop gracefully")});
    // Stop has already put the window back and closed the session, whether or not the held worker
    // is done with its file.
    QVERIFY(r.start_button()->isEnabled());
    QCOMPARE(r.feed().first(), QStringLiteral("⏸️ Monitoring stopped"));
    QCOMPARE(r.sessions().first().status, QStringLiteral("completed"));

    // The held file is finished (recorded) and its result still shown; then the worker is
    // gone, no other file touched, no summary for the stopped batch.
    QTRY_VERIFY_WITH_TIMEOUT(r.batch_workers().isEmpty(), TRY_MS);
    // One record in all, and it is a failure, because the held file is over the size limit. A
    // worker that had gone on to the next file would have left a second record.
    QCOMPARE(test::all_operations(r.db_path()), 1);
    QCOMPARE(test::failed_operations(r.db_path()), 1);
    // Nothing has left the watch folder: the held file failed and stays in place, and the other
    // nine were not touched.
    QCOMPARE(test::listed_files(watch).size(), total);
    QTRY_COMPARE_WITH_TIMEOUT(r.feed().first(), QStringLiteral("❌ %1 (2.00 MB) → File too large (2.0MB)").arg(held),
                              TRY_MS);
    QVERIFY(!has_box(r.dialogs(), QStringLiteral("Batch Complete")));
}

// While Stop waits for a held worker, the window's event loop runs: it shows "Stopping…", offers
// neither Start nor Stop, and a second Stop (as from the tray) is let go by.
void TestRunControl::stop_shows_stopping_and_the_window_answers() {
    RunFixture r(true);
    test::HeldBatch batch;
    QVERIFY(test::start_held_batch(r, batch, 5, QStringLiteral("Batch thread didn't stop gracefully")));
    QStringList seen;
    // The timer is set before the click, but it can fire only when an event loop runs. Nothing
    // between the click and the comparison below runs one except Stop itself, so a Stop that
    // merely blocked would leave the list empty.
    QTimer::singleShot(0, &r.window(), [&] {
        seen.append(r.text("status_message"));
        seen.append(r.text("status_label"));
        seen.append(QStringLiteral("start %1, stop %2")
                        .arg(r.start_button()->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"),
                             r.stop_button()->isEnabled() ? QStringLiteral("on") : QStringLiteral("off")));
        // Called directly because the button is disabled at this point. The entry added after it
        // shows that the inner call returns while the outer Stop is still waiting.
        r.window().stop_monitoring();
        seen.append(QStringLiteral("second stop returned"));
    });
    r.stop_button()->click();
    batch.lock.reset();

    QCOMPARE(seen, (QStringList{QStringLiteral("Stopping…"), QStringLiteral("🟠 Status: Stopping…"),
                                QStringLiteral("start off, stop off"), QStringLiteral("second stop returned")}));
    // The second Stop must leave no trace of its own: one line on the feed and one tray notice for
    // both calls together.
    QCOMPARE(count_starting(r.feed(), QStringLiteral("⏸️ Monitoring stopped")), 1);
    QCOMPARE(r.tray.titles().count(QStringLiteral("Monitoring Stopped")), 1);
    QCOMPARE(r.text("status_label"), QStringLiteral("🔴 Status: Stopped"));
    QCOMPARE(r.text("status_message"), QStringLiteral("Ready"));
    QVERIFY(r.start_button()->isEnabled());
    QCOMPARE(r.sessions().first().status, QStringLiteral("completed"));
    QTRY_VERIFY_WITH_TIMEOUT(r.batch_workers().isEmpty(), TRY_MS);
}

void TestRunControl::continuous_end_to_end() {
    RunFixture r(true);
    const QString watch = r.sandbox().path(QStringLiteral("not yet/inbox"));
    r.choose_folders(watch);
    r.start();

    // The watch folder was created with its parents, the output and duplicates folders inside it.
    QVERIFY(QFileInfo(watch).isDir());
    QVERIFY(QFileInfo(watch + QStringLiteral("/Organized")).isDir());
    QVERIFY(QFileInfo(watch + QStringLiteral("/Duplicates")).isDir());
    QCOMPARE(r.text("status_label"), QStringLiteral("🟢 Status: Monitoring (Continuous)"));
    QCOMPARE(r.text("status_message"), QStringLiteral("Watching for new files..."));
    QCOMPARE(r.text("quick_stats"), QStringLiteral("Active: Yes | Mode: Continuous | Watching: inbox"));
    QCOMPARE(r.feed().first(), QStringLiteral("✅ Continuous monitoring started"));
    QVERIFY(!r.start_button()->isEnabled());
    QVERIFY(r.stop_button()->isEnabled());
    QCOMPARE(r.tray.balloons.last().title, QStringLiteral("Monitoring Started"));
    QCOMPARE(r.tray.balloons.last().message, QStringLiteral("Watching: inbox"));
    QCOMPARE(r.sessions().size(), 1);
    QCOMPARE(r.sessions().first().mode, QStringLiteral("continuous"));
    QCOMPARE(r.sessions().first().watch_folder, watch);

    test::drop_file(r.sandbox(), watch, QStringLiteral("minutes.txt"), QByteArray(1536, 'm'));
    QTRY_VERIFY_WITH_TIMEOUT(r.feed().first() == QStringLiteral("✅ minutes.txt (1.50 KB) → Moved to Documents"),
                             TRY_MS);
    QVERIFY(QFileInfo::exists(watch + QStringLiteral("/Organized/Documents/minutes.txt")));
    QVERIFY(!QFileInfo::exists(watch + QStringLiteral("/minutes.txt")));
    // The log view carries the same line.
    QVERIFY(r.child<QTextEdit>("log_text")
                ->toPlainText()
                .endsWith(QStringLiteral("✅ minutes.txt (1.50 KB) → Moved to Documents")));

    r.stop_button()->click();
    QCOMPARE(r.feed().first(), QStringLiteral("⏸️ Monitoring stopped"));
    QVERIFY(r.log().contains(QStringLiteral("Stopped monitoring")));
    QCOMPARE(r.text("status_label"), QStringLiteral("🔴 Status: Stopped"));
    QCOMPARE(r.text("quick_stats"), QStringLiteral("Active: No"));
    QVERIFY(r.start_button()->isEnabled());
    QVERIFY(!r.stop_button()->isEnabled());
    QCOMPARE(r.tray.balloons.last().title, QStringLiteral("Monitoring Stopped"));
    QCOMPARE(r.tray.balloons.last().message, QStringLiteral("File organizer is now idle"));
    QCOMPARE(r.sessions().first().files_processed, qint64(1));
    QCOMPARE(r.sessions().first().status, QStringLiteral("completed"));
    QTRY_VERIFY_WITH_TIMEOUT(r.continuous_workers().isEmpty(), TRY_MS);

    // A second run counts from zero and opens its own session.
    r.start();
    test::drop_file(r.sandbox(), watch, QStringLiteral("agenda.txt"), "agenda");
    QTRY_VERIFY_WITH_TIMEOUT(r.feed().first().startsWith(QStringLiteral("✅ agenda.txt")), TRY_MS);
    r.stop_button()->click();
    const QList<test::SessionInfo> sessions = r.sessions();
    QCOMPARE(sessions.size(), 2);
    QCOMPARE(sessions[1].files_processed, qint64(1));
    QCOMPARE(sessions[0].files_processed, qint64(1));
}

// A notice per file needs both the ticked box and a tray. Without either of them the list is
// empty, while the feed lines, on which the test waits, still come.
void TestRunControl::continuous_notices_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<QStringList>("notices");
    const QStringList both{QStringLiteral("File Organized|sample.txt -> Documents"),
                           QStringLiteral("Error|Failed to organize: fleeting.txt")};
    QTest::newRow("ticked, tray") << true << true << both;
    QTest::newRow("not ticked, tray") << false << true << QStringList();
    QTest::newRow("ticked, no tray") << true << false << QStringList();
}

void TestRunControl::continuous_notices() {
    QFETCH(bool, ticked);
    QFETCH(bool, tray);
    QFETCH(QStringList, notices);
#ifndef ORDIVANE_HAVE_INOTIFY
    QSKIP("needs an event-based notifier: the polling backend of this build never sees a file created and removed "
          "at once");
#endif
    RunFixture r(tray);
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    r.choose_folders(watch);
    r.child<QCheckBox>("notification_check")->setChecked(ticked);
    r.start();
    const qsizetype before = r.tray.balloons.size();

    // The notices of the run's files, without the run's own.
    const auto seen = [&r, before] {
        QStringList out;
        for (qsizetype i = before; i < r.tray.balloons.size(); ++i) {
            if (r.tray.balloons[i].title != QLatin1String("Monitoring Stopped")) {
                out.append(r.tray.balloons[i].title + QLatin1Char('|') + r.tray.balloons[i].message);
            }
        }
        return out;
    };

    test::drop_file(r.sandbox(), watch, QStringLiteral("sample.txt"), "sample");
    QTRY_VERIFY_WITH_TIMEOUT(r.feed().first().startsWith(QStringLiteral("✅ sample.txt")), TRY_MS);
    if (!notices.isEmpty()) {
        // Its burst is told once the gathering time is over; the next file starts a burst of its own.
        QTRY_COMPARE_WITH_TIMEOUT(seen(), notices.mid(0, 1), TRY_MS);
    }
    // Created and removed at once: the organizer no longer finds it.
    QFile::remove(r.sandbox().write_file(QStringLiteral("inbox/fleeting.txt"), "gone"));
    QTRY_VERIFY_WITH_TIMEOUT(r.feed().first() == QStringLiteral("❌ fleeting.txt → File not found"), TRY_MS);
    // Stop tells what is still gathered before the run's end.
    r.window().stop_monitoring();
    QCOMPARE(seen(), notices);
}

// The feed line of one result: size in readable form when there is one.
void TestRunControl::feed_lines_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size"); // -1: the file is gone before it is handled
    QTest::addColumn<QString>("line");
    QTest::newRow("1536 bytes") << QStringLiteral("notes.txt") << 1536
                                << QStringLiteral("✅ notes.txt (1.50 KB) → Moved to Documents");
    // Below 1024 bytes the size is given in whole bytes without decimals.
    QTest::newRow("512 bytes") << QStringLiteral("tiny.csv") << 512
                               << QStringLiteral("✅ tiny.csv (512 B) → Moved to Spreadsheets");
    // An empty placeholder stays where it is and gets no line; the next file's line comes first.
    QTest::newRow("empty") << QStringLiteral("empty.png") << 0
                           << QStringLiteral("✅ after_empty.txt (5 B) → Moved to Documents");
    QTest::newRow("vanished") << QStringLiteral("gone.txt") << -1 << QStringLiteral("❌ gone.txt → File not found");
}

void TestRunControl::feed_lines() {
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QString, line);
#ifndef ORDIVANE_HAVE_INOTIFY
    if (size < 0) {
        QSKIP("needs an event-based notifier: the polling backend of this build never sees a file created and "
              "removed at once");
    }
#endif
    RunFixture r;
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    r.choose_folders(watch);
    r.start();
    if (size == 0) {
        test::drop_file(r.sandbox(), watch, name, QByteArray());
        QTest::qWait(700); // past the pause: the placeholder's line would have come by now
        test::drop_file(r.sandbox(), watch, QStringLiteral("after_empty.txt"), "after");
    } else if (size > 0) {
        test::drop_file(r.sandbox(), watch, name, QByteArray(size, 'z'));
    } else {
        QFile::remove(r.sandbox().write_file(QStringLiteral("inbox/") + name, "short-lived"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(r.feed().first() != QStringLiteral("✅ Continuous monitoring started"), TRY_MS);
    QCOMPARE(r.feed().first(), line);
    if (size == 0) {
        QVERIFY(QFileInfo::exists(QDir(watch).filePath(name)));
        for (const QString& feed_line : r.feed()) {
            QVERIFY2(!feed_line.contains(name), qPrintable(feed_line));
        }
    }
    r.window().stop_monitoring();
}

void TestRunControl::failed_start_then_start_again_data() {
    QTest::addColumn<QString>("watch");  // relative to the sandbox
    QTest::addColumn<QString>("output"); // relative to the sandbox; empty: the default
    QTest::addColumn<bool>("watch_created");
    QTest::newRow("output folder under a file") << QStringLiteral("inbox") << QStringLiteral("blocker/out") << true;
}

void TestRunControl::failed_start_then_start_again() {
    QFETCH(QString, watch);
    QFETCH(QString, output);
    QFETCH(bool, watch_created);
    RunFixture r;
    r.sandbox().write_file(QStringLiteral("blocker"), "a file where a folder would have to be");
    r.choose_folders(r.sandbox().path(watch), output.isEmpty() ? QString() : r.sandbox().path(output));
    r.start();

    // The missing watch folder is made once the user agrees (the scripted answer is the default, Yes).
    QCOMPARE(r.dialogs().messages().size(), 2);
    QCOMPARE(r.dialogs().messages().first().title, QStringLiteral("Create Watch Folder?"));
    const test::DialogRequest box = r.dialogs().last();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QStringLiteral("Error"));
    QVERIFY2(box.text.startsWith(QStringLiteral("Failed to start:\n")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("Not a directory")), qPrintable(box.text));
    const QStringList errors = r.log().messages_at(QStringLiteral("ERROR"));
    QVERIFY(!errors.isEmpty());
    // The line is followed by the failure's trace.
    QCOMPARE(errors.first().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Error starting: ") + box.text.mid(17));
    QVERIFY(errors.first().contains(QLatin1Char('\n')));
    QCOMPARE(QFileInfo(r.sandbox().path(watch)).isDir(), watch_created);
    QVERIFY(r.start_button()->isEnabled());
    QVERIFY(!r.stop_button()->isEnabled());
    QCOMPARE(r.text("status_label"), QStringLiteral("🔴 Status: Stopped"));
    QVERIFY(r.continuous_workers().isEmpty());
    QVERIFY(r.sessions().isEmpty());

    // The user picks usable folders and starts again.
    const QString usable = r.sandbox().path(QStringLiteral("usable"));
    r.choose_folders(usable);
    r.start();
    QCOMPARE(r.dialogs().messages().size(), 3);
    QCOMPARE(r.dialogs().last().title, QStringLiteral("Create Watch Folder?"));
    QCOMPARE(r.text("status_label"), QStringLiteral("🟢 Status: Monitoring (Continuous)"));
    test::drop_file(r.sandbox(), usable, QStringLiteral("later.txt"), "later");
    QTRY_VERIFY_WITH_TIMEOUT(r.feed().first().startsWith(QStringLiteral("✅ later.txt")), TRY_MS);
    r.stop_button()->click();
    QCOMPARE(r.sessions().size(), 1);
    QCOMPARE(r.sessions().first().files_processed, qint64(1));
}

void TestRunControl::stop_when_idle() {
    RunFixture r(true);
    const qsizetype before = r.tray.balloons.size();
    // When nothing runs the button is disabled, and click() on a disabled button does nothing.
    // Enabling it by hand lets the request through to the window.
    r.stop_button()->setEnabled(true);
    r.stop_button()->click();
    // The whole feed is compared, so Stop must write exactly one line even without a run, and the
    // window must end in its normal stopped state.
    QCOMPARE(r.feed(), QStringList{QStringLiteral("⏸️ Monitoring stopped")});
    QCOMPARE(r.text("status_label"), QStringLiteral("🔴 Status: Stopped"));
    QCOMPARE(r.text("quick_stats"), QStringLiteral("Active: No"));
    QVERIFY(r.start_button()->isEnabled());
    QVERIFY(!r.stop_button()->isEnabled());
    QCOMPARE(r.tray.balloons.size(), before + 1);
    QCOMPARE(r.tray.balloons.last().title, QStringLiteral("Monitoring Stopped"));
    QVERIFY(r.sessions().isEmpty());
    QVERIFY(r.dialogs().requests().isEmpty());
}

// A Start that arrives (as from the tray) while a box of the batch run is up is refused: a
// second run begun inside the box would leave the first worker unstoppable, or delete the
// worker whose summary is shown.
void TestRunControl::start_while_a_question_is_up_data() {
    QTest::addColumn<QString>("box");
    // The two boxes lie on either side of the work: the confirmation is up before a worker exists,
    // the summary after the worker has done its files.
    QTest::newRow("confirmation") << QStringLiteral("Confirm Batch Organization");
    QTest::newRow("summary") << QStringLiteral("Batch Complete");
}

void TestRunControl::start_while_a_question_is_up() {
    QFETCH(QString, box);
    RunFixture r;
    r.batch_inbox({QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    // Enough answers for a second run's confirmation too, should one be asked.
    for (int i = 0; i < 4; ++i) {
        r.dialogs().answer_message(QMessageBox::Yes);
    }
    bool started_inside = false;
    r.hooked.before_message = [&](const ui::MessageBoxRequest& request) {
        if (request.title == box && !started_inside) {
            started_inside = true;
            r.window().start_monitoring();
        }
    };
    r.start();
    QTRY_VERIFY_WITH_TIMEOUT(has_box(r.dialogs(), QStringLiteral("Batch Complete")), TRY_MS);
    QTRY_VERIFY_WITH_TIMEOUT(r.batch_workers().size() == 1 && r.batch_workers().first()->isFinished(), TRY_MS);

    QVERIFY(started_inside);
    QCOMPARE(r.sessions().size(), 1);
    QCOMPARE(r.snapshots().size(), 1);
    int boxes = 0;
    for (const test::DialogRequest& request : r.dialogs().messages()) {
        boxes += request.title == box ? 1 : 0;
    }
    QCOMPARE(boxes, 1);
    QVERIFY(r.log()
                .messages_at(QStringLiteral("INFO"))
                .contains(QStringLiteral("Start ignored: a run is being started or completed")));
    QCOMPARE(count_starting(r.feed(), QStringLiteral("📦 Batch organization started")), 1);
    QStringList names = reported_names(r.feed());
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("one.txt"), QStringLiteral("two.txt")}));
    QCOMPARE(r.feed().first(), QStringLiteral("Batch organization completed! Total: 2 | Success: 2 | Failed: 0"));
}

// Another connection holds the write lock past the store's wait: the run would record nothing, so
// it does not start, and the box names the database file.
void TestRunControl::start_refused_when_the_store_cannot_write() {
    test::RunFixture r;
    const QString watch = r.batch_inbox({QStringLiteral("one.txt")});
    {
        SQLite::Database holder(QFile::encodeName(r.db_path()).toStdString(), SQLite::OPEN_READWRITE);
        holder.exec("BEGIN IMMEDIATE");
        r.start();
        holder.exec("ROLLBACK");
    }
    const QList<test::DialogRequest> boxes = r.dialogs().messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes[0].title, QStringLiteral("Error"));
    QVERIFY2(boxes[0].text.startsWith(
                 QStringLiteral("Failed to start:\nThe database file %1 cannot be written: ").arg(r.db_path())),
             qPrintable(boxes[0].text));
    QVERIFY(r.sessions().isEmpty());
    QVERIFY(r.start_button()->isEnabled());
    QVERIFY(QFileInfo::exists(QDir(watch).filePath(QStringLiteral("one.txt"))));
    QVERIFY(r.batch_workers().isEmpty());
}

// Without its rules a run would file everything by extension: the box names the file and the
// error, nothing moves and the file stays as it is; with the rules engine switched off the run
// goes ahead.
void TestRunControl::start_refused_when_the_rules_file_cannot_be_loaded() {
    const QByteArray broken = R"([{"id": 1, "name": "Logs", "pattern": "*.log", "target_folder": "Logs"},
                                  {"id": 2, "name": 7, "pattern": "*", "target_folder": "All"}])";
    RunFixture r(false, [&](const test::TestSandbox& box) {
        box.write_file(QStringLiteral("work/organization_rules.json"), broken);
    });
    const QString rules_path = r.sandbox().path(QStringLiteral("work/organization_rules.json"));
    const QString watch = r.batch_inbox({QStringLiteral("server.log")});
    r.start();
    const QList<test::DialogRequest> boxes = r.dialogs().messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes[0].title, QStringLiteral("Error"));
    QVERIFY2(boxes[0].text.startsWith(
                 QStringLiteral("Failed to start:\nThe rules file %1 cannot be loaded: ").arg(rules_path)),
             qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(QStringLiteral("name")), qPrintable(boxes[0].text));
    QVERIFY(r.sessions().isEmpty());
    QVERIFY(r.batch_workers().isEmpty());
    QVERIFY(QFileInfo::exists(QDir(watch).filePath(QStringLiteral("server.log"))));
    QFile file(rules_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), broken);
    file.close();

    r.child<QCheckBox>("rules_engine_check")->setChecked(false);
    r.dialogs().answer_message(QMessageBox::Yes);
    r.start();
    QTRY_VERIFY_WITH_TIMEOUT(has_box(r.dialogs(), QStringLiteral("Batch Complete")), TRY_MS);
    QVERIFY(QFileInfo::exists(QDir(watch).filePath(QStringLiteral("Organized/Documents/server.log"))));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), broken);
}

// A hidden file stays where it is and the summary says so; "Include hidden files" takes it.
void TestRunControl::hidden_files_stay_unless_included() {
    RunFixture r;
    const QString watch = r.batch_inbox({QStringLiteral("seen.txt"), QStringLiteral(".unseen.txt")});
    r.dialogs().answer_message(QMessageBox::Yes);
    r.start();
    QTRY_VERIFY_WITH_TIMEOUT(has_box(r.dialogs(), QStringLiteral("Batch Complete")), TRY_MS);
    QVERIFY(QFileInfo::exists(QDir(watch).filePath(QStringLiteral("Organized/Documents/seen.txt"))));
    QVERIFY(QFileInfo::exists(QDir(watch).filePath(QStringLiteral(".unseen.txt"))));
    QVERIFY2(r.feed().contains(QStringLiteral("⏭️ Left in place: 1 hidden")), qPrintable(r.feed().join(u'\n')));
    QVERIFY2(message_box_text(r.dialogs(), QStringLiteral("Batch Complete")).contains(QStringLiteral("1 hidden")),
             qPrintable(message_box_text(r.dialogs(), QStringLiteral("Batch Complete"))));

    r.child<QCheckBox>("include_hidden_check")->setChecked(true);
    test::age_files(watch);
    r.dialogs().answer_message(QMessageBox::Yes);
    r.start();
    const auto completed = [&] {
        int boxes = 0;
        for (const test::DialogRequest& request : r.dialogs().messages()) {
            boxes += request.title == QStringLiteral("Batch Complete") ? 1 : 0;
        }
        return boxes;
    };
    QTRY_COMPARE_WITH_TIMEOUT(completed(), 2, TRY_MS);
    QVERIFY(QFileInfo::exists(QDir(watch).filePath(QStringLiteral("Organized/Documents/.unseen.txt"))));
    QVERIFY(!QFileInfo::exists(QDir(watch).filePath(QStringLiteral(".unseen.txt"))));
}

// Creates the application object that the widgets need and runs the test class. The .moc file is
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestRunControl)
#include "tst_run_control.moc"
