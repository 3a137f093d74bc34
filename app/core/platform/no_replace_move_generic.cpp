// SPDX-License-Identifier: LicenseRef-Proprietary
// Over std::filesystem: creating a hard link refuses an existing name, so link + remove is a
// rename that never replaces. File systems without hard links get an exclusive-create copy.
#include "app/core/platform/no_replace_move.h"

#include "app/core/platform/file_metadata.h"
#include "app/core/platform/native_path.h"
#include "app/core/platform/portable_copy.h"

#include <filesystem>

namespace ordivane::platform {

namespace generic {

namespace {

namespace fs = std::filesystem;

bool no_hard_links(const std::error_code& error) {
    return error == std::errc::operation_not_permitted || error == std::errc::operation_not_supported ||
           error == std::errc::function_not_supported || error == std::errc::too_many_links;
}

std::error_code copy_then_remove(const QString& from, const QString& to) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(native_path(from), error);
    if (error) {
        return error;
    }
    // A copy would take the link's target or a folder's nothing; only a regular file may go this way.
    if (!fs::is_regular_file(status)) {
        return std::make_error_code(std::errc::operation_not_supported);
    }
    FileMetadata metadata;
    if ((error = platform::read_metadata(from, metadata))) {
        return error;
    }
    if ((error = copy_file_exclusive(from, to, metadata))) {
        return error;
    }
    if ((error = platform::remove_file(from))) {
        platform::remove_file(to);
        return error;
    }
    return {};
}

} // namespace

std::error_code rename_no_replace(const QString& from, const QString& to) {
    const fs::path source = native_path(from);
    const fs::path target = native_path(to);
    std::error_code error;
    // A new link refuses any existing name, a dangling link's included.
    fs::create_hard_link(source, target, error);
    if (!error) {
        // Another process may have linked the same source at the same moment: only the one whose
        // remove takes the source away moved it. The other finds it gone and takes its link back,
        // or one file would be filed twice.
        const bool removed = fs::remove(source, error);
        if (!error && !removed) {
            error = std::make_error_code(std::errc::no_such_file_or_directory);
        }
        if (error) {
            std::error_code ignored;
            fs::remove(target, ignored);
        }
        return error;
    }
    if (no_hard_links(error) && !fs::is_directory(source)) {
        return copy_then_remove(from, to);
    }
    return error;
}

} // namespace generic

#ifdef ORDIVANE_SELECT_GENERIC
std::error_code rename_no_replace(const QString& from, const QString& to) {
    return generic::rename_no_replace(from, to);
}
#endif

} // namespace ordivane::platform
