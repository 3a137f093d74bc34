// SPDX-License-Identifier: LicenseRef-Proprietary
// The child process over fork and exec, for Linux and macOS; also the generic form, which is the
// same without the address-space limit (ORDIVANE_WORKER_TIME_LIMIT_ONLY).
#include "app/core/platform/worker_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace ordivane::platform {

// Starts a child over a socket pair and two pipes, exchanges bytes with it against deadlines, and
// collects how it ended. Everything exec needs is built before the fork, and the parent then keeps
// three nonblocking descriptors. Writing and reading try the transfer first or poll first, and
// both measure their wait against the caller's deadline. Killing, ending and destruction share the
// pid and the reaped flag under one mutex, so a signal is sent only while the pid still belongs to
// this child. Writers use a second mutex, which lets a kill go through while a write is waiting.
struct WorkerProcess::State {
    pid_t pid = -1;
    int input = -1;  // our end of the child's standard input (a socket, so a write to a gone child
                     // fails instead of raising SIGPIPE)
    int output = -1; // read end of its standard output
    int errors = -1; // read end of its standard error
    // Once waitpid has collected the child, the system may give its pid to another process, so
    // nothing may signal it after this is set.
    bool reaped = false;
    int status = 0;
    std::mutex mutex;       // pid, reaped, status
    std::mutex write_mutex; // whole writes
};

namespace {

// Resetting the descriptor to -1 makes a second close do nothing and lets read see that the error
// stream is finished.
void close_fd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

void set_cloexec(int fd) {
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

void set_nonblocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Never negative, which poll would take as waiting for ever. The cast drops fractions, so one is
// added: 2.7 ms left becomes 2 and returns 3, and poll does not wake just short of the deadline.
// The cap keeps the value within an int.
int remaining_ms(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        return 0;
    }
    return left.count() > 1'000'000 ? 1'000'000 : static_cast<int>(left.count()) + 1;
}

// Appends whatever `fd` has now; false at end of file or on an error other than "nothing yet".
bool drain(int fd, std::string& into) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            // A short read means the pipe is empty for now, which saves a further call; an end of
            // file is then found by the next drain.
            if (static_cast<std::size_t>(got) < sizeof buffer) {
                return true;
            }
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes is end of file and gives false. EAGAIN gives true, which relies on the
        // descriptor being nonblocking.
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// The status macros are valid only after their matching test. A child calling exit(3) gives {true,
// 3, "exit status 3"}; one ended by SIGKILL gives {false, 0, "signal 9"}.
WorkerProcess::End describe(int status) {
    if (WIFEXITED(status)) {
        return {true, WEXITSTATUS(status), "exit status " + std::to_string(WEXITSTATUS(status))};
    }
    if (WIFSIGNALED(status)) {
        return {false, 0, "signal " + std::to_string(WTERMSIG(status))};
    }
    return {false, 0, "status " + std::to_string(status)};
}

} // namespace

bool WorkerProcess::memory_limit_supported() {
#ifdef ORDIVANE_WORKER_TIME_LIMIT_ONLY
    return false;
#else
    return true;
#endif
}

