// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/settings/settings.h"

namespace ordivane {

// Translates the duplicate action to and from its file spelling, presents the record's separately
// stored first folder and its followers as one list and takes such a list back, and clamps numbers
// into their ranges.
const char* duplicate_action_key(DuplicateAction action) {
    switch (action) {
    case DuplicateAction::trash:
        return "trash";
    case DuplicateAction::leave:
        return "leave";
    case DuplicateAction::folder:
        break;
    }
    return "folder";
}

std::optional<DuplicateAction> duplicate_action_from_key(std::string_view key) {
    // Searches through duplicate_action_key, so both directions share one spelling; the match is
    // exact, and "Trash" finds nothing.
    for (const DuplicateAction action : {DuplicateAction::folder, DuplicateAction::trash, DuplicateAction::leave}) {
        if (key == duplicate_action_key(action)) {
            return action;
        }
    }
    return std::nullopt;
}

QList<WatchFolder> Settings::watch_folders() const {
    QList<WatchFolder> folders;
    // An empty first path is still listed when others follow, so a later folder does not slip into
    // first place.
    if (!watch_folder.isEmpty() || !more_folders.isEmpty()) {
        folders.append({watch_folder, output_folder, recursive, watch_folder_enabled});
    }
    folders += more_folders;
    return folders;
}

void Settings::set_watch_folders(const QList<WatchFolder>& folders) {
    // With an empty list, recursive keeps its current value, both paths become empty and the
    // switch goes back on.
    const WatchFolder first = folders.isEmpty() ? WatchFolder{QString(), QString(), recursive, true} : folders.first();
    watch_folder = first.path;
    output_folder = first.output_folder;
    recursive = first.recursive;
    watch_folder_enabled = first.enabled;
    more_folders = folders.mid(1);
}

Settings clamped(Settings settings) {
    settings.max_file_size_mb = MAX_FILE_SIZE_MB_RANGE.clamp(settings.max_file_size_mb);
    settings.scan_interval_sec = SCAN_INTERVAL_SEC_RANGE.clamp(settings.scan_interval_sec);
    settings.quiet_seconds = QUIET_SECONDS_RANGE.clamp(settings.quiet_seconds);
    return settings;
}

} // namespace ordivane
