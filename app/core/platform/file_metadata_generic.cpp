// SPDX-License-Identifier: LicenseRef-Proprietary
// Metadata over std::filesystem and QFile: size, modification time and permissions exactly, the
// access time to the millisecond, no extended attributes and no file identity.
#include "app/core/platform/file_metadata.h"

#include "app/core/platform/native_path.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <filesystem>

namespace ordivane::platform {

namespace generic {

namespace {

namespace fs = std::filesystem;

// file_time_type counts from an epoch the standard library chooses, so the value passes through
// system time, which counts from 1970, before it becomes nanoseconds. A time before 1970 comes out
// negative.
std::int64_t unix_ns(fs::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(system.time_since_epoch()).count();
}

// The way back from unix_ns. The cast cuts the value to the file clock's own tick: where that is
// 100 ns, 1234567 ns is stored as 1234500 ns.
fs::file_time_type file_time(std::int64_t ns) {
    const std::chrono::sys_time<std::chrono::nanoseconds> system{std::chrono::nanoseconds(ns)};
    return std::chrono::time_point_cast<fs::file_time_type::duration>(std::chrono::file_clock::from_sys(system));
}

} // namespace

// Describes the entry itself and doesn't follow a link. A link or folder gets only `exists`; its
// size and time keep their defaults, because file_size and last_write_time would follow a link to
// its target.
FileStamp stamp_of(const QString& path) {
    const fs::path native = native_path(path);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(native, error);
    // A missing entry and one that cannot be queried give the same default stamp, so a caller
    // cannot tell the two apart.
    if (error || !fs::exists(status)) {
        return {};
    }
    FileStamp stamp;
    stamp.exists = true;
    if (fs::is_regular_file(status)) {
        const auto size = fs::file_size(native, error);
        // -1 marks a value that could not be read, for instance because the file went away after
        // the status call; `exists` stays true. A successful call clears `error`, so a failed size
        // does not spoil the time read next.
        stamp.size = error ? -1 : static_cast<std::int64_t>(size);
        const auto modified = fs::last_write_time(native, error);
        stamp.modified_ns = error ? -1 : unix_ns(modified);
    }
    return stamp;
}

// Follows links, unlike stamp_of. Both queries that can fail come before the first assignment, so
// on an error `metadata` is left as the caller passed it.
std::error_code read_metadata(const QString& path, FileMetadata& metadata) {
    const fs::path native = native_path(path);
    std::error_code error;
    const fs::file_status status = fs::status(native, error);
    if (error) {
        return error;
    }
    const auto modified = fs::last_write_time(native, error);
    if (error) {
        return error;
    }
    metadata.permissions = static_cast<std::uint32_t>(status.permissions() & fs::perms::mask);
    metadata.modified_ns = unix_ns(modified);
    const QDateTime accessed = QFileInfo(path).fileTime(QFileDevice::FileAccessTime);
    // Qt gives milliseconds, so 1700000000123 becomes 1700000000123000000. Where it has no valid
    // access time the modification time stands in, which is why modified_ns must be set first.
    metadata.accessed_ns = accessed.isValid() ? accessed.toMSecsSinceEpoch() * 1000000 : metadata.modified_ns;
    metadata.extended_attributes.clear();
    return {};
}

// `target` must be open, since QFile sets the access time through its handle, while permissions
// and modification time go by file name. A failure returns at once and leaves the earlier steps
// applied. Extended attributes in `metadata` are ignored.
std::error_code apply_metadata(const FileMetadata& metadata, QFile& target) {
    const fs::path native = native_path(target.fileName());
    std::error_code error;
    fs::permissions(native, static_cast<fs::perms>(metadata.permissions) & fs::perms::mask, error);
    if (error) {
        return error;
    }
    // Bytes still in QFile's buffer would otherwise be written by a later flush or close, after
    // the modification time had been set.
    if (!target.flush()) {
        return std::make_error_code(std::errc::io_error);
    }
    // Times last: any write after them would move the modification time on.
    fs::last_write_time(native, file_time(metadata.modified_ns), error);
    if (error) {
        return error;
    }
    // The division drops everything below a millisecond: 1234567890 ns is set as 1234 ms.
    // access_time_resolution_ns reports this step.
    if (!target.setFileTime(QDateTime::fromMSecsSinceEpoch(metadata.accessed_ns / 1000000),
                            QFileDevice::FileAccessTime)) {
        return std::make_error_code(std::errc::operation_not_permitted);
    }
    return {};
}

std::int64_t access_time_resolution_ns() {
    return 1000000;
}

std::error_code sync_to_disk(QFile& file) {
    // Qt offers no way down to the disk; the data leaves our buffers at least.
    return file.flush() ? std::error_code{} : std::make_error_code(std::errc::io_error);
}

void sync_folder(const QString&) {}

// Hands the asked range back as it came, without looking at the file.
std::pair<std::int64_t, std::int64_t> data_extent(QFile&, std::int64_t offset, std::int64_t size) {
    return {offset, size};
}

// fs::remove does not count a missing path as an error, so removing nothing succeeds here.
// remove_existing_file is the form that reports it.
std::error_code remove_file(const QString& path) {
    std::error_code error;
    fs::remove(native_path(path), error);
    return error;
}

} // namespace generic

// One form for every system: the platform's removal (Windows clears a read-only attribute first).
std::error_code remove_existing_file(const QString& path) {
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link counts as existing and can be
    // removed.
    if (!std::filesystem::exists(std::filesystem::symlink_status(native_path(path), error))) {
        // A query that failed for another reason also lands here, and its own error is passed on
        // in place of "no such file".
        return error ? error : std::make_error_code(std::errc::no_such_file_or_directory);
    }
    return remove_file(path);
}

#ifdef ORDIVANE_SELECT_GENERIC
// These forwarders define the same names as the system-specific files, so a build can link only
// one set. The generic namespace is compiled either way, because the other implementations call
// generic::remove_file.
FileStamp stamp_of(const QString& path) {
    return generic::stamp_of(path);
}
std::error_code read_metadata(const QString& path, FileMetadata& metadata) {
    return generic::read_metadata(path, metadata);
}
std::error_code apply_metadata(const FileMetadata& metadata, QFile& target) {
    return generic::apply_metadata(metadata, target);
}
std::int64_t access_time_resolution_ns() {
    return generic::access_time_resolution_ns();
}
std::error_code sync_to_disk(QFile& file) {
    return generic::sync_to_disk(file);
}
void sync_folder(const QString& folder) {
    generic::sync_folder(folder);
}
std::pair<std::int64_t, std::int64_t> data_extent(QFile& file, std::int64_t offset, std::int64_t size) {
    return generic::data_extent(file, offset, size);
}

std::error_code remove_file(const QString& path) {
    return generic::remove_file(path);
}
#endif

} // namespace ordivane::platform
