// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What the window asks of the store besides a run: the figures of the statistics views, the
// store's size, and its upkeep (compacting, clearing old data). Front ends call this, not the
// store, so what a figure is made of is decided in one place; reads answer a neutral value when
// the store cannot be read (the store logs why), upkeep throws with the store's reason.

#include "app/core/database/database.h"

#include <QList>

namespace ordivane {

// Everything one statistics view shows for its time range, read together.
struct StatisticsSnapshot {
    FirstActivity first;
    // The daily rows of the last `days` + 1 UTC days: a range counted back from the local date
    // can reach one day further than the store's UTC days do.
    QList<StatisticsRow> rows;
    qint64 store_bytes = 0;
};

// What the analytics export writes.
struct StatisticsExport {
    QList<CategorySummaryRow> summary;
    QList<StatisticsRow> rows;
};

class StoreService {
public:
    // The store is borrowed and must outlive the service; both may be used from any thread.
    explicit StoreService(Database& store) : store_(store) {}

    StatisticsSnapshot statistics(int days) const;
    // The summary of every category and the daily rows of the last `days` days.
    StatisticsExport export_figures(int days) const;
    // The store's size on disk in bytes (0 when it cannot be read).
    qint64 size() const;

    // Compacts the store and answers its size afterwards.
    qint64 optimize();
    // Deletes operations and daily rows older than `days` days.
    void clear_older_than(int days);

private:
    Database& store_;
};

} // namespace ordivane
