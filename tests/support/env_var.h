// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Sets (or, with std::nullopt, unsets) one environment variable for the scope and restores it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <optional>

namespace ordivane::test {

class EnvVar {
public:
    EnvVar(const char* name, const std::optional<QByteArray>& value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) {
            previous_ = qgetenv(name);
        }
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~EnvVar() { previous_ ? qputenv(name_, *previous_) : qunsetenv(name_); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> previous_;
};

// Sets `name` to a text of any characters. On Windows the narrow environment goes through the
// ANSI code page, which cannot hold every name, so the wide one is set there.
inline void put_env_text(const char* name, const QString& value) {
#ifdef Q_OS_WIN
    _wputenv_s(QString::fromLatin1(name).toStdWString().c_str(), value.toStdWString().c_str());
#else
    qputenv(name, QFile::encodeName(value));
#endif
}

// EnvVar for a text value of any characters.
class EnvText {
public:
    EnvText(const char* name, const QString& value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) {
            previous_ = qEnvironmentVariable(name);
        }
        put_env_text(name, value);
    }
    ~EnvText() { previous_ ? put_env_text(name_, *previous_) : static_cast<void>(qunsetenv(name_)); }
    EnvText(const EnvText&) = delete;
    EnvText& operator=(const EnvText&) = delete;

private:
    const char* name_;
    std::optional<QString> previous_;
};

} // namespace ordivane::test
