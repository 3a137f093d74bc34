// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/settings/settings_file.h"

#include "app/core/common/json_depth.h"

#include <QFile>
#include <QSaveFile>

#include <cstdint>
#include <optional>
#include <string>

namespace ordivane {
namespace {

// Turns a settings record into JSON text on disk and reads such text back with type checks. Saving
// goes from the record through a key-ordered object to ASCII bytes that replace the old file in
// one step. Loading checks size, nesting depth and syntax before it touches the record, then fills
// it key by key. Apart from the mode, the value readers follow one pattern: an absent key gives a
// default and a value of the wrong type throws. The folder list is applied last, because it
// overrides the single-folder keys read before it.
std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The library's own type_name() says "number" for every numeric kind, so integers and
// floating-point values are told apart here. The float test has to come first, since is_number()
// is true for both.
const char* type_name(const nlohmann::json& value) {
    if (value.is_number_float()) {
        return "a floating-point number";
    }
    if (value.is_number()) {
        return "an integer";
    }
    return value.type_name();
}

// Names the key, the expectation and the value found in one message. The dump is escaped to ASCII
// and replaces invalid UTF-8, so quoting a broken string does not raise a different exception.
[[noreturn]] void wrong_type(const char* key, const char* expected, const nlohmann::json& value) {
    throw SettingsValueError(std::string(key) + ": expected " + expected + ", got " + type_name(value) + " " +
                             value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
}

// A JSON null counts as present and is rejected like any other non-string; only an absent key
// gives the fallback.
QString text_value(const nlohmann::json& object, const char* key, const QString& fallback) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return fallback;
    }
    if (!found->is_string()) {
        wrong_type(key, "a string", *found);
    }
    return QString::fromStdString(found->get<std::string>());
}

bool flag_value(const nlohmann::json& object, const char* key, bool fallback) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return fallback;
    }
    if (!found->is_boolean()) {
        wrong_type(key, "true or false", *found);
    }
    return found->get<bool>();
}

// An absent key gives the range's default, while a number outside the range moves to its nearer
// end: for max_file_size_mb, 20000 becomes 10000 and -5 becomes 1.
int integer_value(const nlohmann::json& object, const char* key, const IntRange& range) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return range.fallback;
    }
    // Non-negative numbers parse as unsigned and may lie beyond the signed range.
    if (found->is_number_unsigned() && found->get<std::uint64_t>() > static_cast<std::uint64_t>(range.maximum)) {
        // Settled before the signed read below, where a value above the signed maximum would turn
        // negative and clamp to the wrong end. For scan_interval_sec, 18446744073709551615 gives
        // 60 here instead of wrapping to -1 and giving 1.
        return range.maximum;
    }
    // Signed and unsigned integers both pass this test. 5.0 does not: it parses as floating point
    // and throws, although its value is whole.
    if (!found->is_number_integer()) {
        wrong_type(key, "an integer", *found);
    }
    return range.clamp(found->get<std::int64_t>());
}

// Whole numbers are accepted as well as fractions, so 2 reads as 2.0. With the quiet time's range,
// 0.1 is raised to 0.5.
double real_value(const nlohmann::json& object, const char* key, const RealRange& range) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return range.fallback;
    }
    if (!found->is_number()) {
        wrong_type(key, "a number", *found);
    }
    return range.clamp(found->get<double>());
}

// The lenient reader among these: a missing mode, an unknown word or a value of another type gives
// continuous and does not throw.
RunMode mode_value(const nlohmann::json& object) {
    const auto found = object.find("mode");
    const bool batch = found != object.end() && found->is_string() && found->get<std::string>() == "batch";
    return batch ? RunMode::batch : RunMode::continuous;
}

DuplicateAction duplicate_action_value(const nlohmann::json& object, DuplicateAction fallback) {
    const auto found = object.find("duplicate_action");
    if (found == object.end()) {
        return fallback;
    }
    if (!found->is_string()) {
        wrong_type("duplicate_action", "a string", *found);
    }
    if (const auto action = duplicate_action_from_key(found->get_ref<const std::string&>())) {
        return *action;
    }
    // The value is a string here but not one of the three spellings. An unknown word is an error
    // rather than a silent default.
    wrong_type("duplicate_action", "\"folder\", \"trash\" or \"leave\"", *found);
}

QString close_action_value(const nlohmann::json& object, const QString& fallback) {
    const QString value = text_value(object, "close_action", fallback);
    if (value.isEmpty() || value == QLatin1String("minimize") || value == QLatin1String("exit")) {
        return value;
    }
    // The callers' fallback is the empty default, which returns above. Reaching this line
    // therefore means the key is in the object, and at() finds it.
    wrong_type("close_action", "\"\", \"minimize\" or \"exit\"", object.at("close_action"));
}

