// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/rules/rules_manager.h"
#include "tests/support/json_text.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_sandbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using namespace ordivane;
using ordivane::ui::RuleEditor;
using ordivane::ui::RulesManager;
using json = nlohmann::ordered_json;

namespace {

// Works RulesManager and RuleEditor through their own controls and checks the outcome in the
// table, in the engine's rules and in the rules file. init() gives each test a fresh engine, which
// starts with six default rules. The manager opens its editor through a runner; real_editor()
// supplies one that builds a true RuleEditor, lets the test set the controls, presses Save or
// Cancel and hands back the rule or nothing. ScriptedDialogs stands in for message boxes: it gives
// the answers queued beforehand and records what was asked.
QStringList column(const QTableWidget* table, int col) {
    QStringList out;
    for (int row = 0; row < table->rowCount(); ++row) {
        out.append(table->item(row, col)->text());
    }
    return out;
}

// The buttons share one widget in column 6 and come in the order edit, toggle, delete, so tests
// use indexes 0, 1 and 2. Fetch the list again after a change to the rules, since the table may
// hold new buttons by then.
QList<QPushButton*> action_buttons(const QTableWidget* table, int row) {
    return table->cellWidget(row, 6)->findChildren<QPushButton*>();
}

// Gives the first row with exactly this name, or -1 if there is none; callers use the result
// unchecked, so the rule has to be in the table.
int row_of(const QTableWidget* table, const QString& name) {
    return column(table, 1).indexOf(name);
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the real editor without a modal loop: the test shapes the controls, then presses a button.
RulesManager::EditorRunner real_editor(RulesEngine& engine, test::ScriptedDialogs& dialogs,
                                       std::function<void(RuleEditor&)> user, bool press_save = true) {
    // The engine and the dialogs are captured by reference and must outlive the runner; the
    // callback and the flag are copied, because they are parameters that end with this call.
    return [&engine, &dialogs, user, press_save](QWidget*, const std::optional<Rule>& rule) -> std::optional<Rule> {
        RuleEditor editor(rule, engine, dialogs);
        // Runs before the button is pressed, so the callback sees the editor as it opened and its
        // changes are part of the save.
        user(editor);
        (press_save ? editor.save_button() : editor.cancel_button())->click();
        // A save the editor refuses leaves the result at Rejected, so the manager gets the same
        // empty answer as for Cancel.
        if (editor.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return editor.result_rule();
    };
}

} // namespace

class TestRulesManager final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The engine is given no path of its own, so the sandbox has to be in place before it is
    // created.
    void init() {
        sandbox_ = std::make_unique<test::TestSandbox>();
        engine_ = std::make_unique<RulesEngine>();
    }
    // The engine goes first, while the sandbox it works in still exists.
    void cleanup() {
        engine_.reset();
        sandbox_.reset();
    }

    void table_of_default_rules();
    void toggle_greys_name_and_keeps_place();
    void edit_priority_reorders_and_keeps_hidden_conditions();
    void new_rule_with_min_size_only();
    void clearing_controls_removes_conditions();
    void cancel_changes_nothing();
    void delete_asks_first();
    void validation_warnings_in_order_data();
    void validation_warnings_in_order();
    void pattern_note_says_how_it_is_read_data();
    void pattern_note_says_how_it_is_read();
    void a_pattern_matching_every_name_asks_before_saving_data();
    void a_pattern_matching_every_name_asks_before_saving();
    void controls_are_named_for_the_keyboard_and_screen_readers();
    void editor_layout_and_defaults();
    void hand_edited_values_survive_unchanged_save();
    void folders_are_ticked_and_kept_as_the_file_holds_them();
    void action_and_new_name_data();
    void action_and_new_name();

private:
    std::unique_ptr<test::TestSandbox> sandbox_;
    std::unique_ptr<RulesEngine> engine_;
};

void TestRulesManager::table_of_default_rules() {
    test::ScriptedDialogs dialogs;
    RulesManager manager(*engine_, dialogs);
    QCOMPARE(manager.windowTitle(), QStringLiteral("Smart Rules Manager"));
    QCOMPARE(manager.geometry(), QRect(100, 100, 800, 600));
    QTableWidget* table = manager.rules_table();
    QCOMPARE(table->columnCount(), 7);
    QCOMPARE(table->horizontalHeaderItem(5)->text(), QStringLiteral("Does"));
    QCOMPARE(table->horizontalHeaderItem(6)->text(), QStringLiteral("Actions"));
    QCOMPARE(column(table, 5), (QStringList{"Move", "Move", "Move", "Move", "Move", "Move"}));
    // Rows run from the highest priority to the lowest, and the names below follow the same order.
    // Other tests count on it: row 0 is Screenshots, row 1 Downloads, row 2 Invoices.
    QCOMPARE(column(table, 0), (QStringList{"10", "9", "8", "7", "6", "5"}));
    QCOMPARE(column(table, 1),
             (QStringList{"Screenshots", "Downloads", "Invoices", "Large Videos", "Old Documents", "Photos with GPS"}));
    QCOMPARE(column(table, 3).at(2), QStringLiteral("Finance/Invoices"));
    // The cell shows how many conditions a rule has, not which ones; a rule without any shows None
    // and not a zero.
    QCOMPARE(column(table, 4),
             (QStringList{"None", "None", "1 condition(s)", "1 condition(s)", "1 condition(s)", "1 condition(s)"}));
    QCOMPARE(table->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    const QList<QPushButton*> buttons = action_buttons(table, 0);
    QCOMPARE(buttons.size(), 3);
    QCOMPARE(buttons[0]->text(), QStringLiteral("✏️"));
    QCOMPARE(buttons[1]->text(), QStringLiteral("👁️"));
    QCOMPARE(buttons[2]->text(), QStringLiteral("🗑️"));
    QCOMPARE(buttons[2]->maximumWidth(), 30);
    // Names and folders are shown whole.
    for (const int col : {1, 3}) {
        for (const QString& text : column(table, col)) {
            // Strictly wider than the text, since a cell also needs some margin. The failure
            // message names the text that did not fit.
            QVERIFY2(table->columnWidth(col) > table->fontMetrics().horizontalAdvance(text), qPrintable(text));
        }
    }
}

void TestRulesManager::toggle_greys_name_and_keeps_place() {
    test::ScriptedDialogs dialogs;
    RulesManager manager(*engine_, dialogs);
    QSignalSpy changed(&manager, &RulesManager::rules_changed);
    QTableWidget* table = manager.rules_table();
    // Taken before the first click, because the normal colour comes from the palette and cannot be
    // written down as a constant.
    const QColor normal = table->item(1, 1)->foreground().color();

    action_buttons(table, 1)[1]->click(); // Downloads
    QCOMPARE(changed.count(), 1);
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Downloads"));
    QCOMPARE(table->item(1, 1)->foreground().color(), QColor(Qt::gray));
    // The list is fetched anew here, so the check reads the button now in the table and not the
    // one that was clicked.
    QCOMPARE(action_buttons(table, 1)[1]->text(), QStringLiteral("🚫"));
    // Position 1 is still Downloads: switching a rule off must not move it in the engine either.
    QVERIFY(!engine_->rules().at(1).enabled);
    // Compared as text, so this depends on the writer putting a blank after the colon.
    QVERIFY(read_file(engine_->rules_file()).contains("\"enabled\": false"));

    action_buttons(table, 1)[1]->click();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(action_buttons(table, 1)[1]->text(), QStringLiteral("👁️"));
    QCOMPARE(table->item(1, 1)->foreground().color(), normal);
    QVERIFY(engine_->rules().at(1).enabled);
}

void TestRulesManager::edit_priority_reorders_and_keeps_hidden_conditions() {
    test::ScriptedDialogs dialogs;
    RulesManager manager(*engine_, dialogs);
    QSignalSpy changed(&manager, &RulesManager::rules_changed);
    QString title;
    // The callback runs inside the click below, not later, so capturing locals by reference works
    // and title is filled by the time it is compared.
    manager.set_editor_runner(real_editor(*engine_, dialogs, [&](RuleEditor& editor) {
        title = editor.windowTitle();
        QCOMPARE(editor.name_edit()->text(), QStringLiteral("Invoices"));
        QCOMPARE(editor.priority_spin()->value(), 8);
        // From 8 to 10, which ties with Screenshots and passes Downloads at 9.
        editor.priority_spin()->setValue(10);
    }));
    QTableWidget* table = manager.rules_table();
    action_buttons(table, row_of(table, QStringLiteral("Invoices")))[0]->click();

    QCOMPARE(title, QStringLiteral("Edit Rule"));
    QCOMPARE(changed.count(), 1);
    // On a tie the rule that was there stays ahead, so Invoices lands between Screenshots (10) and
    // Downloads (9).
    QCOMPARE(column(table, 1).mid(0, 3), (QStringList{"Screenshots", "Invoices", "Downloads"}));
    const Rule invoices = engine_->rules().at(1);
    // The rule is found at its new place but keeps its id: an edit replaces the rule and does not
    // add one.
    QCOMPARE(invoices.id, 3);
    QCOMPARE(invoices.priority, 10);
    // The editor has no control for extensions, so a save built from the controls alone would lose
    // this condition.
    QCOMPARE(test::json_text(invoices.conditions), test::json_text(json({{"extensions", json::array({".pdf"})}})));
    QCOMPARE(table->item(1, 4)->text(), QStringLiteral("1 condition(s)"));
}

void TestRulesManager::new_rule_with_min_size_only() {
    test::ScriptedDialogs dialogs;
    RulesManager manager(*engine_, dialogs);
    QSignalSpy changed(&manager, &RulesManager::rules_changed);
    QString title;
    manager.set_editor_runner(real_editor(*engine_, dialogs, [&](RuleEditor& editor) {
        title = editor.windowTitle();
        editor.name_edit()->setText(QStringLiteral("Big files"));
        editor.pattern_edit()->setText(QStringLiteral("*"));
        editor.target_edit()->setText(QStringLiteral("Big"));
        // The sole condition touched. The other limits stay at 0 and the text stays empty, and
        // neither may leave a key in the saved conditions.
        editor.min_size_spin()->setValue(100);
    }));
    manager.add_button()->click();

    QCOMPARE(title, QStringLiteral("New Rule"));
    QCOMPARE(changed.count(), 1);
    const QList<Rule> rules = engine_->rules();
    QCOMPARE(rules.size(), 7);
    // Default priority 5: after every existing rule of priority 5.
    QCOMPARE(rules.last().name, QStringLiteral("Big files"));
    // Ids 1 to 6 belong to the default rules, so the next one is 7.
    QCOMPARE(rules.last().id, 7);
    QCOMPARE(rules.last().priority, 5);
    QVERIFY(rules.last().enabled);
    // Compared as JSON text, so the size has to be stored as the whole number 100 and not as
    // 100.0.
    QCOMPARE(test::json_text(rules.last().conditions), test::json_text(json({{"min_size_mb", 100}})));
    QCOMPARE(manager.rules_table()->rowCount(), 7);
    QVERIFY(read_file(engine_->rules_file()).contains("\"name\": \"Big files\""));
}

void TestRulesManager::clearing_controls_removes_conditions() {
    // Three of the four conditions have a control; extensions has none. The test removes
    // min_size_mb and contains_text, adds older_than_days and leaves newer_than_days alone.
    Rule rule(1, QStringLiteral("r"), QStringLiteral("*.txt"), QStringLiteral("T"),
              json({{"min_size_mb", 5},
                    {"extensions", json::array({".txt"})},
                    {"contains_text", "x"},
                    {"newer_than_days", 3}}),
              5, true);
    test::ScriptedDialogs dialogs;
    RuleEditor editor(rule, *engine_, dialogs);
    QCOMPARE(editor.min_size_spin()->value(), 5);
    QCOMPARE(editor.newer_spin()->value(), 3);
    QCOMPARE(editor.text_edit()->text(), QStringLiteral("x"));
    // Zero stands for no limit, so the key has to disappear and not be saved as 0.
    editor.min_size_spin()->setValue(0);
    editor.text_edit()->clear();
    // A condition the rule did not have. It still comes before newer_than_days in the result,
    // because the order is the editor's and not the order of the changes.
    editor.older_spin()->setValue(30);
    editor.save_button()->click();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    // Shown conditions in their fixed order first, then the ones the editor does not show.
    QCOMPARE(test::json_text(editor.result_rule()->conditions),
             test::json_text(
                 json({{"older_than_days", 30}, {"newer_than_days", 3}, {"extensions", json::array({".txt"})}})));
    // The stored rule itself is untouched.
    QCOMPARE(rule.conditions.size(), size_t(4));
}

// Goes through both ways into the editor, editing a rule and adding one, with a runner that
// changes a control and then presses Cancel.
void TestRulesManager::cancel_changes_nothing() {
    test::ScriptedDialogs dialogs;
    RulesManager manager(*engine_, dialogs);
    QSignalSpy changed(&manager, &RulesManager::rules_changed);
    const QByteArray before = read_file(engine_->rules_file());
    QWidget* first_cell = manager.rules_table()->cellWidget(0, 5);
    // The priority is changed to 0 before Cancel, so a change that leaked through would show as a
    // first rule no longer at 10.
    manager.set_editor_runner(real_editor(
        *engine_, dialogs, [](RuleEditor& editor) { editor.priority_spin()->setValue(0); }, false));

    action_buttons(manager.rules_table(), 0)[0]->click();
    manager.add_button()->click();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(manager.rules_table()->cellWidget(0, 5), first_cell); // not rebuilt
    // Byte for byte, so even a rewrite of the same rules in another form would be noticed.
    QCOMPARE(read_file(engine_->rules_file()), before);
    QCOMPARE(engine_->rules().first().priority, 10);
}

void TestRulesManager::delete_asks_first() {
    test::ScriptedDialogs dialogs;
    RulesManager manager(*engine_, dialogs);
    QSignalSpy changed(&manager, &RulesManager::rules_changed);
    QTableWidget* table = manager.rules_table();

    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    dialogs.answer_message(QMessageBox::No);
    action_buttons(table, 2)[2]->click();
    QCOMPARE(dialogs.last().title, QStringLiteral("Confirm Delete"));
    QCOMPARE(dialogs.last().text, QStringLiteral("Delete rule 'Invoices'?"));
    // Yes and No are both offered, so the question can be declined.
    QCOMPARE(dialogs.last().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(engine_->rules().size(), 6);
    QCOMPARE(changed.count(), 0);

    dialogs.answer_message(QMessageBox::Yes);
    // Row 2 is still Invoices, since the No above left the table as it was.
    action_buttons(table, 2)[2]->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(engine_->rules().size(), 5);
    QVERIFY(!column(table, 1).contains(QStringLiteral("Invoices")));
    // The name also occurs in the rule's target, Finance/Invoices, so this shows that the whole
    // entry left the file.
    QVERIFY(!read_file(engine_->rules_file()).contains("Invoices"));
}

// The first rows fill in one more field each, which fixes the order of the checks: name, then
// pattern, then target. An empty warning means that the save has to succeed.
void TestRulesManager::validation_warnings_in_order_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("warning");
    QTest::newRow("all empty") << ""
                               << ""
                               << ""
                               << "Please enter a rule name";
    QTest::newRow("no pattern") << "n"
                                << ""
                                << ""
                                << "Please enter a file pattern";
    QTest::newRow("no target") << "n"
                               << "*.x"
                               << ""
                               << "Please enter a target folder";
    // A single blank counts as filled in: the fields are tested for being empty and are not
    // trimmed first.
    QTest::newRow("blanks pass") << " "
                                 << " "
                                 << " "
                                 << "";
    // The set opened by [ never ends, and the error is placed at position 2, the end of the
    // two-character pattern.
    QTest::newRow("invalid expression is refused, naming the error")
        << "n"
        << "(["
        << "t"
        << "The file pattern is not a valid regular expression:\nmissing terminating ] for character class at "
           "position 2";
    // As a regular expression this would be invalid, with a * that has nothing to repeat. That it
    // is accepted shows it is taken as a wildcard.
    QTest::newRow("a wildcard is not read as an expression") << "n"
                                                             << "*.tar.gz"
                                                             << "Archives/Tar"
                                                             << "";
    // Docs goes down one level, the first .. comes back to the output folder and the second leaves
    // it.
    QTest::newRow("target with a step out of the output folder")
        << "n"
        << "*.x"
        << "Docs/../../outside"
        << "The target folder must stay inside the output folder; \"..\" leads out of it:\nDocs/../../outside";
    // The backslash counts as a separator in a target, so this form is refused whatever system the
    // test runs on.
    QTest::newRow("target with a backslash step out") << "n"
                                                      << "*.x"
                                                      << "..\\up"
                                                      << "The target folder must stay inside the output folder; "
                                                         "\"..\" leads out of it:\n..\\up";
    QTest::newRow("absolute target") << "n"
                                     << "*.x"
                                     << "/etc/cron.d"
                                     << "The target folder must be a folder inside the output folder, not an "
                                        "absolute path:\n/etc/cron.d";
    // Refused like a path from the root, and the message quotes the target as it was typed.
    QTest::newRow("drive letter target") << "n"
                                         << "*.x"
                                         << "C:\\Windows"
                                         << "The target folder must be a folder inside the output folder, not an "
                                            "absolute path:\nC:\\Windows";
    // Two dots inside a longer name are no step upwards; a check that merely searched for ".."
    // would wrongly refuse this folder.
    QTest::newRow("dots inside a name stay inside") << "n"
                                                    << "*.x"
                                                    << "Notes..old/a"
                                                    << "";
}

void TestRulesManager::validation_warnings_in_order() {
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(QString, target);
    QFETCH(QString, warning);
    test::ScriptedDialogs dialogs;
    // Starting without a rule means a new one, so the fields are empty until the test fills them.
    RuleEditor editor(std::nullopt, *engine_, dialogs);
    editor.name_edit()->setText(name);
    editor.pattern_edit()->setText(pattern);
    editor.target_edit()->setText(target);
    editor.save_button()->click();
    if (warning.isEmpty()) {
        QVERIFY(dialogs.requests().isEmpty());
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // Accepting the editor does not add the rule to the engine; the id 7 is the one the new
        // rule would take after the six defaults.
        QCOMPARE(editor.result_rule()->id, 7);
    } else {
        // One box per attempt: the first failed check ends the save, so "all empty" gives one
        // warning and not three.
        QCOMPARE(dialogs.requests().size(), 1);
        QCOMPARE(dialogs.last().icon, QMessageBox::Warning);
        QCOMPARE(dialogs.last().title, QStringLiteral("Validation"));
        QCOMPARE(dialogs.last().text, warning);
        QVERIFY(!editor.result_rule());
        // The editor was not closed by the refusal; Rejected is also what a dialog reports before
        // it has been accepted.
        QCOMPARE(editor.result(), int(QDialog::Rejected));
    }
}

// The note tells the user how the pattern will be read, and every_name says whether it would take
// every file. Just the rows whose note carries the warning have it set to true.
void TestRulesManager::pattern_note_says_how_it_is_read_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("every_name");
    QTest::newRow("empty") << ""
                           << "Use * for wildcards or regex patterns" << false;
    QTest::newRow("wildcard") << "*screenshot*.png"
                              << "Read as a wildcard: * stands for any text, ? for one character" << false;
    // The pattern is invoice_.*\.pdf after C++ unescaping. The dot-star and the backslash alone do
    // not make it an expression; the rows below that are read as one have a group, a set or
    // anchors.
    QTest::newRow("dot-star without a selector is a wildcard")
        << "invoice_.*\\.pdf"
        << "Read as a wildcard: * stands for any text, ? for one character" << false;
    // The group makes this an expression. It needs "invoice_" or "bill_" at the start of the name,
    // so it does not take every file.
    QTest::newRow("expression with a group") << "(invoice|bill)_.*"
                                             << "Read as a regular expression (matched from the name's start)" << false;
    // The star allows zero characters of the set, and a match need not reach the end of the name,
    // so the empty match at the start fits any name.
    QTest::newRow("a set with a star matches every name")
        << "[draft]*"
        << "Read as a regular expression. Warning: it matches every file name" << true;
    QTest::newRow("an optional group matches every name")
        << "(tmp)?"
        << "Read as a regular expression. Warning: it matches every file name" << true;
    // This fits the empty text but no real file name, so a check that tried the empty text alone
    // would give a false warning.
    QTest::newRow("anchored end does not") << "^$"
                                           << "Read as a regular expression (matched from the name's start)" << false;
    // Three characters are read before the missing parenthesis is noticed, hence position 3. An
    // invalid pattern matches nothing and is not reported as matching every name.
    QTest::newRow("invalid") << "a(b"
                             << "Invalid regular expression: missing closing parenthesis at position 3" << false;
}

void TestRulesManager::pattern_note_says_how_it_is_read() {
    QFETCH(QString, pattern);
    QFETCH(QString, note);
    QFETCH(bool, every_name);
    QCOMPARE(ui::rule_checks::pattern_note(pattern), note);
    QCOMPARE(ui::rule_checks::matches_every_name(pattern), every_name);
    // The editor shows it as the pattern is typed.
    test::ScriptedDialogs dialogs;
    RuleEditor editor(std::nullopt, *engine_, dialogs);
    // For the empty pattern this changes nothing and QLineEdit sends no change signal, so the
    // editor has to show the note from the moment it is built.
    editor.pattern_edit()->setText(pattern);
    QCOMPARE(editor.pattern_note_label()->text(), note);
}

void TestRulesManager::a_pattern_matching_every_name_asks_before_saving_data() {
    QTest::addColumn<bool>("save_anyway");
    QTest::newRow("No keeps the editor open") << false;
    QTest::newRow("Yes saves") << true;
}

void TestRulesManager::a_pattern_matching_every_name_asks_before_saving() {
    QFETCH(bool, save_anyway);
    test::ScriptedDialogs dialogs;
    RuleEditor editor(std::nullopt, *engine_, dialogs);
    editor.name_edit()->setText(QStringLiteral("drafts"));
    // Valid as an expression, so it passes the ordinary checks and reaches the question about
    // matching every name.
    editor.pattern_edit()->setText(QStringLiteral("[draft]*"));
    editor.target_edit()->setText(QStringLiteral("Drafts"));
    // The answer has to be waiting before Save is pressed, because the question comes up during
    // that click.
    dialogs.answer_message(save_anyway ? QMessageBox::Yes : QMessageBox::No);
    editor.save_button()->click();
    // Exactly one box: the question is asked and no validation warning comes with it.
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.last().title, QStringLiteral("Pattern Matches Every File"));
    QCOMPARE(dialogs.last().text, QStringLiteral("The regular expression [draft]* matches every file name, so this "
                                                 "rule would take every file.\n\nSave it anyway?"));
    QCOMPARE(editor.result(), save_anyway ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // After No there is no rule to fetch, so a caller cannot pick up the refused one by mistake.
    QCOMPARE(editor.result_rule().has_value(), save_anyway);
}

void TestRulesManager::controls_are_named_for_the_keyboard_and_screen_readers() {
    test::ScriptedDialogs dialogs;
    RuleEditor editor(std::nullopt, *engine_, dialogs);
    // Every field of the form has its label as buddy, with a mnemonic.
    QMap<QWidget*, QString> labels;
    // Labels without a buddy, such as notes and results, are passed over. Keyed by the control, so
    // a missing buddy shows up below as an empty text.
    for (QLabel* label : editor.findChildren<QLabel*>())
        if (label->buddy())
            labels.insert(label->buddy(), label->text());
    // The letter after & is the shortcut and has to differ between fields: P is taken by the
    // pattern, so the priority uses its R.
    QCOMPARE(labels.value(editor.name_edit()), QStringLiteral("Rule &Name:"));
    QCOMPARE(labels.value(editor.pattern_edit()), QStringLiteral("File &Pattern:"));
    QCOMPARE(labels.value(editor.target_edit()), QStringLiteral("&Target Folder:"));
    QCOMPARE(labels.value(editor.priority_spin()), QStringLiteral("P&riority:"));
    // The visible text of this button starts with an emoji, so it needs a spoken name of its own.
    QCOMPARE(editor.save_button()->accessibleName(), QStringLiteral("Save Rule"));

    // The emoji buttons of each rule row say what they do to which rule.
    RulesManager manager(*engine_, dialogs);
    const QTableWidget* table = manager.findChild<QTableWidget*>();
    const int row = row_of(table, QStringLiteral("Screenshots"));
    QStringList names;
    for (QPushButton* button : action_buttons(table, row))
        names << button->accessibleName();
    // The middle name follows the state of the rule: Screenshots is enabled, so its button offers
    // to disable it. The rule's name tells apart buttons that look alike in every row.
    QCOMPARE(names, (QStringList{"Edit rule Screenshots", "Disable rule Screenshots", "Delete rule Screenshots"}));
    // No accessible name of the dialog carries an emoji.
    for (QPushButton* button : manager.findChildren<QPushButton*>()) {
        // A button without an accessible name is read out by its text, so that text is held to the
        // same rule.
        const QString name = button->accessibleName().isEmpty() ? button->text() : button->accessibleName();
        // Whole code points are compared, not surrogate halves. The pencil, U+270F, and the bin,
        // U+1F5D1, both lie above the bound, while ordinary letters and punctuation lie below it.
        for (const uint code : name.toUcs4())
            QVERIFY2(code < 0x2190, qPrintable(name));
    }
}

void TestRulesManager::editor_layout_and_defaults() {
    test::ScriptedDialogs dialogs;
    RuleEditor editor(std::nullopt, *engine_, dialogs);
    QCOMPARE(editor.geometry(), QRect(100, 100, 600, 500));
    QCOMPARE(editor.name_edit()->placeholderText(), QStringLiteral("e.g., Screenshots"));
    QCOMPARE(editor.pattern_edit()->placeholderText(), QStringLiteral("e.g., *screenshot*.png or invoice_.*\\.pdf"));
    QCOMPARE(editor.target_edit()->placeholderText(), QStringLiteral("e.g., Screenshots or Finance/Invoices"));
    // New rules start at 5, the same as the lowest default rule, which is why an added rule ends
    // up last in the other tests.
    QCOMPARE(editor.priority_spin()->value(), 5);
    QCOMPARE(editor.priority_spin()->maximum(), 100);
    QVERIFY(editor.enabled_check()->isChecked());
    QCOMPARE(editor.min_size_spin()->maximum(), 10000);
    // At 0 the control shows words and not a number, since 0 means that the condition is absent.
    // The two age limits do the same with "Any".
    QCOMPARE(editor.min_size_spin()->text(), QStringLiteral("No limit"));
    QCOMPARE(editor.max_size_spin()->text(), QStringLiteral("No limit"));
    QCOMPARE(editor.older_spin()->maximum(), 3650);
    QCOMPARE(editor.older_spin()->text(), QStringLiteral("Any"));
    QCOMPARE(editor.newer_spin()->text(), QStringLiteral("Any"));
    QCOMPARE(editor.text_edit()->placeholderText(), QStringLiteral("Text to search in file content"));
    QCOMPARE(editor.save_button()->text(), QStringLiteral("💾 Save Rule"));
}

void TestRulesManager::hand_edited_values_survive_unchanged_save() {
    // Values the controls cannot show: a fraction, a size over the maximum of 10000, a negative
    // age, a number where text is expected, and a priority above 100.
    Rule rule(4, QStringLiteral("odd"), QStringLiteral("*.bin"), QStringLiteral("Odd"),
              json({{"min_size_mb", 2.5}, {"max_size_mb", 20000}, {"older_than_days", -3}, {"contains_text", 42}}), 150,
              true);
    // These four fields are set away from what a plain rule would have, so a save that dropped one
    // of them would fail the comparison of the whole rule.
    rule.action = RuleAction::copy;
    rule.rename_to = QStringLiteral("{date:yyyy} {name}{ext}");
    rule.on_conflict = ConflictPolicy::trash_older;
    rule.match = ConditionMatch::any;
    test::ScriptedDialogs dialogs;
    {
        RuleEditor editor(rule, *engine_, dialogs);
        QCOMPARE(editor.min_size_spin()->value(), 3);     // rounded to what the control can show
        QCOMPARE(editor.max_size_spin()->value(), 10000); // clamped
        QCOMPARE(editor.older_spin()->value(), 0);
        QCOMPARE(editor.priority_spin()->value(), 100);
        // The control shows 3 while the rule holds 2.5, so a tooltip has to be there in this case.
        QVERIFY(!editor.min_size_spin()->toolTip().isEmpty());
        // Nothing was touched, so the save has to return the stored values and not the displayed
        // ones; otherwise 2.5 would become 3 and 150 would become 100.
        editor.save_button()->click();
        QCOMPARE(test::json_text(editor.result_rule()->conditions), test::json_text(rule.conditions));
        QCOMPARE(editor.result_rule()->priority, 150);
        QCOMPARE(*editor.result_rule(), rule);
    }
    {
        RuleEditor editor(rule, *engine_, dialogs);
        // Once the control is changed its value counts: 40 replaces the stored 150. Each block
        // opens a new editor on the same unchanged rule.
        editor.priority_spin()->setValue(40);
        editor.save_button()->click();
        QCOMPARE(editor.result_rule()->priority, 40);
    }
    {
        RuleEditor editor(rule, *engine_, dialogs);
        // Decided for each control separately: the size set to 7 replaces 2.5, the maximum set to
        // 0 drops its key, and the untouched -3 and 42 stay as they were in the file.
        editor.min_size_spin()->setValue(7);
        editor.max_size_spin()->setValue(0);
        editor.save_button()->click();
        QCOMPARE(test::json_text(editor.result_rule()->conditions),
                 test::json_text(json({{"min_size_mb", 7}, {"older_than_days", -3}, {"contains_text", 42}})));
    }
}

// The rule's watch folders: the configured ones offered, the rule's own ticked (also one written
// another way or no longer configured), an untouched list saved byte for byte, a changed one in
// the file's order with new folders after it, none ticked removing the key (every folder).
void TestRulesManager::folders_are_ticked_and_kept_as_the_file_holds_them() {
    const QString inbox = sandbox_->make_dir(QStringLiteral("inbox"));
    const QString scans = sandbox_->make_dir(QStringLiteral("scans"));
    // Just a path: the folder is never created and is not among the configured ones.
    const QString gone = sandbox_->path(QStringLiteral("old share"));
    const QStringList configured{inbox, scans};
    Rule rule(90, QStringLiteral("Scans"), QStringLiteral("*.pdf"), QStringLiteral("Scans"));
    // The trailing slash makes this the same folder as inbox in another spelling, which has to be
    // recognized for the tick and kept in the file.
    rule.folders = {gone, inbox + QStringLiteral("/")};
    engine_->add_rule(rule);
    // Taken after the rule was added, as the state that an unchanged save has to reproduce.
    const QByteArray before = read_file(engine_->rules_file());
    QVERIFY(before.contains("\"folders\""));
    // Reads the file and not the engine. A rule without the key gives null and a missing rule
    // gives a text, so the check for a removed key cannot pass because the rule itself is gone.
    const auto saved_folders = [this] {
        const json file = json::parse(read_file(engine_->rules_file()).toStdString());
        for (const json& entry : file) {
            if (entry.at("id") == 90) {
                return entry.contains("folders") ? entry.at("folders") : json();
            }
        }
        return json("no rule 90");
    };
    // One entry per check box in display order, with " [x]" after the ticked ones, so order,
    // wording and ticks are compared in one go.
    const auto texts = [](const RuleEditor& editor) {
        QStringList out;
        for (const QCheckBox* check : editor.folder_checks()) {
            // The folders are shown in the system's separators.
            out << QDir::fromNativeSeparators(check->text()) +
                       (check->isChecked() ? QStringLiteral(" [x]") : QString());
        }
        return out;
    };
    test::ScriptedDialogs dialogs;
    {
        RuleEditor editor(rule, *engine_, dialogs);
        editor.set_watch_folders(configured);
        // Configured folders come first in their own order, then the rule's folder that is no
        // longer configured, still ticked so that a save does not drop it.
        QCOMPARE(texts(editor), (QStringList{inbox + QStringLiteral(" [x]"), scans,
                                             gone + QStringLiteral(" (not a watch folder now) [x]")}));
        QCOMPARE(editor.folder_checks().at(1)->accessibleName(),
                 QStringLiteral("Apply the rule to %1").arg(QDir::toNativeSeparators(scans)));
        QCOMPARE(editor.folders_note_label()->text(),
                 QStringLiteral("The rule takes only files in the ticked folders"));
        editor.save_button()->click();
        // The editor only hands back a rule; it is this call that writes it, so the file is
        // compared afterwards.
        engine_->update_rule(*editor.result_rule());
        // The slash after inbox and the order of the two folders both have to survive.
        QCOMPARE(read_file(engine_->rules_file()), before);
    }
    {
        RuleEditor editor(rule, *engine_, dialogs);
        editor.set_watch_folders(configured);
        // Ticks scans, the second of the configured folders.
        editor.folder_checks().at(1)->click();
        editor.save_button()->click();
        engine_->update_rule(*editor.result_rule());
        // The file's order wins over the display order: the old share stays ahead of inbox, inbox
        // keeps its slash, and the newly ticked scans goes to the end.
        QCOMPARE(test::json_text(saved_folders()),
                 test::json_text(json::array(
                     {gone.toStdString(), (inbox + QStringLiteral("/")).toStdString(), scans.toStdString()})));
    }
    {
        // The local rule still has two folders, so the saved one with three is fetched from the
        // engine. The list is kept in a variable because the iterator points into it.
        const QList<Rule> rules = engine_->rules();
        const auto stored = std::find_if(rules.begin(), rules.end(), [](const Rule& r) { return r.id == 90; });
        QVERIFY(stored != rules.end());
        QCOMPARE(stored->folders.size(), 3);
        RuleEditor editor(*stored, *engine_, dialogs);
        editor.set_watch_folders(configured);
        // Includes the folder that is no longer configured; one tick left would keep the rule
        // limited to that folder.
        for (QCheckBox* check : editor.folder_checks()) {
            check->setChecked(false);
        }
        QCOMPARE(editor.folders_note_label()->text(),
                 QStringLiteral("No folder ticked: the rule applies to all folders"));
        editor.save_button()->click();
        QVERIFY(editor.result_rule()->folders.isEmpty());
        engine_->update_rule(*editor.result_rule());
        // Null here means that the entry is there without the key, since an empty list would read
        // as [] and a lost rule as a text.
        QCOMPARE(test::json_text(saved_folders()), test::json_text(json()));
    }
    {
        // A new rule: nothing ticked at first; the folder ticked is the one it is for.
        RuleEditor editor(std::nullopt, *engine_, dialogs);
        editor.set_watch_folders(configured);
        // Equal to the plain paths, so no entry carries the " [x]" mark.
        QCOMPARE(texts(editor), configured);
        editor.name_edit()->setText(QStringLiteral("Inbox only"));
        editor.pattern_edit()->setText(QStringLiteral("*.txt"));
        editor.target_edit()->setText(QStringLiteral("Texts"));
        editor.folder_checks().at(0)->click();
        editor.save_button()->click();
        // A folder ticked for the first time is stored in the spelling of the configuration,
        // without a slash at the end.
        QCOMPARE(editor.result_rule()->folders, QStringList{inbox});
    }
    {
        // Without folders to offer the group stays out of the way.
        RuleEditor editor(std::nullopt, *engine_, dialogs);
        QVERIFY(editor.folder_checks().isEmpty());
        // The editor is never shown, so isVisible() would be false in any case; isVisibleTo()
        // tells whether the group would appear together with it.
        QVERIFY(!editor.findChild<QGroupBox*>(QStringLiteral("rule_folders_group"))->isVisibleTo(&editor));
    }
}

// The editor's action, new name, conflict policy and match, as saved and as the list shows them;
// a template that cannot give a file name is refused before anything is saved.
void TestRulesManager::action_and_new_name_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("rename");
    QTest::addColumn<QString>("conflict");
    QTest::addColumn<QString>("shown");   // the result label as typed
    QTest::addColumn<QString>("warning"); // empty: saved
    QTest::addColumn<QString>("listed");  // the list's "Does" cell after the save
    // The sample file example.txt gives {name} and {ext}, and the sample date gives 2024-12. The
    // list adds what happens if the name is taken, because the policy is not the default one.
    QTest::newRow("copy with a dated name") << "copy"
                                            << "Finance"
                                            << "{date:yyyy-MM} {name}{ext}"
                                            << "trash_older"
                                            << "example.txt becomes 2024-12 example.txt"
                                            << ""
                                            << "Copy as 2024-12 example.txt; if taken: trash the file already there";
    // A rename keeps the file in its folder, so an empty target passes. {rule} gives Tidy and
    // {counter} gives 1, and the default policy adds nothing to the list.
    QTest::newRow("rename in place, no target") << "rename"
                                                << ""
                                                << "{rule}_{counter}{ext}"
                                                << "number"
                                                << "example.txt becomes Tidy_1.txt"
                                                << ""
                                                << "Rename to Tidy_1.txt";
    // The skip policy is saved but not listed, as a file that goes to the trash takes no new name
    // that could be in use.
    QTest::newRow("trash needs no target") << "trash"
                                           << ""
                                           << ""
                                           << "skip"
                                           << "The name stays"
                                           << ""
                                           << "Trash";
    QTest::newRow("move with the default policy") << "move"
                                                  << "Docs"
                                                  << ""
                                                  << "number"
                                                  << "The name stays"
                                                  << ""
                                                  << "Move";
    // The label already warns while the user types, in words that differ from the message that
    // refuses the save.
    QTest::newRow("rename without a name") << "rename"
                                           << ""
                                           << ""
                                           << "number"
                                           << "⚠️ A rename needs a new name"
                                           << "Please enter the new name for the rename"
                                           << "";
    // The template lacks {ext}, so the extension is lost and the result is "example". That is
    // still a valid name, so the save is refused for the empty target alone.
    QTest::newRow("move without a target") << "move"
                                           << ""
                                           << "{name}"
                                           << "number"
                                           << "example.txt becomes example"
                                           << "Please enter a target folder"
                                           << "";
    QTest::newRow("unknown placeholder")
        << "copy"
        << "Finance"
        << "{stem}{ext}"
        << "number"
        << "⚠️ rename template \"{stem}{ext}\": unknown placeholder {stem}"
        << "Invalid new name: rename template \"{stem}{ext}\": unknown placeholder {stem}"
        << "";
    // {category} takes the whole target, so the new name would be "Finance/Invoices" + ".txt", a
    // path and not a file name.
    QTest::newRow("category with a folder in a name")
        << "move"
        << "Finance/Invoices"
        << "{category}{ext}"
        << "number"
        << "⚠️ the new name \"Finance/Invoices.txt\" holds a folder separator"
        << "Invalid new name: the new name \"Finance/Invoices.txt\" holds a folder separator"
        << "";
}

