// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The run configuration, derived from the settings record at every Start.

#include "app/core/settings/settings.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <vector>

namespace ordivane {

// Thrown when a field is out of range; what() names the field.
class ConfigValidationError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// What the caller fills in; designated initializers keep call sites readable:
//   AppConfig config({.watch_folder = w, .organized_folder = o, .duplicate_folder = d});
struct AppConfigFields {
    QString watch_folder;
    QString organized_folder;
    QString duplicate_folder;
    // auto_rename and cloud_backup act on nothing: they are carried only because the settings
    // file and the configuration snapshot hold them (a collision is always resolved by a new
    // name, and there is no cloud copy).
    bool auto_rename = true;
    bool enable_duplicates = DEFAULT_ENABLE_DUPLICATES;
    bool cloud_backup = false;
    bool ai_classification = DEFAULT_AI_CLASSIFICATION;
    int max_file_size_mb = MAX_FILE_SIZE_MB_RANGE.fallback;
    // Continuous mode lists the watch folder again this often, taking files whose events were
    // lost (a network share, where inotify sees nothing); it is also the polling backend's interval.
    int scan_interval_sec = SCAN_INTERVAL_SEC_RANGE.fallback;
    // How long a file's size and modification time must hold still before it is taken:
    // continuous mode waits that long after each file's event, batch mode passes over a file
    // changed within it. A slow disk or a network share needs more.
    double quiet_seconds = QUIET_SECONDS_RANGE.fallback;
    // Suffixes or wildcard patterns as the user typed them; empty takes every file.
    QString file_types;
    // A checked copy of each file before it is moved, into dated folders under backup_folder
    // (empty: "Backups" inside the organized folder).
    bool backup_before_move = false;
    QString backup_folder;
    // Batches take files in subfolders too and the watch follows subfolders.
    bool recursive = false;
    // Off: hidden files (a name starting with ".") are left in place and hidden folders are
    // never entered.
    bool include_hidden = false;
    // Off: no custom rule is consulted / the content analyzer is never called.
    bool rules_engine = true;
    bool content_analysis = true;
    // Where a repeat of content seen before goes, and which of two copies is kept.
    DuplicateAction duplicate_action = DuplicateAction::folder;
    bool keep_shortest_name = false;
};

inline constexpr double MIN_QUIET_SECONDS = QUIET_SECONDS_RANGE.minimum;
inline constexpr double MAX_QUIET_SECONDS = QUIET_SECONDS_RANGE.maximum;

// A validated record: the integer fields are at least 1, quiet_seconds lies within
// [MIN_QUIET_SECONDS, MAX_QUIET_SECONDS], and the folders are absolute, with symbolic links
// resolved and "." / ".." removed (the folders need not exist yet). An empty backup folder
// becomes "Backups" inside the organized folder.
struct AppConfig : AppConfigFields {
    // Throws ConfigValidationError naming the offending field.
    explicit AppConfig(const AppConfigFields& fields);
};

// The run configuration of `settings`: the output folder defaults to "Organized" inside the
// watch folder, the duplicates folder is always "Duplicates" inside it. Throws
// ConfigValidationError as AppConfig does.
AppConfig run_config(const Settings& settings);

// The run configuration of each enabled folder of `settings` (watch_folders()) with a path, in
// order: each with its own output folder (default "Organized" inside it), its own "Duplicates"
// folder and its own switch for subfolders. Throws ConfigValidationError as AppConfig does.
std::vector<AppConfig> run_configs(const Settings& settings);

// Why these folders cannot be organized together, or nothing: one watch folder is another or
// lies inside it, or lies inside one's output or duplicates folder; the message names both.
std::optional<QString> watch_folders_problem(const std::vector<AppConfig>& folders);

// Why `config`'s output folder cannot take a run's files, or nothing: it is the watch folder
// itself or one of the folders holding it, so every file would already lie inside it and the
// run would take none ("The output folder /w is the folder to organize or holds it").
std::optional<QString> output_folder_problem(const AppConfig& config);

// The folder of today's backups: the backup folder joined with the local date (YYYY-MM-DD).
QString backup_folder_for_today(const AppConfig& config);

// The configuration snapshot the store keeps for each Start, keys in stored order.
nlohmann::ordered_json config_snapshot(const AppConfig& config);

// Absolute form of `path` (relative to the working directory) with symbolic links of the
// existing part resolved and "." and ".." removed; the path need not exist.
QString normalize_path(const QString& path);

} // namespace ordivane
