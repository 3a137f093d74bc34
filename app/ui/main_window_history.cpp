// SPDX-License-Identifier: LicenseRef-Proprietary
// The history and undo dialog and the feed lines of its restores.

#include "app/ui/main_window.h"

#include "app/core/logger.h"

namespace ordivane::ui {

void MainWindow::show_history() { app_logger().info("History is not available yet"); }

void MainWindow::on_file_restored(const QString&, const QString&) {
    app_logger().info("Restore notices are not available yet");
}

} // namespace ordivane::ui
