// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/database/database.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/ui/history/history_viewer.h"
#include "app/ui/window/main_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/read_all.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/shown_text.h"
#include "tests/support/test_sandbox.h"
#include "tests/support/window_fixture.h"

#include <QAccessible>
#include <QAction>
#include <QButtonGroup>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

#ifndef _WIN32
#include <signal.h>
#include <sys/types.h>
#endif

using namespace ordivane;
using ordivane::ui::MainWindow;

namespace {

using test::WindowFixture;

const QRegularExpression feed_line(QStringLiteral(R"(^\[(\d\d):(\d\d):(\d\d)\] (.*)$)"));

// Strips the time stamp so that tests can compare the message alone. A line of another shape comes
// back wrapped in a marker instead of as an empty string, so a failed comparison prints the line
// that did not fit.
QString message_of(const QString& line) {
    const QRegularExpressionMatch m = feed_line.match(line);
    return m.hasMatch() ? m.captured(4) : QStringLiteral("<not a feed line: %1>").arg(line);
}

// Position of the first message that contains the part anywhere in it, or -1 when none does.
// Callers that compare two positions must rule out -1 first, since it sorts before every real
// position.
int index_of(const QStringList& messages, const QString& part) {
    for (int i = 0; i < messages.size(); ++i) {
        if (messages[i].contains(part)) {
            return i;
        }
    }
    return -1;
}

// An executable shell script standing in for the desktop's folder opener.
QString write_opener(const test::TestSandbox& sandbox, const QString& name, const QByteArray& body) {
    // The body follows the interpreter line directly, so it must start with a complete shell
    // command of its own.
    const QString path = sandbox.write_file(QStringLiteral("bin/") + name, "#!/bin/sh\n" + body);
    // Adds the owner's execute bit to the permissions the file already has; without it the script
    // could not be started by name.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    // The folder is returned, not the script, because callers use it as the whole value of PATH.
    return QFileInfo(path).absolutePath();
}

// Replaces PATH for the whole process as long as the object lives, so it is kept in a narrow block
// around the one call that needs it. It can't be copied: a second destructor would put the old
// value back at the wrong time.
class PathOverride {
public:
    // The member initializer reads the old value before the body overwrites it; the destructor
    // depends on that order.
    explicit PathOverride(const QString& path) : previous_(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~PathOverride() { qputenv("PATH", previous_); }
    PathOverride(const PathOverride&) = delete;
    PathOverride& operator=(const PathOverride&) = delete;

private:
    QByteArray previous_;
};

} // namespace

// Qt Test calls the private slots one after another. A slot whose name ends in _data fills a table
// first, and the slot without that ending then runs once for each row. The tests build their own
// window and sandbox, so nothing one test clicks or writes is there for the next.
class TestMainWindow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The slots run in the order declared here, not in the order of the definitions below.
    void folder_fields_are_named_by_their_labels();
    void controls_are_read_without_pictures();
    void construction_creates_store_and_rules_file();
    void damaged_store_found_after_the_window_shows();
    void tabs_in_order_data();
    void tabs_in_order();
    void texts_and_defaults_data();
    void texts_and_defaults();
    void mode_group_and_hidden_progress();
    void labels_take_no_ampersand_as_shortcut();
    void examples_text();
    void log_activity_keeps_100_lines();
    void clear_buttons_data();
    void clear_buttons();
    void folder_pickers_data();
    void folder_pickers();
    void open_missing_folder();
    void open_folder_passes_path_as_one_argument();
    void open_folder_without_file_manager();
    void rules_summary_defaults();
    void rules_summary_disabled_rule();
    void test_rules_answers_data();
    void test_rules_answers();
    void test_rules_reads_content();
    void test_rules_cancelled();
};

