// SPDX-License-Identifier: LicenseRef-Proprietary
// Metadata on Linux and macOS: stat for identity and times to the nanosecond, futimens, the
// extended attribute calls (their signatures differ between the two), fsync.
#include "app/core/platform/file_metadata.h"

#include "app/core/platform/native_path.h"
#include "app/core/platform/platform_error.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace ordivane::platform {

namespace {

// The field has another name on macOS; this function and accessed_of keep that difference out of
// the rest of the code.
struct timespec modified_of(const struct stat& st) {
#ifdef Q_OS_MACOS
    return st.st_mtimespec;
#else
    return st.st_mtim;
#endif
}

struct timespec accessed_of(const struct stat& st) {
#ifdef Q_OS_MACOS
    return st.st_atimespec;
#else
    return st.st_atim;
#endif
}

// The cast comes before the multiplication so that it is done in 64 bits. Before 1970 the seconds
// are negative and the nanoseconds still count forward: -2 s and 500000000 ns give -1500000000.
std::int64_t ns_of(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

struct timespec timespec_of(std::int64_t ns) {
    struct timespec time {};
    time.tv_sec = static_cast<time_t>(ns / 1000000000);
    time.tv_nsec = static_cast<long>(ns % 1000000000);
    // C++ division rounds toward zero, so a negative time leaves a negative remainder, which
    // futimens rejects. -1500000000 splits into -1 s and -500000000 ns, and is corrected here to
    // -2 s and 500000000 ns.
    if (time.tv_nsec < 0) {
        time.tv_nsec += 1000000000;
        time.tv_sec -= 1;
    }
    return time;
}

// With a size of 0 the call writes nothing and returns the number of bytes needed; read_attributes
// relies on that to size its buffer.
ssize_t list_attributes(const char* path, char* names, size_t size) {
#ifdef Q_OS_MACOS
    return ::listxattr(path, names, size, XATTR_NOFOLLOW);
#else
    return ::llistxattr(path, names, size);
#endif
}

// Size 0 asks for the length, as in list_attributes. The additional 0 on macOS is the offset into
// the value.
ssize_t get_attribute(const char* path, const char* name, void* value, size_t size) {
#ifdef Q_OS_MACOS
    return ::getxattr(path, name, value, size, 0, XATTR_NOFOLLOW);
#else
    return ::lgetxattr(path, name, value, size);
#endif
}

// Flags of 0 create the attribute or replace one that is already there.
int set_attribute(int fd, const char* name, const void* value, size_t size) {
#ifdef Q_OS_MACOS
    return ::fsetxattr(fd, name, value, size, 0, 0);
#else
    return ::fsetxattr(fd, name, value, size, 0);
#endif
}

// The attributes of `path`; a file system without them gives none. Sizes can change between the
// calls, so each call is retried on ERANGE.
std::error_code read_attributes(const char* path, std::vector<std::pair<std::string, std::string>>& out) {
    std::vector<char> names;
    for (;;) {
        const ssize_t needed = list_attributes(path, nullptr, 0);
        if (needed < 0) {
            // The two codes are the same number on Linux but differ on macOS, so both are tested.
            return errno == ENOTSUP || errno == EOPNOTSUPP ? std::error_code{} : last_system_error();
        }
        if (needed == 0) {
            return {};
        }
        names.resize(static_cast<size_t>(needed));
        const ssize_t got = list_attributes(path, names.data(), names.size());
        if (got >= 0) {
            // The list may have shrunk since it was measured. Without the trim, the zero bytes
            // left at the end would be read as empty names.
            names.resize(static_cast<size_t>(got));
            break;
        }
        if (errno != ERANGE) {
            return last_system_error();
        }
    }
    // The names lie back to back, each ended by a zero byte. For "user.a" and "user.bc", `at` goes
    // from 0 to 7 to 15, the end of the list.
    for (size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        std::string value;
        for (;;) {
            const ssize_t needed = get_attribute(path, name.c_str(), nullptr, 0);
            if (needed < 0) {
                break; // gone since the listing, or not ours to read
            }
            value.resize(static_cast<size_t>(needed));
            const ssize_t got = get_attribute(path, name.c_str(), value.data(), value.size());
            if (got >= 0) {
                // Cuts the value to what was really read, in case it became shorter between the
                // two calls.
                value.resize(static_cast<size_t>(got));
                out.emplace_back(name, value);
                break;
            }
            // Only a value that outgrew the buffer is measured again. Any other failure drops this
            // one attribute, and the loop goes on with the next name.
            if (errno != ERANGE) {
                break;
            }
        }
    }
    return {};
}

} // namespace

// lstat describes a link itself, not its target. Any failure, not just a missing file, gives the
// default stamp.
FileStamp stamp_of(const QString& path) {
    struct stat st {};
    if (::lstat(native_path(path).c_str(), &st) != 0) {
        return {};
    }
    // The values are matched to FileStamp's fields by position, so a change in the order of its
    // declaration must be made here too. Device and inode number together identify the file.
    return {true,
            true,
            static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            ns_of(modified_of(st))};
}

// stat follows links, unlike the lstat in stamp_of. If reading the attributes fails, permissions
// and times are already filled in although an error is returned.
std::error_code read_metadata(const QString& path, FileMetadata& metadata) {
    const auto native = native_path(path);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) {
        return last_system_error();
    }
    // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
    // type: 0100644 becomes 0644.
    metadata.permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
    metadata.accessed_ns = ns_of(accessed_of(st));
    metadata.modified_ns = ns_of(modified_of(st));
    metadata.extended_attributes.clear();
    return read_attributes(native.c_str(), metadata.extended_attributes);
}

