// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Undo of one recorded operation: the file goes back from where the operation put it to where
// it came from, exactly once, and only if it is still the file that was moved.
//
// The operation is looked up by its id. An undo is refused, with nothing moved and nothing
// marked, when the operation failed or moved nothing, when it is already undone, when nothing
// is at its destination any more, when what is there now is a folder or another file (a
// different size or, where a fingerprint was recorded, different bytes), or when something
// already occupies the original location (nothing is ever overwritten). The store's mark is
// taken before the file moves, together with the intent of the move back (see MoveIntent), so
// two undos of one operation cannot both move a file, and a crash in between is resolved at the
// next start. When the file is back, the undo record is written and the content's fingerprint
// leaves the duplicate registry: a restored file is no repeat of anything.

#include "app/core/database/database.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace ordivane {

enum class UndoStatus {
    restored,           // the file is back at original_path
    not_found,          // no operation has this id
    not_undoable,       // a failed attempt: it moved nothing
    already_undone,     // can_undo is 0 (also when another undo took it first)
    file_missing,       // nothing at destination_path
    not_the_moved_file, // destination_path now holds a folder or a different file
    original_occupied,  // something is at original_path
    store_failed,       // the undo could not be recorded, so nothing was moved
    failed,             // creating the folder or moving the file failed; nothing changed
};

// What stands at a path, a final symbolic link not followed.
enum class PathEntry { none, file, folder, other };

struct UndoResult {
    UndoStatus status = UndoStatus::failed;
    std::optional<OperationRow> operation; // as it was before the undo, when found
    PathEntry occupant = PathEntry::none;  // OriginalOccupied: at original_path; NotTheMovedFile: at destination_path
    QString detail;                        // why, in words (NotTheMovedFile, StoreFailed, Failed)
    qint64 record_id = -1;                 // Restored: the undo record's id (-1 when it could not be written yet)
};

class UndoService {
public:
    // The store is borrowed and must outlive the service.
    explicit UndoService(Database& database);

    // The operation with this id, through the store's primary key.
    std::optional<OperationRow> find_operation(qint64 operation_id) const;

    // The refusal that the store's marks alone give (NotUndoable, AlreadyUndone), or none.
    static std::optional<UndoStatus> refusal(const OperationRow& operation);

    // Undoes the operation; never throws.
    UndoResult undo(qint64 operation_id);

private:
    Database& database_;
};

// What is at `path`; throws std::filesystem::filesystem_error when it cannot be inspected.
PathEntry path_entry(const QString& path);

} // namespace ordivane
