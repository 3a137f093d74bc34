// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The folder monitor of continuous mode: files that come directly into the watch folder, or
// with a recursive watch into any of its subfolders (created, moved in, renamed there), are
// handed to a callback once they have held still for the quiet period (half a second unless the
// run says otherwise), one at a time, in the order they came.
//
// The notifier's event thread only notes events, so a burst never backs up the kernel's queue;
// each file's wait runs from its own event, and the waits of a burst overlap. The callback runs
// on one organizing thread of the monitor's own. A file is handed over only once its size and
// modification time have held still for the quiet period; files a downloader is still writing
// (download_rule.h) and empty placeholders are held until they are done or filled, and an empty
// file that stays empty is left where it is. When the notifier lost events, the folder is
// listed again and every file that came in meanwhile is taken. When the watch folder itself
// goes away, the monitor says so once and hands nothing more over.

#include "app/core/common/download_rule.h"
#include "app/core/watcher/directory_notifier.h"
#include "app/core/watcher/file_identity.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace ordivane {

// Called with the path of each qualifying file; may throw (logged, the watch goes on).
using FileCallback = std::function<void(const QString& path)>;
// Called once when the watch folder is gone, with how ("it was deleted"); may throw (logged).
using FolderGoneCallback = std::function<void(const QString& reason)>;
// Whether the file at `path`, as it is now, was put there by an undo (of any process) and is
// untouched since: such a file stays where it is. Called on the organizing thread.
using RestoreCheck = std::function<bool(const QString& path, const FileIdentity& now)>;
// Whether a file the callback left in place, unchanged since, would now be decided otherwise
// (a rule's age condition has come true): then a listing takes it again. Called on the
// organizing thread, outside the monitor's lock.
using RetryCheck = std::function<bool(const QString& path)>;

struct WatchTimings {
    // The quiet period: how long a file's size and modification time must hold still, counted
    // from its own event, before it is handed over.
    std::chrono::milliseconds pause{500};
    // How far into the pause the file's state is first noted. Not at the very instant of the
    // event: a creator's first write usually lands just after it, and a small file written in
    // one go must still go after the plain pause.
    std::chrono::milliseconds settle{100};
    // How often a file that keeps changing (or is held) is looked at again.
    std::chrono::milliseconds step{500};
    // Longest extra wait after the pause for a growing file (then it is handed over as it is)
    // and for an empty one (then it is left in place).
    std::chrono::milliseconds max_wait{std::chrono::minutes(10)};
    // How often the folder is listed again whatever the notifier reports, so a file whose event
    // was lost (a network share, where inotify sees nothing) is still taken; zero: never.
    std::chrono::milliseconds rescan{0};
};

// The timings for a quiet period in seconds (AppConfig::quiet_seconds) and a scan interval in
// seconds (AppConfig::scan_interval_sec; zero: no relisting).
WatchTimings watch_timings_for(double quiet_seconds, int scan_interval_sec = 0);

class FileWatcher final : public DirectoryEventHandler {
public:
    FileWatcher(QString folder, FileCallback callback, WatchTimings timings = {});
    ~FileWatcher() override; // stops and joins
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    void on_created(const CreatedEvent& event) override;
    void on_moved(const MovedEvent& event) override;
    void on_removed(const RemovedEvent& event) override;
    void on_events_lost() override;
    void on_folder_gone(const QString& reason) override;

    // Before begin().
    void set_folder_gone_callback(FolderGoneCallback callback);
    void set_restore_check(RestoreCheck check) { restore_check_ = std::move(check); }
    void set_retry_check(RetryCheck check) { retry_check_ = std::move(check); }
    // A recursive watch: listings take the files of the subfolders too, except those in or
    // below `excluded` and, unless `enter_hidden`, those in hidden folders. Before take_snapshot().
    void set_tree(bool recursive, const QStringList& excluded, bool enter_hidden = false);
    // Notes what the folder holds now: a listing after lost events takes only what differs.
    void take_snapshot();
    // Instead of take_snapshot(): every file the folder holds now is taken as if it had just
    // come in (the same quiet period and download rules).
    void take_existing();
    // The scan interval's listing, on the caller's thread (the organizing thread does it at
    // every interval); answers how many files it took.
    int relist_now() { return relist(false); }
    // Starts the organizing thread. Throws NotifierError when it cannot.
    void begin();
    // No callback starts after this; files still waiting stay where they are. Safe from any
    // thread; does not wait.
    void stop();
    // Returns once the organizing thread has ended (the callback in hand finished).
    void join();

    // The file at `path` is not handed over while it is `identity`. Safe from any thread.
    void leave_alone(const QString& path, const FileIdentity& identity);

private:
    struct Pending {
        std::uint64_t seq = 0;
        std::chrono::steady_clock::time_point arrival;
        std::chrono::steady_clock::time_point stable_since; // last seen changing (or arrival)
        std::chrono::steady_clock::time_point sampled_at;   // when `reference` was noted
        std::chrono::steady_clock::time_point next_check;
        std::optional<FileIdentity> reference;
        bool sampled = false;
        bool held_noted = false;
    };
    using Check = std::tuple<std::chrono::steady_clock::time_point, std::uint64_t, QString>;

