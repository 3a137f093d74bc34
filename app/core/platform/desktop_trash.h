// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The desktop's trash, both ways. Into it through QFile::moveToTrash (the freedesktop.org trash
// on Linux and other free desktops, the Recycle Bin on Windows); out of it by moving the file
// back under its old name and removing the entry that describes it (the .trashinfo file, or
// the Recycle Bin's $I file), so the trash no longer lists a file that is back.

#include <QString>

#include <system_error>

namespace ordivane::platform {

struct TrashResult {
    std::error_code error;
    QString trashed_path; // where the file now lies inside the trash; empty on failure
};

// Moves the file at `path` to the trash. On failure nothing moved.
TrashResult move_to_trash(const QString& path);

// Where the description of a file the trash holds at `trashed_path` lies.
QString trash_entry_path(const QString& trashed_path);

// Moves the trashed file back to `original_path` without replacing anything there, then removes
// its description. std::errc::no_such_file_or_directory when the trash no longer holds it
// (emptied, or restored by hand), std::errc::file_exists when `original_path` is taken.
std::error_code restore_from_trash(const QString& trashed_path, const QString& original_path);

// Where the trash holds the file that lay at `original_path`, found by the trash's own record of
// where each file came from (the newest such entry); empty when it holds none or the platform's
// trash keeps no record this can read. For a move to the trash cut short before its place there
// was written down.
QString find_in_trash(const QString& original_path);

} // namespace ordivane::platform
