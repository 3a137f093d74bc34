// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/platform/no_replace_move.h"

#include "app/core/platform/native_path.h"
#include "app/core/platform/platform_error.h"

#include <stdio.h>

#include <cerrno>

namespace ordivane::platform {

std::error_code rename_no_replace(const QString& from, const QString& to) {
    if (::renamex_np(native_path(from).c_str(), native_path(to).c_str(), RENAME_EXCL) == 0) {
        return {};
    }
    const int code = errno;
    if (code == ENOTSUP || code == EINVAL) {
        // File systems without exclusive rename (some network and FAT volumes).
        return generic::rename_no_replace(from, to);
    }
    return {code, std::generic_category()};
}

} // namespace ordivane::platform
