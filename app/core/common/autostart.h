// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Starting the application when the user logs in: an XDG autostart entry on Linux and other
// freedesktop systems, the HKCU Run key on Windows, a LaunchAgent on macOS. The login start
// runs the program with the per-user working directory and the autostart flag, which makes the
// window start hidden in the tray when a tray exists.

#include <QString>
#include <QStringList>

class QCommandLineOption;

namespace ordivane {

// "--autostart": the start comes from the login session, not from the user.
QCommandLineOption autostart_option();

// The arguments of a login start: the per-user working directory and the autostart flag.
QStringList autostart_arguments();

// Where the login start is registered: the entry file (Linux), the plist (macOS) or the
// registry key and value name (Windows).
QString autostart_location();

// Whether a login start is registered and not switched off by the desktop (an XDG entry
// marked Hidden or disabled counts as off).
bool is_autostart_enabled();

// Registers `program` (with autostart_arguments()) for the login start, or removes the
// registration. Answers whether the registration now matches `enabled`; failures are logged.
bool set_autostart_enabled(bool enabled, const QString& program);

// `arguments` as the Exec value of a desktop entry: each quoted where the entry format needs
// it, "%" doubled, backslashes escaped for the string value.
QString desktop_exec_line(const QStringList& arguments);

} // namespace ordivane
