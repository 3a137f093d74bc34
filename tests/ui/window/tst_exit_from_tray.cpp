// SPDX-License-Identifier: LicenseRef-Proprietary
// Exit from the tray menu while the window is hidden in the tray: an accepted close ends the
// application's event loop, as it does for a visible window; a declined one does not. Each case
// runs the application's real event loop, as main() does.

#include "tests/ui/window/run_helpers.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace ordivane;
using ordivane::test::RunFixture;

namespace {

// The manager whose tray icon belongs to `window`; none once the icon is gone.
ui::SystemTrayManager* tray_manager(const QWidget& window) {
    for (ui::SystemTrayManager* manager : qApp->findChildren<ui::SystemTrayManager*>()) {
        if (manager->tray_icon() && manager->tray_icon()->parent() == &window) {
            return manager;
        }
    }
    return nullptr;
}

QAction* tray_action(const QWidget& window, const QString& text) {
    ui::SystemTrayManager* manager = tray_manager(window);
    if (manager == nullptr) {
        return nullptr;
    }
    for (QAction* action : manager->menu()->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Runs the application's event loop with `act` as its first event. Answers whether the loop
// ended because the application quit; a loop still running after `patience_ms` is ended.
bool application_quits(const std::function<void()>& act, int patience_ms) {
    QSignalSpy about_to_quit(qApp, &QCoreApplication::aboutToQuit);
    bool gave_up = false;
    QTimer patience;
    patience.setSingleShot(true);
    QObject::connect(&patience, &QTimer::timeout, [&gave_up] {
        gave_up = true;
        QCoreApplication::exit(1);
    });
    patience.start(patience_ms);
    QTimer::singleShot(0, qApp, act);
    const int code = QCoreApplication::exec();
    return !gave_up && code == 0 && about_to_quit.count() == 1;
}

} // namespace

class TestExitFromTray final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exit_data();
    void exit();
};

void TestExitFromTray::exit_data() {
    QTest::addColumn<bool>("monitoring");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("answer"); // to the question Exit asks: a standard button, or a custom button's role
    QTest::addColumn<bool>("quits");
    // Exit exits: nothing is asked unless work is running.
    QTest::newRow("hidden, idle") << false << true << QString() << true;
    QTest::newRow("visible, idle") << false << false << QString() << true;
    QTest::newRow("hidden while monitoring: Yes to stopping") << true << true << QStringLiteral("Yes") << true;
    QTest::newRow("hidden while monitoring: No") << true << true << QStringLiteral("No") << false;
}

void TestExitFromTray::exit() {
    QFETCH(bool, monitoring);
    QFETCH(bool, hidden);
    QFETCH(QString, answer);
    QFETCH(bool, quits);

    RunFixture r(true);
    r.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&r.window()));
    if (monitoring) {
        r.choose_folders(r.sandbox().make_dir(QStringLiteral("inbox")));
        r.choose_continuous();
        r.start();
        QVERIFY(r.stop_button()->isEnabled());
    }
    if (hidden) {
        // Closing the window first, as the user does: it goes to the tray.
        r.dialogs().answer_custom(QStringLiteral("Minimize to Tray"));
        QVERIFY(!r.window().close());
        QVERIFY(r.window().isHidden());
    }

    // The answer to the question the tray's Exit brings up, picked by role so that it does not
    // depend on how a button is spelled.
    r.hooked.before_message = [&r, answer](const ui::MessageBoxRequest&) {
        r.dialogs().answer_message(answer == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No);
    };
    QAction* exit_action = tray_action(r.window(), QStringLiteral("Exit"));
    QVERIFY(exit_action != nullptr);
    r.dialogs().clear();

    QCOMPARE(application_quits([exit_action] { exit_action->trigger(); }, quits ? 30000 : 1500), quits);

    QCOMPARE(r.dialogs().messages().size(), monitoring ? 1 : 0);
    if (monitoring) {
        QCOMPARE(r.dialogs().last().title, QStringLiteral("Monitoring Active"));
        QCOMPARE(r.dialogs().last().text, QStringLiteral("Stop monitoring and exit?"));
    }
    QCOMPARE(r.log().contains(QStringLiteral("Application cleanup complete")), quits);
    if (quits) {
        QVERIFY(r.window().isHidden());
        QVERIFY(tray_manager(r.window()) == nullptr); // the icon is gone
        if (monitoring) {
            QCOMPARE(r.sessions().first().status, QStringLiteral("completed"));
        }
    } else {
        QCOMPARE(r.window().isHidden(), hidden);
        QVERIFY(tray_action(r.window(), QStringLiteral("Exit")) != nullptr);
        if (monitoring) {
            QVERIFY(r.stop_button()->isEnabled());
            r.window().stop_monitoring();
        }
    }
}

QTEST_MAIN(TestExitFromTray)
#include "tst_exit_from_tray.moc"
