// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The working directory of a front end. The rules, settings and update-cache files live in the
// working directory; launchers (menu entry, login start, shortcuts) point it at the per-user
// configuration folder with `--workdir`, so a start from a menu never writes them into "/" or a
// read-only program folder. Started without the option, the front end keeps the directory it
// was started in.

#include <QString>

class QCommandLineOption;

namespace ordivane {

// The `--workdir` value that stands for the per-user configuration folder. Launchers cannot
// expand variables or "~" (a desktop entry's Exec line has no shell), hence a fixed word.
inline constexpr const char* USER_CONFIG_WORKDIR = "@user-config";

// The per-user configuration folder: $XDG_CONFIG_HOME/Ordivane (default ~/.config/Ordivane),
// %APPDATA%\Quorvel\Ordivane on Windows, ~/Library/Application Support/Ordivane on macOS.
// Not created here.
QString user_config_dir();

// The folder a `--workdir` value names: USER_CONFIG_WORKDIR becomes user_config_dir(), anything
// else is taken as a path (relative to the current directory). Absolute and cleaned; empty for
// an empty value.
QString resolve_workdir(const QString& value);

// "--workdir DIR", the same for every front end.
QCommandLineOption workdir_option();

struct WorkdirOutcome {
    bool entered = false;
    QString path;  // the resolved folder
    QString error; // why it could not be used; empty when entered
};

// Resolves `value`, creates the folder with its parents when missing and makes it the current
// directory. On failure the current directory stays as it was and the reason is logged.
WorkdirOutcome enter_workdir(const QString& value);

} // namespace ordivane
