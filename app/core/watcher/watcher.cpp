// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/watcher/watcher.h"

#include "app/core/common/file_suffix.h"
#include "app/core/common/logger.h"
#include "app/core/common/safe_move.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace ordivane {

namespace {

using Steady = std::chrono::steady_clock;

QString folder_of(const QString& path) {
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QString() : path.left(cut);
}

void report_failure(const QString& path, const char* what) {
    app_logger().error("Error processing {}: {}", to_std(path), what);
}

} // namespace

WatchTimings watch_timings_for(double quiet_seconds, int scan_interval_sec) {
    WatchTimings timings;
    timings.pause = std::chrono::milliseconds(std::lround(quiet_seconds * 1000.0));
    timings.settle = std::min(timings.settle, timings.pause / 5);
    timings.rescan = std::chrono::seconds(std::max(scan_interval_sec, 0));
    return timings;
}

FileWatcher::FileWatcher(QString folder, FileCallback callback, WatchTimings timings)
    : folder_(QDir::cleanPath(std::move(folder))), callback_(std::move(callback)), timings_(timings) {
    timings_.settle = std::min(timings_.settle, timings_.pause);
}

FileWatcher::~FileWatcher() {
    stop();
    join();
}

void FileWatcher::set_folder_gone_callback(FolderGoneCallback callback) {
    folder_gone_ = std::move(callback);
}

void FileWatcher::set_tree(bool recursive, const QStringList& excluded, bool enter_hidden) {
    recursive_ = recursive;
    enter_hidden_ = enter_hidden;
    excluded_.clear();
    for (const QString& folder : excluded) {
        excluded_.append(QDir::cleanPath(folder));
    }
}

void FileWatcher::on_created(const CreatedEvent& event) {
    if (event.is_directory) {
        return;
    }
    if (is_in_progress_name(event.src_path)) {
        app_logger().debug("Skipping in-progress download {}", to_std(event.src_path));
        return;
    }
    std::lock_guard lock(mutex_);
    arrive(event.src_path, Steady::now());
}

void FileWatcher::on_moved(const MovedEvent& event) {
    const Steady::time_point now = Steady::now();
    std::lock_guard lock(mutex_);
    // A ".part" renamed to its final name frees the file it held; the final name's own
    // arrival then starts a fresh wait.
    if (!event.src_path.isEmpty()) {
        released_by(event.src_path, now);
    }
    if (event.is_directory) {
        return;
    }
    if (is_in_progress_name(event.dest_path)) {
        app_logger().debug("Skipping in-progress download {}", to_std(event.dest_path));
        return;
    }
    arrive(event.dest_path, now);
}

void FileWatcher::on_removed(const RemovedEvent& event) {
    std::lock_guard lock(mutex_);
    released_by(event.src_path, Steady::now());
}

void FileWatcher::on_events_lost() {
    {
        std::lock_guard lock(mutex_);
        relist_requested_ = true;
    }
    wake_.notify_all();
}

void FileWatcher::on_folder_gone(const QString& reason) {
    {
        std::lock_guard lock(mutex_);
        if (gone_reason_) {
            return;
        }
        gone_reason_ = reason;
        // Whatever waited lies in a folder that is no longer there (or no longer watched).
        pending_.clear();
        ready_.clear();
        checks_ = {};
    }
    wake_.notify_all();
}

void FileWatcher::leave_alone(const QString& path, const FileIdentity& identity) {
    std::lock_guard lock(mutex_);
    left_alone_[QDir::cleanPath(path)] = identity;
}

void FileWatcher::take_snapshot() {
    for (auto& [path, identity] : regular_files()) {
        known_[path] = identity;
    }
}

void FileWatcher::take_existing() {
    const auto files = regular_files();
    const Steady::time_point now = Steady::now();
    std::lock_guard lock(mutex_);
    for (const auto& [path, identity] : files) {
        if (!is_in_progress_name(path)) {
            arrive(path, now);
        }
    }
    app_logger().info("Taking the {} files already in {}", files.size(), to_std(folder_));
}

void FileWatcher::begin() {
    if (thread_.joinable()) {
        return;
    }
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& error) {
        throw NotifierError(std::string("Cannot start the organizing thread: ") + error.what());
    }
}

void FileWatcher::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

void FileWatcher::join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

