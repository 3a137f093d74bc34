// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The rules manager dialog (table of all rules with edit / toggle / delete) and the rule
// editor dialog. Every change goes through the RulesEngine, which saves the rules file.

#include "app/core/organizer/config.h"
#include "app/core/rules_engine/rename_template.h"
#include "app/core/rules_engine/rules_engine.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QVBoxLayout;

namespace ordivane::ui {

class DialogService;
class RulePreview;

// What the editor checks in a pattern and a target folder before it saves, free of widgets.
namespace rule_checks {
// The invalid regular expression's error with its position; "" for a valid one or a wildcard.
QString pattern_error(const QString& pattern);
// Whether a pattern read as a regular expression matches every file name ("[draft]*" does:
// anchored at the name's start, zero characters of the set are a match).
bool matches_every_name(const QString& pattern);
// What the editor says under the pattern: how it is read, or what is wrong with it.
QString pattern_note(const QString& pattern);
// Why a target folder would lead out of the output folder ("" when it stays inside): an
// absolute path, or a ".." step.
QString target_folder_error(const QString& target);
} // namespace rule_checks

class RuleEditor final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RuleEditor)

public:
    // `rule` is the rule to edit, or nothing for a new one. The editor works on its own copy.
    // With `content_analysis` off, the conditions that need a file's content say beside them
    // that they cannot match.
    RuleEditor(std::optional<Rule> rule, RulesEngine& rules_engine, DialogService& dialogs, QWidget* parent = nullptr,
               bool content_analysis = true);

    // The note beside the content conditions; absent while content analysis is on.
    static QString content_analysis_off_note();

    // The finished rule once the dialog was accepted.
    const std::optional<Rule>& result_rule() const { return result_; }

    QLineEdit* name_edit() const { return name_edit_; }
    QLineEdit* pattern_edit() const { return pattern_edit_; }
    QLineEdit* target_edit() const { return target_edit_; }
    QSpinBox* priority_spin() const { return priority_spin_; }
    QCheckBox* enabled_check() const { return enabled_check_; }
    QSpinBox* min_size_spin() const { return min_size_spin_; }
    QSpinBox* max_size_spin() const { return max_size_spin_; }
    QSpinBox* older_spin() const { return older_spin_; }
    QSpinBox* newer_spin() const { return newer_spin_; }
    QLineEdit* text_edit() const { return text_edit_; }
    QComboBox* action_combo() const { return action_combo_; }
    QLineEdit* rename_edit() const { return rename_edit_; }
    QLabel* rename_result_label() const { return rename_result_label_; }
    QComboBox* conflict_combo() const { return conflict_combo_; }
    QComboBox* match_combo() const { return match_combo_; }
    QPushButton* save_button() const { return save_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }
    // How the pattern is read, updated as it is typed.
    QLabel* pattern_note_label() const { return pattern_note_; }

    void save_rule();

    // The configured watch folders, offered as the folders a rule may be limited to (none ticked:
    // every folder). Folders the rule names that are not among them are still shown, ticked.
    void set_watch_folders(const QStringList& folders);
    // The folder switches in the order shown.
    QList<QCheckBox*> folder_checks() const { return folder_checks_; }
    QLabel* folders_note_label() const { return folders_note_; }

    // Shows, as the user types, the files of `config`'s watch folder that the rule would take
    // and what a run would do with each.
    void set_preview(const AppConfig& config);
    RulePreview* preview() const { return preview_; }

    // The rule as the controls now describe it, unchecked.
    Rule edited_rule() const;

