// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The settings file "config.json": the seven values it has always held (folders, the two
// detection options, the two limits, the mode), then the switches of the Dashboard and the
// Settings tab that came later, whether a batch is previewed and the duplicate policy, as one
// JSON object; a file written before those keys existed loads them with their defaults. Last,
// only when they differ from what the file said before they existed: "organize_existing" and
// the list "watch_folders" (each entry: path, output_folder, recursive, enabled), whose first
// entry the old keys mirror, so an old reader still finds its one folder. The
// text is pure ASCII
// (every other character as \u escapes, pairs beyond the BMP), indented by 4 spaces and without
// a newline after the closing brace. Values the file does not hold keep their record value.

#include "app/core/settings/settings.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace ordivane {

inline constexpr const char* SETTINGS_FILE_NAME = "config.json";
// A settings file is a few kilobytes; one past this is refused before it is read.
inline constexpr qint64 MAX_SETTINGS_FILE_BYTES = 1024 * 1024;

// Thrown when a key holds a value its setting cannot take.
class SettingsValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The object with its keys in file order.
nlohmann::ordered_json settings_to_json(const Settings& settings);
// The file's bytes.
QByteArray settings_file_text(const Settings& settings);

// Reads the file's keys into `settings` one at a time, in file order; a missing key gives its
// default. A text takes only a string, a flag only true or false, a number only an integer,
// clamped into its range whatever its magnitude; "mode" selects batch only as the string
// "batch". Throws SettingsValueError at the first value of another type: the keys before it stay
// applied, the rest keep their earlier value.
void settings_from_json(const nlohmann::json& object, Settings& settings);

// Brings the values the file holds back to their defaults; the others keep theirs.
void reset_saved_values(Settings& settings);

// Writes the file at `path` atomically. Throws std::runtime_error with the reason on failure.
void save_settings_file(const QString& path, const Settings& settings);

// Reads the file at `path` into `settings` as settings_from_json does. Throws std::runtime_error
// when it cannot be read, is not valid JSON or does not hold an object (`settings` untouched),
// and SettingsValueError as above.
void load_settings_file(const QString& path, Settings& settings);

} // namespace ordivane
