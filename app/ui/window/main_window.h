// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The application's one top-level window. It owns the long-lived engine objects every run
// shares (store, content analyzer, rules engine), holds the state of the current run and
// presents the five tabs. Its source is split by concern:
//   main_window.cpp          construction order, init_ui, header, status bar, activity feed,
//                            folder pickers, opening folders in the file manager
//   main_window_tabs.cpp     the create_*_tab builders
//   main_window_rules.cpp    the Rules tab's operations
//   main_window_run.cpp      start / stop, the workers' signal handlers, closeEvent
//   main_window_settings.cpp settings file and maintenance commands
//   main_window_stats.cpp    refresh timers and the statistics displays
//   main_window_updates.cpp  update checks and the About box
//   main_window_history.cpp  the history dialog
//   main_window_tray.cpp     the tray integration

#include "app/core/organizer/config.h"
#include "app/ui/window/thread_keeper.h"
#include "app/ui/workers/update_check_thread.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTimer;
class QWidget;

namespace ordivane {
class ContentAnalyzer;
class Database;
class FolderMonitor;
class RulesEngine;
class VovaDiverizuz;
struct UpdateInfo;
} // namespace ordivane

namespace ordivane::ui {

class BatchOrganizerThread;
class DialogService;
class OrganizerThread;
class SystemTrayManager;
class TrayPlatform;

// What the window takes from its surroundings. Tests replace the parts that reach the desktop
// or the network; the application passes the defaults.
struct WindowEnvironment {
    TrayPlatform* tray_platform = nullptr;     // nullptr: the desktop's own tray
    UpdateCheckerFactory make_update_checker;  // empty: the release service of the version record
    QString program_root;                      // the folder holding "app"; empty: the executable's folder
};

// The release notes as the update dialog shows them: at most 300 characters, then "...".
QString shortened_release_notes(const QString& notes);

class MainWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    // Builds the store at its default location, the content analyzer and the rules engine (in
    // that order), then the window. Throws when the store cannot be created: the application
    // cannot start without it. Every message box and file dialog goes through `dialogs`.
    explicit MainWindow(DialogService& dialogs, WindowEnvironment environment = {}, QWidget* parent = nullptr);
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
    // Shows `folder_path` in the system's file manager, or says why it cannot.
    void open_folder_in_explorer(const QString& folder_path);

    // Rules tab.
    void update_rules_summary();
    void manage_rules();
    void test_rules();

    // Run control.
    void start_monitoring();
    void start_continuous_mode();
    void start_batch_mode();
    void stop_monitoring();
    void on_file_processed(const QString& filename, bool success, const QString& message, const QString& category,
                           qint64 size);
    void on_batch_progress(int current, int total);
    // `skipped`: the files the batch left in place, as the summary's extra line; empty: none.
    void on_batch_complete(int total, int success, int failed, const QString& skipped = QString());
    // The watch folder went away during a continuous run: the run ends, with word in the feed
    // and the tray.
    void on_watch_folder_lost(const QString& reason);

    // Settings file and maintenance commands.
    void save_config();
    void load_config();
    void reset_config();
    void export_logs();
    void optimize_database();
    void clear_old_data();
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

    // Update checks and About.
    void check_for_updates_background();
    void check_for_updates_manual();
    void on_update_found(const UpdateInfo& info);
    void on_no_update_available();
    void show_about();

    // The five main tabs, for the tray menu.
    QTabWidget* tab_widget() const { return tabs; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Run control helpers.
    bool run_active() const;
    void release_failed_start(bool session_opened);
    void cleanup_on_close();
    void init_ui();
    QWidget* create_header();
    void create_dashboard_tab();
    QWidget* create_folder_group();
    QWidget* create_mode_group();
    QWidget* create_quick_options_group();
    QWidget* create_status_group();
    QWidget* create_activity_group();
    void create_settings_tab();
    void create_analytics_tab();
    // The Analytics tab's "📋 Tables" sub-tab: `stats_table` and `category_table`.
    QWidget* create_stats_table_widget();
    void create_rules_tab();
    void create_logs_tab();
    void create_status_bar();
    void keep_update_thread(UpdateCheckThread* thread);
    QString database_size_text() const;

    DialogService& dialogs;
    WindowEnvironment environment;
    std::unique_ptr<TrayPlatform> own_tray_platform;

    // Long-lived engine objects, built once in the constructor and never replaced.
    std::unique_ptr<Database> database;
    std::unique_ptr<ContentAnalyzer> content_analyzer;
    std::unique_ptr<RulesEngine> rules_engine;

    // Run members, absent until a run sets them.
    std::optional<AppConfig> config;
    std::shared_ptr<VovaDiverizuz> organizer;
    // Every worker thread of the runs, from its start until it has ended. Declared before
    // `monitor` so that it goes after it: the monitor's callback calls into the continuous
    // worker until the watch has stopped.
    ThreadKeeper workers;
    std::shared_ptr<FolderMonitor> monitor;
    QPointer<OrganizerThread> organizer_thread;
    QPointer<BatchOrganizerThread> batch_thread;
    QPointer<UpdateCheckThread> update_thread;
    QPointer<SystemTrayManager> tray_manager;
    std::optional<qint64> current_session_id;
    // Start's boxes and the batch summary run event loops of their own, in which the tray can
    // still ask for Start; a second run begun in there would pull the first one's worker away.
    bool run_question_open = false;

    // Refresh timers, created by setup_timers.
    QTimer* stats_timer = nullptr;
    QTimer* analytics_timer = nullptr;

    // Widgets other parts of the window read or write. Each carries its name as object name
    // (the Start and Stop buttons carry "startButton" and "stopButton", which the theme colours).
    QTabWidget* tabs = nullptr;
    QLabel* quick_stats = nullptr;
    QLineEdit* folder_input = nullptr;
    QLineEdit* output_input = nullptr;
    QButtonGroup* mode_button_group = nullptr;
    QRadioButton* continuous_mode = nullptr;
    QRadioButton* batch_mode = nullptr;
    QCheckBox* duplicate_check = nullptr;
    QCheckBox* ai_check = nullptr;
    QCheckBox* auto_organize_check = nullptr;
    QCheckBox* notification_check = nullptr;
    QLabel* status_label = nullptr;
    QLabel* stats_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    QPushButton* start_btn = nullptr;
    QPushButton* stop_btn = nullptr;
    QListWidget* activity_list = nullptr;
    QSpinBox* max_size_spin = nullptr;
    QSpinBox* interval_spin = nullptr;
    QLineEdit* filter_input = nullptr;
    QCheckBox* recursive_check = nullptr;
    QCheckBox* backup_check = nullptr;
    QCheckBox* log_detail_check = nullptr;
    QCheckBox* content_analysis_check = nullptr;
    QCheckBox* rules_engine_check = nullptr;
    QCheckBox* visual_analytics_check = nullptr;
    QLabel* db_size_label = nullptr;
    QTableWidget* stats_table = nullptr;
    QTableWidget* category_table = nullptr;
    QListWidget* rules_summary = nullptr;
    QTextEdit* log_text = nullptr;
    QLabel* status_message = nullptr;
};

} // namespace ordivane::ui
