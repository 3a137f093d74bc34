// SPDX-License-Identifier: LicenseRef-Proprietary
// The keeper of worker threads: released threads are deleted, retired ones only once they have
// ended, and its destruction stops and waits for every thread still running.

#include "app/ui/window/thread_keeper.h"

#include <QPointer>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using ordivane::ui::ThreadKeeper;

namespace {

// Runs until stopped, or (with `ignore_stop`) until its gate opens.
class HeldThread final : public QThread {
public:
    explicit HeldThread(bool ignore_stop, QObject* parent = nullptr) : QThread(parent), ignore_stop_(ignore_stop) {}
    void stop() { stop_.store(true); }
    void open_gate() { gate_.release(); }
    std::atomic<bool>* done = nullptr;

protected:
    void run() override {
        if (ignore_stop_) {
            gate_.acquire();
        } else {
            while (!stop_.load()) {
                msleep(5);
            }
        }
        if (done) {
            done->store(true);
        }
    }

private:
    const bool ignore_stop_;
    std::atomic<bool> stop_{false};
    QSemaphore gate_;
};

} // namespace

class TestThreadKeeper final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void released_thread_deleted();
    void retired_thread_deleted_when_finished();
    void retiring_a_finished_thread();
    void destruction_stops_and_waits();
    void destruction_waits_for_retired_thread();
    void parent_and_keeper_do_not_both_delete();
};

void TestThreadKeeper::released_thread_deleted() {
    ThreadKeeper keeper;
    QPointer<HeldThread> thread = new HeldThread(false);
    keeper.keep(thread, [t = thread.data()] { t->stop(); });
    thread->start();
    thread->stop();
    QVERIFY(thread->wait(5000));
    keeper.release(thread);
    QVERIFY(thread); // deleted from the event loop, not under the caller's feet
    QTRY_VERIFY(thread.isNull());
}

void TestThreadKeeper::retired_thread_deleted_when_finished() {
    ThreadKeeper keeper;
    QPointer<HeldThread> thread = new HeldThread(true);
    keeper.keep(thread, {});
    thread->start();
    keeper.retire(thread);
    QCOMPARE(keeper.retired_count(), 1);
    // Still running: the event loop turning must not delete it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(thread);
    QVERIFY(thread->isRunning());

    thread->open_gate();
    QTRY_VERIFY(thread.isNull());
    QCOMPARE(keeper.retired_count(), 0);
}

void TestThreadKeeper::retiring_a_finished_thread() {
    ThreadKeeper keeper;
    QPointer<HeldThread> thread = new HeldThread(true);
    thread->start();
    thread->open_gate();
    QVERIFY(thread->wait(5000));
    // Its `finished` has come and gone (or is about to): it is deleted all the same.
    QCoreApplication::processEvents();
    keeper.retire(thread);
    QTRY_VERIFY(thread.isNull());
}

void TestThreadKeeper::destruction_stops_and_waits() {
    std::atomic<bool> done{false};
    QPointer<HeldThread> thread = new HeldThread(false);
    thread->done = &done;
    {
        ThreadKeeper keeper;
        keeper.keep(thread, [t = thread.data()] { t->stop(); });
        thread->start();
        QVERIFY(thread->isRunning());
    }
    QVERIFY(done.load());
    QVERIFY(thread.isNull());
}

void TestThreadKeeper::destruction_waits_for_retired_thread() {
    std::atomic<bool> done{false};
    QPointer<HeldThread> thread = new HeldThread(true);
    thread->done = &done;
    HeldThread* raw = thread.data();
    std::thread opener;
    {
        ThreadKeeper keeper;
        keeper.retire(thread, [raw] { raw->stop(); }); // its stop is not enough to end it
        thread->start();
        // The gate opens from elsewhere while the keeper's destruction waits.
        opener = std::thread([raw] {
            QThread::msleep(100);
            raw->open_gate();
        });
    }
    QVERIFY(done.load());
    QVERIFY(thread.isNull());
    opener.join();
}

void TestThreadKeeper::parent_and_keeper_do_not_both_delete() {
    auto parent = std::make_unique<QObject>();
    QPointer<HeldThread> released = new HeldThread(false, parent.get());
    QPointer<HeldThread> kept = new HeldThread(false, parent.get());
    {
        ThreadKeeper keeper;
        keeper.keep(released, {});
        keeper.keep(kept, [t = kept.data()] { t->stop(); });
        kept->start();
        keeper.release(released); // its deletion is still pending when the keeper goes
    }
    QVERIFY(kept.isNull());
    QVERIFY(released);
    QCOMPARE(parent->children().size(), 1);
    parent.reset(); // deletes the released one, once
    QVERIFY(released.isNull());
}

QTEST_MAIN(TestThreadKeeper)
#include "tst_thread_keeper.moc"
