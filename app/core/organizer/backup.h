// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The copy a file gets before it is moved, when the user asked for backups. The copy is written
// under a hidden temporary name in the backup folder, checked against the original (size and
// SHA-256 read back from the disk), and only then given the file's name by a rename that never
// replaces anything (the organizer's unique-name rule). A copy that fails or does not match is
// removed, and the caller does not move the file.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <stdexcept>

namespace ordivane {

class BackupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Called with the name the checked copy is about to be given, before the rename into it; false
// stops the backup (the copy is removed).
using BackupNaming = std::function<bool(const QString& backup_path)>;

// A new hidden name for a backup copy in `folder`, to be recorded before the copy is made.
QString backup_temporary_name(const QString& folder);

// Copies `source` into `folder` (created with its parents) under `name` or the next free
// numbered name, and answers the copy's path. `size` is the size the caller read; `digest` the
// source's SHA-256 when the caller already has it. `temporary` (from backup_temporary_name) is
// where the copy is written first; `naming` hears each name before the copy takes it. Throws
// BackupError saying why.
QString back_up_file(const QString& source, const QString& folder, const QString& name, qint64 size,
                     const std::optional<QString>& digest, const QString& temporary = {},
                     const BackupNaming& naming = {});

} // namespace ordivane
