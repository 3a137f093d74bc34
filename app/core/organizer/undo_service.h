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
#include "app/core/watcher/file_identity.h"

#include <QString>
#include <QtGlobal>

#include <QList>

#include <functional>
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
    QString also_restored;                 // restored: a file the move had sent to the trash, back at this path
};

// The result in a few words: "restored", "copy removed", "file not found at ...", ...
QString describe(const UndoResult& result);

class UndoService {
public:
    // The store is borrowed and must outlive the service.
    explicit UndoService(Database& database);

    // The operation with this id, through the store's primary key.
    std::optional<OperationRow> find_operation(qint64 operation_id) const;

    // The refusal that the store's marks alone give (NotUndoable, AlreadyUndone), or none.
    static std::optional<UndoStatus> refusal(const OperationRow& operation);

    // Undoes the operation; never throws. A move (also a rename, a repeat, an undo) goes back;
    // a copy is removed, only while it is the very copy made; a file in the trash comes out
    // of it. A file a move sent to the trash to take its name is restored after the move.
    UndoResult undo(qint64 operation_id);

    // What undoing a run would do, newest operation first, nothing moved: restored for each file
    // that would go back (or copy that would go), the refusal for the others.
    QList<UndoResult> preview_session(qint64 session_id) const;
    // Undoes every operation of the run that is still undoable, newest first, each checked as
    // undo() checks it; one result per operation tried.
    QList<UndoResult> undo_session(qint64 session_id);

private:
    // Why the operation cannot be undone now, or nothing; looks only.
    std::optional<UndoResult> blocked(const OperationRow& op) const;
    UndoResult undo_one(qint64 operation_id);
    UndoResult remove_copy(const OperationRow& op);
    // Claims the undo and records its intent; the intent's id, or 0 with `result` saying why not
    // (already undone, or the store cannot record it, so nothing is `what` — moved, removed).
    qint64 claim_undo(const OperationRow& op, const MoveIntent& intent, UndoResult& result, const QString& what);

    Database& database_;
};

// Whether the file at `path`, in the state `now`, is the one the last undo to that path put
// back, as the store records it (so across processes): for a watcher to leave it alone.
std::function<bool(const QString& path, const FileIdentity& now)> restore_check_for(const Database& database);

// What is at `path`; throws std::filesystem::filesystem_error when it cannot be inspected.
PathEntry path_entry(const QString& path);

} // namespace ordivane
