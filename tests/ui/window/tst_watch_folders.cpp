// SPDX-License-Identifier: LicenseRef-Proprietary
// The Dashboard's list of watch folders against real folders and real inotify events: folders
// added through the folder dialog, one given its own output folder, one switched off, all watched
// by one Start; a folder added during a run waits for the next Start, and the window says so.

#include "app/core/settings/settings_file.h"
#include "app/ui/window/watch_folder_list.h"
#include "tests/support/window_fixture.h"
#include "tests/ui/window/run_helpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using namespace ordivane;
using ordivane::test::RunFixture;

namespace {

constexpr int TRY_MS = 20000;

void add_folder(RunFixture& r, const QString& folder) {
    r.dialogs().answer_path(folder);
    r.child<QPushButton>("add_folder_btn")->click();
}

} // namespace

class TestWatchFolders final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void folders_from_the_list_are_watched_together();
    void every_folder_switches_off_and_is_saved_at_once();
    void lost_folder_ends_only_its_watch();
    void share_is_polled_and_said_so();
};

void TestWatchFolders::folders_from_the_list_are_watched_together() {
    RunFixture r(true);
    const QString first = r.sandbox().make_dir(QStringLiteral("first"));
    const QString second = r.sandbox().make_dir(QStringLiteral("second"));
    const QString off = r.sandbox().make_dir(QStringLiteral("switched off"));
    const QString sorted = r.sandbox().path(QStringLiteral("sorted"));
    r.choose_folders(first);

    add_folder(r, second);
    add_folder(r, off);
    auto* list = r.child<ui::WatchFolderList>("more_folders_list");
    QCOMPARE(list->count(), 2);
    QCOMPARE(r.feed().first(), QStringLiteral("📁 Added watch folder: %1").arg(off));
    // The second folder gets its own output folder (the dialog starts in that folder); the
    // third is switched off.
    r.dialogs().answer_path(sorted);
    list->edit_button(0)->click();
    QCOMPARE(QDir::fromNativeSeparators(r.dialogs().last().text), second); // the system's separators
    QCOMPARE(
        QDir::fromNativeSeparators(list->findChildren<QLabel*>(QStringLiteral("watch_folder_output")).first()->text()),
        QStringLiteral("→ ") + sorted);
    list->enabled_switch(1)->click();
    const QList<WatchFolder> listed = list->folders();
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed[0].output_folder, sorted);
    QVERIFY(!listed[1].enabled);

    r.start();
    QCOMPARE(r.text("status_label"), QStringLiteral("🟢 Status: Monitoring (Continuous)"));
    QCOMPARE(r.text("quick_stats"), QStringLiteral("Active: Yes | Mode: Continuous | Watching: first and 1 more"));
    QCOMPARE(r.tray.balloons.last().message, QStringLiteral("Watching: first and 1 more"));
    // Neither folder is on a network share: nothing is polled.
    QVERIFY(!r.child<QLabel>("polling_label")->isVisibleTo(&r.window()));
    test::drop_file(r.sandbox(), first, QStringLiteral("one.txt"), "one");
    test::drop_file(r.sandbox(), second, QStringLiteral("two.txt"), "two");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(first + QStringLiteral("/Organized/Documents/one.txt")), TRY_MS);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(sorted + QStringLiteral("/Documents/two.txt")), TRY_MS);
    QVERIFY(QFileInfo::exists(second + QStringLiteral("/Duplicates")));
    QVERIFY(!QFileInfo::exists(off + QStringLiteral("/Organized")));

    // A folder added during the run: the list stays open, the running watch keeps its folders.
    const QString later = r.sandbox().make_dir(QStringLiteral("later"));
    QVERIFY(r.child<QPushButton>("add_folder_btn")->isEnabled());
    add_folder(r, later);
    QVERIFY(
        r.feed().contains(QStringLiteral("📁 The watch folders changed: the change takes effect at the next Start")));
    QVERIFY(!QFileInfo::exists(later + QStringLiteral("/Organized")));
    r.stop_button()->click();

    r.start();
    QVERIFY(QFileInfo(later + QStringLiteral("/Organized")).isDir());
    test::drop_file(r.sandbox(), later, QStringLiteral("three.txt"), "three");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(later + QStringLiteral("/Organized/Documents/three.txt")), TRY_MS);
    r.stop_button()->click();
}

