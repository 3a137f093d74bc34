// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/dashboard_tab.h"

#include "app/ui/common/spoken_names.h"

#include "app/core/settings/settings.h"
#include "app/ui/common/theme.h"
#include "app/ui/window/cached_line_delegate.h"
#include "app/ui/window/tab_helpers.h"
#include "app/ui/window/watch_folder_list.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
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
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace ordivane::ui {

using tab::check_box;
using tab::group_layout;
using tab::named;
using tab::sized_button;

namespace {

// Builds the Dashboard page and gives the rest of the program a small set of calls to read and
// update it. The constructor assembles the groups from the create_ methods, which also fill the
// widget pointers that the later methods use without checking. User actions leave as signals,
// while status, counters, progress and feed lines come in through setters. The activity feed holds
// back its painting for a short time, so that a burst of lines costs few repaints.
constexpr int FEED_LIMIT = 100;
// Short enough to look immediate, long enough to paint a fast batch's lines a few at a time.
constexpr int FEED_REPAINT_MS = 50;

} // namespace

// The create_ methods return groups without a parent; adding them to a layout gives them one.
// Settings and run control stand side by side, with the activity feed below them.
DashboardTab::DashboardTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboard_tab"));
    auto* tab_layout = new QVBoxLayout(this);
    tab_layout->setContentsMargins(0, 0, 0, 0);

    // Where the window is too small for the tab (large fonts), it scrolls instead of squeezing
    // the fields and buttons.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dashboard_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow with the window; scroll bars appear only once it can't shrink further.
    scroll->setWidgetResizable(true);
    tab_layout->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("dashboard_content"));
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(15);

    // The user can drag the border between the two columns.
    auto* splitter = new QSplitter(Qt::Horizontal, content);

    auto* left = new QWidget(splitter);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(0, 0, 0, 0);
    left_layout->addWidget(create_folder_group());
    left_layout->addWidget(create_mode_group());
    left_layout->addWidget(create_quick_options_group());
    // Takes the spare height, so the groups stay at the top instead of being stretched.
    left_layout->addStretch();

    auto* right = new QWidget(splitter);
    auto* right_layout = new QVBoxLayout(right);
    right_layout->setContentsMargins(0, 0, 0, 0);
    right_layout->addWidget(create_status_group());

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    start_btn_ = named(sized_button(right, tr("▶️  &Start"), 50), "startButton");
    start_btn_->setFont(ui_font(12, true));
    stop_btn_ = named(sized_button(right, tr("⏹️  S&top"), 50), "stopButton");
    stop_btn_->setFont(ui_font(12, true));
    // Matches the idle state of set_buttons(): nothing runs yet, so there is nothing to stop.
    stop_btn_->setEnabled(false);
    // "&&" shows one "&": a single one would mark a keyboard mnemonic.
    auto* history_btn = named(sized_button(right, tr("📜 &History && Undo"), 40), "history_btn");
    buttons->addWidget(start_btn_);
    buttons->addWidget(stop_btn_);
    buttons->addWidget(history_btn);
    right_layout->addLayout(buttons);
    // The other folders a run takes besides the first, each with its own output folder.
    more_folders_ = new WatchFolderList(right);
    right_layout->addWidget(more_folders_);
    right_layout->addStretch();

    // The buttons only forward the request. They don't enable or disable each other here; that
    // waits for set_buttons().
    connect(start_btn_, &QPushButton::clicked, this, &DashboardTab::start_requested);
    connect(stop_btn_, &QPushButton::clicked, this, &DashboardTab::stop_requested);
    connect(history_btn, &QPushButton::clicked, this, &DashboardTab::history_requested);

    splitter->addWidget(left);
    splitter->addWidget(right);
    // The indexes follow the order of the two addWidget() calls above. Equal factors share extra
    // width evenly.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    layout->addWidget(splitter);
    // The stretch of 1 gives the feed the extra height, as the splitter above has none.
    layout->addWidget(create_activity_group(), 1);
    scroll->setWidget(content);
}

