// SPDX-License-Identifier: LicenseRef-Proprietary
// The update checks (background and manual), their result dialogs and the About box.

#include "app/ui/main_window.h"

#include "app/core/logger.h"

namespace ordivane::ui {

void MainWindow::check_for_updates_background() { app_logger().info("Background update check is not available yet"); }

void MainWindow::check_for_updates_manual() { app_logger().info("Update check is not available yet"); }

void MainWindow::on_update_found(const UpdateInfo&) { app_logger().info("Update dialog is not available yet"); }

void MainWindow::on_no_update_available() { app_logger().info("No-update dialog is not available yet"); }

void MainWindow::show_about() { app_logger().info("About is not available yet"); }

} // namespace ordivane::ui
