// SPDX-License-Identifier: LicenseRef-Proprietary
// POSIX: the handler writes a byte into a pipe whose other end the event loop watches, so an
// idle process sleeps until the signal arrives.
#include "app/core/platform/stop_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

namespace ordivane::platform {

namespace {

// Carries SIGINT and SIGTERM from the signal handler to the event loop through a pipe. The handler
// finds the write end in this global, as it receives nothing but the signal number; PipeWatch owns
// both ends and has a notifier on the read end, which empties the pipe and runs the callback. The
// global must be set before the handlers go in and cleared before the pipe is closed.
int wake_fd = -1; // the pipe's write end while a watch is installed

extern "C" void wake_on_signal(int) {
    // The signal may land between a failed call and the check of its errno, which write() could
    // overwrite.
    const int saved = errno;
    if (wake_fd >= 0) {
        const char byte = 1;
        // A full pipe makes this fail without blocking, which loses nothing: the bytes already
        // waiting wake the loop.
        [[maybe_unused]] const ssize_t written = ::write(wake_fd, &byte, 1);
    }
    errno = saved;
}

class PipeWatch final : public QObject {
public:
    explicit PipeWatch(std::function<void()> on_stop) : on_stop_(std::move(on_stop)) {
        if (::pipe(fds_) != 0) {
            throw std::runtime_error(std::string("cannot create the stop pipe: ") + std::strerror(errno));
        }
        // Without O_NONBLOCK the handler could hang on a full pipe, and the draining loop on an
        // empty one.
        for (const int fd : fds_) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        wake_fd = fds_[1];
        notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            char drain[64];
            // Empties the pipe first, so signals that piled up give one call.
            while (::read(fds_[0], drain, sizeof drain) > 0) {
            }
            if (on_stop_) {
                on_stop_();
            }
        });
        struct sigaction action {};
        action.sa_handler = wake_on_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    }
    ~PipeWatch() override {
        // Handlers go before the descriptors: a late write to a closed number could land in
        // whatever file reuses it.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        wake_fd = -1;
        delete notifier_;
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

private:
    std::function<void()> on_stop_;
    int fds_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace

std::unique_ptr<QObject> watch_stop_signals(std::function<void()> on_stop) {
    return std::make_unique<PipeWatch>(std::move(on_stop));
}

} // namespace ordivane::platform
