// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/batch_selection.h"

#include "app/core/common/safe_move.h"
#include "app/core/organizer/decision.h"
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

bool inside_run_folders(const AppConfig& config, const QString& path) {
    const fs::path candidate = native_path(path);
    return lies_within(candidate, native_path(config.organized_folder)) ||
           lies_within(candidate, native_path(config.duplicate_folder)) ||
           lies_within(candidate, native_path(config.backup_folder));
}

QStringList batch_candidates(const AppConfig& config) {
    const fs::path output = native_path(config.organized_folder);
    const fs::path duplicates = native_path(config.duplicate_folder);
    const fs::path backups = native_path(config.backup_folder);
    const auto excluded = [&](const fs::path& path) {
        return lies_within(path, output) || lies_within(path, duplicates) || lies_within(path, backups);
    };
    QStringList files;
    const auto take = [&](const fs::directory_entry& entry) {
        std::error_code error;
        if (!entry.is_regular_file(error) || error) {
            return;
        }
        const QString name = from_native(entry.path().filename());
        if (name == QStringLiteral("Organized") || name == QStringLiteral("Duplicates") || is_claim_name(name)) {
            return;
        }
        // The watch folder is normalized and the name is a plain entry name, so the path is in
        // normalized form; the entry itself is not followed (a link is judged where it lies).
        if (excluded(entry.path())) {
            return;
        }
        files.append(from_native(entry.path()));
    };

    const fs::path watch = native_path(config.watch_folder);
    if (!config.recursive) {
        for (const fs::directory_entry& entry : fs::directory_iterator(watch)) {
            take(entry);
        }
        return files;
    }
    fs::recursive_directory_iterator it(watch, fs::directory_options::skip_permission_denied);
    for (const fs::recursive_directory_iterator end; it != end;) {
        const fs::directory_entry& entry = *it;
        std::error_code error;
        // A hidden folder is some program's own (a repository, a cache) unless the user asks.
        const bool hidden = !config.include_hidden && is_hidden_name(from_native(entry.path().filename()));
        if (entry.is_directory(error) && !entry.is_symlink(error) && (excluded(entry.path()) || hidden)) {
            it.disable_recursion_pending();
        } else {
            take(entry);
        }
        it.increment(error);
        if (error) {
            // An unreadable folder is passed over; the rest of the tree is still taken.
            break;
        }
    }
    return files;
}

} // namespace ordivane
