// SPDX-License-Identifier: LicenseRef-Proprietary
// Everywhere: the handler may only set a flag, which a timer looks at five times a second.
#include "app/core/platform/stop_signals.h"

#include <QTimer>

#include <atomic>
#include <csignal>

namespace ordivane::platform {

namespace generic {

namespace {

// Turns SIGINT and SIGTERM into a callback by polling: the handler sets this flag, and the timer
// of a FlagWatch takes it on a later tick and runs the callback on the event loop. The flag and
// the signal dispositions belong to the whole process, so two watches at once would take each
// other's signals. The thread that creates the watch must run an event loop, or the timer does not
// fire.
std::atomic<bool> stop_asked{false};

extern "C" void note_stop(int) {
    stop_asked.store(true);
}

class FlagWatch final : public QObject {
public:
    explicit FlagWatch(std::function<void()> on_stop) : on_stop_(std::move(on_stop)) {
        // Drops a signal noted under an earlier watch, which would otherwise fire this one's first
        // tick.
        stop_asked.store(false);
        std::signal(SIGINT, note_stop);
        std::signal(SIGTERM, note_stop);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Reads and clears in one step: three signals between two ticks give one call, and one
            // arriving during the callback waits for the next tick.
            if (stop_asked.exchange(false) && on_stop_) {
                on_stop_();
            }
        });
        timer_.start(200);
    }
    ~FlagWatch() override {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    FlagWatch(const FlagWatch&) = delete;
    FlagWatch& operator=(const FlagWatch&) = delete;

private:
    std::function<void()> on_stop_;
    QTimer timer_;
};

} // namespace

std::unique_ptr<QObject> watch_stop_signals(std::function<void()> on_stop) {
    return std::make_unique<FlagWatch>(std::move(on_stop));
}

} // namespace generic

#ifdef ORDIVANE_SELECT_GENERIC
std::unique_ptr<QObject> watch_stop_signals(std::function<void()> on_stop) {
    return generic::watch_stop_signals(std::move(on_stop));
}
#endif

} // namespace ordivane::platform
