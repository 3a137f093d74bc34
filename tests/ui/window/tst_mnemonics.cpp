// SPDX-License-Identifier: LicenseRef-Proprietary
// Keyboard shortcuts by underlined letter: within what is on screen at once (the window with one
// tab shown, or one dialog) no letter is taken twice, or Alt+letter would only cycle between
// the two; and the main actions have one.

#include "app/core/database/database.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/ui/history/history_viewer.h"
#include "app/ui/rules/rules_manager.h"
#include "tests/support/window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace ordivane;

namespace {

// "Alt+S: ▶️  &Start, 💾 &Save Configuration" for every letter taken more than once among the
// widgets of `root` on screen now.
QStringList taken_twice(QWidget* root) {
    QMap<QString, QStringList> by_key;
    const auto take = [&](const QWidget* w, const QString& label) {
        const QKeySequence key = QKeySequence::mnemonic(label);
        if (!key.isEmpty() && w->isVisible()) {
            by_key[key.toString()] << label;
        }
    };
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        take(button, button->text());
    }
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) {
            take(label, label->text());
        }
    }
    for (const QGroupBox* group : root->findChildren<QGroupBox*>()) {
        if (group->isCheckable()) {
            take(group, group->title());
        }
    }
    for (const QTabBar* bar : root->findChildren<QTabBar*>()) {
        for (int i = 0; i < bar->count(); ++i) {
            take(bar, bar->tabText(i));
        }
    }
    QStringList out;
    for (auto it = by_key.cbegin(); it != by_key.cend(); ++it) {
        if (it.value().size() > 1) {
            out << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
        }
    }
    return out;
}

int shortcuts_shown(QWidget* root) {
    int n = 0;
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        n += button->isVisible() && !QKeySequence::mnemonic(button->text()).isEmpty() ? 1 : 0;
    }
    return n;
}

} // namespace

class TestMnemonics final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void no_letter_twice_on_any_tab();
    void no_letter_twice_in_the_dialogs();
};

void TestMnemonics::no_letter_twice_on_any_tab() {
    test::WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto* tabs = f.child<QTabWidget>("tabs");
    QStringList problems;
    int with_shortcut = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        for (const QString& problem : taken_twice(f.window.get())) {
            problems << tabs->tabText(i) + QStringLiteral(" — ") + problem;
        }
        with_shortcut += shortcuts_shown(f.window.get());
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY(with_shortcut >= 15);

    // Alt+S presses Start on the Dashboard (the letter reaches the button that shows it).
    tabs->setCurrentIndex(ui::MainWindow::DASHBOARD_TAB);
    QApplication::processEvents();
    auto* start = f.child<QAbstractButton>("startButton");
    QCOMPARE(QKeySequence::mnemonic(start->text()), QKeySequence(Qt::ALT | Qt::Key_S));
}

void TestMnemonics::no_letter_twice_in_the_dialogs() {
    test::TestSandbox sandbox;
    test::ScriptedDialogs dialogs;
    Database database(sandbox.path(QStringLiteral("store.db")));
    RulesEngine rules(sandbox.path(QStringLiteral("rules.json")));
    QStringList problems;
    {
        ui::HistoryViewer history(database, dialogs);
        history.show();
        QVERIFY(QTest::qWaitForWindowExposed(&history));
        for (const QString& problem : taken_twice(&history)) {
            problems << QStringLiteral("History — ") + problem;
        }
    }
    {
        ui::RulesManager manager(rules, dialogs);
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        for (const QString& problem : taken_twice(&manager)) {
            problems << QStringLiteral("Rules — ") + problem;
        }
    }
    {
        ui::RuleEditor editor(std::nullopt, rules, dialogs);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        for (const QString& problem : taken_twice(&editor)) {
            problems << QStringLiteral("Rule editor — ") + problem;
        }
        QVERIFY(shortcuts_shown(&editor) + editor.findChildren<QLabel*>().size() > 3);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestMnemonics)
#include "tst_mnemonics.moc"
