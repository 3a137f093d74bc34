// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Finishing what a process that died in the middle of a move left behind.
//
// Every move (organize, repeat, undo) is recorded as an intent in the store before the file
// moves and completed after it. An intent still open whose process is gone is resolved by what
// the disk shows: the file at its destination only -> the move happened and its record is
// written now; at its source only (or nowhere) -> the move is rolled back (an undo's operation
// becomes undoable again); at both places with the same bytes -> a move across file systems
// was cut short after its copy was in place, the source is removed and the move completed; at
// both with different bytes -> both are kept and the move is rolled back. Hidden partial
// copies of a cross-device move (".ordivane-move-" and 12 hexadecimal digits) are removed from
// the folders the cut-short moves wrote to, and from the given folders when nobody has touched
// them for an hour.

#include <QString>
#include <QStringList>

namespace ordivane {

class Database;

struct RecoveryReport {
    int completed = 0;              // intents finished: the history now lists the move
    int rolled_back = 0;            // intents dropped: the file stayed where it was
    int partial_copies_removed = 0; // our own hidden temporary copies deleted
};

// Whether `name` is a temporary name of the cross-device move.
bool is_partial_copy_name(const QString& name);

// Resolves the open intents of processes that are no longer running (this process's own ones
// too: they can only be completions that failed to be written). `folders_to_sweep` are searched
// three levels deep for stale partial copies. Never throws; logs what it does.
RecoveryReport recover_interrupted_moves(Database& database, const QStringList& folders_to_sweep = {});

} // namespace ordivane
