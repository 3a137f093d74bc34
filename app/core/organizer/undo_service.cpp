// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/undo_service.h"

#include <QCoreApplication>

#include "app/core/common/logger.h"
#include "app/core/common/safe_move.h"
#include "app/core/organizer/duplicate_detector.h"
#include "app/core/platform/desktop_trash.h"
#include "app/core/platform/file_metadata.h"
#include "app/core/platform/native_path.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

namespace ordivane {

namespace {

// Takes back recorded file operations: moved and trashed files return to their original path, and
// copies are removed. undo_one() checks the row and the disk with blocked(), records an intent
// through claim_undo(), and only then changes files; the intent is completed on success and
// abandoned on failure. undo() adds a second undo_one() for a file the operation had replaced.
// preview_session() runs the same checks over a session without changing anything, while
// undo_session() carries the undos out.
std::filesystem::path fs_path(const QString& path) {
    return platform::native_path(path);
}

// Why the file at the destination is not the one the operation moved, or empty when it is. The
// digest decides where the row has one; without it the file must be the very file the move left
// there: same device, file number, size and modification time.
QString difference(const OperationRow& op, const std::optional<FiledFile>& filed) {
    // The size goes first because it needs no reading of the content. blocked() calls this only
    // for a regular file, so a size of 0 means an empty file and not a missing one.
    const qint64 size = QFileInfo(op.destination_path).size();
    if (size != op.file_size) {
        return QStringLiteral("its size is %1 bytes, the moved file had %2").arg(size).arg(op.file_size);
    }
    // A digest settles the question alone: a file with the same bytes but a new modification time
    // still counts as the moved one, and the stamp below is not consulted.
    if (op.file_hash && !op.file_hash->isEmpty()) {
        const QString digest = DuplicateDetector().compute_hash(op.destination_path);
        if (digest != *op.file_hash) {
            return QStringLiteral("its content is not the moved file's");
        }
        return {};
    }
    if (filed) {
        const platform::FileStamp now = platform::stamp_of(op.destination_path);
        if (now.modified_ns != filed->modified_ns) {
            return QStringLiteral("it was modified after the move");
        }
        // Device and file number are compared only if both the record and the present file have
        // them; otherwise size and modification time decide.
        if (filed->has_identity && now.has_identity &&
            (now.device != filed->device || now.file_number != filed->file_number)) {
            return QStringLiteral("another file has taken its place");
        }
    }
    return {};
}

// The journal's intent of undoing `op`: the file leaves where the operation put it.
MoveIntent undo_intent(const OperationRow& op) {
    // The direction is reversed: for a move from /in/a.pdf to /o/a.pdf the intent's source is
    // /o/a.pdf. The destination stays empty here; undo_one() fills in /in/a.pdf, and remove_copy()
    // leaves it empty.
    MoveIntent intent;
    intent.kind = QStringLiteral("undo");
    intent.filename = op.filename;
    intent.source = op.destination_path;
    intent.category = QStringLiteral("Undo");
    intent.file_size = op.file_size;
    intent.file_hash = op.file_hash;
    intent.undo_of = op.id;
    intent.owner_pid = QCoreApplication::applicationPid();
    return intent;
}

} // namespace

// Tells what occupies a path without following links, so a symbolic link is `other` even when its
// target is a file or is gone. An empty path counts as unoccupied.
PathEntry path_entry(const QString& path) {
    if (path.isEmpty()) {
        return PathEntry::none;
    }
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(fs_path(path), ec);
    // A missing path may set the error code too, and that is an ordinary answer. Any other error
    // throws, as reading it as `none` would make an unreadable place look free.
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

// The returned check is true while the file at the path is still the one an undo put there. It
// holds the database by reference, so the database must outlive it.
std::function<bool(const QString& path, const FileIdentity& now)> restore_check_for(const Database& database) {
    return [&database](const QString& path, const FileIdentity& now) {
        const std::optional<FiledFile> restored = database.get_restored_file(path);
        if (!restored || restored->size != now.size || restored->modified_ns != now.modified_ns) {
            return false;
        }
        // An inode of 0 is treated as no identity. Then, or when the record has none, the size and
        // modification time matched above are enough.
        return !(restored->has_identity && now.inode != 0 &&
                 (restored->device != now.device || restored->file_number != now.inode));
    };
}

std::optional<OperationRow> UndoService::find_operation(qint64 operation_id) const {
    return database_.get_operation(operation_id);
}

// Judges the row alone, without the disk. A row that moved nothing is reported as not undoable
// even if its can_undo is also false.
std::optional<UndoStatus> UndoService::refusal(const OperationRow& operation) {
    if (!operation.success || operation.destination_path.isEmpty()) {
        return UndoStatus::not_undoable;
    }
    if (!operation.can_undo) {
        return UndoStatus::already_undone;
    }
    return std::nullopt;
}

// Empty means the undo may go ahead; otherwise the result holds the reason. It changes nothing, so
// the preview and the real undo share it. Each check relies on the earlier ones: the row, then
// what is at the destination, then whether it is the same file, and last whether the original
// place is free.
std::optional<UndoResult> UndoService::blocked(const OperationRow& op) const {
    UndoResult result;
    result.operation = op;
    if (const std::optional<UndoStatus> refused = refusal(op)) {
        result.status = *refused;
        return result;
    }
    const PathEntry there = path_entry(op.destination_path);
    if (there == PathEntry::none) {
        result.status = UndoStatus::file_missing;
        return result;
    }
    if (there != PathEntry::file) {
        result.status = UndoStatus::not_the_moved_file;
        result.occupant = there;
        result.detail = there == PathEntry::folder ? QStringLiteral("it is a folder now")
                                                   : QStringLiteral("it is no regular file now");
        return result;
    }
    // The filed record carries the stamp that difference() falls back on when the row has no
    // digest.
    if (const QString why = difference(op, database_.get_filed_file(op.id)); !why.isEmpty()) {
        result.status = UndoStatus::not_the_moved_file;
        result.occupant = PathEntry::file;
        result.detail = why;
        return result;
    }
    // A copy goes away; everything else goes back to where it was, which must be free.
    if (op.operation_type != QLatin1String("copy")) {
        if (const PathEntry in_the_way = path_entry(op.original_path); in_the_way != PathEntry::none) {
            result.status = UndoStatus::original_occupied;
            result.occupant = in_the_way;
            return result;
        }
    }
    return std::nullopt;
}

// The order is fixed: the replaced file's original path is the name the move took, so undoing it
// first would be refused as occupied. The returned status is that of the requested operation; the
// second undo only adds also_restored or a log line.
UndoResult UndoService::undo(qint64 operation_id) {
    UndoResult result = undo_one(operation_id);
    if (result.status != UndoStatus::restored || !result.operation) {
        return result;
    }
    // The file a move sent to the trash to take its name comes back once the name is free again.
    if (const std::optional<qint64> replaced = database_.get_replaced(result.operation->id)) {
        const UndoResult older = undo_one(*replaced);
        if (older.status == UndoStatus::restored && older.operation) {
            result.also_restored = older.operation->original_path;
        } else if (older.status != UndoStatus::already_undone) {
            app_logger().warn("The file operation {} sent to the trash stays there: {}", result.operation->id,
                              describe(older).toStdString());
        }
    }
    return result;
}

// `where` is the place the operation put the file and `back` the place it came from. Both are
// empty when no row was found.
QString describe(const UndoResult& result) {
    const QString where = result.operation ? result.operation->destination_path : QString();
    const QString back = result.operation ? result.operation->original_path : QString();
    switch (result.status) {
    case UndoStatus::restored:
        // Removing a copy also ends with the status `restored`, so the operation type picks the
        // wording.
        return result.operation && result.operation->operation_type == QLatin1String("copy")
                   ? QStringLiteral("copy removed")
                   : QStringLiteral("restored");
    case UndoStatus::not_found:
        return QStringLiteral("operation not found");
    case UndoStatus::not_undoable:
        return QStringLiteral("it moved nothing");
    case UndoStatus::already_undone:
        return QStringLiteral("already undone");
    case UndoStatus::file_missing:
        return QStringLiteral("file not found at %1").arg(where);
    case UndoStatus::not_the_moved_file:
        // Both values go into one arg() call, so a "%2" inside the path is not mistaken for the
        // second placeholder.
        return QStringLiteral("%1 is not the file that was moved (%2)").arg(where, result.detail);
    case UndoStatus::original_occupied:
        return QStringLiteral("something already exists at %1").arg(back);
    // These two statuses share the closing line, since their reason is in `detail`.
    case UndoStatus::store_failed:
    case UndoStatus::failed:
        break;
    }
    return QStringLiteral("failed: %1").arg(result.detail);
}

QList<UndoResult> UndoService::preview_session(qint64 session_id) const {
    QList<UndoResult> preview;
    const QList<OperationRow> operations = database_.get_session_operations(session_id);
    // Collects the operations whose files a still undoable operation replaced, before the second
    // loop judges any row.
    QSet<qint64> with_their_move;
    for (const OperationRow& op : operations) {
        if (op.can_undo) {
            if (const std::optional<qint64> replaced = database_.get_replaced(op.id)) {
                with_their_move.insert(*replaced);
            }
        }
    }
    for (const OperationRow& op : operations) {
        if (op.operation_type == QLatin1String("undo") || !op.can_undo) {
            continue;
        }
        UndoResult would;
        would.operation = op;
        // blocked() would call this one occupied, because the file that replaced it still holds
        // its name. In a real run undo() frees that name first.
        if (with_their_move.contains(op.id)) {
            would.status = UndoStatus::restored; // comes back with the move that replaced it
        } else if (const std::optional<UndoResult> refused = blocked(op)) {
            would = *refused;
        } else {
            would.status = UndoStatus::restored;
        }
        preview.append(would);
    }
    return preview;
}

// Works through the rows as listed at the start. A refused or failed undo is added to the results
// and does not stop the rest.
QList<UndoResult> UndoService::undo_session(qint64 session_id) {
    QList<UndoResult> results;
    for (const OperationRow& op : database_.get_session_operations(session_id)) {
        if (op.operation_type == QLatin1String("undo") || !op.can_undo) {
            continue;
        }
        // Newest first: a file another undo of this run already put back is passed over.
        const std::optional<OperationRow> now = database_.get_operation(op.id);
        if (now && !now->can_undo) {
            continue;
        }
        results.append(undo(op.id));
    }
    return results;
}

UndoResult UndoService::undo_one(qint64 operation_id) {
    UndoResult result;
    result.operation = find_operation(operation_id);
    if (!result.operation) {
        result.status = UndoStatus::not_found;
        return result;
    }
    const OperationRow op = *result.operation;
    // Copies branch off before the refusal check because remove_copy() makes it through blocked(),
    // and because their undo deletes a file instead of moving one.
    if (op.operation_type == QLatin1String("copy")) {
        return remove_copy(op);
    }
    if (const std::optional<UndoStatus> refused = refusal(op)) {
        result.status = *refused;
        return result;
    }
    const bool from_trash = op.operation_type == QLatin1String("trash");

    // Stays at -1 until the claim, so the handler below can tell whether there is an intent to
    // abandon.
    qint64 intent_id = -1;
    MovedFile moved;
    try {
        if (std::optional<UndoResult> refused = blocked(op)) {
            if (refused->status == UndoStatus::original_occupied) {
                app_logger().warn("Undo of operation {} refused: {} already exists", op.id,
                                  op.original_path.toStdString());
            } else if (refused->status == UndoStatus::not_the_moved_file) {
                app_logger().warn("Undo of operation {} refused: {} {}", op.id, op.destination_path.toStdString(),
                                  refused->detail.toStdString());
            }
            return *refused;
        }

        MoveIntent intent = undo_intent(op);
        intent.destination = op.original_path;
        const QString original_folder = QFileInfo(op.original_path).absolutePath();
        // The names are chosen before the claim so that the intent holds the very ones
        // move_file_exact() will use. A restore from the trash is a plain rename and needs none.
        const MoveNames names = from_trash ? MoveNames{} : fresh_move_names(op.destination_path, original_folder);
        intent.claim = names.claim;
        intent.temporary = names.temporary;
        intent_id = claim_undo(op, intent, result, QStringLiteral("moved"));
        // Zero means no claim was made and claim_undo() has already set the status. Nothing on
        // disk has changed yet.
        if (intent_id == 0) {
            return result;
        }

        // The original folder may have been removed since the move. Coming after the claim, a
        // failure here also abandons the intent.
        std::filesystem::create_directories(fs_path(original_folder));
        if (from_trash) {
            // Out of the trash by a rename that replaces nothing; its entry there goes with it.
            const std::error_code error = platform::restore_from_trash(op.destination_path, op.original_path);
            // A name taken since blocked() looked is a refusal, not a failure: the file stays in
            // the trash and the intent is dropped.
            if (error == std::errc::file_exists) {
                database_.abandon_move(intent_id);
                app_logger().warn("Undo of operation {} refused: {} already exists", op.id,
                                  op.original_path.toStdString());
                result.status = UndoStatus::original_occupied;
                result.occupant = path_entry(op.original_path);
                return result;
            }
            if (error) {
                throw std::system_error(error,
                                        "Cannot restore " + op.destination_path.toStdString() + " from the trash");
            }
            // The trash restore reports only an error code, so the file is stamped at its new
            // place to fill the same record that move_file_exact() fills.
            const platform::FileStamp back = platform::stamp_of(op.original_path);
            moved = MovedFile{back.size, {}, back.device, back.file_number, back.modified_ns, back.has_identity};
        } else {
            try {
                move_file_exact(op.destination_path, op.original_path, {}, names, &moved);
            } catch (const MoveError& e) {
                // Only a taken target is handled here. Other move errors go on to the outer
                // handler, which abandons the intent and reports `failed`.
                if (!e.target_exists()) {
                    throw;
                }
                // Something took the name between the check and the rename; the move refused it.
                database_.abandon_move(intent_id);
                app_logger().warn("Undo of operation {} refused: {} already exists", op.id,
                                  op.original_path.toStdString());
                result.status = UndoStatus::original_occupied;
                result.occupant = path_entry(op.original_path);
                return result;
            }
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
    // Recorded as it now stands, so that a watcher in any process leaves it where it was put.
    result.record_id =
        database_.complete_move(intent_id, FiledFile{moved.size, op.file_hash, moved.has_identity, moved.device,
                                                     moved.file_number, moved.modified_ns});
    // The status follows the file and not the record: it is `restored` whatever complete_move()
    // returned.
    result.status = UndoStatus::restored;
    return result;
}

// Returns the intent's id, or 0 when the undo must not go on, with the status set in `result`.
// `what` completes the message, as in "so nothing was moved".
qint64 UndoService::claim_undo(const OperationRow& op, const MoveIntent& intent, UndoResult& result,
                               const QString& what) {
    const qint64 intent_id = database_.begin_undo(op.id, intent);
    // begin_undo() can answer 0 although the row read earlier still allowed the undo, so this
    // answer decides and not the earlier check.
    if (intent_id == 0) {
        result.status = UndoStatus::already_undone;
    } else if (intent_id < 0) {
        result.status = UndoStatus::store_failed;
        result.detail = QStringLiteral("The undo cannot be recorded in the history (database %1), so nothing was %2.")
                            .arg(database_.db_path(), what);
    }
    // Folds a store failure into the same stop value: -1 becomes 0, while 12 stays 12. Callers
    // need to test only for 0.
    return std::max<qint64>(intent_id, 0);
}

// Follows the steps of undo_one(), with a removal in place of the move. For a copy, blocked()
// leaves out the check of the original path, since nothing is put back there.
UndoResult UndoService::remove_copy(const OperationRow& op) {
    UndoResult result;
    result.operation = op;
    qint64 intent_id = -1;
    try {
        // Only the very copy that was made goes: one that was changed since is the user's now.
        if (std::optional<UndoResult> refused = blocked(op)) {
            if (refused->status == UndoStatus::not_the_moved_file) {
                app_logger().warn("Undo of operation {} refused: {} {}", op.id, op.destination_path.toStdString(),
                                  refused->detail.toStdString());
            }
            return *refused;
        }
        const MoveIntent intent = undo_intent(op); // no destination: the copy is removed
        intent_id = claim_undo(op, intent, result, QStringLiteral("removed"));
        if (intent_id == 0) {
            return result;
        }
        // Through the platform: Windows refuses a plain removal of a read-only copy.
        if (const std::error_code error = platform::remove_existing_file(op.destination_path)) {
            throw std::system_error(error, "Cannot remove the copy " + op.destination_path.toStdString());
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
    // No file description is passed, unlike after a move back, because no file is left to
    // describe.
    result.record_id = database_.complete_move(intent_id);
    result.status = UndoStatus::restored;
    return result;
}

} // namespace ordivane
