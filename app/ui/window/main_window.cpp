// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/main_window.h"

#include "app/ui/common/spoken_names.h"

#include "app/core/organizer/move_recovery.h"
#include "app/ui/common/folder_field.h"
#include "app/ui/tray/desktop_notifier.h"
#include "app/ui/tray/file_notices.h"

#include "app/core/common/autostart.h"
#include "app/core/common/logger.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/database/store_service.h"
#include "app/core/organizer/organizer.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/core/settings/settings.h"
#include "app/ui/analytics/visual_analytics.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/common/folder_opener.h"
#include "app/ui/common/store_reads.h"
#include "app/ui/common/theme.h"
#include "app/ui/tray/system_tray.h"
#include "app/ui/window/dashboard_tab.h"
#include "app/ui/window/logs_tab.h"
#include "app/ui/window/rules_tab.h"
#include "app/ui/window/run_controller.h"
#include "app/ui/window/setting_bindings.h"
#include "app/ui/window/settings_tab.h"
#include "app/ui/window/watch_folder_list.h"
#include "app/version.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace ordivane::ui {

// Builds the main window and connects its tabs to the run controller, the store, the settings and
// the dialogs. The constructor opens the store, settles interrupted moves, builds the tabs, loads
// the settings and only then turns saving on, so that filling the controls is not taken for a
// user's change. User actions come in as tab signals and go to this window's methods, whose
// messages reach both the Dashboard feed and the Logs tab through log_activity. Long store work is
// handed to store_reads_, which passes the result or the failure to callbacks. A store that the
// late check finds damaged is set aside once no run is active.
MainWindow::MainWindow(DialogService& dialog_service, WindowEnvironment window_environment, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialog_service), environment_(std::move(window_environment)),
      // The order matters: the store creates the data folder, the rules engine the rules file.
      database_(std::make_unique<Database>(get_default_db_path(), SystemClock::instance(),
                                           Database::OnDamage::set_aside_later)),
      store_service_(std::make_unique<StoreService>(*database_)), store_reads_(std::make_unique<StoreReads>()),
      content_analyzer_(std::make_unique<ContentAnalyzer>()), rules_engine_(std::make_unique<RulesEngine>()),
      run_(std::make_unique<RunController>(*database_, *content_analyzer_, *rules_engine_, StopWaits{}, this)) {
    // Moves and undos a stopped process left open are resolved before the history is shown.
    recover_interrupted_moves(*database_);
    run_->setObjectName(QStringLiteral("run_controller"));
    run_->set_unwatchable_file_system(environment_.unwatchable_file_system);
    run_->set_before_listing(environment_.before_batch_listing);
    // Has to come before the lookups by object name below, which find only widgets that already
    // exist.
    init_ui();
    unbound_settings_ = std::make_unique<Settings>();
    settings_binder_ = std::make_unique<SettingsBinder>(*this);
    for (const char* name : {"folder_input", "output_input", "backup_folder_input"}) {
        // findChild gives null when no line edit has the name, and that name is then skipped.
        if (auto* field = findChild<QLineEdit*>(QLatin1String(name))) {
            accept_folder_drops(*field);
        }
    }
    // The defaults are shown before watch() is called below, so this first filling does not arrive
    // as a change.
    settings_binder_->show(Settings{});
    settings_save_timer_ = new QTimer(this);
    settings_save_timer_->setObjectName(QStringLiteral("settings_save_timer"));
    settings_save_timer_->setSingleShot(true);
    // Single shot with a zero interval: the timeout comes when control is back in the event loop.
    // Starting the timer again before then only restarts it, so a burst of changes in one handler
    // ends in one save.
    settings_save_timer_->setInterval(0);
    connect(settings_save_timer_, &QTimer::timeout, this, &MainWindow::save_settings_now);
    settings_binder_->watch(this, [this] { settings_changed(); });
    // Connected after init_ui has added the tabs, because a QTabWidget also emits currentChanged
    // when its first tab goes in.
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::settings_changed);
    desktop_notifier_ = new DesktopNotifier(QStringLiteral("Ordivane"), QStringLiteral("com.quorvel.ordivane"), this);
    // Files organized within two seconds of each other are one notification.
    file_notices_ = new FileNotices(std::chrono::seconds(2), this);
    connect(file_notices_, &FileNotices::notice, this,
            [this](const QString& title, const QString& text, bool warning) { notify(title, text, warning); });
    connect_run_controller();
    // Screen readers read the controls' words, not their pictures, here and in every dialog.
    name_windows_for_reading();
    setup_system_tray();
    load_config();
    restore_window_state(*unbound_settings_);
    apply_live_settings();
    announce_start();
    // From here on, every change is kept.
    saving_settings_ = true;
    setup_timers();
    // With the window as its context the call is dropped if the window is destroyed within the
    // three seconds.
    QTimer::singleShot(3000, this, &MainWindow::check_for_updates_background);
    if (const std::optional<StoreReplacement>& replaced = database_->replacement()) {
        // A copy, because the lambda runs after the constructor has returned and should not lean
        // on a reference into the store object.
        const StoreReplacement info = *replaced;
        // Once the window shows, so the box has it as its parent on screen.
        QTimer::singleShot(0, this, [this, info] { tell_store_replaced(info); });
    }
    if (database_->check_pending()) {
        // The store was not closed cleanly: its full check reads the whole file, which takes long
        // on a large history. It runs once the window shows, on the store's thread, and neither
        // the window nor a run waits for it.
        QTimer::singleShot(0, this, [this] {
            // The first function does the work on the store's thread and captures just the store,
            // not the window, whose widgets may be used only on the GUI thread. The second one
            // gets its result.
            store_reads_->run(
                this, [&store = *database_] { return store.find_damage(); },
                [this](const QString& damage) {
                    // An empty text means that no damage was found. Otherwise the text is kept in
                    // store_damage_, because setting the store aside may have to wait for a run to
                    // end.
                    if (!damage.isEmpty()) {
                        store_damage_ = damage;
                        set_damaged_store_aside();
                    }
                },
                [](const std::exception_ptr&) {});
        });
    }
}

