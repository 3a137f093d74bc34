// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/config.h"

#include "app/core/platform/native_path.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>

namespace ordivane {

namespace {

// The text of `field` becomes the start of what(), so callers pass the member's own name. Zero and
// negative values throw, 1 passes.
void at_least_one(const char* field, int value) {
    if (value < 1) {
        throw ConfigValidationError(std::string(field) + " must be at least 1 (got " + std::to_string(value) + ")");
    }
}

void within_quiet_range(double value) {
    // Written so that NaN fails too.
    if (!(value >= MIN_QUIET_SECONDS && value <= MAX_QUIET_SECONDS)) {
        // The limits are written out in this text while the test uses the constants, so a change
        // of QUIET_SECONDS_RANGE has to be made here as well.
        throw ConfigValidationError("quiet_seconds must be between 0.5 and 60 (got " + std::to_string(value) + ")");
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
    // When the links cannot be resolved, the path is only tidied as text: "." and ".." go, but
    // links stay in it.
    result = error ? result.lexically_normal() : resolved.lexically_normal();
    // A trailing slash leaves an empty file name: "/w/Organized/" becomes "/w/Organized", so two
    // spellings of one folder compare equal. The root "/" has no relative part and is kept as it
    // is.
    if (!result.has_filename() && result.has_relative_path()) {
        result = result.parent_path();
    }
    return platform::from_native_path(result);
}

// The base copy brings over every field, then the folders are overwritten with their normalized
// form. A failed check throws out of the constructor, so no object with an out-of-range value
// comes into being.
AppConfig::AppConfig(const AppConfigFields& fields) : AppConfigFields(fields) {
    watch_folder = normalize_path(fields.watch_folder);
    organized_folder = normalize_path(fields.organized_folder);
    duplicate_folder = normalize_path(fields.duplicate_folder);
    // The unqualified organized_folder is the member normalized above, so this has to come after
    // it: "/w/Organized" gives "/w/Organized/Backups".
    backup_folder =
        normalize_path(fields.backup_folder.isEmpty() ? QDir(organized_folder).filePath(QStringLiteral("Backups"))
                                                      : fields.backup_folder);
    at_least_one("max_file_size_mb", max_file_size_mb);
    at_least_one("scan_interval_sec", scan_interval_sec);
    within_quiet_range(quiet_seconds);
}

AppConfig run_config(const Settings& settings) {
    const QDir watch(settings.watch_folder);
    const QString output =
        settings.output_folder.isEmpty() ? watch.filePath(QStringLiteral("Organized")) : settings.output_folder;
    // Designated initializers must follow the declaration order of AppConfigFields. A field not
    // named here keeps its default instead of the user's setting, so a new setting has to be added
    // to this list too.
    return AppConfig({.watch_folder = settings.watch_folder,
                      .organized_folder = output,
                      .duplicate_folder = watch.filePath(QStringLiteral("Duplicates")),
                      .enable_duplicates = settings.enable_duplicates,
                      .ai_classification = settings.ai_classification,
                      .max_file_size_mb = settings.max_file_size_mb,
                      .scan_interval_sec = settings.scan_interval_sec,
                      .quiet_seconds = settings.quiet_seconds,
                      .file_types = settings.file_type_filter,
                      .backup_before_move = settings.backup_before_move,
                      .backup_folder = settings.backup_folder,
                      .recursive = settings.recursive,
                      .include_hidden = settings.include_hidden,
                      .rules_engine = settings.rules_engine,
                      .content_analysis = settings.content_analysis,
                      .duplicate_action = settings.duplicate_action,
                      .keep_shortest_name = settings.keep_shortest_name});
}

// Each folder gets its own copy of the settings with three fields replaced. A backup folder set by
// the user is therefore shared by all of them, while an empty one resolves inside each folder's
// own output. One invalid value throws and no list is returned.
std::vector<AppConfig> run_configs(const Settings& settings) {
    std::vector<AppConfig> configs;
    for (const WatchFolder& folder : settings.watch_folders()) {
        if (!folder.enabled || folder.path.isEmpty()) {
            continue;
        }
        Settings one = settings;
        one.watch_folder = folder.path;
        one.output_folder = folder.output_folder;
        one.recursive = folder.recursive;
        configs.push_back(run_config(one));
    }
    return configs;
}

namespace {

// Whether `path` is `folder` or lies below it; both normalized, so whole components compare.
bool within(const QString& path, const QString& folder) {
    // The added slash keeps "/w/ab" from counting as inside "/w/a". The root already ends in one,
    // and a second would match nothing.
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace

// Lying inside is one-directional, so both orders of each pair are tried and the first problem
// found is returned. An empty list or a single folder has none.
std::optional<QString> watch_folders_problem(const std::vector<AppConfig>& folders) {
    for (std::size_t i = 0; i < folders.size(); ++i) {
        for (std::size_t j = 0; j < folders.size(); ++j) {
            if (i == j) {
                continue;
            }
            const QString& inner = folders[i].watch_folder;
            const AppConfig& outer = folders[j];
            // Tested before within(), which is also true for equal paths and would give the wrong
            // message.
            if (inner == outer.watch_folder) {
                return QStringLiteral("The watch folder %1 is listed twice").arg(inner);
            }
            if (within(inner, outer.watch_folder)) {
                return QStringLiteral("The watch folder %1 lies inside the watch folder %2")
                    .arg(inner, outer.watch_folder);
            }
            // An output folder may be set outside its watch folder, where the test above does not
            // reach.
            if (within(inner, outer.organized_folder)) {
                return QStringLiteral("The watch folder %1 lies inside the output folder %2 of %3")
                    .arg(inner, outer.organized_folder, outer.watch_folder);
            }
            // run_config puts this folder inside the watch folder, but a "Duplicates" that is a
            // link normalizes to its target, which may be elsewhere.
            if (within(inner, outer.duplicate_folder)) {
                return QStringLiteral("The watch folder %1 lies inside the duplicates folder %2 of %3")
                    .arg(inner, outer.duplicate_folder, outer.watch_folder);
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> output_folder_problem(const AppConfig& config) {
    // Both are normalized: whole components compare, so "/w/Organized" never holds "/w/Organized 2".
    const QString output = config.organized_folder;
    const QString prefix = output.endsWith(QLatin1Char('/')) ? output : output + QLatin1Char('/');
    // Only this direction is a problem: output "/w" with watch folder "/w/in" is refused, while
    // the default "/w/Organized" inside "/w" passes.
    if (config.watch_folder == output || config.watch_folder.startsWith(prefix)) {
        return QStringLiteral("The output folder %1 is the folder to organize or holds it").arg(output);
    }
    return std::nullopt;
}

// The date is read at each call, so calls before and after midnight name different folders.
// Nothing is created on disk here.
QString backup_folder_for_today(const AppConfig& config) {
    return QDir(config.backup_folder).filePath(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

nlohmann::ordered_json config_snapshot(const AppConfig& config) {
    // ordered_json keeps the keys as inserted, where plain json would sort them, so the order of
    // the assignments is the stored order.
    nlohmann::ordered_json snapshot;
    snapshot["watch_folder"] = config.watch_folder.toStdString();
    snapshot["organized_folder"] = config.organized_folder.toStdString();
    snapshot["duplicate_folder"] = config.duplicate_folder.toStdString();
    snapshot["enable_duplicates"] = config.enable_duplicates;
    snapshot["ai_classification"] = config.ai_classification;
    snapshot["max_file_size_mb"] = config.max_file_size_mb;
    return snapshot;
}

} // namespace ordivane
