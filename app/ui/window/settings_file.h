// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The settings file "config.json": the seven main controls of the window as one JSON object.
// The text is pure ASCII (every other character as \u escapes, pairs beyond the BMP), indented
// by 4 spaces and without a newline after the closing brace.

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace ordivane::ui {

inline constexpr const char* SETTINGS_FILE_NAME = "config.json";

struct SettingsValues {
    QString watch_folder;
    QString output_folder;
    bool enable_duplicates = true;
    bool ai_classification = false;
    int max_file_size_mb = 1000;
    int scan_interval_sec = 5;
    bool batch_mode = false; // stored as "batch" or "continuous"
};

// The object with its keys in file order.
nlohmann::ordered_json settings_to_json(const SettingsValues& values);
// The file's bytes.
QByteArray settings_file_text(const SettingsValues& values);

// Writes the file at `path` atomically. Throws std::runtime_error with the reason on failure.
void write_settings_file(const QString& path, const SettingsValues& values);

// Reads and parses the file at `path`. Throws std::runtime_error when it cannot be read, is
// not valid JSON or does not hold an object.
nlohmann::json read_settings_file(const QString& path);

// Thrown when a key holds a value its control cannot take.
class SettingsValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value of `key` (absent: `fallback`) as each kind of control takes it. Throws
// SettingsValueError when the value has another type. A text field takes only a string; a
// check box only true or false; a spin box only an integer, which is then clamped to
// [minimum, maximum] whatever its magnitude.
QString settings_text(const nlohmann::json& object, const char* key, const QString& fallback);
bool settings_flag(const nlohmann::json& object, const char* key, bool fallback);
int settings_integer(const nlohmann::json& object, const char* key, int fallback, int minimum, int maximum);
// Whether `mode` selects batch: only the string "batch" does; any other value, of any type,
// and a missing key select continuous.
bool settings_batch_mode(const nlohmann::json& object);

} // namespace ordivane::ui
