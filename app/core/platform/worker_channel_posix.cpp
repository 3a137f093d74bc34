// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/platform/worker_channel.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ordivane::platform {

// Connects the worker to its pipes on POSIX and keeps its memory in check. claim_worker_output()
// moves the answer pipe to a new descriptor, which the caller then passes to
// write_worker_output(); it has to run before anything prints to standard output. The allocator
// calls act only under glibc, and resident memory is read only on Linux.
void limit_worker_allocator() {
#if defined(__GLIBC__)
    ::mallopt(M_ARENA_MAX, 2);
#endif
}

int claim_worker_output() {
    // Duplicated before dup2 replaces descriptor 1, or the pipe would be lost. The minimum of 3
    // stays clear of the standard descriptors, and close-on-exec keeps the pipe out of programs
    // started later.
    const int channel = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    return channel;
}

std::size_t read_worker_input(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // May be fewer bytes than asked for, so a caller needing a whole frame has to loop.
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

bool write_worker_output(int channel, const char* data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t done = ::write(channel, data + written, size - written);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        // A write may be partial: if 65536 of 100000 bytes go out, the next round sends the
        // remaining 34464.
        written += static_cast<std::size_t>(done);
    }
    return true;
}

void trim_worker_memory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

std::uint64_t worker_resident_bytes() {
#if defined(__linux__) && !defined(ORDIVANE_GENERIC_PLATFORM)
    // The second figure of statm counts resident pages; one short read of a proc file, cheap
    // enough to sample many times a second.
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (statm == nullptr) {
        return 0;
    }
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const int read = std::fscanf(statm, "%llu %llu", &size, &resident);
    std::fclose(statm);
    static const long page = ::sysconf(_SC_PAGESIZE);
    // For example, 2560 resident pages of 4096 bytes give 10485760.
    return read == 2 && page > 0 ? resident * static_cast<std::uint64_t>(page) : 0;
#else
    return 0;
#endif
}

} // namespace ordivane::platform
