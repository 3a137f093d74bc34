// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A private folder for one test: HOME, XDG_DATA_HOME and XDG_STATE_HOME (LOCALAPPDATA and APPDATA
// on Windows) point into it and the working directory is its "work" folder, so nothing touches the
// user's real data. Restores all of it on destruction.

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
    // Where the programs keep their store (and on Windows their logs) with these variables:
    // data_home()/Ordivane, on Windows LOCALAPPDATA's Quorvel/Ordivane.
    QString app_data_dir() const;
    QString store_path() const;
    // Where the programs write their logs: state_home()/Ordivane/logs, on Windows below app_data_dir().
    QString log_dir() const;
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

// The per-user folder named after the application below a platform base folder (the value of
// XDG_CONFIG_HOME or XDG_DATA_HOME; on Windows APPDATA or LOCALAPPDATA, which add the vendor).
QString app_folder_below(const QString& base);

// The variable naming the base of the per-user configuration folder: XDG_CONFIG_HOME, on Windows APPDATA.
const char* config_home_variable();

// Whether this Windows program runs under Wine, which implements some of the API only in part
// (a case that meets such a part says so when it skips). False on every other system.
bool running_under_wine();

// Whether the desktop's trash takes no file here: only Wine's shell, which has no Recycle Bin, is
// known to refuse. Windows is asked with a file of its own; other systems are not asked, their
// trash lies below the sandbox's data folder.
bool desktop_trash_unavailable();

// Absolute path of a committed fixture file under tests/fixtures.
QString fixture_path(const QString& name);

} // namespace ordivane::test
