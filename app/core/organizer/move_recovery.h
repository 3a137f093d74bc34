// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Finishing what a process that died in the middle of a move left behind.
//
// Every move (organize, repeat, undo) is recorded as an intent in the store before the file
// moves and completed after it, together with the hidden names it works under (the source's
// claim name, the copy beside the destination, the backup copy and the backup's name). An
// intent still open whose process is gone is resolved by what the disk shows at exactly those
// places, and nowhere else: the file at its destination only -> the move happened and its record
// is written now (with its backup, if that exists); at its source or claim name only (or
// nowhere) -> the move is rolled back (an undo's operation becomes undoable again), a claimed
// source gets its name back and a backup of the same bytes goes; at both places with the same
// bytes -> a move across file systems was cut short after its copy was in place, the source is
// removed and the move completed; at both with different bytes -> both are kept and the move is
// rolled back. The copy and backup copy names the intent holds are removed; a file no intent
// names is never touched, whatever its name.

#include <QString>
#include <QStringList>

namespace ordivane {

class Database;

struct RecoveryReport {
    int completed = 0;              // intents finished: the history now lists the move
    int rolled_back = 0;            // intents dropped: the file stayed where it was
    int partial_copies_removed = 0; // hidden copies the intents named, deleted
};

// Resolves the open intents of processes that are no longer running (this process's own ones
// too: they can only be completions that failed to be written). Never throws; logs what it does.
RecoveryReport recover_interrupted_moves(Database& database);

// The recovery every command that reads or changes the history runs first, on the store at
// `db_path` when it exists: a store without open intents is only read (a read-only store stays
// untouched); with open intents it is opened for writing and recovered. Answers false when open
// intents could not be resolved (the store cannot be written), after logging why.
bool recover_store_at(const QString& db_path);

} // namespace ordivane
