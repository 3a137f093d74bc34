// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The store's write lock held by a connection of its own, as another process writing to the
// store holds it: reads go on, every write waits until release() (at most the store's busy
// time-out, 5 s, after which the write fails).

#include <QFile>
#include <QString>

#include <SQLiteCpp/Database.h>

namespace ordivane::test {

class HeldStore {
public:
    explicit HeldStore(const QString& db_path) : db_(QFile::encodeName(db_path).toStdString(), SQLite::OPEN_READWRITE) {
        db_.exec("BEGIN EXCLUSIVE");
    }
    ~HeldStore() { release(); }
    HeldStore(const HeldStore&) = delete;
    HeldStore& operator=(const HeldStore&) = delete;

    void release() {
        if (held_) {
            db_.exec("COMMIT");
            held_ = false;
        }
    }

private:
    SQLite::Database db_;
    bool held_ = true;
};

} // namespace ordivane::test
