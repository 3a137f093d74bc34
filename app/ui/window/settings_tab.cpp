// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/settings_tab.h"

#include "app/core/settings/settings.h"
#include "app/ui/window/tab_helpers.h"
#include "app/version.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ordivane::ui {

using tab::check_box;
using tab::group_layout;
using tab::named;
using tab::sized_button;

namespace {

// Buttons with a colour of their own on top of the application style sheet.
QString solid_button_style(const char* background, const char* hover) {
    // The arg call with two values fills both placeholders in one pass, so the result does not
    // depend on what the first colour contains. A style sheet set on a button itself wins over the
    // application's where the two conflict, which lets these colours show. The colours must be
    // Latin-1 text in a form style sheets accept, such as "#0078d7".
    return QStringLiteral("QPushButton { background-color: %1; color: white; font-weight: bold; border: none; "
                          "border-radius: 5px; } QPushButton:hover { background-color: %2; }")
        .arg(QLatin1String(background), QLatin1String(hover));
}

// Makes an integer box owned by `parent`. The range is inclusive and has to be set before any
// value: a fresh QSpinBox stops at 99 and would clamp a larger number. No start value is given, so
// the box shows 0 or, when 0 is outside the range, the nearest bound.
QSpinBox* spin_box(QWidget* parent, const char* name, const IntRange& range, const QString& suffix) {
    auto* spin = named(new QSpinBox(parent), name);
    spin->setRange(range.minimum, range.maximum);
    // The suffix is display text: 1000 with " MB" reads "1000 MB", while value() still returns
    // 1000.
    spin->setSuffix(suffix);
    spin->setMinimumWidth(150);
    return spin;
}

} // namespace

