// SPDX-License-Identifier: LicenseRef-Proprietary
#include "cli/cli_defaults.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace ordivane::cli {

namespace {

using json = nlohmann::json;

struct Reader {
    const json& object;
    QStringList problems;

    bool flag(const char* key, bool fallback) {
        const auto found = object.find(key);
        if (found == object.end()) {
            return fallback;
        }
        if (!found->is_boolean()) {
            problems << QStringLiteral("%1 is not true or false").arg(QLatin1String(key));
            return fallback;
        }
        return found->get<bool>();
    }

    int integer(const char* key, int fallback, int minimum, int maximum) {
        const auto found = object.find(key);
        if (found == object.end()) {
            return fallback;
        }
        if (found->is_number_unsigned() && found->get<std::uint64_t>() > static_cast<std::uint64_t>(maximum)) {
            return maximum;
        }
        if (!found->is_number_integer()) {
            problems << QStringLiteral("%1 is not a whole number").arg(QLatin1String(key));
            return fallback;
        }
        return static_cast<int>(std::clamp<std::int64_t>(found->get<std::int64_t>(), minimum, maximum));
    }

    double number(const char* key, double fallback, double minimum, double maximum) {
        const auto found = object.find(key);
        if (found == object.end()) {
            return fallback;
        }
        if (!found->is_number()) {
            problems << QStringLiteral("%1 is not a number").arg(QLatin1String(key));
            return fallback;
        }
        return std::clamp(found->get<double>(), minimum, maximum);
    }

    QString text(const char* key, const QString& fallback) {
        const auto found = object.find(key);
        if (found == object.end()) {
            return fallback;
        }
        if (!found->is_string()) {
            problems << QStringLiteral("%1 is not a text").arg(QLatin1String(key));
            return fallback;
        }
        return QString::fromStdString(found->get<std::string>());
    }
};

} // namespace

CliDefaults read_cli_defaults(const QString& path, std::optional<QString>* problem) {
    CliDefaults defaults;
    if (!QFileInfo::exists(path)) {
        return defaults;
    }
    const auto report = [&](const QString& text) {
        if (problem != nullptr) {
            *problem = QStringLiteral("%1: %2").arg(path, text);
        }
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report(file.errorString());
        return defaults;
    }
    const QByteArray bytes = file.readAll();
    json object;
    try {
        object = json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
        return defaults;
    }
    if (!object.is_object()) {
        report(QStringLiteral("not a JSON object"));
        return defaults;
    }
    // The same keys, types and ranges as the window's settings file.
    Reader read{object, {}};
    defaults.enable_duplicates = read.flag("enable_duplicates", defaults.enable_duplicates);
    defaults.ai_classification = read.flag("ai_classification", defaults.ai_classification);
    defaults.max_file_size_mb = read.integer("max_file_size_mb", defaults.max_file_size_mb, 1, 10000);
    defaults.file_types = read.text("file_types", defaults.file_types);
    defaults.backup_before_move = read.flag("backup_before_move", defaults.backup_before_move);
    defaults.backup_folder = read.text("backup_folder", defaults.backup_folder);
    defaults.recursive = read.flag("recursive", defaults.recursive);
    defaults.rules_engine = read.flag("rules_engine", defaults.rules_engine);
    defaults.content_analysis = read.flag("content_analysis", defaults.content_analysis);
    defaults.quiet_seconds = read.number("quiet_seconds", defaults.quiet_seconds, 0.5, 60.0);
    if (!read.problems.isEmpty()) {
        report(read.problems.join(QStringLiteral(", ")));
    }
    return defaults;
}

} // namespace ordivane::cli