// Uses the captured log as a timeline of the constructor: the files prove that the steps happened,
// the positions of their messages prove in which order.
void TestMainWindow::construction_creates_store_and_rules_file() {
    WindowFixture f;
    QVERIFY(QFileInfo::exists(f.sandbox.store_path()));
    QVERIFY(QFileInfo::exists(f.sandbox.path(QStringLiteral("work/organization_rules.json"))));

    // The store first (it creates the data folder), then the analyzer, then the rules engine
    // writing the defaults.
    const QStringList messages = f.log.messages();
    const int store = index_of(messages, QStringLiteral("Database initialized successfully at: "));
    const int analyzer = index_of(messages, QStringLiteral("Metadata extraction"));
    const int rules = index_of(messages, QStringLiteral("Saved 6 rules"));
    // Checked before the order, because a missing message has position -1 and would pass as the
    // earliest. Both checks print the whole log on failure.
    QVERIFY2(store >= 0 && analyzer >= 0 && rules >= 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY2(store < analyzer && analyzer < rules, qPrintable(messages.join(QLatin1Char('\n'))));
    // No "Loaded " message means that the rules were written as defaults and not read from a file
    // that was already there. With a file laid down first the log says "Loaded 2 rules", as
    // rules_summary_disabled_rule shows.
    QCOMPARE(index_of(messages, QStringLiteral("Loaded ")), -1);

    // Nothing was reported to the user while building.
    QVERIFY(f.dialogs.requests().isEmpty());
    // The log messages above stay out of the activity feed; a new window starts with an empty one.
    QVERIFY(f.feed().isEmpty());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Ordivane"));
    QCOMPARE(f.window->minimumSize(), QSize(960, 600));
    // 1200 x 800 at (100, 50) where the screen has room for it and its frame; within its room,
    // with room kept for the frame (or at the minimum, where even that does not fit) where it has not.
    const QRect room = f.window->screen()->availableGeometry();
    // The wanted window covers x 100 to 1300 and y 50 to 850. This rectangle covers x 60 to 1340
    // and y 0 to 900, which leaves 40 pixels at the sides and 50 above and below for the frame.
    if (room.contains(QRect(60, 0, 1280, 900))) {
        QCOMPARE(f.window->geometry(), QRect(100, 50, 1200, 800));
    } else {
        const QSize size = f.window->size();
        // The larger of room and minimum is the upper bound, because the minimum wins on a small
        // screen: with a room 800 wide the width may still be 960. In a room of 1366 x 768 the
        // height has to lie between 600 and 767.
        QVERIFY(size.width() <= std::max(room.width(), 960) && size.height() <= std::max(room.height(), 600));
        QVERIFY(size.width() >= 960 && size.height() >= 600);
        // The room kept for a title bar, above the window.
        QVERIFY(size.height() == 600 || size.height() < room.height());
        // The left edge may touch the edge of the room, but the top must lie strictly below it,
        // since geometry() leaves out the frame and the title bar needs that space.
        QVERIFY(f.window->geometry().left() >= room.left() && f.window->geometry().top() > room.top());
    }
}

// A store that was not closed cleanly is checked in full once the window is up, not before: the
// window is built at once, and damage found later is handled as at a start that found it (the
// file kept, a fresh one in its place, the box and the feed line).
void TestMainWindow::damaged_store_found_after_the_window_shows() {
    // Filled by the setup function while the fixture is being constructed, so it has to be
    // declared before the fixture and captured by reference.
    QByteArray damaged_bytes;
    WindowFixture f({}, [&](const test::TestSandbox& sandbox) {
        // The setup function gets the sandbox before the window exists, which is the moment to lay
        // down a store that the window then finds at its start.
        const QString path = sandbox.path(QStringLiteral("data/Ordivane/file_organizer.db"));
        {
            // The inner block closes the store before its file is changed; its bytes must not be
            // touched while it is still open.
            Database store(path);
            for (int i = 0; i < 3000; ++i) {
                // A failing QVERIFY returns from the function it stands in, here the lambda. The
                // test is then marked as failed, but the fixture goes on to build its window.
                QVERIFY(store.log_operation(QStringLiteral("f%1.txt").arg(i), QStringLiteral("/w/f%1.txt").arg(i),
                                            QStringLiteral("/o/f%1.txt").arg(i), QStringLiteral("Documents"),
                                            QStringLiteral("organize"), i) > 0);
            }
        }
        // remove() returns false for a file that does not exist, so this line also checks that
        // closing the store left its "-clean" file behind.
        QVERIFY(QFile::remove(path + QStringLiteral("-clean"))); // the end was not clean
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Integer division rounds the middle of the file down to a multiple of 4096: a size of
        // 1000000 gives 500000 / 4096 = 122, and so offset 499712. The start of the file, with its
        // header, stays as it was.
        file.seek(file.size() / 2 / 4096 * 4096);
        file.write(QByteArray(3 * 4096, '\xA5'));
        file.close();
        // Read after the damage is done: the file set aside later must equal the damaged store,
        // not the store as it was first written.
        damaged_bytes = test::read_all(path);
    });
    const QString path = f.sandbox.path(QStringLiteral("data/Ordivane/file_organizer.db"));
    // Built without having read the whole store: nothing set aside yet.
    QVERIFY(f.dialogs.requests().isEmpty());
    // A file set aside carries the store's name with ".damaged-" and a suffix, so an empty list
    // means that the store is still in its place.
    QVERIFY(QDir(QFileInfo(path).path()).entryList({QStringLiteral("file_organizer.db.damaged-*")}).isEmpty());
    // The wait runs the event loop, which lets the later check do its work and report. It ends as
    // soon as a dialog is requested and fails after 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!f.dialogs.requests().isEmpty(), 30000);
    const test::DialogRequest box = f.dialogs.requests().constFirst();
    QCOMPARE(box.title, QStringLiteral("Database Damaged"));
    QStringList kept =
        QDir(QFileInfo(path).path()).entryList({QStringLiteral("file_organizer.db.damaged-*")}, QDir::Files);
    // Its log and index go with it.
    kept.removeIf([](const QString& name) { return name.endsWith(u"-wal") || name.endsWith(u"-shm"); });
    QCOMPARE(kept.size(), 1);
    const QString kept_path = QFileInfo(path).path() + QLatin1Char('/') + kept.constFirst();
    // Setting the store aside must not repair or shorten it: the user keeps exactly the bytes that
    // were found.
    QCOMPARE(test::read_all(kept_path), damaged_bytes);
    // The box has to name both files, the one kept and the one now in use. The feed line below
    // names only the kept one.
    QVERIFY2(box.text.contains(kept_path) && box.text.contains(path), qPrintable(box.text));
    QVERIFY2(f.feed_messages().contains(
                 QStringLiteral("⚠️ Damaged database kept as %1; a fresh one was started").arg(kept_path)),
             qPrintable(f.feed_messages().join(u'\n')));
}

// Pairs the tab constants of the window with the titles expected at those positions. Moving a tab
// without changing its constant, or the other way round, fails the rows concerned.
void TestMainWindow::tabs_in_order_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::newRow("dashboard") << MainWindow::DASHBOARD_TAB << QStringLiteral("🏠 Dashboard");
    QTest::newRow("settings") << MainWindow::SETTINGS_TAB << QStringLiteral("⚙️ Settings");
    QTest::newRow("analytics") << MainWindow::ANALYTICS_TAB << QStringLiteral("📊 Analytics");
    QTest::newRow("rules") << MainWindow::RULES_TAB << QStringLiteral("📏 Rules");
    QTest::newRow("logs") << MainWindow::LOGS_TAB << QStringLiteral("📜 Logs");
}

void TestMainWindow::tabs_in_order() {
    QFETCH(int, index);
    QFETCH(QString, title);
    WindowFixture f;
    QTabWidget* tabs = f.window->tab_widget();
    QVERIFY(tabs != nullptr);
    // As many tabs as there are rows, so a tab added without a row is noticed too.
    QCOMPARE(tabs->count(), 5);
    QVERIFY(tabs->documentMode());
    QCOMPARE(tabs->tabText(index), title);
    QCOMPARE(tabs->currentIndex(), 0);

    // Only the analytics row goes on from here, since that page holds a tab widget of its own. The
    // ancestor check proves that the inner widget sits on this page and not elsewhere in the
    // window.
    if (index == MainWindow::ANALYTICS_TAB) {
        auto* inner = f.child<QTabWidget>("analytics_tabs");
        QVERIFY(inner != nullptr);
        QVERIFY(tabs->widget(index)->isAncestorOf(inner));
        QCOMPARE(inner->count(), 2);
        QCOMPARE(inner->tabText(0), QStringLiteral("📊 Visual Charts"));
        QCOMPARE(inner->tabText(1), QStringLiteral("📋 Tables"));
        QCOMPARE(inner->widget(0)->objectName(), QStringLiteral("visual_analytics"));
    }
}

