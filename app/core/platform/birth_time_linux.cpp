// SPDX-License-Identifier: LicenseRef-Proprietary
// Birth time on Linux: statx asked for STATX_BTIME; the answer's mask says whether the file
// system filled it in.
#include "app/core/platform/birth_time.h"

#include "app/core/platform/native_path.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace ordivane::platform {

std::optional<std::int64_t> birth_time_ns(const QString& path) {
    struct statx st {};
    if (::statx(AT_FDCWD, native_path(path).c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &st) != 0) {
        return std::nullopt;
    }
    if ((st.stx_mask & STATX_BTIME) == 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
}

} // namespace ordivane::platform
