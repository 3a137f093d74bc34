// SPDX-License-Identifier: LicenseRef-Proprietary
#include "cli/cli_defaults.h"

#include "app/core/settings/settings_file.h"

#include <QFileInfo>

#include <exception>

namespace ordivane::cli {

Settings read_cli_defaults(const QString& path, std::optional<QString>* problem) {
    Settings settings;
    if (!QFileInfo::exists(path)) {
        return settings;
    }
    try {
        load_settings_file(path, settings);
    } catch (const std::exception& error) {
        if (problem != nullptr) {
            *problem =
                QStringLiteral("%1: %2").arg(QFileInfo(path).absoluteFilePath(), QString::fromUtf8(error.what()));
        }
        // Refused whole: half a file (the keys before a bad value) is a mix nobody chose.
        return Settings{};
    }
    return settings;
}

} // namespace ordivane::cli
