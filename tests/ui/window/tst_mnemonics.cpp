// SPDX-License-Identifier: LicenseRef-Proprietary
// Keyboard shortcuts by underlined letter: within what is on screen at once (the window with one
// tab shown, or one dialog) no letter is taken twice, or Alt+letter would only cycle between
// the two; and the main actions have one. In English and in every translation, whose letters
// are their own.

#include "app/core/database/database.h"
#include "app/core/organizer/config.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/ui/history/history_viewer.h"
#include "app/ui/preview/batch_preview_dialog.h"
#include "app/ui/rules/rules_manager.h"
#include "tests/support/window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace ordivane;

namespace {

// "Alt+S: ▶️  &Start, 💾 &Save Configuration" for every letter taken more than once among the
// widgets of `root` on screen now.
QStringList taken_twice(QWidget* root) {
    // Keyed by the portable text of the shortcut, such as "Alt+S", so labels from different kinds
    // of widget meet under one entry; QMap sorts the keys, which keeps the report in a stable
    // order.
    QMap<QString, QStringList> by_key;
    // QKeySequence::mnemonic gives an empty sequence for a label without an underlined letter, and
    // "&&" counts as a plain ampersand. isVisible() is false when an ancestor is hidden, so
    // widgets on tab pages not shown drop out; one merely scrolled out of view still counts.
    const auto take = [&](const QWidget* w, const QString& label) {
        const QKeySequence key = QKeySequence::mnemonic(label);
        if (!key.isEmpty() && w->isVisible()) {
            by_key[key.toString()] << label;
        }
    };
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        take(button, button->text());
    }
    // Qt gives a label's underlined letter an effect only through its buddy, so a label without
    // one takes no letter.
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
    // Each tab's text counts, not just the current one's, because the whole bar stays on screen
    // whichever page is open.
    for (const QTabBar* bar : root->findChildren<QTabBar*>()) {
        for (int i = 0; i < bar->count(); ++i) {
            take(bar, bar->tabText(i));
        }
    }
    QStringList out;
    for (auto it = by_key.cbegin(); it != by_key.cend(); ++it) {
        // "&Start" and "&Save" both file under Alt+S, giving a list of two and so one line; a
        // third label there would lengthen that line, not add another.
        if (it.value().size() > 1) {
            out << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
        }
    }
    return out;
}

// The window's translation for `language` installed for as long as it lives; none for English.
class Language {
public:
    // An empty language leaves translator_ null, and the destructor then has nothing to remove.
    // Create this before the widgets under test, so that their texts are looked up with the
    // translation in place and they are gone before it is removed.
    explicit Language(const QString& language) {
        if (language.isEmpty()) {
            return;
        }
#ifdef ORDIVANE_TRANSLATIONS_DIR
        translator_ = std::make_unique<QTranslator>();
        // "de" loads ordivane_de from the translations folder. A failed load aborts the run, since
        // carrying on would test the English texts under another language's name.
        if (!translator_->load(QStringLiteral("ordivane_") + language, QStringLiteral(ORDIVANE_TRANSLATIONS_DIR))) {
            qFatal("no translation for %s in %s", qPrintable(language), ORDIVANE_TRANSLATIONS_DIR);
        }
        // Qt does not take ownership of an installed translator, so translator_ has to keep it
        // alive until the destructor removes it.
        QCoreApplication::installTranslator(translator_.get());
#endif
    }
    ~Language() {
        if (translator_) {
            QCoreApplication::removeTranslator(translator_.get());
        }
    }
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

private:
    std::unique_ptr<QTranslator> translator_;
};

// Qt Test runs the test once per row; the value is the suffix of the translation file's name, with
// the empty string meaning the untranslated texts.
void add_languages() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QString();
#ifdef ORDIVANE_TRANSLATIONS_DIR // a build without the Linguist tools has no translations
    QTest::newRow("German") << QStringLiteral("de");
    QTest::newRow("French") << QStringLiteral("fr");
#endif
}

// Guards against an empty pass: taken_twice also finds nothing when no letters are set at all.
// Only visible buttons count, not labels or tabs.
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
    void no_letter_twice_on_any_tab_data() { add_languages(); }
    void no_letter_twice_on_any_tab();
    void no_letter_twice_in_the_dialogs_data() { add_languages(); }
    void no_letter_twice_in_the_dialogs();
};

// Collects the clashes of every tab before judging, so one run names them all, each prefixed with
// its tab.
void TestMnemonics::no_letter_twice_on_any_tab() {
    QFETCH(QString, language);
    const Language shown(language);
    test::WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto* tabs = f.child<QTabWidget>("tabs");
    QStringList problems;
    int with_shortcut = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // Lets the events queued by the page switch run before visibility is read.
        QApplication::processEvents();
        for (const QString& problem : taken_twice(f.window.get())) {
            problems << tabs->tabText(i) + QStringLiteral(" — ") + problem;
        }
        // A sum over all tabs: a button outside the pages is counted again for each tab, so the 15
        // below is a number of sightings, not of distinct buttons.
        with_shortcut += shortcuts_shown(f.window.get());
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY(with_shortcut >= 15);

    // Alt+S presses Start on the Dashboard (the letter reaches the button that shows it).
    tabs->setCurrentIndex(ui::MainWindow::DASHBOARD_TAB);
    QApplication::processEvents();
    auto* start = f.child<QAbstractButton>("startButton");
    // Only the English letter is fixed; a translation may choose another, but must have one.
    if (language.isEmpty()) {
        QCOMPARE(QKeySequence::mnemonic(start->text()), QKeySequence(Qt::ALT | Qt::Key_S));
    } else {
        QVERIFY2(!QKeySequence::mnemonic(start->text()).isEmpty(), qPrintable(start->text()));
    }
}

// Each dialog lives in its own block and is destroyed before the next opens, while the store and
// rules they refer to outlast them all. Clashes are gathered across the dialogs and checked at the
// end.
void TestMnemonics::no_letter_twice_in_the_dialogs() {
    QFETCH(QString, language);
    const Language shown(language);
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
        // A loose check that the editor has content: labels count here whether or not they are
        // visible or carry a letter.
        QVERIFY(shortcuts_shown(&editor) + editor.findChildren<QLabel*>().size() > 3);
    }
    {
        AppConfigFields fields;
        fields.watch_folder = sandbox.make_dir(QStringLiteral("inbox"));
        fields.organized_folder = sandbox.path(QStringLiteral("Organized"));
        fields.duplicate_folder = sandbox.path(QStringLiteral("Duplicates"));
        const QString file = sandbox.write_file(QStringLiteral("inbox/notes.txt"), "notes");
        ui::BatchPreviewDialog preview(ui::PlanInputs{AppConfig(fields), {file}, &database, nullptr, nullptr, {}});
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // Waits up to 30 seconds for the plan, so that the letters are read from the dialog in its
        // finished state.
        QTRY_VERIFY_WITH_TIMEOUT(preview.plan_ready(), 30000);
        for (const QString& problem : taken_twice(&preview)) {
            problems << QStringLiteral("Batch preview — ") + problem;
        }
        QVERIFY(shortcuts_shown(&preview) >= 2);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// Supplies a main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMnemonics)
#include "tst_mnemonics.moc"
