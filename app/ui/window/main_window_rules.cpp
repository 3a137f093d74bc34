// SPDX-License-Identifier: LicenseRef-Proprietary
// The Rules tab's operations: the summary list, the rules manager and the rules test.

#include "app/ui/window/main_window.h"

#include "app/core/common/logger.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/core/run/run_preview.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/common/store_reads.h"
#include "app/ui/rules/rules_manager.h"
#include "app/ui/window/rules_tab.h"

#include "app/core/settings/settings.h"

#include <QFileInfo>

namespace ordivane::ui {

// Shows the engine's rules on the Rules tab, opens the dialog that edits them, and tries them on
// one chosen file. The rules engine is the shared state: the dialog edits that same object, and
// its change signal leads back here to redraw the list. A test builds a run configuration from the
// controls, plans the file on the store's thread, and then picks an answer box by the reason in
// the plan. The plan's reason alone decides which box appears.
void MainWindow::update_rules_summary() {
    rules_tab_->show_rules(rules_engine_->rules());
}

void MainWindow::manage_rules() {
    try {
        RulesManager manager(*rules_engine_, dialogs_, this);
        const Settings settings = current_settings();
        manager.set_content_analysis(settings.content_analysis);
        QStringList folders;
        for (const WatchFolder& folder : settings.watch_folders()) {
            // An entry without a path is left out, but one that is switched off still goes to the
            // manager, since only the path is looked at here.
            if (!folder.path.isEmpty()) {
                folders << folder.path;
            }
        }
        manager.set_watch_folders(folders);
        // Without a main watch folder no run configuration is built, and the manager opens without
        // a preview.
        if (!settings.watch_folder.isEmpty()) {
            try {
                manager.set_preview_config(run_config(settings));
            } catch (const ConfigValidationError& error) {
                // Settings that fail validation cost only the preview: the inner catch keeps them
                // from reaching the outer one, so the rules can still be edited.
                app_logger().warn("No rule preview: {}", error.what());
            }
        }
        // Connected before exec, which returns only once the dialog is closed, so the tab's list
        // follows each reported change while the dialog is open.
        connect(&manager, &RulesManager::rules_changed, this, &MainWindow::update_rules_summary);
        manager.exec();
    } catch (const std::exception& e) {
        log_error_with_trace(std::string("Failed to open rules manager: ") + e.what(), e);
        dialogs_.critical(this, tr("Error"),
                          tr("Failed to open rules manager:\n%1").arg(QString::fromStdString(e.what())));
    }
}

void MainWindow::test_rules() {
    const QString path =
        dialogs_.get_open_file_name(this, tr("Select File to Test Rules"), QString(), tr("All Files (*.*)"));
    if (path.isEmpty()) {
        return;
    }
    // The test asks the engine for the file's plan, so it reads the file's content exactly as the
    // next run would with the options now on the Dashboard, and moves or records nothing. The plan
    // reads the store and the file (a text recognition may take seconds): on the store's thread.
    Settings settings = current_settings();
    // The chosen file's own folder stands in for a missing watch folder: for /data/in/a.pdf that
    // is /data/in. Only this local copy of the settings changes.
    if (settings.watch_folder.isEmpty()) {
        settings.watch_folder = QFileInfo(path).absolutePath();
    }
    const AppConfig config = run_config(settings);
    ++rules_tests_running_;
    // The configuration and path are captured by value because this method returns before the plan
    // is made.
    store_reads_->run(
        this,
        [config, parts = PlanParts{database_.get(), content_analyzer_.get(), rules_engine_.get()}, path] {
            return plan_file(config, parts, path);
        },
        [this](const FileOutcome& plan) {
            // Counted down before the box opens, so a test whose answer is being read no longer
            // counts as running.
            --rules_tests_running_;
            show_rules_test(plan);
        },
        [this](const std::exception_ptr& failure) {
            // A failed plan must lower the count too, or it would stay above zero for good.
            --rules_tests_running_;
            log_store_failure("Failed to test rules", failure);
        });
}

void MainWindow::show_rules_test(const FileOutcome& plan) {
    const QString filename = plan.file_name();
    switch (plan.reason) {
    case DecisionReason::rule:
        // The texts go in through one arg call, so a file name containing "%2" is not itself taken
        // for a placeholder.
        dialogs_.information(
            this, tr("Rule Match Found"),
            tr("File: %1\n\nWould be organized to:\n%2\n\nRule: %3").arg(filename, plan.category, plan.rule_name));
        return;
    case DecisionReason::content:
    // No rule matched, yet the file would still move: content and classifier share this box and
    // differ only in the sentence naming the method.
    case DecisionReason::classifier:
        dialogs_.information(this, tr("No Match"),
                             tr("File: %1\n\nNo matching rule found.\n%2\n\nWould be organized to:\n%3 (%4)")
                                 .arg(filename,
                                      plan.reason == DecisionReason::content ? tr("Would use the content analysis.")
                                                                             : tr("Would use standard classification."),
                                      plan.category, reason_text(plan)));
        return;
    case DecisionReason::duplicate:
        dialogs_.information(this, tr("Duplicate"),
                             tr("File: %1\n\nSame content as an earlier file:\n%2\n\nWould go to:\n%3")
                                 .arg(filename, plan.duplicate_of, plan.destination_folder()));
        return;
    // These reasons are spelled out instead of using a default, so a compiler that checks switches
    // over enums can point out a newly added one. All of them lead to the box below.
    case DecisionReason::too_large:
    case DecisionReason::in_progress:
    case DecisionReason::empty:
    case DecisionReason::filtered:
    case DecisionReason::symlink:
    case DecisionReason::invalid_name:
    case DecisionReason::hidden:
    case DecisionReason::left_by_rule:
    case DecisionReason::conflict:
    case DecisionReason::missing:
    case DecisionReason::taken:
    case DecisionReason::error:
        break;
    }
    dialogs_.information(this, tr("Not Organized"),
                         tr("File: %1\n\nWould stay where it is:\n%2").arg(filename, reason_text(plan)));
}

} // namespace ordivane::ui
