// SPDX-License-Identifier: LicenseRef-Proprietary
// Run control through the run controller: Start in either mode with its questions, the run's
// results on the Dashboard, Stop, and the close flow.

#include "app/ui/window/main_window.h"

#include "app/core/common/human_size.h"
#include "app/core/common/logger.h"
#include "app/core/database/database.h"
#include "app/core/organizer/batch_screening.h"
#include "app/core/organizer/batch_selection.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/core/settings/settings.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/common/locale_format.h"
#include "app/ui/preview/batch_preview_dialog.h"
#include "app/ui/tray/system_tray.h"
#include "app/ui/window/dashboard_tab.h"
#include "app/ui/window/run_controller.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTimer>

#include <utility>

namespace ordivane::ui {

namespace {

constexpr int UPDATE_WAIT_MS = 2000;

// "2 still downloading, 1 empty": what a batch left in place, for the summary.
QString skipped_summary(const BatchSelection& selection) {
    QStringList parts;
    const auto add = [&](SkipReason reason, const QString& words) {
        if (const int n = selection.skipped_for(reason); n > 0) {
            parts << QStringLiteral("%1 %2").arg(n).arg(words);
        }
    };
    add(SkipReason::still_downloading, QCoreApplication::translate("ordivane::ui::MainWindow", "still downloading"));
    add(SkipReason::empty, QCoreApplication::translate("ordivane::ui::MainWindow", "empty"));
    add(SkipReason::recently_changed, QCoreApplication::translate("ordivane::ui::MainWindow", "changed just now"));
    add(SkipReason::hidden, QCoreApplication::translate("ordivane::ui::MainWindow", "hidden"));
    add(SkipReason::symbolic_link, QCoreApplication::translate("ordivane::ui::MainWindow", "symbolic link"));
    add(SkipReason::invalid_name, QCoreApplication::translate("ordivane::ui::MainWindow", "name not valid UTF-8"));
    return parts.join(QStringLiteral(", "));
}

} // namespace

void MainWindow::connect_run_controller() {
    connect(run_.get(), &RunController::file_processed, this, &MainWindow::on_file_processed);
    connect(run_.get(), &RunController::batch_progress, this, &MainWindow::on_batch_progress);
    // Files the file types filter left in place are reported with those the batch's selection
    // left, and are not counted among the files the batch took.
    connect(run_.get(), &RunController::batch_complete, this, [this](int total, int success, int failed, int filtered) {
        QString skipped = batch_skipped_;
        if (filtered > 0) {
            skipped += (skipped.isEmpty() ? QString() : QStringLiteral(", ")) +
                       tr("%1 filtered out by the file types").arg(filtered);
        }
        on_batch_complete(total - filtered, success, failed, skipped);
    });
    connect(run_.get(), &RunController::file_skipped, this, &MainWindow::on_file_skipped);
    connect(run_.get(), &RunController::file_previewed, this, &MainWindow::on_file_previewed);
    connect(run_.get(), &RunController::watch_folder_lost, this, &MainWindow::on_watch_folder_lost);
    connect(run_.get(), &RunController::run_halted, this, [this](const QString& message) {
        log_activity(QStringLiteral("⛔ ") + message);
        if (run_->run_active() && dashboard_->continuous_selected()) {
            stop_monitoring();
        }
        dialogs_.critical(this, tr("Error"), message);
    });
    connect(run_.get(), &RunController::stop_started, this, [this] {
        dashboard_->set_status(tr("🟠 Status: Stopping…"));
        status_message_->setText(tr("Stopping…"));
        dashboard_->set_buttons(DashboardTab::Buttons::stopping);
    });
}

void MainWindow::start_monitoring() {
    if (closing_) {
        app_logger().info("Start ignored: the window is closing");
        return;
    }
    const Settings settings = current_settings();
    if (settings.watch_folder.isEmpty()) {
        dialogs_.warning(this, tr("Warning"), tr("Please select a folder to monitor first!"));
        return;
    }
    if (run_->run_active()) {
        // The button is disabled during a run; a request from elsewhere must not start a second one.
        app_logger().info("Start ignored: a run is already active");
        return;
    }
    if (run_question_open_) {
        app_logger().info("Start ignored: a run is being started or completed");
        return;
    }
    const QScopedValueRollback asking(run_question_open_, true);

    try {
        run_->configure(settings);
    } catch (const std::exception& e) {
        dialogs_.critical(this, tr("Error"), tr("Failed to start:\n%1").arg(QString::fromUtf8(e.what())));
        log_error_with_trace(std::string("Error starting: ") + e.what(), e);
        return;
    }
    // A rules file that cannot be loaded, or a store that cannot record the moves: refused up
    // front, the file left as it is for the user to mend (or the rules switched off).
    if (const QString problem = run_->refusal(); !problem.isEmpty()) {
        dialogs_.critical(this, tr("Error"), tr("Failed to start:\n%1").arg(problem));
        return;
    }

    // The preview comes before the run is prepared: a cancelled preview leaves no folder,
    // snapshot or session behind.
    std::optional<QStringList> previewed;
    if (settings.batch() && settings.preview_before_batch) {
        previewed = preview_batch();
        if (!previewed || closing_) {
            return;
        }
    }

    try {
        run_->prepare(settings);
        if (previewed) {
            begin_batch(*previewed);
        } else if (settings.batch()) {
            start_batch_mode();
        } else {
            start_continuous_mode();
        }
    } catch (const std::exception& e) {
        run_->release_failed_start();
        dialogs_.critical(this, tr("Error"), tr("Failed to start:\n%1").arg(QString::fromUtf8(e.what())));
        log_error_with_trace(std::string("Error starting: ") + e.what(), e);
    }
}

void MainWindow::start_continuous_mode() {
    run_->start_continuous();

    dashboard_->set_status(tr("🟢 Status: Monitoring (Continuous)"));
    status_message_->setText(tr("Watching for new files..."));
    dashboard_->set_buttons(DashboardTab::Buttons::running);

    log_activity(tr("✅ Continuous monitoring started"));
    update_header(HeaderLine::watching);

    if (tray_manager_) {
        tray_manager_->update_monitoring_state(true);
        tray_manager_->show_notification(tr("Monitoring Started"),
                                         tr("Watching: %1").arg(QFileInfo(run_->config()->watch_folder).fileName()));
    }
}

void MainWindow::start_batch_mode() {
    const BatchSelection selection = run_->batch_files();
    report_skipped(selection, run_->config()->quiet_seconds);
    const QStringList& files = selection.files;
    const int n = static_cast<int>(files.size());
    if (n == 0) {
        dialogs_.information(this, tr("No Files Found"), tr("No files found to organize in the selected folder."));
        return;
    }
    const QString question = tr("Found %1 files to organize.\n\n"
                                "The system will:\n"
                                "• Organize all files once\n"
                                "• Show progress in real-time\n"
                                "• Notify you when complete\n"
                                "• Stop automatically\n\n"
                                "Continue?")
                                 .arg(n);
    if (!dialogs_.ask_yes_no(this, tr("Confirm Batch Organization"), question)) {
        return;
    }
    begin_batch(files);
}

// Files a batch leaves in place are named in the feed and counted for its summary.
void MainWindow::report_skipped(const BatchSelection& selection, double quiet_seconds) {
    for (const SkippedFile& skipped : selection.skipped) {
        log_activity(QStringLiteral("⏭️ %1 → %2")
                         .arg(QFileInfo(skipped.path).fileName(), skip_reason_text(skipped.reason, quiet_seconds)));
    }
    batch_skipped_ = skipped_summary(selection);
}

std::optional<QStringList> MainWindow::preview_batch() {
    PlanInputs inputs{*run_->config(), {}, database_.get(), content_analyzer_.get(), rules_engine_.get()};
    if (QFileInfo(inputs.config.watch_folder).isDir()) {
        try {
            const BatchSelection selection = run_->batch_files();
            report_skipped(selection, inputs.config.quiet_seconds);
            inputs.files = selection.files;
        } catch (const std::exception& e) {
            log_error_with_trace(std::string("Error listing the batch: ") + e.what(), e);
            dialogs_.critical(this, tr("Error"), tr("Failed to start:\n%1").arg(QString::fromUtf8(e.what())));
            return std::nullopt;
        }
    }
    if (inputs.files.isEmpty()) {
        dialogs_.information(this, tr("No Files Found"), tr("No files found to organize in the selected folder."));
        return std::nullopt;
    }

    BatchPreviewDialog dialog(std::move(inputs), this);
    preview_dialog_ = &dialog;
    const int result = dialogs_.exec_dialog(dialog);
    preview_dialog_.clear();
    const QStringList chosen = dialog.ticked_files();
    if (result != QDialog::Accepted || !dialog.plan_ready() || chosen.isEmpty()) {
        app_logger().info("Batch preview cancelled: nothing was organized");
        return std::nullopt;
    }
    return chosen;
}

void MainWindow::begin_batch(const QStringList& files) {
    const int n = static_cast<int>(files.size());
    run_->start_batch(files);

    dashboard_->show_progress(n);
    dashboard_->set_status(tr("🟡 Status: Processing Batch..."));
    status_message_->setText(tr("Organizing %1 files...").arg(n));
    dashboard_->set_buttons(DashboardTab::Buttons::running);

    log_activity(tr("📦 Batch organization started (%1 files)").arg(n));
    update_header(HeaderLine::batch_running, n);

    if (tray_manager_) {
        tray_manager_->update_monitoring_state(true);
        tray_manager_->show_notification(tr("Batch Started"), tr("Processing %1 files...").arg(n));
    }
}

void MainWindow::on_batch_progress(int current, int total) {
    const double percent = total > 0 ? static_cast<double>(current) / total * 100.0 : 0.0;
    // The text first: whoever watches the bar's value sees the matching text.
    status_message_->setText(
        tr("Processing: %1/%2 files (%3%)...").arg(current).arg(total).arg(locale_format::decimal(percent, 1)));
    dashboard_->set_progress(current);
}

void MainWindow::on_batch_complete(int total, int success, int failed, const QString& skipped) {
    dashboard_->hide_progress();
    dashboard_->set_status(tr("Status: Batch Complete!"));
    status_message_->setText(tr("Ready"));
    dashboard_->set_buttons(DashboardTab::Buttons::idle);

    log_activity(
        tr("Batch organization completed! Total: %1 | Success: %2 | Failed: %3").arg(total).arg(success).arg(failed));
    if (!skipped.isEmpty()) {
        log_activity(tr("⏭️ Left in place: %1").arg(skipped));
    }

    if (tray_manager_) {
        tray_manager_->update_monitoring_state(false);
        tray_manager_->show_batch_complete(total, success, failed);
    }

    const double rate = total > 0 ? static_cast<double>(success) / total * 100.0 : 0.0;
    const QString open_output = tr("Open Output Folder");
    QString outcome = tr("All files have been organized and the operation has stopped automatically.");
    if (failed > 0) {
        // Every failure is on the feed with its reason and in the store, so the summary points there.
        outcome = (failed == 1 ? tr("1 file could not be organized: the activity feed says why, and a "
                                    "search in History & Undo lists it.")
                               : tr("%n files could not be organized: the activity feed says why, and a "
                                    "search in History & Undo lists them.",
                                    nullptr, failed)) +
                  tr("\n\nThe operation has stopped automatically.");
    }
    MessageBoxRequest box{QMessageBox::Information, tr("Batch Complete"),
                          tr("Batch Organization Complete!\n\n"
                             "Summary:\n"
                             "  Total Files: %1\n"
                             "  Successfully Organized: %2\n"
                             "  Failed: %3\n"
                             "  Success Rate: %4%\n%5\n")
                                  .arg(total)
                                  .arg(success)
                                  .arg(failed)
                                  .arg(locale_format::decimal(rate, 1))
                                  .arg(skipped.isEmpty() ? QString() : tr("  Left in place: %1\n").arg(skipped)) +
                              outcome};
    box.buttons = QMessageBox::Ok;
    box.custom_buttons = {{open_output, QMessageBox::ActionRole}};
    const QScopedValueRollback asking(run_question_open_, true);
    if (dialogs_.show_message(this, box).custom_button == open_output && run_->config()) {
        open_folder_in_explorer(run_->config()->organized_folder);
    }

    update_header(HeaderLine::batch_done);
}

void MainWindow::on_file_processed(const FileOutcome& outcome) {
    const QString icon = outcome.success ? QStringLiteral("✅") : QStringLiteral("❌");
    const QString filename = outcome.file_name();
    const QString message = feed_message(outcome);
    const QString line = outcome.size > 0
                             ? QStringLiteral("%1 %2 (%3) → %4").arg(icon, filename, human_size(outcome.size), message)
                             : QStringLiteral("%1 %2 → %3").arg(icon, filename, message);
    log_activity(line);

    if (dashboard_->continuous_selected() && dashboard_->notifications_enabled() && tray_manager_) {
        tray_manager_->show_file_processed(filename, outcome.success, outcome.category);
    }
}

void MainWindow::on_file_skipped(const FileOutcome& outcome) {
    log_activity(tr("⏭️ %1 → Left in place: %2").arg(outcome.file_name(), outcome.message));
}

void MainWindow::on_file_previewed(const FileOutcome& outcome) {
    const QString filename = outcome.file_name();
    log_activity(outcome.moves()
                     ? tr("📥 %1 → would go to %2 (%3)").arg(filename, outcome.category, reason_text(outcome))
                     : tr("📥 %1 → would stay where it is (%2)").arg(filename, reason_text(outcome)));
}

void MainWindow::on_watch_folder_lost(const QString& reason) {
    if (!run_->run_active() || !run_->config()) {
        return; // the run has already ended
    }
    const QString folder = run_->config()->watch_folder;
    stop_monitoring();
    log_activity(tr("⚠️ Watch folder unavailable: %1 (%2). Monitoring stopped; press Start when it is back.")
                     .arg(folder, reason));
    if (tray_manager_) {
        tray_manager_->show_notification(tr("Watch Folder Unavailable"),
                                         tr("%1: %2. Monitoring stopped.").arg(QFileInfo(folder).fileName(), reason));
    }
}

void MainWindow::stop_monitoring() {
    if (run_->stopping()) {
        return; // Stop was asked again while the first one waits for the file in hand
    }
    // The controller shows "Stopping…" through its signal and keeps the event loop running
    // until the workers have ended; what they sent meanwhile is on the feed before the stop line.
    run_->stop();

    dashboard_->set_status(tr("🔴 Status: Stopped"));
    status_message_->setText(tr("Ready"));
    dashboard_->set_buttons(DashboardTab::Buttons::idle);
    dashboard_->hide_progress();

    log_activity(tr("⏸️ Monitoring stopped"));
    update_header(HeaderLine::stopped);

    if (tray_manager_) {
        tray_manager_->update_monitoring_state(false);
        tray_manager_->show_notification(tr("Monitoring Stopped"), tr("File organizer is now idle"));
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    const bool active = run_->run_active();
    const bool tray = !tray_manager_.isNull();
    // Exit (the tray's, the menu's, Ctrl+Q) means exit: only running work is asked about.
    bool exit_asked = std::exchange(exit_requested_, false);

    if (tray && !exit_asked) {
        const QString remembered = unbound_settings_->close_action;
        bool minimize = remembered == QLatin1String("minimize");
        bool exit = remembered == QLatin1String("exit");
        if (!minimize && !exit) {
            const QString minimize_text = tr("Minimize to Tray");
            const QString exit_text = tr("Exit");
            MessageBoxRequest box{QMessageBox::Question, tr("Close Ordivane"),
                                  active ? tr("Ordivane is still organizing files.\n\nMinimize it to the tray to "
                                              "keep going, or exit and stop?")
                                         : tr("Minimize Ordivane to the tray, or exit?")};
            box.buttons = QMessageBox::NoButton;
            box.custom_buttons = {{minimize_text, QMessageBox::AcceptRole},
                                  {exit_text, QMessageBox::DestructiveRole},
                                  {tr("Cancel"), QMessageBox::RejectRole}};
            box.check_box_text = tr("Do not ask again");
            const MessageAnswer answer = dialogs_.show_message(this, box);
            minimize = answer.custom_button == minimize_text;
            exit = answer.custom_button == exit_text;
            if ((minimize || exit) && answer.check_box_checked) {
                unbound_settings_->close_action = minimize ? QStringLiteral("minimize") : QStringLiteral("exit");
                save_settings_now();
            }
            // The box said what runs; its Exit is the answer to that too.
            exit_asked = exit && active;
        }
        if (minimize) {
            event->ignore();
            hide();
            if (tray_manager_) {
                tray_manager_->show_notification(active ? tr("Running in Background") : tr("Minimized to Tray"),
                                                 active ? tr("Ordivane is still monitoring files")
                                                        : tr("Click tray icon to restore window"));
            }
            return;
        }
        if (!exit) { // Cancel, or the box was closed
            event->ignore();
            return;
        }
        if (exit_asked) {
            cleanup_on_close();
            event->accept();
            QCoreApplication::quit();
            return;
        }
    }
    if (active && !dialogs_.ask_yes_no(this, tr("Monitoring Active"), tr("Stop monitoring and exit?"))) {
        event->ignore();
        return;
    }

    cleanup_on_close();
    event->accept();
    // Qt ends the application when its last visible window closes; a window hidden in the tray
    // closes unseen, and with the tray icon gone nothing would be left to end it.
    QCoreApplication::quit();
}

// Every wait in here keeps the event loop running: the window still repaints while a worker
// finishes its file.
void MainWindow::cleanup_on_close() {
    flush_settings();
    app_logger().info("Starting application cleanup...");
    closing_ = true;
    if (preview_dialog_) {
        // Its planner reads the store, which is closed below.
        static_cast<QDialog*>(preview_dialog_.data())->reject();
    }
    if (stats_timer_) {
        stats_timer_->stop();
    }
    if (analytics_timer_) {
        analytics_timer_->stop();
    }

    // Noted before the workers' waits, in which a check under way may come to its end.
    const bool checking = update_thread_ && update_thread_->isRunning();

    run_->stop_for_close();

    if (checking) {
        app_logger().info("Stopping update thread...");
        UpdateCheckThread* checker = update_thread_.data();
        if (checker != nullptr && checker->isRunning()) {
            checker->stop();
            checker->quit();
            if (!wait_for_end(checker, UPDATE_WAIT_MS)) {
                // A request under way is not cut off; the thread is deleted once it has ended.
                update_threads_.retire(checker, [checker] { checker->stop(); });
            }
        }
    }
    update_thread_.clear();

    run_->end_session_for_close();

    if (tray_manager_) {
        app_logger().info("Cleaning up system tray...");
        try {
            tray_manager_->cleanup();
        } catch (const std::exception& e) {
            app_logger().error("Error cleaning up tray: {}", e.what());
        }
    }
    tray_manager_.clear();

    app_logger().info("Closing database...");
    try {
        database_->close();
    } catch (const std::exception& e) {
        app_logger().error("Error closing database: {}", e.what());
    }

    app_logger().info("Application cleanup complete");
}

} // namespace ordivane::ui
