// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/watcher/watcher.h"

#include "app/core/common/file_suffix.h"
#include "app/core/common/logger.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

namespace ordivane {

namespace {

// Size and modification time: what changes while another program writes the file.
struct FileState {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    bool operator==(const FileState&) const = default;
};

std::optional<FileState> file_state(const QString& path) {
    std::error_code error;
    const std::filesystem::path native(path.toStdU16String());
    const std::uintmax_t size = std::filesystem::file_size(native, error);
    if (error) {
        return std::nullopt;
    }
    const auto modified = std::filesystem::last_write_time(native, error);
    if (error) {
        return std::nullopt;
    }
    return FileState{size, modified};
}

} // namespace

bool is_in_progress_name(const QString& path) {
    const QString name = file_name_of(path);
    if (name.startsWith(QStringLiteral("~$"))) {
        return true;
    }
    static const QString suffixes[] = {QStringLiteral(".crdownload"), QStringLiteral(".part"),
                                       QStringLiteral(".partial"), QStringLiteral(".download"), QStringLiteral(".tmp")};
    const QString suffix = lower_suffix(name);
    for (const QString& candidate : suffixes) {
        if (suffix == candidate) {
            return true;
        }
    }
    return false;
}

FileWatcher::FileWatcher(FileCallback callback, WatchTimings timings)
    : callback_(std::move(callback)), timings_(timings) {}

void FileWatcher::on_created(const CreatedEvent& event) {
    handle(event.src_path, event.is_directory);
}

void FileWatcher::on_moved(const MovedEvent& event) {
    handle(event.dest_path, event.is_directory);
}

void FileWatcher::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

bool FileWatcher::wait_for(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, duration, [this] { return stopping_; });
}

void FileWatcher::handle(const QString& path, bool is_directory) {
    if (is_directory) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
    }
    if (is_in_progress_name(path)) {
        app_logger().debug("Skipping in-progress download {}", to_std(path));
        return;
    }

    // The plain pause runs to its end even when stop is asked meanwhile: the event in hand
    // is finished. Only the extra wait for a growing file is cut short.
    const auto settle = std::min(timings_.settle, timings_.pause);
    std::this_thread::sleep_for(settle);
    std::optional<FileState> before = file_state(path);
    std::this_thread::sleep_for(timings_.pause - settle);
    std::optional<FileState> now = file_state(path);

    std::chrono::milliseconds waited{0};
    while (now && now != before && waited < timings_.max_wait) {
        if (!wait_for(timings_.step)) {
            app_logger().debug("Monitoring stopped while {} was still being written", to_std(path));
            return;
        }
        waited += timings_.step;
        before = now;
        now = file_state(path);
    }

    try {
        callback_(path);
    } catch (const std::exception& error) {
        app_logger().error("Error processing {}: {}", to_std(path), error.what());
    } catch (...) {
        app_logger().error("Error processing {}: {}", to_std(path), "unknown error");
    }
}

FolderMonitor::FolderMonitor(QString watch_path, FileCallback callback)
    : FolderMonitor(std::move(watch_path), std::move(callback), make_directory_notifier()) {}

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
    auto handler = std::make_shared<FileWatcher>(callback_, timings_);
    observer_->schedule(handler, watch_path_, false);
    used_ = true;
    try {
        observer_->start();
    } catch (...) {
        observer_->stop();
        observer_->join();
        throw;
    }
    handler_ = std::move(handler);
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
    running_.store(false);
    app_logger().info("Stopped monitoring");
}

} // namespace ordivane
