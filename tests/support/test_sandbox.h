// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A private folder for one test: HOME, XDG_DATA_HOME and XDG_STATE_HOME point into it and the
// working directory is its "work" folder, so nothing touches the user's real data. Restores all
// of it on destruction.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace ordivane::test {

class TestSandbox {
public:
    TestSandbox();
    ~TestSandbox();
    TestSandbox(const TestSandbox&) = delete;
    TestSandbox& operator=(const TestSandbox&) = delete;

    QString root() const { return dir_.path(); }
    QString work_dir() const;
    QString data_home() const;
    QString state_home() const;
    // root joined with `relative`
    QString path(const QString& relative) const;

    // Creates (with parents) and returns root/relative.
    QString make_dir(const QString& relative) const;
    // Writes `content` to root/relative (parents created) and returns the path.
    QString write_file(const QString& relative, const QByteArray& content) const;

private:
    QTemporaryDir dir_;
    QString previous_cwd_;
    std::map<QByteArray, std::optional<QByteArray>> previous_env_;
};

// Dates every file directly inside `folder` a minute back, as files that have sat there a while:
// a batch passes over files changed within its quiet period.
void age_files(const QString& folder);

// Absolute path of a committed fixture file under tests/fixtures.
QString fixture_path(const QString& name);

} // namespace ordivane::test
