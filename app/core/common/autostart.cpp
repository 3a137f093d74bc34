// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/autostart.h"

#include "app/core/common/app_paths.h"
#include "app/core/common/logger.h"
#include "app/core/common/workdir.h"

#include <QCommandLineOption>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTextStream>

namespace ordivane {

namespace {

// Registers, removes and looks up the program's start at login. The public functions at the end
// forward to platform_location, platform_is_enabled and platform_set_enabled, which each branch of
// the preprocessor switch defines with the same signatures: a registry value on Windows, a file
// named after this id elsewhere. A new platform has to supply all three. Failures travel up as
// text in `error`, and set_autostart_enabled logs them. The system's own registration is the only
// state, so a query reads it anew each time.
constexpr const char* ENTRY_ID = "com.quorvel.ordivane";

// Also covers quotes, "&" and angle brackets in a program path, any of which could otherwise break
// the plist. Only the macOS branch calls it, hence maybe_unused.
[[maybe_unused]] QString xml_escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Writes `content` beside `path` and renames it into place, so a crash leaves no half entry.
[[maybe_unused]] bool write_whole(const QString& path, const QByteArray& content, QString& error) {
    // QSaveFile does not create missing folders, and a fresh account may have no autostart folder
    // yet. mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QStringLiteral("the folder %1 cannot be created").arg(QFileInfo(path).absolutePath());
        return false;
    }
    QSaveFile file(path);
    // The checks run left to right and stop at the first failure. Until commit succeeds the data
    // sits in a temporary file, so a short write or a full disk leaves the previous entry as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

// A file that is already gone counts as success, so switching the login start off twice reports no
// error.
[[maybe_unused]] bool remove_file(const QString& path, QString& error) {
    QFile file(path);
    if (!file.exists() || file.remove()) {
        return true;
    }
    error = file.errorString();
    return false;
}

#if defined(Q_OS_WIN)

const QString RUN_KEY = QStringLiteral(R"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run)");
const QString RUN_VALUE = QStringLiteral("Ordivane");

// The program is quoted because its path may hold spaces, as in "C:\Program Files". The arguments
// are joined as they are, so each of them must be free of spaces and quotes.
QString windows_command_line(const QString& program) {
    QStringList parts{QLatin1Char('"') + QDir::toNativeSeparators(program) + QLatin1Char('"')};
    parts << autostart_arguments();
    return parts.join(QLatin1Char(' '));
}

bool platform_is_enabled() {
    return QSettings(RUN_KEY, QSettings::NativeFormat).contains(RUN_VALUE);
}

// TryExec names the program itself: once a removed package took it away, the session skips the
// entry instead of failing to start it at every login.
bool platform_set_enabled(bool enabled, const QString& program, QString& error) {
    QSettings run(RUN_KEY, QSettings::NativeFormat);
    if (enabled) {
        run.setValue(RUN_VALUE, windows_command_line(program));
    } else {
        run.remove(RUN_VALUE);
    }
    // setValue and remove return nothing and may only change QSettings' cache. sync forces the
    // write, so that the status read next reflects whether the registry accepted it.
    run.sync();
    if (run.status() != QSettings::NoError) {
        error = QStringLiteral("the registry key cannot be written");
        return false;
    }
    return true;
}

// Text for logs and display: key and value name joined by a backslash. The registry calls above
// take the two parts separately.
QString platform_location() {
    return RUN_KEY + QLatin1Char('\\') + RUN_VALUE;
}

#elif defined(Q_OS_MACOS)

QString platform_location() {
    return QDir(QDir::homePath())
        .filePath(QStringLiteral("Library/LaunchAgents/%1.plist").arg(QLatin1String(ENTRY_ID)));
}

// Only the presence of the plist counts; its content is not read.
bool platform_is_enabled() {
    return QFileInfo::exists(platform_location());
}

// Each argument becomes its own array element and launchd passes it on without a shell, so spaces
// need no quoting, only XML escaping. The program has to come first. Writing the file starts
// nothing now; RunAtLoad takes effect when launchd loads the agent at login.
bool platform_set_enabled(bool enabled, const QString& program, QString& error) {
    if (!enabled) {
        return remove_file(platform_location(), error);
    }
    QString arguments = QStringLiteral("    <string>%1</string>\n").arg(xml_escaped(program));
    for (const QString& argument : autostart_arguments()) {
        arguments += QStringLiteral("    <string>%1</string>\n").arg(xml_escaped(argument));
    }
    const QString plist = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                         "<plist version=\"1.0\">\n<dict>\n"
                                         "  <key>Label</key>\n  <string>%1</string>\n"
                                         "  <key>ProgramArguments</key>\n  <array>\n%2  </array>\n"
                                         "  <key>RunAtLoad</key>\n  <true/>\n"
                                         "</dict>\n</plist>\n")
                              .arg(QLatin1String(ENTRY_ID), arguments);
    return write_whole(platform_location(), plist.toUtf8(), error);
}

#else

QString platform_location() {
    const QString fallback = QDir(QDir::homePath()).filePath(QStringLiteral(".config"));
    QString base = directory_from_env("XDG_CONFIG_HOME", fallback);
    // The XDG base directory rules say to ignore a relative path; it would also make the location
    // depend on the current folder.
    if (QDir::isRelativePath(base)) {
        base = fallback;
    }
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral("autostart/%1.desktop").arg(QLatin1String(ENTRY_ID))));
}

