// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Keeps the window's worker threads from their start until they have ended, so that no thread
// is ever destroyed while it runs and none is cut off in the middle of a file. A thread that
// ends within its owner's wait is released and deleted; one that is still busy after the wait
// is retired and deleted when its `finished` arrives. Destroying the keeper asks every thread
// still kept to stop and waits for each without a time-out.

#include <QList>
#include <QPointer>
#include <QThread>

#include <functional>
#include <utility>

namespace ordivane::ui {

class ThreadKeeper final {
public:
    ThreadKeeper() = default;
    ~ThreadKeeper() {
        prune();
        for (Entry& entry : entries_) {
            if (entry.thread && entry.stop) {
                entry.stop();
            }
        }
        for (Entry& entry : entries_) {
            if (entry.thread) {
                entry.thread->wait();
                delete entry.thread.data();
            }
        }
    }
    ThreadKeeper(const ThreadKeeper&) = delete;
    ThreadKeeper& operator=(const ThreadKeeper&) = delete;

    // Takes `thread` into keeping; `stop` asks it to end and is called by the destructor.
    void keep(QThread* thread, std::function<void()> stop) {
        prune();
        if (!thread || contains(thread)) {
            return;
        }
        entries_.append({thread, std::move(stop), false});
    }

    // For a thread that has ended: deleted once control is back in the event loop.
    void release(QThread* thread) {
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            if (entries_[i].thread == thread) {
                entries_.removeAt(i);
                break;
            }
        }
        if (thread) {
            thread->deleteLater();
        }
    }

    // For a thread still busy after its wait: kept until it has ended, then deleted. Taken
    // into keeping when it is not kept yet.
    void retire(QThread* thread, std::function<void()> stop = {}) {
        if (!thread) {
            return;
        }
        keep(thread, std::move(stop));
        for (Entry& entry : entries_) {
            if (entry.thread == thread && !entry.retired) {
                entry.retired = true;
                QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
            }
        }
        // It may have ended between the wait and the connection above.
        if (thread->isFinished()) {
            thread->deleteLater();
        }
    }

    // Retired threads not yet deleted.
    int retired_count() const {
        int count = 0;
        for (const Entry& entry : entries_) {
            count += entry.thread && entry.retired ? 1 : 0;
        }
        return count;
    }

private:
    struct Entry {
        QPointer<QThread> thread;
        std::function<void()> stop;
        bool retired = false;
    };

    bool contains(const QThread* thread) const {
        for (const Entry& entry : entries_) {
            if (entry.thread == thread) {
                return true;
            }
        }
        return false;
    }

    // Drops entries whose thread has been deleted meanwhile.
    void prune() {
        entries_.removeIf([](const Entry& entry) { return entry.thread.isNull(); });
    }

    QList<Entry> entries_;
};

} // namespace ordivane::ui
