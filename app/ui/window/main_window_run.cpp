// SPDX-License-Identifier: LicenseRef-Proprietary
// Run control: continuous and batch runs, the workers' results and the close flow.
//
// Worker threads are kept by `workers` from their start until they have ended. A wait that
// times out (at Stop or at close) never ends a thread by force: the worker is retired, finishes
// the file in hand and is deleted when it has ended; the window's destruction waits for it.

#include "app/ui/window/main_window.h"

#include "app/core/database/database.h"
#include "app/core/common/file_suffix.h"
#include "app/core/common/human_size.h"
#include "app/core/common/logger.h"
#include "app/core/organizer/organizer.h"
#include "app/core/platform/native_path.h"
#include "app/core/watcher/watcher.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/tray/system_tray.h"
#include "app/ui/workers/workers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>

namespace ordivane::ui {

namespace {

namespace fs = std::filesystem;

constexpr int STOP_WAIT_MS = 2000;
constexpr int CLOSE_WAIT_MS = 3000;
constexpr int CLOSE_EXTRA_WAIT_MS = 1000;
constexpr int UPDATE_WAIT_MS = 2000;

fs::path native_path(const QString& path) {
    return platform::native_path(path);
}

QString from_native(const fs::path& path) {
    return platform::from_native_path(path);
}

// True when every component of `folder` starts `path`: "/w/Organized/x" lies within
// "/w/Organized", "/w/Organized notes.txt" does not.
bool lies_within(const fs::path& path, const fs::path& folder) {
    auto component = path.begin();
    for (const fs::path& part : folder) {
        if (component == path.end() || *component != part) {
            return false;
        }
        ++component;
    }
    return true;
}

// The files a batch run organizes: the regular files at the top of the watch folder (links to
// regular files too), in the order the directory lists them, without the entries named
// "Organized" or "Duplicates" and without anything inside the output or duplicates folders.
QStringList batch_candidates(const AppConfig& config) {
    const fs::path output = native_path(config.organized_folder);
    const fs::path duplicates = native_path(config.duplicate_folder);
    QStringList files;
    for (const fs::directory_entry& entry : fs::directory_iterator(native_path(config.watch_folder))) {
        std::error_code error;
        if (!entry.is_regular_file(error) || error) {
            continue;
        }
        const QString name = from_native(entry.path().filename());
        if (name == QStringLiteral("Organized") || name == QStringLiteral("Duplicates")) {
            continue;
        }
        // The watch folder is normalized and the name is a plain entry name, so the path is in
        // normalized form; the entry itself is not followed (a link is judged where it lies).
        if (lies_within(entry.path(), output) || lies_within(entry.path(), duplicates)) {
            continue;
        }
        files.append(from_native(entry.path()));
    }
    return files;
}

void create_folder(const QString& path) {
    fs::create_directories(native_path(path));
}

QString last_component(const QString& path) {
    return from_native(native_path(path).filename());
}

// At Stop: up to 2000 ms; a worker still busy after that is retired. One that ended gets what it
// already sent delivered first.
template <typename Worker> void stop_worker(QPointer<Worker>& member, ThreadKeeper& keeper, const char* warning) {
    if (!member) {
        return;
    }
    Worker* worker = member.data();
    member.clear();
    worker->stop();
    if (worker->wait(QDeadlineTimer(STOP_WAIT_MS))) {
        QCoreApplication::sendPostedEvents(worker, QEvent::MetaCall);
        keeper.release(worker);
    } else {
        app_logger().warn(warning);
        keeper.retire(worker);
    }
}

// At close: up to 3000 ms, then up to 1000 ms more; a worker still busy after that is retired.
template <typename Worker>
void stop_worker_for_close(QPointer<Worker>& member, ThreadKeeper& keeper, const char* stopping, const char* warning) {
    if (!member) {
        return;
    }
    app_logger().info(stopping);
    Worker* worker = member.data();
    member.clear();
    worker->stop();
    if (!worker->wait(QDeadlineTimer(CLOSE_WAIT_MS))) {
        app_logger().warn(warning);
        worker->wait(QDeadlineTimer(CLOSE_EXTRA_WAIT_MS));
    }
    if (worker->isRunning()) {
        keeper.retire(worker);
    } else {
        keeper.release(worker);
    }
}

} // namespace

bool MainWindow::run_active() const {
    return (monitor && monitor->is_running()) || (batch_thread && batch_thread->isRunning());
}

void MainWindow::start_monitoring() {
    if (folder_input->text().isEmpty()) {
        dialogs.warning(this, QStringLiteral("Warning"), QStringLiteral("Please select a folder to monitor first!"));
        return;
    }
    if (run_active()) {
        // The button is disabled during a run; a request from elsewhere must not start a second one.
        app_logger().info("Start ignored: a run is already active");
        return;
    }
    if (run_question_open) {
        app_logger().info("Start ignored: a run is being started or completed");
        return;
    }
    const QScopedValueRollback asking(run_question_open, true);

    bool session_opened = false;
    try {
        const QString watch_folder = folder_input->text();
        const QString output_folder = output_input->text().isEmpty()
                                          ? QDir(watch_folder).filePath(QStringLiteral("Organized"))
                                          : output_input->text();
        config = AppConfig({.watch_folder = watch_folder,
                            .organized_folder = output_folder,
                            .duplicate_folder = QDir(watch_folder).filePath(QStringLiteral("Duplicates")),
                            .enable_duplicates = duplicate_check->isChecked(),
                            .ai_classification = ai_check->isChecked(),
                            .max_file_size_mb = max_size_spin->value(),
                            .scan_interval_sec = interval_spin->value()});

        create_folder(config->watch_folder);
        create_folder(config->organized_folder);
        create_folder(config->duplicate_folder);

        nlohmann::ordered_json snapshot;
        snapshot["watch_folder"] = config->watch_folder.toStdString();
        snapshot["organized_folder"] = config->organized_folder.toStdString();
        snapshot["duplicate_folder"] = config->duplicate_folder.toStdString();
        snapshot["enable_duplicates"] = config->enable_duplicates;
        snapshot["ai_classification"] = config->ai_classification;
        snapshot["max_file_size_mb"] = config->max_file_size_mb;
        database->save_config(snapshot, QStringLiteral("Session started"));

        organizer =
            std::make_shared<VovaDiverizuz>(*config, database.get(), content_analyzer.get(), rules_engine.get());

        const bool batch = batch_mode->isChecked();
        const qint64 session_id =
            database->start_session(batch ? QStringLiteral("batch") : QStringLiteral("continuous"), watch_folder);
        // The store answers -1 when it could not open the session; the run goes on without one.
        current_session_id = session_id >= 0 ? std::optional<qint64>(session_id) : std::nullopt;
        session_opened = current_session_id.has_value();

        if (batch) {
            start_batch_mode();
        } else {
            start_continuous_mode();
        }
    } catch (const std::exception& e) {
        release_failed_start(session_opened);
        dialogs.critical(this, QStringLiteral("Error"),
                         QStringLiteral("Failed to start:\n%1").arg(QString::fromUtf8(e.what())));
        log_error_with_trace(std::string("Error starting: ") + e.what(), e);
    }
}

// What a Start that failed part-way leaves behind: the folders and the snapshot stay, the
// worker and the watch are dropped and a session it opened is ended, so the next Start begins
// from Idle.
void MainWindow::release_failed_start(bool session_opened) {
    if (monitor) {
        monitor->stop();
        monitor.reset();
    }
    if (organizer_thread) {
        OrganizerThread* worker = organizer_thread.data();
        organizer_thread.clear();
        worker->stop();
        if (worker->wait(QDeadlineTimer(STOP_WAIT_MS))) {
            workers.release(worker);
        } else {
            workers.retire(worker);
        }
    }
    if (session_opened && current_session_id && organizer) {
        database->end_session(*current_session_id, organizer->get_stats().processed);
        current_session_id.reset();
    }
}

void MainWindow::start_continuous_mode() {
    auto* worker = new OrganizerThread(organizer, this);
    workers.keep(worker, [worker] { worker->stop(); });
    organizer_thread = worker;
    // The worker is the receiver so that Stop can deliver what it already sent, and nothing else.
    connect(
        worker, &OrganizerThread::file_processed, worker,
        [this](const QString& filename, bool success, const QString& message, const QString& category, qint64 size) {
            on_file_processed(filename, success, message, category, size);
        },
        Qt::QueuedConnection);
    worker->start();

    monitor = std::make_shared<FolderMonitor>(config->watch_folder,
                                              [worker](const QString& path) { worker->process_file(path); });
    monitor->start();

    status_label->setText(QStringLiteral("🟢 Status: Monitoring (Continuous)"));
    status_message->setText(QStringLiteral("Watching for new files..."));
    start_btn->setEnabled(false);
    stop_btn->setEnabled(true);

    log_activity(QStringLiteral("✅ Continuous monitoring started"));
    const QString name = last_component(config->watch_folder);
    quick_stats->setText(QStringLiteral("Active: Yes | Mode: Continuous | Watching: %1").arg(name));

    if (tray_manager) {
        tray_manager->update_monitoring_state(true);
        tray_manager->show_notification(QStringLiteral("Monitoring Started"), QStringLiteral("Watching: %1").arg(name));
    }
}

void MainWindow::start_batch_mode() {
    const QStringList files = batch_candidates(*config);
    const int n = static_cast<int>(files.size());
    if (n == 0) {
        dialogs.information(this, QStringLiteral("No Files Found"),
                            QStringLiteral("No files found to organize in the selected folder."));
        return;
    }
    const QString question = QStringLiteral("Found %1 files to organize.\n\n"
                                            "The system will:\n"
                                            "• Organize all files once\n"
                                            "• Show progress in real-time\n"
                                            "• Notify you when complete\n"
                                            "• Stop automatically\n\n"
                                            "Continue?")
                                 .arg(n);
    if (!dialogs.ask_yes_no(this, QStringLiteral("Confirm Batch Organization"), question)) {
        return;
    }

    // The previous batch has completed; its worker has ended.
    if (batch_thread) {
        BatchOrganizerThread* previous = batch_thread.data();
        batch_thread.clear();
        if (previous->isRunning()) {
            workers.retire(previous);
        } else {
            workers.release(previous);
        }
    }

    auto* worker = new BatchOrganizerThread(organizer, files, this);
    workers.keep(worker, [worker] { worker->stop(); });
    batch_thread = worker;
    connect(
        worker, &BatchOrganizerThread::file_processed, worker,
        [this](const QString& filename, bool success, const QString& message, const QString& category, qint64 size) {
            on_file_processed(filename, success, message, category, size);
        },
        Qt::QueuedConnection);
    // Progress and the summary belong to the current batch only: after Stop they are dropped.
    connect(
        worker, &BatchOrganizerThread::progress_update, worker,
        [this, worker](int current, int total) {
            if (batch_thread == worker) {
                on_batch_progress(current, total);
            }
        },
        Qt::QueuedConnection);
    connect(
        worker, &BatchOrganizerThread::batch_complete, worker,
        [this, worker](int total, int success, int failed) {
            if (batch_thread == worker) {
                on_batch_complete(total, success, failed);
            }
        },
        Qt::QueuedConnection);
    worker->start();

    progress_bar->setMaximum(n);
    progress_bar->setValue(0);
    progress_bar->setVisible(true);
    status_label->setText(QStringLiteral("🟡 Status: Processing Batch..."));
    status_message->setText(QStringLiteral("Organizing %1 files...").arg(n));
    start_btn->setEnabled(false);
    stop_btn->setEnabled(true);

    log_activity(QStringLiteral("📦 Batch organization started (%1 files)").arg(n));
    quick_stats->setText(QStringLiteral("Active: Yes | Mode: Batch | Processing: %1 files").arg(n));

    if (tray_manager) {
        tray_manager->update_monitoring_state(true);
        tray_manager->show_notification(QStringLiteral("Batch Started"),
                                        QStringLiteral("Processing %1 files...").arg(n));
    }
}

void MainWindow::on_batch_progress(int current, int total) {
    const double percent = total > 0 ? static_cast<double>(current) / total * 100.0 : 0.0;
    // The text first: whoever watches the bar's value sees the matching text.
    status_message->setText(
        QStringLiteral("Processing: %1/%2 files (%3%)...").arg(current).arg(total).arg(percent, 0, 'f', 1));
    progress_bar->setValue(current);
}

void MainWindow::on_batch_complete(int total, int success, int failed) {
    progress_bar->setVisible(false);
    status_label->setText(QStringLiteral("Status: Batch Complete!"));
    status_message->setText(QStringLiteral("Ready"));
    start_btn->setEnabled(true);
    stop_btn->setEnabled(false);

    log_activity(QStringLiteral("Batch organization completed! Total: %1 | Success: %2 | Failed: %3")
                     .arg(total)
                     .arg(success)
                     .arg(failed));

    if (tray_manager) {
        tray_manager->update_monitoring_state(false);
        tray_manager->show_batch_complete(total, success, failed);
    }

    const double rate = total > 0 ? static_cast<double>(success) / total * 100.0 : 0.0;
    const QString open_output = QStringLiteral("Open Output Folder");
    MessageBoxSpec box{QMessageBox::Information, QStringLiteral("Batch Complete"),
                       QStringLiteral("Batch Organization Complete!\n\n"
                                      "Summary:\n"
                                      "  Total Files: %1\n"
                                      "  Successfully Organized: %2\n"
                                      "  Failed: %3\n"
                                      "  Success Rate: %4%\n\n"
                                      "All files have been organized and the operation has stopped automatically.")
                           .arg(total)
                           .arg(success)
                           .arg(failed)
                           .arg(rate, 0, 'f', 1)};
    box.buttons = QMessageBox::Ok;
    box.custom_buttons = {{open_output, QMessageBox::ActionRole}};
    const QScopedValueRollback asking(run_question_open, true);
    if (dialogs.show_message(this, box).custom_button == open_output && config) {
        open_folder_in_explorer(config->organized_folder);
    }

    quick_stats->setText(QStringLiteral("Active: No | Last: Batch completed"));
}

void MainWindow::on_file_processed(const QString& filename, bool success, const QString& message,
                                   const QString& category, qint64 size) {
    const QString icon = success ? QStringLiteral("✅") : QStringLiteral("❌");
    const QString line = size > 0 ? QStringLiteral("%1 %2 (%3) → %4").arg(icon, filename, human_size(size), message)
                                  : QStringLiteral("%1 %2 → %3").arg(icon, filename, message);
    log_activity(line);

    if (continuous_mode->isChecked() && notification_check->isChecked() && tray_manager) {
        tray_manager->show_file_processed(filename, success, category);
    }
}

void MainWindow::stop_monitoring() {
    if (monitor) {
        monitor->stop();
        monitor.reset();
    }

    // Each worker that has ended gets what it already sent delivered here, so the feed shows
    // every file it finished before "Monitoring stopped".
    stop_worker(organizer_thread, workers, "Organizer thread didn't stop gracefully");
    stop_worker(batch_thread, workers, "Batch thread didn't stop gracefully");

    if (current_session_id && organizer) {
        database->end_session(*current_session_id, organizer->get_stats().processed);
        current_session_id.reset();
    }

    status_label->setText(QStringLiteral("🔴 Status: Stopped"));
    status_message->setText(QStringLiteral("Ready"));
    start_btn->setEnabled(true);
    stop_btn->setEnabled(false);
    progress_bar->setVisible(false);

    log_activity(QStringLiteral("⏸️ Monitoring stopped"));
    quick_stats->setText(QStringLiteral("Active: No"));

    if (tray_manager) {
        tray_manager->update_monitoring_state(false);
        tray_manager->show_notification(QStringLiteral("Monitoring Stopped"),
                                        QStringLiteral("File organizer is now idle"));
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    const bool active = run_active();
    const bool tray = !tray_manager.isNull();

    if (active && tray) {
        const QString minimize = QStringLiteral("Minimize to Tray");
        const QString stop_and_exit = QStringLiteral("Stop & Exit");
        MessageBoxSpec box{QMessageBox::Question, QStringLiteral("Monitoring Active"),
                           QStringLiteral("File monitoring is currently active.\n\nWhat would you like to do?")};
        box.buttons = QMessageBox::NoButton;
        box.custom_buttons = {{minimize, QMessageBox::AcceptRole},
                              {stop_and_exit, QMessageBox::DestructiveRole},
                              {QStringLiteral("Cancel"), QMessageBox::RejectRole}};
        const QString choice = dialogs.show_message(this, box).custom_button;
        if (choice == minimize) {
            event->ignore();
            hide();
            if (tray_manager) {
                tray_manager->show_notification(QStringLiteral("Running in Background"),
                                                QStringLiteral("Ordivane is still monitoring files"));
            }
            return;
        }
        if (choice != stop_and_exit) { // Cancel, or the box was closed
            event->ignore();
            return;
        }
    } else if (active) {
        if (!dialogs.ask_yes_no(this, QStringLiteral("Monitoring Active"),
                                QStringLiteral("Stop monitoring and exit?"))) {
            event->ignore();
            return;
        }
    } else if (tray) {
        MessageBoxSpec box{QMessageBox::Question, QStringLiteral("Minimize to Tray?"),
                           QStringLiteral("Would you like to minimize to system tray instead of closing?")};
        box.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        box.default_button = QMessageBox::Yes;
        const QMessageBox::StandardButton answer = dialogs.show_message(this, box).button;
        if (answer == QMessageBox::Yes) {
            event->ignore();
            hide();
            if (tray_manager) {
                tray_manager->show_notification(QStringLiteral("Minimized to Tray"),
                                                QStringLiteral("Click tray icon to restore window"));
            }
            return;
        }
        if (answer != QMessageBox::No) { // Cancel, or the box was closed
            event->ignore();
            return;
        }
    }

    cleanup_on_close();
    event->accept();
}

void MainWindow::cleanup_on_close() {
    app_logger().info("Starting application cleanup...");
    if (stats_timer) {
        stats_timer->stop();
    }
    if (analytics_timer) {
        analytics_timer->stop();
    }

    if (monitor) {
        app_logger().info("Stopping folder monitor...");
        monitor->stop();
        monitor.reset();
    }

    stop_worker_for_close(organizer_thread, workers, "Stopping organizer thread...",
                          "Organizer thread didn't stop, terminating...");
    stop_worker_for_close(batch_thread, workers, "Stopping batch thread...",
                          "Batch thread didn't stop, terminating...");

    if (update_thread && update_thread->isRunning()) {
        app_logger().info("Stopping update thread...");
        UpdateCheckThread* checker = update_thread.data();
        checker->stop();
        checker->quit();
        if (!checker->wait(QDeadlineTimer(UPDATE_WAIT_MS))) {
            // A request under way is not cut off; the thread is deleted once it has ended.
            workers.retire(checker, [checker] { checker->stop(); });
        }
    }
    update_thread.clear();

    if (current_session_id && organizer) {
        app_logger().info("Ending database session...");
        try {
            database->end_session(*current_session_id, organizer->get_stats().processed);
        } catch (const std::exception& e) {
            app_logger().error("Failed to end session: {}", e.what());
        }
    }
    current_session_id.reset();

    if (tray_manager) {
        app_logger().info("Cleaning up system tray...");
        try {
            tray_manager->cleanup();
        } catch (const std::exception& e) {
            app_logger().error("Error cleaning up tray: {}", e.what());
        }
    }
    tray_manager.clear();

    app_logger().info("Closing database...");
    try {
        database->close();
    } catch (const std::exception& e) {
        app_logger().error("Error closing database: {}", e.what());
    }

    app_logger().info("Application cleanup complete");
}

} // namespace ordivane::ui
