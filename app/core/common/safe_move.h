// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Moving a user's file without ever losing or overwriting one.
//
// Every move ends in a rename that refuses an existing target (app/core/platform/no_replace_move.h).
// Across file systems the source is first kept from writers (a read lease where the platform has
// one, with an exclusive lock that another run moving the same file finds taken) and copied to a
// hidden temporary name beside the target (holes of a sparse file kept), with its permission
// bits, extended attributes and access/modification times, flushed, and renamed into place
// without replacing. Then the source is claimed: renamed to a hidden claim name in its own
// folder, so that of two processes only one can go on and a writer that opens it by its name
// from then on makes a new file instead of writing into one about to go. Only then is the claimed
// source deleted, provided it is still the file that was copied: no writer had it open or is
// waiting to open it (a pending lease break), and its identity, size and modification time (and
// for small files, or when in doubt, its content) are as they were. When any step fails the copy
// is removed and the source gets its name back.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ordivane {

// A move that did not happen. what() is a readable sentence naming the paths and the reason;
// code() is the reason as an error code (std::errc::file_exists when the target was taken,
// platform::MoveFailure values when the source changed while being moved).
class MoveError : public std::runtime_error {
public:
    MoveError(const std::string& message, std::error_code code) : std::runtime_error(message), code_(code) {}
    const std::error_code& code() const noexcept { return code_; }
    bool target_exists() const noexcept;
    // The source was written to, replaced or held open for writing during the copy.
    bool source_changed() const noexcept;
    // The source was no longer there when the move took it: another process (or the user) had
    // taken it first. Nothing was moved.
    bool source_gone() const noexcept;

private:
    std::error_code code_;
};

// Points at which a move can be observed; the tests use them to take a name between the
// probe and the rename, or to break a cross-device move half-way (a callback that throws
// aborts the move like any other failure there).
struct MoveObserver {
    // After a candidate name has been probed free, before the rename into it.
    std::function<void(const QString& candidate)> after_probe;
    // Cross-device only: after the temporary copy is complete and flushed, before it is
    // renamed into place and the source is checked and removed.
    std::function<void(const QString& temporary_copy)> after_copy;
    // Cross-device only, at each of the named steps in order: "leased" (writers kept off),
    // "copied", "placed" (the copy has the target's name), "claimed" (the source has its claim
    // name) and "checked" (the source was found unchanged and is about to be removed). A step
    // that throws aborts the move there.
    std::function<void(const char* step)> at_step;
};

// The hidden names a cross-device move works under, chosen before the move so that they can be
// recorded first (a crash then leaves only names the record holds). Empty ones are made here.
struct MoveNames {
    QString claim;     // full path in the source's folder
    QString temporary; // full path in the target's folder
};

// A new claim name beside `source` and a new temporary copy name in `target_folder`.
MoveNames fresh_move_names(const QString& source, const QString& target_folder);
// Whether `name` has the form of the temporary copy names fresh_move_names() hands out.
bool is_temporary_copy_name(const QString& name);
// Whether `name` has the form of a claim name: a file another run is moving this very moment
// (or a user's file named so, which is left where it is). Listings and watches pass it by.
bool is_claim_name(const QString& name);

// What was moved, read from the bytes renamed or copied (not from an earlier look at the source).
struct MovedFile {
    qint64 size = 0;
    QByteArray digest; // SHA-256 of the bytes copied; empty for a rename on one file system
    std::uint64_t device = 0;
    std::uint64_t file_number = 0;
    std::int64_t modified_ns = 0;
    bool has_identity = false;
};

// The first free path for `name` inside `folder`: the name itself, else stem_1.suffix,
// stem_2.suffix, ... (the suffix as file_suffix() defines it). The stem is shortened where the
// number would make the name longer than a file system takes. The last number handed out per
// folder and name is remembered, so the thousandth file of one name does not probe the 999
// before it; the remembered name must still be taken, else the probing starts again at 1.
// A probe only: nothing is reserved.
QString unique_path(const QString& folder, const QString& name);

// Moves `source` to exactly `target`, which must not exist. Throws MoveError (code file_exists)
// when something is already there; nothing is replaced in any case. The target's folder
// must exist.
// `moved`, when given, receives what ended up at the target.
void move_file_exact(const QString& source, const QString& target, const MoveObserver& observer = {},
                     const MoveNames& names = {}, MovedFile* moved = nullptr);

// Moves `source` into the existing `folder` under unique_path(folder, name); when another
// file takes the probed name before the rename, the next free numbered name is probed and
// tried. Returns the path the file ended up at. Throws MoveError when the move fails.
QString move_file_unique(const QString& source, const QString& folder, const QString& name,
                         const MoveObserver& observer = {});

} // namespace ordivane
