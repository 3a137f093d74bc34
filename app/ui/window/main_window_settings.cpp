// SPDX-License-Identifier: LicenseRef-Proprietary
// The settings file and the maintenance commands of the Settings and Logs tabs and the tray.

#include "app/core/common/autostart.h"
#include "app/core/common/human_size.h"
#include "app/core/common/logger.h"
#include "app/core/database/store_service.h"
#include "app/core/settings/settings_file.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/common/store_reads.h"
#include "app/ui/window/dashboard_tab.h"
#include "app/ui/window/logs_tab.h"
#include "app/ui/window/main_window.h"
#include "app/ui/window/run_controller.h"
#include "app/ui/window/setting_bindings.h"
#include "app/ui/window/settings_tab.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

#include <exception>
#include <stdexcept>
#include <utility>

namespace ordivane::ui {
namespace {

// The settings file lives in the working directory, wherever the application was started.
QString settings_path() {
    return QString::fromLatin1(SETTINGS_FILE_NAME);
}

// The bytes of what() are read as UTF-8, which is how fromStdString decodes them.
QString error_text(const std::exception& error) {
    return QString::fromStdString(error.what());
}

QString failure_text(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error_text(error);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

Settings MainWindow::current_settings() const {
    Settings settings = settings_binder_->read(*unbound_settings_);
    settings.window_geometry = QString::fromLatin1(saveGeometry().toBase64());
    settings.current_tab = tabs_->currentIndex();
    return settings;
}

void MainWindow::show_settings(const Settings& settings) {
    *unbound_settings_ = settings;
    settings_binder_->show(settings);
    apply_live_settings();
}

void MainWindow::settings_changed() {
    if (saving_settings_) {
        settings_save_timer_->start();
    }
}

void MainWindow::flush_settings() {
    if (settings_save_timer_ != nullptr && settings_save_timer_->isActive()) {
        settings_save_timer_->stop();
        save_settings_now();
    }
}

void MainWindow::save_settings_now() {
    try {
        save_settings_file(settings_path(), current_settings());
    } catch (const std::exception& error) {
        // Said once per failure in the log; the next change tries again.
        app_logger().warn("Could not save the settings: {}", error.what());
    }
}

void MainWindow::restore_window_state(const Settings& settings) {
    tabs_->setCurrentIndex(std::clamp(settings.current_tab, 0, tabs_->count() - 1));
    // A saved frame comes back as it was (Qt brings one that lies off every screen back on).
    if (!settings.window_geometry.isEmpty() &&
        restoreGeometry(QByteArray::fromBase64(settings.window_geometry.toLatin1()))) {
        return;
    }
    // The first frame fits the screen's available area, never smaller than the window's minimum.
    // The window system's frame is not there yet: a title bar's height and a thin border are kept
    // free for it, and the first showing puts the real frame right (showEvent).
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    fit_to_screen(QMargins(4, std::max(title, 24) + 4, 4, 4));
    fit_after_show_ = true;
}

void MainWindow::fit_to_screen(const QMargins& frame_margins) {
    const QScreen* shown_on = screen();
    if (shown_on == nullptr) {
        return;
    }
    const QRect room = shown_on->availableGeometry();
    QRect outer = geometry().marginsAdded(frame_margins);
    outer.setSize(outer.size().boundedTo(room.size()));
    QRect inner = outer.marginsRemoved(frame_margins);
    inner.setSize(inner.size().expandedTo(minimumSize()));
    outer = inner.marginsAdded(frame_margins);
    if (!room.contains(outer)) {
        outer.moveTopLeft(QPoint(std::max(room.left(), std::min(outer.left(), room.right() - outer.width() + 1)),
                                 std::max(room.top(), std::min(outer.top(), room.bottom() - outer.height() + 1))));
    }
    fitted_ = outer.marginsRemoved(frame_margins);
    setGeometry(fitted_);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!fit_after_show_) {
        return;
    }
    fit_after_show_ = false;
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    const QScreen* shown_on = screen();
    // Only a frame nobody has changed since: a size set before the showing stays as it was set.
    if (inner == fitted_ && frame != inner && shown_on != nullptr && !shown_on->availableGeometry().contains(frame)) {
        fit_to_screen(QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                               frame.bottom() - inner.bottom()));
    }
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    settings_changed();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    settings_changed();
}

// Puts into effect the options that do not wait for the next Start. It reads the tabs itself, so
// it can follow any change made there.
void MainWindow::apply_live_settings() {
    const Settings settings = current_settings();
    apply_visual_analytics(settings.visual_analytics);
    set_detailed_logging(settings.detailed_logging);
    run_->set_auto_organize(settings.auto_organize);
}

void MainWindow::save_config() {
    try {
        save_settings_file(settings_path(), current_settings());
    } catch (const std::exception& error) {
        dialogs_.critical(this, tr("Error"), tr("Failed to save configuration:\n%1").arg(error_text(error)));
        return;
    }
    settings_save_timer_->stop(); // written just now
    dialogs_.information(this, tr("Success"), tr("Configuration saved successfully!"));
    log_activity(tr("💾 Configuration saved"));
}

void MainWindow::load_config() {
    if (run_->run_active()) {
        // Its buttons are disabled during a run: the run keeps the settings it read at Start.
        app_logger().info("Load Configuration ignored: a run is active");
        return;
    }
    const QString path = settings_path();
    if (!QFileInfo::exists(path)) {
        if (saving_settings_) {
            dialogs_.information(
                this, tr("No Saved Configuration"),
                tr("There is no saved configuration to load:\n%1").arg(QFileInfo(path).absoluteFilePath()));
        }
        return;
    }
    Settings settings = current_settings();
    try {
        load_settings_file(path, settings);
    } catch (const std::exception& error) {
        // The keys read before the bad value stay applied.
        show_settings(settings);
        app_logger().warn("Could not load config: {}", error.what());
        return;
    }
    show_settings(settings);
    log_activity(tr("📂 Configuration loaded"));
}

void MainWindow::reset_config() {
    if (run_->run_active()) {
        app_logger().info("Reset to Defaults ignored: a run is active");
        return;
    }
    if (!dialogs_.ask_yes_no(this, tr("Confirm Reset"), tr("Reset all settings to default values?"))) {
        return;
    }
    Settings settings = current_settings();
    reset_saved_values(settings);
    show_settings(settings);
    // The defaults are kept like any other change.
    save_settings_now();
    log_activity(tr("🔄 Settings reset to defaults"));
}

void MainWindow::export_logs() {
    const QString proposed =
        QStringLiteral("logs_%1.txt").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    const QString target = dialogs_.get_save_file_name(this, tr("Export Logs"), proposed, tr("Text Files (*.txt)"));
    if (target.isEmpty()) {
        return;
    }
    // UTF-8 keeps the feed's emoji; lines end in "\n" as the view holds them.
    const QByteArray text = logs_tab_->text().toUtf8();
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        const QString error = file.errorString();
        dialogs_.critical(this, tr("Error"), tr("Failed to export logs:\n%1").arg(error));
        app_logger().error("Failed to export logs: {}", error.toStdString());
        return;
    }
    dialogs_.information(this, tr("Success"), tr("Logs exported successfully!"));
    log_activity(tr("📤 Logs exported successfully"));
}

