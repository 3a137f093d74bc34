// SPDX-License-Identifier: LicenseRef-Proprietary
// The Linux backend: one inotify watch per folder (the watched folder, and in a recursive watch
// each subfolder, added and dropped as subfolders come and go), one event thread blocked in
// poll() on the inotify descriptor and an eventfd that stop() writes to, so stopping an idle
// notifier is immediate.
#include "app/core/watcher/directory_notifier.h"

#ifdef ORDIVANE_HAVE_INOTIFY

#include "app/core/common/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace ordivane {

namespace {

QString errno_text(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

class InotifyNotifier final : public DirectoryNotifier {
public:
    ~InotifyNotifier() override {
        stop();
        join();
        close_fds();
    }

    void schedule(std::shared_ptr<DirectoryEventHandler> handler, const QString& folder, bool recursive) override {
        if (handler_) {
            throw NotifierError("This notifier already has a watch");
        }
        const int inotify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotify_fd < 0) {
            throw NotifierError(
                to_std(QStringLiteral("Cannot create a directory notifier: %1").arg(errno_text(errno))));
        }
        const QByteArray native = QFile::encodeName(folder);
        const int watch = inotify_add_watch(inotify_fd, native.constData(),
                                            IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF |
                                                IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK);
        if (watch < 0) {
            const int error = errno;
            ::close(inotify_fd);
            throw NotifierError(to_std(QStringLiteral("Cannot watch %1: %2").arg(folder, errno_text(error))));
        }
        const int wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wake_fd < 0) {
            const int error = errno;
            ::close(inotify_fd);
            throw NotifierError(
                to_std(QStringLiteral("Cannot create a directory notifier: %1").arg(errno_text(error))));
        }
        inotify_fd_ = inotify_fd;
        wake_fd_ = wake_fd;
        folder_ = QDir::cleanPath(folder);
        root_watch_ = watch;
        folders_[watch] = folder_;
        recursive_ = recursive;
        handler_ = std::move(handler);
        if (recursive_) {
            add_subfolders(folder_, nullptr);
        }
    }

