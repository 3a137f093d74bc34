// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Moving a user's file without ever losing or overwriting one.
//
// Every move ends in a rename that refuses an existing target (renameat2 with
// RENAME_NOREPLACE, or link + unlink where the file system lacks it). Across file systems
// the content is first copied to a hidden temporary name beside the target, with its
// permission bits and access/modification times, flushed, renamed into place without
// replacing, and only then is the source deleted. When any step fails the partial copy is
// removed and the source is left as it was.

#include <QString>

#include <functional>
#include <stdexcept>
#include <string>

namespace ordivane {

// A move that did not happen. what() is a readable sentence naming the paths and the
// system's reason; code() is the errno value behind it (EEXIST when the target was taken).
class MoveError : public std::runtime_error {
public:
    MoveError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    int code() const noexcept { return code_; }
    bool target_exists() const noexcept;

private:
    int code_;
};

// Points at which a move can be observed; the tests use them to take a name between the
// probe and the rename, or to break a cross-device move half-way (a callback that throws
// aborts the move like any other failure there).
struct MoveObserver {
    // After a candidate name has been probed free, before the rename into it.
    std::function<void(const QString& candidate)> after_probe;
    // Cross-device only: after the temporary copy is complete and flushed, before it is
    // renamed into place.
    std::function<void(const QString& temporary_copy)> after_copy;
};

// The first free path for `name` inside `folder`: the name itself, else stem_1.suffix,
// stem_2.suffix, ... (the suffix as file_suffix() defines it). A probe only: nothing is
// reserved.
QString unique_path(const QString& folder, const QString& name);

// Moves `source` to exactly `target`, which must not exist. Throws MoveError (code EEXIST)
// when something is already there; nothing is replaced in any case. The target's folder
// must exist.
void move_file_exact(const QString& source, const QString& target, const MoveObserver& observer = {});

// Moves `source` into the existing `folder` under unique_path(folder, name); when another
// file takes the probed name before the rename, the next free numbered name is probed and
// tried. Returns the path the file ended up at. Throws MoveError when the move fails.
QString move_file_unique(const QString& source, const QString& folder, const QString& name,
                         const MoveObserver& observer = {});

} // namespace ordivane
