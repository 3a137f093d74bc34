// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/workers/update_check_thread.h"

#include "app/core/common/logger.h"

namespace ordivane::ui {

// The checker itself is not built here, only the recipe for it: an empty factory is replaced by
// one making a default UpdateChecker, since calling an empty std::function would throw.
UpdateCheckThread::UpdateCheckThread(bool show_no_update, UpdateCheckerFactory make_checker, QObject* parent)
    : QThread(parent), show_no_update_(show_no_update), make_checker_(std::move(make_checker)) {
    // Registers the type so that update_found can carry it through a queued connection to another
    // thread.
    qRegisterMetaType<ordivane::UpdateInfo>();
    if (!make_checker_) {
        make_checker_ = [] { return std::make_unique<UpdateChecker>(); };
    }
}

// The flag is tested before each costly step and nothing sets it again, so an object stopped
// before start() ends without building a checker.
void UpdateCheckThread::run() {
    try {
        if (!is_running_.load()) {
            return;
        }
        const std::unique_ptr<UpdateChecker> checker = make_checker_();
        if (!is_running_.load()) {
            return;
        }
        // Short-circuits: a check the user asked for never consults the throttle.
        if (!show_no_update_ && !checker->should_check_for_updates()) {
            return;
        }
        if (!is_running_.load()) {
            return;
        }
        const UpdateCheckResult result = checker->check_for_updates();
        switch (result.outcome) {
        case UpdateOutcome::newer:
            Q_EMIT update_found(checker->get_update_info());
            break;
        case UpdateOutcome::not_newer:
            if (show_no_update_) {
                Q_EMIT no_update();
            }
            break;
        case UpdateOutcome::failed:
            // A stop during the request silences a failure, while the other two outcomes are still
            // reported.
            if (is_running_.load()) {
                Q_EMIT check_failed(result.error);
            }
            break;
        }
    } catch (const std::exception& e) {
        app_logger().error("Update check thread error: {}", e.what());
        if (is_running_.load()) {
            Q_EMIT check_failed(QString::fromStdString(e.what()));
        }
    }
}

} // namespace ordivane::ui
