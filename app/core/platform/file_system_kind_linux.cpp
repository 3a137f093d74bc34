// SPDX-License-Identifier: LicenseRef-Proprietary
// The file system's kind on Linux: statfs's magic number, which needs no mount table.
#include "app/core/platform/file_system_kind.h"

#include "app/core/platform/native_path.h"

#include <sys/vfs.h>

namespace ordivane::platform {

std::optional<QString> unwatchable_file_system(const QString& folder) {
    struct statfs info {};
    if (::statfs(native_path(folder).c_str(), &info) != 0) {
        return std::nullopt;
    }
    return unwatchable_file_system_magic(static_cast<std::uint64_t>(static_cast<unsigned long>(info.f_type)));
}

} // namespace ordivane::platform
