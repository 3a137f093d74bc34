// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/database/store_service.h"

namespace ordivane {

// Passes each request on to the borrowed store and shapes what comes back; the service keeps no
// state between calls.
StatisticsSnapshot StoreService::statistics(int days) const {
    StatisticsSnapshot snapshot;
    snapshot.first = store_.get_first_activity();
    snapshot.rows = store_.get_statistics(days + 1);
    snapshot.store_bytes = store_.get_database_size();
    return snapshot;
}

StatisticsExport StoreService::export_figures(int days) const {
    return {store_.get_category_summary(), store_.get_statistics(days)};
}

qint64 StoreService::size() const {
    return store_.get_database_size();
}

qint64 StoreService::optimize() {
    store_.vacuum_database();
    // Read after the vacuum, so the answer is the size that compacting left.
    return store_.get_database_size();
}

void StoreService::clear_older_than(int days) {
    store_.clear_old_data(days);
}

} // namespace ordivane
