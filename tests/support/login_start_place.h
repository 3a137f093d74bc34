// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Where a test finds the login start it registers: the XDG autostart entry in a configuration
// folder private to the test (freedesktop systems), or the "Ordivane" value of the user's real
// HKCU Run key (Windows has no folder to redirect it to; the value is cleared when the place is
// made and again when it ends, and the tests that touch it take turns through a CTest lock).

#include "app/core/common/autostart.h"
#include "tests/support/env_var.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>

namespace ordivane::test {

class LoginStartPlace {
public:
    explicit LoginStartPlace(const TestSandbox& sandbox)
        : config_("XDG_CONFIG_HOME", sandbox.path(QStringLiteral("cfg")).toLocal8Bit()),
          entry_(sandbox.path(QStringLiteral("cfg/autostart/com.quorvel.ordivane.desktop"))) {
        clear();
    }
    ~LoginStartPlace() { clear(); }
    LoginStartPlace(const LoginStartPlace&) = delete;
    LoginStartPlace& operator=(const LoginStartPlace&) = delete;

    // The entry file; on Windows the key and value name.
    QString location() const {
#if defined(Q_OS_WIN)
        return run_key() + QStringLiteral("\\Ordivane");
#else
        return entry_;
#endif
    }
    // Whether anything is registered there, as written (not as the desktop's switches read it).
    bool registered() const {
#if defined(Q_OS_WIN)
        return QSettings(run_key(), QSettings::NativeFormat).contains(QStringLiteral("Ordivane"));
#else
        return QFile::exists(entry_);
#endif
    }
    // The command line the login start runs: the entry's Exec value, on Windows the Run value.
    QString command() const {
#if defined(Q_OS_WIN)
        return QSettings(run_key(), QSettings::NativeFormat).value(QStringLiteral("Ordivane")).toString();
#else
        QFile file(entry_);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("Exec=")) {
                return QString::fromUtf8(line.mid(5));
            }
        }
        return {};
#endif
    }
    // What command() holds for `program` started with autostart_arguments().
    static QString command_for(const QString& program) {
#if defined(Q_OS_WIN)
        return QStringLiteral("\"%1\" ").arg(QDir::toNativeSeparators(program)) + autostart_arguments().join(' ');
#else
        return desktop_exec_line(QStringList{program} + autostart_arguments());
#endif
    }
    static QString run_key() {
        return QStringLiteral(R"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run)");
    }

private:
    void clear() const {
#if defined(Q_OS_WIN)
        QSettings run(run_key(), QSettings::NativeFormat);
        run.remove(QStringLiteral("Ordivane"));
        run.sync();
#endif
    }

    EnvVar config_;
    QString entry_;
};

} // namespace ordivane::test