// The desktop switches an entry off without removing it: Hidden=true (every desktop) or
// X-GNOME-Autostart-enabled=false (GNOME's session settings).
bool platform_is_enabled() {
    // A missing or unreadable entry means that no login start is registered.
    QFile file(platform_location());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream in(&file);
    bool in_main_group = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups, such as desktop actions, may use the same key names, so keys count
            // only while the main group is open.
            in_main_group = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!in_main_group) {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if ((key == QLatin1String("Hidden") && value == QLatin1String("true")) ||
            (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))) {
            return false;
        }
    }
    // Neither switch was found, so the entry is on; the keys are optional and their absence means
    // enabled.
    return true;
}

// Enabling rewrites the whole entry, which also drops a Hidden=true that the desktop had put
// there.
bool platform_set_enabled(bool enabled, const QString& program, QString& error) {
    if (!enabled) {
        return remove_file(platform_location(), error);
    }
    QStringList command{program};
    command << autostart_arguments();
    // All three values go into one arg call, which replaces the markers in a single pass. Chained
    // calls would search inserted text again: a program "/opt/a%3b" gives "/opt/a%%3b" in Exec,
    // and its "%3" would be taken for the TryExec marker.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Ordivane\n"
                                         "Comment=Keep a folder tidy by moving its files into category folders\n"
                                         "Icon=%1\n"
                                         "Exec=%2\n"
                                         "TryExec=%3\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(QLatin1String(ENTRY_ID), desktop_exec_line(command), program);
    return write_whole(platform_location(), entry.toUtf8(), error);
}

#endif

} // namespace

QCommandLineOption autostart_option() {
    return QCommandLineOption(QStringList{QStringLiteral("autostart")},
                              QStringLiteral("Started by the login session: stay in the tray when there is one."));
}

// The platform branches share this list. "--workdir" must be directly followed by its value, and
// the last flag must match the name in autostart_option.
QStringList autostart_arguments() {
    return {QStringLiteral("--workdir"), QLatin1String(USER_CONFIG_WORKDIR), QStringLiteral("--autostart")};
}

QString autostart_location() {
    return platform_location();
}

bool is_autostart_enabled() {
    return platform_is_enabled();
}

// Enabling while already registered overwrites the entry, which is how a moved program gets its
// new path recorded.
bool set_autostart_enabled(bool enabled, const QString& program) {
    QString error;
    if (!platform_set_enabled(enabled, program, error)) {
        app_logger().error("Failed to {} the login start at {}: {}", enabled ? "register" : "remove",
                           to_std(autostart_location()), to_std(error));
        return false;
    }
    app_logger().info("Login start {}: {}", enabled ? "registered" : "removed", to_std(autostart_location()));
    return true;
}

// The order of the steps matters. "%" is doubled first because it starts a field code, then
// quoting adds its backslashes, then every backslash is doubled for the string value. So a$b
// becomes "a\$b" and then "a\\$b".
QString desktop_exec_line(const QStringList& arguments) {
    // Characters that force an argument into double quotes; inside them ", `, $ and \ take a
    // backslash, and the string value escapes every backslash once more.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList parts;
    for (QString argument : arguments) {
        argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
        // An empty argument needs quotes too, or it would vanish from the joined line.
        bool quote = argument.isEmpty();
        for (const QChar c : argument) {
            quote = quote || reserved.contains(c);
        }
        if (quote) {
            QString quoted;
            for (const QChar c : argument) {
                if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
                    quoted += QLatin1Char('\\');
                }
                quoted += c;
            }
            argument = QLatin1Char('"') + quoted + QLatin1Char('"');
        }
        argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        // Must follow the doubling of backslashes, otherwise the backslash of the new \n or \t
        // would be doubled as well and read back as a literal one.
        argument.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        argument.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
        parts << argument;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace ordivane