// Grid columns are label, field, Browse button and switch. Only the field's column stretches, so
// long paths get the extra width.
QWidget* DashboardTab::create_folder_group() {
    auto* group = new QGroupBox(tr("📁 Folder Configuration"));
    // Each label beside its field: the Dashboard must fit the window's minimum height.
    auto* layout = group_layout<QGridLayout>(group);
    layout->setColumnStretch(1, 1);

    folder_input_ = named(new QLineEdit(group), "folder_input");
    folder_input_->setPlaceholderText(tr("Select a folder to monitor..."));
    // Typing is blocked, so the path changes only through code such as set_watch_folder(). The
    // output field below stays editable.
    folder_input_->setReadOnly(true);
    auto* browse_watch = named(new QPushButton(tr("Browse"), group), "browse_folder_btn");
    browse_watch->setMaximumWidth(100);
    // Each field is announced by its own label (not by the group's title) and reached with Alt.
    auto* watch_label = new QLabel(tr("&Watch Folder:"), group);
    watch_label->setBuddy(folder_input_);
    browse_watch->setAccessibleName(tr("Browse for the watch folder"));
    layout->addWidget(watch_label, 0, 0);
    layout->addWidget(folder_input_, 0, 1);
    layout->addWidget(browse_watch, 0, 2);
    // The first folder's own on/off switch, like each row of the list of further folders.
    first_folder_switch_ = check_box(group, "watch_folder_enabled_check", tr("On"), true,
                                     tr("Switched off, a run leaves this folder alone"));
    layout->addWidget(first_folder_switch_, 0, 3);
    // Gives the switch a spoken name that includes the folder, because its visible text is just
    // "On". With /data/in chosen it is read as "Watch /data/in", and with no folder as "Watch this
    // folder".
    const auto name_switch = [this](const QString& folder) {
        first_folder_switch_->setAccessibleName(
            folder.isEmpty() ? tr("Watch this folder") : tr("Watch %1").arg(QDir::toNativeSeparators(folder)));
    };
    // textChanged has not fired yet, so the name for the empty field is set by hand once.
    name_switch(QString());
    connect(folder_input_, &QLineEdit::textChanged, first_folder_switch_, name_switch);

    output_input_ = named(new QLineEdit(group), "output_input");
    output_input_->setPlaceholderText(tr("Auto: Watch Folder/Organized"));
    auto* browse_output = named(new QPushButton(tr("Browse"), group), "browse_output_btn");
    browse_output->setMaximumWidth(100);
    auto* output_label = new QLabel(tr("O&utput Folder:"), group);
    output_label->setBuddy(output_input_);
    browse_output->setAccessibleName(tr("Browse for the output folder"));
    layout->addWidget(output_label, 1, 0);
    layout->addWidget(output_input_, 1, 1);
    layout->addWidget(browse_output, 1, 2);

    // Hidden until set_polling_note() gets a text. Word wrap and the span over all four columns
    // keep a long note from widening the tab.
    polling_label_ = named(new QLabel(group), "polling_label");
    polling_label_->setWordWrap(true);
    polling_label_->setVisible(false);
    layout->addWidget(polling_label_, 2, 0, 1, 4);

    connect(browse_watch, &QPushButton::clicked, this, &DashboardTab::browse_watch_folder);
    connect(browse_output, &QPushButton::clicked, this, &DashboardTab::browse_output_folder);
    return group;
}

// The two modes exclude each other through the button group. Neither is checked here, so the
// choice has to be set from outside this method.
QWidget* DashboardTab::create_mode_group() {
    auto* group = new QGroupBox(tr("🎯 Operation Mode"));
    auto* layout = group_layout<QVBoxLayout>(group);

    mode_button_group_ = new QButtonGroup(group);
    mode_button_group_->setObjectName(QStringLiteral("mode_button_group"));
    continuous_mode_ = named(new QRadioButton(tr("⚡ Continuous Monitoring"), group), "continuous_mode");
    continuous_mode_->setToolTip(tr("Watch folder 24/7 and organize files as they arrive"));
    batch_mode_ = named(new QRadioButton(tr("📦 One-Time Batch Organization"), group), "batch_mode");
    batch_mode_->setToolTip(tr("Organize existing files once and stop automatically"));
    // The numbers are the ids by which the button group reports and finds a mode: 1 continuous, 2
    // batch.
    mode_button_group_->addButton(continuous_mode_, 1);
    mode_button_group_->addButton(batch_mode_, 2);
    // The dark palette leaves the style's own radio marks nearly invisible; draw them like the
    // check boxes so the chosen mode can be seen at a glance.
    const QString radio_style = QStringLiteral(
        "QRadioButton { spacing: 8px; }"
        "QRadioButton::indicator { width: 16px; height: 16px; border-radius: 9px; border: 1px solid #5a5a5a;"
        " background-color: #2d2d2d; }"
        "QRadioButton::indicator:checked { border: 1px solid #0078d7; background-color: qradialgradient("
        "cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 #0078d7, stop:0.5 #0078d7, stop:0.56 #2d2d2d,"
        " stop:1 #2d2d2d); }");
    // The checked mark is a gradient: solid blue up to half the radius, a narrow blend up to 0.56
    // for a smooth edge, then the background colour.
    continuous_mode_->setStyleSheet(radio_style);
    batch_mode_->setStyleSheet(radio_style);

    auto* tip = named(new QLabel(tr("💡 Tip: Use Continuous for ongoing monitoring, Batch for cleanup tasks"), group),
                      "mode_tip_label");
    tip->setStyleSheet(QStringLiteral("color: #888888; font-size: 10px;"));

    auto* modes = new QHBoxLayout;
    modes->addWidget(continuous_mode_);
    modes->addWidget(batch_mode_);
    modes->addStretch();
    layout->addLayout(modes);
    layout->addWidget(tip);
    return group;
}