void FileWatcher::arrive(const QString& path, Steady::time_point now) {
    if (stopping_ || gone_reason_ || is_claim_name(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1))) {
        return; // a claim name is a file some run is moving right now
    }
    // A second event for a waiting file (written again, or replaced by a rename) starts its
    // wait afresh and puts it at the end of the line.
    if (const auto old = pending_.find(path); old != pending_.end()) {
        ready_.erase(old->second.seq);
        pending_.erase(old);
    }
    Pending& entry = pending_[path];
    entry.seq = next_seq_++;
    entry.arrival = now;
    entry.stable_since = now;
    schedule(path, entry, now + timings_.settle);
}

void FileWatcher::schedule(const QString& path, Pending& entry, Steady::time_point at) {
    entry.next_check = at;
    const bool first = checks_.empty() || at < std::get<0>(checks_.top());
    checks_.emplace(at, entry.seq, path);
    if (first) {
        wake_.notify_all();
    }
}

void FileWatcher::released_by(const QString& removed_path, Steady::time_point now) {
    const QString final_name = final_name_for(removed_path);
    if (final_name.isEmpty()) {
        return;
    }
    const QString held = folder_of(removed_path) + QLatin1Char('/') + final_name;
    if (pending_.count(held)) {
        app_logger().debug("{} is gone; {} waits its quiet period afresh", to_std(removed_path), to_std(held));
        arrive(held, now);
    }
}

// Decides what becomes of a waiting file at one of its checks: noted, handed over, held,
// left in place, or looked at again later.
void FileWatcher::evaluate(const QString& path, Pending& entry, Steady::time_point now) {
    // The sibling is looked for before the file: a download that ends by renaming its sibling
    // over the file between the two looks would otherwise pass the old file's state as the new one's.
    const bool downloading = is_still_downloading_at(path);
    const std::optional<FileIdentity> state = file_identity(path);
    const auto left = left_alone_.find(path);
    if (!state) {
        if (left != left_alone_.end()) {
            left_alone_.erase(left); // renamed or removed by the user: nothing to hand over
            pending_.erase(path);
        } else if (!QFileInfo(folder_).isDir()) {
            pending_.erase(path); // the whole folder went; the notifier reports that
        } else {
            // Gone already: the callback reports it (the organizer says "File not found").
            ready_.emplace(entry.seq, path);
        }
        return;
    }
    if (left != left_alone_.end()) {
        if (*state == left->second) {
            // Put back by an undo and untouched since: looked at again only to notice a change.
            schedule(path, entry, now + timings_.step);
            return;
        }
        left_alone_.erase(left);
        entry.reference = state;
        entry.stable_since = now;
        entry.sampled_at = now;
        entry.sampled = true;
    }
    if (!entry.sampled) {
        entry.sampled = true;
        entry.reference = state;
        entry.sampled_at = now;
        schedule(path, entry, std::max(entry.arrival + timings_.pause, now + (timings_.pause - timings_.settle)));
        return;
    }
    if (state != entry.reference) {
        entry.reference = state;
        entry.stable_since = now;
        entry.sampled_at = now;
    }
    const bool quiet =
        now - entry.stable_since >= timings_.pause && now - entry.sampled_at >= timings_.pause - timings_.settle;
    const Steady::time_point longest = entry.arrival + timings_.pause + timings_.max_wait;

    if (downloading) {
        // Held for as long as the download runs; its sibling's removal ends the hold.
        if (!entry.held_noted) {
            entry.held_noted = true;
            app_logger().debug("Waiting for the download of {} to finish", to_std(path));
        }
        schedule(path, entry, now + timings_.step);
        return;
    }
    if (state->size == 0) {
        if (now >= longest) {
            app_logger().info("Leaving empty file {} in place", to_std(path));
            pending_.erase(path);
            return;
        }
        schedule(path, entry, now + timings_.step);
        return;
    }
    if (quiet || now >= longest) {
        if (!quiet) {
            app_logger().warn("{} is still changing; organizing it as it is", to_std(path));
        }
        ready_.emplace(entry.seq, path);
        return;
    }
    schedule(path, entry,
             std::max(now + std::chrono::milliseconds(1),
                      std::min(now + timings_.step, entry.stable_since + timings_.pause)));
}

