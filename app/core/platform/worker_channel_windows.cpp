// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/platform/worker_channel.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <windows.h>

// The kernel32 form of the process counters, so no extra import library is needed.
#define PSAPI_VERSION 2
#include <psapi.h>

namespace ordivane::platform {

// The Windows heap reserves nothing per thread that a Job Object limit would count against.
void limit_worker_allocator() {}

int claim_worker_output() {
    _setmode(0, _O_BINARY);
    const int channel = _dup(1);
    _setmode(channel, _O_BINARY);
    _dup2(2, 1);
    return channel;
}

std::size_t read_worker_input(char* buffer, std::size_t size) {
    const int got = _read(0, buffer, static_cast<unsigned int>(size > 65536 ? 65536 : size));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool write_worker_output(int channel, const char* data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const std::size_t chunk = size - written > 65536 ? 65536 : size - written;
        const int done = _write(channel, data + written, static_cast<unsigned int>(chunk));
        if (done <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(done);
    }
    return true;
}

// The Windows heap gives large freed blocks back by itself.
void trim_worker_memory() {}

std::uint64_t worker_resident_bytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return 0;
    }
    return counters.WorkingSetSize;
}

} // namespace ordivane::platform