// Creates the pipes, forks, and lets the child put its ends on descriptors 0 to 2 before exec. The
// parent closes its copies of the child's ends, because while it held a write end itself, read
// would never see end of file.
std::unique_ptr<WorkerProcess> WorkerProcess::start(const WorkerLaunch& launch, std::string& error) {
    // Everything the child needs is built before the fork: after it, only async-signal-safe calls.
    std::vector<char*> argv;
    // The pointers borrow from `launch`, which has to stay unchanged until the fork; execve does
    // not modify the strings.
    argv.push_back(const_cast<char*>(launch.program.c_str()));
    for (const std::string& argument : launch.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : launch.environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);

    // -1 marks an end not created yet, so that a failure halfway closes only what was opened.
    int input_pair[2] = {-1, -1};
    int output_pipe[2] = {-1, -1};
    int error_pipe[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, input_pair) != 0 || ::pipe(output_pipe) != 0 || ::pipe(error_pipe) != 0) {
        // Read before the closes below, which may change errno.
        error = std::strerror(errno);
        for (int fd : {input_pair[0], input_pair[1], output_pipe[0], output_pipe[1], error_pipe[0], error_pipe[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        return nullptr;
    }
    // Exec drops these six, while the dup2 copies on 0 to 2 lack the flag and stay. A child that
    // kept the parent's end of its own input would never see that input end.
    for (int fd : {input_pair[0], input_pair[1], output_pipe[0], output_pipe[1], error_pipe[0], error_pipe[1]}) {
        set_cloexec(fd);
    }
#ifdef SO_NOSIGPIPE
    const int on = 1;
    ::setsockopt(input_pair[0], SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
#ifdef ORDIVANE_WORKER_TIME_LIMIT_ONLY
    const std::uint64_t memory_limit = 0;
#else
    const std::uint64_t memory_limit = launch.memory_limit_bytes;
#endif

    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::strerror(errno);
        for (int fd : {input_pair[0], input_pair[1], output_pipe[0], output_pipe[1], error_pipe[0], error_pipe[1]}) {
            ::close(fd);
        }
        return nullptr;
    }
    if (pid == 0) {
        // A signal mask and ignored signals survive exec, so the new program would otherwise
        // inherit whatever the calling thread had blocked.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        // Its own process group: a Ctrl+C at the terminal reaches the parent, which ends the
        // child itself, rather than killing the child in the middle of a file.
        ::setpgid(0, 0);
        ::dup2(input_pair[1], STDIN_FILENO);
        ::dup2(output_pipe[1], STDOUT_FILENO);
        ::dup2(error_pipe[1], STDERR_FILENO);
#ifdef __linux__
        ::close_range(3, ~0U, 0); // descriptors other threads opened without close-on-exec
#endif
        if (memory_limit > 0) {
            // Soft and hard limit are equal, so an unprivileged program cannot raise its own limit
            // again.
            const rlimit limit{static_cast<rlim_t>(memory_limit), static_cast<rlim_t>(memory_limit)};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. The parent has its object by then, so the failure shows
        // as this text on the error stream and exit status 127. _exit skips the exit handlers and
        // stdio buffers copied from the parent.
        static const char message[] = "cannot run the worker program\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(127);
    }
    ::close(input_pair[1]);
    ::close(output_pipe[1]);
    ::close(error_pipe[1]);
    auto state = std::make_unique<State>();
    state->pid = pid;
    state->input = input_pair[0];
    state->output = output_pipe[0];
    state->errors = error_pipe[0];
    // Write needs EAGAIN to reach its deadline check and drain needs it to stop. The child's ends
    // are separate open descriptions and stay blocking.
    set_nonblocking(state->input);
    set_nonblocking(state->output);
    set_nonblocking(state->errors);
    return std::unique_ptr<WorkerProcess>(new WorkerProcess(std::move(state)));
}

WorkerProcess::WorkerProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}

// The kill comes first so that the blocking wait is short. It also releases the mutex before the
// block below takes it, as the mutex is not recursive.
WorkerProcess::~WorkerProcess() {
    kill();
    {
        const std::lock_guard lock(state_->mutex);
        if (!state_->reaped) {
            while (::waitpid(state_->pid, &state_->status, 0) < 0 && errno == EINTR) {
            }
            state_->reaped = true;
        }
    }
    close_fd(state_->input);
    close_fd(state_->output);
    close_fd(state_->errors);
}

// A send may take only part: if 4096 of 10000 bytes go, the next one starts at 4096 with 5904
// left. After false, part of the data may already have reached the child. Empty data succeeds
// without a send.
bool WorkerProcess::write(const std::string& data, std::chrono::steady_clock::time_point deadline) {
    const std::lock_guard lock(state_->write_mutex);
#ifdef MSG_NOSIGNAL
    constexpr int flags = MSG_NOSIGNAL;
#else
    constexpr int flags = 0;
#endif
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t done = ::send(state_->input, data.data() + sent, data.size() - sent, flags);
        if (done > 0) {
            sent += static_cast<std::size_t>(done);
            continue;
        }
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd entry{state_->input, POLLOUT, 0};
            const int wait = remaining_ms(deadline);
            if (wait == 0 || ::poll(&entry, 1, wait) <= 0 || (entry.revents & (POLLERR | POLLHUP)) != 0) {
                return false;
            }
            continue;
        }
        return false;
    }
    return true;
}

WorkerProcess::Wait WorkerProcess::read(std::chrono::steady_clock::time_point deadline, std::string& out,
                                        std::string& err) {
    for (;;) {
        pollfd entries[2] = {{state_->output, POLLIN, 0}, {state_->errors, POLLIN, 0}};
        // A finished error stream is left out, since its hangup would make every poll return at
        // once.
        const nfds_t count = state_->errors >= 0 ? 2 : 1;
        const int ready = ::poll(entries, count, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return Wait::timed_out;
        }
        bool got = false;
        // Any event counts, not just POLLIN: a hangup may come alone, and drain then finds the end
        // of file.
        if (count == 2 && entries[1].revents != 0) {
            const std::size_t before = err.size();
            if (!drain(state_->errors, err)) {
                close_fd(state_->errors); // the child closed it; output may still come
            }
            got = err.size() > before;
        }
        if (entries[0].revents != 0) {
            const std::size_t before = out.size();
            const bool open = drain(state_->output, out);
            // Bytes are reported before the close. If both arrive together, the next call finds
            // the end of file and returns closed.
            if (out.size() > before) {
                return Wait::readable;
            }
            if (!open) {
                if (state_->errors >= 0) {
                    drain(state_->errors, err); // its last words
                }
                return Wait::closed;
            }
        }
        if (got) {
            return Wait::readable;
        }
        // Poll itself failed, so no events were filled in; returning here keeps the loop from
        // spinning.
        if (ready < 0) {
            return Wait::closed;
        }
    }
}

void WorkerProcess::kill() {
    const std::lock_guard lock(state_->mutex);
    if (!state_->reaped && state_->pid > 0) {
        ::kill(state_->pid, SIGKILL);
    }
}

WorkerProcess::End WorkerProcess::end() {
    const std::lock_guard lock(state_->mutex);
    if (!state_->reaped) {
        // It closed its output, so it is ending; one that lingers past a second is ended here.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const pid_t done = ::waitpid(state_->pid, &state_->status, WNOHANG);
            // Zero means the child still runs. An error other than an interruption also stops the
            // loop, as waiting longer would not help.
            if (done == state_->pid || (done < 0 && errno != EINTR)) {
                state_->reaped = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!state_->reaped) {
            ::kill(state_->pid, SIGKILL);
            while (::waitpid(state_->pid, &state_->status, 0) < 0 && errno == EINTR) {
            }
            state_->reaped = true;
        }
    }
    return describe(state_->status);
}

} // namespace ordivane::platform