// Used for both ways a store is replaced: while it was being opened, reported from the
// constructor, and later, after set_damaged_store_aside.
void MainWindow::tell_store_replaced(const StoreReplacement& info) {
    log_activity(tr("⚠️ Damaged database kept as %1; a fresh one was started").arg(info.damaged_file));
    // The three values go in with one arg() call, which fills all places in a single pass. With
    // chained calls, a "%2" inside a path or the reason would itself be taken for a place to fill.
    dialogs_.warning(this, tr("Database Damaged"),
                     tr("The history database was damaged (%1) and could not be used.\n\n"
                        "It has been kept, unchanged, as:\n%2\n\n"
                        "A fresh, empty database was started at:\n%3\n\n"
                        "Your files are not affected. The earlier history stays in the kept file.")
                         .arg(info.reason, info.damaged_file, info.fresh_file));
}

// Calls itself again every second while a run is active, and gives up when no damage is waiting or
// the window is closing. The damage text stays in store_damage_ through the waiting, so each new
// attempt finds it.
void MainWindow::set_damaged_store_aside() {
    if (!store_damage_ || closing_) {
        return;
    }
    if (run_->run_active()) {
        // A run records into it: once the run has ended, looked at again shortly.
        QTimer::singleShot(1000, this, &MainWindow::set_damaged_store_aside);
        return;
    }
    // Taking the text out and leaving nullopt makes this a one-time step: another call already
    // waiting on a timer finds nothing and returns. It also means that a failure below is reported
    // but not tried again.
    const QString damage = *std::exchange(store_damage_, std::nullopt);
    // On the store's thread, after the piece in hand (an undo, a read): nothing else uses the
    // store while it is set aside.
    store_reads_->run(
        this,
        [&store = *database_, damage] {
            store.set_aside_damaged(damage);
            // The lambda returns by value, so the callback gets its own copy of the record, not a
            // reference into the store. The record has to be read after set_aside_damaged, which
            // is what brings it about.
            return *store.replacement();
        },
        [this](const StoreReplacement& info) { tell_store_replaced(info); },
        [this](const std::exception_ptr& failure) {
            log_store_failure("Failed to set the damaged database aside", failure);
            try {
                // An exception_ptr gives no access to its message; it has to be thrown again and
                // caught to read what().
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                log_activity(QStringLiteral("⚠️ ") + QString::fromUtf8(error.what()));
            }
        });
}

// Out of line: the members' types are complete only here.
MainWindow::~MainWindow() {
    // Comes first, while the controls and the member objects still exist: members are destroyed
    // after this body, and child widgets later still, by the base class.
    flush_settings();
    // A rules test on the store's thread uses the analyzer and the rules, which go before it.
    store_reads_->wait_for_idle();
    // The manager belongs to the application object; a window that goes without its close
    // flow (which has already let go of it) must not leave it behind pointing at this window.
    delete tray_manager_.data();
}

