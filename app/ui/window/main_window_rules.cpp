// SPDX-License-Identifier: LicenseRef-Proprietary
// The Rules tab's operations: the summary list, the rules manager and the rules test.

#include "app/ui/window/main_window.h"

#include "app/core/common/logger.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/rules/rules_manager.h"
#include "app/ui/window/rules_tab.h"

#include <QFileInfo>

namespace ordivane::ui {

void MainWindow::update_rules_summary() {
    rules_tab->show_rules(rules_engine->rules());
}

void MainWindow::manage_rules() {
    try {
        RulesManager manager(*rules_engine, dialogs, this);
        connect(&manager, &RulesManager::rules_changed, this, &MainWindow::update_rules_summary);
        manager.exec();
    } catch (const std::exception& e) {
        log_error_with_trace(std::string("Failed to open rules manager: ") + e.what(), e);
        dialogs.critical(this, QStringLiteral("Error"),
                         QStringLiteral("Failed to open rules manager:\n%1").arg(QString::fromStdString(e.what())));
    }
}

void MainWindow::test_rules() {
    const QString path = dialogs.get_open_file_name(this, QStringLiteral("Select File to Test Rules"), QString(),
                                                    QStringLiteral("All Files (*.*)"));
    if (path.isEmpty()) {
        return;
    }
    const QString filename = QFileInfo(path).fileName();
    const std::optional<QString> target = rules_engine->apply_rules(path, nullptr);
    if (target && !target->isEmpty()) {
        dialogs.information(this, QStringLiteral("Rule Match Found"),
                            QStringLiteral("File: %1\n\nWould be organized to:\n%2").arg(filename, *target));
    } else {
        dialogs.information(
            this, QStringLiteral("No Match"),
            QStringLiteral("File: %1\n\nNo matching rule found.\nWould use standard classification.").arg(filename));
    }
}

} // namespace ordivane::ui
