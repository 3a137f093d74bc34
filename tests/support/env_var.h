// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Sets (or, with std::nullopt, unsets) one environment variable for the scope and restores it.

#include <QByteArray>
#include <QtGlobal>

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

} // namespace ordivane::test
