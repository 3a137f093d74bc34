// SPDX-License-Identifier: LicenseRef-Proprietary
// The builders of the five main tabs. Buttons whose action belongs to another concern of the
// window only connect to the window operation here.

#include "app/ui/window/main_window.h"

#include "app/core/database/database.h"
#include "app/core/common/human_size.h"
#include "app/core/common/logger.h"
#include "app/ui/common/theme.h"
#include "app/ui/analytics/visual_analytics.h"
#include "app/version.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <exception>

namespace ordivane::ui {
namespace {

// Hands back the same pointer with its own type, so a widget can be created, named and stored in
// one expression. The object name is what findChild and style sheet selectors such as #startButton
// look for, so renaming one can break code or styles that rely on it.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Sets the state the box has before anything else changes it; the four options of the Dashboard
// and the six of the Settings tab are built here. Without a tooltip argument none is set.
QCheckBox* check_box(QWidget* parent, const char* name, const QString& text, bool checked,
                     const QString& tooltip = {}) {
    auto* box = named(new QCheckBox(text, parent), name);
    box->setChecked(checked);
    if (!tooltip.isEmpty()) {
        box->setToolTip(tooltip);
    }
    return box;
}

// Fixes only the lowest height; the width is left to the layout, so buttons in one row share it.
// It sets no object name, so callers that need one wrap the result in named().
QPushButton* sized_button(QWidget* parent, const QString& text, int min_height) {
    auto* button = new QPushButton(text, parent);
    button->setMinimumHeight(min_height);
    return button;
}

// Buttons with a colour of their own on top of the application style sheet.
QString solid_button_style(const char* background, const char* hover) {
    // The first colour fills the button and the second replaces it under the mouse. Both must be
    // written as a style sheet colour, such as #0078d7, because they are pasted in as they are.
    return QStringLiteral("QPushButton { background-color: %1; color: white; font-weight: bold; border: none; "
                          "border-radius: 5px; } QPushButton:hover { background-color: %2; }")
        .arg(QLatin1String(background), QLatin1String(hover));
}

// The style sheet already pads every group by 15 px; the layouts' own margins on top of that
// would leave the Dashboard too tall for the 800 px window and squeeze its fields.
template <typename Layout> Layout* group_layout(QGroupBox* group) {
    // Constructing the layout with the group as parent installs it there, so callers never call
    // setLayout. Being a template, it returns the real layout type, which the Performance group
    // needs for the row and column arguments of QGridLayout.
    auto* layout = new Layout(group);
    layout->setContentsMargins(0, 4, 0, 0);
    return layout;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Dashboard

void MainWindow::create_dashboard_tab() {
    // The page has two parts: a splitter with the settings groups on the left and status and
    // buttons on the right, and the activity feed below it at full width.
    auto* tab = new QWidget(tabs);
    auto* layout = new QVBoxLayout(tab);
    layout->setSpacing(15);

    auto* splitter = new QSplitter(Qt::Horizontal, tab);

    auto* left = new QWidget(splitter);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(0, 0, 0, 0);
    // The create_..._group methods return a box without a parent. addWidget gives it one, and with
    // it an owner, so a box that is built must also be added to a layout.
    left_layout->addWidget(create_folder_group());
    left_layout->addWidget(create_mode_group());
    left_layout->addWidget(create_quick_options_group());
    // Takes up the spare height, so the groups stay packed at the top and are not spread over the
    // column.
    left_layout->addStretch();

    auto* right = new QWidget(splitter);
    auto* right_layout = new QVBoxLayout(right);
    right_layout->setContentsMargins(0, 0, 0, 0);
    right_layout->addWidget(create_status_group());

    // Created without a parent because addLayout attaches it to the right column further down. The
    // buttons themselves already belong to the right pane.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    start_btn = named(sized_button(right, QStringLiteral("▶️  Start"), 50), "startButton");
    start_btn->setFont(ui_font(12, true));
    stop_btn = named(sized_button(right, QStringLiteral("⏹️  Stop"), 50), "stopButton");
    stop_btn->setFont(ui_font(12, true));
    // The starting state has to match the "Stopped" text that create_status_group writes: Start
    // can be clicked, Stop cannot. Code that changes one of these should change the others too.
    stop_btn->setEnabled(false);
    // "&&" shows one "&": a single one would mark a keyboard mnemonic.
    auto* history_btn = named(sized_button(right, QStringLiteral("📜 History && Undo"), 40), "history_btn");
    buttons->addWidget(start_btn);
    buttons->addWidget(stop_btn);
    buttons->addWidget(history_btn);
    right_layout->addLayout(buttons);
    right_layout->addStretch();

    // clicked carries a bool, which Qt drops when the slot takes no argument.
    connect(start_btn, &QPushButton::clicked, this, &MainWindow::start_monitoring);
    connect(stop_btn, &QPushButton::clicked, this, &MainWindow::stop_monitoring);
    connect(history_btn, &QPushButton::clicked, this, &MainWindow::show_history);

    // Both panes are already children of the splitter through their constructors. Adding them
    // again just settles the order, left before right, and the stretch factors below refer to
    // these positions 0 and 1.
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Equal factors let both panes share extra width evenly when the window grows; the user can
    // still drag the handle.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    layout->addWidget(splitter);
    // The stretch of 1 against the splitter's 0 gives spare height to the activity feed, so a
    // taller window shows more entries and not taller option groups.
    layout->addWidget(create_activity_group(), 1);

    tabs->addTab(tab, QStringLiteral("🏠 Dashboard"));
}

QWidget* MainWindow::create_folder_group() {
    // Two rows of the same shape, but with different rules: the watch folder cannot be typed,
    // while the output folder can be typed or left empty.
    auto* group = new QGroupBox(QStringLiteral("📁 Folder Configuration"));
    auto* layout = group_layout<QVBoxLayout>(group);

    layout->addWidget(new QLabel(QStringLiteral("Watch Folder:"), group));
    auto* watch_row = new QHBoxLayout;
    folder_input = named(new QLineEdit(group), "folder_input");
    folder_input->setPlaceholderText(QStringLiteral("Select a folder to monitor..."));
    // Blocks typing only; setText from code still works. The path therefore has to come from code,
    // such as the slot behind the Browse button.
    folder_input->setReadOnly(true);
    auto* browse_watch = named(new QPushButton(QStringLiteral("Browse"), group), "browse_folder_btn");
    browse_watch->setMaximumWidth(100);
    // The field takes the spare width of the row, while the button stays at 100 px or less.
    watch_row->addWidget(folder_input, 1);
    watch_row->addWidget(browse_watch);
    layout->addLayout(watch_row);

    layout->addWidget(new QLabel(QStringLiteral("Output Folder:"), group));
    auto* output_row = new QHBoxLayout;
    output_input = named(new QLineEdit(group), "output_input");
    // A placeholder is not content: as long as it shows, text() is empty. Code that reads this
    // field must treat empty as the automatic case and not expect this wording.
    output_input->setPlaceholderText(QStringLiteral("Auto: Watch Folder/Organized"));
    auto* browse_output = named(new QPushButton(QStringLiteral("Browse"), group), "browse_output_btn");
    browse_output->setMaximumWidth(100);
    output_row->addWidget(output_input, 1);
    output_row->addWidget(browse_output);
    layout->addLayout(output_row);

    connect(browse_watch, &QPushButton::clicked, this, &MainWindow::select_folder);
    connect(browse_output, &QPushButton::clicked, this, &MainWindow::select_output_folder);
    return group;
}

QWidget* MainWindow::create_mode_group() {
    auto* group = new QGroupBox(QStringLiteral("🎯 Operation Mode"));
    auto* layout = group_layout<QVBoxLayout>(group);

    // The group draws nothing and does not own the buttons; it makes the two modes exclude each
    // other and gives them ids. The widget group is its parent, so it lives as long as the buttons
    // do.
    mode_button_group = new QButtonGroup(group);
    mode_button_group->setObjectName(QStringLiteral("mode_button_group"));
    continuous_mode = named(new QRadioButton(QStringLiteral("⚡ Continuous Monitoring"), group), "continuous_mode");
    continuous_mode->setToolTip(QStringLiteral("Watch folder 24/7 and organize files as they arrive"));
    // Checked before it joins the button group, so one mode is chosen from the start and
    // checkedId() gives 1, not the -1 that stands for no choice.
    continuous_mode->setChecked(true);
    batch_mode = named(new QRadioButton(QStringLiteral("📦 One-Time Batch Organization"), group), "batch_mode");
    batch_mode->setToolTip(QStringLiteral("Organize existing files once and stop automatically"));
    // The ids are explicit, 1 for continuous and 2 for batch, so code that asks for checkedId()
    // does not depend on the order in which the buttons are added.
    mode_button_group->addButton(continuous_mode, 1);
    mode_button_group->addButton(batch_mode, 2);
    // The dark palette leaves the style's own radio marks nearly invisible; draw them like the
    // check boxes so the chosen mode can be seen at a glance.
    const QString radio_style = QStringLiteral(
        "QRadioButton { spacing: 8px; }"
        "QRadioButton::indicator { width: 16px; height: 16px; border-radius: 9px; border: 1px solid #5a5a5a;"
        " background-color: #2d2d2d; }"
        "QRadioButton::indicator:checked { border: 1px solid #0078d7; background-color: qradialgradient("
        "cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 #0078d7, stop:0.5 #0078d7, stop:0.56 #2d2d2d,"
        " stop:1 #2d2d2d); }");
    // The ring is a circle because 16 px plus a 1 px border on each side makes 18, and half of
    // that is the 9 px corner radius. The dot is the gradient: blue up to half the radius, then
    // background from 0.56 on, and the narrow gap between the two stops softens its edge. Changing
    // the size means changing the corner radius too.
    continuous_mode->setStyleSheet(radio_style);
    batch_mode->setStyleSheet(radio_style);

    auto* tip = named(
        new QLabel(QStringLiteral("💡 Tip: Use Continuous for ongoing monitoring, Batch for cleanup tasks"), group),
        "mode_tip_label");
    tip->setStyleSheet(QStringLiteral("color: #888888; font-size: 10px;"));

    layout->addWidget(continuous_mode);
    layout->addWidget(batch_mode);
    layout->addWidget(tip);
    return group;
}

QWidget* MainWindow::create_quick_options_group() {
    auto* group = new QGroupBox(QStringLiteral("⚙️ Quick Options"));
    auto* layout = group_layout<QVBoxLayout>(group);
    // The flags passed to these four boxes are the states a fresh window shows: duplicate
    // detection and auto-organize on, AI classification and notifications off. No signal is
    // connected here, so building the group triggers nothing.
    duplicate_check = check_box(group, "duplicate_check", QStringLiteral("🔍 Enable Duplicate Detection"), true,
                                QStringLiteral("Detect and move duplicate files"));
    ai_check = check_box(group, "ai_check", QStringLiteral("🤖 Enable AI Classification"), false,
                         QStringLiteral("Use intelligent name-based classification"));
    auto_organize_check =
        check_box(group, "auto_organize_check", QStringLiteral("⚡ Auto-organize on file creation"), true);
    notification_check = check_box(group, "notification_check", QStringLiteral("🔔 Desktop Notifications"), false);
    layout->addWidget(duplicate_check);
    layout->addWidget(ai_check);
    layout->addWidget(auto_organize_check);
    layout->addWidget(notification_check);
    return group;
}

QWidget* MainWindow::create_status_group() {
    auto* group = new QGroupBox(QStringLiteral("📊 System Status"));
    auto* layout = group_layout<QVBoxLayout>(group);

    // Status text as it reads before the first start; it goes together with the disabled Stop
    // button of the Dashboard.
    status_label = named(new QLabel(QStringLiteral("🔴 Status: Stopped"), group), "status_label");
    status_label->setFont(ui_font(14, true));
    // One label holds all three counters, split by line breaks, so an update has to write the
    // whole text again and not a single number.
    stats_label = named(new QLabel(QStringLiteral("Files Processed: 0\nDuplicates Found: 0\nErrors: 0"), group),
                        "stats_label");
    stats_label->setFont(ui_font(11));
    stats_label->setStyleSheet(QStringLiteral("color: #aaaaaa; line-height: 1.5;"));
    progress_bar = named(new QProgressBar(group), "progress_bar");
    progress_bar->setTextVisible(true);
    // Hidden explicitly, so showing the window does not bring it up along with its parent. While
    // hidden it takes no room in the layout; code that wants progress shown has to make it
    // visible.
    progress_bar->setVisible(false);

    layout->addWidget(status_label);
    layout->addWidget(stats_label);
    layout->addWidget(progress_bar);
    return group;
}

QWidget* MainWindow::create_activity_group() {
    auto* group = new QGroupBox(QStringLiteral("📝 Real-time Activity Feed"));
    auto* layout = group_layout<QVBoxLayout>(group);
    // Has no height limit, so it uses the height that the Dashboard layout leaves for this group.
    activity_list = named(new QListWidget(group), "activity_list");
    activity_list->setAlternatingRowColors(true);
    layout->addWidget(activity_list);

    auto* row = new QHBoxLayout;
    // The stretch comes first in the row and so pushes the button to the right edge.
    row->addStretch();
    auto* clear = named(new QPushButton(QStringLiteral("Clear Activity"), group), "clear_activity_btn");
    clear->setMaximumWidth(150);
    row->addWidget(clear);
    layout->addLayout(row);

    // Goes straight to the list's own clear slot with no window method in between. It empties just
    // this widget, so nothing that is stored elsewhere changes.
    connect(clear, &QPushButton::clicked, activity_list, &QListWidget::clear);
    return group;
}

// ---------------------------------------------------------------------------------------------
// Settings

void MainWindow::create_settings_tab() {
    // The page is a scroll area around one column of groups, because together they can be taller
    // than the window. Each group is filled and then added to the content layout, so the order of
    // the addWidget calls is the order on screen.
    auto* tab = new QWidget(tabs);
    auto* tab_layout = new QVBoxLayout(tab);
    // The content inside the scroll area has its own 15 px margins; a second set here would add to
    // them and push the scroll bar away from the edge.
    tab_layout->setContentsMargins(0, 0, 0, 0);

    auto* scroll = new QScrollArea(tab);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the viewport. Without it the groups would stay at their
    // preferred size, and the stretches and wrapped labels would have no effect.
    scroll->setWidgetResizable(true);
    tab_layout->addWidget(scroll);

    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(15);
    layout->setContentsMargins(15, 15, 15, 15);

    // Performance
    auto* performance = new QGroupBox(QStringLiteral("⚡ Performance Settings"), content);
    auto* performance_layout = group_layout<QGridLayout>(performance);
    max_size_spin = named(new QSpinBox(performance), "max_size_spin");
    // The range must come before the value. A new spin box allows 0 to 99, so setting 1000 first
    // would be cut to 99 and stay there.
    max_size_spin->setRange(1, 10000);
    max_size_spin->setValue(1000);
    // The suffix is display only: the box shows "1000 MB" while value() returns 1000.
    max_size_spin->setSuffix(QStringLiteral(" MB"));
    max_size_spin->setMinimumWidth(150);
    interval_spin = named(new QSpinBox(performance), "interval_spin");
    // The lower bound of 1 means the user cannot enter an interval of zero; the upper bound is one
    // minute.
    interval_spin->setRange(1, 60);
    interval_spin->setValue(5);
    interval_spin->setSuffix(QStringLiteral(" sec"));
    interval_spin->setMinimumWidth(150);
    performance_layout->addWidget(new QLabel(QStringLiteral("Max File Size (MB):"), performance), 0, 0);
    performance_layout->addWidget(max_size_spin, 0, 1);
    performance_layout->addWidget(new QLabel(QStringLiteral("Scan Interval (seconds):"), performance), 1, 0);
    performance_layout->addWidget(interval_spin, 1, 1);
    // Column 2 holds no widget. It takes the spare width, which keeps the labels and spin boxes
    // together on the left.
    performance_layout->setColumnStretch(2, 1);
    layout->addWidget(performance);

    // File type filters
    auto* filters = new QGroupBox(QStringLiteral("🎯 File Type Filters"), content);
    auto* filters_layout = group_layout<QVBoxLayout>(filters);
    filters_layout->addWidget(
        new QLabel(QStringLiteral("Only process these file types (leave empty for all):"), filters));
    // Free text without a validator, so whatever reads it has to cope with stray spaces, missing
    // dots and an empty field, which the label above promises to mean all types.
    filter_input = named(new QLineEdit(filters), "filter_input");
    filter_input->setPlaceholderText(QStringLiteral("e.g., .pdf, .jpg, .docx"));
    filters_layout->addWidget(filter_input);
    layout->addWidget(filters);

    // Advanced options
    auto* advanced = new QGroupBox(QStringLiteral("🔧 Advanced Options"), content);
    auto* advanced_layout = group_layout<QVBoxLayout>(advanced);
    // Of these three, detailed logging alone starts checked; subfolders and backups have to be
    // switched on by the user.
    recursive_check = check_box(advanced, "recursive_check", QStringLiteral("Monitor subfolders recursively"), false);
    backup_check = check_box(advanced, "backup_check", QStringLiteral("Create backup before moving files"), false);
    log_detail_check = check_box(advanced, "log_detail_check", QStringLiteral("Enable detailed logging"), true);
    advanced_layout->addWidget(recursive_check);
    advanced_layout->addWidget(backup_check);
    advanced_layout->addWidget(log_detail_check);
    layout->addWidget(advanced);

    // Advanced features
    auto* features = new QGroupBox(QStringLiteral("🚀 Advanced Features"), content);
    auto* features_layout = group_layout<QVBoxLayout>(features);
    // Content analysis starts off, while the rules engine and visual analytics start on.
    // create_analytics_tab does not look at visual_analytics_check and tries to build the charts
    // whatever its state.
    content_analysis_check =
        check_box(features, "content_analysis_check", QStringLiteral("Enable Content Analysis"), false,
                  QStringLiteral("Extract text and metadata from files for smarter organization"));
    rules_engine_check = check_box(features, "rules_engine_check", QStringLiteral("Enable Smart Rules Engine"), true,
                                   QStringLiteral("Create custom rules based on file name, size, age, and content"));
    visual_analytics_check =
        check_box(features, "visual_analytics_check", QStringLiteral("Enable Visual Analytics"), true,
                  QStringLiteral("Display charts and graphs in the Analytics tab"));
    auto* features_note = named(
        new QLabel(QStringLiteral("💡 Advanced features will automatically use available system capabilities"),
                   features),
        "features_note_label");
    // Without wrapping, the whole sentence would set the least width of the page and bring up a
    // horizontal scroll bar in a narrow window.
    features_note->setWordWrap(true);
    features_note->setStyleSheet(QStringLiteral("color: #888; font-size: 10px; padding: 10px;"));
    features_layout->addWidget(content_analysis_check);
    features_layout->addWidget(rules_engine_check);
    features_layout->addWidget(visual_analytics_check);
    features_layout->addWidget(features_note);
    layout->addWidget(features);

    // Database management
    auto* db_group = new QGroupBox(QStringLiteral("💾 Database Management"), content);
    auto* db_layout = group_layout<QVBoxLayout>(db_group);
    auto* db_info = named(
        new QLabel(QStringLiteral("Store operation history, statistics, and enable undo functionality"), db_group),
        "db_info_label");
    db_info->setWordWrap(true);
    db_info->setStyleSheet(QStringLiteral("color: #888888;"));
    db_layout->addWidget(db_info);
    auto* db_buttons = new QHBoxLayout;
    auto* view_history = sized_button(db_group, QStringLiteral("📜 View History"), 35);
    auto* optimize = sized_button(db_group, QStringLiteral("🔧 Optimize Database"), 35);
    auto* clear_old = sized_button(db_group, QStringLiteral("🗑️ Clear Old Data"), 35);
    db_buttons->addWidget(view_history);
    db_buttons->addWidget(optimize);
    db_buttons->addWidget(clear_old);
    db_layout->addLayout(db_buttons);
    // The size is read once, while the tab is being built, so database must already be set by
    // then. The label is kept as a member because its text stays as it is until somebody sets it
    // again, for example after the database has changed in size.
    db_size_label = named(new QLabel(database_size_text(), db_group), "db_size_label");
    db_size_label->setStyleSheet(QStringLiteral("color: #888888; font-size: 10px;"));
    db_layout->addWidget(db_size_label);
    layout->addWidget(db_group);
    // The same slot as the History button of the Dashboard, so both ways lead to the same action.
    connect(view_history, &QPushButton::clicked, this, &MainWindow::show_history);
    connect(optimize, &QPushButton::clicked, this, &MainWindow::optimize_database);
    connect(clear_old, &QPushButton::clicked, this, &MainWindow::clear_old_data);

    // Configuration
    auto* config_group = new QGroupBox(QStringLiteral("⚙️ Configuration"), content);
    auto* config_layout = group_layout<QHBoxLayout>(config_group);
    auto* save = sized_button(config_group, QStringLiteral("💾 Save Configuration"), 35);
    auto* load = sized_button(config_group, QStringLiteral("📂 Load Configuration"), 35);
    auto* reset = sized_button(config_group, QStringLiteral("🔄 Reset to Defaults"), 35);
    config_layout->addWidget(save);
    config_layout->addWidget(load);
    config_layout->addWidget(reset);
    layout->addWidget(config_group);
    // These buttons just pass the click on; reading and writing the widgets of this tab is left to
    // the window methods.
    connect(save, &QPushButton::clicked, this, &MainWindow::save_config);
    connect(load, &QPushButton::clicked, this, &MainWindow::load_config);
    connect(reset, &QPushButton::clicked, this, &MainWindow::reset_config);

    // Updates and information
    auto* updates = new QGroupBox(QStringLiteral("🔄 Updates && Information"), content);
    auto* updates_layout = group_layout<QVBoxLayout>(updates);
    // Both values go into one arg call, which fills the places in a single pass. With two chained
    // calls, a "%2" inside the name would be taken for a place to fill.
    auto* version_label = named(new QLabel(QStringLiteral("<b>%1</b><br>Version %2")
                                               .arg(QString::fromUtf8(version::APP_NAME),
                                                    QString::fromUtf8(version::APP_VERSION)),
                                           updates),
                                "version_label");
    // States that the text is markup, so the bold and line break tags do not depend on Qt guessing
    // the format from the content.
    version_label->setTextFormat(Qt::RichText);
    // A lighter grey than the #555 this label once had: that was unreadable on the dark theme.
    version_label->setStyleSheet(QStringLiteral("color: #aaaaaa; padding: 5px;"));
    auto* updates_info = named(
        new QLabel(QStringLiteral("Keep your application up to date with the latest features and bug fixes."),
                   updates),
        "updates_info_label");
    updates_info->setWordWrap(true);
    updates_info->setStyleSheet(QStringLiteral("color: #888; font-size: 10px; padding: 5px;"));
    updates_layout->addWidget(version_label);
    updates_layout->addWidget(updates_info);
    auto* update_buttons = new QHBoxLayout;
    auto* check_updates = sized_button(updates, QStringLiteral("🔄 Check for Updates"), 40);
    // The blue marks the main action of the pair, and the grey below keeps About in the
    // background; the second colour of each is a slightly lighter shade for hovering.
    check_updates->setStyleSheet(solid_button_style("#0078d7", "#1084e0"));
    auto* about = sized_button(updates, QStringLiteral("ℹ️ About"), 40);
    about->setStyleSheet(solid_button_style("#5c5c5c", "#6c6c6c"));
    update_buttons->addWidget(check_updates);
    update_buttons->addWidget(about);
    updates_layout->addLayout(update_buttons);
    layout->addWidget(updates);
    connect(check_updates, &QPushButton::clicked, this, &MainWindow::check_for_updates_manual);
    connect(about, &QPushButton::clicked, this, &MainWindow::show_about);

    // Keeps the groups at their natural height when the window is taller than all of them
    // together.
    layout->addStretch();
    // Comes after the layout and its groups are in place, as QScrollArea expects, and makes the
    // scroll area the owner of the content.
    scroll->setWidget(content);
    tabs->addTab(tab, QStringLiteral("⚙️ Settings"));
}

QString MainWindow::database_size_text() const {
    // create_settings_tab calls this in the middle of building its page. An exception passing
    // through would leave the tab half built, so a failure turns into a text and the rest of the
    // page still appears.
    try {
        return QStringLiteral("Current database size: %1").arg(megabytes_text(database->get_database_size()));
    } catch (const std::exception&) {
        return QStringLiteral("Database size: Unknown");
    }
}

// ---------------------------------------------------------------------------------------------
// Analytics

void MainWindow::create_analytics_tab() {
    // Builds an inner tab widget with the charts first and the tables second. If the charts cannot
    // be built, the tables are the only page, so code must not rely on a fixed index for either.
    auto* tab = new QWidget(tabs);
    auto* layout = new QVBoxLayout(tab);
    auto* analytics_tabs = named(new QTabWidget(tab), "analytics_tabs");

    try {
        // When the constructor throws, the language frees the memory and addTab is never reached,
        // so no empty page is left behind. On success addTab moves the widget from the window to
        // the tab widget, which then owns it.
        auto* dashboard = new VisualAnalytics(*database, dialogs, this);
        dashboard->setObjectName(QStringLiteral("visual_analytics"));
        analytics_tabs->addTab(dashboard, QStringLiteral("📊 Visual Charts"));
    } catch (const std::exception& e) {
        // A warning is enough here, as the rest of the window works without the charts.
        app_logger().warn("Visual analytics not available: {}", e.what());
    }
    // Placed after the try block, so this page is added whether or not the charts were built.
    analytics_tabs->addTab(create_stats_table_widget(), QStringLiteral("📋 Tables"));

    layout->addWidget(analytics_tabs);
    tabs->addTab(tab, QStringLiteral("📊 Analytics"));
}

// ---------------------------------------------------------------------------------------------
// Rules

void MainWindow::create_rules_tab() {
    // From top to bottom: heading, explanation, the list of rules, the two buttons and a block of
    // examples. Only the list is a member, since it alone changes after the tab is built.
    auto* tab = new QWidget(tabs);
    auto* layout = new QVBoxLayout(tab);

    auto* header = named(new QLabel(QStringLiteral("📏 Smart Organization Rules"), tab), "rules_header_label");
    header->setFont(ui_font(14, true));
    layout->addWidget(header);

    auto* description = named(new QLabel(QStringLiteral("Create custom rules to automatically organize files based "
                                                        "on patterns, size, age, and content. Rules are applied "
                                                        "before standard classification."),
                                         tab),
                              "rules_description_label");
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("color: #888888; margin-bottom: 10px;"));
    layout->addWidget(description);

    auto* active = new QGroupBox(QStringLiteral("Active Rules"), tab);
    auto* active_layout = group_layout<QVBoxLayout>(active);
    rules_summary = named(new QListWidget(active), "rules_summary");
    // The list and the examples are both limited to 200 px, so neither can crowd out the other;
    // longer content scrolls inside its own box.
    rules_summary->setMaximumHeight(200);
    active_layout->addWidget(rules_summary);
    layout->addWidget(active);

    auto* buttons = new QHBoxLayout;
    auto* manage = sized_button(tab, QStringLiteral("⚙️ Manage Rules"), 40);
    auto* test = sized_button(tab, QStringLiteral("🧪 Test Rules"), 40);
    buttons->addWidget(manage);
    buttons->addWidget(test);
    layout->addLayout(buttons);
    // Both buttons only start window methods, so the list here is a display and editing happens
    // elsewhere.
    connect(manage, &QPushButton::clicked, this, &MainWindow::manage_rules);
    connect(test, &QPushButton::clicked, this, &MainWindow::test_rules);

    auto* examples = new QGroupBox(QStringLiteral("Rule Examples"), tab);
    auto* examples_layout = group_layout<QVBoxLayout>(examples);
    auto* examples_text = named(new QTextEdit(examples), "rules_examples_text");
    examples_text->setReadOnly(true);
    examples_text->setMaximumHeight(200);
    // Set as plain text, so the patterns with * and the > in the conditions appear exactly as
    // written and are not read as markup. The text is fixed help: changing it changes no rule, and
    // the indentation inside the strings is visible to the user.
    examples_text->setPlainText(QStringLiteral("\n"
                                               "    Example Rules:\n"
                                               "\n"
                                               "    1. Screenshots → Screenshots folder\n"
                                               "    Pattern: *screenshot*\n"
                                               "    \n"
                                               "    2. Large Videos → Videos/Large\n"
                                               "    Pattern: *.mp4\n"
                                               "    Condition: Size > 100 MB\n"
                                               "    \n"
                                               "    3. Old Documents → Archive\n"
                                               "    Pattern: *.pdf\n"
                                               "    Condition: Older than 365 days\n"
                                               "    \n"
                                               "    4. Invoices → Finance/Invoices\n"
                                               "    Pattern: *invoice*\n"
                                               "    Condition: Extension: .pdf\n"
                                               "    \n"
                                               "    5. Photos with GPS → Photos/Locations\n"
                                               "    Pattern: *.jpg\n"
                                               "    Condition: Has GPS metadata\n"
                                               "        "));
    examples_layout->addWidget(examples_text);
    layout->addWidget(examples);
    // Spare height goes below the examples and does not pull the groups apart.
    layout->addStretch();

    // Must stay after the creation of rules_summary above. Calling it here means the list is
    // brought up to date once before the tab is first shown.
    update_rules_summary();
    tabs->addTab(tab, QStringLiteral("📏 Rules"));
}

// ---------------------------------------------------------------------------------------------
// Logs

void MainWindow::create_logs_tab() {
    // One group fills the whole page, with the text on top and its buttons below. log_text is a
    // member so that code outside this builder can add lines to it.
    auto* tab = new QWidget(tabs);
    auto* layout = new QVBoxLayout(tab);

    auto* group = new QGroupBox(QStringLiteral("📜 Detailed Activity Logs"), tab);
    auto* logs_layout = group_layout<QVBoxLayout>(group);
    log_text = named(new QTextEdit(group), "log_text");
    // Stops the user from typing into the log, while text can still be selected and copied, and
    // code can still append to it or clear it.
    log_text->setReadOnly(true);
    log_text->setFont(fixed_font(9));
    logs_layout->addWidget(log_text);

    auto* row = new QHBoxLayout;
    auto* clear = named(new QPushButton(QStringLiteral("Clear Logs"), group), "clear_logs_btn");
    auto* export_button = named(new QPushButton(QStringLiteral("💾 Export Logs"), group), "export_logs_btn");
    row->addWidget(clear);
    row->addWidget(export_button);
    // The stretch comes last here, so the buttons sit on the left, unlike the one in the activity
    // feed.
    row->addStretch();
    logs_layout->addLayout(row);
    layout->addWidget(group);

    // Empties the text box itself and nothing else; no window method is involved, and an export
    // that reads the box afterwards would find it empty.
    connect(clear, &QPushButton::clicked, log_text, &QTextEdit::clear);
    connect(export_button, &QPushButton::clicked, this, &MainWindow::export_logs);
    tabs->addTab(tab, QStringLiteral("📜 Logs"));
}

} // namespace ordivane::ui
