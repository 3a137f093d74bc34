// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

#include <QString>

namespace ordivane {

// The per-user data folder (database, and on Windows the logs below it); not created here.
QString get_app_data_dir();

} // namespace ordivane
