// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The application's one top-level window: a thin composition of the five tabs, the run
// controller and the tray. It owns the long-lived engine objects every run shares (store,
// content analyzer, rules engine) and the operations the tabs' buttons and the tray trigger.
// Its source is split by concern:
//   main_window.cpp          construction order, init_ui, header, status bar, activity feed,
//                            folder pickers, opening folders in the file manager
//   main_window_rules.cpp    the Rules tab's operations
//   main_window_run.cpp      start / stop through the run controller, its results, closeEvent
//   main_window_settings.cpp the settings record, the settings file and maintenance commands
//   main_window_stats.cpp    refresh timers, the Analytics tab and the statistics displays
//   main_window_updates.cpp  update checks and the About box
//   main_window_history.cpp  the history dialog
//   main_window_tray.cpp     the tray integration
// The tabs' own widgets live in dashboard_tab, settings_tab, rules_tab and logs_tab.

#include "app/core/organizer/file_outcome.h"
#include "app/ui/window/thread_keeper.h"
#include "app/ui/workers/update_check_thread.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QCloseEvent;
class QMargins;
class QMoveEvent;
class QShowEvent;
class QResizeEvent;
class QLabel;
class QTabWidget;
class QTableWidget;
class QTimer;
class QWidget;

namespace ordivane {
class ContentAnalyzer;
struct BatchSelection;
class Database;
class RulesEngine;
struct Settings;
class StoreService;
struct StoreReplacement;
struct UpdateInfo;
} // namespace ordivane