    void run();
    // With mutex_ held.
    void arrive(const QString& path, std::chrono::steady_clock::time_point now);
    void schedule(const QString& path, Pending& entry, std::chrono::steady_clock::time_point at);
    void evaluate(const QString& path, Pending& entry, std::chrono::steady_clock::time_point now);
    void released_by(const QString& removed_path, std::chrono::steady_clock::time_point now);
    // Without mutex_ held.
    void hand_over(const QString& path, Pending entry);
    // `lost`: after lost events (a WARNING), else the scan interval's turn. Answers how many
    // files it took.
    int relist(bool lost);
    std::vector<std::pair<QString, FileIdentity>> regular_files() const;

    const QString folder_;
    FileCallback callback_;
    FolderGoneCallback folder_gone_;
    RestoreCheck restore_check_;
    RetryCheck retry_check_;
    WatchTimings timings_;
    bool recursive_ = false;
    QStringList excluded_;
    bool enter_hidden_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool relist_requested_ = false;
    std::chrono::steady_clock::time_point next_rescan_;
    std::optional<QString> gone_reason_;
    bool gone_reported_ = false;
    std::uint64_t next_seq_ = 0;
    std::map<QString, Pending> pending_;
    std::priority_queue<Check, std::vector<Check>, std::greater<>> checks_;
    std::map<std::uint64_t, QString> ready_; // by arrival
    std::map<QString, FileIdentity> left_alone_;

    // The organizing thread's own: files seen at the start or already handed over, and of
    // these the ones the callback left where they were.
    std::map<QString, FileIdentity> known_;
    std::set<QString> left_in_place_;
    std::thread thread_;
};

class FolderMonitor final {
public:
    // Uses the platform's notifier.
    FolderMonitor(QString watch_path, FileCallback callback, WatchTimings timings = {});
    FolderMonitor(QString watch_path, FileCallback callback, std::unique_ptr<DirectoryNotifier> notifier,
                  WatchTimings timings = {});
    ~FolderMonitor(); // stops a running watch
    FolderMonitor(const FolderMonitor&) = delete;
    FolderMonitor& operator=(const FolderMonitor&) = delete;

    // Where the report goes when the watch folder disappears (called on the organizing
    // thread). Set before start.
    void set_folder_gone_callback(FolderGoneCallback callback) { folder_gone_ = std::move(callback); }
    // Asked before each file is handed over: an undo another process made is left alone as one
    // of this process's own (see leave_alone). Set before start.
    void set_restore_check(RestoreCheck check) { restore_check_ = std::move(check); }
    // Asked at each listing for the files the callback left in place. Set before start.
    void set_retry_check(RetryCheck check) { retry_check_ = std::move(check); }
    // The files already in the folder at start are taken too, first. Set before start.
    void set_take_existing(bool on) { take_existing_ = on; }
    // Watches the subfolders too, as they are made and removed (one watch per folder), never
    // entering `excluded` folders wherever they lie (the run's output, duplicates and backup
    // folders), nor, unless `enter_hidden`, a hidden folder (a name starting with "."). Set
    // before start.
    void set_recursive(bool recursive, QStringList excluded = {}, bool enter_hidden = false) {
        recursive_ = recursive;
        excluded_ = std::move(excluded);
        enter_hidden_ = enter_hidden;
    }

    // Begins watching; does nothing while running. Throws NotifierError (running stays false,
    // nothing logged). The notifier serves one watch only: starting after stop throws too.
    void start();
    // Ends watching and waits for the callback in hand to finish; files still waiting stay
    // where they are. Does nothing when not running.
    void stop();
    bool is_running() const { return running_.load(); }

    // A file an undo has just put back into the watch folder stays where the user put it: it is
    // not handed over until its content or name changes. Any thread, before or during a watch.
    void leave_alone(const QString& path);

    const QString& watch_path() const { return watch_path_; }

private:
    QString watch_path_;
    FileCallback callback_;
    FolderGoneCallback folder_gone_;
    RestoreCheck restore_check_;
    RetryCheck retry_check_;
    bool take_existing_ = false;
    WatchTimings timings_;
    bool recursive_ = false;
    QStringList excluded_;
    bool enter_hidden_ = false;
    std::unique_ptr<DirectoryNotifier> observer_;
    std::shared_ptr<FileWatcher> handler_;
    std::mutex early_mutex_;
    std::vector<std::pair<QString, FileIdentity>> left_alone_early_; // asked for before start
    std::atomic<bool> running_{false};
    bool used_ = false;
};

} // namespace ordivane
