// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Which files a batch run takes.

#include "app/core/organizer/config.h"

#include <QStringList>

namespace ordivane {

// The regular files at the top of the watch folder (links to regular files too), in the order
// the directory lists them, without the entries named "Organized" or "Duplicates" and without
// anything inside the output, duplicates or backup folders. With `recursive` the files of the
// subfolders follow too, each folder's files right after it is met; links to folders are not
// followed and the output, duplicates and backup folders are never entered, nor hidden folders
// (a name starting with ".") unless the configuration includes hidden files. Throws
// std::filesystem::filesystem_error when the watch folder cannot be listed (a subfolder that
// cannot be listed is passed over).
QStringList batch_candidates(const AppConfig& config);

// Whether `path` lies in (or is) one of the folders a run writes into: output, duplicates,
// backups. Judged by whole path components of normalized paths.
bool inside_run_folders(const AppConfig& config, const QString& path);

} // namespace ordivane
