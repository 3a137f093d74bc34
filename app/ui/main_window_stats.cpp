// SPDX-License-Identifier: LicenseRef-Proprietary
// The live numbers: refresh timers, the Dashboard counters and the Analytics tab's tables.

#include "app/ui/main_window.h"

#include "app/core/logger.h"

#include <QWidget>

namespace ordivane::ui {

void MainWindow::setup_timers() { app_logger().info("Refresh timers are not available yet"); }

void MainWindow::update_stats() { app_logger().info("Statistics refresh is not available yet"); }

void MainWindow::update_analytics() { app_logger().info("Analytics refresh is not available yet"); }

QWidget* MainWindow::create_stats_table_widget() {
    app_logger().info("Statistics tables are not available yet");
    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("stats_tables"));
    return widget;
}

} // namespace ordivane::ui