// Each box starts unchecked; stored settings have to be applied from outside this method.
QWidget* DashboardTab::create_quick_options_group() {
    auto* group = new QGroupBox(tr("⚙️ Quick Options"));
    auto* layout = group_layout<QGridLayout>(group);
    duplicate_check_ = check_box(group, "duplicate_check", tr("🔍 Enable &Duplicate Detection"), false,
                                 tr("Detect and move duplicate files"));
    ai_check_ = check_box(group, "ai_check", tr("🤖 Enable &AI Classification"), false,
                          tr("Use intelligent name-based classification"));
    auto_organize_check_ = check_box(group, "auto_organize_check", tr("⚡ Auto-o&rganize on file creation"), false);
    notification_check_ = check_box(group, "notification_check", tr("🔔 Desktop &Notifications"), false);
    layout->addWidget(duplicate_check_, 0, 0);
    layout->addWidget(ai_check_, 0, 1);
    layout->addWidget(auto_organize_check_, 1, 0);
    layout->addWidget(notification_check_, 1, 1);
    organize_existing_check_ =
        check_box(group, "organize_existing_check", tr("📂 Organize existing files when monitoring starts"), false,
                  tr("Continuous mode first takes what already lies in each folder"));
    // Spans both columns, as its text is longer than the others.
    layout->addWidget(organize_existing_check_, 2, 0, 1, 2);
    // Only this box announces its changes here; notification_check_, for example, is read when
    // needed through notifications_enabled().
    connect(auto_organize_check_, &QCheckBox::toggled, this, &DashboardTab::auto_organize_toggled);
    return group;
}

QWidget* DashboardTab::create_status_group() {
    auto* group = new QGroupBox(tr("📊 System Status"));
    auto* layout = group_layout<QVBoxLayout>(group);

    status_label_ = named(new QLabel(tr("🔴 Status: Stopped"), group), "status_label");
    status_label_->setFont(ui_font(14, true));
    // Screen readers get spoken_text() of the label instead of the label itself. set_status() must
    // do the same on each change, or the spoken status would lag behind the visible one.
    status_label_->setAccessibleName(spoken_text(status_label_->text()));
    stats_label_ = named(new QLabel(group), "stats_label");
    stats_label_->setFont(ui_font(11));
    stats_label_->setStyleSheet(QStringLiteral("color: #aaaaaa; line-height: 1.5;"));
    // Fills the label with zeros through the same wording as later updates, so it must come after
    // stats_label_ is created.
    set_counters(0, 0, 0);
    progress_bar_ = named(new QProgressBar(group), "progress_bar");
    progress_bar_->setTextVisible(true);
    // Takes no room in the group until show_progress() makes it visible.
    progress_bar_->setVisible(false);

    layout->addWidget(status_label_);
    layout->addWidget(stats_label_);
    layout->addWidget(progress_bar_);
    return group;
}

// Builds the list that add_feed_line() fills, with the timer that ends each pause in its painting.
QWidget* DashboardTab::create_activity_group() {
    auto* group = new QGroupBox(tr("📝 Real-time Activity Feed"));
    auto* layout = group_layout<QVBoxLayout>(group);
    activity_list_ = named(new QListWidget(group), "activity_list");
    activity_list_->setAlternatingRowColors(true);
    // A view does not take ownership of its delegate, so the list is passed as the parent to have
    // it deleted with the list.
    activity_list_->setItemDelegate(new CachedLineDelegate(activity_list_));
    feed_repaint_ = new QTimer(this);
    // Fires once per pause; add_feed_line() starts it again when the next line arrives.
    feed_repaint_->setSingleShot(true);
    feed_repaint_->setInterval(FEED_REPAINT_MS);
    // Turning updates back on repaints the feed once, with every line put on meanwhile.
    connect(feed_repaint_, &QTimer::timeout, activity_list_,
            [this] { activity_list_->viewport()->setUpdatesEnabled(true); });
    layout->addWidget(activity_list_);

    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* clear = named(new QPushButton(tr("C&lear Activity"), group), "clear_activity_btn");
    clear->setMaximumWidth(150);
    row->addWidget(clear);
    layout->addLayout(row);

    // Empties only the list on screen; the counters keep their values.
    connect(clear, &QPushButton::clicked, activity_list_, &QListWidget::clear);
    return group;
}

