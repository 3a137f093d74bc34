// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/watcher/file_identity.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#else
#include <filesystem>
#include <system_error>
#endif

namespace ordivane {

// Captures one state of a path through stat() on Unix and std::filesystem elsewhere, returning
// nothing as soon as a query fails. Without device and inode numbers, equality rests on size, time
// and the regular-file flag.
std::optional<FileIdentity> file_identity(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
#ifdef Q_OS_DARWIN
    const timespec& modified = st.st_mtimespec;
#else
    const timespec& modified = st.st_mtim;
#endif
    // Widening the seconds before multiplying keeps a 32-bit time_t from overflowing; 2 s and 5 ns
    // give 2000000005.
    return FileIdentity{static_cast<std::int64_t>(st.st_size),
                        static_cast<std::int64_t>(modified.tv_sec) * 1000000000 + modified.tv_nsec,
                        static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        S_ISREG(st.st_mode)};
#else
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path native(path.toStdU16String());
    const fs::file_status status = fs::status(native, error);
    if (error || !fs::exists(status)) {
        return std::nullopt;
    }
    const bool regular = fs::is_regular_file(status);
    // file_size() may report an error for a folder, which would make an existing path look absent.
    const auto size = regular ? fs::file_size(native, error) : 0;
    if (error) {
        return std::nullopt;
    }
    const auto modified = fs::last_write_time(native, error);
    if (error) {
        return std::nullopt;
    }
    // The count uses the file clock's own ticks and epoch, so it suits comparison, not calendar
    // dates.
    return FileIdentity{static_cast<std::int64_t>(size), static_cast<std::int64_t>(modified.time_since_epoch().count()),
                        0, 0, regular};
#endif
}

} // namespace ordivane
