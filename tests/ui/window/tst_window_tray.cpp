// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/tray/system_tray.h"
#include "app/ui/window/main_window.h"
#include "tests/support/scripted_tray.h"
#include "tests/support/window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace ordivane;
using ordivane::ui::SystemTrayManager;

namespace {

using test::ScriptedTray;

// Builds an environment whose window talks to the scripted tray instead of the desktop's own. Only
// the address of the tray is stored, so the tray must outlive the window. The tests here declare
// it before the fixture, which is therefore destroyed first. A null root leaves program_root at
// its default.
ui::WindowEnvironment with_tray(ScriptedTray& tray, const test::TestSandbox* root = nullptr) {
    ui::WindowEnvironment environment;
    environment.tray_platform = &tray;
    if (root) {
        environment.program_root = root->root();
    }
    return environment;
}

// Finds the manager that serves this fixture's window. It searches the whole object tree below
// qApp and tells managers apart by the parent of their tray icon, so one that belongs to another
// window does not match. The result is null when no icon is parented to this window, which is what
// the test without a tray expects.
SystemTrayManager* manager_of(const test::WindowFixture& f) {
    const QList<SystemTrayManager*> managers = qApp->findChildren<SystemTrayManager*>();
    for (SystemTrayManager* m : managers) {
        if (m->tray_icon() && m->tray_icon()->parent() == f.window.get()) {
            return m;
        }
    }
    return nullptr;
}

// Depth-first search for an entry with exactly this text. A submenu's own title is compared before
// its entries are searched, so callers can name a nested entry such as "View Logs" without knowing
// which submenu holds it.
QAction* menu_entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
        if (action->menu()) {
            if (QAction* inner = menu_entry(action->menu(), text)) {
                return inner;
            }
        }
    }
    return nullptr;
}

} // namespace

// Each test builds a main window on a ScriptedTray, acts through the menu, the tray activation
// slot or the window's own methods, and then compares what was recorded: balloons in the tray,
// dialogs and log lines in the fixture.
class TestWindowTray final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void no_tray_on_the_desktop();
    void start_up_balloon_and_menu_wiring();
    void show_from_tray_texts();
    void history_and_rules_dialogs_open_modally();
    void first_showing_data();
    void first_showing();
    void bring_to_front_from_anywhere();
};

void TestWindowTray::no_tray_on_the_desktop() {
    ScriptedTray tray(false);
    // The window must come up without a tray: one warning in the log, no manager and no balloon.
    test::WindowFixture f(with_tray(tray));
    QVERIFY(f.log.messages_at(QStringLiteral("WARNING"))
                .contains(QStringLiteral("System tray not available on this system")));
    QVERIFY(!f.log.contains(QStringLiteral("System tray integration enabled")));
    QVERIFY(manager_of(f) == nullptr);
    QVERIFY(tray.balloons.isEmpty());
}

void TestWindowTray::start_up_balloon_and_menu_wiring() {
    {
        // With Desktop Notifications off (the default), not even the start-up notice.
        ScriptedTray silent(true);
        test::WindowFixture f(with_tray(silent));
        QVERIFY(f.log.contains(QStringLiteral("System tray integration enabled")));
        QVERIFY(silent.balloons.isEmpty());
    }
    ScriptedTray tray(true);
    // The setting has to be in the configuration file when the window is built, because the
    // balloon under test is raised during start-up.
    test::WindowFixture f(with_tray(tray), [](const test::TestSandbox& sandbox) {
        sandbox.write_file(QStringLiteral("work/config.json"), R"({"desktop_notifications": true})");
    });
    QVERIFY(f.log.contains(QStringLiteral("System tray integration enabled")));
    // Comparing the whole list also proves that start-up raises exactly one balloon. texts() joins
    // title and message with " | ".
    QCOMPARE(tray.texts(), QStringList{QStringLiteral(
                               "Ordivane Started | Application is ready. Click tray icon to access controls.")});
    SystemTrayManager* manager = manager_of(f);
    QVERIFY(manager);

    // "Settings" and the Quick Actions entries show the window and switch tabs.
    f.window->hide();
    // The window is hidden at this point, so this entry has to show it as well as select the tab.
    // The two entries after it start from a visible window and are checked for the tab alone.
    menu_entry(manager->menu(), QStringLiteral("View Logs"))->trigger();
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->tab_widget()->currentIndex(), int(ui::MainWindow::LOGS_TAB));
    menu_entry(manager->menu(), QStringLiteral("Settings"))->trigger();
    QCOMPARE(f.window->tab_widget()->currentIndex(), int(ui::MainWindow::SETTINGS_TAB));
    menu_entry(manager->menu(), QStringLiteral("View Statistics"))->trigger();
    QCOMPARE(f.window->tab_widget()->currentIndex(), int(ui::MainWindow::ANALYTICS_TAB));

    // The start request reaches the window, which refuses without a watch folder.
    menu_entry(manager->menu(), QStringLiteral("Start Monitoring"))->trigger();
    QVERIFY(!f.dialogs.requests().isEmpty());
    QCOMPARE(f.dialogs.last().title, QStringLiteral("Warning"));
    QCOMPARE(f.dialogs.last().text, QStringLiteral("Please select a folder to monitor first!"));
    // A refused start must leave the action offering to start.
    QCOMPARE(manager->monitor_action()->text(), QStringLiteral("Start Monitoring"));

    // The start action is named after the mode the Dashboard has selected.
    f.window->findChild<QRadioButton*>(QStringLiteral("batch_mode"))->setChecked(true);
    QCOMPARE(manager->monitor_action()->text(), QStringLiteral("Start Batch Organization"));
    f.window->findChild<QRadioButton*>(QStringLiteral("continuous_mode"))->setChecked(true);
    QCOMPARE(manager->monitor_action()->text(), QStringLiteral("Start Monitoring"));
}

