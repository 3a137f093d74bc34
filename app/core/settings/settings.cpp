// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/settings/settings.h"

namespace ordivane {

// Pulls the three numeric settings into their ranges on a by-value copy, so the caller's record
// stays unchanged; 0 for max_file_size_mb becomes 1.
Settings clamped(Settings settings) {
    settings.max_file_size_mb = MAX_FILE_SIZE_MB_RANGE.clamp(settings.max_file_size_mb);
    settings.scan_interval_sec = SCAN_INTERVAL_SEC_RANGE.clamp(settings.scan_interval_sec);
    settings.quiet_seconds = QUIET_SECONDS_RANGE.clamp(settings.quiet_seconds);
    return settings;
}

} // namespace ordivane
