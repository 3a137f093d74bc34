// SPDX-License-Identifier: LicenseRef-Proprietary
// The history and undo dialog and the feed lines of its restores.

#include "app/ui/window/main_window.h"

#include "app/core/common/logger.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/history/history_viewer.h"
#include "app/ui/window/run_controller.h"

namespace ordivane::ui {

void MainWindow::show_history() {
    if (!database_) {
        dialogs_.warning(this, tr("Database Not Available"),
                         tr("Database not initialized. Please start monitoring first."));
        return;
    }
    try {
        HistoryViewer viewer(*database_, dialogs_, this);
        connect(&viewer, &HistoryViewer::file_restored, this, &MainWindow::on_file_restored);
        connect(&viewer, &HistoryViewer::file_put_back, this, &MainWindow::on_file_put_back);
        viewer.exec();
    } catch (const std::exception& e) {
        log_error_with_trace(std::string("Failed to show history: ") + e.what(), e);
        dialogs_.critical(this, tr("Error"), tr("Failed to open history:\n%1").arg(QString::fromStdString(e.what())));
    }
}

// A continuous run would otherwise take the restored file again half a second later and, its
// fingerprint being known, file it as a duplicate.
void MainWindow::on_file_put_back(const QString& path) {
    run_->leave_alone(path);
}

void MainWindow::on_file_restored(const QString& filename, const QString& message) {
    log_activity(tr("↩️ Restored: %1 - %2").arg(filename, message));
}

} // namespace ordivane::ui
