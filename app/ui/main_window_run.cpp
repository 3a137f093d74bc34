// SPDX-License-Identifier: LicenseRef-Proprietary
// Run control: continuous and batch runs, the workers' results and the close flow.

#include "app/ui/main_window.h"

#include "app/core/logger.h"

#include <QCloseEvent>

namespace ordivane::ui {

// Answers run control and worker results by writing one info line per call, without reading the
// file, progress or summary arguments. No method calls another or keeps state, so they may come in
// any order. Only closeEvent does more.
void MainWindow::start_monitoring() { app_logger().info("Start monitoring is not available yet"); }

void MainWindow::start_continuous_mode() { app_logger().info("Continuous mode is not available yet"); }

void MainWindow::start_batch_mode() { app_logger().info("Batch mode is not available yet"); }

void MainWindow::stop_monitoring() { app_logger().info("Stop monitoring is not available yet"); }

void MainWindow::on_file_processed(const QString&, bool, const QString&, const QString&, qint64) {
    app_logger().info("File results are not available yet");
}

void MainWindow::on_batch_progress(int, int) { app_logger().info("Batch progress is not available yet"); }

void MainWindow::on_batch_complete(int, int, int) { app_logger().info("Batch summary is not available yet"); }

void MainWindow::closeEvent(QCloseEvent* event) {
    app_logger().info("Close handling is not available yet");
    // The base handler gets the event untouched; by default it accepts it, so the window really
    // closes after the log line.
    QMainWindow::closeEvent(event);
}

} // namespace ordivane::ui
