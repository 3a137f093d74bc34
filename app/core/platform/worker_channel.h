// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The analysis worker's end of its pipes: requests arrive on standard input, answers leave on
// what was standard output. Standard output itself is pointed at standard error, so whatever a
// library prints there reaches the application as noise to log, never inside a frame.

#include <cstddef>
#include <cstdint>

namespace ordivane::platform {

// Keeps the worker's address space within its limit: glibc reserves an allocation arena of up
// to 64 MiB for each thread that allocates at the same time as another, and image scaling runs on
// a thread per core, so under a memory limit the reservations alone can exhaust it; a thread that
// then cannot start leaves the scaling that waits for it hanging. Call first thing in main.
void limit_worker_allocator();

// Takes standard output for the answers (in binary mode) and answers its descriptor.
int claim_worker_output();

// Reads up to `size` bytes of standard input; 0 at its end or on an error.
std::size_t read_worker_input(char* buffer, std::size_t size);

// Writes all of `data`; false once the application has gone.
bool write_worker_output(int channel, const char* data, std::size_t size);

// The worker's resident memory now, in bytes; 0 where the platform does not tell, and then the
// worker holds no resident bound of its own.
std::uint64_t worker_resident_bytes();

// Hands memory the worker's allocator keeps after freeing back to the system.
void trim_worker_memory();

} // namespace ordivane::platform