// One row checks one property of one named object. The values are kept as QVariant so that texts,
// switches and numbers share a column.
void TestMainWindow::texts_and_defaults_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");
    // The row's name is built from both parts, for example "startButton.enabled", so a failure
    // tells which property differs without a name written by hand.
    auto row = [](const char* object, const char* property, const QVariant& expected) {
        QTest::addRow("%s.%s", object, property) << QString::fromLatin1(object) << QByteArray(property) << expected;
    };
    row("quick_stats", "text", QStringLiteral("Files: 0 | Active: No"));
    row("folder_input", "placeholderText", QStringLiteral("Select a folder to monitor..."));
    row("folder_input", "readOnly", true);
    row("folder_input", "text", QString());
    row("output_input", "placeholderText", QStringLiteral("Auto: Watch Folder/Organized"));
    row("output_input", "readOnly", false);
    row("continuous_mode", "text", QStringLiteral("⚡ Continuous Monitoring"));
    row("continuous_mode", "checked", true);
    row("continuous_mode", "toolTip", QStringLiteral("Watch folder 24/7 and organize files as they arrive"));
    row("batch_mode", "text", QStringLiteral("📦 One-Time Batch Organization"));
    row("batch_mode", "checked", false);
    row("batch_mode", "toolTip", QStringLiteral("Organize existing files once and stop automatically"));
    // The property returns the raw label, so the "&" that marks the shortcut letter is part of the
    // expected text. Moving a shortcut to another letter means changing the row here.
    row("duplicate_check", "text", QStringLiteral("🔍 Enable &Duplicate Detection"));
    row("duplicate_check", "checked", true);
    row("duplicate_check", "toolTip", QStringLiteral("Detect and move duplicate files"));
    row("ai_check", "text", QStringLiteral("🤖 Enable &AI Classification"));
    row("ai_check", "checked", false);
    row("ai_check", "toolTip", QStringLiteral("Use intelligent name-based classification"));
    row("auto_organize_check", "text", QStringLiteral("⚡ Auto-o&rganize on file creation"));
    row("auto_organize_check", "checked", true);
    row("notification_check", "text", QStringLiteral("🔔 Desktop &Notifications"));
    row("notification_check", "checked", false);
    row("status_label", "text", QStringLiteral("🔴 Status: Stopped"));
    row("stats_label", "text", QStringLiteral("Files Processed: 0\nDuplicates Found: 0\nErrors: 0"));
    row("startButton", "text", QStringLiteral("▶️  &Start"));
    // Together with the stopButton row below this fixes the idle state: starting is possible,
    // stopping is not.
    row("startButton", "enabled", true);
    row("stopButton", "text", QStringLiteral("⏹️  S&top"));
    row("stopButton", "enabled", false);
    // The default limit is 1000 MB; the "over the size limit" row of test_rules_answers_data
    // relies on it with a file of 1001 MB.
    row("max_size_spin", "value", 1000);
    row("max_size_spin", "minimum", 1);
    row("max_size_spin", "maximum", 10000);
    row("max_size_spin", "suffix", QStringLiteral(" MB"));
    row("interval_spin", "value", 5);
    row("interval_spin", "minimum", 1);
    row("interval_spin", "maximum", 60);
    row("interval_spin", "suffix", QStringLiteral(" sec"));
    row("filter_input", "placeholderText", QStringLiteral("e.g., .pdf, .jpg, .docx"));
    row("recursive_check", "checked", false);
    row("backup_check", "checked", false);
    row("backup_folder_input", "text", QString());
    row("backup_folder_input", "placeholderText", QStringLiteral("Auto: Output Folder/Backups/<date>"));
    row("log_detail_check", "checked", true);
    // Shown on: every file has always been analysed before the rules run.
    row("content_analysis_check", "checked", true);
    row("content_analysis_check", "toolTip",
        QStringLiteral("Extract text and metadata from files for smarter organization"));
    row("rules_engine_check", "checked", true);
    row("rules_engine_check", "toolTip",
        QStringLiteral("Create custom rules based on file name, size, age, and content"));
    row("visual_analytics_check", "checked", true);
    row("visual_analytics_check", "toolTip", QStringLiteral("Display charts and graphs in the Analytics tab"));
    row("version_label", "text", QStringLiteral("<b>Ordivane</b><br>Version 1.0.2"));
    row("status_message", "text", QStringLiteral("Ready"));
    row("status_version", "text", QStringLiteral("Version 1.0.2"));
    row("log_text", "readOnly", true);
    row("log_text", "plainText", QString());
}

void TestMainWindow::texts_and_defaults() {
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);
    WindowFixture f;
    // Searches the whole tree below the window by object name, so the tables depend on names and
    // not on where a control sits. Renaming an object breaks its rows.
    QObject* target = f.window->findChild<QObject*>(object);
    QVERIFY2(target != nullptr, qPrintable(object));
    const QVariant actual = target->property(property.constData());
    // property() returns an invalid value for a name the object does not have. Checking that first
    // tells a misspelled property from a wrong value.
    QVERIFY2(actual.isValid(), property.constData());
    QCOMPARE(actual, expected);
}

void TestMainWindow::mode_group_and_hidden_progress() {
    WindowFixture f;
    auto* group = f.child<QButtonGroup>("mode_button_group");
    QVERIFY(group != nullptr);
    QVERIFY(group->exclusive());
    // id() returns -1 for a button outside the group, so these two lines prove membership as well
    // as the numbers 1 and 2.
    QCOMPARE(group->id(f.child<QRadioButton>("continuous_mode")), 1);
    QCOMPARE(group->id(f.child<QRadioButton>("batch_mode")), 2);

    // isVisible() is false for a child as long as its window is not shown. Without this step the
    // check on the progress bar would pass whatever its own state was.
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QVERIFY(!f.child<QWidget>("progress_bar")->isVisible());
    QVERIFY(f.child<QWidget>("startButton")->isVisible());

    // The size label shows the store's real size in megabytes.
    const QString size_text = f.child<QLabel>("db_size_label")->text();
    // Read from the file on disk, so the label is compared with the real size and not with a
    // number the window supplies. With 1048576 bytes to the megabyte and two decimals, 73728 bytes
    // show as 0.07 MB.
    const qint64 bytes = QFileInfo(f.sandbox.store_path()).size();
    QVERIFY(bytes > 0);
    QCOMPARE(size_text, QStringLiteral("Current database size: %1 MB").arg(bytes / 1048576.0, 0, 'f', 2));
}

