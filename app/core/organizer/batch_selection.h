// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

#include "app/core/organizer/config.h"

#include <QStringList>

namespace ordivane {

// The files a batch run organizes: the regular files at the top of the watch folder (links to
// regular files too), in the order the directory lists them, without the entries named
// "Organized" or "Duplicates" and without anything inside the output or duplicates folders.
// Throws std::filesystem::filesystem_error when the watch folder cannot be listed.
QStringList batch_candidates(const AppConfig& config);

} // namespace ordivane