// The list of folders, or nothing when the file has none (the old keys then name the one folder).
std::optional<QList<WatchFolder>> watch_folders_value(const nlohmann::json& object, bool recursive) {
    const auto found = object.find("watch_folders");
    if (found == object.end()) {
        return std::nullopt;
    }
    if (!found->is_array()) {
        wrong_type("watch_folders", "an array", *found);
    }
    QList<WatchFolder> folders;
    for (const nlohmann::json& entry : *found) {
        if (!entry.is_object()) {
            wrong_type("watch_folders", "an array of objects", entry);
        }
        // Tested separately because text_value would quietly turn an absent path into an empty
        // one. A path that is present but empty is accepted.
        if (!entry.contains("path")) {
            throw SettingsValueError("watch_folders: an entry without its path");
        }
        // An entry without its switches takes what the first folder has.
        folders.append({text_value(entry, "path", QString()), text_value(entry, "output_folder", QString()),
                        flag_value(entry, "recursive", recursive), flag_value(entry, "enabled", true)});
    }
    // An empty array counts as no list. Passed on, it would make set_watch_folders erase the
    // folder that the older keys have just named.
    if (folders.isEmpty()) {
        return std::nullopt;
    }
    return folders;
}

} // namespace

// ordered_json keeps insertion order, so the order of these statements is the order of keys in the
// file; moving one changes the bytes written.
nlohmann::ordered_json settings_to_json(const Settings& settings) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["watch_folder"] = utf8(settings.watch_folder);
    object["output_folder"] = utf8(settings.output_folder);
    object["enable_duplicates"] = settings.enable_duplicates;
    object["ai_classification"] = settings.ai_classification;
    object["max_file_size_mb"] = settings.max_file_size_mb;
    object["scan_interval_sec"] = settings.scan_interval_sec;
    object["mode"] = settings.batch() ? "batch" : "continuous";
    // Added after the original seven, so the bytes of those stay what they always were.
    object["file_types"] = utf8(settings.file_type_filter);
    object["backup_before_move"] = settings.backup_before_move;
    object["backup_folder"] = utf8(settings.backup_folder);
    object["recursive"] = settings.recursive;
    object["include_hidden"] = settings.include_hidden;
    object["rules_engine"] = settings.rules_engine;
    object["content_analysis"] = settings.content_analysis;
    object["auto_organize"] = settings.auto_organize;
    object["visual_analytics"] = settings.visual_analytics;
    object["detailed_logging"] = settings.detailed_logging;
    object["preview_before_batch"] = settings.preview_before_batch;
    object["quiet_seconds"] = settings.quiet_seconds;
    object["duplicate_action"] = duplicate_action_key(settings.duplicate_action);
    object["keep_shortest_name"] = settings.keep_shortest_name;
    object["desktop_notifications"] = settings.desktop_notifications;
    object["close_action"] = utf8(settings.close_action);
    object["window_geometry"] = utf8(settings.window_geometry);
    object["current_tab"] = settings.current_tab;
    // Written only when they say more than the keys above, so a file from before they existed
    // keeps its bytes: the switch when it is on, the list when a folder follows the first or the
    // first is switched off (the first entry repeats watch_folder, output_folder and recursive).
    if (settings.organize_existing) {
        object["organize_existing"] = true;
    }
    if (!settings.more_folders.isEmpty() || !settings.watch_folder_enabled) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        // watch_folders() puts the first folder in front, so entry 0 repeats the top-level keys
        // and set_watch_folders can split the list the same way on loading.
        for (const WatchFolder& folder : settings.watch_folders()) {
            nlohmann::ordered_json entry = nlohmann::ordered_json::object();
            entry["path"] = utf8(folder.path);
            entry["output_folder"] = utf8(folder.output_folder);
            entry["recursive"] = folder.recursive;
            entry["enabled"] = folder.enabled;
            list.push_back(std::move(entry));
        }
        object["watch_folders"] = std::move(list);
    }
    return object;
}

