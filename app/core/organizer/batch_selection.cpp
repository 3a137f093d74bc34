// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/batch_selection.h"

#include "app/core/platform/native_path.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace ordivane {
namespace {

namespace fs = std::filesystem;

fs::path native_path(const QString& path) {
    return platform::native_path(path);
}

QString from_native(const fs::path& path) {
    return platform::from_native_path(path);
}

// True when every component of `folder` starts `path`: "/w/Organized/x" lies within
// "/w/Organized", "/w/Organized notes.txt" does not.
bool lies_within(const fs::path& path, const fs::path& folder) {
    auto component = path.begin();
    for (const fs::path& part : folder) {
        if (component == path.end() || *component != part) {
            return false;
        }
        ++component;
    }
    return true;
}

} // namespace

QStringList batch_candidates(const AppConfig& config) {
    const fs::path output = native_path(config.organized_folder);
    const fs::path duplicates = native_path(config.duplicate_folder);
    QStringList files;
    for (const fs::directory_entry& entry : fs::directory_iterator(native_path(config.watch_folder))) {
        std::error_code error;
        if (!entry.is_regular_file(error) || error) {
            continue;
        }
        const QString name = from_native(entry.path().filename());
        if (name == QStringLiteral("Organized") || name == QStringLiteral("Duplicates")) {
            continue;
        }
        // The watch folder is normalized and the name is a plain entry name, so the path is in
        // normalized form; the entry itself is not followed (a link is judged where it lies).
        if (lies_within(entry.path(), output) || lies_within(entry.path(), duplicates)) {
            continue;
        }
        files.append(from_native(entry.path()));
    }
    return files;
}

} // namespace ordivane
