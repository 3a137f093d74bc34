// SPDX-License-Identifier: LicenseRef-Proprietary
#include "cli/cli_defaults.h"

#include "app/core/settings/settings_file.h"

#include <QFileInfo>

#include <exception>

namespace ordivane::cli {

// Starts from a default-built Settings and loads the file over it when one exists. A
// std::exception from the loader becomes text in `problem`, which is otherwise left untouched.
Settings read_cli_defaults(const QString& path, std::optional<QString>* problem) {
    Settings settings;
    if (!QFileInfo::exists(path)) {
        return settings;
    }
    try {
        load_settings_file(path, settings);
    } catch (const std::exception& error) {
        // Without a `problem` pointer the failure is silent.
        if (problem != nullptr) {
            *problem = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(error.what()));
        }
    }
    return settings;
}

} // namespace ordivane::cli
