// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/move_recovery.h"

#include "app/core/platform/process_probe.h"

#include "app/core/platform/native_path.h"

#include <QCoreApplication>
#include <QDateTime>

#include "app/core/common/logger.h"
#include "app/core/database/database.h"
#include "app/core/organizer/duplicate_detector.h"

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
#include <optional>
#include <system_error>

namespace ordivane {

namespace {

constexpr int SWEEP_DEPTH = 3;
constexpr qint64 STALE_SECONDS = 3600;

// What is at a path, without following a final symbolic link.
struct EntryState {
    std::filesystem::file_type type = std::filesystem::file_type::none;
    qint64 changed = 0; // seconds since the epoch of the last status change (or write)
};

std::optional<EntryState> lstat_of(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(platform::native_path(path), error);
    if (error || !std::filesystem::exists(status))
        return std::nullopt;
    const QFileInfo info(path);
    const QDateTime changed = info.metadataChangeTime().isValid() ? info.metadataChangeTime() : info.lastModified();
    return EntryState{status.type(), changed.toSecsSinceEpoch()};
}

bool process_alive(qint64 pid) {
    if (pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return false; // our own intents are left-overs: nothing in this process is mid-move now
    return platform::process_running(pid);
}

QString folder_of(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// Removes our partial copies in `folder`; with `min_age` only those unchanged for that long.
int sweep_folder(const QString& folder, qint64 min_age, int depth) {
    int removed = 0;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        const std::optional<EntryState> st = lstat_of(path);
        if (!st)
            continue;
        if (st->type == std::filesystem::file_type::directory) {
            if (depth > 1)
                removed += sweep_folder(path, min_age, depth - 1);
            continue;
        }
        if (!is_partial_copy_name(entry.fileName()) ||
            !(st->type == std::filesystem::file_type::regular || st->type == std::filesystem::file_type::symlink))
            continue;
        // The status change time moves with every write of the copy, and with its final times.
        if (min_age > 0 && now - st->changed < min_age)
            continue;
        std::error_code error;
        if (std::filesystem::remove(platform::native_path(path), error)) {
            app_logger().info("Removed a partial copy left by an interrupted move: {}", path.toStdString());
            ++removed;
        } else {
            app_logger().warn("Could not remove the partial copy {}: {}", path.toStdString(),
                              error ? error.message() : std::string("not found"));
        }
    }
    return removed;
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

} // namespace

bool is_partial_copy_name(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^\\.ordivane-move-[0-9a-f]{12}$"));
    return pattern.match(name).hasMatch();
}

RecoveryReport recover_interrupted_moves(Database& database, const QStringList& folders_to_sweep) {
    RecoveryReport report;
    try {
        QSet<QString> busy_folders; // written to right now by another running process
        QSet<QString> our_folders;  // written to by a move that was cut short
        for (const MoveIntent& intent : database.get_open_moves()) {
            if (process_alive(intent.owner_pid)) {
                busy_folders.insert(folder_of(intent.destination));
                continue;
            }
            our_folders.insert(folder_of(intent.destination));
            const std::string from = intent.source.toStdString();
            const std::string to = intent.destination.toStdString();
            const bool at_source = lstat_of(intent.source).has_value();
            const bool at_destination = lstat_of(intent.destination).has_value();

            bool moved = false;
            if (at_destination && !at_source) {
                moved = true;
            } else if (at_destination && at_source && same_content(intent.source, intent.destination, intent)) {
                // The copy was in place; only the removal of the source had not happened.
                std::error_code error;
                if (std::filesystem::remove(platform::native_path(intent.source), error)) {
                    moved = true;
                } else {
                    app_logger().warn("Could not finish the interrupted move of {}: {}", from,
                                      error ? error.message() : std::string("not found"));
                    continue; // both copies stay; the next start tries again
                }
            }

            if (moved) {
                if (database.complete_move(intent.id) < 0)
                    continue; // the store logged it; the intent stays open for the next start
                app_logger().info("Finished an interrupted move: {} -> {}", from, to);
                ++report.completed;
            } else {
                if (!database.abandon_move(intent.id))
                    continue;
                if (at_source && at_destination)
                    app_logger().warn("Interrupted move of {} rolled back: {} holds different bytes; both kept", from,
                                      to);
                else if (!at_source)
                    app_logger().warn("Interrupted move of {} rolled back: the file is at neither {} nor its source",
                                      from, to);
                else
                    app_logger().info("Interrupted move rolled back: {} stays where it is", from);
                ++report.rolled_back;
            }
        }
        for (const QString& folder : std::as_const(our_folders)) {
            if (!busy_folders.contains(folder))
                report.partial_copies_removed += sweep_folder(folder, 0, 1);
        }
        for (const QString& folder : folders_to_sweep) {
            if (!folder.isEmpty() && QFileInfo(folder).isDir())
                report.partial_copies_removed += sweep_folder(folder, STALE_SECONDS, SWEEP_DEPTH);
        }
    } catch (const std::exception& error) {
        log_error_with_trace(fmt::format("Failed to recover interrupted moves: {}", error.what()), error);
    }
    return report;
}

} // namespace ordivane
