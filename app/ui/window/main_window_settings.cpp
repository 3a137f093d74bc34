// SPDX-License-Identifier: LicenseRef-Proprietary
// The settings file and the maintenance commands of the Settings and Logs tabs and the tray.

#include "app/core/database/database.h"
#include "app/core/common/human_size.h"
#include "app/core/common/logger.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/window/main_window.h"
#include "app/ui/window/settings_file.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTextEdit>

#include <exception>
#include <stdexcept>

namespace ordivane::ui {
namespace {

// The settings file lives in the working directory, wherever the application was started.
QString settings_path() {
    return QString::fromLatin1(SETTINGS_FILE_NAME);
}

QString error_text(const std::exception& error) {
    return QString::fromStdString(error.what());
}

} // namespace

void MainWindow::save_config() {
    try {
        SettingsValues values;
        values.watch_folder = folder_input->text();
        values.output_folder = output_input->text();
        values.enable_duplicates = duplicate_check->isChecked();
        values.ai_classification = ai_check->isChecked();
        values.max_file_size_mb = max_size_spin->value();
        values.scan_interval_sec = interval_spin->value();
        values.batch_mode = batch_mode->isChecked();
        write_settings_file(settings_path(), values);
    } catch (const std::exception& error) {
        dialogs.critical(this, QStringLiteral("Error"),
                         QStringLiteral("Failed to save configuration:\n%1").arg(error_text(error)));
        return;
    }
    dialogs.information(this, QStringLiteral("Success"), QStringLiteral("Configuration saved successfully!"));
    log_activity(QStringLiteral("💾 Configuration saved"));
}

void MainWindow::load_config() {
    const QString path = settings_path();
    if (!QFileInfo::exists(path)) {
        return;
    }
    try {
        const nlohmann::json object = read_settings_file(path);
        // One key at a time, in file order: a bad value stops here and what came before stays.
        folder_input->setText(settings_text(object, "watch_folder", QString()));
        output_input->setText(settings_text(object, "output_folder", QString()));
        duplicate_check->setChecked(settings_flag(object, "enable_duplicates", true));
        ai_check->setChecked(settings_flag(object, "ai_classification", false));
        max_size_spin->setValue(
            settings_integer(object, "max_file_size_mb", 1000, max_size_spin->minimum(), max_size_spin->maximum()));
        interval_spin->setValue(
            settings_integer(object, "scan_interval_sec", 5, interval_spin->minimum(), interval_spin->maximum()));
        if (settings_batch_mode(object)) {
            batch_mode->setChecked(true);
        } else {
            continuous_mode->setChecked(true);
        }
    } catch (const std::exception& error) {
        app_logger().warn("Could not load config: {}", error.what());
        return;
    }
    log_activity(QStringLiteral("📂 Configuration loaded"));
}

void MainWindow::reset_config() {
    if (!dialogs.ask_yes_no(this, QStringLiteral("Confirm Reset"),
                            QStringLiteral("Reset all settings to default values?"))) {
        return;
    }
    folder_input->clear();
    output_input->clear();
    duplicate_check->setChecked(true);
    ai_check->setChecked(false);
    continuous_mode->setChecked(true);
    max_size_spin->setValue(1000);
    interval_spin->setValue(5);
    log_activity(QStringLiteral("🔄 Settings reset to defaults"));
}

void MainWindow::export_logs() {
    const QString proposed =
        QStringLiteral("logs_%1.txt").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    const QString target =
        dialogs.get_save_file_name(this, QStringLiteral("Export Logs"), proposed, QStringLiteral("Text Files (*.txt)"));
    if (target.isEmpty()) {
        return;
    }
    // UTF-8 keeps the feed's emoji; lines end in "\n" as the view holds them.
    const QByteArray text = log_text->toPlainText().toUtf8();
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        const QString error = file.errorString();
        dialogs.critical(this, QStringLiteral("Error"), QStringLiteral("Failed to export logs:\n%1").arg(error));
        app_logger().error("Failed to export logs: {}", error.toStdString());
        return;
    }
    dialogs.information(this, QStringLiteral("Success"), QStringLiteral("Logs exported successfully!"));
    log_activity(QStringLiteral("📤 Logs exported successfully"));
}

void MainWindow::optimize_database() {
    if (!dialogs.ask_yes_no(this, QStringLiteral("Optimize Database"),
                            QStringLiteral("This will compact the database and free up space.\n\n"
                                           "This may take a few seconds. Continue?"))) {
        return;
    }
    qint64 size = 0;
    try {
        database->vacuum_database();
        size = database->get_database_size();
    } catch (const std::exception& error) {
        dialogs.critical(this, QStringLiteral("Error"),
                         QStringLiteral("Failed to optimize database:\n%1").arg(error_text(error)));
        return;
    }
    dialogs.information(
        this, QStringLiteral("Success"),
        QStringLiteral("Database optimized successfully!\n\nCurrent size: %1").arg(megabytes_text(size)));
    log_activity(QStringLiteral("💾 Database optimized"));
}

void MainWindow::clear_old_data() {
    const std::optional<int> days = dialogs.get_int(
        this, QStringLiteral("Clear Old Data"), QStringLiteral("Delete data older than how many days?"), 90, 1, 365, 1);
    if (!days) {
        return;
    }
    MessageBoxSpec question{QMessageBox::Warning, QStringLiteral("Confirm Deletion"),
                            QStringLiteral("This will permanently delete all data older than %1 days.\n\n"
                                           "This action cannot be undone. Continue?")
                                .arg(*days)};
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.default_button = QMessageBox::No;
    if (dialogs.show_message(this, question).button != QMessageBox::Yes) {
        return;
    }
    try {
        database->clear_old_data(*days);
    } catch (const std::exception& error) {
        dialogs.critical(this, QStringLiteral("Error"),
                         QStringLiteral("Failed to clear old data:\n%1").arg(error_text(error)));
        return;
    }
    dialogs.information(this, QStringLiteral("Success"), QStringLiteral("Old data cleared successfully!"));
    log_activity(QStringLiteral("🗑️ Cleared data older than %1 days").arg(*days));
}

void MainWindow::open_watch_folder_location() {
    const QString folder = folder_input->text();
    if (folder.isEmpty()) {
        dialogs.information(this, QStringLiteral("No Folder Selected"),
                            QStringLiteral("Please select a watch folder first."));
        return;
    }
    open_folder_in_explorer(folder);
}

void MainWindow::open_output_folder_location() {
    // A run's own folder wins: the field may have been edited since the run started.
    if (config) {
        open_folder_in_explorer(config->organized_folder);
        return;
    }
    const QString field = output_input->text();
    if (!field.isEmpty()) {
        open_folder_in_explorer(field);
        return;
    }
    dialogs.information(this, QStringLiteral("No Output Folder"),
                        QStringLiteral("No output folder has been configured yet."));
}

void MainWindow::exit_application() {
    close();
}

} // namespace ordivane::ui
