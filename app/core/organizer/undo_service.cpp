// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/undo_service.h"

#include <QCoreApplication>

#include "app/core/common/logger.h"
#include "app/core/common/safe_move.h"
#include "app/core/organizer/duplicate_detector.h"
#include "app/core/platform/native_path.h"

#include <QFile>
#include <QFileInfo>

#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <system_error>

namespace ordivane {

namespace {

std::filesystem::path fs_path(const QString& path) {
    return platform::native_path(path);
}

// Why the file at the destination is not the one the operation moved, or empty when it is.
QString difference(const OperationRow& op) {
    const qint64 size = QFileInfo(op.destination_path).size();
    if (size != op.file_size) {
        return QStringLiteral("its size is %1 bytes, the moved file had %2").arg(size).arg(op.file_size);
    }
    if (op.file_hash && !op.file_hash->isEmpty()) {
        const QString digest = DuplicateDetector().compute_hash(op.destination_path);
        if (digest != *op.file_hash) {
            return QStringLiteral("its content is not the moved file's");
        }
    }
    return {};
}

} // namespace

PathEntry path_entry(const QString& path) {
    if (path.isEmpty()) {
        return PathEntry::none;
    }
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(fs_path(path), ec);
    if (ec && status.type() != std::filesystem::file_type::not_found) {
        throw std::filesystem::filesystem_error("Cannot inspect path", fs_path(path), ec);
    }
    switch (status.type()) {
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::none:
        return PathEntry::none;
    case std::filesystem::file_type::regular:
        return PathEntry::file;
    case std::filesystem::file_type::directory:
        return PathEntry::folder;
    default:
        return PathEntry::other;
    }
}

UndoService::UndoService(Database& database) : database_(database) {}

std::optional<OperationRow> UndoService::find_operation(qint64 operation_id) const {
    return database_.get_operation(operation_id);
}

std::optional<UndoStatus> UndoService::refusal(const OperationRow& operation) {
    if (!operation.success || operation.destination_path.isEmpty()) {
        return UndoStatus::not_undoable;
    }
    if (!operation.can_undo) {
        return UndoStatus::already_undone;
    }
    return std::nullopt;
}

UndoResult UndoService::undo(qint64 operation_id) {
    UndoResult result;
    result.operation = find_operation(operation_id);
    if (!result.operation) {
        result.status = UndoStatus::not_found;
        return result;
    }
    const OperationRow op = *result.operation;
    if (const std::optional<UndoStatus> refused = refusal(op)) {
        result.status = *refused;
        return result;
    }

    qint64 intent_id = -1;
    try {
        const PathEntry moved = path_entry(op.destination_path);
        if (moved == PathEntry::none) {
            result.status = UndoStatus::file_missing;
            return result;
        }
        if (moved != PathEntry::file) {
            result.status = UndoStatus::not_the_moved_file;
            result.occupant = moved;
            result.detail = moved == PathEntry::folder ? QStringLiteral("it is a folder now")
                                                       : QStringLiteral("it is no regular file now");
            app_logger().warn("Undo of operation {} refused: {} {}", op.id, op.destination_path.toStdString(),
                              result.detail.toStdString());
            return result;
        }
        if (const QString why = difference(op); !why.isEmpty()) {
            result.status = UndoStatus::not_the_moved_file;
            result.occupant = PathEntry::file;
            result.detail = why;
            app_logger().warn("Undo of operation {} refused: {} {}", op.id, op.destination_path.toStdString(),
                              why.toStdString());
            return result;
        }
        if (const PathEntry in_the_way = path_entry(op.original_path); in_the_way != PathEntry::none) {
            app_logger().warn("Undo of operation {} refused: {} already exists", op.id, op.original_path.toStdString());
            result.status = UndoStatus::original_occupied;
            result.occupant = in_the_way;
            return result;
        }

        MoveIntent intent;
        intent.kind = QStringLiteral("undo");
        intent.filename = op.filename;
        intent.source = op.destination_path;
        intent.destination = op.original_path;
        intent.category = QStringLiteral("Undo");
        intent.file_size = op.file_size;
        intent.file_hash = op.file_hash;
        intent.undo_of = op.id;
        intent.owner_pid = QCoreApplication::applicationPid();
        intent_id = database_.begin_undo(op.id, intent);
        if (intent_id == 0) {
            result.status = UndoStatus::already_undone;
            return result;
        }
        if (intent_id < 0) {
            result.status = UndoStatus::store_failed;
            result.detail = QStringLiteral("The undo cannot be recorded in the history (database %1), so nothing "
                                           "was moved.")
                                .arg(database_.db_path());
            return result;
        }

        std::filesystem::create_directories(fs_path(QFileInfo(op.original_path).absolutePath()));
        try {
            move_file_exact(op.destination_path, op.original_path);
        } catch (const MoveError& e) {
            if (!e.target_exists()) {
                throw;
            }
            // Something took the name between the check and the rename; the move refused it.
            database_.abandon_move(intent_id);
            app_logger().warn("Undo of operation {} refused: {} already exists", op.id, op.original_path.toStdString());
            result.status = UndoStatus::original_occupied;
            result.occupant = path_entry(op.original_path);
            return result;
        }
    } catch (const std::exception& e) {
        if (intent_id > 0) {
            database_.abandon_move(intent_id);
        }
        log_error_with_trace("Failed to undo operation: " + std::string(e.what()), e);
        result.status = UndoStatus::failed;
        result.detail = QString::fromUtf8(e.what());
        return result;
    }

    // The file is back. If the record cannot be written now, its intent stays open and the next
    // start writes it.
    result.record_id = database_.complete_move(intent_id);
    result.status = UndoStatus::restored;
    return result;
}

} // namespace ordivane
