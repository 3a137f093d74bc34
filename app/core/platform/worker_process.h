// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A helper program run as a child process with its standard input, output and error on pipes,
// held to an address-space limit where the platform has one and killable at once from any
// thread. The parent owns every decision about the child: what it is sent, how long it may
// take, how much it may say; this layer only starts, talks to, kills and reaps it.
//
// Memory is limited by RLIMIT_AS on Linux and macOS and by a Job Object on Windows. The generic
// form has no memory limit: memory_limit_supported() says so and only the caller's time limit
// holds there.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ordivane::platform {

struct WorkerLaunch {
    std::string program;                  // UTF-8 path of the executable
    std::vector<std::string> arguments;   // after the program's own name
    std::vector<std::string> environment; // the whole environment, as NAME=VALUE
    std::uint64_t memory_limit_bytes = 0; // 0: none
};

class WorkerProcess {
public:
    enum class Wait { readable, closed, timed_out };

    // Starts the program; nullptr and `error` filled when it cannot be started.
    static std::unique_ptr<WorkerProcess> start(const WorkerLaunch& launch, std::string& error);
    // Whether the memory limit of WorkerLaunch takes effect on this platform.
    static bool memory_limit_supported();

    // Kills the child if it still runs and reaps it.
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // Writes all of `data` to the child's standard input; false when the child has gone or
    // does not take it before `deadline`. Safe from any thread (writes do not interleave).
    bool write(const std::string& data, std::chrono::steady_clock::time_point deadline);

    // Waits until the child's standard output or error has bytes (appended to `out` and
    // `err`), the child has closed its standard output, or `deadline` passes.
    Wait read(std::chrono::steady_clock::time_point deadline, std::string& out, std::string& err);

    // Ends the child at once (SIGKILL, TerminateJobObject). Safe from any thread, any number of
    // times, also after it ended on its own.
    void kill();

    struct End {
        bool exited = false; // by itself, with `code`; else killed (by a signal, by the job)
        int code = 0;
        std::string text; // "exit status 3", "signal 6"
    };
    // How the child ended, reaping it; waits for it to end (a second at most, then kills it).
    End end();

    struct State;

private:
    explicit WorkerProcess(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace ordivane::platform
