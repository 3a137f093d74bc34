// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/settings_file.h"

#include "app/core/common/json_depth.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>
#include <string>

namespace ordivane::ui {
namespace {

// Turns the window's main settings into the bytes of a JSON file and back. Writing goes from
// SettingsValues through settings_to_json and settings_file_text to write_settings_file. Reading
// takes two steps: read_settings_file yields the whole object, then the caller fetches one key at
// a time through the typed getters, giving each its own fallback. A missing key is no error, while
// a present key of the wrong type throws, except for the mode, which then counts as continuous.
std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The float test must come first: is_number() is true for floats too, and the library's own
// type_name() says just "number" for both kinds.
const char* type_name(const nlohmann::json& value) {
    if (value.is_number_float()) {
        return "a floating-point number";
    }
    if (value.is_number()) {
        return "an integer";
    }
    return value.type_name();
}

// For scan_interval_sec holding 2.5 the message reads "scan_interval_sec: expected an integer, got
// a floating-point number 2.5".
[[noreturn]] void wrong_type(const char* key, const char* expected, const nlohmann::json& value) {
    throw SettingsValueError(std::string(key) + ": expected " + expected + ", got " + type_name(value) + " " +
                             value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
}

} // namespace

nlohmann::ordered_json settings_to_json(const SettingsValues& values) {
    // ordered_json keeps insertion order, so the order of these assignments is the order in the
    // file; plain json would sort the keys.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["watch_folder"] = utf8(values.watch_folder);
    object["output_folder"] = utf8(values.output_folder);
    object["enable_duplicates"] = values.enable_duplicates;
    object["ai_classification"] = values.ai_classification;
    object["max_file_size_mb"] = values.max_file_size_mb;
    object["scan_interval_sec"] = values.scan_interval_sec;
    object["mode"] = values.batch_mode ? "batch" : "continuous";
    return object;
}

QByteArray settings_file_text(const SettingsValues& values) {
    // ensure_ascii gives the \u escapes, surrogate pairs included; dump adds no final newline.
    const std::string text =
        settings_to_json(values).dump(4, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

void write_settings_file(const QString& path, const SettingsValues& values) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    const QByteArray text = settings_file_text(values);
    // The text goes to a temporary file that only commit() puts in place of the old one. A throw
    // before that leaves the old file as it was.
    if (file.write(text) != text.size() || !file.commit()) {
        throw std::runtime_error(file.errorString().toStdString());
    }
}

nlohmann::json read_settings_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    const QByteArray bytes = file.readAll();
    // readAll() has no error result of its own: a failed read just returns fewer bytes, so the
    // device is asked separately.
    if (file.error() != QFileDevice::NoError) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    check_json_depth(bytes);
    nlohmann::json document = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
    // Text such as [1, 2] parses, but find() on it would report each key as absent and the
    // fallbacks would hide the mistake.
    if (!document.is_object()) {
        throw std::runtime_error(std::string("expected a JSON object, got ") + type_name(document));
    }
    return document;
}

QString settings_text(const nlohmann::json& object, const char* key, const QString& fallback) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return fallback;
    }
    // A key holding null is present, so it ends here and not at the fallback.
    if (!found->is_string()) {
        wrong_type(key, "a string", *found);
    }
    return QString::fromStdString(found->get<std::string>());
}

bool settings_flag(const nlohmann::json& object, const char* key, bool fallback) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return fallback;
    }
    if (!found->is_boolean()) {
        wrong_type(key, "true or false", *found);
    }
    return found->get<bool>();
}

int settings_integer(const nlohmann::json& object, const char* key, int fallback, int minimum, int maximum) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return fallback;
    }
    // Non-negative numbers parse as unsigned and may lie beyond the signed range.
    if (found->is_number_unsigned() && found->get<std::uint64_t>() > static_cast<std::uint64_t>(maximum)) {
        // Converting first would wrap: 18446744073709551615 would become -1 as a signed value and
        // clamp to the minimum.
        return maximum;
    }
    // The literal 5.0 parses as a float and is refused, although its value is whole.
    if (!found->is_number_integer()) {
        wrong_type(key, "an integer", *found);
    }
    // Clamping happens in 64 bits, before the narrowing to int. With limits 1 and 60, -7 gives 1.
    // The minimum must not exceed the maximum.
    return static_cast<int>(std::clamp<std::int64_t>(found->get<std::int64_t>(), minimum, maximum));
}

bool settings_batch_mode(const nlohmann::json& object) {
    // The type test guards get<std::string>(), which throws on a value that is not a string.
    const auto found = object.find("mode");
    return found != object.end() && found->is_string() && found->get<std::string>() == "batch";
}

} // namespace ordivane::ui
