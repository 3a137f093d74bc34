// SPDX-License-Identifier: LicenseRef-Proprietary
// The system tray integration of the window.

#include "app/ui/main_window.h"

#include "app/core/logger.h"

namespace ordivane::ui {

void MainWindow::setup_system_tray() { app_logger().info("System tray integration is not available yet"); }

void MainWindow::show_from_tray() { app_logger().info("Show from tray is not available yet"); }

} // namespace ordivane::ui
