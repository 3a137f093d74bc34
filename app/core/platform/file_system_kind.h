// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Whether a folder lies on a file system whose changes the kernel's notifier may never see:
// a network share (NFS, SMB/CIFS, ...) changed from another machine, or a user-space (FUSE)
// mount. Such a folder is watched by listing it again at every scan interval.

#include <QString>

#include <cstdint>
#include <optional>

namespace ordivane::platform {

// The kind of such a file system ("NFS", "SMB", "FUSE", ...) for `folder`; absent for a local
// one, and when the folder cannot be asked.
std::optional<QString> unwatchable_file_system(const QString& folder);

// The same from the system's answers: a statfs magic number (Linux), or a type name as mount
// tables give it ("nfs4", "cifs", "fuse.sshfs").
std::optional<QString> unwatchable_file_system_magic(std::uint64_t magic);
std::optional<QString> unwatchable_file_system_named(const QString& type_name);

namespace generic {
std::optional<QString> unwatchable_file_system(const QString& folder);
} // namespace generic

} // namespace ordivane::platform
