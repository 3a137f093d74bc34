// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The folder monitor of continuous mode: files that come directly into the watch folder
// (created, moved in, renamed there) are handed to a callback about half a second later, on
// the notifier's event thread, one at a time.
//
// Files still being written are not handed over mid-write: names of in-progress downloads are
// passed over (they come back under their final name), and a file whose size or modification
// time changed during the pause is watched in further steps until it holds still.

#include "app/core/watcher/directory_notifier.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace ordivane {

// Called with the path of each qualifying file; may throw (logged, the watch goes on).
using FileCallback = std::function<void(const QString& path)>;

struct WatchTimings {
    // Fixed wait between an event and its callback.
    std::chrono::milliseconds pause{500};
    // How far into the pause the file's size and modification time are noted. Not at the
    // very instant of the event: a creator's first write usually lands just after it, and a
    // small file written in one go must still go after the plain pause.
    std::chrono::milliseconds settle{100};
    // Length of each further wait while the file keeps changing.
    std::chrono::milliseconds step{500};
    // Longest extra wait for a growing file; after it the file is handed over as it is.
    std::chrono::milliseconds max_wait{std::chrono::minutes(10)};
};

// True for names that browsers and office programs use while a file is still being written:
// the suffixes .crdownload, .part, .partial, .download, .tmp and lock files beginning "~$".
bool is_in_progress_name(const QString& path);

class FileWatcher final : public DirectoryEventHandler {
public:
    explicit FileWatcher(FileCallback callback, WatchTimings timings = {});

    void on_created(const CreatedEvent& event) override;
    void on_moved(const MovedEvent& event) override;

    // Ends a growing-file wait at once, without handing that file over; later events are
    // ignored. Safe from any thread.
    void stop();

private:
    void handle(const QString& path, bool is_directory);
    // Sleeps up to `duration`; false when stop() cut it short.
    bool wait_for(std::chrono::milliseconds duration);

    FileCallback callback_;
    WatchTimings timings_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

class FolderMonitor final {
public:
    // Uses the platform's notifier.
    FolderMonitor(QString watch_path, FileCallback callback);
    FolderMonitor(QString watch_path, FileCallback callback, std::unique_ptr<DirectoryNotifier> notifier,
                  WatchTimings timings = {});
    ~FolderMonitor(); // stops a running watch
    FolderMonitor(const FolderMonitor&) = delete;
    FolderMonitor& operator=(const FolderMonitor&) = delete;

    // Begins watching; does nothing while running. Throws NotifierError (running stays false,
    // nothing logged). The notifier serves one watch only: starting after stop throws too.
    void start();
    // Ends watching and waits for the event thread, finishing the event in hand (a growing
    // file's extra wait is cut short). Does nothing when not running.
    void stop();
    bool is_running() const { return running_.load(); }

    const QString& watch_path() const { return watch_path_; }

private:
    QString watch_path_;
    FileCallback callback_;
    WatchTimings timings_;
    std::unique_ptr<DirectoryNotifier> observer_;
    std::shared_ptr<FileWatcher> handler_;
    std::atomic<bool> running_{false};
    bool used_ = false;
};

} // namespace ordivane
