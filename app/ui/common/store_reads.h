// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The window's one way of asking the store anything: the work runs on a thread of its own, one
// piece after another in the order asked (so a refresh never overtakes the change before it),
// and the answer comes back on the receiver's thread. The GUI thread never waits on SQLite; an
// answer for a receiver that is gone is dropped with it.

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace ordivane::ui {

// Logs a failed piece of store work as "<label>: <reason>", with its trace when it has one.
void log_store_failure(const std::string& label, const std::exception_ptr& failure);

class StoreReads final {
public:
    StoreReads() {
        pool_.setMaxThreadCount(1);
        pool_.setObjectName(QStringLiteral("store_reads"));
    }
    // Waits for the piece in hand, so the store it reads may go right after.
    ~StoreReads() {
        pool_.clear();
        pool_.waitForDone();
    }
    StoreReads(const StoreReads&) = delete;
    StoreReads& operator=(const StoreReads&) = delete;

    // Runs `work` on the store's thread and hands its result to `deliver` on `receiver`'s thread.
    // A `work` that throws delivers nothing; `failed`, when given, gets the exception instead.
    template <typename Work, typename Deliver>
    void run(QObject* receiver, Work work, Deliver deliver,
             std::function<void(const std::exception_ptr&)> failed = {}) {
        using Result = std::invoke_result_t<Work>;
        using Answer = std::conditional_t<std::is_void_v<Result>, bool, Result>;
        struct Outcome {
            std::optional<Answer> answer;
            std::exception_ptr error;
        };
        auto promise = std::make_shared<QPromise<Outcome>>();
        auto* watcher = new QFutureWatcher<Outcome>(receiver);
        QObject::connect(watcher, &QFutureWatcherBase::finished, receiver,
                         [watcher, deliver = std::move(deliver), failed = std::move(failed)]() mutable {
                             watcher->deleteLater();
                             if (watcher->future().resultCount() == 0) {
                                 return; // dropped before it ran
                             }
                             Outcome outcome = watcher->future().takeResult();
                             if (outcome.error) {
                                 if (failed) {
                                     failed(outcome.error);
                                 }
                             } else if constexpr (std::is_void_v<Result>) {
                                 deliver();
                             } else {
                                 deliver(std::move(*outcome.answer));
                             }
                         });
        watcher->setFuture(promise->future());
        promise->start();
        pool_.start([promise, work = std::move(work)]() mutable {
            Outcome outcome;
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                    outcome.answer = true;
                } else {
                    outcome.answer = work();
                }
            } catch (...) {
                outcome.error = std::current_exception();
            }
            promise->addResult(std::move(outcome));
            promise->finish();
        });
    }

    // As run, for the window's views: a failure is logged as "<failure_label>: <reason>" with its
    // trace, and `settled` runs after either answer (the view then shows what it will show).
    template <typename Work, typename Deliver>
    void run_logged(QObject* receiver, Work work, Deliver deliver, std::string failure_label,
                    std::function<void()> settled) {
        run(
            receiver, std::move(work),
            [deliver = std::move(deliver), settled](auto&&... answer) mutable {
                deliver(std::forward<decltype(answer)>(answer)...);
                settled();
            },
            [failure_label = std::move(failure_label), settled](const std::exception_ptr& failure) {
                log_store_failure(failure_label, failure);
                settled();
            });
    }

    // Waits until every piece asked so far has run (their answers are then on their way).
    void wait_for_idle() { pool_.waitForDone(); }

private:
    QThreadPool pool_;
};

} // namespace ordivane::ui
