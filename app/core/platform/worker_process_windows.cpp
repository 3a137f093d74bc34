// SPDX-License-Identifier: LicenseRef-Proprietary
// The child process on Windows: CreateProcessW with anonymous pipes, placed in a Job Object whose
// per-process memory limit stands in for RLIMIT_AS and which ends the child with the job.
#include "app/core/platform/worker_process.h"

#include <windows.h>

#include <mutex>
#include <thread>

namespace ordivane::platform {

// Runs a child inside a Job Object and talks to it over three anonymous pipes. Start creates the
// pipes, then the job with its limits, then the suspended process, which joins the job before it
// is resumed. Reading peeks at both output pipes in turn until bytes, a close or the deadline turn
// up. Killing ends the whole job and sets a flag under the mutex, and the end report uses that
// flag to tell a killed child from one that exited. The process and job handles stay open until
// destruction because waiting, killing and reading the exit code need them.
struct WorkerProcess::State {
    HANDLE process = nullptr;
    HANDLE job = nullptr;
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE errors = nullptr;
    bool ended = false;
    std::mutex mutex;
    std::mutex write_mutex;
};

namespace {

// The first call measures and the second fills. The length is passed explicitly, so no terminator
// is counted: the two UTF-8 bytes of "é" become one wide character. Empty text returns early
// because the conversion fails on a length of zero.
std::wstring wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// One argument quoted the way CommandLineToArgvW reads it back.
void append_quoted(std::wstring& line, const std::wstring& argument) {
    // The quotes are written even when not needed, so an empty argument or one with spaces still
    // arrives as one argument.
    line += L'"';
    // Backslashes are held back because their meaning depends on what follows them.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // One backslash before a quote is written as three: the first two read back as one
            // backslash, the third makes the quote literal.
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            // Before any other character backslashes are literal, so C:\dir goes through
            // unchanged.
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// The null left behind makes a repeated close harmless and tells read that the error stream is
// finished.
void close_handle(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
    handle = nullptr;
}

// Appends what the pipe holds now; false once it is broken (the child closed it).
bool drain(HANDLE pipe, std::string& into) {
    for (;;) {
        DWORD available = 0;
        // Peeking first matters because ReadFile on an empty pipe would block, and read could then
        // not keep its deadline.
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
            return false;
        }
        if (available == 0) {
            return true;
        }
        char buffer[65536];
        DWORD got = 0;
        // Asking for no more than is there keeps ReadFile from waiting. With 70000 bytes
        // available, the first pass reads 65536 and the next one 4464.
        const DWORD want = available < sizeof buffer ? available : static_cast<DWORD>(sizeof buffer);
        if (!ReadFile(pipe, buffer, want, &got, nullptr)) {
            return false;
        }
        into.append(buffer, got);
    }
}

} // namespace

bool WorkerProcess::memory_limit_supported() {
    return true;
}

std::unique_ptr<WorkerProcess> WorkerProcess::start(const WorkerLaunch& launch, std::string& error) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE child_in = nullptr;
    HANDLE child_out = nullptr;
    HANDLE child_err = nullptr;
    auto state = std::make_unique<State>();
    // The chain stops at the first failure; handles not created are still null, and close_handle
    // skips them.
    if (!CreatePipe(&child_in, &state->input, &inherit, 0) || !CreatePipe(&state->output, &child_out, &inherit, 0) ||
        !CreatePipe(&state->errors, &child_err, &inherit, 0)) {
        error = "cannot create the pipes (error " + std::to_string(GetLastError()) + ")";
        close_handle(child_in);
        close_handle(child_out);
        close_handle(child_err);
        return nullptr;
    }
    // CreatePipe made both ends inheritable. A copy of the input's write end in some other process
    // would keep the child from seeing its input end.
    SetHandleInformation(state->input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(state->output, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(state->errors, HANDLE_FLAG_INHERIT, 0);

    std::wstring command_line;
    append_quoted(command_line, wide(launch.program));
    for (const std::string& argument : launch.arguments) {
        command_line += L' ';
        append_quoted(command_line, wide(argument));
    }
    // Each entry ends in a NUL and one more NUL ends the block: A=1 and B=2 become A=1\0B=2\0\0.
    // It is wide text, hence CREATE_UNICODE_ENVIRONMENT below.
    std::wstring environment;
    for (const std::string& entry : launch.environment) {
        environment += wide(entry);
        environment += L'\0';
    }
    environment += L'\0';

    state->job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // The system ends the child when the last job handle closes, so it does not outlive a parent
    // that crashes.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (launch.memory_limit_bytes > 0) {
        // ProcessMemoryLimit is ignored unless this flag is set, so a limit of 0 leaves the child
        // unlimited.
        limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        limits.ProcessMemoryLimit = static_cast<SIZE_T>(launch.memory_limit_bytes);
    }
    if (state->job == nullptr ||
        !SetInformationJobObject(state->job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        error = "cannot set up the job object (error " + std::to_string(GetLastError()) + ")";
        close_handle(child_in);
        close_handle(child_out);
        close_handle(child_err);
        return nullptr;
    }

    // Only the three pipe ends are inherited, not every inheritable handle the process holds.
    HANDLE inherited[3] = {child_in, child_out, child_err};
    // The first call is expected to fail and only reports the size needed; the second sets up the
    // list in the buffer.
    SIZE_T attribute_size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attribute_size);
    std::string attribute_buffer(attribute_size, '\0');
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_buffer.data());
    InitializeProcThreadAttributeList(attributes, 1, 0, &attribute_size);
    // The list keeps a pointer to `inherited`, so the array has to live until the list is deleted.
    UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                              nullptr);

    STARTUPINFOEXW startup{};
    // The size is that of the extended structure, which goes with EXTENDED_STARTUPINFO_PRESENT.
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = child_in;
    startup.StartupInfo.hStdOutput = child_out;
    startup.StartupInfo.hStdError = child_err;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION info{};
    const std::wstring program = wide(launch.program);
    // CreateProcessW may write into the command line, so it gets a mutable buffer. The program
    // path is passed on its own and is not parsed out of that line.
    const BOOL started =
        CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                       environment.data(), nullptr, &startup.StartupInfo, &info);
    DeleteProcThreadAttributeList(attributes);
    // The parent's copies have to go: while it held a write end, the pipe would never break and
    // read would never return closed.
    close_handle(child_in);
    close_handle(child_out);
    close_handle(child_err);
    if (!started) {
        error = "cannot start " + launch.program + " (error " + std::to_string(GetLastError()) + ")";
        close_handle(state->job);
        return nullptr;
    }
    // In the job before its first instruction, so no allocation escapes the limit.
    AssignProcessToJobObject(state->job, info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    state->process = info.hProcess;
    return std::unique_ptr<WorkerProcess>(new WorkerProcess(std::move(state)));
}