QByteArray settings_file_text(const Settings& settings) {
    // ensure_ascii gives the \u escapes, surrogate pairs included; dump adds no final newline.
    const std::string text =
        settings_to_json(settings).dump(4, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

void settings_from_json(const nlohmann::json& object, Settings& settings) {
    // Absent keys fall back to a fresh record, not to what `settings` held before; the numeric
    // keys take their defaults from their ranges instead.
    const Settings defaults;
    settings.watch_folder = text_value(object, "watch_folder", defaults.watch_folder);
    settings.output_folder = text_value(object, "output_folder", defaults.output_folder);
    settings.enable_duplicates = flag_value(object, "enable_duplicates", defaults.enable_duplicates);
    settings.ai_classification = flag_value(object, "ai_classification", defaults.ai_classification);
    settings.max_file_size_mb = integer_value(object, "max_file_size_mb", MAX_FILE_SIZE_MB_RANGE);
    settings.scan_interval_sec = integer_value(object, "scan_interval_sec", SCAN_INTERVAL_SEC_RANGE);
    settings.mode = mode_value(object);
    settings.file_type_filter = text_value(object, "file_types", defaults.file_type_filter);
    settings.backup_before_move = flag_value(object, "backup_before_move", defaults.backup_before_move);
    settings.backup_folder = text_value(object, "backup_folder", defaults.backup_folder);
    // Has to be read before the folder list, whose entries inherit this value when they carry no
    // recursive key of their own.
    settings.recursive = flag_value(object, "recursive", defaults.recursive);
    settings.include_hidden = flag_value(object, "include_hidden", defaults.include_hidden);
    settings.rules_engine = flag_value(object, "rules_engine", defaults.rules_engine);
    settings.content_analysis = flag_value(object, "content_analysis", defaults.content_analysis);
    settings.auto_organize = flag_value(object, "auto_organize", defaults.auto_organize);
    settings.visual_analytics = flag_value(object, "visual_analytics", defaults.visual_analytics);
    settings.detailed_logging = flag_value(object, "detailed_logging", defaults.detailed_logging);
    settings.preview_before_batch = flag_value(object, "preview_before_batch", defaults.preview_before_batch);
    settings.quiet_seconds = real_value(object, "quiet_seconds", QUIET_SECONDS_RANGE);
    settings.duplicate_action = duplicate_action_value(object, defaults.duplicate_action);
    settings.keep_shortest_name = flag_value(object, "keep_shortest_name", defaults.keep_shortest_name);
    settings.desktop_notifications = flag_value(object, "desktop_notifications", defaults.desktop_notifications);
    settings.close_action = close_action_value(object, defaults.close_action);
    settings.window_geometry = text_value(object, "window_geometry", defaults.window_geometry);
    settings.current_tab = integer_value(object, "current_tab", CURRENT_TAB_RANGE);
    settings.organize_existing = flag_value(object, "organize_existing", defaults.organize_existing);
    // These two have no top-level key. They are reset here so that a file without a list yields
    // one enabled folder and no leftovers from the earlier record.
    settings.watch_folder_enabled = defaults.watch_folder_enabled;
    settings.more_folders.clear();
    if (const std::optional<QList<WatchFolder>> folders = watch_folders_value(object, settings.recursive)) {
        // The first entry overwrites the path, output folder and recursive flag read from the
        // older keys above, so the list wins where the two disagree.
        settings.set_watch_folders(*folders);
    }
}

void reset_saved_values(Settings& settings) {
    // Reading an empty object gives every key the file holds its default, and nothing else.
    settings_from_json(nlohmann::json::object(), settings);
}

// QSaveFile writes to a temporary file and puts it in place at commit(). If anything throws before
// that, the previous settings file stays as it was.
void save_settings_file(const QString& path, const Settings& settings) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    const QByteArray text = settings_file_text(settings);
    // A short write skips commit() through the short-circuit, so a truncated text does not replace
    // the old file.
    if (file.write(text) != text.size() || !file.commit()) {
        throw std::runtime_error(file.errorString().toStdString());
    }
}

void load_settings_file(const QString& path, Settings& settings) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    // Asked before readAll() so that an oversized file is not pulled into memory. Exactly 1048576
    // bytes is still accepted.
    if (file.size() > MAX_SETTINGS_FILE_BYTES) {
        throw std::runtime_error(path.toStdString() + " is larger than its limit of " +
                                 std::to_string(MAX_SETTINGS_FILE_BYTES / (1024 * 1024)) + " MB");
    }
    const QByteArray bytes = file.readAll();
    // readAll() reports no failure of its own and may return just part of the file, so the
    // device's error state is asked separately.
    if (file.error() != QFileDevice::NoError) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    // Works on the raw bytes, ahead of the parser that builds the nested tree from them.
    check_json_depth(bytes);
    const nlohmann::json document = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
    // An array or a bare value is valid JSON too, so parsing alone does not prove there are keys
    // to look up.
    if (!document.is_object()) {
        throw std::runtime_error(std::string("expected a JSON object, got ") + type_name(document));
    }
    // The first change to `settings`; every failure above leaves the record alone, while a wrong
    // type found from here on leaves it partly updated.
    settings_from_json(document, settings);
}

} // namespace ordivane
