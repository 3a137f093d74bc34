// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// When a file came into being on its file system, where the file system records it. Many do
// not (older ext4 mounts, most network shares), so the answer may be absent.

#include <QString>

#include <cstdint>
#include <optional>

namespace ordivane::platform {

// Nanoseconds since the Unix epoch, without following a final symbolic link; absent when the
// file is gone or its file system keeps no birth time.
std::optional<std::int64_t> birth_time_ns(const QString& path);

namespace generic {
std::optional<std::int64_t> birth_time_ns(const QString& path);
} // namespace generic

} // namespace ordivane::platform