void FileWatcher::run() {
    std::unique_lock lock(mutex_);
    const bool rescanning = timings_.rescan.count() > 0;
    next_rescan_ = Steady::now() + timings_.rescan;
    while (!stopping_) {
        if (gone_reason_ && !gone_reported_) {
            gone_reported_ = true;
            const QString reason = *gone_reason_;
            lock.unlock();
            app_logger().warn("Watch folder {} is no longer available: {}", to_std(folder_), to_std(reason));
            if (folder_gone_) {
                try {
                    folder_gone_(reason);
                } catch (const std::exception& error) {
                    app_logger().error("Error reporting the loss of {}: {}", to_std(folder_), error.what());
                } catch (...) {
                    app_logger().error("Error reporting the loss of {}: unknown error", to_std(folder_));
                }
            }
            lock.lock();
            continue;
        }
        if (relist_requested_ && !gone_reason_) {
            relist_requested_ = false;
            next_rescan_ = Steady::now() + timings_.rescan;
            lock.unlock();
            relist(true);
            lock.lock();
            continue;
        }
        if (rescanning && !gone_reason_ && Steady::now() >= next_rescan_) {
            next_rescan_ = Steady::now() + timings_.rescan;
            lock.unlock();
            relist(false);
            lock.lock();
            continue;
        }

        const Steady::time_point now = Steady::now();
        while (!checks_.empty() && std::get<0>(checks_.top()) <= now) {
            const auto [at, seq, path] = checks_.top();
            checks_.pop();
            const auto found = pending_.find(path);
            if (found == pending_.end() || found->second.seq != seq || found->second.next_check != at ||
                ready_.count(seq)) {
                continue; // superseded by a later event or check
            }
            evaluate(path, found->second, now);
        }
        if (!ready_.empty()) {
            const auto first = ready_.begin();
            const QString path = first->second;
            ready_.erase(first);
            const auto found = pending_.find(path);
            if (found == pending_.end()) {
                continue;
            }
            Pending entry = found->second;
            pending_.erase(found);
            lock.unlock();
            hand_over(path, entry);
            lock.lock();
            continue;
        }
        if (checks_.empty() && !rescanning) {
            wake_.wait(lock);
        } else {
            auto until = checks_.empty() ? next_rescan_ : std::get<0>(checks_.top());
            if (rescanning) {
                until = std::min(until, next_rescan_);
            }
            wake_.wait_until(lock, until);
        }
    }
}

void FileWatcher::hand_over(const QString& path, Pending entry) {
    const std::optional<FileIdentity> state = file_identity(path);
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || gone_reason_) {
            return;
        }
        // Organizing the files before it took a while: if it changed meanwhile, it waits again,
        // or leaves it to the wait a newer event for it has started.
        if (state && entry.reference && *state != *entry.reference && pending_.count(path)) {
            return;
        }
        if (state && entry.reference && *state != *entry.reference) {
            const Steady::time_point now = Steady::now();
            entry.reference = state;
            entry.stable_since = now;
            entry.sampled_at = now;
            Pending& again = pending_[path] = entry;
            schedule(path, again, now + std::min(timings_.step, timings_.pause));
            return;
        }
        if (const auto left = left_alone_.find(path); left != left_alone_.end()) {
            if (state && *state == left->second) {
                app_logger().info("Leaving {} where an undo put it", to_std(path));
                // It stays in view: a later change of its content makes it an ordinary file again.
                Pending& held = pending_[path] = entry;
                schedule(path, held, Steady::now() + timings_.step);
                return;
            }
            left_alone_.erase(left); // changed since: an ordinary file again
        }
    }
    // Asked outside the lock: it reads the store.
    if (state && restore_check_ && restore_check_(path, *state)) {
        app_logger().info("Leaving {} where an undo put it", to_std(path));
        std::lock_guard lock(mutex_);
        left_alone_[path] = *state;
        Pending& held = pending_[path] = entry;
        schedule(path, held, Steady::now() + timings_.step);
        return;
    }
    try {
        callback_(path);
    } catch (const std::exception& error) {
        report_failure(path, error.what());
    } catch (...) {
        report_failure(path, "unknown error");
    }
    // A file the callback left in place is not taken again by a later listing unless it changes
    // (or the retry check says its decision would now differ).
    if (const std::optional<FileIdentity> after = file_identity(path)) {
        known_[path] = *after;
        left_in_place_.insert(path);
    } else {
        known_.erase(path);
        left_in_place_.erase(path);
    }
}

std::vector<std::pair<QString, FileIdentity>> FileWatcher::regular_files() const {
    std::vector<std::pair<QString, FileIdentity>> files;
    QStringList folders{folder_};
    if (recursive_) {
        folders += subfolders_below(folder_, [this](const QString& path) {
            if (!enter_hidden_ && is_hidden_folder(path)) {
                return true;
            }
            return std::any_of(excluded_.begin(), excluded_.end(), [&](const QString& skip) {
                return path == skip || path.startsWith(skip + QLatin1Char('/'));
            });
        });
    }
    for (const QString& folder : folders) {
        const QStringList names =
            QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& name : names) {
            const QString path = folder + QLatin1Char('/') + name;
            if (const std::optional<FileIdentity> identity = file_identity(path); identity && identity->is_regular) {
                files.emplace_back(path, *identity);
            }
        }
    }
    return files;
}

