// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/move_recovery.h"

#include "app/core/platform/process_probe.h"

#include "app/core/platform/native_path.h"

#include <QCoreApplication>
#include <QDateTime>

#include "app/core/common/logger.h"
#include "app/core/common/safe_move.h"
#include "app/core/database/database.h"
#include "app/core/organizer/duplicate_detector.h"
#include "app/core/platform/desktop_trash.h"
#include "app/core/platform/file_metadata.h"
#include "app/core/platform/no_replace_move.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

namespace ordivane {

namespace {

// What is at a path, without following a final symbolic link.
struct EntryState {
    std::filesystem::file_type type = std::filesystem::file_type::none;
};

std::optional<EntryState> lstat_of(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(platform::native_path(path), error);
    if (error || !std::filesystem::exists(status))
        return std::nullopt;
    return EntryState{status.type()};
}

bool process_alive(qint64 pid) {
    if (pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return false; // our own intents are left-overs: nothing in this process is mid-move now
    return platform::process_running(pid);
}

// Removes a hidden copy the intent names, when it is a file (a copy is never a folder).
bool remove_named_copy(const QString& path) {
    const std::optional<EntryState> st = lstat_of(path);
    if (!st || st->type == std::filesystem::file_type::directory)
        return false;
    // Through the platform: a copy of a read-only file is read-only too, which Windows will not
    // remove plainly.
    const std::error_code error = platform::remove_existing_file(path);
    if (!error) {
        app_logger().info("Removed a partial copy left by an interrupted move: {}", path.toStdString());
        return true;
    }
    app_logger().warn("Could not remove the partial copy {}: {}", path.toStdString(),
                      error == std::errc::no_such_file_or_directory ? std::string("not found") : error.message());
    return false;
}

// A claimed source goes back to its name, or beside it when a new file has that name now.
void give_back_claim(const QString& claim, const QString& source) {
    std::error_code code = platform::rename_no_replace(claim, source);
    QString at = source;
    while (code == std::errc::file_exists) {
        at = unique_path(QFileInfo(source).absolutePath(), QFileInfo(source).fileName());
        code = platform::rename_no_replace(claim, at);
    }
    if (code)
        app_logger().warn("Could not give {} its name {} back: {}", claim.toStdString(), source.toStdString(),
                          code.message());
    else
        app_logger().info("Gave an interrupted move's source its name back: {}", at.toStdString());
}

// The bytes at both paths are the move's: the same size and digest (the recorded one if any).
bool same_content(const QString& a, const QString& b, const MoveIntent& intent) {
    try {
        const QFileInfo first(a), second(b);
        if (!first.isFile() || !second.isFile() || first.size() != second.size())
            return false;
        if (intent.file_size > 0 && first.size() != intent.file_size)
            return false;
        const DuplicateDetector detector;
        const QString digest = detector.compute_hash(a);
        if (intent.file_hash && digest != *intent.file_hash)
            return false;
        return detector.compute_hash(b) == digest;
    } catch (const std::exception&) {
        return false; // unreadable: keep both
    }
}

FiledFile filed_at(const QString& path, const MoveIntent& intent) {
    const platform::FileStamp stamp = platform::stamp_of(path);
    return FiledFile{stamp.size,   intent.file_hash,  stamp.has_identity,
                     stamp.device, stamp.file_number, stamp.modified_ns};
}

} // namespace

RecoveryReport recover_interrupted_moves(Database& database) {
    RecoveryReport report;
    try {
        for (const MoveIntent& intent : database.get_open_moves()) {
            if (process_alive(intent.owner_pid))
                continue;
            const std::string from = intent.source.toStdString();
            if (intent.kind == QLatin1String("trash") && intent.destination.isEmpty()) {
                // Cut short before the trash's place of the file was written: the trash's own
                // record says where the file went, if it went.
                const QString trashed = lstat_of(intent.source) ? QString() : platform::find_in_trash(intent.source);
                if (!trashed.isEmpty() && database.retarget_move(intent.id, trashed)) {
                    if (database.complete_move(intent.id, filed_at(trashed, intent)) < 0)
                        continue;
                    app_logger().info("Finished an interrupted move to the trash: {} -> {}", from,
                                      trashed.toStdString());
                    ++report.completed;
                    continue;
                }
                if (!database.abandon_move(intent.id))
                    continue;
                if (lstat_of(intent.source))
                    app_logger().info("Interrupted move rolled back: {} stays where it is", from);
                else
                    app_logger().warn(
                        "Interrupted move of {} to the trash rolled back: the trash holds no record of it", from);
                ++report.rolled_back;
                continue;
            }
            if (intent.kind == QLatin1String("undo") && intent.destination.isEmpty()) {
                // The removal of a copy: done when the copy is gone.
                if (lstat_of(intent.source)) {
                    if (database.abandon_move(intent.id))
                        ++report.rolled_back;
                } else if (database.complete_move(intent.id) >= 0) {
                    app_logger().info("Finished an interrupted removal of the copy {}", from);
                    ++report.completed;
                }
                continue;
            }
            const std::string to = intent.destination.toStdString();
            // The copy beside the destination never is the file itself: that has the destination's name.
            for (const QString& copy : {intent.temporary, intent.backup_temporary}) {
                if (remove_named_copy(copy))
                    ++report.partial_copies_removed;
            }
            const bool claimed = lstat_of(intent.claim).has_value();
            const QString held = claimed ? intent.claim : intent.source;
            const bool at_source = claimed || lstat_of(intent.source).has_value();
            const bool at_destination = lstat_of(intent.destination).has_value();

            bool moved = false;
            if (intent.kind == QLatin1String("copy")) {
                // The original always stays: the copy is done when it has its name and its bytes.
                if (at_destination && (!at_source || same_content(intent.source, intent.destination, intent))) {
                    moved = true;
                }
            } else if (at_destination && !at_source) {
                moved = true;
            } else if (at_destination && at_source && same_content(held, intent.destination, intent)) {
                // The copy was in place; only the removal of the source had not happened.
                if (const std::error_code error = platform::remove_existing_file(held); !error) {
                    moved = true;
                } else {
                    app_logger().warn("Could not finish the interrupted move of {}: {}", from,
                                      error == std::errc::no_such_file_or_directory ? std::string("not found")
                                                                                    : error.message());
                    continue; // both copies stay; the next start tries again
                }
            }

            if (moved) {
                if (database.complete_move(intent.id, filed_at(intent.destination, intent)) < 0)
                    continue; // the store logged it; the intent stays open for the next start
                if (intent.kind == QLatin1String("undo")) {
                    // A file restored from the trash: its entry there describes nothing any more.
                    const std::optional<OperationRow> undone = database.get_operation(intent.undo_of);
                    if (undone && undone->operation_type == QLatin1String("trash"))
                        QFile::remove(platform::trash_entry_path(intent.source));
                }
                app_logger().info("Finished an interrupted move: {} -> {}", from, to);
                ++report.completed;
                continue;
            }
            if (claimed)
                give_back_claim(intent.claim, intent.source);
            // The file stays where it was: a backup of those same bytes only doubles it.
            if (!intent.backup.isEmpty() && lstat_of(intent.backup) && same_content(intent.source, intent.backup, {}))
                remove_named_copy(intent.backup);
            if (!database.abandon_move(intent.id))
                continue;
            if (at_source && at_destination)
                app_logger().warn("Interrupted move of {} rolled back: {} holds different bytes; both kept", from, to);
            else if (!at_source)
                app_logger().warn("Interrupted move of {} rolled back: the file is at neither {} nor its source", from,
                                  to);
            else
                app_logger().info("Interrupted move rolled back: {} stays where it is", from);
            ++report.rolled_back;
        }
    } catch (const std::exception& error) {
        log_error_with_trace(fmt::format("Failed to recover interrupted moves: {}", error.what()), error);
    }
    return report;
}

bool recover_store_at(const QString& db_path) {
    try {
        if (!QFileInfo::exists(db_path))
            return true;
        bool open_intents = false;
        {
            const std::unique_ptr<Database> reader = Database::open_read_only(db_path);
            open_intents = !reader->get_open_moves().isEmpty();
        }
        if (!open_intents)
            return true;
        Database store(db_path);
        recover_interrupted_moves(store);
        return true;
    } catch (const std::exception& error) {
        app_logger().warn("Could not resolve the interrupted moves in {}: {}", db_path.toStdString(), error.what());
        return false;
    }
}

} // namespace ordivane