// Qt reads a lone "&" in a button, group, tab or menu label as a shortcut marker and underlines
// the next character instead of drawing it; a literal one is written "&&".
void TestMainWindow::labels_take_no_ampersand_as_shortcut() {
    // Collects the labels of the window, then sorts them into those with a shortcut and those that
    // only show an ampersand, and compares both groups with fixed lists. A new label of either
    // kind must be added to its list below.
    WindowFixture f;
    QStringList labels;
    // The common base class brings in push buttons, radio buttons and check boxes in one search.
    for (const QAbstractButton* button : f.window->findChildren<QAbstractButton*>()) {
        labels << button->text();
    }
    for (const QGroupBox* group : f.window->findChildren<QGroupBox*>()) {
        labels << group->title();
    }
    for (const QTabWidget* tabs : f.window->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            labels << tabs->tabText(i);
        }
    }
    for (const QAction* action : f.window->findChildren<QAction*>()) {
        labels << action->text();
    }
    // A search that finds hardly any controls fails here, before the lists are compared.
    QVERIFY(labels.size() > 20);
    QStringList shown_with_ampersand;
    QStringList with_shortcut;
    for (const QString& label : labels) {
        // mnemonic() is empty when the text has no shortcut marker, and a doubled "&&" is not one.
        // A label with both a shortcut and a literal ampersand goes into the first group only,
        // which is why "History & Undo" is in the intended list and not in the expected one.
        if (!QKeySequence::mnemonic(label).isEmpty()) {
            with_shortcut << test::shown_text(label);
        } else if (label.contains(QLatin1Char('&'))) {
            shown_with_ampersand << test::shown_text(label);
        }
    }
    // The order in which the search finds the controls is of no interest, so both sides are sorted
    // before they are compared.
    shown_with_ampersand.sort();
    QStringList expected{QStringLiteral("🔄 Updates & Information"), QStringLiteral("🧭 Batches & Startup")};
    expected.sort();
    QCOMPARE(shown_with_ampersand, expected);
    // The main actions have their shortcuts on purpose; no other label takes one by accident.
    with_shortcut.sort();
    // Written as the user sees them, without the marker: "▶️  &Start" becomes "▶️  Start". The
    // comparison counts repeats, so a second control with the same label and a shortcut fails as
    // well.
    QStringList intended{QStringLiteral("▶️  Start"),
                         QStringLiteral("⏹️  Stop"),
                         QStringLiteral("📜 History & Undo"),
                         QStringLiteral("🔍 Enable Duplicate Detection"),
                         QStringLiteral("🤖 Enable AI Classification"),
                         QStringLiteral("⚡ Auto-organize on file creation"),
                         QStringLiteral("🔔 Desktop Notifications"),
                         QStringLiteral("Clear Activity"),
                         QStringLiteral("📜 View History"),
                         QStringLiteral("🔧 Optimize Database"),
                         QStringLiteral("🗑️ Clear Old Data"),
                         QStringLiteral("💾 Save Configuration"),
                         QStringLiteral("📂 Load Configuration"),
                         QStringLiteral("🔄 Reset to Defaults"),
                         QStringLiteral("🔄 Check for Updates"),
                         QStringLiteral("ℹ️ About"),
                         QStringLiteral("⚙️ Manage Rules"),
                         QStringLiteral("🧪 Test Rules"),
                         QStringLiteral("Clear Logs"),
                         QStringLiteral("💾 Export Logs")};
    intended.sort();
    QCOMPARE(with_shortcut, intended);
}

void TestMainWindow::examples_text() {
    WindowFixture f;
    // split() keeps empty parts, so the line break at the start of the text shows up as an empty
    // first entry. White space counts: the separating lines hold four spaces, the last line eight.
    const QStringList lines = f.child<QTextEdit>("rules_examples_text")->toPlainText().split(QLatin1Char('\n'));
    const QStringList expected{
        QString(),
        QStringLiteral("    Example Rules:"),
        QString(),
        QStringLiteral("    1. Screenshots → Screenshots folder"),
        QStringLiteral("    Pattern: *screenshot*"),
        QStringLiteral("    "),
        QStringLiteral("    2. Large Videos → Videos/Large"),
        QStringLiteral("    Pattern: *.mp4"),
        QStringLiteral("    Condition: Size > 100 MB"),
        QStringLiteral("    "),
        QStringLiteral("    3. Old Documents → Archive"),
        QStringLiteral("    Pattern: *.pdf"),
        QStringLiteral("    Condition: Older than 365 days"),
        QStringLiteral("    "),
        QStringLiteral("    4. Invoices → Finance/Invoices"),
        QStringLiteral("    Pattern: *invoice*"),
        QStringLiteral("    Condition: Extension: .pdf"),
        QStringLiteral("    "),
        QStringLiteral("    5. Photos with GPS → Photos/Locations"),
        QStringLiteral("    Pattern: *.jpg"),
        QStringLiteral("    Condition: Has GPS metadata"),
        QStringLiteral("        "),
    };
    QCOMPARE(lines, expected);
    QVERIFY(f.child<QTextEdit>("rules_examples_text")->isReadOnly());
}

void TestMainWindow::log_activity_keeps_100_lines() {
    WindowFixture f;
    // One line more than the feed holds, so exactly one has to go, and it must be the oldest.
    for (int i = 1; i <= 101; ++i) {
        f.window->log_activity(QStringLiteral("line %1").arg(i));
    }
    const QStringList feed = f.feed();
    QCOMPARE(feed.size(), 100);
    QCOMPARE(message_of(feed.first()), QStringLiteral("line 101"));
    QCOMPARE(message_of(feed.last()), QStringLiteral("line 2"));

    const QStringList view = f.log_view();
    // The log view runs the other way, oldest line first, and is not cut at 100.
    QCOMPARE(view.size(), 101);
    QCOMPARE(message_of(view.first()), QStringLiteral("line 1"));
    QCOMPARE(message_of(view.last()), QStringLiteral("line 101"));
    // The same line, time stamp included, goes to both places.
    QCOMPARE(view.last(), feed.first());

    const QRegularExpressionMatch m = feed_line.match(feed.first());
    QVERIFY(m.hasMatch());
    // The pattern accepts any two digits, 99 included, so the ranges are checked separately. The
    // match is verified first because a missing capture would convert to 0 and pass.
    QVERIFY(m.captured(1).toInt() < 24 && m.captured(2).toInt() < 60 && m.captured(3).toInt() < 60);
}

