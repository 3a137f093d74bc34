// SPDX-License-Identifier: LicenseRef-Proprietary
// MoveFileExW without MOVEFILE_REPLACE_EXISTING fails when the target exists; without
// MOVEFILE_COPY_ALLOWED it fails across volumes, where our own verified copy takes over.
#include "app/core/platform/no_replace_move.h"

#include "app/core/platform/native_path.h"

#include <windows.h>

namespace ordivane::platform {

std::error_code rename_no_replace(const QString& from, const QString& to) {
    if (::MoveFileExW(native_path(from).c_str(), native_path(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return {};
    }
    const DWORD code = ::GetLastError();
    switch (code) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return std::make_error_code(std::errc::file_exists);
    case ERROR_NOT_SAME_DEVICE:
        return std::make_error_code(std::errc::cross_device_link);
    default:
        return {static_cast<int>(code), std::system_category()};
    }
}

} // namespace ordivane::platform
