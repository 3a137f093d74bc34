// SPDX-License-Identifier: LicenseRef-Proprietary
#include "cli/cli_undo.h"

#include "app/core/database/database.h"
#include "app/core/organizer/undo_service.h"

namespace ordivane::cli {

// Takes back one recorded operation and turns the result into a sentence for the user. The row is
// looked up first, so the outcome carries the filename and both paths even when the undo is then
// refused; for an unknown id they stay empty. The service does the undoing, and the switch
// translates its status into a message. A caller has to test restored, because from and to are
// filled on failures as well.
UndoOutcome undo_operation(Database& database, qint64 operation_id) {
    UndoService service(database);
    UndoOutcome outcome;
    const std::optional<OperationRow> found = service.find_operation(operation_id);
    if (!found) {
        outcome.message = QStringLiteral("Operation %1 not found").arg(operation_id);
        return outcome;
    }
    const OperationRow& op = *found;
    outcome.filename = op.filename;
    // The recorded move is read backwards: a move from /w/a.txt to /w/Organized/a.txt gives from =
    // /w/Organized/a.txt and to = /w/a.txt.
    outcome.from = op.destination_path;
    outcome.to = op.original_path;
    // Undos are stored as operations with ids of their own, so such a row can be found here; it is
    // turned away before the service is asked.
    if (op.operation_type == QLatin1String("undo")) {
        outcome.message = QStringLiteral("Operation %1 is itself an undo").arg(operation_id);
        return outcome;
    }
    const UndoResult result = service.undo(operation_id);
    switch (result.status) {
    case UndoStatus::restored:
        outcome.restored = true;
        if (op.operation_type == QLatin1String("copy")) {
            // Undoing a copy takes the copy away and brings nothing back, so no return path is
            // reported.
            outcome.to.clear();
            outcome.message = QStringLiteral("Copy removed");
        } else if (!result.also_restored.isEmpty()) {
            outcome.message = QStringLiteral("File restored; %1 back from the trash").arg(result.also_restored);
        } else {
            outcome.message = QStringLiteral("File restored");
        }
        return outcome;
    case UndoStatus::not_found:
        outcome.message = QStringLiteral("Operation %1 not found").arg(operation_id);
        break;
    case UndoStatus::not_undoable:
        outcome.message = QStringLiteral("Operation %1 moved nothing").arg(operation_id);
        break;
    case UndoStatus::already_undone:
        outcome.message = QStringLiteral("Operation %1 was already undone").arg(operation_id);
        break;
    case UndoStatus::file_missing:
        outcome.message = QStringLiteral("Cannot undo: File not found at: %1").arg(op.destination_path);
        break;
    case UndoStatus::not_the_moved_file:
        outcome.message = QStringLiteral("Cannot undo: %1 is not the file that was moved (%2)")
                              .arg(op.destination_path, result.detail);
        break;
    case UndoStatus::original_occupied:
        outcome.message =
            QStringLiteral("Cannot undo: something already exists at the original location: %1; the file is "
                           "still at %2")
                .arg(op.original_path, op.destination_path);
        break;
    case UndoStatus::store_failed:
    case UndoStatus::failed:
        outcome.message = QStringLiteral("Failed to undo: %1").arg(result.detail);
        break;
    }
    return outcome;
}

} // namespace ordivane::cli
