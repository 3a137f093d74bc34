// SPDX-License-Identifier: LicenseRef-Proprietary
// The file system's type name through QStorageInfo, which every platform answers; and the two
// tables that name the kinds.
#include "app/core/platform/file_system_kind.h"

#include <QStorageInfo>

#include <array>
#include <utility>

namespace ordivane::platform {

// Only an exact match counts. A number not in the table gives no kind, so its file system is
// treated like a local one.
std::optional<QString> unwatchable_file_system_magic(std::uint64_t magic) {
    // From the kernel's magic.h and the file systems' own headers.
    static constexpr std::array<std::pair<std::uint64_t, const char*>, 12> kinds{{
        {0x6969, "NFS"},
        {0x517B, "SMB"},
        {0xFF534D42, "SMB"}, // CIFS
        {0xFE534D42, "SMB"}, // SMB2
        {0x65735546, "FUSE"},
        {0x01021997, "9P"},
        {0x00C36400, "Ceph"},
        {0x5346414F, "AFS"},
        {0x6B414653, "AFS"},
        {0x73757245, "Coda"},
        {0x564C, "NCP"},
        {0x47504653, "GPFS"},
    }};
    for (const auto& [number, name] : kinds) {
        if (number == magic) {
            return QString::fromLatin1(name);
        }
    }
    return std::nullopt;
}

// Case is ignored. NFS, SMB and FUSE match by prefix because their type names carry versions or
// subtypes: "nfs4" gives NFS, "smb3" gives SMB and "fuse.sshfs" gives FUSE.
std::optional<QString> unwatchable_file_system_named(const QString& type_name) {
    const QString type = type_name.toLower();
    if (type.startsWith(QLatin1String("nfs"))) {
        return QStringLiteral("NFS");
    }
    if (type == QLatin1String("cifs") || type.startsWith(QLatin1String("smb"))) {
        return QStringLiteral("SMB");
    }
    if (type.startsWith(QLatin1String("fuse"))) {
        return QStringLiteral("FUSE");
    }
    // These names must match in full, so "ceph" is found but "cephfs" is not. A type that gets
    // past this loop yields no kind.
    for (const auto& [name, kind] :
         {std::pair{"9p", "9P"}, std::pair{"ceph", "Ceph"}, std::pair{"afs", "AFS"}, std::pair{"coda", "Coda"},
          std::pair{"ncpfs", "NCP"}, std::pair{"webdav", "WebDAV"}, std::pair{"davfs", "WebDAV"}}) {
        if (type == QLatin1String(name)) {
            return QString::fromLatin1(kind);
        }
    }
    return std::nullopt;
}

namespace generic {

std::optional<QString> unwatchable_file_system(const QString& folder) {
    const QStorageInfo storage(folder);
    // A folder that does not exist has no valid storage, and the caller gets the same empty answer
    // as for a local file system.
    if (!storage.isValid()) {
        return std::nullopt;
    }
    return unwatchable_file_system_named(QString::fromLatin1(storage.fileSystemType()));
}

} // namespace generic

#ifdef ORDIVANE_SELECT_GENERIC
// Defined only when the generic set is selected; otherwise the platform's own file supplies this
// name, on Linux by looking up the statfs number.
std::optional<QString> unwatchable_file_system(const QString& folder) {
    return generic::unwatchable_file_system(folder);
}
#endif

} // namespace ordivane::platform
