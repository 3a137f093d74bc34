// SPDX-License-Identifier: LicenseRef-Proprietary
// The portable backend: a QFileSystemWatcher living on a thread of its own. Each change signal
// leads to a fresh listing of the folder (in a recursive watch, of the whole tree, each
// subfolder watched as it appears), compared with the previous one; new names become created
// events, and a name that vanished while one with the same kind, size and modification time
// appeared becomes a moved event.
#include "app/core/watcher/directory_notifier.h"

#include "app/core/common/logger.h"
#include "app/core/watcher/file_identity.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

namespace ordivane {

namespace {

struct Entry {
    bool is_directory = false;
    qint64 size = 0;
    QDateTime modified;
    bool same_file_as(const Entry& other) const {
        return is_directory == other.is_directory && size == other.size && modified == other.modified;
    }
};

using Listing = std::map<QString, Entry>;

// Which folders a listing reads: the watched one, and in a recursive watch its subfolders.
struct Tree {
    QString root;
    bool recursive = false;
    std::function<bool(const QString&)> excluded;

    QStringList folders() const {
        QStringList all{root};
        if (recursive) {
            all += subfolders_below(root, excluded);
        }
        return all;
    }
};

// The names come from one read of each folder, each entry's attributes from a look-up of its
// own afterwards; an entry renamed or deleted in between comes back without them. Keys are the
// paths below the root ("a.txt", "sub/b.txt").
Listing read_folder(const Tree& tree, bool& incomplete) {
    Listing listing;
    incomplete = false;
    for (const QString& folder : tree.folders()) {
        const QString prefix = folder == tree.root ? QString() : folder.mid(tree.root.size() + 1) + QLatin1Char('/');
        const QFileInfoList infos =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& info : infos) {
            const Entry entry{info.isDir(), info.size(), info.lastModified()};
            incomplete = incomplete || !entry.modified.isValid();
            listing.emplace(prefix + info.fileName(), entry);
        }
    }
    return listing;
}

bool same_names(const Listing& a, const Listing& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.first == y.first; });
}

// A rename caught between the two steps would leave the old name without its attributes, and
// the next listing could no longer pair it with the new one: read again until every entry has
// its attributes or the names hold still (a dangling link never has any).
Listing list_folder(const Tree& folder) {
    constexpr int max_rereads = 5;
    bool incomplete = false;
    Listing listing = read_folder(folder, incomplete);
    for (int i = 0; incomplete && i < max_rereads; ++i) {
        Listing again = read_folder(folder, incomplete);
        const bool settled = same_names(listing, again);
        listing = std::move(again);
        if (settled) {
            break;
        }
    }
    return listing;
}

class WatchThread final : public QThread {
public:
    WatchThread(QString folder, std::shared_ptr<DirectoryEventHandler> handler, const std::atomic<bool>& stopping,
                bool recursive = false, std::function<bool(const QString&)> excluded = {},
                std::chrono::milliseconds interval = {})
        : folder_(std::move(folder)), tree_{folder_, recursive, std::move(excluded)}, handler_(std::move(handler)),
          stopping_(stopping), interval_(interval) {}

    // Set by run() once the watch is in place (or failed); start() waits for it.
    std::mutex ready_mutex;
    std::condition_variable ready_signal;
    bool ready = false;
    QString failure;

    // Ends the event loop once the event in hand has returned. Posting to an object of the
    // thread (rather than QThread::quit) also works before exec() has begun.
    void request_stop() {
        std::lock_guard lock(context_mutex_);
        if (context_) {
            QMetaObject::invokeMethod(
                context_, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
        }
    }

protected:
    void run() override {
        QFileSystemWatcher watcher;
        watcher_ = &watcher;
        folder_identity_ = file_identity(folder_);
        listing_ = list_folder(tree_);
        const bool added = watcher.addPath(folder_);
        watch_subfolders();
        {
            std::lock_guard lock(ready_mutex);
            ready = true;
            if (!added) {
                failure = QStringLiteral("Cannot watch %1").arg(folder_);
            }
        }
        ready_signal.notify_all();
        if (!added) {
            return;
        }
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &watcher,
                         [this](const QString&) { rescan(); });
        // An unmounted drive may send no change signal at all: look for the folder now and then.
        QTimer presence;
        presence.setInterval(FOLDER_CHECK_MS);
        QObject::connect(&presence, &QTimer::timeout, &watcher, [this] {
            if (!gone_ && !still_the_folder()) {
                rescan();
            }
        });
        presence.start();
        // A change signal the system never sent (a network share) is made up for by the interval.
        QTimer interval;
        if (interval_.count() > 0) {
            interval.setInterval(interval_);
            QObject::connect(&interval, &QTimer::timeout, &watcher, [this] { rescan(); });
            interval.start();
        }
        // The listing taken before the watch began may miss an entry made in between.
        rescan();
        {
            std::lock_guard lock(context_mutex_);
            context_ = &watcher;
        }
        if (!stopping_.load()) {
            exec();
        }
        std::lock_guard lock(context_mutex_);
        context_ = nullptr;
        watcher_ = nullptr;
    }

private:
    // One watch per subfolder the listing holds; those gone are let go.
    void watch_subfolders() {
        if (!tree_.recursive || watcher_ == nullptr) {
            return;
        }
        QStringList wanted{folder_};
        for (const auto& [name, entry] : listing_) {
            const QString path = folder_ + QLatin1Char('/') + name;
            // A folder being removed is still listed on Windows until the last handle on it, this
            // watch's own, is closed: it is let go, or it could never go (nor its name be used again).
            if (entry.is_directory && !(tree_.excluded && tree_.excluded(path)) && QFileInfo(path).isDir()) {
                wanted.append(path);
            }
        }
        const QStringList watched = watcher_->directories();
        for (const QString& folder : watched) {
            if (!wanted.contains(folder)) {
                watcher_->removePath(folder);
            }
        }
        for (const QString& folder : wanted) {
            if (!watched.contains(folder)) {
                watcher_->addPath(folder);
            }
        }
    }