// The two rows are mirror images: each button empties its own list and must leave the other one
// with its lines.
void TestMainWindow::clear_buttons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("feed_emptied");
    QTest::addColumn<bool>("view_emptied");
    QTest::newRow("Clear Activity") << QStringLiteral("Clear Activity") << true << false;
    QTest::newRow("Clear Logs") << QStringLiteral("Clear Logs") << false << true;
}

void TestMainWindow::clear_buttons() {
    QFETCH(QString, button);
    QFETCH(bool, feed_emptied);
    QFETCH(bool, view_emptied);
    WindowFixture f;
    f.window->log_activity(QStringLiteral("first"));
    f.window->log_activity(QStringLiteral("second"));
    QPushButton* b = f.button(button);
    QVERIFY(b != nullptr);
    b->click();
    // Two lines were written before the click, so the list that is not meant to be emptied still
    // holds both.
    QCOMPARE(f.feed().size(), feed_emptied ? 0 : 2);
    QCOMPARE(f.log_view().size(), view_emptied ? 0 : 2);

    // The feed goes on normally afterwards.
    f.window->log_activity(QStringLiteral("third"));
    // Works for the emptied list and for the kept one: the new line is first in the feed and last
    // in the view, however many lines are there.
    QCOMPARE(message_of(f.feed().first()), QStringLiteral("third"));
    QCOMPARE(message_of(f.log_view().last()), QStringLiteral("third"));
}

// An empty answer is what a folder dialog returns when the user cancels it; those rows expect no
// feed line. The chosen watch folder has a space and a non-ASCII letter, to show that the path
// arrives unchanged.
void TestMainWindow::folder_pickers_data() {
    QTest::addColumn<QString>("browse_button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("feed_line");
    const QString watch_title = QStringLiteral("Select Folder to Monitor");
    const QString output_title = QStringLiteral("Select Output Folder");
    QTest::newRow("watch cancelled") << "browse_folder_btn"
                                     << "folder_input" << watch_title << QString() << QString();
    QTest::newRow("watch chosen") << "browse_folder_btn"
                                  << "folder_input" << watch_title << "/data/Inbox ü"
                                  << "📁 Selected watch folder: /data/Inbox ü";
    QTest::newRow("output cancelled") << "browse_output_btn"
                                      << "output_input" << output_title << QString() << QString();
    QTest::newRow("output chosen") << "browse_output_btn"
                                   << "output_input" << output_title << "/data/Sorted"
                                   << "📁 Selected output folder: /data/Sorted";
}

void TestMainWindow::folder_pickers() {
    QFETCH(QString, browse_button);
    QFETCH(QString, field);
    QFETCH(QString, title);
    QFETCH(QString, answer);
    // This local text hides the regular expression of the same name for the rest of the function.
    // message_of() still uses the expression, as it is defined outside.
    QFETCH(QString, feed_line);
    WindowFixture f;
    auto* edit = f.window->findChild<QLineEdit*>(field);
    QVERIFY(edit != nullptr);
    // A known value beforehand shows that cancelling leaves the field as it was instead of
    // emptying it. setText() also works on the read-only watch field, because read-only stops only
    // the user's typing.
    edit->setText(QStringLiteral("/before"));
    // The answer has to be queued before the click, since the dialog is asked for while the click
    // is being handled.
    f.dialogs.answer_path(answer);

    auto* button = f.window->findChild<QPushButton*>(browse_button);
    QVERIFY(button != nullptr);
    QCOMPARE(button->text(), QStringLiteral("Browse"));
    button->click();

    QCOMPARE(f.dialogs.requests().size(), 1);
    QCOMPARE(f.dialogs.last().kind, test::DialogRequest::Kind::existing_directory);
    QCOMPARE(f.dialogs.last().title, title);
    // Cancelling must leave no trace: the field, the feed and the log view stay as they were.
    if (answer.isEmpty()) {
        QCOMPARE(edit->text(), QStringLiteral("/before"));
        QVERIFY(f.feed().isEmpty());
        QVERIFY(f.log_view().isEmpty());
    } else {
        QCOMPARE(edit->text(), answer);
        QCOMPARE(f.feed().size(), 1);
        QCOMPARE(message_of(f.feed().first()), feed_line);
    }
}

void TestMainWindow::open_missing_folder() {
    WindowFixture f;
    // path() is only asked for a name here and nothing creates the folder, unlike make_dir() in
    // the tests that need a real one.
    const QString missing = f.sandbox.path(QStringLiteral("no such folder"));
    f.window->open_folder_in_explorer(missing);
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.last().icon, QMessageBox::Warning);
    QCOMPARE(f.dialogs.last().title, QStringLiteral("Folder Not Found"));
    QCOMPARE(f.dialogs.last().text, QStringLiteral("The folder does not exist:\n") + missing);
    // A folder that is gone is told to the user in a box but is not logged as an error, unlike an
    // opener that fails to start.
    QVERIFY(f.log.messages_at(QStringLiteral("ERROR")).isEmpty());
}

void TestMainWindow::open_folder_passes_path_as_one_argument() {
#ifdef Q_OS_WIN
    QSKIP("the stand-in file manager is a POSIX shell script (Windows opens folders through the shell, not xdg-open)");
#else
    WindowFixture f;
    // The script writes to a ".part" file and then renames it, so the record appears only when it
    // is complete. It calls mv and sleep by full path because PATH will hold nothing but its own
    // folder.
    const QString record = f.sandbox.path(QStringLiteral("opened.txt"));
    // Like a file manager that stays in the foreground: it records its arguments and its id,
    // then keeps running until the test ends it.
    const QString bin = write_opener(
        f.sandbox, QStringLiteral("xdg-open"),
        QStringLiteral(
            "printf '%s|%s|%s' \"$#\" \"$1\" \"$$\" > '%1.part'\n/bin/mv '%1.part' '%1'\nexec /bin/sleep 60\n")
            .arg(record)
            .toUtf8());
    // A name a shell would split or expand.
    const QString folder = f.sandbox.make_dir(QStringLiteral("My Files; $(echo x)"));
    {
        // PATH is changed only while the opener is started; the child process has its copy by the
        // time the old value returns.
        PathOverride path(bin);
        f.window->open_folder_in_explorer(folder);
    }
    // The opener runs on its own, so its record is waited for instead of being expected right
    // after the call.
    QTRY_VERIFY(QFileInfo::exists(record));
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList fields = QString::fromUtf8(file.readAll()).split(QLatin1Char('|'));
    QCOMPARE(fields.size(), 3);
    // The first field is the number of arguments. A path handed through a shell would have been
    // split at the space and the semicolon, or had its "$(echo x)" expanded.
    QCOMPARE(fields.at(0), QStringLiteral("1"));
    QCOMPARE(fields.at(1), folder);
    // The window did not wait for the opener: it is still running now.
    const pid_t opener = static_cast<pid_t>(fields.at(2).toLongLong());
    // A number that can't be read converts to 0, and kill() with 0 addresses the whole process
    // group, the test itself included. This check must stay ahead of both calls.
    QVERIFY(opener > 0);
    // Signal 0 sends nothing and only asks whether the process exists. The script ends with exec,
    // so the sleeping process keeps the id that the script recorded.
    QCOMPARE(::kill(opener, 0), 0);
    ::kill(opener, SIGTERM);
    QVERIFY(f.dialogs.requests().isEmpty());
    QVERIFY(f.log.messages_at(QStringLiteral("ERROR")).isEmpty());
#endif
}