void MainWindow::init_ui() {
    setWindowTitle(QStringLiteral("Ordivane"));
    setGeometry(100, 50, 1200, 800);
    // Fits a 1280 x 720 screen (1920 x 1080 at 150 %, 2560 x 1440 at 200 %) with its panel and the
    // window's frame; the tabs scroll where their content needs more.
    setMinimumSize(960, 600);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(10);

    layout->addWidget(create_header());

    tabs_ = new QTabWidget(central);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->setDocumentMode(true);
    // In document mode the tab bar would draw a bright base line across the dark header.
    tabs_->tabBar()->setDrawBase(false);
    // The order of these calls is the order of the tabs. The Dashboard goes in first and so
    // becomes the current tab. The Logs tab comes last, which means that log_activity cannot be
    // used until all five calls are done.
    create_dashboard_tab();
    create_settings_tab();
    create_analytics_tab();
    create_rules_tab();
    create_logs_tab();
    layout->addWidget(tabs_);

    create_status_bar();

    // The usual keys: Ctrl+Q exits as the tray's Exit does, F5 rereads the figures.
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    quit->setObjectName(QStringLiteral("quit_shortcut"));
    // Both shortcuts use Qt's standard keys, so the actual key follows the platform's convention.
    // As children of the window they act while it is the active window, whichever tab is shown.
    connect(quit, &QShortcut::activated, this, &MainWindow::exit_application);
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    refresh->setObjectName(QStringLiteral("refresh_shortcut"));
    connect(refresh, &QShortcut::activated, this, [this] {
        update_analytics();
        // The charts may not exist, and then F5 refreshes only the figures.
        if (visual_charts_) {
            visual_charts_->update_charts();
        }
    });
}

