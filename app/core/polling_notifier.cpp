// SPDX-License-Identifier: LicenseRef-Proprietary
// The portable backend: a QFileSystemWatcher living on a thread of its own. Each change signal
// leads to a fresh listing of the folder, compared with the previous one; new names become
// created events, and a name that vanished while one with the same kind, size and
// modification time appeared becomes a moved event.
#include "app/core/directory_notifier.h"

#include "app/core/logger.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

namespace ordivane {

namespace {

// Reports new and renamed entries of one folder to a handler by comparing successive listings.
// PollingNotifier checks the folder in schedule() and builds a WatchThread there; start() runs it
// and waits until the watch is in place or has failed. From then on rescan() does the comparing
// and calls the handler on the watch thread, not on the caller's. stop() sets a flag that both
// classes share and asks the event loop to quit, and join() waits for the thread to end, so stop()
// has to come before join().
struct Entry {
    bool is_directory = false;
    qint64 size = 0;
    QDateTime modified;
    bool same_file_as(const Entry& other) const {
        return is_directory == other.is_directory && size == other.size && modified == other.modified;
    }
};

using Listing = std::map<QString, Entry>;

Listing list_folder(const QString& folder) {
    Listing listing;
    // Hidden and system entries count as well. A folder that has disappeared gives an empty
    // listing, not an error.
    const QFileInfoList infos =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        listing.emplace(info.fileName(), Entry{info.isDir(), info.size(), info.lastModified()});
    }
    return listing;
}

class WatchThread final : public QThread {
public:
    // `stopping` is kept as a reference to the notifier's flag, so the notifier must outlive the
    // thread.
    WatchThread(QString folder, std::shared_ptr<DirectoryEventHandler> handler, const std::atomic<bool>& stopping)
        : folder_(std::move(folder)), handler_(std::move(handler)), stopping_(stopping) {}

    // Set by run() once the watch is in place (or failed); start() waits for it.
    std::mutex ready_mutex;
    std::condition_variable ready_signal;
    bool ready = false;
    QString failure;

    // Ends the event loop once the event in hand has returned. Posting to an object of the
    // thread (rather than QThread::quit) also works before exec() has begun.
    void request_stop() {
        // Held while posting: run() clears context_ under the same mutex before its watcher is
        // destroyed, so the call cannot reach a dead object.
        std::lock_guard lock(context_mutex_);
        if (context_) {
            QMetaObject::invokeMethod(
                context_, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
        }
    }

protected:
    void run() override {
        // Created inside run() so that it belongs to this thread and its signals are handled by
        // the event loop below.
        QFileSystemWatcher watcher;
        // What is present now is the baseline and causes no event.
        listing_ = list_folder(folder_);
        const bool added = watcher.addPath(folder_);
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
        // The listing taken before the watch began may miss an entry made in between.
        rescan();
        {
            std::lock_guard lock(context_mutex_);
            context_ = &watcher;
        }
        // Tested after context_ is set. A stop that came earlier found no context to post to, but
        // had already set the flag, so the loop is not entered.
        if (!stopping_.load()) {
            exec();
        }
        std::lock_guard lock(context_mutex_);
        context_ = nullptr;
    }

private:
    void rescan() {
        if (stopping_.load()) {
            return;
        }
        Listing current = list_folder(folder_);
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
        // Replaced before the handler runs, so a change is reported once; if a stop cuts the loop
        // below short, the remaining events are dropped.
        listing_ = std::move(current);
        const QString prefix = folder_ + QLatin1Char('/');
        for (const auto& [name, entry] : appeared) {
            if (stopping_.load()) {
                return;
            }
            // Takes the first vanished entry, in name order, that fits. If b.txt is gone and c.txt
            // has its size and time, the result is one move from b.txt to c.txt.
            auto old = vanished.end();
            for (auto it = vanished.begin(); it != vanished.end(); ++it) {
                if (it->second.same_file_as(entry)) {
                    old = it;
                    break;
                }
            }
            if (old != vanished.end()) {
                const QString old_name = old->first;
                // Each vanished name serves one move only; a second new entry with the same data
                // is reported as created. Vanished names left over cause no event.
                vanished.erase(old);
                handler_->on_moved(MovedEvent{prefix + old_name, prefix + name, entry.is_directory});
            } else {
                handler_->on_created(CreatedEvent{prefix + name, entry.is_directory});
            }
        }
    }

    QString folder_;
    std::shared_ptr<DirectoryEventHandler> handler_;
    const std::atomic<bool>& stopping_;
    Listing listing_;
    std::mutex context_mutex_;
    QObject* context_ = nullptr;
};

class PollingNotifier final : public DirectoryNotifier {
public:
    ~PollingNotifier() override {
        stop();
        join();
    }

    void schedule(std::shared_ptr<DirectoryEventHandler> handler, const QString& folder, bool recursive) override {
        if (recursive) {
            throw NotifierError("Recursive watches are not supported");
        }
        // thread_ is not reset once set, so a notifier serves one watch in its whole life.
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
        // cleanPath drops a trailing slash, since rescan() adds its own: "/data/in/" leads to
        // "/data/in/a.txt" with single slashes.
        thread_ = std::make_unique<WatchThread>(QDir::cleanPath(folder), std::move(handler), stopping_);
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
        // The predicate also covers a thread that became ready before this wait began.
        thread_->ready_signal.wait(lock, [this] { return thread_->ready; });
        if (!thread_->failure.isEmpty()) {
            const QString failure = thread_->failure;
            lock.unlock();
            // The thread has nothing left to do after a failed watch; waiting here means it has
            // ended when the exception leaves.
            thread_->wait();
            throw NotifierError(to_std(failure));
        }
    }

    void stop() override {
        // The flag goes first, because request_stop() does nothing while the loop has no context
        // yet.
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
    // Declared before thread_, so it is destroyed after the thread object that refers to it.
    std::atomic<bool> stopping_{false};
    std::unique_ptr<WatchThread> thread_;
};

} // namespace

std::unique_ptr<DirectoryNotifier> make_polling_notifier() {
    return std::make_unique<PollingNotifier>();
}

#ifndef __linux__
std::unique_ptr<DirectoryNotifier> make_directory_notifier() {
    return make_polling_notifier();
}
#endif

} // namespace ordivane