    static constexpr int FOLDER_CHECK_MS = 1000;

    // The same folder as at the start: a folder of that name in its place (or the empty mount
    // point an unmounted drive leaves behind) is not the one the user chose.
    bool still_the_folder() const {
        if (!QFileInfo(folder_).isDir()) {
            return false;
        }
        const std::optional<FileIdentity> now = file_identity(folder_);
        return !now || !folder_identity_ || folder_identity_->inode == 0 ||
               (now->device == folder_identity_->device && now->inode == folder_identity_->inode);
    }

    void rescan() {
        if (stopping_.load() || gone_) {
            return;
        }
        if (!still_the_folder()) {
            gone_ = true;
            handler_->on_folder_gone(QStringLiteral("it was deleted, moved or unmounted"));
            QThread::currentThread()->quit();
            return;
        }
        Listing current = list_folder(tree_);
        std::vector<std::pair<QString, Entry>> appeared;
        std::vector<std::pair<QString, Entry>> vanished;
        for (const auto& [name, entry] : current) {
            if (!listing_.count(name)) {
                appeared.emplace_back(name, entry);
            }
        }
        for (const auto& [name, entry] : listing_) {
            if (!current.count(name)) {
                vanished.emplace_back(name, entry);
            }
        }
        listing_ = std::move(current);
        watch_subfolders();
        const QString prefix = folder_ + QLatin1Char('/');
        for (const auto& [name, entry] : appeared) {
            if (stopping_.load()) {
                return;
            }
            auto old = vanished.end();
            for (auto it = vanished.begin(); it != vanished.end(); ++it) {
                if (it->second.same_file_as(entry)) {
                    old = it;
                    break;
                }
            }
            if (old != vanished.end()) {
                const QString old_name = old->first;
                vanished.erase(old);
                handler_->on_moved(MovedEvent{prefix + old_name, prefix + name, entry.is_directory});
            } else {
                handler_->on_created(CreatedEvent{prefix + name, entry.is_directory});
            }
        }
        for (const auto& [name, entry] : vanished) {
            if (stopping_.load()) {
                return;
            }
            handler_->on_removed(RemovedEvent{prefix + name, entry.is_directory});
        }
    }

    QString folder_;
    Tree tree_;
    std::shared_ptr<DirectoryEventHandler> handler_;
    const std::atomic<bool>& stopping_;
    const std::chrono::milliseconds interval_;
    Listing listing_;
    QFileSystemWatcher* watcher_ = nullptr;
    bool gone_ = false;
    std::optional<FileIdentity> folder_identity_;
    std::mutex context_mutex_;
    QObject* context_ = nullptr;
};

class PollingNotifier final : public DirectoryNotifier {
public:
    explicit PollingNotifier(std::chrono::milliseconds interval) : interval_(interval) {}
    ~PollingNotifier() override {
        stop();
        join();
    }

    void schedule(std::shared_ptr<DirectoryEventHandler> handler, const QString& folder, bool recursive) override {
        if (thread_) {
            throw NotifierError("This notifier already has a watch");
        }
        const QFileInfo info(folder);
        if (!info.isDir()) {
            throw NotifierError(to_std(QStringLiteral("Cannot watch %1: not a folder").arg(folder)));
        }
        if (!info.isReadable()) {
            throw NotifierError(to_std(QStringLiteral("Cannot watch %1: permission denied").arg(folder)));
        }
        thread_ = std::make_unique<WatchThread>(
            QDir::cleanPath(folder), std::move(handler), stopping_, recursive,
            [this](const QString& path) { return excluded(path); }, interval_);
    }

    void start() override {
        if (!thread_) {
            throw NotifierError("Nothing scheduled to watch");
        }
        if (thread_->isRunning() || thread_->isFinished()) {
            return;
        }
        thread_->start();
        std::unique_lock lock(thread_->ready_mutex);
        thread_->ready_signal.wait(lock, [this] { return thread_->ready; });
        if (!thread_->failure.isEmpty()) {
            const QString failure = thread_->failure;
            lock.unlock();
            thread_->wait();
            throw NotifierError(to_std(failure));
        }
    }

    void stop() override {
        stopping_.store(true);
        if (thread_) {
            thread_->request_stop();
        }
    }

    void join() override {
        if (thread_) {
            thread_->wait();
        }
    }

private:
    const std::chrono::milliseconds interval_;
    std::atomic<bool> stopping_{false};
    std::unique_ptr<WatchThread> thread_;
};

} // namespace

std::unique_ptr<DirectoryNotifier> make_polling_notifier(std::chrono::milliseconds interval) {
    return std::make_unique<PollingNotifier>(interval);
}

#ifndef ORDIVANE_HAVE_INOTIFY
std::unique_ptr<DirectoryNotifier> make_directory_notifier(std::chrono::milliseconds interval) {
    return make_polling_notifier(interval);
}
#endif

} // namespace ordivane