void TestRulesManager::action_and_new_name() {
    QFETCH(QString, action);
    QFETCH(QString, target);
    QFETCH(QString, rename);
    QFETCH(QString, conflict);
    QFETCH(QString, shown);
    QFETCH(QString, warning);
    QFETCH(QString, listed);
    test::ScriptedDialogs dialogs;
    RulesManager manager(*engine_, dialogs);
    manager.set_editor_runner(real_editor(*engine_, dialogs, [&](RuleEditor& editor) {
        editor.name_edit()->setText(QStringLiteral("Tidy"));
        editor.pattern_edit()->setText(QStringLiteral("*.txt"));
        editor.target_edit()->setText(target);
        // The entry is looked up by its key and not by its label or place. An unknown key would
        // give -1 and leave the box without a selection.
        editor.action_combo()->setCurrentIndex(editor.action_combo()->findData(action));
        editor.rename_edit()->setText(rename);
        editor.conflict_combo()->setCurrentIndex(editor.conflict_combo()->findData(conflict));
        // Picked by place here; the key "any" is confirmed at the end, when the saved rule is
        // opened again.
        editor.match_combo()->setCurrentIndex(1);
        // Read before Save is pressed, so the label has to follow the typing and not wait for the
        // validation.
        QCOMPARE(editor.rename_result_label()->text(), shown);
    }));
    const QByteArray before = read_file(engine_->rules_file());
    // The runner has no modal loop, so the editor has been filled in and closed by the time this
    // returns.
    manager.add_rule();
    if (!warning.isEmpty()) {
        QCOMPARE(dialogs.requests().size(), 1);
        QCOMPARE(dialogs.requests().constFirst().text, warning);
        // A refused rule may not touch the file, not even to write the same rules again.
        QCOMPARE(read_file(engine_->rules_file()), before);
        return;
    }
    QCOMPARE(dialogs.requests().size(), 0);
    // The new rule has the default priority 5 and comes after the existing ones, so it is the
    // last.
    const Rule saved = engine_->rules().constLast();
    QCOMPARE(saved.name, QStringLiteral("Tidy"));
    QCOMPARE(action_key(saved.action), action);
    QCOMPARE(saved.rename_to, rename);
    // Checked for each saved row, also for trash, where the list does not mention the policy.
    QCOMPARE(conflict_key(saved.on_conflict), conflict);
    QCOMPARE(saved.match, ConditionMatch::any);
    const int row = row_of(manager.rules_table(), QStringLiteral("Tidy"));
    QCOMPARE(manager.rules_table()->item(row, 5)->text(), listed);
    // Opened again, the editor shows what was saved.
    RuleEditor editor(saved, *engine_, dialogs);
    // Goes the other way, from the saved rule to the controls, so a value that is written but not
    // loaded back would be caught.
    QCOMPARE(editor.action_combo()->currentData().toString(), action);
    QCOMPARE(editor.rename_edit()->text(), rename);
    QCOMPARE(editor.conflict_combo()->currentData().toString(), conflict);
    QCOMPARE(editor.match_combo()->currentData().toString(), QStringLiteral("any"));
}

QTEST_MAIN(TestRulesManager)
#include "tst_rules_manager.moc"
