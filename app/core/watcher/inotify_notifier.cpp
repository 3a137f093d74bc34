// SPDX-License-Identifier: LicenseRef-Proprietary
// The Linux backend: one inotify watch, one event thread blocked in poll() on the inotify
// descriptor and an eventfd that stop() writes to, so stopping an idle notifier is immediate.
#include "app/core/watcher/directory_notifier.h"

#ifdef ORDIVANE_HAVE_INOTIFY

#include "app/core/common/logger.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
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
        if (recursive) {
            throw NotifierError("Recursive watches are not supported");
        }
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
        handler_ = std::move(handler);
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

    QString child_path(const char* name) const { return folder_ + QLatin1Char('/') + QFile::decodeName(name); }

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
            std::vector<const inotify_event*> batch;
            for (const char* at = buffer; at < buffer + length;) {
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
                handler_->on_events_lost();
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
            if (event->mask & IN_DELETE) {
                handler_->on_removed(RemovedEvent{child_path(event->name), is_directory});
            } else if ((event->mask & IN_MOVED_FROM) && !moved_to.count(event->cookie)) {
                handler_->on_removed(RemovedEvent{child_path(event->name), is_directory});
            } else if (event->mask & IN_CREATE) {
                handler_->on_created(CreatedEvent{child_path(event->name), is_directory});
            } else if (event->mask & IN_MOVED_TO) {
                const auto partner = moved_from.find(event->cookie);
                if (partner != moved_from.end()) {
                    handler_->on_moved(
                        MovedEvent{child_path(partner->second->name), child_path(event->name), is_directory});
                } else {
                    handler_->on_created(CreatedEvent{child_path(event->name), is_directory});
                }
            }
        }
        return true;
    }

    int inotify_fd_ = -1;
    int wake_fd_ = -1;
    QString folder_;
    std::shared_ptr<DirectoryEventHandler> handler_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex join_mutex_;
};

} // namespace

std::unique_ptr<DirectoryNotifier> make_inotify_notifier() {
    return std::make_unique<InotifyNotifier>();
}

std::unique_ptr<DirectoryNotifier> make_directory_notifier() {
    return make_inotify_notifier();
}

} // namespace ordivane

#endif