// After lost events and at every scan interval: every regular file that is neither waiting, nor
// as it was at the start or after its hand-over, nor left alone, is taken as if it had just come
// in; so is a file left in place whose decision the retry check says would now differ.
int FileWatcher::relist(bool lost) {
    if (lost) {
        app_logger().warn("Events were lost; listing {} again", to_std(folder_));
    }
    const auto files = regular_files();
    std::vector<QString> fresh;
    std::vector<QString> retry;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [path, identity] : files) {
            if (pending_.count(path) || is_in_progress_name(path)) {
                continue;
            }
            if (const auto known = known_.find(path); known != known_.end() && known->second == identity) {
                if (retry_check_ && left_in_place_.count(path)) {
                    retry.push_back(path);
                }
                continue;
            }
            if (const auto left = left_alone_.find(path); left != left_alone_.end() && left->second == identity) {
                continue;
            }
            fresh.push_back(path);
        }
    }
    // The check may read the rules, the store and the file: outside the lock, so events go on.
    std::erase_if(retry, [this](const QString& path) { return !retry_check_(path); });
    if (!retry.empty()) {
        app_logger().info("{} files in {} left in place would now be decided otherwise", retry.size(), to_std(folder_));
    }
    fresh.insert(fresh.end(), retry.begin(), retry.end());
    const Steady::time_point now = Steady::now();
    int taken = 0;
    std::lock_guard lock(mutex_);
    for (const QString& path : fresh) {
        if (!pending_.count(path)) {
            arrive(path, now);
            ++taken;
        }
    }
    if (lost || taken > 0) {
        app_logger().info("Listing {} again found {} files to take", to_std(folder_), taken);
    }
    return taken;
}

FolderMonitor::FolderMonitor(QString watch_path, FileCallback callback, WatchTimings timings)
    : FolderMonitor(std::move(watch_path), std::move(callback), make_directory_notifier(timings.rescan), timings) {}

FolderMonitor::FolderMonitor(QString watch_path, FileCallback callback, std::unique_ptr<DirectoryNotifier> notifier,
                             WatchTimings timings)
    : watch_path_(std::move(watch_path)), callback_(std::move(callback)), timings_(timings),
      observer_(std::move(notifier)) {}

FolderMonitor::~FolderMonitor() {
    try {
        stop();
    } catch (...) {
        // A destructor must not throw; stop only logs.
    }
}

void FolderMonitor::start() {
    if (running_.load()) {
        return;
    }
    if (used_) {
        throw NotifierError("This folder monitor has already been used; create a new one");
    }
    auto handler = std::make_shared<FileWatcher>(watch_path_, callback_, timings_);
    handler->set_folder_gone_callback(folder_gone_);
    handler->set_restore_check(restore_check_);
    handler->set_retry_check(retry_check_);
    handler->set_tree(recursive_, excluded_, enter_hidden_);
    if (take_existing_) {
        handler->take_existing();
    } else {
        handler->take_snapshot();
    }
    {
        std::lock_guard lock(early_mutex_);
        for (const auto& [path, identity] : left_alone_early_) {
            handler->leave_alone(path, identity);
        }
        left_alone_early_.clear();
    }
    observer_->set_excluded_folders(excluded_, !enter_hidden_);
    observer_->schedule(handler, watch_path_, recursive_);
    used_ = true;
    try {
        handler->begin();
        observer_->start();
    } catch (...) {
        observer_->stop();
        observer_->join();
        handler->stop();
        handler->join();
        throw;
    }
    {
        std::lock_guard lock(early_mutex_);
        handler_ = std::move(handler);
    }
    running_.store(true);
    app_logger().info("Started monitoring {}", to_std(watch_path_));
}

void FolderMonitor::stop() {
    if (!running_.load()) {
        return;
    }
    handler_->stop();
    observer_->stop();
    observer_->join();
    handler_->join();
    running_.store(false);
    app_logger().info("Stopped monitoring");
}

void FolderMonitor::leave_alone(const QString& path) {
    const std::optional<FileIdentity> identity = file_identity(path);
    if (!identity) {
        return; // nothing there to leave alone
    }
    std::lock_guard lock(early_mutex_);
    if (handler_) {
        handler_->leave_alone(path, *identity);
    } else {
        left_alone_early_.emplace_back(QDir::cleanPath(path), *identity);
    }
}

} // namespace ordivane
