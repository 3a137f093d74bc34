// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What a copy must carry over besides the bytes, what tells whether a file is still the one
// that was copied, and flushing to disk.

#include <QString>

#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

class QFile;

namespace ordivane::platform {

// Who a file is and what state it is in, without following a final symbolic link.
struct FileStamp {
    bool exists = false;
    // Device and file number are known (not in the generic form: std::filesystem has no such
    // notion, and then only size, time and content can tell).
    bool has_identity = false;
    std::uint64_t device = 0;
    std::uint64_t file_number = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0; // since the Unix epoch
    bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(const QString& path);

// The metadata a copy takes along. Read it before the bytes: reading moves the access time on.
struct FileMetadata {
    std::uint32_t permissions = 0; // the mode's 07777 bits
    std::int64_t accessed_ns = 0;  // since the Unix epoch
    std::int64_t modified_ns = 0;
    std::vector<std::pair<std::string, std::string>> extended_attributes; // name, value
};

std::error_code read_metadata(const QString& path, FileMetadata& metadata);

// Gives the open `target` the permission bits, the extended attributes it can hold (a file
// system without them, or refusing a namespace, is no failure; a full disk is) and, last, the
// access and modification times.
std::error_code apply_metadata(const FileMetadata& metadata, QFile& target);

// The finest access time apply_metadata keeps, in nanoseconds (the generic form goes through
// QFile, which keeps milliseconds).
std::int64_t access_time_resolution_ns();

// Writes the file's data through to the disk.
std::error_code sync_to_disk(QFile& file);

// The next stretch of written data at or after `offset` in the open file of `size` bytes, as
// [start, end): the bytes before start are a hole that reads as zeros. {size, size} when only a
// hole is left. Where holes cannot be asked for, the whole rest is data.
std::pair<std::int64_t, std::int64_t> data_extent(QFile& file, std::int64_t offset, std::int64_t size);

// Makes the folder's entries durable where the system needs that asked separately. Best effort.
void sync_folder(const QString& folder);

// Removes the file or link at `path`; nothing there is no error. Windows refuses to remove a
// read-only file, so there the attribute is cleared first (and put back when removing fails).
std::error_code remove_file(const QString& path);

// As remove_file, for callers to whom a file already gone means something: then the answer is
// no_such_file_or_directory.
std::error_code remove_existing_file(const QString& path);

namespace generic {
FileStamp stamp_of(const QString& path);
std::error_code read_metadata(const QString& path, FileMetadata& metadata);
std::error_code apply_metadata(const FileMetadata& metadata, QFile& target);
std::int64_t access_time_resolution_ns();
std::error_code sync_to_disk(QFile& file);
void sync_folder(const QString& folder);
std::pair<std::int64_t, std::int64_t> data_extent(QFile& file, std::int64_t offset, std::int64_t size);
std::error_code remove_file(const QString& path);
} // namespace generic

} // namespace ordivane::platform
