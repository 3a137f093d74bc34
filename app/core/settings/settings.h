// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The settings record: every value the Dashboard and the Settings tab show, with its default and
// its allowed range written here once. The window shows and edits a record; the settings file
// is read into one and written from one; the run configuration is derived from one.

#include <QList>
#include <QString>

#include <optional>
#include <string_view>

namespace ordivane {

// An integer setting's allowed range and default.
struct IntRange {
    int minimum;
    int maximum;
    int fallback;

    constexpr int clamp(long long value) const {
        return value < minimum ? minimum : value > maximum ? maximum : static_cast<int>(value);
    }
};

// A real-valued setting's allowed range and default.
struct RealRange {
    double minimum;
    double maximum;
    double fallback;

    constexpr double clamp(double value) const {
        // A value that is not a number takes the default rather than either end.
        return !(value == value) ? fallback : value < minimum ? minimum : value > maximum ? maximum : value;
    }
};

inline constexpr IntRange MAX_FILE_SIZE_MB_RANGE{1, 10000, 1000};
// How long a file's size and modification time must hold still before it is taken. Half a second
// lets a writer finish; a network share or a slow disk needs more.
inline constexpr RealRange QUIET_SECONDS_RANGE{0.5, 60.0, 0.5};
inline constexpr IntRange SCAN_INTERVAL_SEC_RANGE{1, 60, 5};
// The five main tabs, Dashboard first.
inline constexpr IntRange CURRENT_TAB_RANGE{0, 4, 0};

// Defaults the run configuration shares with the record.
inline constexpr bool DEFAULT_ENABLE_DUPLICATES = true;
inline constexpr bool DEFAULT_AI_CLASSIFICATION = false;

enum class RunMode { continuous, batch };

// Where a file whose content was seen before goes: the Duplicates folder, the desktop's trash,
// or nowhere (it stays in the watch folder).
enum class DuplicateAction { folder, trash, leave };

// The file spelling: "folder", "trash", "leave"; and back (nothing for another text).
const char* duplicate_action_key(DuplicateAction action);
std::optional<DuplicateAction> duplicate_action_from_key(std::string_view key);

// One folder a run organizes: its own output folder (empty: "Organized" inside it), whether its
// subfolders are taken too, and whether Start takes it at all.
struct WatchFolder {
    QString path;
    QString output_folder;
    bool recursive = false;
    bool enabled = true;

    friend bool operator==(const WatchFolder&, const WatchFolder&) = default;
};

struct Settings {
    // Dashboard: folders and mode. The first folder is watch_folder, output_folder and recursive
    // (the keys every reader of the settings file knows); the others follow in more_folders.
    QString watch_folder;
    QString output_folder; // empty: "Organized" inside the watch folder
    bool watch_folder_enabled = true;
    QList<WatchFolder> more_folders;
    RunMode mode = RunMode::continuous;
    // Continuous mode first takes what already lies in each folder, then watches.
    bool organize_existing = false;

    // Dashboard: quick options.
    bool enable_duplicates = DEFAULT_ENABLE_DUPLICATES;
    bool ai_classification = DEFAULT_AI_CLASSIFICATION;
    bool auto_organize = true;
    bool desktop_notifications = false;

    // Settings tab: performance.
    int max_file_size_mb = MAX_FILE_SIZE_MB_RANGE.fallback;
    int scan_interval_sec = SCAN_INTERVAL_SEC_RANGE.fallback; // continuous mode lists the folder again this often

    // Settings tab: file types, advanced options and features.
    QString file_type_filter; // e.g. ".pdf, *.jpg IMG_*" as typed; empty: every file
    bool recursive = false;
    // Off: names starting with "." (a program's own state, a download's partial file) stay where
    // they are, and a recursive run never enters such a folder.
    bool include_hidden = false;
    bool backup_before_move = false;
    QString backup_folder; // empty: "Backups" inside the output folder
    bool detailed_logging = true;
    // On: every file is analysed before the rules run, as it always has been.
    bool content_analysis = true;
    bool rules_engine = true;
    bool visual_analytics = true;

    // Settings tab: a batch shows its plan, to be ticked through, before anything moves.
    bool preview_before_batch = true;
    double quiet_seconds = QUIET_SECONDS_RANGE.fallback;

    // Settings tab: duplicates. Which of two copies of the same content is kept: off, the first
    // one seen; on, the one whose name looks original (invoice.pdf rather than invoice(1).pdf).
    DuplicateAction duplicate_action = DuplicateAction::folder;
    bool keep_shortest_name = false;

    // The window as the user left it: its frame (Qt's saved geometry, base64) and the tab shown.
    QString window_geometry;
    int current_tab = 0;
    // What closing the window does without asking: "" asks, "minimize" keeps it in the tray,
    // "exit" quits.
    QString close_action;

    bool batch() const { return mode == RunMode::batch; }

    // Every folder, the first one first; empty when no first folder is chosen and none follows.
    QList<WatchFolder> watch_folders() const;
    // Replaces the list: its first entry becomes watch_folder, output_folder, recursive and
    // watch_folder_enabled; an empty list leaves no folder.
    void set_watch_folders(const QList<WatchFolder>& folders);

    friend bool operator==(const Settings&, const Settings&) = default;
};

// `settings` with every number brought into its range.
Settings clamped(Settings settings);

} // namespace ordivane