// Each folder's switch, the first one's too, is a check box named after its folder; a flip is in
// config.json before anything else happens, and the next Start leaves the folders switched off.
void TestWatchFolders::every_folder_switches_off_and_is_saved_at_once() {
    RunFixture r(true);
    const QString first = r.sandbox().make_dir(QStringLiteral("first"));
    const QString second = r.sandbox().make_dir(QStringLiteral("second"));
    r.choose_folders(first);
    add_folder(r, second);
    auto* list = r.child<ui::WatchFolderList>("more_folders_list");
    auto* first_switch = r.child<QCheckBox>("watch_folder_enabled_check");
    QCOMPARE(first_switch->accessibleName(), QStringLiteral("Watch %1").arg(QDir::toNativeSeparators(first)));
    QCOMPARE(list->enabled_switch(0)->accessibleName(),
             QStringLiteral("Watch %1").arg(QDir::toNativeSeparators(second)));
    QCOMPARE(list->subfolders_switch(0)->accessibleName(),
             QStringLiteral("Include the subfolders of %1").arg(QDir::toNativeSeparators(second)));
    QCOMPARE(list->remove_button(0)->accessibleName(),
             QStringLiteral("Remove the watch folder %1").arg(QDir::toNativeSeparators(second)));

    const auto saved = [] {
        Settings settings;
        load_settings_file(QDir::current().filePath(QStringLiteral("config.json")), settings);
        return settings.watch_folders();
    };
    first_switch->click();
    QTRY_VERIFY_WITH_TIMEOUT(!saved().isEmpty() && !saved().first().enabled, TRY_MS);
    QCOMPARE(saved().first().path, first);
    QVERIFY(saved().at(1).enabled);
    list->enabled_switch(0)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!saved().at(1).enabled, TRY_MS);

    // Nothing left to watch: Start says so and starts nothing.
    r.start_button()->click();
    QCOMPARE(r.dialogs().last().text, QStringLiteral("Every watch folder is switched off: switch one on first."));
    QCOMPARE(r.text("status_label"), QStringLiteral("🔴 Status: Stopped"));

    // Only the second on: the first is left alone.
    list->enabled_switch(0)->click();
    r.start_button()->click();
    QCOMPARE(r.text("status_label"), QStringLiteral("🟢 Status: Monitoring (Continuous)"));
    test::drop_file(r.sandbox(), first, QStringLiteral("left.txt"), "left");
    test::drop_file(r.sandbox(), second, QStringLiteral("taken.txt"), "taken");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(second + QStringLiteral("/Organized/Documents/taken.txt")), TRY_MS);
    QVERIFY(QFileInfo::exists(first + QStringLiteral("/left.txt")));
    QVERIFY(!QFileInfo::exists(first + QStringLiteral("/Organized")));
    // Switching the first back on during the run waits for the next Start, and the window says so.
    QVERIFY(first_switch->isEnabled());
    first_switch->click();
    QCOMPARE(r.feed().first(),
             QStringLiteral("📁 The watch folders changed: the change takes effect at the next Start"));
    r.stop_button()->click();

    // The window opened again (on a copy of the settings file) shows what was saved.
    r.main_window.reset();
    QFile file(QDir::current().filePath(QStringLiteral("config.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    RunFixture again(true, [&text](const test::TestSandbox& sandbox) {
        QFile copy(QDir(sandbox.work_dir()).filePath(QStringLiteral("config.json")));
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(text) == text.size());
    });
    QVERIFY(again.child<QCheckBox>("watch_folder_enabled_check")->isChecked());
    auto* shown = again.child<ui::WatchFolderList>("more_folders_list");
    QCOMPARE(shown->count(), 1);
    QVERIFY(shown->enabled_switch(0)->isChecked());
    QCOMPARE(shown->folder(0).path, second);
}

