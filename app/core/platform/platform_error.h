// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Errors of the platform layer travel as std::error_code: the system's own codes (errno values
// on POSIX, GetLastError values on Windows, both comparable with std::errc), and the few
// outcomes of our own below.

#include <system_error>

namespace ordivane::platform {

enum class MoveFailure {
    // The source was altered, replaced or grown while its copy was made.
    changed_while_moving = 1,
    // Another program had the source open for writing, or opened it during the copy.
    writer_present,
    // The source was gone when the move went to take it: another process took it first.
    source_taken,
};

const std::error_category& move_category() noexcept;

std::error_code make_error_code(MoveFailure failure) noexcept;

// The calling thread's last system error (errno, or GetLastError on Windows).
std::error_code last_system_error() noexcept;

} // namespace ordivane::platform

template <> struct std::is_error_code_enum<ordivane::platform::MoveFailure> : std::true_type {};
