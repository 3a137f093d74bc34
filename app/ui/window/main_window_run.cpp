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
#include "app/core/run/watch_folder_check.h"
#include "app/core/settings/settings.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/common/locale_format.h"
#include "app/ui/preview/batch_preview_dialog.h"
#include "app/ui/tray/file_notices.h"
#include "app/ui/tray/system_tray.h"
#include "app/ui/window/dashboard_tab.h"
#include "app/ui/window/run_controller.h"
#include "app/ui/window/setting_bindings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace ordivane::ui {

namespace {

// Starts, follows and ends runs: the window asks the questions, the run itself belongs to
// RunController, and its signals bring results back to the feed, the Dashboard and the tray.
// start_monitoring checks the state, previews if asked to, prepares the controller and hands over
// to begin_batch, start_batch_mode or start_continuous_mode. run_question_open_ keeps a second
// Start out while a box is open, and batch_skipped_ carries the files left out from the selection
// to the summary. Closing goes through cleanup_on_close, which stops the workers before it closes
// the database. This constant limits the wait for the update check there, in milliseconds.
constexpr int UPDATE_WAIT_MS = 2000;

// The words the batch summary counts a file left in place with ("2 still downloading").
QString left_words(SkipReason reason) {
    switch (reason) {
    case SkipReason::still_downloading:
        return QCoreApplication::translate("ordivane::ui::MainWindow", "still downloading");
    case SkipReason::empty:
        return QCoreApplication::translate("ordivane::ui::MainWindow", "empty");
    case SkipReason::recently_changed:
        return QCoreApplication::translate("ordivane::ui::MainWindow", "changed just now");
    case SkipReason::hidden:
        return QCoreApplication::translate("ordivane::ui::MainWindow", "hidden");
    case SkipReason::symbolic_link:
        return QCoreApplication::translate("ordivane::ui::MainWindow", "symbolic link");
    case SkipReason::invalid_name:
        return QCoreApplication::translate("ordivane::ui::MainWindow", "name not valid UTF-8");
    }
    return {};
}

QString left_words(const FileOutcome& outcome, double quiet_seconds) {
    switch (outcome.reason) {
    case DecisionReason::in_progress:
        // A writer still at work through the batch's wait is reported with the listing's words.
        return outcome.message == skip_reason_text(SkipReason::recently_changed, quiet_seconds)
                   ? left_words(SkipReason::recently_changed)
                   : left_words(SkipReason::still_downloading);
    case DecisionReason::empty:
        return left_words(SkipReason::empty);
    case DecisionReason::hidden:
        return left_words(SkipReason::hidden);
    case DecisionReason::symlink:
        return left_words(SkipReason::symbolic_link);
    case DecisionReason::invalid_name:
        return left_words(SkipReason::invalid_name);
    case DecisionReason::filtered:
        return QCoreApplication::translate("ordivane::ui::MainWindow", "filtered out by the file types");
    case DecisionReason::left_by_rule:
        return QCoreApplication::translate("ordivane::ui::MainWindow", "left by a rule");
    case DecisionReason::taken:
        return QCoreApplication::translate("ordivane::ui::MainWindow", "taken by another run");
    default:
        return QCoreApplication::translate("ordivane::ui::MainWindow", "left alone");
    }
}

} // namespace

