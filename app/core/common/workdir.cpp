// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/workdir.h"

#include "app/core/common/app_paths.h"
#include "app/core/common/logger.h"

#include <QCommandLineOption>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace ordivane {

// Turns a command line value into a folder and makes that folder the process's current directory.
// resolve_workdir maps the value to an absolute path, with user_config_dir supplying the per-user
// one, and enter_workdir then checks, creates and enters it. Relative values depend on the current
// directory, so they resolve differently once enter_workdir has succeeded.
QString user_config_dir() {
#if defined(Q_OS_WIN)
    const QString base =
        directory_from_env("APPDATA", QDir(QDir::homePath()).filePath(QStringLiteral("AppData/Roaming")));
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral("Quorvel/Ordivane")));
#elif defined(Q_OS_MACOS)
    return QDir(QDir::homePath()).filePath(QStringLiteral("Library/Application Support/Ordivane"));
#else
    const QString fallback = QDir(QDir::homePath()).filePath(QStringLiteral(".config"));
    QString base = directory_from_env("XDG_CONFIG_HOME", fallback);
    // The base directory rules count a relative value as invalid.
    if (QDir::isRelativePath(base)) {
        base = fallback;
    }
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral("Ordivane")));
#endif
}

QString resolve_workdir(const QString& value) {
    // Without this early return an empty value would resolve to the current directory, and
    // enter_workdir would accept it.
    if (value.isEmpty()) {
        return {};
    }
    if (value == QLatin1String(USER_CONFIG_WORKDIR)) {
        return user_config_dir();
    }
    // From /home/u, "../data" becomes /home/data; an absolute value is only cleaned.
    return QDir::cleanPath(QDir::current().absoluteFilePath(value));
}

QCommandLineOption workdir_option() {
    // The two-argument arg() fills both places in one pass, so a percent sign inside the folder
    // path is not taken for a placeholder.
    return QCommandLineOption(
        QStringList{QStringLiteral("workdir")},
        QStringLiteral("Use <dir> as the working directory, where the rules and settings files live; "
                       "created when missing. \"%1\" stands for the per-user configuration folder (%2).")
            .arg(QLatin1String(USER_CONFIG_WORKDIR), QDir::toNativeSeparators(user_config_dir())),
        QStringLiteral("dir"));
}

WorkdirOutcome enter_workdir(const QString& value) {
    WorkdirOutcome outcome;
    outcome.path = resolve_workdir(value);
    if (outcome.path.isEmpty()) {
        outcome.error = QStringLiteral("no folder was given");
    } else if (QFileInfo(outcome.path).exists() && !QFileInfo(outcome.path).isDir()) {
        // Checked before mkpath so that a plain file in the way gets its own message.
        outcome.error = QStringLiteral("it exists and is not a folder");
    } else if (!QDir().mkpath(outcome.path)) {
        // mkpath also succeeds when the folder already exists. Entering comes last, so a failure
        // in any earlier step leaves the current directory alone.
        outcome.error = QStringLiteral("the folder cannot be created");
    } else if (!QDir::setCurrent(outcome.path)) {
        outcome.error = QStringLiteral("the folder cannot be entered");
    }
    if (!outcome.error.isEmpty()) {
        app_logger().error("Cannot use {} as the working directory: {}", to_std(outcome.path), to_std(outcome.error));
        return outcome;
    }
    outcome.entered = true;
    app_logger().info("Working directory: {}", to_std(outcome.path));
    // An unwritable folder only earns a warning: it has already been entered, and the outcome
    // still counts as success.
    if (!QFileInfo(outcome.path).isWritable()) {
        app_logger().warn("Working directory {} is not writable; rules and settings cannot be saved",
                          to_std(outcome.path));
    }
    return outcome;
}

} // namespace ordivane