QWidget* MainWindow::create_header() {
    auto* header = new QFrame(this);
    header->setMaximumHeight(80);
    auto* layout = new QHBoxLayout(header);

    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("🗂️ Ordivane"), header);
    title->setObjectName(QStringLiteral("title_label"));
    title->setFont(ui_font(24, true));
    auto* subtitle = new QLabel(tr("Intelligent automated file management system"), header);
    subtitle->setObjectName(QStringLiteral("subtitle_label"));
    subtitle->setFont(ui_font(10));
    subtitle->setStyleSheet(QStringLiteral("color: #888888;"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    layout->addLayout(titles);

    layout->addStretch();

    quick_stats_ = new QLabel(header);
    quick_stats_->setObjectName(QStringLiteral("quick_stats"));
    quick_stats_->setFont(ui_font(11));
    // The startup line is the one to use here: dashboard_ is still null while the header is built,
    // and the counters line would read it.
    update_header(HeaderLine::startup);
    layout->addWidget(quick_stats_);
    return header;
}

// The only writer of the header's quick line.
void MainWindow::update_header(HeaderLine line, qint64 files) {
    // Only the counters and batch_running lines use `files`; the other lines ignore it.
    QString text;
    switch (line) {
    case HeaderLine::startup:
        text = tr("Files: 0 | Active: No");
        break;
    case HeaderLine::counters:
        // The number fills %1 first, then the two words fill %2 and %3 together. Twelve files in
        // an active continuous run give "Files: 12 | Active: Yes | Mode: Continuous".
        text = tr("Files: %1 | Active: %2 | Mode: %3")
                   .arg(files)
                   .arg(run_->run_active() ? tr("Yes") : tr("No"),
                        dashboard_->continuous_selected() ? tr("Continuous") : tr("Batch"));
        break;
    case HeaderLine::watching:
        text = tr("Active: Yes | Mode: Continuous | Watching: %1").arg(watched_names());
        break;
    case HeaderLine::batch_running:
        text = tr("Active: Yes | Mode: Batch | Processing: %1 files").arg(files);
        break;
    case HeaderLine::batch_done:
        text = tr("Active: No | Last: Batch completed");
        break;
    case HeaderLine::stopped:
        text = tr("Active: No");
        break;
    }
    quick_stats_->setText(text);
}

// Names the first watched folder and counts the rest, to keep the header line short. The folders
// come from the run controller, not from the Dashboard's fields, which may have been edited since
// Start. Without a run configuration the result is empty.
QString MainWindow::watched_names() const {
    const AppConfig* config = run_->config();
    if (config == nullptr) {
        return {};
    }
    const QString first = QFileInfo(config->watch_folder).fileName();
    const auto others = static_cast<int>(run_->other_folders().size());
    // tr() fills %n from `others` and lets a translation pick its plural form; arg() then fills in
    // the name. For "/data/Inbox" and two more folders the untranslated text is "Inbox and 2
    // more".
    return others == 0 ? first : tr("%1 and %n more", nullptr, others).arg(first);
}

void MainWindow::create_dashboard_tab() {
    dashboard_ = new DashboardTab(tabs_);
    connect(dashboard_, &DashboardTab::browse_watch_folder, this, &MainWindow::select_folder);
    connect(dashboard_, &DashboardTab::browse_output_folder, this, &MainWindow::select_output_folder);
    WatchFolderList* more = dashboard_->more_folders();
    connect(more, &WatchFolderList::add_requested, this, [this, more] {
        const QString folder = dialogs_.get_existing_directory(this, tr("Select Folder to Monitor"), QString());
        // An empty path means that nothing was chosen: the list stays as it was and nothing is
        // logged.
        if (folder.isEmpty()) {
            return;
        }
        // The new entry has no output folder of its own yet and takes over the recursive setting
        // as it stands at this moment.
        more->add_folder({folder, QString(), current_settings().recursive, true});
        log_activity(tr("📁 Added watch folder: %1").arg(folder));
    });
    connect(more, &WatchFolderList::edit_requested, this, [this, more](int row) {
        // An empty output field means the watch folder's "Organized": the dialog starts there.
        const WatchFolder listed = more->folder(row);
        // The folder's own path goes along as the second choice, for an entry whose output folder
        // is empty.
        const QString folder = dialogs_.get_existing_directory(this, tr("Select Output Folder"),
                                                               dialog_start_folder(listed.output_folder, listed.path));
        if (!folder.isEmpty()) {
            more->set_output_folder(row, folder);
        }
    });
    // Shared by the list of further folders and the first folder's switch. It only tells the user:
    // the active run goes on with the folders it was started with, and with no run active there is
    // nothing to tell.
    const auto folders_changed = [this] {
        if (run_->run_active()) {
            log_activity(tr("📁 The watch folders changed: the change takes effect at the next Start"));
        }
    };
    connect(more, &WatchFolderList::changed, this, folders_changed);
    connect(dashboard_->first_folder_switch(), &QCheckBox::toggled, this, folders_changed);
    connect(dashboard_, &DashboardTab::start_requested, this, &MainWindow::start_monitoring);
    connect(dashboard_, &DashboardTab::stop_requested, this, &MainWindow::stop_monitoring);
    connect(dashboard_, &DashboardTab::history_requested, this, &MainWindow::show_history);
    connect(dashboard_, &DashboardTab::auto_organize_toggled, this, [this](bool on) {
        // Only an active continuous run gets a message, as the texts speak of new files arriving.
        // The controller is given the new value in every case, so a switch made while idle or
        // during a batch is not lost.
        const bool watching = run_->run_active() && dashboard_->continuous_selected();
        run_->set_auto_organize(on);
        if (watching) {
            log_activity(on ? tr("⚡ Auto-organize on: new files are organized")
                            : tr("📥 Auto-organize off: new files are reported and left in place"));
        }
    });
    tabs_->addTab(dashboard_, tr("🏠 Dashboard"));
}

void MainWindow::create_settings_tab() {
    settings_tab_ = new SettingsTab(database_size_text(), tabs_);
    connect(settings_tab_, &SettingsTab::view_history, this, &MainWindow::show_history);
    connect(settings_tab_, &SettingsTab::optimize_database, this, &MainWindow::optimize_database);
    connect(settings_tab_, &SettingsTab::clear_old_data, this, &MainWindow::clear_old_data);
    connect(settings_tab_, &SettingsTab::save_config, this, &MainWindow::save_config);
    connect(settings_tab_, &SettingsTab::load_config, this, &MainWindow::load_config);
    connect(settings_tab_, &SettingsTab::reset_config, this, &MainWindow::reset_config);
    connect(settings_tab_, &SettingsTab::check_for_updates, this, &MainWindow::check_for_updates_manual);
    connect(settings_tab_, &SettingsTab::show_about, this, &MainWindow::show_about);
    connect(settings_tab_, &SettingsTab::autostart_toggled, this, &MainWindow::set_login_start);
    // The starting state comes from is_autostart_enabled(), asked while the tab is built, and not
    // from the settings record.
    settings_tab_->show_autostart(is_autostart_enabled());
    connect(settings_tab_, &SettingsTab::browse_backup_folder, this, &MainWindow::select_backup_folder);
    // These settings take effect through apply_live_settings as soon as they change; the
    // constructor calls the same method once after loading the configuration.
    connect(settings_tab_, &SettingsTab::live_setting_changed, this, &MainWindow::apply_live_settings);
    tabs_->addTab(settings_tab_, tr("⚙️ Settings"));
}

void MainWindow::create_rules_tab() {
    rules_tab_ = new RulesTab(tabs_);
    connect(rules_tab_, &RulesTab::manage_requested, this, &MainWindow::manage_rules);
    connect(rules_tab_, &RulesTab::test_requested, this, &MainWindow::test_rules);
    update_rules_summary();
    tabs_->addTab(rules_tab_, tr("📏 Rules"));
}

void MainWindow::create_logs_tab() {
    logs_tab_ = new LogsTab(tabs_);
    connect(logs_tab_, &LogsTab::export_requested, this, &MainWindow::export_logs);
    tabs_->addTab(logs_tab_, tr("📜 Logs"));
}

// Puts the state on the left and the version on the right. A temporary status bar message can
// cover a widget added with addWidget, but not one added with addPermanentWidget, so the version
// stays visible.
void MainWindow::create_status_bar() {
    QStatusBar* bar = statusBar();
    bar->setStyleSheet(QStringLiteral("QStatusBar { border-top: 1px solid #3a3a3a; padding: 5px; }"));
    status_message_ = new QLabel(tr("Ready"), bar);
    status_message_->setObjectName(QStringLiteral("status_message"));
    bar->addWidget(status_message_);
    auto* version = new QLabel(tr("Version %1").arg(QString::fromUtf8(version::APP_VERSION)), bar);
    version->setObjectName(QStringLiteral("status_version"));
    bar->addPermanentWidget(version);
}

// Writes one message to both views. The line is built once, so both carry the same time, as in
// "[14:05:09] text". The Dashboard feed keeps the newest 100 lines and the Logs tab many more.
// Neither pointer is checked, so both tabs must exist before the first call. As it touches
// widgets, it belongs on the GUI thread; work on the store's thread has to report through its
// callbacks.
void MainWindow::log_activity(const QString& message) {
    const QString line =
        QStringLiteral("[%1] %2").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), message);
    dashboard_->add_feed_line(line);
    logs_tab_->append_line(line);
}