private:
    // A condition the editor shows, with the stored value it was loaded from: when the user
    // leaves the control untouched, saving writes that stored value back unchanged, so a
    // hand-edited 2.5 or 20000 is never silently turned into what the control could display.
    struct ShownCondition {
        const char* key;
        QSpinBox* spin;
        std::optional<nlohmann::ordered_json> stored;
        int loaded_value = 0;
    };

    void init_ui();
    void init_action_ui(QVBoxLayout* layout);
    void load_rule(const Rule& rule);
    nlohmann::ordered_json build_conditions() const;
    // The sample the new-name template is shown with: example.txt in this rule's target folder.
    RenameInputs rename_sample() const;
    void show_rename_result();
    void show_folders();
    void show_folders_note();
    // The rule's folders as ticked: the stored list itself while the same folders are ticked.
    QStringList edited_folders() const;

    std::optional<Rule> rule_;
    RulesEngine& rules_engine_;
    DialogService& dialogs_;
    bool content_analysis_ = true;
    std::optional<Rule> result_;

    QLineEdit* name_edit_ = nullptr;
    QLineEdit* pattern_edit_ = nullptr;
    QLabel* pattern_note_ = nullptr;
    QLineEdit* target_edit_ = nullptr;
    QSpinBox* priority_spin_ = nullptr;
    QCheckBox* enabled_check_ = nullptr;
    QSpinBox* min_size_spin_ = nullptr;
    QSpinBox* max_size_spin_ = nullptr;
    QSpinBox* older_spin_ = nullptr;
    QSpinBox* newer_spin_ = nullptr;
    QLineEdit* text_edit_ = nullptr;
    QComboBox* action_combo_ = nullptr;
    QLineEdit* rename_edit_ = nullptr;
    QLabel* rename_result_label_ = nullptr;
    QComboBox* conflict_combo_ = nullptr;
    QComboBox* match_combo_ = nullptr;
    RulePreview* preview_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;

    QStringList watch_folders_;
    QGroupBox* folders_group_ = nullptr;
    QLabel* folders_note_ = nullptr;
    QList<QCheckBox*> folder_checks_;

    QList<ShownCondition> shown_;
    std::optional<nlohmann::ordered_json> stored_text_;
    QString loaded_text_;
    int loaded_priority_ = 0;
};

class RulesManager final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RulesManager)

public:
    // Runs an editor for `rule` (nothing for a new rule) and answers the saved rule, or nothing
    // when cancelled. The default runs a modal RuleEditor; tests replace it.
    using EditorRunner = std::function<std::optional<Rule>(QWidget* parent, const std::optional<Rule>& rule)>;

    RulesManager(RulesEngine& rules_engine, DialogService& dialogs, QWidget* parent = nullptr);

    void set_editor_runner(EditorRunner runner) { run_editor_ = std::move(runner); }
    // Whether the next runs analyse content; the default editor shows it beside the content
    // conditions.
    void set_content_analysis(bool on) { content_analysis_ = on; }
    // The run configuration whose watch folder the default editor previews a rule against;
    // nothing: no preview.
    void set_preview_config(std::optional<AppConfig> config) { preview_config_ = std::move(config); }
    // The watch folders the default editor offers for a rule's folders.
    void set_watch_folders(QStringList folders) { watch_folders_ = std::move(folders); }

    QTableWidget* rules_table() const { return rules_table_; }
    QPushButton* add_button() const { return add_button_; }

    void load_rules();
    void add_rule();
    void edit_rule(const Rule& rule);
    void toggle_rule(int rule_id);
    void delete_rule(const Rule& rule);

Q_SIGNALS:
    void rules_changed();

private:
    void init_ui();
    QWidget* make_actions_cell(const Rule& rule);

    RulesEngine& rules_engine_;
    DialogService& dialogs_;
    bool content_analysis_ = true;
    std::optional<AppConfig> preview_config_;
    QStringList watch_folders_;
    EditorRunner run_editor_;
    QTableWidget* rules_table_ = nullptr;
    QPushButton* add_button_ = nullptr;
};

// "{n} condition(s)" or "None".
QString conditions_cell_text(const nlohmann::ordered_json& conditions);

// What a rule does, as the rules list shows it: "Move", "Copy as 2024-12 example.txt",
// "Rename to ...", "Trash", "Leave", then the conflict policy where it is not numbering.
QString action_cell_text(const Rule& rule);

} // namespace ordivane::ui