// Builds the page once: the groups are stacked from top to bottom in a scrolled widget, and the
// controls needed later are kept as members. Qt's parent tree owns the widgets, so the members are
// plain pointers that are never deleted by hand. The tab does no file, database or update work
// itself; its buttons pass their clicks on as signals. No settings record is read here, so the
// states given below are what the controls hold until other code sets them.
SettingsTab::SettingsTab(const QString& database_size_text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settings_tab"));
    auto* tab_layout = new QVBoxLayout(this);
    // Without a margin here the scroll area reaches the tab's edges; the 15 px margin belongs to
    // the content and scrolls with it.
    tab_layout->setContentsMargins(0, 0, 0, 0);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the tab. Otherwise it would keep its own preferred size
    // and leave a gap or be cut off.
    scroll->setWidgetResizable(true);
    tab_layout->addWidget(scroll);

    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(15);
    layout->setContentsMargins(15, 15, 15, 15);

    // Performance
    auto* performance = new QGroupBox(tr("⚡ Performance Settings"), content);
    auto* performance_layout = group_layout<QGridLayout>(performance);
    max_size_spin_ = spin_box(performance, "max_size_spin", MAX_FILE_SIZE_MB_RANGE, tr(" MB"));
    interval_spin_ = spin_box(performance, "interval_spin", SCAN_INTERVAL_SEC_RANGE, tr(" sec"));
    performance_layout->addWidget(new QLabel(tr("Max File Size (MB):"), performance), 0, 0);
    performance_layout->addWidget(max_size_spin_, 0, 1);
    performance_layout->addWidget(new QLabel(tr("Scan Interval (seconds):"), performance), 1, 0);
    performance_layout->addWidget(interval_spin_, 1, 1);
    quiet_spin_ = new QDoubleSpinBox(performance);
    quiet_spin_->setObjectName(QStringLiteral("quiet_spin"));
    // The range is rounded to the decimals in force: two by default here, then one after the next
    // call. A bound finer than 0.1 would therefore not be kept exactly.
    quiet_spin_->setRange(QUIET_SECONDS_RANGE.minimum, QUIET_SECONDS_RANGE.maximum);
    quiet_spin_->setDecimals(1);
    // The step applies to the arrows and the wheel, not to typing: 2.3 can be entered, and one
    // step up from it gives 2.8.
    quiet_spin_->setSingleStep(0.5);
    quiet_spin_->setSuffix(tr(" sec"));
    quiet_spin_->setToolTip(tr("A file is taken only once its size and modification time have not changed "
                               "for this long. Raise it for a network share or a slow disk."));
    performance_layout->addWidget(new QLabel(tr("Wait before organizing (seconds):"), performance), 2, 0);
    performance_layout->addWidget(quiet_spin_, 2, 1);
    // Column 2 holds no widget. Being the one column with a stretch, it takes the spare width and
    // keeps the labels and boxes together on the left.
    performance_layout->setColumnStretch(2, 1);
    layout->addWidget(performance);

    // File type filters
    auto* filters = new QGroupBox(tr("🎯 File Type Filters"), content);
    auto* filters_layout = group_layout<QVBoxLayout>(filters);
    filters_layout->addWidget(new QLabel(tr("Only process these file types (leave empty for all):"), filters));
    filter_input_ = named(new QLineEdit(filters), "filter_input");
    // A placeholder is no value: while the example is visible, text() is empty, which the label
    // above describes as all types.
    filter_input_->setPlaceholderText(tr("e.g., .pdf, .jpg, .docx"));
    filters_layout->addWidget(filter_input_);
    layout->addWidget(filters);

    // Advanced options
    auto* advanced = new QGroupBox(tr("🔧 Advanced Options"), content);
    auto* advanced_layout = group_layout<QVBoxLayout>(advanced);
    recursive_check_ = check_box(advanced, "recursive_check", tr("Monitor subfolders recursively"), false);
    hidden_check_ = check_box(advanced, "include_hidden_check", tr("Include hidden files"), false);
    hidden_check_->setToolTip(tr("Also organize files and enter folders whose names start with \".\""));
    backup_check_ = check_box(advanced, "backup_check", tr("Create backup before moving files"), false);
    log_detail_check_ = check_box(advanced, "log_detail_check", tr("Enable detailed logging"), false);
    // Created without a parent: addLayout below hands the row to the group's layout. The row's
    // widgets name the group as their parent directly.
    auto* backup_row = new QHBoxLayout;
    backup_row->addWidget(new QLabel(tr("Backup Folder:"), advanced));
    backup_folder_input_ = named(new QLineEdit(advanced), "backup_folder_input");
    // Shown while the field is empty. The automatic path is a hint for the reader and is not
    // returned by text().
    backup_folder_input_->setPlaceholderText(tr("Auto: Output Folder/Backups/<date>"));
    backup_folder_input_->setToolTip(tr("Each backup goes into a folder named after the day, inside this folder"));
    backup_row->addWidget(backup_folder_input_, 1);
    auto* backup_browse = named(new QPushButton(tr("Browse"), advanced), "backup_browse_btn");
    backup_browse->setMaximumWidth(100);
    backup_row->addWidget(backup_browse);
    advanced_layout->addWidget(recursive_check_);
    advanced_layout->addWidget(hidden_check_);
    advanced_layout->addWidget(backup_check_);
    advanced_layout->addLayout(backup_row);
    advanced_layout->addWidget(log_detail_check_);
    // Signal to signal: the click's bool is dropped and the tab opens no folder dialog. Whoever
    // handles the request can put the chosen path in the field with set_backup_folder.
    connect(backup_browse, &QPushButton::clicked, this, &SettingsTab::browse_backup_folder);
    layout->addWidget(advanced);

    // Duplicates
    auto* duplicates = new QGroupBox(tr("♻️ Duplicates"), content);
    auto* duplicates_layout = group_layout<QVBoxLayout>(duplicates);
    auto* duplicate_row = new QHBoxLayout;
    duplicate_row->addWidget(new QLabel(tr("A file seen before:"), duplicates));
    duplicate_action_combo_ = named(new QComboBox(duplicates), "duplicate_action_combo");
    // The second argument is the item's data, a fixed key beside the translated label. Code should
    // select and read by this key, as the label changes with the language and the index with the
    // order. The first item added to an empty combo box becomes current, so "folder" is the
    // initial choice.
    duplicate_action_combo_->addItem(tr("Move to the Duplicates folder"), QStringLiteral("folder"));
    duplicate_action_combo_->addItem(tr("Move to the trash"), QStringLiteral("trash"));
    duplicate_action_combo_->addItem(tr("Leave it in place"), QStringLiteral("leave"));
    duplicate_row->addWidget(duplicate_action_combo_);
    // Takes the rest of the row, so the combo box stays beside its label instead of being
    // stretched across the group.
    duplicate_row->addStretch();
    keep_shortest_check_ =
        check_box(duplicates, "keep_shortest_check", tr("Keep the copy with the original-looking name"), false,
                  tr("invoice.pdf is kept and invoice(1).pdf is the duplicate, "
                     "whichever came first"));
    duplicates_layout->addLayout(duplicate_row);
    duplicates_layout->addWidget(keep_shortest_check_);
    layout->addWidget(duplicates);

    // Advanced features
    auto* features = new QGroupBox(tr("🚀 Advanced Features"), content);
    auto* features_layout = group_layout<QVBoxLayout>(features);
    content_analysis_check_ = check_box(features, "content_analysis_check", tr("Enable Content Analysis"), false,
                                        tr("Extract text and metadata from files for smarter organization"));
    rules_engine_check_ = check_box(features, "rules_engine_check", tr("Enable Smart Rules Engine"), false,
                                    tr("Create custom rules based on file name, size, age, and content"));
    visual_analytics_check_ = check_box(features, "visual_analytics_check", tr("Enable Visual Analytics"), false,
                                        tr("Display charts and graphs in the Analytics tab"));
    auto* features_note =
        named(new QLabel(tr("💡 Advanced features will automatically use available system capabilities"), features),
              "features_note_label");
    // Without wrapping, the whole sentence on one line would set the label's minimum width and
    // with it that of the page.
    features_note->setWordWrap(true);
    features_note->setStyleSheet(QStringLiteral("color: #888; font-size: 10px; padding: 10px;"));
    features_layout->addWidget(content_analysis_check_);
    features_layout->addWidget(rules_engine_check_);
    features_layout->addWidget(visual_analytics_check_);
    features_layout->addWidget(features_note);
    layout->addWidget(features);

    // Batches and the login start
    auto* startup = new QGroupBox(tr("🧭 Batches && Startup"), content);
    auto* startup_layout = group_layout<QVBoxLayout>(startup);
    // The one check box on this tab that starts ticked; the others start unticked.
    preview_check_ = check_box(startup, "preview_check", tr("Preview before a batch"), true,
                               tr("Show where each file would go, and choose the files, before a batch"));
    autostart_check_ = check_box(startup, "autostart_check", tr("Start Ordivane when I log in"), false);
    startup_layout->addWidget(preview_check_);
    startup_layout->addWidget(autostart_check_);
    layout->addWidget(startup);
    // Only the user's own clicks: showing the entry's state must not write it again.
    connect(autostart_check_, &QCheckBox::clicked, this, &SettingsTab::autostart_toggled);

    // Database management
    auto* db_group = new QGroupBox(tr("💾 Database Management"), content);
    auto* db_layout = group_layout<QVBoxLayout>(db_group);
    auto* db_info =
        named(new QLabel(tr("Store operation history, statistics, and enable undo functionality"), db_group),
              "db_info_label");
    db_info->setWordWrap(true);
    db_info->setStyleSheet(QStringLiteral("color: #888888;"));
    db_layout->addWidget(db_info);
    auto* db_buttons = new QHBoxLayout;
    // The "&" marks the Alt shortcut letter. The untranslated buttons of this tab use V, O, C, S,
    // L, R, U and A, each once; a letter used twice would move the focus between the buttons
    // instead of pressing one.
    auto* view_history_btn = sized_button(db_group, tr("📜 &View History"), 35);
    auto* optimize = sized_button(db_group, tr("🔧 &Optimize Database"), 35);
    auto* clear_old = sized_button(db_group, tr("🗑️ &Clear Old Data"), 35);
    db_buttons->addWidget(view_history_btn);
    db_buttons->addWidget(optimize);
    db_buttons->addWidget(clear_old);
    db_layout->addLayout(db_buttons);
    // The text is shown as it was passed to the constructor; the tab neither measures the database
    // nor formats its size.
    db_size_label_ = named(new QLabel(database_size_text, db_group), "db_size_label");
    db_size_label_->setStyleSheet(QStringLiteral("color: #888888; font-size: 10px;"));
    db_layout->addWidget(db_size_label_);
    layout->addWidget(db_group);
    // Clearing and optimizing are merely requested here. Any question to the user has to come from
    // the code that receives the signal, since the click is passed on at once.
    connect(view_history_btn, &QPushButton::clicked, this, &SettingsTab::view_history);
    connect(optimize, &QPushButton::clicked, this, &SettingsTab::optimize_database);
    connect(clear_old, &QPushButton::clicked, this, &SettingsTab::clear_old_data);

    // Configuration
    auto* config_group = new QGroupBox(tr("⚙️ Configuration"), content);
    auto* config_layout = group_layout<QHBoxLayout>(config_group);
    auto* save = sized_button(config_group, tr("💾 &Save Configuration"), 35);
    auto* load = named(sized_button(config_group, tr("📂 &Load Configuration"), 35), "load_config_btn");
    auto* reset = named(sized_button(config_group, tr("🔄 &Reset to Defaults"), 35), "reset_config_btn");
    config_layout->addWidget(save);
    config_layout->addWidget(load);
    config_layout->addWidget(reset);
    layout->addWidget(config_group);
    // These requests carry no values, so a receiver has to get the state of the controls in some
    // other way than from the signal.
    connect(save, &QPushButton::clicked, this, &SettingsTab::save_config);
    connect(load, &QPushButton::clicked, this, &SettingsTab::load_config);
    connect(reset, &QPushButton::clicked, this, &SettingsTab::reset_config);

    // Updates and information
    auto* updates = new QGroupBox(tr("🔄 Updates && Information"), content);
    auto* updates_layout = group_layout<QVBoxLayout>(updates);
    auto* version_label =
        named(new QLabel(tr("<b>%1</b><br>Version %2")
                             .arg(QString::fromUtf8(version::APP_NAME), QString::fromUtf8(version::APP_VERSION)),
                         updates),
              "version_label");
    // Set outright so that Qt does not have to guess from the text whether it is markup. The name
    // and version are inserted without escaping and must therefore be free of "<" and "&".
    version_label->setTextFormat(Qt::RichText);
    // A lighter grey than the #555 this label once had: that was unreadable on the dark theme.
    version_label->setStyleSheet(QStringLiteral("color: #aaaaaa; padding: 5px;"));
    auto* updates_info =
        named(new QLabel(tr("Keep your application up to date with the latest features and bug fixes."), updates),
              "updates_info_label");
    updates_info->setWordWrap(true);
    updates_info->setStyleSheet(QStringLiteral("color: #888; font-size: 10px; padding: 5px;"));
    updates_layout->addWidget(version_label);
    updates_layout->addWidget(updates_info);
    auto* update_buttons = new QHBoxLayout;
    auto* check_updates = sized_button(updates, tr("🔄 Check for &Updates"), 40);
    // The colours go on after the button is built and replace just its look; the minimum height of
    // 40 px was set on the widget and is separate from them.
    check_updates->setStyleSheet(solid_button_style("#0078d7", "#1084e0"));
    auto* about = sized_button(updates, tr("ℹ️ &About"), 40);
    about->setStyleSheet(solid_button_style("#5c5c5c", "#6c6c6c"));
    update_buttons->addWidget(check_updates);
    update_buttons->addWidget(about);
    updates_layout->addLayout(update_buttons);
    layout->addWidget(updates);
    connect(check_updates, &QPushButton::clicked, this, &SettingsTab::check_for_updates);
    connect(about, &QPushButton::clicked, this, &SettingsTab::show_about);

    // Last in the column, it absorbs the spare height of a tall window, so the groups keep their
    // natural height and stay at the top.
    layout->addStretch();
    // Done after the content has its layout, as QScrollArea requires: a layout added later would
    // leave the content invisible. The scroll area owns the content from here on.
    scroll->setWidget(content);

    // Unlike the login switch, these use toggled, which also fires when code changes the state.
    // Loading values that flip all three thus emits live_setting_changed three times, while
    // setting a box to the state it already has emits nothing. The new state is not passed along,
    // and the signal does not tell which box changed. Connecting at the end keeps the initial
    // states above from counting as changes.
    for (QCheckBox* live : {visual_analytics_check_, log_detail_check_, content_analysis_check_}) {
        connect(live, &QCheckBox::toggled, this, &SettingsTab::live_setting_changed);
    }
}

// Replaces whatever the field holds. An empty `folder` clears it and brings the "Auto" hint back.
void SettingsTab::set_backup_folder(const QString& folder) {
    backup_folder_input_->setText(folder);
}

// setChecked raises toggled but not clicked, and autostart_toggled hangs on clicked. A handler of
// that signal can therefore call this to correct the tick without being called again.
void SettingsTab::show_autostart(bool enabled) {
    autostart_check_->setChecked(enabled);
}

} // namespace ordivane::ui
