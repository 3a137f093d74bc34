// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Undo of one recorded move from the command line: the file goes back to where it came from,
// never over anything, and the store marks the move undone and records the undo.

#include <QString>
#include <QtGlobal>

namespace ordivane {
class Database;
}

namespace ordivane::cli {

struct UndoOutcome {
    bool restored = false;
    QString filename;
    QString from; // where the file was
    QString to;   // where it went back to
    QString message;
};

UndoOutcome undo_operation(Database& database, qint64 operation_id);

} // namespace ordivane::cli