WorkerProcess::WorkerProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}

WorkerProcess::~WorkerProcess() {
    kill();
    // TerminateJobObject does not wait for the process to be gone. If the child ended earlier, the
    // handle is already signalled and this returns at once.
    WaitForSingleObject(state_->process, INFINITE);
    close_handle(state_->input);
    close_handle(state_->output);
    close_handle(state_->errors);
    close_handle(state_->process);
    close_handle(state_->job);
}

bool WorkerProcess::write(const std::string& data, std::chrono::steady_clock::time_point) {
    // Requests are a few hundred bytes and the child always reads its input, so the pipe's
    // buffer takes them without waiting.
    const std::lock_guard lock(state_->write_mutex);
    std::size_t sent = 0;
    // WriteFile may take less than asked, so the loop goes on from `sent`. After false, part of
    // the data may already be in the pipe.
    while (sent < data.size()) {
        DWORD done = 0;
        if (!WriteFile(state_->input, data.data() + sent, static_cast<DWORD>(data.size() - sent), &done, nullptr)) {
            return false;
        }
        sent += done;
    }
    return true;
}

WorkerProcess::Wait WorkerProcess::read(std::chrono::steady_clock::time_point deadline, std::string& out,
                                        std::string& err) {
    // Anonymous pipes have no overlapped reads: look at both every few milliseconds.
    for (;;) {
        // The caller's strings may already hold text, so growth in this pass is what counts as
        // news.
        const std::size_t before_out = out.size();
        const std::size_t before_err = err.size();
        const bool open = drain(state_->output, out);
        if (state_->errors != nullptr && !drain(state_->errors, err)) {
            close_handle(state_->errors);
        }
        // Bytes come before the close: last words are returned as readable, and the next call
        // meets the broken pipe and returns closed.
        if (out.size() > before_out || err.size() > before_err) {
            return Wait::readable;
        }
        if (!open) {
            return Wait::closed;
        }
        // Checked after a look at the pipes, so even a deadline already past collects what is
        // waiting.
        if (std::chrono::steady_clock::now() >= deadline) {
            return Wait::timed_out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void WorkerProcess::kill() {
    const std::lock_guard lock(state_->mutex);
    if (!state_->ended) {
        // The 1 becomes the exit code of the processes ended this way, so the flag, not the code,
        // marks a kill.
        TerminateJobObject(state_->job, 1);
        state_->ended = true;
    }
}

WorkerProcess::End WorkerProcess::end() {
    // A child that has closed its output gets a second to finish; the kill after that sets
    // `ended`, so the result says it was killed.
    if (WaitForSingleObject(state_->process, 1000) != WAIT_OBJECT_0) {
        kill();
        WaitForSingleObject(state_->process, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(state_->process, &code);
    bool killed = false;
    {
        const std::lock_guard lock(state_->mutex);
        // Read before it is set, so the value tells whether a kill came first. Setting it then
        // makes later kills do nothing.
        killed = state_->ended;
        state_->ended = true;
    }
    // The text takes 12 characters, 8 hex digits and a NUL, 21 in all. Hex keeps exception codes
    // readable: 0xC0000005 would be -1073741819 as an int.
    char text[32];
    wsprintfA(text, "exit code 0x%08lX", static_cast<unsigned long>(code));
    return {!killed, static_cast<int>(code), text};
}

} // namespace ordivane::platform