void TestMainWindow::open_folder_without_file_manager() {
    WindowFixture f;
    // An existing folder with no programs in it: as the only entry in PATH it leaves no opener to
    // be found by name.
    const QString empty_bin = f.sandbox.make_dir(QStringLiteral("empty-bin"));
    {
        PathOverride path(empty_bin);
        // The folder to open does exist, so the window gets past the "Folder Not Found" answer and
        // fails at starting the opener.
        f.window->open_folder_in_explorer(f.sandbox.work_dir());
    }
    const QStringList errors = f.log.messages_at(QStringLiteral("ERROR"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("Failed to open folder: ")), qPrintable(errors.first()));
    // The reason is taken from the log line and looked for again in the box. The test thus checks
    // that both give the same reason without fixing wording that may differ between systems.
    const QString error = errors.first().mid(QStringLiteral("Failed to open folder: ").size());
    QVERIFY(!error.isEmpty());
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.last().icon, QMessageBox::Warning);
    QCOMPARE(f.dialogs.last().title, QStringLiteral("Error"));
    QCOMPARE(f.dialogs.last().text, QStringLiteral("Failed to open folder:\n") + error);
}

// With no rules file laid down, the list shows the six defaults. A line holds the state, the
// priority in brackets, the name, the pattern and the target folder, with the highest priority on
// top.
void TestMainWindow::rules_summary_defaults() {
    WindowFixture f;
    auto* summary = f.child<QListWidget>("rules_summary");
    QVERIFY(summary != nullptr);
    QStringList lines;
    for (int i = 0; i < summary->count(); ++i) {
        lines << summary->item(i)->text();
    }
    const QStringList expected{
        QStringLiteral("✅ [10] Screenshots: *screenshot* → Screenshots"),
        QStringLiteral("✅ [9] Downloads: *download* → Downloads"),
        QStringLiteral("✅ [8] Invoices: *invoice* → Finance/Invoices"),
        QStringLiteral("✅ [7] Large Videos: *.mp4 → Videos/Large"),
        QStringLiteral("✅ [6] Old Documents: *.pdf → Archive/Old"),
        QStringLiteral("✅ [5] Photos with GPS: *.jpg → Photos/Locations"),
    };
    QCOMPARE(lines, expected);
    QCOMPARE(summary->maximumHeight(), 200);
    QVERIFY(f.window->tab_widget()->widget(MainWindow::RULES_TAB)->isAncestorOf(summary));
}

void TestMainWindow::rules_summary_disabled_rule() {
    // The file lists priority 7 before priority 9, the reverse of what the summary should show, so
    // the test can tell sorting by priority from keeping the file's order.
    const QList<Rule> rules{
        Rule(1, QStringLiteral("Clips"), QStringLiteral("*.mp4"), QStringLiteral("Videos"), {}, 7, false),
        Rule(2, QStringLiteral("Scans"), QStringLiteral("scan_.*\\.pdf"), QStringLiteral("Finance/Scans"), {}, 9, true),
    };
    // The rules file must be in place before the window is built, because the window reads it, or
    // writes the defaults, during its construction.
    WindowFixture f({}, [&](const test::TestSandbox& sandbox) {
        sandbox.write_file(QStringLiteral("work/organization_rules.json"), rules_file_text(rules));
    });
    auto* summary = f.child<QListWidget>("rules_summary");
    QVERIFY(summary != nullptr);
    QCOMPARE(summary->count(), 2);
    QCOMPARE(summary->item(0)->text(), QStringLiteral("✅ [9] Scans: scan_.*\\.pdf → Finance/Scans"));
    // A disabled rule stays in the list at its place by priority and is marked by another sign; it
    // is not left out.
    QCOMPARE(summary->item(1)->text(), QStringLiteral("⏸️ [7] Clips: *.mp4 → Videos"));
    QVERIFY(f.log.contains(QStringLiteral("Loaded 2 rules")));
}

