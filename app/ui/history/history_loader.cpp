// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/history/history_loader.h"

#include "app/core/common/logger.h"

#include <exception>
#include <string>

namespace ordivane::ui {

void HistoryLoader::load(const HistoryRequest& request) {
    Q_EMIT load_started();
    HistoryAnswer answer;
    answer.generation = request.generation;
    answer.offset = request.offset;
    answer.search = request.operations.value_or(QString());
    // The store answers its own failures with an empty list; what is caught here is allocation,
    // which must not escape into the thread's event loop. A part that failed still answers (empty),
    // so the dialog never waits for it.
    if (request.operations) {
        try {
            answer.operations = request.operations->isEmpty()
                                    ? database_.get_undoable_operations(HISTORY_PAGE, request.offset)
                                    : database_.search_operations(*request.operations, HISTORY_PAGE, request.offset);
        } catch (const std::exception& e) {
            log_error_with_trace("Failed to load history: " + std::string(e.what()), e);
            answer.operations.emplace();
        }
        QList<qint64> ids;
        for (const OperationRow& op : *answer.operations) {
            ids.append(op.id);
        }
        try {
            answer.backups = database_.get_backup_paths(ids);
        } catch (const std::exception& e) {
            log_error_with_trace("Failed to load history: " + std::string(e.what()), e);
        }
    }
    if (request.statistics) {
        try {
            answer.statistics = database_.get_category_summary();
        } catch (const std::exception& e) {
            app_logger().error("Failed to load statistics: {}", e.what());
            answer.statistics.emplace();
        }
    }
    if (request.sessions) {
        try {
            answer.sessions = database_.get_recent_sessions(RECENT_SESSIONS);
        } catch (const std::exception& e) {
            app_logger().error("Failed to load sessions: {}", e.what());
            answer.sessions.emplace();
        }
    }
    Q_EMIT answered(answer);
}

} // namespace ordivane::ui
