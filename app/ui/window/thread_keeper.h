// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Keeps the window's worker threads from their start until they have ended, so that no thread
// is ever destroyed while it runs and none is cut off in the middle of a file. A thread that
// ends within its owner's wait is released and deleted; one that is still busy after the wait
// is retired and deleted when its `finished` arrives. Destroying the keeper asks every thread
// still kept to stop and waits for each without a time-out.

#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <functional>
#include <utility>

namespace ordivane::ui {

// Waits up to `timeout_ms` for every thread of `threads` to end while the calling thread's event
// loop keeps running, so a window waiting here still repaints and answers. True when all ended.
inline bool wait_for_end(const QList<QThread*>& threads, int timeout_ms) {
    QList<QPointer<QThread>> pending;
    QEventLoop loop;
    for (QThread* thread : threads) {
        if (thread != nullptr) {
            pending.append(thread);
            // Connected before the check below, so an end in between is not missed.
            QObject::connect(thread, &QThread::finished, &loop, [&pending, &loop, thread] {
                pending.removeAll(thread);
                if (pending.isEmpty()) {
                    loop.quit();
                }
            });
        }
    }
    pending.removeIf([](const QPointer<QThread>& thread) { return thread.isNull() || thread->isFinished(); });
    if (pending.isEmpty()) {
        return true;
    }
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeout_ms);
    loop.exec();
    pending.removeIf([](const QPointer<QThread>& thread) { return thread.isNull() || thread->isFinished(); });
    return pending.isEmpty();
}

inline bool wait_for_end(QThread* thread, int timeout_ms) {
    return wait_for_end(QList<QThread*>{thread}, timeout_ms);
}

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
        // Every thread has ended before any is deleted: one may still call into another (the
        // folder watch into the continuous worker) until it has.
        for (Entry& entry : entries_) {
            if (entry.thread) {
                entry.thread->wait();
            }
        }
        for (Entry& entry : entries_) {
            delete entry.thread.data();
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
