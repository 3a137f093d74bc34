// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

#include <QString>

namespace ordivane {

// The per-user data folder (database, and on Windows the logs below it); not created here.
QString get_app_data_dir();

// The value of a platform directory variable, or `fallback` when it is unset or empty (an empty
// value counts as unset, as the platform conventions say).
QString directory_from_env(const char* variable, const QString& fallback);

} // namespace ordivane
