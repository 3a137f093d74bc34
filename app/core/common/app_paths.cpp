// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/app_paths.h"

#include <QDir>

namespace ordivane {

// Builds the per-user data path as text, in a branch chosen at compile time. An environment
// variable can replace the home-based default, except on macOS, where the path always starts from
// the home folder.
QString directory_from_env(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? fallback : value;
}

QString get_app_data_dir() {
#if defined(Q_OS_WIN)
    const QString base =
        directory_from_env("LOCALAPPDATA", QDir(QDir::homePath()).filePath(QStringLiteral("AppData/Local")));
    return QDir(base).filePath(QStringLiteral("Quorvel/Ordivane"));
#elif defined(Q_OS_MACOS)
    return QDir(QDir::homePath()).filePath(QStringLiteral("Library/Application Support/Ordivane"));
#else
    // With the variable unset and home /home/u, the result is /home/u/.local/share/Ordivane.
    const QString base =
        directory_from_env("XDG_DATA_HOME", QDir(QDir::homePath()).filePath(QStringLiteral(".local/share")));
    return QDir(base).filePath(QStringLiteral("Ordivane"));
#endif
}

} // namespace ordivane
