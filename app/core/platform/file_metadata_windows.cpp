// SPDX-License-Identifier: LicenseRef-Proprietary
// Metadata on Windows: the volume serial number and file index as identity, FILETIME values
// (100 ns since 1601) for the times, the read-only attribute as the only permission bit,
// FlushFileBuffers. Alternate data streams are not carried.
#include "app/core/platform/file_metadata.h"

#include "app/core/platform/native_path.h"
#include "app/core/platform/platform_error.h"

#include <QFile>

#include <filesystem>

#include <io.h>
#include <windows.h>

namespace ordivane::platform {

namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t EPOCH_DIFFERENCE = 116444736000000000LL;

// Joins the two halves into one count of 100 ns ticks and moves it to the 1970 epoch. A count
// 10000000 above EPOCH_DIFFERENCE gives 1000000000 ns, one second after 1970.
std::int64_t unix_ns(const FILETIME& time) {
    const std::int64_t ticks =
        (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | static_cast<std::int64_t>(time.dwLowDateTime);
    return (ticks - EPOCH_DIFFERENCE) * 100;
}

// The inverse of unix_ns, cut to whole ticks: 1234567 ns becomes 12345 ticks and reads back as
// 1234500 ns.
FILETIME file_time(std::int64_t ns) {
    const std::int64_t ticks = ns / 100 + EPOCH_DIFFERENCE;
    FILETIME time{};
    time.dwLowDateTime = static_cast<DWORD>(ticks & 0xffffffffLL);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

// The handle still belongs to the QFile, which must be open; callers borrow it and must not close
// it.
HANDLE os_handle(QFile& file) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
}

} // namespace

FileStamp stamp_of(const QString& path) {
    // Asking only for attributes and sharing everything lets this succeed while others have the
    // file open, and doesn't hinder them. FILE_FLAG_BACKUP_SEMANTICS is needed to open folders,
    // and FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its target.
    const HANDLE handle = ::CreateFileW(native_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // The result is kept so that the handle is closed on success and failure alike before it is
    // tested.
    const bool ok = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!ok) {
        return {};
    }
    FileStamp stamp;
    stamp.exists = true;
    stamp.has_identity = true;
    stamp.device = info.dwVolumeSerialNumber;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // The size below is built the same way: high 1 and low 0 make 4294967296 bytes.
    stamp.file_number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    stamp.modified_ns = unix_ns(info.ftLastWriteTime);
    return stamp;
}

std::error_code read_metadata(const QString& path, FileMetadata& metadata) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(native_path(path).c_str(), GetFileExInfoStandard, &data)) {
        return last_system_error();
    }
    // The single read-only bit is spread over owner, group and others, giving 0444 or 0666.
    // apply_metadata turns it back by testing the write bits.
    metadata.permissions = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    metadata.accessed_ns = unix_ns(data.ftLastAccessTime);
    metadata.modified_ns = unix_ns(data.ftLastWriteTime);
    metadata.extended_attributes.clear();
    return {};
}

std::error_code apply_metadata(const FileMetadata& metadata, QFile& target) {
    if (!target.flush()) {
        return std::make_error_code(std::errc::io_error);
    }
    const FILETIME accessed = file_time(metadata.accessed_ns);
    const FILETIME modified = file_time(metadata.modified_ns);
    // The null pointer leaves the creation time as it is.
    if (!::SetFileTime(os_handle(target), nullptr, &accessed, &modified)) {
        return last_system_error();
    }
    // Read-only goes on by name once the data is in; the open handle keeps writing allowed.
    if ((metadata.permissions & 0222) == 0) {
        std::error_code error;
        // Windows has no separate write bits; the standard library turns the removal of all three
        // into the read-only attribute.
        std::filesystem::permissions(native_path(target.fileName()),
                                     std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove, error);
        return error;
    }
    return {};
}

// One FILETIME tick, the smallest step file_time can store.
std::int64_t access_time_resolution_ns() {
    return 100;
}

std::error_code sync_to_disk(QFile& file) {
    if (!file.flush()) {
        return std::make_error_code(std::errc::io_error);
    }
    // FlushFileBuffers reaches only data already handed to Windows, hence the flush of Qt's buffer
    // before it.
    return ::FlushFileBuffers(os_handle(file)) ? std::error_code{} : last_system_error();
}

void sync_folder(const QString&) {
    // NTFS journals its folder entries; there is no folder handle to flush.
}

// DeleteFileW refuses a read-only file, so the attribute is cleared first and put back if the
// removal still fails. Everything else, folders and missing paths included, goes to the generic
// removal.
std::error_code remove_file(const QString& path) {
    const std::filesystem::path native = native_path(path);
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set and would pass for read-only, so it has to be
    // ruled out first.
    const bool read_only = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
                           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (!read_only) {
        return generic::remove_file(path);
    }
    if (!::SetFileAttributesW(native.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
        return last_system_error();
    }
    if (::DeleteFileW(native.c_str())) {
        return {};
    }
    // The reason is fetched before the attributes are restored, because that call can overwrite
    // the thread's last error.
    const std::error_code error = last_system_error();
    ::SetFileAttributesW(native.c_str(), attributes);
    return error;
}

} // namespace ordivane::platform
