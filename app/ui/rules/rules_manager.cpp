// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/rules/rules_manager.h"

#include "app/core/common/logger.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/rules/rule_preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ordivane::ui {

namespace rule_checks {

namespace {

// The options matching compiles a pattern with: an error here is an error there.
QRegularExpression compiled(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace

// Answers an empty text when there is nothing to complain of. Wildcards are not compiled here, so
// they cannot give an error; only a pattern that pattern_is_expression() accepts is compiled, and
// a failure is worded with Qt's message and the offset where it stopped.
QString pattern_error(const QString& pattern) {
    if (!pattern_is_expression(pattern)) {
        return {};
    }
    const QRegularExpression expression = compiled(pattern);
    if (expression.isValid()) {
        return {};
    }
    return QCoreApplication::translate("ordivane::ui::RuleEditor", "%1 at position %2")
        .arg(expression.errorString())
        .arg(expression.patternErrorOffset());
}

// Finds by trial whether an expression takes any file name. Wildcards and invalid expressions
// answer false, so a caller that needs to tell an error apart has to ask pattern_error() as well.
bool matches_every_name(const QString& pattern) {
    if (!pattern_is_expression(pattern)) {
        return false;
    }
    const QRegularExpression expression = compiled(pattern);
    if (!expression.isValid()) {
        return false;
    }
    // Names with nothing in common; an expression that takes them all and the empty name takes
    // any name.
    for (const QString& name : {QString(), QStringLiteral("a"), QStringLiteral("Z9.bin"), QStringLiteral("~ é.x-1")}) {
        // Anchored at offset 0 but not at the end, so a match of the name's start is enough. The
        // expression .* takes the four samples, while invoice_.*\.pdf already fails on the empty
        // name and ends the loop.
        if (!expression.match(name, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                 .hasMatch()) {
            return false;
        }
    }
    return true;
}

// Picks the one line shown under the pattern field. The cases run from the special to the general:
// empty, wildcard, invalid expression, expression that takes everything, ordinary expression. The
// invalid case has to come before the last one, which would otherwise present a broken pattern as
// usable.
QString pattern_note(const QString& pattern) {
    if (pattern.isEmpty()) {
        return QCoreApplication::translate("ordivane::ui::RuleEditor", "Use * for wildcards or regex patterns");
    }
    if (!pattern_is_expression(pattern)) {
        return QCoreApplication::translate("ordivane::ui::RuleEditor",
                                           "Read as a wildcard: * stands for any text, ? for one character");
    }
    if (const QString error = pattern_error(pattern); !error.isEmpty()) {
        return QCoreApplication::translate("ordivane::ui::RuleEditor", "Invalid regular expression: %1").arg(error);
    }
    if (matches_every_name(pattern)) {
        return QCoreApplication::translate("ordivane::ui::RuleEditor",
                                           "Read as a regular expression. Warning: it matches every file name");
    }
    return QCoreApplication::translate("ordivane::ui::RuleEditor",
                                       "Read as a regular expression (matched from the name's start)");
}

// Checks the text alone and does not look at the disk. An empty target passes, because whether one
// is needed depends on the action; save_rule() asks for that separately.
QString target_folder_error(const QString& target) {
    const QString trimmed = target.trimmed();
    // Tested by hand because QDir::isAbsolutePath() depends on the platform and on a slash after
    // the colon. This way C:\Docs and C:Docs are both refused, on every system.
    const bool drive = trimmed.size() >= 2 && trimmed.at(1) == QLatin1Char(':') && trimmed.at(0).isLetter();
    if (trimmed.startsWith(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('\\')) || drive ||
        QDir::isAbsolutePath(trimmed)) {
        return QCoreApplication::translate("ordivane::ui::RuleEditor",
                                           "The target folder must be a folder inside the output folder, not an "
                                           "absolute path:\n%1")
            .arg(target);
    }
    // Split at both kinds of slash and compared step by step, so only a step that is exactly two
    // dots is refused: a/../b and a\..\b fail, while a..b and ..old pass.
    const QStringList steps = trimmed.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    if (steps.contains(QStringLiteral(".."))) {
        return QCoreApplication::translate("ordivane::ui::RuleEditor",
                                           "The target folder must stay inside the output folder; \"..\" leads "
                                           "out of it:\n%1")
            .arg(target);
    }
    return {};
}

} // namespace rule_checks

namespace {

QFont title_font(int points) {
    QFont font(QStringLiteral("Segoe UI"), points);
    font.setBold(true);
    return font;
}

QSpinBox* make_spin(int maximum, const QString& special_text) {
    auto* spin = new QSpinBox;
    // Qt shows the special text in place of the minimum, so 0 reads as no limit.
    // build_conditions() keeps to the same meaning and writes no condition for a box the user set
    // to 0.
    spin->setRange(0, maximum);
    spin->setSpecialValueText(special_text);
    return spin;
}

// What a spin box can show for a stored condition value: whole, within its range.
int displayable(const nlohmann::ordered_json& value, const QSpinBox* spin) {
    if (!value.is_number()) {
        return 0;
    }
    const double number = value.get<double>();
    // Converting NaN or an infinity to int is undefined, so these are turned away before the cast
    // at the end.
    if (!std::isfinite(number)) {
        return 0;
    }
    // Clamped while still a double, so a huge number cannot overflow the int. For a range of 0 to
    // 10000, 2.5 gives 3, 20000 gives 10000 and -4 gives 0. load_rule() remembers this shown value
    // next to the stored one.
    const double clamped = std::clamp(std::round(number), double(spin->minimum()), double(spin->maximum()));
    return static_cast<int>(clamped);
}

QString action_label(RuleAction action) {
    switch (action) {
    case RuleAction::copy:
        return QCoreApplication::translate("ordivane::ui::RuleEditor", "Copy to the target folder");
    case RuleAction::rename:
        return QCoreApplication::translate("ordivane::ui::RuleEditor", "Rename in place");
    case RuleAction::trash:
        return QCoreApplication::translate("ordivane::ui::RuleEditor", "Move to the trash");
    case RuleAction::leave:
        return QCoreApplication::translate("ordivane::ui::RuleEditor", "Leave it where it is");
    case RuleAction::move:
        // Move leaves the switch for the text at the end, which also serves a value outside the
        // listed ones.
        break;
    }
    return QCoreApplication::translate("ordivane::ui::RuleEditor", "Move to the target folder");
}

QString conflict_label(ConflictPolicy policy) {
    switch (policy) {
    case ConflictPolicy::skip:
        return QCoreApplication::translate("ordivane::ui::RuleEditor", "skip the file");
    case ConflictPolicy::replace_if_identical:
        return QCoreApplication::translate("ordivane::ui::RuleEditor",
                                           "same content: to Duplicates, else add a number");
    case ConflictPolicy::trash_older:
        return QCoreApplication::translate("ordivane::ui::RuleEditor", "trash the file already there");
    case ConflictPolicy::number:
        // The default policy takes the text after the switch, as move does in action_label().
        break;
    }
    return QCoreApplication::translate("ordivane::ui::RuleEditor", "add a number (_1, _2)");
}

void select_data(QComboBox* combo, const QString& key) {
    // findData() answers -1 for a key the box does not hold; the first entry is then chosen, since
    // index -1 would leave the box with no selection and no key to read back.
    const int index = combo->findData(key);
    combo->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

// Builds the "Does" cell from up to three parts: the action, the new name tried out on sample
// inputs, and what happens when the name is taken. A copy with the skip policy and no new name
// reads "Copy; if taken: skip the file".
QString action_cell_text(const Rule& rule) {
    QString text;
    switch (rule.action) {
    case RuleAction::move:
        text = QCoreApplication::translate("ordivane::ui::RulesManager", "Move");
        break;
    case RuleAction::copy:
        text = QCoreApplication::translate("ordivane::ui::RulesManager", "Copy");
        break;
    case RuleAction::rename:
        text = QCoreApplication::translate("ordivane::ui::RulesManager", "Rename");
        break;
    case RuleAction::trash:
        // Trash and leave return at once, so a new name or conflict policy still stored in the
        // rule is not shown for an action that gives the file no new name.
        return QCoreApplication::translate("ordivane::ui::RulesManager", "Trash");
    case RuleAction::leave:
        return QCoreApplication::translate("ordivane::ui::RulesManager", "Leave");
    }
    if (!rule.rename_to.isEmpty()) {
        // The sample gets this rule's own folder and name, so {category} and {rule} expand to the
        // rule's values in the table.
        RenameInputs sample = RenameTemplate::sample_inputs();
        sample.category = rule.target_folder;
        sample.rule_name = rule.name;
        // A rule from the rules file may hold a template that RenameTemplate refuses with an
        // exception. It is caught per rule, so one bad name marks its own cell and the rest of the
        // table still loads.
        try {
            const QString name = RenameTemplate(rule.rename_to).expand(sample);
            text += (rule.action == RuleAction::rename
                         ? QCoreApplication::translate("ordivane::ui::RulesManager", " to ")
                         : QCoreApplication::translate("ordivane::ui::RulesManager", " as ")) +
                    name;
        } catch (const std::invalid_argument&) {
            text += QCoreApplication::translate("ordivane::ui::RulesManager", " (⚠️ bad new name)");
        }
    }
    // Numbering is the default and goes unmentioned, which leaves the cell short for ordinary
    // rules.
    if (rule.on_conflict != ConflictPolicy::number) {
        text += QCoreApplication::translate("ordivane::ui::RulesManager", "; if taken: ") +
                conflict_label(rule.on_conflict);
    }
    return text;
}

QString RuleEditor::content_analysis_off_note() {
    return tr("⚠️ Content Analysis is off (Settings tab): \"Contains Text\" and GPS conditions "
              "do not match any file");
}

QString conditions_cell_text(const nlohmann::ordered_json& conditions) {
    // Conditions that are not a JSON object count as none here, the same reading that load_rule()
    // and build_conditions() give them.
    if (!conditions.is_object() || conditions.empty()) {
        return QCoreApplication::translate("ordivane::ui::RulesManager", "None");
    }
    const int count = static_cast<int>(conditions.size());
    return QCoreApplication::translate("ordivane::ui::RulesManager", "%n condition(s)", nullptr, count);
}

// ---------------------------------------------------------------------------------------------
// RuleEditor

RuleEditor::RuleEditor(std::optional<Rule> rule, RulesEngine& rules_engine, DialogService& dialogs, QWidget* parent,
                       bool content_analysis)
    : QDialog(parent), rule_(std::move(rule)), rules_engine_(rules_engine), dialogs_(dialogs),
      content_analysis_(content_analysis) {
    // The order matters: init_ui() already reads rule_ for the title and the folder boxes, and
    // load_rule() needs the widgets and the shown_ list that init_ui() creates.
    init_ui();
    if (rule_) {
        load_rule(*rule_);
    }
}

// Builds the dialog from top to bottom as five rows of one vertical layout: form, action,
// conditions, watch folders, buttons. The button row has to stay last, because set_preview()
// inserts its group just before the last row.
void RuleEditor::init_ui() {
    setWindowTitle(rule_ ? tr("Edit Rule") : tr("New Rule"));
    setGeometry(100, 100, 600, 500);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    name_edit_ = new QLineEdit;
    name_edit_->setPlaceholderText(tr("e.g., Screenshots"));
    form->addRow(tr("Rule &Name:"), name_edit_);

    pattern_edit_ = new QLineEdit;
    pattern_edit_->setPlaceholderText(tr("e.g., *screenshot*.png or invoice_.*\\.pdf"));
    form->addRow(tr("File &Pattern:"), pattern_edit_);

    // Set by hand for the empty pattern, since textChanged fires only when the text becomes
    // different. A loaded rule's pattern then updates the note through the connection below.
    pattern_note_ = new QLabel(rule_checks::pattern_note(QString()));
    pattern_note_->setObjectName(QStringLiteral("pattern_note"));
    pattern_note_->setWordWrap(true);
    pattern_note_->setStyleSheet(QStringLiteral("color: #888888; font-size: 10px;"));
    form->addRow(QString(), pattern_note_);
    connect(pattern_edit_, &QLineEdit::textChanged, pattern_note_, [this](const QString& pattern) {
        pattern_note_->setText(rule_checks::pattern_note(pattern));
        // Two separate questions, because matches_every_name() answers false for an expression
        // that does not compile; the error test is what colours that case.
        const bool warn = !rule_checks::pattern_error(pattern).isEmpty() || rule_checks::matches_every_name(pattern);
        pattern_note_->setStyleSheet(warn ? QStringLiteral("color: #e0a040; font-size: 10px;")
                                          : QStringLiteral("color: #888888; font-size: 10px;"));
    });

    target_edit_ = new QLineEdit;
    target_edit_->setPlaceholderText(tr("e.g., Screenshots or Finance/Invoices"));
    form->addRow(tr("&Target Folder:"), target_edit_);

    priority_spin_ = new QSpinBox;
    priority_spin_->setRange(0, 100);
    priority_spin_->setValue(5);
    form->addRow(tr("P&riority:"), priority_spin_);

    enabled_check_ = new QCheckBox(tr("&Enabled"));
    enabled_check_->setChecked(true);
    form->addRow(QString(), enabled_check_);
    layout->addLayout(form);
    // Called only after the name and target fields exist: it connects to both, and its first
    // show_rename_result() may read their text.
    init_action_ui(layout);

    auto* group = new QGroupBox(tr("Additional Conditions (Optional)"));
    auto* group_layout = new QVBoxLayout(group);

    auto* size_row = new QHBoxLayout;
    min_size_spin_ = make_spin(10000, tr("No limit"));
    max_size_spin_ = make_spin(10000, tr("No limit"));
    size_row->addWidget(new QLabel(tr("File Size:")));
    size_row->addWidget(new QLabel(tr("Min (MB):")));
    size_row->addWidget(min_size_spin_);
    size_row->addWidget(new QLabel(tr("Max (MB):")));
    size_row->addWidget(max_size_spin_);
    size_row->addStretch();
    group_layout->addLayout(size_row);

    auto* age_row = new QHBoxLayout;
    older_spin_ = make_spin(3650, tr("Any"));
    newer_spin_ = make_spin(3650, tr("Any"));
    age_row->addWidget(new QLabel(tr("File Age:")));
    age_row->addWidget(new QLabel(tr("Older than (days):")));
    age_row->addWidget(older_spin_);
    age_row->addWidget(new QLabel(tr("Newer than (days):")));
    age_row->addWidget(newer_spin_);
    age_row->addStretch();
    group_layout->addLayout(age_row);

    auto* text_row = new QHBoxLayout;
    text_edit_ = new QLineEdit;
    text_edit_->setPlaceholderText(tr("Text to search in file content"));
    text_row->addWidget(new QLabel(tr("Contains Text:")));
    text_row->addWidget(text_edit_);
    group_layout->addLayout(text_row);
    if (!content_analysis_) {
        // Without an analysis there is no text to search and no GPS tag to read.
        auto* note = new QLabel(content_analysis_off_note());
        note->setObjectName(QStringLiteral("content_analysis_note"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: #e0a040; font-size: 10px;"));
        group_layout->addWidget(note);
    }
    layout->addWidget(group);

    // Which watch folders the rule is for; shown once there are folders to choose from.
    folders_group_ = new QGroupBox(tr("Watch Folders"));
    folders_group_->setObjectName(QStringLiteral("rule_folders_group"));
    auto* folders_layout = new QVBoxLayout(folders_group_);
    folders_note_ = new QLabel;
    folders_note_->setObjectName(QStringLiteral("rule_folders_note"));
    folders_note_->setWordWrap(true);
    folders_note_->setStyleSheet(QStringLiteral("color: #888888; font-size: 10px;"));
    folders_layout->addWidget(folders_note_);
    layout->addWidget(folders_group_);
    // The first call, before a caller has given a list. Folders stored in the rule appear already,
    // marked as not being watch folders, so that a rule saved without set_watch_folders() keeps
    // them.
    show_folders();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    save_button_ = new QPushButton(tr("💾 Save Rule"));
    save_button_->setAccessibleName(tr("Save Rule"));
    save_button_->setDefault(true);
    cancel_button_ = new QPushButton(tr("Cancel"));
    buttons->addWidget(save_button_);
    buttons->addWidget(cancel_button_);
    layout->addLayout(buttons);

    connect(save_button_, &QPushButton::clicked, this, &RuleEditor::save_rule);
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);

    // Ties each condition key to its spin box, with no stored value yet. load_rule() fills in the
    // stored JSON and the number shown for it, and build_conditions() walks the same list to write
    // them back, so a further numeric condition belongs here and in the key test there.
    shown_ = {{"min_size_mb", min_size_spin_, std::nullopt, 0},
              {"max_size_mb", max_size_spin_, std::nullopt, 0},
              {"older_than_days", older_spin_, std::nullopt, 0},
              {"newer_than_days", newer_spin_, std::nullopt, 0}};
}

namespace {

// Two spellings of one folder ("a/b/", "a//b", "a\\b") are one folder.
QString folder_key(const QString& folder) {
    return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

} // namespace

void RuleEditor::set_watch_folders(const QStringList& folders) {
    watch_folders_ = folders;
    show_folders();
}

// Rebuilds the boxes from scratch in three steps: collect what is ticked and delete the old boxes,
// add the configured folders, then add ticked folders that are not among them. It runs once from
// init_ui() and again for each new list, and the ticks pass from one run to the next through the
// boxes themselves.
void RuleEditor::show_folders() {
    // What is ticked now survives a new list (the user may have ticked before it came).
    QStringList ticked = folder_checks_.isEmpty() && rule_ ? rule_->folders : QStringList();
    for (QCheckBox* check : std::as_const(folder_checks_)) {
        if (check->isChecked()) {
            // The path comes from the property, since the label may carry doubled ampersands,
            // native separators and the added remark.
            ticked << check->property("folder").toString();
        }
        // Deleting a widget also takes it out of its layout and ends its connections. The pointers
        // left in the list dangle until clear() below, so nothing may use the list in between.
        delete check;
    }
    folder_checks_.clear();
    QStringList ticked_keys;
    for (const QString& folder : std::as_const(ticked)) {
        ticked_keys << folder_key(folder);
    }
    QStringList shown_keys;
    const auto add_check = [&](const QString& folder, bool configured) {
        const QString key = folder_key(folder);
        // Drops empty entries and repeats, so "docs/" and "docs" together give one box, with the
        // spelling that came first.
        if (key.isEmpty() || shown_keys.contains(key)) {
            return;
        }
        shown_keys << key;
        const QString path = QDir::toNativeSeparators(folder);
        // A "&" in a folder's name is shown, not taken for a keyboard shortcut.
        QString shown = path;
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* check = new QCheckBox(configured ? shown : tr("%1 (not a watch folder now)").arg(shown), folders_group_);
        check->setObjectName(QStringLiteral("rule_folder_check"));
        check->setProperty("folder", folder);
        check->setAccessibleName(tr("Apply the rule to %1").arg(path));
        // Set before the signals are connected, so building the boxes does not set off the note or
        // a preview for each tick.
        check->setChecked(ticked_keys.contains(key));
        connect(check, &QCheckBox::toggled, this, &RuleEditor::show_folders_note);
        // Covers boxes made after the preview; set_preview() connects the ones that exist when it
        // is called.
        if (preview_ != nullptr) {
            connect(check, &QCheckBox::toggled, preview_, [this] { preview_->show_rule(edited_rule()); });
        }
        folders_group_->layout()->addWidget(check);
        folder_checks_ << check;
    };
    // Configured folders go first. A ticked folder that is also configured is then already known
    // by its key, so the second loop adds only the ones that are no longer watched.
    for (const QString& folder : std::as_const(watch_folders_)) {
        add_check(folder, true);
    }
    for (const QString& folder : std::as_const(ticked)) {
        add_check(folder, false);
    }
    // With neither configured nor stored folders there is nothing to choose, and the whole group
    // stays hidden.
    folders_group_->setVisible(!folder_checks_.isEmpty());
    show_folders_note();
}

void RuleEditor::show_folders_note() {
    // std::any_of answers false for an empty list, so no boxes and no ticks read the same: the
    // rule applies everywhere.
    const bool any = std::any_of(folder_checks_.begin(), folder_checks_.end(),
                                 [](const QCheckBox* check) { return check->isChecked(); });
    folders_note_->setText(any ? tr("The rule takes only files in the ticked folders")
                               : tr("No folder ticked: the rule applies to all folders"));
}

// Turns the ticks back into the rule's folder list while changing as little of the stored list as
// possible. Comparison goes by folder_key(), but the entries returned are the original spellings.
// No ticks give an empty list, which stands for all folders.
QStringList RuleEditor::edited_folders() const {
    QStringList ticked;
    QStringList ticked_keys;
    for (const QCheckBox* check : folder_checks_) {
        if (check->isChecked()) {
            ticked << check->property("folder").toString();
            ticked_keys << folder_key(ticked.last());
        }
    }
    const QStringList stored = rule_ ? rule_->folders : QStringList();
    QStringList stored_keys;
    for (const QString& folder : stored) {
        stored_keys << folder_key(folder);
    }
    // The same folders ticked: the list exactly as the rules file holds it (order, spelling).
    QStringList sorted_ticked = ticked_keys;
    QStringList sorted_stored = stored_keys;
    // Sorted copies without repeats compare the two lists as sets. With "b/" and "a" stored and
    // both folders ticked, the keys agree and the stored list goes back untouched, "b/" first.
    sorted_ticked.sort();
    sorted_ticked.removeDuplicates();
    sorted_stored.sort();
    sorted_stored.removeDuplicates();
    if (sorted_ticked == sorted_stored) {
        return stored;
    }
    // Otherwise the stored entries still ticked keep their place and spelling; new ones follow.
    QStringList folders;
    QStringList taken;
    // With b and a stored, and a and c ticked, this loop keeps a and drops b; the loop after it
    // appends c. The taken keys stop a folder stored under two spellings from being listed twice.
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (ticked_keys.contains(stored_keys[i]) && !taken.contains(stored_keys[i])) {
            folders << stored[i];
            taken << stored_keys[i];
        }
    }
    for (qsizetype i = 0; i < ticked.size(); ++i) {
        if (!taken.contains(ticked_keys[i])) {
            folders << ticked[i];
            taken << ticked_keys[i];
        }
    }
    return folders;
}

// Adds the live preview to a finished dialog. It works once: a second call returns early, as it
// would otherwise add another group and connect the fields again.
void RuleEditor::set_preview(const AppConfig& config) {
    if (preview_ != nullptr) {
        return;
    }
    auto* group = new QGroupBox(tr("Files It Would Take"));
    auto* group_layout = new QVBoxLayout(group);
    preview_ = new RulePreview(config, group);
    group_layout->addWidget(preview_);
    // Above the Save and Cancel buttons, the last row of the dialog.
    auto* dialog_layout = qobject_cast<QVBoxLayout*>(layout());
    // At this point the layout holds five rows, so count() - 1 is 4 and the group lands between
    // the watch folders and the buttons.
    dialog_layout->insertWidget(dialog_layout->count() - 1, group);
    // Hands over the rule as save_rule() would build it, including half-typed values that saving
    // would refuse. One edit may fire several signals; that is cheap, because show_rule() only
    // restarts a timer.
    const auto refresh = [this] { preview_->show_rule(edited_rule()); };
    for (QLineEdit* edit : {name_edit_, pattern_edit_, target_edit_, rename_edit_, text_edit_}) {
        // The preview is the context object of these connections, so they end with it and the
        // lambda cannot run on a deleted preview.
        connect(edit, &QLineEdit::textChanged, preview_, refresh);
    }
    for (QComboBox* combo : {action_combo_, conflict_combo_, match_combo_}) {
        connect(combo, &QComboBox::currentIndexChanged, preview_, refresh);
    }
    for (QSpinBox* spin : {min_size_spin_, max_size_spin_, older_spin_, newer_spin_}) {
        connect(spin, &QSpinBox::valueChanged, preview_, refresh);
    }
    for (QCheckBox* check : std::as_const(folder_checks_)) {
        connect(check, &QCheckBox::toggled, preview_, refresh);
    }
    // Plans the rule as loaded, without waiting for the first edit.
    refresh();
}

void RuleEditor::init_action_ui(QVBoxLayout* layout) {
    auto* group = new QGroupBox(tr("What To Do"));
    auto* form = new QFormLayout(group);
    action_combo_ = new QComboBox;
    action_combo_->setObjectName(QStringLiteral("action_combo"));
    for (const QString& key : action_keys()) {
        // The item carries the key as its data, and the code reads the choice by that key, so the
        // labels can be translated or reworded freely. The dereference relies on action_from_key()
        // knowing each key that action_keys() lists.
        action_combo_->addItem(action_label(*action_from_key(key)), key);
    }
    form->addRow(tr("Action:"), action_combo_);

    rename_edit_ = new QLineEdit;
    rename_edit_->setObjectName(QStringLiteral("rename_edit"));
    rename_edit_->setPlaceholderText(tr("e.g., {date:yyyy-MM} {name}{ext} (empty: keep the name)"));
    rename_edit_->setToolTip(tr("{name} {ext} {category} {rule} {date:FORMAT} {today:FORMAT} {counter}"));
    form->addRow(tr("New Name:"), rename_edit_);
    rename_result_label_ = new QLabel;
    rename_result_label_->setObjectName(QStringLiteral("rename_result_label"));
    rename_result_label_->setStyleSheet(QStringLiteral("color: #888888; font-size: 10px;"));
    form->addRow(QString(), rename_result_label_);

    conflict_combo_ = new QComboBox;
    conflict_combo_->setObjectName(QStringLiteral("conflict_combo"));
    for (const QString& key : conflict_keys()) {
        // The same contract as for the actions: a key listed by conflict_keys() has to convert
        // back to a policy.
        conflict_combo_->addItem(conflict_label(*conflict_from_key(key)), key);
    }
    form->addRow(tr("If the name is taken:"), conflict_combo_);

    match_combo_ = new QComboBox;
    match_combo_->setObjectName(QStringLiteral("match_combo"));
    match_combo_->addItem(tr("All conditions must hold"), QStringLiteral("all"));
    match_combo_->addItem(tr("Any condition is enough"), QStringLiteral("any"));
    form->addRow(tr("Conditions:"), match_combo_);
    layout->addWidget(group);

    // The example under the field depends on four inputs: the template, the target as {category},
    // the name as {rule}, and the action, which decides what an empty template means.
    connect(rename_edit_, &QLineEdit::textChanged, this, &RuleEditor::show_rename_result);
    connect(target_edit_, &QLineEdit::textChanged, this, &RuleEditor::show_rename_result);
    connect(name_edit_, &QLineEdit::textChanged, this, &RuleEditor::show_rename_result);
    connect(action_combo_, &QComboBox::currentIndexChanged, this, &RuleEditor::show_rename_result);
    show_rename_result();
}

// Supplies the inputs for both the live example and the check in save_rule(), so a template is
// judged there against the same values the user has seen. The fields are read afresh on each call.
RenameInputs RuleEditor::rename_sample() const {
    RenameInputs sample = RenameTemplate::sample_inputs();
    sample.category = target_edit_->text();
    sample.rule_name = name_edit_->text();
    return sample;
}

void RuleEditor::show_rename_result() {
    const QString text = rename_edit_->text();
    const bool renames = action_combo_->currentData().toString() == QLatin1String("rename");
    if (text.isEmpty()) {
        // An empty template keeps the name, which is fine for the other actions but leaves a
        // rename with nothing to do. save_rule() refuses that last case.
        rename_result_label_->setText(renames ? tr("⚠️ A rename needs a new name") : tr("The name stays"));
        return;
    }
    // Asked before the template is built below, since building or expanding a bad one throws, as
    // action_cell_text() has to allow for.
    if (const std::optional<QString> problem = RenameTemplate::problem(text, rename_sample())) {
        rename_result_label_->setText(QStringLiteral("⚠️ ") + *problem);
        return;
    }
    rename_result_label_->setText(tr("example.txt becomes ") + RenameTemplate(text).expand(rename_sample()));
}

// Fills the fields from a stored rule and notes, for values a field may not show exactly, both the
// original and what the field shows. build_conditions() and edited_rule() compare against these
// notes later to see what the user has changed. Setting the fields also fires their signals, which
// brings the notes and the rename example up to date.
void RuleEditor::load_rule(const Rule& rule) {
    name_edit_->setText(rule.name);
    pattern_edit_->setText(rule.pattern);
    target_edit_->setText(rule.target_folder);
    priority_spin_->setValue(rule.priority);
    // Read back from the box, not from the rule: a stored 150 is shown as 100, and 100 is the
    // number to compare with later.
    loaded_priority_ = priority_spin_->value();
    enabled_check_->setChecked(rule.enabled);
    select_data(action_combo_, action_key(rule.action));
    rename_edit_->setText(rule.rename_to);
    select_data(conflict_combo_, conflict_key(rule.on_conflict));
    select_data(match_combo_, match_key(rule.match));

    const nlohmann::ordered_json& conditions = rule.conditions;
    for (ShownCondition& shown : shown_) {
        // The type is tested first because looking up a key only makes sense on a JSON object.
        if (conditions.is_object() && conditions.contains(shown.key)) {
            const nlohmann::ordered_json& value = conditions.at(shown.key);
            shown.stored = value;
            shown.loaded_value = displayable(value, shown.spin);
            shown.spin->setValue(shown.loaded_value);
            // The tooltip appears when the box is not an exact picture of the file: 2.5 is shown
            // as 3 and 20000 as 10000. The type test goes first so that get<long long>() is called
            // on integers only.
            if (!value.is_number_integer() || value.get<long long>() != shown.loaded_value) {
                shown.spin->setToolTip(tr("The rules file holds %1 here; it is kept unless you change this value.")
                                           .arg(QString::fromStdString(value.dump())));
            }
        }
    }
    if (conditions.is_object() && conditions.contains("contains_text")) {
        const nlohmann::ordered_json& value = conditions.at("contains_text");
        stored_text_ = value;
        // A value that is not text is shown as its JSON, so a stored 42 appears as 42. As long as
        // the field is left alone the original goes back, still a number.
        loaded_text_ =
            value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
        text_edit_->setText(loaded_text_);
    }
}

// Composes the conditions in three passes: the numeric boxes, the text, then stored keys the
// editor has no field for. In each pass what the user did not touch goes back as the original
// JSON, so opening and saving a rule does not round or clamp its conditions.
nlohmann::ordered_json RuleEditor::build_conditions() const {
    nlohmann::ordered_json conditions = nlohmann::ordered_json::object();
    for (const ShownCondition& shown : shown_) {
        const int value = shown.spin->value();
        // With 2.5 stored and 3 shown, leaving the box at 3 writes 2.5 back, 4 writes 4, and 0
        // fits neither branch, so the condition is dropped. A stored value shown as 0 is kept too,
        // if the box still says 0.
        if (shown.stored && value == shown.loaded_value) {
            conditions[shown.key] = *shown.stored; // untouched: keep exactly what was stored
        } else if (value > 0) {
            conditions[shown.key] = value;
        }
    }
    const QString text = text_edit_->text();
    // Clearing a loaded text fails this test and the next one, which is how the condition is
    // removed.
    if (stored_text_ && text == loaded_text_) {
        conditions["contains_text"] = *stored_text_;
    } else if (!text.isEmpty()) {
        conditions["contains_text"] = text.toStdString();
    }
    if (rule_ && rule_->conditions.is_object()) {
        for (const auto& [key, value] : rule_->conditions.items()) {
            // The five keys with a field are named here because their absence from the result
            // means the user cleared them; copying them from the stored rule would bring them
            // back. Other keys are carried over unchanged.
            if (!conditions.contains(key) && key != "min_size_mb" && key != "max_size_mb" && key != "older_than_days" &&
                key != "newer_than_days" && key != "contains_text") {
                conditions[key] = value;
            }
        }
    }
    return conditions;
}

// Checks the fields one after the other and stops at the first problem, leaving the dialog open
// with the input as it was. Only when the checks pass is the rule composed and the dialog
// accepted.
void RuleEditor::save_rule() {
    const QString title = tr("Validation");
    if (name_edit_->text().isEmpty()) {
        dialogs_.warning(this, title, tr("Please enter a rule name"));
        return;
    }
    if (pattern_edit_->text().isEmpty()) {
        dialogs_.warning(this, title, tr("Please enter a file pattern"));
        return;
    }
    // The key comes from the box's own items; an unreadable one falls back to move, the same
    // fallback as in edited_rule(), so the checks and the saved rule agree on the action.
    const RuleAction action = action_from_key(action_combo_->currentData().toString()).value_or(RuleAction::move);
    // Only a move or a copy goes somewhere; a rename, the trash and leave keep no target.
    if (files_into_target(action) && target_edit_->text().isEmpty()) {
        dialogs_.warning(this, title, tr("Please enter a target folder"));
        return;
    }
    if (const QString error = rule_checks::pattern_error(pattern_edit_->text()); !error.isEmpty()) {
        dialogs_.warning(this, title, tr("The file pattern is not a valid regular expression:\n%1").arg(error));
        pattern_edit_->setFocus();
        return;
    }
    // Runs for every action. An empty field passes, but an absolute path left in it is refused
    // even for a rename, since the text is saved with the rule whatever the action.
    if (const QString error = rule_checks::target_folder_error(target_edit_->text()); !error.isEmpty()) {
        dialogs_.warning(this, title, error);
        target_edit_->setFocus();
        return;
    }
    // A question and not an error, since a rule for everything may be wanted. It follows the
    // validity check, because matches_every_name() answers false for a broken expression, and No
    // is the preset answer.
    if (rule_checks::matches_every_name(pattern_edit_->text()) &&
        !dialogs_.ask_yes_no(this, tr("Pattern Matches Every File"),
                             tr("The regular expression %1 matches every file name, so this rule would take "
                                "every file.\n\nSave it anyway?")
                                 .arg(pattern_edit_->text()),
                             QMessageBox::No)) {
        return;
    }
    if (action == RuleAction::rename && rename_edit_->text().isEmpty()) {
        dialogs_.warning(this, title, tr("Please enter the new name for the rename"));
        return;
    }
    if (!rename_edit_->text().isEmpty()) {
        // For an action other than rename the field is optional, but a template that is present
        // has to be valid whatever the action.
        if (const std::optional<QString> problem = RenameTemplate::problem(rename_edit_->text(), rename_sample())) {
            dialogs_.warning(this, title, tr("Invalid new name: %1").arg(*problem));
            return;
        }
    }
    // Stored before accept(), because the caller reads result_rule() once exec() has returned.
    result_ = edited_rule();
    accept();
}

// Composes a rule from the fields without checking them. Both the preview and save_rule() use it,
// so the preview plans the same rule that saving would store.
Rule RuleEditor::edited_rule() const {
    // Starting from the stored rule keeps what the editor does not show (its action, new name,
    // conflict policy and how conditions combine).
    Rule result = rule_.value_or(Rule{});
    // An edited rule keeps its id, by which the manager's update finds it; only a new one asks the
    // engine for an id.
    result.id = rule_ ? rule_->id : rules_engine_.get_next_id();
    result.name = name_edit_->text();
    result.pattern = pattern_edit_->text();
    result.target_folder = target_edit_->text();
    // Like the conditions: an untouched priority keeps the stored value even where the spin box
    // could not show it (a hand-edited 150 stays 150).
    result.priority = rule_ && priority_spin_->value() == loaded_priority_ ? rule_->priority : priority_spin_->value();
    result.enabled = enabled_check_->isChecked();
    result.conditions = build_conditions();
    // Keys are turned back into enum values, with the plain defaults for a key that is not known:
    // move, number, and all conditions.
    result.action = action_from_key(action_combo_->currentData().toString()).value_or(RuleAction::move);
    result.rename_to = rename_edit_->text();
    result.on_conflict = conflict_from_key(conflict_combo_->currentData().toString()).value_or(ConflictPolicy::number);
    result.match = match_from_key(match_combo_->currentData().toString()).value_or(ConditionMatch::all);
    result.folders = edited_folders();
    return result;
}

// ---------------------------------------------------------------------------------------------
// RulesManager

RulesManager::RulesManager(RulesEngine& rules_engine, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), rules_engine_(rules_engine), dialogs_(dialogs) {
    // The one way to open the editor, used for adding with no rule and for editing with one. It
    // answers the finished rule, or nothing when the user cancelled. The settings are read from
    // the manager when it is called, so it uses the values current at that moment.
    run_editor_ = [this](QWidget* editor_parent, const std::optional<Rule>& rule) -> std::optional<Rule> {
        RuleEditor editor(rule, rules_engine_, dialogs_, editor_parent, content_analysis_);
        editor.set_watch_folders(watch_folders_);
        // Without a configuration there is no folder to plan against, and the editor opens without
        // the preview group.
        if (preview_config_) {
            editor.set_preview(*preview_config_);
        }
        if (editor.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        // The editor lives on this function's stack, so the rule is handed out as a copy before
        // the dialog is destroyed.
        return editor.result_rule();
    };
    // The table has to exist before load_rules() can fill it.
    init_ui();
    load_rules();
}

void RulesManager::init_ui() {
    setWindowTitle(tr("Smart Rules Manager"));
    setGeometry(100, 100, 800, 600);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("📏 Smart Organization Rules"));
    title->setFont(title_font(16));
    layout->addWidget(title);

    auto* help = new QLabel(tr("Create custom rules to automatically organize files based on patterns "
                               "and conditions.\nRules are checked in priority order (highest first)."));
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: #888888;"));
    layout->addWidget(help);

    rules_table_ = new QTableWidget(0, 7);
    rules_table_->setHorizontalHeaderLabels(
        {tr("Priority"), tr("Name"), tr("Pattern"), tr("Target Folder"), tr("Conditions"), tr("Does"), tr("Actions")});
    // The last column, with the buttons, takes up the remaining width; load_rules() sizes the six
    // before it.
    rules_table_->horizontalHeader()->setStretchLastSection(true);
    rules_table_->setAlternatingRowColors(true);
    layout->addWidget(rules_table_);

    auto* buttons = new QHBoxLayout;
    add_button_ = new QPushButton(tr("➕ Add Rule"));
    add_button_->setAccessibleName(tr("Add Rule"));
    auto* close_button = new QPushButton(tr("Close"));
    buttons->addWidget(add_button_);
    buttons->addStretch();
    buttons->addWidget(close_button);
    layout->addLayout(buttons);

    connect(add_button_, &QPushButton::clicked, this, &RulesManager::add_rule);
    // Closing has nothing left to save: each add, edit, toggle or delete has gone to the engine by
    // the time its handler returns.
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
}

// Builds the three buttons of one row. The cell has no parent yet; the table takes ownership when
// load_rules() sets it as the cell widget.
QWidget* RulesManager::make_actions_cell(const Rule& rule) {
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(2, 2, 2, 2);

    auto make_button = [row](const QString& text) {
        auto* button = new QPushButton(text);
        button->setMaximumWidth(30);
        row->addWidget(button);
        return button;
    };
    QPushButton* edit = make_button(QStringLiteral("✏️"));
    // The icon shows the present state, while the tooltip below names what a click will do.
    QPushButton* toggle = make_button(rule.enabled ? QStringLiteral("👁️") : QStringLiteral("🚫"));
    QPushButton* remove = make_button(QStringLiteral("🗑️"));
    // The buttons show only an emoji; a screen reader and the tooltip say what each does.
    const auto describe = [](QPushButton* button, const QString& text) {
        button->setAccessibleName(text);
        button->setToolTip(text);
    };
    describe(edit, tr("Edit rule %1").arg(rule.name));
    describe(toggle, rule.enabled ? tr("Disable rule %1").arg(rule.name) : tr("Enable rule %1").arg(rule.name));
    describe(remove, tr("Delete rule %1").arg(rule.name));

    // Each button carries its own copy of the row's rule: the table is rebuilt after every change.
    connect(edit, &QPushButton::clicked, this, [this, rule] { edit_rule(rule); });
    // Toggling needs only the id, so no whole rule is kept for it; the engine holds the current
    // state and flips that.
    connect(toggle, &QPushButton::clicked, this, [this, id = rule.id] { toggle_rule(id); });
    connect(remove, &QPushButton::clicked, this, [this, rule] { delete_rule(rule); });
    return cell;
}

// Rebuilds the whole table from the engine and is called after each change, so the engine's list
// stays the only source and no row is patched by hand. Rows appear in the order in which the
// engine hands them out.
void RulesManager::load_rules() {
    // Kept as a list of its own, so the references taken in the loop stay valid until the function
    // ends.
    const QList<Rule> rules = rules_engine_.rules();
    // Removes the old items but keeps the headers; the row count is then set to fit the new list,
    // which may be shorter.
    rules_table_->clearContents();
    rules_table_->setRowCount(static_cast<int>(rules.size()));
    for (int row = 0; row < rules.size(); ++row) {
        const Rule& rule = rules[row];
        auto* priority = new QTableWidgetItem(QString::number(rule.priority));
        priority->setTextAlignment(Qt::AlignCenter);
        rules_table_->setItem(row, 0, priority);
        auto* name = new QTableWidgetItem(rule.name);
        // A disabled rule stays in the list with its name in grey, so it can be found and switched
        // on again.
        if (!rule.enabled) {
            name->setForeground(QColor(Qt::gray));
        }
        rules_table_->setItem(row, 1, name);
        rules_table_->setItem(row, 2, new QTableWidgetItem(rule.pattern));
        rules_table_->setItem(row, 3, new QTableWidgetItem(rule.target_folder));
        rules_table_->setItem(row, 4, new QTableWidgetItem(conditions_cell_text(rule.conditions)));
        rules_table_->setItem(row, 5, new QTableWidgetItem(action_cell_text(rule)));
        rules_table_->setCellWidget(row, 6, make_actions_cell(rule));
    }
    // Names and folders whole instead of wrapped into the default column width.
    for (int column = 0; column < 6; ++column) {
        rules_table_->resizeColumnToContents(column);
    }
}

// The three steps after the dialog recur in the other handlers and keep their order: change the
// engine, rebuild the table from it, then announce the change, so that a listener finds both up to
// date. A cancelled dialog changes nothing and sends no signal.
void RulesManager::add_rule() {
    const std::optional<Rule> rule = run_editor_(this, std::nullopt);
    if (!rule) {
        return;
    }
    rules_engine_.add_rule(*rule);
    load_rules();
    Q_EMIT rules_changed();
}

// The argument refers to the copy held by the clicked button's connection. load_rules() replaces
// those buttons, so the reference is not read after that call.
void RulesManager::edit_rule(const Rule& rule) {
    const std::optional<Rule> edited = run_editor_(this, rule);
    if (!edited) {
        return;
    }
    // The edited rule carries the id of the original, which ties the update to the existing entry.
    rules_engine_.update_rule(*edited);
    load_rules();
    Q_EMIT rules_changed();
}

// Works without a question, since a second click undoes it.
void RulesManager::toggle_rule(int rule_id) {
    rules_engine_.toggle_rule(rule_id);
    load_rules();
    Q_EMIT rules_changed();
}

void RulesManager::delete_rule(const Rule& rule) {
    // Asked first because removal cannot be undone from this dialog. No button is named as the
    // preset answer.
    if (!dialogs_.ask_yes_no(this, tr("Confirm Delete"), tr("Delete rule '%1'?").arg(rule.name),
                             QMessageBox::NoButton)) {
        return;
    }
    rules_engine_.remove_rule(rule.id);
    load_rules();
    Q_EMIT rules_changed();
}

} // namespace ordivane::ui
