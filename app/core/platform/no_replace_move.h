// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A rename that never replaces what is at the target.
//   Linux: renameat2(RENAME_NOREPLACE); macOS: renamex_np(RENAME_EXCL); Windows: MoveFileExW
//   without MOVEFILE_REPLACE_EXISTING and without MOVEFILE_COPY_ALLOWED (copying across volumes
//   is ours, see portable_copy.h); generic: a hard link and removal of the old name, or where the
//   file system has no hard links, an exclusive-create copy and removal of the source.

#include <QString>

#include <system_error>

namespace ordivane::platform {

// Gives `from` the name `to`. std::errc::file_exists when anything (a dangling link too) is
// at `to`; std::errc::cross_device_link when the two are on different volumes. On any error
// nothing has changed.
std::error_code rename_no_replace(const QString& from, const QString& to);

namespace generic {
std::error_code rename_no_replace(const QString& from, const QString& to);
}

} // namespace ordivane::platform
