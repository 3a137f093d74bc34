// SPDX-License-Identifier: LicenseRef-Proprietary
// A read lease: fcntl(F_SETLEASE, F_RDLCK) on a read-only descriptor. The kernel refuses it with
// EAGAIN while a writer has the file open, and when one opens it later the lease is marked for
// breaking (F_GETLEASE then answers F_UNLCK) and the opener waits until we let go.
#include "app/core/platform/writer_guard.h"

#include "app/core/platform/native_path.h"
#include "app/core/platform/platform_error.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace ordivane::platform {

namespace {

// A lease break is announced with SIGIO, whose default action ends the process. We ask
// F_GETLEASE instead of listening, so the signal only has to be harmless.
void keep_lease_breaks_harmless() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGIO, &ignore, nullptr);
        }
    });
}

} // namespace

struct WriterGuard::State {
    int fd = -1;
    bool leased = false;
};

WriterGuard::WriterGuard(const QString& path, std::error_code& error) : state_(std::make_unique<State>()) {
    error.clear();
    keep_lease_breaks_harmless();
    state_->fd = ::open(native_path(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (state_->fd < 0) {
        return;
    }
    if (::fcntl(state_->fd, F_SETLEASE, F_RDLCK) == 0) {
        state_->leased = true;
    } else if (errno == EAGAIN) {
        error = make_error_code(MoveFailure::writer_present);
        return;
    }
    // Another run moving this very file holds the lock: it is that run's, and copying it a
    // second time would only be undone again at the claim.
    if (::flock(state_->fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        error = make_error_code(MoveFailure::source_taken);
    }
    // EACCES/EPERM (not the owner, no CAP_LEASE), EINVAL (no leases on this file system):
    // nothing held.
}

WriterGuard::~WriterGuard() {
    if (state_->leased) {
        ::fcntl(state_->fd, F_SETLEASE, F_UNLCK);
    }
    if (state_->fd >= 0) {
        ::close(state_->fd);
    }
}

bool WriterGuard::held() const {
    return state_->leased;
}

bool WriterGuard::intact() const {
    return !state_->leased || ::fcntl(state_->fd, F_GETLEASE) == F_RDLCK;
}

} // namespace ordivane::platform
