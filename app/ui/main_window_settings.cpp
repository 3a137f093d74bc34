// SPDX-License-Identifier: LicenseRef-Proprietary
// The settings file and the maintenance commands of the Settings and Logs tabs and the tray.

#include "app/ui/main_window.h"

#include "app/core/logger.h"

namespace ordivane::ui {

// Answers the settings, log, database, folder and exit commands by writing one info line through
// app_logger() and returning. No member of the window is read or changed and no command calls
// another, so they may come in any order and be repeated; the only trace of a call is its line in
// the log.
void MainWindow::save_config() { app_logger().info("Save configuration is not available yet"); }

void MainWindow::load_config() { app_logger().info("Load configuration is not available yet"); }

void MainWindow::reset_config() { app_logger().info("Reset to defaults is not available yet"); }

void MainWindow::export_logs() { app_logger().info("Export logs is not available yet"); }

void MainWindow::optimize_database() { app_logger().info("Optimize database is not available yet"); }

void MainWindow::clear_old_data() { app_logger().info("Clear old data is not available yet"); }

void MainWindow::open_watch_folder_location() { app_logger().info("Open watch folder is not available yet"); }

void MainWindow::open_output_folder_location() { app_logger().info("Open output folder is not available yet"); }

void MainWindow::exit_application() { app_logger().info("Exit is not available yet"); }

} // namespace ordivane::ui