// Works on the open descriptor, so a rename of the file meanwhile does not matter. The flush comes
// first because a later write would move the modification time and can clear the set-ID bits; the
// times come last. An error leaves the earlier steps applied.
std::error_code apply_metadata(const FileMetadata& metadata, QFile& target) {
    if (!target.flush()) {
        return std::make_error_code(std::errc::io_error);
    }
    const int fd = target.handle();
    if (::fchmod(fd, static_cast<mode_t>(metadata.permissions)) != 0) {
        return last_system_error();
    }
    for (const auto& [name, value] : metadata.extended_attributes) {
        if (set_attribute(fd, name.c_str(), value.data(), value.size()) != 0) {
            // errno is saved at once, before another call can overwrite it.
            const int code = errno;
            // Running out of room is a failed copy; a file system or namespace that does not
            // take the attribute is what "where the target supports them" allows.
            if (code == ENOSPC || code == EDQUOT || code == EIO) {
                return {code, std::generic_category()};
            }
        }
    }
    // futimens takes the access time first and the modification time second.
    const struct timespec times[2] = {timespec_of(metadata.accessed_ns), timespec_of(metadata.modified_ns)};
    if (::futimens(fd, times) != 0) {
        return last_system_error();
    }
    return {};
}

std::int64_t access_time_resolution_ns() {
    return 1;
}

std::error_code sync_to_disk(QFile& file) {
    // fsync covers only what the kernel already has, so Qt's buffer must be handed over first.
    if (!file.flush()) {
        return std::make_error_code(std::errc::io_error);
    }
#ifdef Q_OS_MACOS
    // fsync on macOS stops at the drive's cache; F_FULLFSYNC goes to the medium.
    if (::fcntl(file.handle(), F_FULLFSYNC) == 0) {
        return {};
    }
#endif
    // On macOS this is also the fallback when the file system refuses F_FULLFSYNC.
    return ::fsync(file.handle()) == 0 ? std::error_code{} : last_system_error();
}

// A new or renamed entry lasts through a crash only once its folder is synced too. This is best
// effort: a folder that cannot be opened or synced is passed over and the caller is not told.
void sync_folder(const QString& folder) {
    const int fd = ::open(native_path(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// On POSIX, removal depends on the rights to the folder, not on the file's own mode, so a
// read-only file needs no preparation.
std::error_code remove_file(const QString& path) {
    return generic::remove_file(path);
}

} // namespace ordivane::platform