void MainWindow::connect_run_controller() {
    connect(run_.get(), &RunController::file_processed, this, &MainWindow::on_file_processed);
    connect(run_.get(), &RunController::batch_progress, this, &MainWindow::on_batch_progress);
    // Files the batch left in place on purpose (those its selection left, and those the decision
    // left: filtered out, a link, a rule, ...) are named in the summary's "Left in place" line and
    // are not counted among the files the batch took.
    connect(run_.get(), &RunController::batch_complete, this,
            [this](int total, int success, int failed, int left_in_place) {
                QStringList parts;
                for (const auto& [words, count] : std::as_const(batch_left_)) {
                    parts << QStringLiteral("%1 %2").arg(count).arg(words);
                }
                on_batch_complete(total - left_in_place, success, failed, parts.join(QStringLiteral(", ")));
            });
    connect(run_.get(), &RunController::file_skipped, this, &MainWindow::on_file_skipped);
    connect(run_.get(), &RunController::batch_listed, this, &MainWindow::on_batch_listed);
    connect(run_.get(), &RunController::batch_listing_failed, this, &MainWindow::on_batch_listing_failed);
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
    const QList<WatchFolder> folders = settings.watch_folders();
    if (settings.watch_folder.isEmpty()) {
        dialogs_.warning(this, tr("Warning"), tr("Please select a folder to monitor first!"));
        return;
    }
    if (std::none_of(folders.begin(), folders.end(),
                     [](const WatchFolder& f) { return f.enabled && !f.path.isEmpty(); })) {
        dialogs_.warning(this, tr("Warning"), tr("Every watch folder is switched off: switch one on first."));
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
    for (const WatchFolder& folder : folders) {
        if (folder.enabled && !folder.path.isEmpty() && !watch_folder_accepted(folder.path)) {
            return;
        }
    }

    try {
        run_->configure(settings);
    } catch (const std::exception& e) {
        dialogs_.critical(this, tr("Error"), tr("Failed to start:\n%1").arg(QString::fromUtf8(e.what())));
        log_error_with_trace(std::string("Error starting: ") + e.what(), e);
        return;
    }
    // A batch's refusal is looked for with its listing, off this thread (the store's check writes).
    if (settings.batch()) {
        list_batch(settings);
        return;
    }
    // A rules file that cannot be loaded, or a store that cannot record the moves: refused up
    // front, the file left as it is for the user to mend (or the rules switched off).
    if (const QString problem = run_->refusal(); !problem.isEmpty()) {
        dialogs_.critical(this, tr("Error"), tr("Failed to start:\n%1").arg(problem));
        return;
    }
    try {
        run_->prepare(settings);
        start_continuous_mode();
    } catch (const std::exception& e) {
        run_->release_failed_start();
        dialogs_.critical(this, tr("Error"), tr("Failed to start:\n%1").arg(QString::fromUtf8(e.what())));
        log_error_with_trace(std::string("Error starting: ") + e.what(), e);
    }
}

void MainWindow::list_batch(const Settings& settings) {
    batch_start_settings_ = std::make_unique<Settings>(settings);
    status_before_listing_ = dashboard_->status();
    dashboard_->set_status(tr("🟡 Status: Preparing Batch..."));
    status_message_->setText(tr("Listing the files to organize..."));
    dashboard_->set_buttons(DashboardTab::Buttons::running);
    lock_start_settings(true);
    if (tray_manager_) {
        tray_manager_->update_monitoring_state(true);
    }
    // Without a preview the run is prepared before its question, with the listing.
    run_->list_batch(!settings.preview_before_batch);
}

bool MainWindow::batch_preparing() const {
    return run_->listing();
}

void MainWindow::end_preparing() {
    dashboard_->set_status(status_before_listing_);
    status_message_->setText(tr("Ready"));
    dashboard_->set_buttons(DashboardTab::Buttons::idle);
    lock_start_settings(false);
    if (tray_manager_) {
        tray_manager_->update_monitoring_state(false);
    }
}

void MainWindow::on_batch_listing_failed(const QString& message, bool refused) {
    batch_start_settings_.reset();
    run_->release_failed_start();
    end_preparing();
    if (!refused) { // a refusal has been logged where it was found
        app_logger().error("Error starting: {}", message.toStdString());
    }
    if (!closing_) {
        dialogs_.critical(this, tr("Error"), tr("Failed to start:\n%1").arg(message));
    }
}

void MainWindow::on_batch_listed(const BatchListing& listing) {
    const std::unique_ptr<Settings> settings = std::move(batch_start_settings_);
    end_preparing();
    if (closing_ || !settings || !run_->config()) {
        return;
    }
    const QScopedValueRollback asking(run_question_open_, true);
    report_skipped(listing.selection, run_->config()->quiet_seconds);
    try {
        // The preview comes before the run is prepared: a cancelled preview leaves no folder,
        // snapshot or session behind. The confirmation comes after it, as it always has.
        std::optional<QStringList> files;
        if (settings->preview_before_batch) {
            files = preview_batch(listing.selection.files);
            if (files && !closing_) {
                run_->prepare(*settings);
            }
        } else {
            files = confirm_batch(listing); // prepared with the listing
        }
        if (!files || closing_) {
            // A start the user turned down at its question, or one with nothing to move, opened
            // its session with the listing: it ends now, not "active" for good.
            run_->release_failed_start();
            return;
        }
        begin_batch(*files);
    } catch (const std::exception& e) {
        run_->release_failed_start();
        dialogs_.critical(this, tr("Error"), tr("Failed to start:\n%1").arg(QString::fromUtf8(e.what())));
        log_error_with_trace(std::string("Error starting: ") + e.what(), e);
    }
}

void MainWindow::lock_start_settings(bool locked) {
    settings_binder_->set_run_active(locked);
    // The pickers would only fill fields that are locked, and loading or resetting the settings
    // would change them behind the run, which keeps what it read at Start.
    for (const char* name :
         {"browse_folder_btn", "browse_output_btn", "backup_browse_btn", "load_config_btn", "reset_config_btn"}) {
        if (auto* button = findChild<QWidget*>(QLatin1String(name))) {
            button->setEnabled(!locked);
        }
    }
}

bool MainWindow::watch_folder_accepted(const QString& folder) {
    const WatchFolderCheck check = check_watch_folder(folder, QDir::homePath(), QDir::tempPath());
    const QString shown = QDir::toNativeSeparators(folder);
    switch (check.state) {
    case WatchFolderCheck::State::not_a_folder:
        dialogs_.critical(this, tr("Not a Folder"),
                          tr("The watch folder is a file, not a folder:\n%1\n\nChoose a folder to watch.").arg(shown));
        return false;
    case WatchFolderCheck::State::blocked:
        dialogs_.critical(this, tr("Not a Folder"),
                          tr("The watch folder cannot be created, because %1 is a file, not a folder:\n%2\n\n"
                             "Choose a folder to watch.")
                              .arg(check.blocker, shown));
        return false;
    case WatchFolderCheck::State::missing:
    case WatchFolderCheck::State::usable:
        break;
    }

    if (check.kind != WatchFolderCheck::Kind::ordinary) {
        QString what;
        switch (check.kind) {
        case WatchFolderCheck::Kind::home:
            what = tr("%1 is your home folder.").arg(shown);
            break;
        case WatchFolderCheck::Kind::root:
            what = tr("%1 is the root folder of the system.").arg(shown);
            break;
        case WatchFolderCheck::Kind::system:
        case WatchFolderCheck::Kind::ordinary:
            what = tr("%1 is a system folder.").arg(shown);
            break;
        }
        const QString question =
            what + QLatin1String("\n\n") +
            tr("Organizing it moves the files in it into category folders, and programs may stop finding "
               "them.\n\nWatch this folder anyway?");
        if (!dialogs_.ask_yes_no(this, tr("Watch %1?").arg(shown), question, QMessageBox::No)) {
            app_logger().info("Start cancelled: the user kept {} as it is", shown.toStdString());
            return false;
        }
    }

    if (check.state == WatchFolderCheck::State::missing) {
        if (!dialogs_.ask_yes_no(this, tr("Create Watch Folder?"),
                                 tr("The watch folder does not exist:\n%1\n\nCreate it and start?").arg(shown),
                                 QMessageBox::Yes)) {
            app_logger().info("Start cancelled: the watch folder {} was not created", shown.toStdString());
            return false;
        }
        if (!QDir().mkpath(folder)) {
            dialogs_.critical(this, tr("Error"),
                              tr("Failed to start:\nThe watch folder could not be created: %1").arg(shown));
            return false;
        }
        app_logger().info("Created the watch folder {}", shown.toStdString());
    }
    return true;
}

void MainWindow::start_continuous_mode() {
    run_->start_continuous();
    QStringList polled;
    for (const PolledFolder& folder : run_->polled_folders()) {
        polled << tr("📡 %1: polling every %2 s (%3 file system)")
                      .arg(folder.folder)
                      .arg(folder.interval_sec)
                      .arg(folder.file_system);
    }
    dashboard_->set_polling_note(polled.join(QLatin1Char('\n')));
    for (const QString& line : polled) {
        log_activity(line);
    }

    dashboard_->set_status(tr("🟢 Status: Monitoring (Continuous)"));
    status_message_->setText(tr("Watching for new files..."));
    dashboard_->set_buttons(DashboardTab::Buttons::running);
    lock_start_settings(true);

    log_activity(tr("✅ Continuous monitoring started"));
    update_header(HeaderLine::watching);

    if (tray_manager_) {
        tray_manager_->update_monitoring_state(true);
    }
    notify(tr("Monitoring Started"), tr("Watching: %1").arg(watched_names()));
}

std::optional<QStringList> MainWindow::confirm_batch(const BatchListing& listing) {
    const QStringList& files = listing.selection.files;
    const int n = static_cast<int>(files.size());
    if (n == 0) {
        dialogs_.information(this, tr("No Files Found"), tr("No files found to organize in the selected folder."));
        return std::nullopt;
    }
    // The question counts what will move; files the filter leaves and files the size limit
    // refuses are said apart.
    const BatchForecast& forecast = listing.forecast;
    if (forecast.filtered_out == n) {
        dialogs_.information(this, tr("No Files Found"),
                             tr("No files found to organize in the selected folder.") + QLatin1Char('\n') +
                                 tr("The file types filter leaves every file in it where it is."));
        return std::nullopt;
    }
    QStringList apart;
    if (forecast.too_large == 1) {
        apart << tr("1 more is larger than the size limit and will not be moved.");
    } else if (forecast.too_large > 1) {
        apart << tr("%1 more are larger than the size limit and will not be moved.").arg(forecast.too_large);
    }
    if (forecast.filtered_out == 1) {
        apart << tr("1 more stays where it is: the file types filter leaves it.");
    } else if (forecast.filtered_out > 1) {
        apart << tr("%1 more stay where they are: the file types filter leaves them.").arg(forecast.filtered_out);
    }
    QString question = tr("Found %1 files to organize.\n\n"
                          "The system will:\n"
                          "• Organize all files once\n"
                          "• Show progress in real-time\n"
                          "• Notify you when complete\n"
                          "• Stop automatically\n\n"
                          "Continue?")
                           .arg(forecast.to_move);
    if (!apart.isEmpty()) {
        question.insert(question.indexOf(QLatin1Char('\n')) + 1, apart.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    if (!dialogs_.ask_yes_no(this, tr("Confirm Batch Organization"), question)) {
        return std::nullopt;
    }
    return files;
}

// Files a batch leaves in place are named in the feed and counted for its summary.
void MainWindow::report_skipped(const BatchSelection& selection, double quiet_seconds) {
    batch_left_.clear();
    for (const SkippedFile& skipped : selection.skipped) {
        log_activity(QStringLiteral("⏭️ %1 → %2")
                         .arg(QFileInfo(skipped.path).fileName(), skip_reason_text(skipped.reason, quiet_seconds)));
    }
    // In the order the summary has always named them.
    for (const SkipReason reason : {SkipReason::still_downloading, SkipReason::empty, SkipReason::recently_changed,
                                    SkipReason::hidden, SkipReason::symbolic_link, SkipReason::invalid_name}) {
        if (const int n = selection.skipped_for(reason); n > 0) {
            count_left(left_words(reason), n);
        }
    }
}

void MainWindow::count_left(const QString& words, int n) {
    for (auto& [known, count] : batch_left_) {
        if (known == words) {
            count += n;
            return;
        }
    }
    batch_left_.append({words, n});
}

std::optional<QStringList> MainWindow::preview_batch(const QStringList& files) {
    if (files.isEmpty()) {
        dialogs_.information(this, tr("No Files Found"), tr("No files found to organize in the selected folder."));
        return std::nullopt;
    }
    PlanInputs inputs{*run_->config(),      files, database_.get(), content_analyzer_.get(), rules_engine_.get(),
                      run_->other_folders()};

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
    lock_start_settings(true);

    log_activity(tr("📦 Batch organization started (%1 files)").arg(n));
    update_header(HeaderLine::batch_running, n);

    if (tray_manager_) {
        tray_manager_->update_monitoring_state(true);
    }
    notify(tr("Batch Started"), tr("Processing %1 files...").arg(n));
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
    lock_start_settings(false);

    log_activity(
        tr("Batch organization completed! Total: %1 | Success: %2 | Failed: %3").arg(total).arg(success).arg(failed));
    if (!skipped.isEmpty()) {
        log_activity(tr("⏭️ Left in place: %1").arg(skipped));
    }

    if (tray_manager_) {
        tray_manager_->update_monitoring_state(false);
    }
    notify(tr("Batch Complete"), SystemTrayManager::batch_complete_text(total, success));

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

    // Told a burst at a time: a fast watch would otherwise bury the desktop in notifications.
    if (dashboard_->continuous_selected() && dashboard_->notifications_enabled()) {
        file_notices_->add(filename, outcome.success, outcome.category);
    }
}

void MainWindow::on_file_skipped(const FileOutcome& outcome) {
    log_activity(tr("⏭️ %1 → Left in place: %2").arg(outcome.file_name(), outcome.message));
    if (run_->config() && !dashboard_->continuous_selected()) {
        count_left(left_words(outcome, run_->config()->quiet_seconds), 1);
    }
}

void MainWindow::on_file_previewed(const FileOutcome& outcome) {
    const QString filename = outcome.file_name();
    log_activity(outcome.moves()
                     ? tr("📥 %1 → would go to %2 (%3)").arg(filename, outcome.category, reason_text(outcome))
                     : tr("📥 %1 → would stay where it is (%2)").arg(filename, reason_text(outcome)));
}

void MainWindow::on_watch_folder_lost(const QString& folder, const QString& reason, bool others_go_on) {
    if (!run_->run_active() || !run_->config()) {
        return; // the run has already ended
    }
    if (others_go_on) {
        // Only this folder's watch has ended; the other folders are still organized.
        log_activity(tr("⚠️ Watch folder unavailable: %1 (%2). Its watch ended; the other folders "
                        "are still watched.")
                         .arg(folder, reason));
        notify(tr("Watch Folder Unavailable"),
               tr("%1: %2. The other folders are still watched.").arg(QFileInfo(folder).fileName(), reason), true);
        return;
    }
    stop_monitoring();
    log_activity(tr("⚠️ Watch folder unavailable: %1 (%2). Monitoring stopped; press Start when it is back.")
                     .arg(folder, reason));
    notify(tr("Watch Folder Unavailable"), tr("%1: %2. Monitoring stopped.").arg(QFileInfo(folder).fileName(), reason),
           true);
}

void MainWindow::stop_monitoring() {
    if (run_->stopping()) {
        return; // Stop was asked again while the first one waits for the file in hand
    }
    // The controller shows "Stopping…" through its signal and keeps the event loop running
    // until the workers have ended; what they sent meanwhile is on the feed before the stop line.
    // A batch still being listed is dropped: no question and no batch follow.
    run_->stop();
    batch_start_settings_.reset();

    dashboard_->set_polling_note(QString());
    dashboard_->set_status(tr("🔴 Status: Stopped"));
    status_message_->setText(tr("Ready"));
    dashboard_->set_buttons(DashboardTab::Buttons::idle);
    lock_start_settings(false);
    dashboard_->hide_progress();

    log_activity(tr("⏸️ Monitoring stopped"));
    update_header(HeaderLine::stopped);

    // The run's last files are told before its end.
    file_notices_->flush();
    if (tray_manager_) {
        tray_manager_->update_monitoring_state(false);
    }
    notify(tr("Monitoring Stopped"), tr("File organizer is now idle"));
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
            notify(active ? tr("Running in Background") : tr("Minimized to Tray"),
                   active ? tr("Ordivane is still monitoring files") : tr("Click tray icon to restore window"));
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