    void start() override {
        if (!handler_) {
            throw NotifierError("Nothing scheduled to watch");
        }
        if (thread_.joinable()) {
            return;
        }
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error& error) {
            throw NotifierError(std::string("Cannot start the notifier thread: ") + error.what());
        }
    }

    void stop() override {
        stopping_.store(true);
        if (wake_fd_ >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
        }
    }

    void join() override {
        std::lock_guard lock(join_mutex_);
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    void close_fds() {
        if (inotify_fd_ >= 0) {
            ::close(inotify_fd_);
            inotify_fd_ = -1;
        }
        if (wake_fd_ >= 0) {
            ::close(wake_fd_);
            wake_fd_ = -1;
        }
    }

    // The path of the entry an event names, inside the folder its watch is on; empty when that
    // watch is no longer known.
    QString child_path(const inotify_event* event) const {
        const auto folder = folders_.find(event->wd);
        return folder == folders_.end() ? QString()
                                        : folder->second + QLatin1Char('/') + QFile::decodeName(event->name);
    }

    // One watch for `folder` (a subfolder). False when it cannot be had (logged): its events are
    // then missed, the rest of the tree is still watched.
    bool add_folder_watch(const QString& folder) {
        const int watch = inotify_add_watch(inotify_fd_, QFile::encodeName(folder).constData(),
                                            IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR |
                                                IN_DONT_FOLLOW | IN_EXCL_UNLINK);
        if (watch < 0) {
            app_logger().warn("Cannot watch subfolder {}: {}", to_std(folder), to_std(errno_text(errno)));
            return false;
        }
        folders_[watch] = folder;
        return true;
    }

    // Watches `folder` (already watched or not) and every subfolder below it, skipping the
    // excluded ones. With `files`, the regular files found in them are added to it: they came
    // in with a new folder before its watch was there to see them.
    void add_subfolders(const QString& folder, std::vector<QString>* files) {
        const auto skip = [this](const QString& path) { return excluded(path); };
        QStringList folders = subfolders_below(folder, skip);
        if (folder != folder_) {
            folders.prepend(folder);
        }
        for (const QString& path : folders) {
            if (!add_folder_watch(path) || files == nullptr) {
                continue;
            }
            const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
            for (const QFileInfo& entry : entries) {
                files->push_back(path + QLatin1Char('/') + entry.fileName());
            }
        }
    }

    // Drops the watches of `folder` and everything below it (deleted or moved away).
    void remove_subfolders(const QString& folder) {
        const QString prefix = folder + QLatin1Char('/');
        for (auto it = folders_.begin(); it != folders_.end();) {
            if (it->first != root_watch_ && (it->second == folder || it->second.startsWith(prefix))) {
                inotify_rm_watch(inotify_fd_, it->first); // fails harmlessly for a deleted folder
                it = folders_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A folder that came into a recursive watch (made, or moved in from outside): its watches,
    // then its files as if they had just been created.
    void folder_arrived(const QString& folder) {
        if (excluded(folder)) {
            return;
        }
        std::vector<QString> files;
        add_subfolders(folder, &files);
        for (const QString& file : files) {
            handler_->on_created(CreatedEvent{file, false});
        }
    }

    // The kernel queues a rename's MOVED_FROM and MOVED_TO one after the other, so a read can
    // end between them. Read apart, a rename within the folder would look like a removal and a
    // later creation, and a notifier thread held up between the two reads for longer than the
    // quiet period would have the file handed over twice. When the events read so far end with
    // a MOVED_FROM whose partner is missing, the partner is waited for a moment and read into
    // the rest of the buffer. Answers the length of the events in `buffer`.
    ssize_t read_move_partners(char* buffer, std::size_t capacity, ssize_t length) {
        for (int attempt = 0; attempt < 4 && has_unpaired_move(buffer, length); ++attempt) {
            pollfd fd{inotify_fd_, POLLIN, 0};
            if (capacity - static_cast<std::size_t>(length) < sizeof(inotify_event) + NAME_MAX + 1 ||
                ::poll(&fd, 1, 10) <= 0 || !(fd.revents & POLLIN)) {
                break;
            }
            const ssize_t more = ::read(inotify_fd_, buffer + length, capacity - static_cast<std::size_t>(length));
            if (more <= 0) {
                break;
            }
            length += more;
        }
        return length;
    }

    static bool has_unpaired_move(const char* buffer, ssize_t length) {
        std::map<std::uint32_t, int> open_moves; // cookie -> MOVED_FROM count less MOVED_TO count
        for (const char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && (event->mask & IN_MOVED_FROM)) {
                ++open_moves[event->cookie];
            } else if (event->len > 0 && (event->mask & IN_MOVED_TO)) {
                --open_moves[event->cookie];
            }
            at += sizeof(inotify_event) + event->len;
        }
        return std::any_of(open_moves.begin(), open_moves.end(), [](const auto& move) { return move.second > 0; });
    }

    void run() {
        // Aligned as inotify_event requires.
        alignas(inotify_event) char buffer[64 * 1024];
        pollfd fds[2] = {{inotify_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        while (!stopping_.load()) {
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0) {
                if (errno == EINTR) {
                    continue;
                }
                const QString error = errno_text(errno);
                app_logger().error("Directory notifier failed: {}", to_std(error));
                handler_->on_folder_gone(QStringLiteral("its watch failed (%1)").arg(error));
                return;
            }
            if (stopping_.load() || (fds[1].revents & POLLIN)) {
                return;
            }
            if (!(fds[0].revents & POLLIN)) {
                continue;
            }
            const ssize_t length = ::read(inotify_fd_, buffer, sizeof buffer);
            if (length < 0 && errno != EAGAIN && errno != EINTR) {
                // What was queued is lost with the failed read.
                app_logger().error("Directory notifier read failed: {}", to_std(errno_text(errno)));
                handler_->on_events_lost();
                continue;
            }
            if (length <= 0) {
                continue;
            }
            const ssize_t total = read_move_partners(buffer, sizeof buffer, length);
            std::vector<const inotify_event*> batch;
            for (const char* at = buffer; at < buffer + total;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                batch.push_back(event);
                at += sizeof(inotify_event) + event->len;
            }
            if (!deliver(batch)) {
                return;
            }
        }
    }

    // Why the folder's own watch ended, from the event about the folder itself; empty when the
    // event is not one of those.
    static QString gone_reason(std::uint32_t mask) {
        if (mask & IN_UNMOUNT) {
            return QStringLiteral("its drive was removed or unmounted");
        }
        if (mask & IN_DELETE_SELF) {
            return QStringLiteral("it was deleted");
        }
        if (mask & IN_MOVE_SELF) {
            return QStringLiteral("it was moved or renamed");
        }
        if (mask & IN_IGNORED) {
            return QStringLiteral("its watch was removed");
        }
        return {};
    }

    // A rename within the folder reads as MOVED_FROM + MOVED_TO with one cookie; a MOVED_TO
    // without its partner came from outside and counts as created. A MOVED_FROM whose partner
    // is not in this read left the folder (or its partner comes later, which then reads as
    // created, the same for the monitor) and reads as removed. False once the folder is gone.
    bool deliver(const std::vector<const inotify_event*>& batch) {
        std::map<std::uint32_t, const inotify_event*> moved_from;
        std::map<std::uint32_t, const inotify_event*> moved_to;
        for (const inotify_event* event : batch) {
            if ((event->mask & IN_MOVED_FROM) && event->len > 0) {
                moved_from.emplace(event->cookie, event);
            }
            if ((event->mask & IN_MOVED_TO) && event->len > 0) {
                moved_to.emplace(event->cookie, event);
            }
        }
        for (const inotify_event* event : batch) {
            if (stopping_.load()) {
                return true;
            }
            if (event->mask & IN_Q_OVERFLOW) {
                app_logger().warn("Directory notifier queue overflowed; some events were lost");
                if (recursive_) {
                    // Folders made meanwhile were missed too: watch whatever is there now.
                    add_subfolders(folder_, nullptr);
                }
                handler_->on_events_lost();
                continue;
            }
            if (event->wd != root_watch_ && event->len == 0) {
                // A subfolder's own end: its parent reports it; only its watch is let go.
                if (event->mask & IN_IGNORED) {
                    folders_.erase(event->wd);
                }
                continue;
            }
            if (event->len == 0) {
                // Events about the folder itself: only its end matters. The watch stays on a
                // moved folder, but the run's folder is no longer where the user put it.
                const QString reason = gone_reason(event->mask);
                if (!reason.isEmpty()) {
                    handler_->on_folder_gone(reason);
                    return false;
                }
                continue;
            }
            const bool is_directory = (event->mask & IN_ISDIR) != 0;
            const QString path = child_path(event);
            if (path.isEmpty()) {
                continue; // from a watch let go of a moment ago
            }
            const bool tree = recursive_ && is_directory;
            if (event->mask & IN_DELETE) {
                handler_->on_removed(RemovedEvent{path, is_directory});
            } else if ((event->mask & IN_MOVED_FROM) && !moved_to.count(event->cookie)) {
                if (tree) {
                    remove_subfolders(path);
                }
                handler_->on_removed(RemovedEvent{path, is_directory});
            } else if (event->mask & IN_CREATE) {
                handler_->on_created(CreatedEvent{path, is_directory});
                if (tree) {
                    folder_arrived(path);
                }
            } else if (event->mask & IN_MOVED_TO) {
                const auto partner = moved_from.find(event->cookie);
                const QString old_path = partner != moved_from.end() ? child_path(partner->second) : QString();
                if (!old_path.isEmpty()) {
                    handler_->on_moved(MovedEvent{old_path, path, is_directory});
                    if (tree) {
                        // Renamed within the tree: the same files under new paths, none of them new.
                        remove_subfolders(old_path);
                        if (!excluded(path)) {
                            add_subfolders(path, nullptr);
                        }
                    }
                } else {
                    handler_->on_created(CreatedEvent{path, is_directory});
                    if (tree) {
                        folder_arrived(path);
                    }
                }
            }
        }
        return true;
    }

    int inotify_fd_ = -1;
    int wake_fd_ = -1;
    QString folder_;
    int root_watch_ = -1;
    bool recursive_ = false;
    // Watch descriptor -> folder; changed on the event thread only once it runs.
    std::map<int, QString> folders_;
    std::shared_ptr<DirectoryEventHandler> handler_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex join_mutex_;
};

} // namespace

std::unique_ptr<DirectoryNotifier> make_inotify_notifier() {
    return std::make_unique<InotifyNotifier>();
}

std::unique_ptr<DirectoryNotifier> make_directory_notifier(std::chrono::milliseconds) {
    // The kernel reports every change here; the watch's own relisting covers what it cannot see.
    return make_inotify_notifier();
}

} // namespace ordivane

#endif