// The field itself holds the value, so there is no second copy to keep in step. Empty means that
// no folder is chosen.
QString DashboardTab::watch_folder() const {
    return folder_input_->text();
}

// Returned just as typed. An empty text is passed on as empty: the "Auto" wording is only a
// placeholder, and the caller has to work out the folder.
QString DashboardTab::output_folder() const {
    return output_input_->text();
}

void DashboardTab::set_watch_folder(const QString& folder) {
    // Also renames the first folder's switch for screen readers, through the field's textChanged
    // signal.
    folder_input_->setText(folder);
}

void DashboardTab::set_output_folder(const QString& folder) {
    output_input_->setText(folder);
}

// An empty text hides the label, so the same call shows, replaces and removes the note.
void DashboardTab::set_polling_note(const QString& text) {
    polling_label_->setText(text);
    polling_label_->setVisible(!text.isEmpty());
}

// False means batch mode, but also that no mode has been chosen yet.
bool DashboardTab::continuous_selected() const {
    return continuous_mode_->isChecked();
}

bool DashboardTab::notifications_enabled() const {
    return notification_check_->isChecked();
}

// The one place to change the status, as it keeps the visible and the spoken text together.
void DashboardTab::set_status(const QString& text) {
    status_label_->setText(text);
    status_label_->setAccessibleName(spoken_text(text));
}

// Gives back the visible text, including its emoji, not the spoken form.
QString DashboardTab::status() const {
    return status_label_->text();
}

// Takes totals, not increments: each call replaces all three numbers. Each arg() fills the lowest
// placeholder left, so the order of the calls must match the text.
void DashboardTab::set_counters(qint64 processed, qint64 duplicates, qint64 errors) {
    stats_label_->setText(
        tr("Files Processed: %1\nDuplicates Found: %2\nErrors: %3").arg(processed).arg(duplicates).arg(errors));
}

// At most one of the two buttons is enabled: idle allows Start, running allows Stop, and any other
// state disables both, so no second request can be made meanwhile.
void DashboardTab::set_buttons(Buttons state) {
    start_btn_->setEnabled(state == Buttons::idle);
    stop_btn_->setEnabled(state == Buttons::running);
}

// Starts a new count from 0, so a bar left at 40 of 40 does not carry over into the next run. With
// a maximum of 0 Qt shows a busy bar without a percentage.
void DashboardTab::show_progress(int maximum) {
    progress_bar_->setMaximum(maximum);
    progress_bar_->setValue(0);
    progress_bar_->setVisible(true);
}

// Expects a value between 0 and the maximum given to show_progress(); Qt ignores values outside
// the range.
void DashboardTab::set_progress(int value) {
    progress_bar_->setValue(value);
}

// Only hides the bar. Its value and maximum stay until show_progress() sets them again.
void DashboardTab::hide_progress() {
    progress_bar_->setVisible(false);
}

// Puts the newest line on top and drops the oldest beyond FEED_LIMIT. The first line after a quiet
// spell pauses painting and starts the timer; lines that follow within the 50 ms share its single
// repaint.
void DashboardTab::add_feed_line(const QString& line) {
    // The line is in the list at once (for whoever reads it); only its painting waits.
    if (!feed_repaint_->isActive()) {
        activity_list_->viewport()->setUpdatesEnabled(false);
        // Not restarted by later lines, otherwise a steady stream could keep the feed frozen.
        // Updates are switched off only together with this start, so each pause has a timeout that
        // ends it.
        feed_repaint_->start();
    }
    activity_list_->insertItem(0, line);
    while (activity_list_->count() > FEED_LIMIT) {
        // takeItem() hands the item over to the caller, so it must be deleted here. With 100 lines
        // present a new one makes 101, and the item at row 100, the oldest, goes.
        delete activity_list_->takeItem(activity_list_->count() - 1);
    }
}

} // namespace ordivane::ui
