// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/config.h"

#include "app/core/platform/native_path.h"

#include <filesystem>
#include <system_error>

namespace ordivane {

namespace {

void at_least_one(const char* field, int value) {
    if (value < 1) {
        throw ConfigValidationError(std::string(field) + " must be at least 1 (got " + std::to_string(value) + ")");
    }
}

} // namespace

QString normalize_path(const QString& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path result = fs::absolute(platform::native_path(path), error);
    if (error) {
        result = fs::current_path() / platform::native_path(path);
    }
    // Resolves the links of the part that exists and drops "." and ".." everywhere.
    fs::path resolved = fs::weakly_canonical(result, error);
    result = error ? result.lexically_normal() : resolved.lexically_normal();
    if (!result.has_filename() && result.has_relative_path()) {
        result = result.parent_path();
    }
    return platform::from_native_path(result);
}

AppConfig::AppConfig(const AppConfigFields& fields) : AppConfigFields(fields) {
    watch_folder = normalize_path(fields.watch_folder);
    organized_folder = normalize_path(fields.organized_folder);
    duplicate_folder = normalize_path(fields.duplicate_folder);
    at_least_one("max_file_size_mb", max_file_size_mb);
    at_least_one("scan_interval_sec", scan_interval_sec);
}

} // namespace ordivane