void MainWindow::optimize_database() {
    if (!dialogs_.ask_yes_no(this, tr("Optimize Database"),
                             tr("This will compact the database and free up space.\n\n"
                                "This may take a few seconds. Continue?"))) {
        return;
    }
    if (std::exchange(store_upkeep_running_, true)) {
        return; // the one asked for before is still running
    }
    store_reads_->run(
        this, [&store = *store_service_] { return store.optimize(); },
        [this](qint64 size) {
            store_upkeep_running_ = false;
            dialogs_.information(this, tr("Success"),
                                 tr("Database optimized successfully!\n\nCurrent size: %1").arg(megabytes_text(size)));
            log_activity(tr("💾 Database optimized"));
        },
        [this](const std::exception_ptr& failure) {
            store_upkeep_running_ = false;
            dialogs_.critical(this, tr("Error"), tr("Failed to optimize database:\n%1").arg(failure_text(failure)));
        });
}

void MainWindow::clear_old_data() {
    const std::optional<int> days =
        dialogs_.get_int(this, tr("Clear Old Data"), tr("Delete data older than how many days?"), 90, 1, 365, 1);
    if (!days) {
        return;
    }
    MessageBoxRequest question{QMessageBox::Warning, tr("Confirm Deletion"),
                               tr("This will permanently delete all data older than %1 days.\n\n"
                                  "This action cannot be undone. Continue?")
                                   .arg(*days)};
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.default_button = QMessageBox::No;
    if (dialogs_.show_message(this, question).button != QMessageBox::Yes) {
        return;
    }
    if (std::exchange(store_upkeep_running_, true)) {
        return;
    }
    store_reads_->run(
        this, [&store = *store_service_, days = *days] { store.clear_older_than(days); },
        [this, days = *days] {
            store_upkeep_running_ = false;
            dialogs_.information(this, tr("Success"), tr("Old data cleared successfully!"));
            log_activity(tr("🗑️ Cleared data older than %1 days").arg(days));
        },
        [this](const std::exception_ptr& failure) {
            store_upkeep_running_ = false;
            dialogs_.critical(this, tr("Error"), tr("Failed to clear old data:\n%1").arg(failure_text(failure)));
        });
}

void MainWindow::open_watch_folder_location() {
    const QString folder = dashboard_->watch_folder();
    if (folder.isEmpty()) {
        dialogs_.information(this, tr("No Folder Selected"), tr("Please select a watch folder first."));
        return;
    }
    open_folder_in_explorer(folder);
}

void MainWindow::open_output_folder_location() {
    // A run's own folder wins: the field may have been edited since the run started.
    if (const AppConfig* config = run_->config()) {
        open_folder_in_explorer(config->organized_folder);
        return;
    }
    const QString field = dashboard_->output_folder();
    if (!field.isEmpty()) {
        open_folder_in_explorer(field);
        return;
    }
    dialogs_.information(this, tr("No Output Folder"), tr("No output folder has been configured yet."));
}

void MainWindow::set_login_start(bool enabled) {
    // The registration's own answer is not trusted on its own: the box shows what is there now.
    const bool done = set_autostart_enabled(enabled, QCoreApplication::applicationFilePath());
    const bool registered = is_autostart_enabled();
    settings_tab_->show_autostart(registered);
    if (!done || registered != enabled) {
        dialogs_.warning(this, tr("Login Start"),
                         (enabled ? tr("Ordivane could not be set to start when you log in.")
                                  : tr("Ordivane could not be kept from starting when you log in.")) +
                             tr("\n\nThe entry is kept at:\n%1\n\nThe log file says why.").arg(autostart_location()));
        return;
    }
    log_activity(enabled ? tr("🚀 Ordivane will start when you log in")
                         : tr("🚀 Ordivane will no longer start when you log in"));
}

void MainWindow::exit_application() {
    exit_requested_ = true;
    if (!close()) {
        exit_requested_ = false;
    }
}

} // namespace ordivane::ui
