// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The history dialog's reader: runs the store queries behind the dialog's tables on the thread it
// lives on and answers with plain rows. A large history makes these queries long enough to be
// felt, so the dialog keeps them off the GUI thread.

#include "app/core/database/database.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace ordivane::ui {

// What one load asks for; a part left empty (or false) is not read.
struct HistoryRequest {
    // The dialog's counter at the time of the request; only the newest answer fills the table.
    std::uint64_t generation = 0;
    // The search text for the operations table ("" for the undoable list).
    std::optional<QString> operations;
    // How many of those rows the table already shows: the page read starts after them.
    int offset = 0;
    bool statistics = false;
    bool sessions = false;
};

// The rows one load read, each part present exactly when it was asked for.
struct HistoryAnswer {
    std::uint64_t generation = 0;
    int offset = 0; // the request's: above 0 the rows continue the table
    QString search; // the request's search text
    std::optional<QList<OperationRow>> operations;
    // The backup copies of those operations that have one, by operation id.
    QHash<qint64, QString> backups;
    std::optional<QList<CategorySummaryRow>> statistics;
    std::optional<QList<SessionRow>> sessions;
};

// The operations table reads this many rows at a time, the next page when the user scrolls
// to its end.
inline constexpr int HISTORY_PAGE = 100;

// The dialog asks for at most 50 sessions.
inline constexpr int RECENT_SESSIONS = 50;

class HistoryLoader final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryLoader)

public:
    explicit HistoryLoader(const Database& database) : database_(database) {}

    // Reads what `request` asks for and emits `answered`; never throws.
    void load(const HistoryRequest& request);

Q_SIGNALS:
    // On the loader's thread, just before the store is asked.
    void load_started();
    void answered(const ordivane::ui::HistoryAnswer& answer);

private:
    const Database& database_;
};

} // namespace ordivane::ui

Q_DECLARE_METATYPE(ordivane::ui::HistoryAnswer)