// The rows run against the default rules and cover a match by name, a match that depends on size,
// names no rule accepts, and a file that is refused before the rules matter.
void TestMainWindow::test_rules_answers_data() {
    QTest::addColumn<QString>("name");
    // The column is qint64, and Qt Test wants values of exactly that type; hence the casts in the
    // rows, even for small numbers.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString no_match = QStringLiteral("\n\nNo matching rule found.\nWould use standard classification.");
    // Besides the old answer, the test names the deciding rule, or the step and category that
    // decide instead.
    const auto classified = [](const char* category) {
        // For example, "Videos" gives a blank line, "Would be organized to:" and then "Videos
        // (classifier, by extension)".
        return QStringLiteral("\n\nWould be organized to:\n%1 (classifier, by extension)").arg(QLatin1String(category));
    };
    // The default pattern is *screenshot* in lower case, so this name also shows that case is
    // ignored.
    QTest::newRow("screenshot") << "Screenshot_01.png" << qint64(1024) << "Rule Match Found"
                                << "File: Screenshot_01.png\n\nWould be organized to:\nScreenshots\n\n"
                                   "Rule: Screenshots";
    // The name fits two default patterns, *invoice* at priority 8 and *.pdf at priority 6; the
    // answer must be the invoice rule.
    QTest::newRow("invoice pdf") << "Invoice_2019.pdf" << qint64(2048) << "Rule Match Found"
                                 << "File: Invoice_2019.pdf\n\nWould be organized to:\nFinance/Invoices\n\n"
                                    "Rule: Invoices";
    // This row and the next differ only in size, 150 MB and 50 MB. The name fits *.mp4 in both, so
    // it is the size that decides whether the rule applies.
    QTest::newRow("large clip") << "clip.mp4" << qint64(150) * 1048576 << "Rule Match Found"
                                << "File: clip.mp4\n\nWould be organized to:\nVideos/Large\n\nRule: Large Videos";
    QTest::newRow("small clip") << "clip.mp4" << qint64(50) * 1048576 << "No Match"
                                << "File: clip.mp4" + no_match + classified("Videos");
    // The name fits *.jpg of "Photos with GPS", but a file without any picture data has no
    // position to offer, so the extension decides.
    QTest::newRow("photo needs analysis") << "holiday.jpg" << qint64(4096) << "No Match"
                                          << "File: holiday.jpg" + no_match + classified("Images");
    QTest::newRow("plain text") << "notes.txt" << qint64(10) << "No Match"
                                << "File: notes.txt" + no_match + classified("Documents");
    // 1001 MB is just above the default limit of 1000 MB. The answer then names no folder at all,
    // only the reason for leaving the file.
    QTest::newRow("over the size limit") << "disk.iso" << qint64(1001) * 1048576 << "Not Organized"
                                         << "File: disk.iso\n\nWould stay where it is:\ntoo large: File too large "
                                            "(1001.0MB)";
}

void TestMainWindow::test_rules_answers() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, title);
    QFETCH(QString, text);
    WindowFixture f;
    const QString path = f.sandbox.path(QStringLiteral("files/") + name);
    // Created empty and then grown to the size of the row, so a file of 1001 MB takes next to no
    // time or disk space.
    f.sandbox.write_file(QStringLiteral("files/") + name, QByteArray());
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(size)); // sparse: a real size without writing the bytes
    }
    f.dialogs.answer_path(path);
    QPushButton* button = f.button(QStringLiteral("🧪 Test Rules"));
    QVERIFY(button != nullptr);
    button->click();

    // The plan is made off the GUI thread; its box follows.
    QTRY_COMPARE_WITH_TIMEOUT(f.dialogs.requests().size(), 2, 30000);
    const test::DialogRequest& picker = f.dialogs.requests().first();
    QCOMPARE(picker.kind, test::DialogRequest::Kind::open_file);
    QCOMPARE(picker.title, QStringLiteral("Select File to Test Rules"));
    QCOMPARE(picker.filter, QStringLiteral("All Files (*.*)"));
    QCOMPARE(f.dialogs.last().icon, QMessageBox::Information);
    QCOMPARE(f.dialogs.last().title, title);
    QCOMPARE(f.dialogs.last().text, text);
    // Testing moves nothing.
    QVERIFY(QFileInfo::exists(path));
}

void TestMainWindow::test_rules_reads_content() {
    // The next run analyses the file before the rules; the test must too.
    const QList<Rule> rules{Rule(1, QStringLiteral("Contracts"), QStringLiteral("*.txt"), QStringLiteral("Legal"),
                                 nlohmann::ordered_json{{"contains_text", "hereby agree"}}, 5)};
    // The rule file is written before the window starts, so this one rule replaces the defaults
    // and no other can give the answer.
    WindowFixture f({}, [&](const test::TestSandbox& sandbox) {
        sandbox.write_file(QStringLiteral("work/organization_rules.json"), rules_file_text(rules));
    });
    const QString path = f.sandbox.write_file(QStringLiteral("files/terms.txt"), "The parties hereby agree to ...");
    f.dialogs.answer_path(path);
    // Calls the slot directly, as the button itself is covered by test_rules_answers.
    f.window->test_rules();
    // Waits for the background work and not for the box, so the checks below see the finished
    // state.
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->store_work_pending(), 30000);
    QCOMPARE(f.dialogs.last().title, QStringLiteral("Rule Match Found"));
    QCOMPARE(f.dialogs.last().text,
             QStringLiteral("File: terms.txt\n\nWould be organized to:\nLegal\n\nRule: Contracts"));
    QVERIFY(QFileInfo::exists(path));

    // A file already organized once is a repeat: the test says so instead of naming a rule.
    const QString copy =
        f.sandbox.write_file(QStringLiteral("files/terms_copy.txt"), "The parties hereby agree to ...");
    // The folder of the copy becomes the watch folder, which is why the expected target further
    // down is "Duplicates" inside it.
    const QString watch = f.sandbox.make_dir(QStringLiteral("files"));
    f.child<QLineEdit>("folder_input")->setText(watch);
    // The earlier file was really filed and its move recorded: only such a copy makes a repeat.
    const QString filed =
        f.sandbox.write_file(QStringLiteral("earlier/Legal/terms.txt"), "The parties hereby agree to ...");
    {
        // A second connection to the store, closed at the end of the block, so the records are in
        // place before the window looks for them.
        Database store(get_default_db_path()); // the window's own store, at the default location
        // The key is the SHA-256 of the content as hexadecimal text. It is computed from the same
        // words that are written to the files, so the words must be kept alike in all these
        // places.
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash("The parties hereby agree to ...", QCryptographicHash::Sha256).toHex());
        // A false result means that the content was not known before. The 31 is the length of the
        // text in bytes.
        QVERIFY(!store.add_duplicate_hash(digest, QStringLiteral("/earlier/terms.txt"), 31));
        // Ties the digest to a finished move from "/earlier/terms.txt" to the filed copy, which
        // does exist in the sandbox.
        QVERIFY(store.log_operation(QStringLiteral("terms.txt"), QStringLiteral("/earlier/terms.txt"), filed,
                                    QStringLiteral("Legal"), QStringLiteral("organize"), 31, digest) > 0);
    }
    f.dialogs.answer_path(copy);
    f.window->test_rules();
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->store_work_pending(), 30000);
    QCOMPARE(f.dialogs.last().title, QStringLiteral("Duplicate"));
    // The box names the place where the earlier file lies now, not "/earlier/terms.txt", where it
    // came from.
    QCOMPARE(f.dialogs.last().text, QStringLiteral("File: terms_copy.txt\n\nSame content as an earlier file:\n%1\n\n"
                                                   "Would go to:\n%2/Duplicates")
                                        .arg(filed, watch));
}

