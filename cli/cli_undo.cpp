// SPDX-License-Identifier: LicenseRef-Proprietary
#include "cli/cli_undo.h"

#include "app/core/common/logger.h"
#include "app/core/common/safe_move.h"
#include "app/core/database/database.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace ordivane::cli {

namespace {

namespace fs = std::filesystem;

fs::path fs_path(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

// Whether anything (a file, a folder, a dangling link) is at `path`.
bool something_at(const QString& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(fs_path(path), error);
    return fs::exists(status) || (error && error != std::errc::no_such_file_or_directory);
}

std::optional<OperationRow> find_operation(const Database& database, qint64 operation_id) {
    for (const OperationRow& row : database.get_operation_history(std::numeric_limits<int>::max())) {
        if (row.id == operation_id) {
            return row;
        }
    }
    return std::nullopt;
}

} // namespace

UndoOutcome undo_operation(Database& database, qint64 operation_id) {
    UndoOutcome outcome;
    const std::optional<OperationRow> found = find_operation(database, operation_id);
    if (!found) {
        outcome.message = QStringLiteral("Operation %1 not found").arg(operation_id);
        return outcome;
    }
    const OperationRow& op = *found;
    outcome.filename = op.filename;
    outcome.from = op.destination_path;
    outcome.to = op.original_path;
    if (op.operation_type == QLatin1String("undo")) {
        outcome.message = QStringLiteral("Operation %1 is itself an undo").arg(operation_id);
        return outcome;
    }
    if (!op.success || op.destination_path.isEmpty()) {
        outcome.message = QStringLiteral("Operation %1 moved nothing").arg(operation_id);
        return outcome;
    }
    if (!op.can_undo) {
        outcome.message = QStringLiteral("Operation %1 was already undone").arg(operation_id);
        return outcome;
    }
    try {
        if (!something_at(op.destination_path)) {
            outcome.message = QStringLiteral("Cannot undo: File not found at: %1").arg(op.destination_path);
            return outcome;
        }
        if (something_at(op.original_path)) {
            app_logger().warn("Undo of operation {} refused: {} already exists", op.id, to_std(op.original_path));
            outcome.message =
                QStringLiteral("Cannot undo: something already exists at the original location: %1; the file is "
                               "still at %2")
                    .arg(op.original_path, op.destination_path);
            return outcome;
        }
        fs::create_directories(fs_path(QFileInfo(op.original_path).absolutePath()));
        move_file_exact(op.destination_path, op.original_path);
    } catch (const MoveError& error) {
        if (error.target_exists()) {
            app_logger().warn("Undo of operation {} refused: {} already exists", op.id, to_std(op.original_path));
        } else {
            log_error_with_trace("Failed to undo operation: " + std::string(error.what()), error);
        }
        outcome.message = QStringLiteral("Failed to undo: %1").arg(QString::fromUtf8(error.what()));
        return outcome;
    } catch (const std::exception& error) {
        log_error_with_trace("Failed to undo operation: " + std::string(error.what()), error);
        outcome.message = QStringLiteral("Failed to undo: %1").arg(QString::fromUtf8(error.what()));
        return outcome;
    }

    database.mark_operation_undone(op.id);
    // The record of the undo runs the other way: from where the file was to where it is now.
    database.log_operation(op.filename, op.destination_path, op.original_path, QStringLiteral("Undo"),
                           QStringLiteral("undo"), op.file_size, std::nullopt, true, std::nullopt);
    outcome.restored = true;
    outcome.message = QStringLiteral("File restored");
    return outcome;
}

} // namespace ordivane::cli