// One of two folders deleted during the run: the feed and the tray name it, the run goes on with
// the other; when that one goes too, monitoring stops.
void TestWatchFolders::lost_folder_ends_only_its_watch() {
    RunFixture r(true);
    const QString first = r.sandbox().make_dir(QStringLiteral("first"));
    const QString second = r.sandbox().make_dir(QStringLiteral("second"));
    r.choose_folders(first);
    add_folder(r, second);
    r.start();
    QCOMPARE(r.text("status_label"), QStringLiteral("🟢 Status: Monitoring (Continuous)"));

    QVERIFY(QDir(second).removeRecursively());
    const QString gone = QStringLiteral("⚠️ Watch folder unavailable: %1 (").arg(second);
    QTRY_VERIFY_WITH_TIMEOUT(r.feed().first().startsWith(gone), TRY_MS);
    QVERIFY2(r.feed().first().endsWith(QStringLiteral("Its watch ended; the other folders are still watched.")),
             qPrintable(r.feed().first()));
    QCOMPARE(r.tray.balloons.last().title, QStringLiteral("Watch Folder Unavailable"));
    QVERIFY(r.tray.balloons.last().message.startsWith(QStringLiteral("second: ")));
    QCOMPARE(r.text("status_label"), QStringLiteral("🟢 Status: Monitoring (Continuous)"));

    test::drop_file(r.sandbox(), first, QStringLiteral("after.txt"), "after");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(first + QStringLiteral("/Organized/Documents/after.txt")), TRY_MS);

    QVERIFY(QDir(first).removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(r.text("status_label"), QStringLiteral("🔴 Status: Stopped"), TRY_MS);
    QTRY_VERIFY_WITH_TIMEOUT(
        r.feed().first().startsWith(QStringLiteral("⚠️ Watch folder unavailable: %1 (").arg(first)), TRY_MS);
}

// A folder on a network share (as the file system's type says) is listed every scan interval:
// the Dashboard and the feed say so, and a file that comes is still organized.
void TestWatchFolders::share_is_polled_and_said_so() {
    auto shared = std::make_shared<QString>();
    ui::WindowEnvironment environment;
    environment.unwatchable_file_system = [shared](const QString& folder) {
        return folder == *shared ? std::optional<QString>(QStringLiteral("SMB")) : std::nullopt;
    };
    test::WindowFixture f(std::move(environment));
    const QString share = f.sandbox.make_dir(QStringLiteral("share"));
    *shared = share;
    const QString local = f.sandbox.make_dir(QStringLiteral("local"));
    f.child<QLineEdit>("folder_input")->setText(local);
    f.child<QSpinBox>("interval_spin")->setValue(2);
    f.dialogs.answer_path(share);
    f.child<QPushButton>("add_folder_btn")->click();
    f.child<QPushButton>("startButton")->click();

    const QString note = QStringLiteral("📡 %1: polling every 2 s (SMB file system)").arg(share);
    auto* label = f.child<QLabel>("polling_label");
    QCOMPARE(label->text(), note);
    QVERIFY(label->isVisibleTo(f.window.get()));
    QVERIFY(f.feed_messages().contains(note));
    const QString staged = f.sandbox.write_file(QStringLiteral("staged.txt"), "from another machine");
    QVERIFY(QFile::rename(staged, share + QStringLiteral("/report.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(share + QStringLiteral("/Organized/Documents/report.txt")), TRY_MS);

    f.child<QPushButton>("stopButton")->click();
    QVERIFY(!label->isVisibleTo(f.window.get()));
}

QTEST_MAIN(TestWatchFolders)
#include "tst_watch_folders.moc"
