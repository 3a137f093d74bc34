// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What tells one state of a file from another: its size, its modification time and, where the
// platform has one, the number of the file behind the name (a file renamed over it, or put in
// its place with the same size and time, is a different one).

#include <QString>

#include <cstdint>
#include <optional>

namespace ordivane {

struct FileIdentity {
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    std::uint64_t device = 0; // 0 where the platform gives none
    std::uint64_t inode = 0;  // 0 where the platform gives none
    bool is_regular = false;
    bool operator==(const FileIdentity&) const = default;
};

// Follows links, as the organizer does. Absent when nothing is there or it cannot be read.
std::optional<FileIdentity> file_identity(const QString& path);

} // namespace ordivane
