// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Asks the release service for the latest published release, compares its version with the
// running one and records every answered check in the update cache, so the automatic check
// after start-up asks at most once a day. Silent towards the user: it answers newer, not
// newer or failed (with the failure's text) and logs what happened.
//
// One checker per check, used by one thread. The request runs on the calling thread with a
// network manager and event loop of its own.

#include "app/core/common/clock.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

namespace ordivane {

struct UpdateInfo {
    QString current_version;
    QString latest_version;
    QString download_url;
    QString release_url;
    QString release_notes;
    QString release_date;
    bool is_newer = false;
};

enum class UpdateOutcome { newer, not_newer, failed };

// Which release asset installs the application here: a "*setup*.exe" on Windows, a ".deb"
// package on Linux (one built for this machine's architecture first). Elsewhere, or without
// such an asset, the update flow offers the release page.
enum class InstallerKind { windows_setup, debian_package, none };
// The kind for the running system.
InstallerKind native_installer_kind();
// The name of the asset to offer among `names` (in release order) for `kind`, or "" for none.
// `architecture` is the Debian name of the machine's architecture ("amd64", "arm64").
QString choose_installer_asset(const QStringList& names, InstallerKind kind, const QString& architecture);
// The Debian architecture name of this machine ("amd64" on x86_64).
QString debian_architecture();

struct UpdateCheckResult {
    UpdateOutcome outcome = UpdateOutcome::failed;
    QString error; // the failure's text; empty unless failed
};

class UpdateChecker final {
public:
    // A whole check may take this long, however steadily an answer trickles in.
    static constexpr std::chrono::milliseconds DEFAULT_CHECK_DEADLINE{30000};

    // Checks UPDATE_CHECK_URL and keeps the cache in "update_cache.json" in the working directory.
    UpdateChecker();
    UpdateChecker(QUrl check_url, QString cache_file, const Clock& clock = SystemClock::instance(),
                  std::chrono::milliseconds check_deadline = DEFAULT_CHECK_DEADLINE);

    // Whether the daily throttle lets an automatic check run now.
    bool should_check_for_updates() const;

    // One request; `timeout_seconds` bounds the connection and each wait on the response, the
    // check deadline the whole request. Either running out is a time-out failure.
    UpdateCheckResult check_for_updates(double timeout_seconds = 10.0);

    // 1, 0 or -1, number by number after leading "v"s; a text that is not dotted decimal
    // numbers logs an error and compares as equal.
    static int compare_versions(const QString& version1, const QString& version2);

    UpdateInfo get_update_info() const;

    // Writes the cache file (last check = now); failures only log a warning.
    void save_update_cache(bool update_available = false) const;

    // The cache object, or nothing when the file is missing or unreadable.
    std::optional<nlohmann::ordered_json> load_update_cache() const;
    // Deletes the cache file; true when no file remains.
    bool clear_update_cache() const;
    // Downloads `download_url` (http or https only) into `destination`, written atomically.
    // False on any failure (logged).
    bool download_update(const QString& destination, double timeout_seconds = 60.0) const;

    const QString& current_version() const { return current_version_; }
    const std::optional<QString>& latest_version() const { return latest_version_; }
    const std::optional<QString>& download_url() const { return download_url_; }
    const std::optional<QString>& release_notes() const { return release_notes_; }
    const std::optional<QString>& release_date() const { return release_date_; }
    const std::optional<QString>& release_url() const { return release_url_; }
    const QString& update_cache_file() const { return update_cache_file_; }
    const QUrl& check_url() const { return check_url_; }
    // Which asset the check picks as the download; the running system's kind unless set.
    void set_installer_kind(InstallerKind kind) { installer_kind_ = kind; }

private:
    void read_release(const nlohmann::json& release);

    QString current_version_;
    std::optional<QString> latest_version_;
    std::optional<QString> download_url_;
    std::optional<QString> release_notes_;
    std::optional<QString> release_date_;
    std::optional<QString> release_url_;
    int comparison_ = 0; // of the release read last against the running version
    QString update_cache_file_;
    QUrl check_url_;
    const Clock* clock_;
    std::chrono::milliseconds check_deadline_;
    InstallerKind installer_kind_ = native_installer_kind();
};

} // namespace ordivane

// Carried by the check thread's signals.
Q_DECLARE_METATYPE(ordivane::UpdateInfo)