void TestWindowTray::show_from_tray_texts() {
    ScriptedTray tray(true);
    test::WindowFixture f(with_tray(tray));
    // Balloons are off by default, so without this the "Minimized to Tray" text checked below
    // would not appear.
    f.child<QCheckBox>("notification_check")->setChecked(true);
    SystemTrayManager* manager = manager_of(f);
    QVERIFY(manager);
    f.window->show();
    // Showing the window directly does not touch the action's text. It changes below once the
    // manager itself handles an activation.
    QCOMPARE(manager->show_action()->text(), QStringLiteral("Show Window"));

    manager->on_tray_activated(QSystemTrayIcon::Trigger); // hides
    QVERIFY(!f.window->isVisible());
    QCOMPARE(tray.texts().last(), QStringLiteral("Minimized to Tray | Ordivane is running in the background"));
    manager->on_tray_activated(QSystemTrayIcon::Trigger); // shows, plain text after a toggle
    QVERIFY(f.window->isVisible());
    QCOMPARE(manager->show_action()->text(), QStringLiteral("Hide to Tray"));

    // Hidden directly rather than through the tray, so that the double click starts from a hidden
    // window. This route sets the text with the emoji, unlike the toggle above.
    f.window->hide();
    manager->on_tray_activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(f.window->isVisible());
    QCOMPARE(manager->show_action()->text(), QStringLiteral("📦 Hide to Tray"));
}

void TestWindowTray::history_and_rules_dialogs_open_modally() {
    test::WindowFixture f;
    QStringList titles;
    // Close each modal dialog as soon as its own event loop runs.
    auto close_when_shown = [&titles] {
        // show_history() and manage_rules() block in the dialog's own event loop, so the closing
        // step must be queued beforehand; the zero timer then fires inside that loop. It fires
        // once, which is why it is armed again before the second dialog.
        QTimer::singleShot(0, [&titles] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                titles.append(dialog->windowTitle());
                dialog->reject();
            }
        });
    };
    close_when_shown();
    f.window->show_history();
    close_when_shown();
    f.window->manage_rules();
    QCOMPARE(titles, (QStringList{QStringLiteral("Operation History & Undo"), QStringLiteral("Smart Rules Manager")}));

    f.window->on_file_restored(QStringLiteral("a.txt"), QStringLiteral("Restored successfully"));
    QCOMPARE(f.feed_messages().first(), QStringLiteral("↩️ Restored: a.txt - Restored successfully"));
}

void TestWindowTray::first_showing_data() {
    QTest::addColumn<bool>("tray_available");
    QTest::addColumn<bool>("login_start");
    QTest::addColumn<bool>("shown");
    // The four rows cover every combination of the two flags. Only a login start with a tray keeps
    // the window hidden; without a tray a hidden window would have no icon to bring it back.
    QTest::newRow("login start, tray") << true << true << false;
    QTest::newRow("login start, no tray") << false << true << true;
    QTest::newRow("user start, tray") << true << false << true;
    QTest::newRow("user start, no tray") << false << false << true;
}

void TestWindowTray::first_showing() {
    QFETCH(bool, tray_available);
    QFETCH(bool, login_start);
    QFETCH(bool, shown);
    ScriptedTray tray(tray_available);
    test::WindowFixture f(with_tray(tray));
    f.window->show_at_start(login_start);
    QCOMPARE(f.window->isVisible(), shown);
    // The log line must appear exactly when the window stays hidden: a row with shown = true
    // expects it to be absent.
    QCOMPARE(f.log.contains(QStringLiteral("Started at login: running in the tray")), !shown);
    if (!shown) {
        // Reachable: the tray icon is there and its menu offers the window.
        SystemTrayManager* manager = manager_of(f);
        QVERIFY(manager);
        QVERIFY(manager->tray_icon()->isVisible());
        QCOMPARE(manager->show_action()->text(), QStringLiteral("Show Window"));
        manager->show_action()->trigger();
        QVERIFY(f.window->isVisible());
    }
}

void TestWindowTray::bring_to_front_from_anywhere() {
    ScriptedTray tray(true);
    test::WindowFixture f(with_tray(tray));
    // A login start with a tray leaves the window hidden, which gives bring_to_front() its first
    // starting state; the minimized window further down is the second.
    f.window->show_at_start(true);
    QVERIFY(!f.window->isVisible());
    f.window->bring_to_front();
    QVERIFY(f.window->isVisible());
    QVERIFY(!f.window->isMinimized());
    QCOMPARE(manager_of(f)->show_action()->text(), QStringLiteral("📦 Hide to Tray"));

    f.window->showMinimized();
    // The window system may apply the minimized state later, so the test waits for it before
    // asking for the window back.
    QTRY_VERIFY(f.window->isMinimized());
    f.window->bring_to_front();
    QVERIFY(f.window->isVisible());
    QVERIFY(!f.window->isMinimized());
}

QTEST_MAIN(TestWindowTray)
#include "tst_window_tray.moc"