void MainWindow::select_folder() {
    const QString folder = dialogs_.get_existing_directory(this, tr("Select Folder to Monitor"),
                                                           dialog_start_folder(dashboard_->watch_folder()));
    // Leaving the dialog without a choice keeps the folder already in the field.
    if (folder.isEmpty()) {
        return;
    }
    dashboard_->set_watch_folder(folder);
    log_activity(tr("📁 Selected watch folder: %1").arg(folder));
}

void MainWindow::select_output_folder() {
    // An empty output field means the watch folder's "Organized": the dialog starts there.
    const QString folder = dialogs_.get_existing_directory(
        this, tr("Select Output Folder"), dialog_start_folder(dashboard_->output_folder(), dashboard_->watch_folder()));
    if (folder.isEmpty()) {
        return;
    }
    // Sets the first folder's output only; each further folder has its own, set through the list's
    // edit_requested handler.
    dashboard_->set_output_folder(folder);
    log_activity(tr("📁 Selected output folder: %1").arg(folder));
}

// Offers the dialog the present backup folder first. The second choice is the output folder or,
// when that field is empty, the watch folder: with no output folder and "/data/Inbox" being
// watched, it is "/data/Inbox".
void MainWindow::select_backup_folder() {
    const QString folder = dialogs_.get_existing_directory(
        this, tr("Select Backup Folder"),
        dialog_start_folder(current_settings().backup_folder, dashboard_->output_folder().isEmpty()
                                                                  ? dashboard_->watch_folder()
                                                                  : dashboard_->output_folder()));
    if (folder.isEmpty()) {
        return;
    }
    settings_tab_->set_backup_folder(folder);
    log_activity(tr("📁 Selected backup folder: %1").arg(folder));
}

void MainWindow::open_folder_in_explorer(const QString& folder_path) {
    // The opener is a temporary that lasts for this one statement. It gets the window's dialog
    // service and the window itself.
    FolderOpener(dialogs_, this).open(folder_path);
}

} // namespace ordivane::ui