void TestMainWindow::test_rules_cancelled() {
    WindowFixture f;
    // An empty path is the answer of a cancelled picker. The test must then stop without a second
    // box, neither a result nor a warning.
    f.dialogs.answer_path(QString());
    f.window->test_rules();
    QCOMPARE(f.dialogs.requests().size(), 1);
    QCOMPARE(f.dialogs.last().kind, test::DialogRequest::Kind::open_file);
    QVERIFY(f.dialogs.messages().isEmpty());
}

// Links labels to fields through their buddy, the widget that gets the focus when the label's
// shortcut is pressed and that assistive tools can name after the label.
void TestMainWindow::folder_fields_are_named_by_their_labels() {
    test::WindowFixture f;
    QMap<QString, QString> labels; // field name -> its label
    for (QLabel* label : f.window->findChildren<QLabel*>()) {
        if (label->buddy()) {
            labels.insert(label->buddy()->objectName(), label->text());
        }
    }
    // value() gives an empty text for a field without a label, so a missing link fails here too.
    QCOMPARE(labels.value(QStringLiteral("folder_input")), QStringLiteral("&Watch Folder:"));
    QCOMPARE(labels.value(QStringLiteral("output_input")), QStringLiteral("O&utput Folder:"));
    // Both buttons show the same word, "Browse", so only their accessible names tell them apart.
    QCOMPARE(f.child<QPushButton>("browse_folder_btn")->accessibleName(),
             QStringLiteral("Browse for the watch folder"));
    QCOMPARE(f.child<QPushButton>("browse_output_btn")->accessibleName(),
             QStringLiteral("Browse for the output folder"));
}

// A screen reader reads each button, group and tab by its words: named, and without the
// pictures its text starts with, on every tab and in a dialog shown later; the status line's
// name follows its text.
void TestMainWindow::controls_are_read_without_pictures() {
    test::WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Covers the blocks the labels take their pictures from: "▶" is U+25B6 and falls between 25A0
    // and 27BF. FE0F is the invisible selector that may follow such a sign and would be left
    // behind if only the sign were removed.
    const QRegularExpression picture(
        QStringLiteral("[\\x{1F000}-\\x{1FAFF}\\x{2300}-\\x{23FF}\\x{25A0}-\\x{27BF}\\x{2B00}-\\x{2BFF}\\x{FE0F}]"));
    // Bad names are gathered and reported together at the end, so one run shows the whole list.
    QStringList wrong;
    int read = 0;
    // Asks Qt's accessibility layer for the name, the way a screen reader does, instead of reading
    // the widget's text. The QVERIFY inside leaves only this lambda when it fails.
    const auto look = [&](QObject* object, const QString& where) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(object);
        QVERIFY(node != nullptr);
        const QString name = node->text(QAccessible::Name);
        // Three faults count: no name, a picture in it, or a shortcut marker left over. "&"
        // followed by a space is a real ampersand, as in "Updates & Information", and is accepted.
        if (name.trimmed().isEmpty() || name.contains(picture) ||
            name.contains(QRegularExpression(QStringLiteral("&\\S")))) {
            wrong << QStringLiteral("%1: \"%2\"").arg(where, name);
        }
        ++read;
    };
    // Hidden controls are passed over, so a page must be the current one when this is called.
    // Controls without text are skipped as well, since there are no words to compare.
    const auto look_at_window = [&](QWidget* window, const QString& where) {
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && !button->text().isEmpty()) {
                look(button, where + QLatin1Char(' ') + button->text());
            }
        }
        for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
            if (group->isVisible() && !group->title().isEmpty()) {
                look(group, where + QLatin1Char(' ') + group->title());
            }
        }
    };
    auto* tabs = f.child<QTabWidget>("tabs");
    // Makes the pages visible in turn. A control that can be seen on several tabs is read several
    // times, so the counter counts readings and not controls.
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        look_at_window(f.window.get(), tabs->tabText(i));
    }
    // Tabs are not widgets of their own and can't be found like the buttons; they are reached as
    // children of the tab bar's accessible object.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs->findChild<QTabBar*>());
    int tabs_read = 0;
    for (int i = 0; i < bar->childCount(); ++i) {
        if (bar->child(i)->role() != QAccessible::PageTab) {
            continue; // the bar's scroll buttons
        }
        ++tabs_read;
        const QString name = bar->child(i)->text(QAccessible::Name);
        if (name.isEmpty() || name.contains(picture)) {
            wrong << QStringLiteral("tab %1: \"%2\"").arg(i).arg(name);
        }
    }
    // Without this a tab bar that reports no tabs at all would pass the loop unnoticed.
    QCOMPARE(tabs_read, tabs->count());
    QCOMPARE(QAccessible::queryAccessibleInterface(f.child<QPushButton>("startButton"))->text(QAccessible::Name),
             QStringLiteral("Start"));
    QCOMPARE(QAccessible::queryAccessibleInterface(f.child<QLabel>("status_label"))->text(QAccessible::Name),
             QStringLiteral("Status: Stopped"));
    // Starting needs a folder to watch. Continuous mode is checked by default, which gives the
    // "(Continuous)" in the status read below.
    f.child<QLineEdit>("folder_input")->setText(f.sandbox.make_dir(QStringLiteral("inbox")));
    f.child<QPushButton>("startButton")->click();
    // The status text has changed since the first reading, so a name set once at construction
    // would still say "Stopped" here.
    QCOMPARE(QAccessible::queryAccessibleInterface(f.child<QLabel>("status_label"))->text(QAccessible::Name),
             QStringLiteral("Status: Monitoring (Continuous)"));
    // Ends the monitoring before the history window is opened and the fixture is taken down.
    f.child<QPushButton>("stopButton")->click();

    // A store file of its own, apart from the one the window uses. It is declared before the
    // viewer, which refers to it, and so is destroyed after it.
    Database database(f.sandbox.path(QStringLiteral("history.db")));
    ui::HistoryViewer history(database, f.dialogs);
    history.show();
    QVERIFY(QTest::qWaitForWindowExposed(&history));
    look_at_window(&history, QStringLiteral("History"));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    // Guards against a sweep that found nothing to complain about because it read next to nothing.
    QVERIFY(read > 40);
}

// Generates main() with the application object that widgets need. The include after it is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
