// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/platform/no_replace_move.h"

#include "app/core/platform/native_path.h"
#include "app/core/platform/platform_error.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

namespace ordivane::platform {

std::error_code rename_no_replace(const QString& from, const QString& to) {
    if (::renameat2(AT_FDCWD, native_path(from).c_str(), AT_FDCWD, native_path(to).c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    // Saved at once, because later calls may overwrite errno.
    const int code = errno;
    if (code == EINVAL || code == ENOSYS || code == EOPNOTSUPP) {
        // This file system cannot rename without replacing.
        return generic::rename_no_replace(from, to);
    }
    // The generic category makes the errno values comparable with std::errc: EEXIST equals
    // file_exists and EXDEV equals cross_device_link, the two outcomes callers are promised.
    return {code, std::generic_category()};
}

} // namespace ordivane::platform