namespace ordivane::ui {

class BatchPreviewDialog;
struct BatchListing;
class DashboardTab;
class DesktopNotifier;
class FileNotices;
class DialogService;
class LogsTab;
class RulesTab;
class RunController;
class SettingsBinder;
class SettingsTab;
class StatisticsTables;
class StoreReads;
class SystemTrayManager;
class TrayPlatform;
class VisualAnalytics;

// What the window takes from its surroundings. Tests replace the parts that reach the desktop
// or the network; the application passes the defaults.
struct WindowEnvironment {
    TrayPlatform* tray_platform = nullptr;    // nullptr: the desktop's own tray
    UpdateCheckerFactory make_update_checker; // empty: the release service of the version record
    QString program_root;                     // the folder holding "app"; empty: the executable's folder
    // The kind of file system of a watch folder the kernel's notifier cannot see into ("NFS");
    // empty: the platform's answer.
    std::function<std::optional<QString>(const QString& folder)> unwatchable_file_system;
    // Called on the listing thread once a batch's run is prepared, before its files are listed;
    // empty: nothing. Tests hold
    // a listing there to see what the window does meanwhile.
    std::function<void()> before_batch_listing;
};

// The release notes as the update dialog shows them: at most 300 characters, then "...".
QString shortened_release_notes(const QString& notes);
// Markdown release notes as the rich text the update dialog shows; HTML in them stays text.
QString release_notes_html(const QString& markdown);

class MainWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    // Builds the store at its default location, the content analyzer and the rules engine (in
    // that order), then the window. Throws when the store cannot be created: the application
    // cannot start without it. Every message box and file dialog goes through `dialogs`.
    explicit MainWindow(DialogService& dialogs_, WindowEnvironment environment_ = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Main tab indices; the tray menu switches tabs by them.
    static constexpr int DASHBOARD_TAB = 0;
    static constexpr int SETTINGS_TAB = 1;
    static constexpr int ANALYTICS_TAB = 2;
    static constexpr int RULES_TAB = 3;
    static constexpr int LOGS_TAB = 4;

    // The feed line "[HH:MM:SS] message" on top of the Dashboard's feed (at most 100 lines)
    // and at the end of the Logs tab's view. GUI thread only.
    void log_activity(const QString& message);

    void select_folder();
    void select_output_folder();
    void select_backup_folder();
    // Shows `folder_path` in the system's file manager, or says why it cannot.
    void open_folder_in_explorer(const QString& folder_path);

    // Rules tab.
    void update_rules_summary();
    void manage_rules();
    // Asks for a file and plans it off the GUI thread as the next run would; the answer box
    // follows when the plan is made.
    void test_rules();
    // The answer box of a rules test.
    void show_rules_test(const FileOutcome& plan);

    // Run control.
    void start_monitoring();
    void start_continuous_mode();
    // A batch's Start: its files are listed in the background while the window shows that it is
    // preparing (Stop works meanwhile); then the preview or the confirmation, then the batch.
    void list_batch(const Settings& settings);
    void on_batch_listed(const BatchListing& listing);
    void on_batch_listing_failed(const QString& message, bool refused);
    // The window as it was before the listing began.
    void end_preparing();
    // The confirmation without preview, counting what will move: the files to organize, or
    // nothing when there is nothing to move or the user said No.
    std::optional<QStringList> confirm_batch(const BatchListing& listing);
    void stop_monitoring();
    void on_file_processed(const FileOutcome& outcome);
    void on_batch_progress(int current, int total);
    // `skipped`: the files the batch left in place, as the summary's extra line; empty: none.
    void on_batch_complete(int total, int success, int failed, const QString& skipped = QString());
    // The watch folder went away during a continuous run: the run ends, with word in the feed
    // and the tray.
    void on_watch_folder_lost(const QString& folder, const QString& reason, bool others_go_on);
    // A file the file types filter left where it is, or a batch file a writer kept changing.
    void on_file_skipped(const FileOutcome& outcome);
    // Auto-organize off: where a new file would go and why.
    void on_file_previewed(const FileOutcome& outcome);

    // Settings file and maintenance commands.
    void save_config();
    void load_config();
    void reset_config();
    void export_logs();
    // Both ask first, then do the work off the GUI thread and say how it went when it is done.
    void optimize_database();
    void clear_old_data();
    // Whether an answer of the store (the analytics' figures, upkeep) is still on its way.
    bool store_work_pending() const;
    // Whether a batch's Start is still listing its files (its question or preview comes next).
    bool batch_preparing() const;
    void open_watch_folder_location();
    void open_output_folder_location();
    void exit_application();

    // Statistics displays.
    void setup_timers();
    void update_stats();
    void update_analytics();

    // History dialog.
    void show_history();
    void on_file_restored(const QString& filename, const QString& message);
    void on_file_put_back(const QString& path);

    // Tray.
    void setup_system_tray();
    void show_from_tray();
    // The first showing: a login start (`login_start`) stays in the tray when the tray icon is
    // there; otherwise, and whenever there is no tray to reach the window from, it is shown.
    void show_at_start(bool login_start);
    // Shows the window on top, also when it was minimized or hidden in the tray.
    void bring_to_front();
    // One notification, if the Dashboard's Desktop Notifications switch is on: to the desktop's
    // notification service when it is there, else (or when it refuses it) as the tray's balloon.
    void notify(const QString& title, const QString& message, bool warning = false);

    // Update checks and About.
    void check_for_updates_background();
    void check_for_updates_manual();
    void on_update_found(const UpdateInfo& info);
    void on_no_update_available();
    void show_about();

    // The five main tabs, for the tray menu.
    QTabWidget* tab_widget() const { return tabs_; }

    // The values the Dashboard and the Settings tab show, and showing a record there.
    Settings current_settings() const;
    // The running watch's first folder by name, and how many more it watches.
    QString watched_names() const;
    void show_settings(const Settings& settings);
    // Gives the switches that act at once their effect: charts, the log file's detail and
    // auto-organize of a run under way.
    void apply_live_settings();
    // Writes the settings file now if a change is waiting to be written (the changes of the
    // controls, the window's frame and tab are written a moment after they happen).
    void flush_settings();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the header's quick line says.
    enum class HeaderLine { startup, counters, watching, batch_running, batch_done, stopped };
    void update_header(HeaderLine line, qint64 files = 0);

    void init_ui();
    QWidget* create_header();
    void create_dashboard_tab();
    void create_settings_tab();
    void create_analytics_tab();
    // The Analytics tab's "📋 Tables" sub-tab: `stats_table` and `category_table`.
    QWidget* create_stats_table_widget();
    void create_rules_tab();
    void create_logs_tab();
    void create_status_bar();
    // Builds or drops the "📊 Visual Charts" sub-tab.
    void apply_visual_analytics(bool on);
    void connect_run_controller();
    // Start's questions about the watch folder: a file in its place is refused, a missing one is
    // made once the user agrees, the home, root or a system folder is watched only when the user
    // confirms it. False: Start goes no further.
    bool watch_folder_accepted(const QString& folder);
    // While a run is active, the controls of the settings it read at its Start are disabled:
    // a change there would not reach it.
    void lock_start_settings(bool locked);
    // The batch's plan for the user to tick through: the files chosen, or nothing when the user
    // cancelled or there was nothing to plan. Touches no file, folder or row.
    void report_skipped(const BatchSelection& selection, double quiet_seconds);
    std::optional<QStringList> preview_batch(const QStringList& files);
    // Starts the prepared batch on `files` and shows it running.
    void begin_batch(const QStringList& files);
    // Registers or removes the login start and shows the state it ended in.
    void set_login_start(bool enabled);
    void keep_update_thread(UpdateCheckThread* thread);
    void cleanup_on_close();
    QString database_size_text() const;
    // The box and the feed line that say the store was found damaged and set aside.
    void tell_store_replaced(const StoreReplacement& info);
    // Sets aside the store the background check found damaged, once nothing records into it.
    void set_damaged_store_aside();
    // Every change of a control (and of the window's frame or tab) is written to the settings
    // file: once the events of the moment are handled, so a burst of changes is one write.
    void settings_changed();
    void save_settings_now();
    // The saved frame and tab, with the frame kept within the screen's available area.
    void restore_window_state(const Settings& settings);
    // The start-up notification, once the saved switch is on screen.
    void announce_start();
    // Moves and shrinks the window so that it and its frame (`frame_margins` around it) lie in
    // the screen's available area, never below the minimum size.
    void fit_to_screen(const QMargins& frame_margins);
    // Set when the first frame was only estimated: the first showing measures the real one.
    bool fit_after_show_ = false;
    QRect fitted_; // the frame fit_to_screen gave

    DialogService& dialogs_;
    WindowEnvironment environment_;
    std::unique_ptr<TrayPlatform> own_tray_platform_;

    // Long-lived engine objects, built once in the constructor and never replaced.
    std::unique_ptr<Database> database_;
    // The figures and upkeep the window asks of the store, and the one thread all of it runs on
    // (it goes first: its destructor waits for the piece in hand, which uses the store).
    std::unique_ptr<StoreService> store_service_;
    std::unique_ptr<StoreReads> store_reads_;
    bool store_upkeep_running_ = false;
    // What the background check found wrong with the store, until it is set aside.
    std::optional<QString> store_damage_;
    int rules_tests_running_ = 0;
    std::unique_ptr<ContentAnalyzer> content_analyzer_;
    std::unique_ptr<RulesEngine> rules_engine_;

    // The run lifecycle. Declared after the engine objects so that it goes before them: its
    // workers use them until they have ended.
    std::unique_ptr<RunController> run_;
    // The update check threads, from their start until they have ended.
    ThreadKeeper update_threads_;
    QPointer<UpdateCheckThread> update_thread_;
    QPointer<SystemTrayManager> tray_manager_;
    DesktopNotifier* desktop_notifier_ = nullptr;
    FileNotices* file_notices_ = nullptr;
    // The batch preview while it is open; closing the window ends its planning first.
    QPointer<BatchPreviewDialog> preview_dialog_;
    // Start's boxes and the batch summary run event loops of their own, in which the tray can
    // still ask for Start; a second run begun in there would pull the first one's worker away.
    bool run_question_open_ = false;
    // Set once the close flow's clean-up has begun: its waits keep the event loop running, in
    // which neither a run nor an update check may start any more.
    bool closing_ = false;
    // Set by Exit for the close it starts: no question about the tray, only about running work.
    bool exit_requested_ = false;
    // What the current batch left in place, for its summary: the words ("symbolic link") and
    // how many, in the order first met.
    QList<std::pair<QString, int>> batch_left_;
    // The settings a batch's Start read, from its listing to its batch; and the status line
    // before the listing, shown again when no batch follows.
    std::unique_ptr<Settings> batch_start_settings_;
    QString status_before_listing_;
    void count_left(const QString& words, int n);

    // The controls bound to the settings record, and what of the record no control shows.
    std::unique_ptr<SettingsBinder> settings_binder_;
    std::unique_ptr<Settings> unbound_settings_;
    QTimer* settings_save_timer_ = nullptr;
    // Off while the saved settings are being put on screen at start-up.
    bool saving_settings_ = false;

    // Refresh timers, created by setup_timers.
    QTimer* stats_timer_ = nullptr;
    QTimer* analytics_timer_ = nullptr;

    // The tabs and the few widgets outside them. Each widget carries its name as object name.
    QTabWidget* tabs_ = nullptr;
    DashboardTab* dashboard_ = nullptr;
    SettingsTab* settings_tab_ = nullptr;
    RulesTab* rules_tab_ = nullptr;
    LogsTab* logs_tab_ = nullptr;
    QLabel* quick_stats_ = nullptr;
    StatisticsTables* statistics_tables_ = nullptr;
    QTabWidget* analytics_tabs_ = nullptr;
    QPointer<VisualAnalytics> visual_charts_;
    QLabel* status_message_ = nullptr;
};

} // namespace ordivane::ui
