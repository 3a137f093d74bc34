// SPDX-License-Identifier: LicenseRef-Proprietary
// The window's one way to the store: work off the GUI thread, one piece after another in the
// order asked, answers on the receiver's thread, nothing for a receiver that is gone.

#include "app/ui/common/store_reads.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>

using ordivane::ui::StoreReads;

class TestStoreReads final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void work_runs_off_the_gui_thread_in_order();
    void failures_reach_their_handler();
    void answers_for_a_gone_receiver_are_dropped();
};

void TestStoreReads::work_runs_off_the_gui_thread_in_order() {
    StoreReads reads;
    QObject receiver;
    QList<int> started;
    QList<int> delivered;
    QList<QThread*> delivered_on;
    std::atomic<QThread*> worked_on{nullptr};
    for (int i = 0; i < 20; ++i) {
        reads.run(
            &receiver,
            [&, i] {
                worked_on = QThread::currentThread();
                started.append(i); // one piece at a time: no lock needed, a race would show here
                return i * 10;
            },
            [&](int answer) {
                delivered.append(answer);
                delivered_on.append(QThread::currentThread());
            });
    }
    QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 20, 30000);
    QVERIFY(worked_on.load() != QThread::currentThread());
    QList<int> expected_started;
    QList<int> expected_delivered;
    for (int i = 0; i < 20; ++i) {
        expected_started << i;
        expected_delivered << i * 10;
    }
    QCOMPARE(started, expected_started);
    QCOMPARE(delivered, expected_delivered);
    for (QThread* thread : delivered_on)
        QCOMPARE(thread, QThread::currentThread());
}

void TestStoreReads::failures_reach_their_handler() {
    StoreReads reads;
    QObject receiver;
    bool delivered = false;
    QString failure;
    reads.run(
        &receiver, []() -> int { throw std::runtime_error("file is not a database"); }, [&](int) { delivered = true; },
        [&](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        });
    QTRY_COMPARE_WITH_TIMEOUT(failure, QStringLiteral("file is not a database"), 30000);
    QVERIFY(!delivered);
    // Work without a result says it is done.
    bool done = false;
    reads.run(
        &receiver, [] {}, [&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
}

void TestStoreReads::answers_for_a_gone_receiver_are_dropped() {
    StoreReads reads;
    QSemaphore hold;
    bool delivered = false;
    auto receiver = std::make_unique<QObject>();
    reads.run(
        receiver.get(),
        [&] {
            hold.acquire();
            return 1;
        },
        [&](int) { delivered = true; });
    receiver.reset(); // the dialog closed while its read was running
    hold.release();
    reads.wait_for_idle();
    QCoreApplication::processEvents();
    QVERIFY(!delivered);
}

QTEST_MAIN(TestStoreReads)
#include "tst_store_reads.moc"
