// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Reading a whole file once, front to back, as the fingerprint needs it. Where the system takes
// a read-ahead hint (posix_fadvise on Linux) the reading is announced as sequential.

#include <QString>

#include <cstddef>
#include <functional>
#include <system_error>

namespace ordivane::platform {

using BlockConsumer = std::function<void(const unsigned char* data, std::size_t size)>;

// Hands the file's bytes to `consume` in blocks of at most `block_size` bytes. Returns the
// system's reason when the file cannot be opened or read (a folder gives is_a_directory).
// Whatever `consume` throws passes through.
std::error_code read_sequentially(const QString& path, std::size_t block_size, const BlockConsumer& consume);

namespace generic {
std::error_code read_sequentially(const QString& path, std::size_t block_size, const BlockConsumer& consume);
}

} // namespace ordivane::platform
