// SPDX-License-Identifier: LicenseRef-Proprietary
// Reading on Windows: the file is opened for a sequential scan (the system's read-ahead hint)
// and shared for deletion too. QFile shares a file for reading and writing only, so another run
// that went to claim (rename) a file while this one fingerprinted it failed with a sharing
// violation; shared this way it is renamed or removed meanwhile, as on POSIX systems, and the
// bytes read are still those of the file that was opened.
#include "app/core/platform/file_reading.h"

#include "app/core/platform/native_path.h"
#include "app/core/platform/platform_error.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace ordivane::platform {

namespace {

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

} // namespace

std::error_code read_sequentially(const QString& path, std::size_t block_size, const BlockConsumer& consume) {
    const std::filesystem::path native = native_path(path);
    std::error_code probe;
    if (std::filesystem::is_directory(native, probe)) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    const Handle file(::CreateFileW(native.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        // The reasons every platform names alike; anything else in the system's own words.
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            return std::make_error_code(std::errc::no_such_file_or_directory);
        }
        if (code == ERROR_ACCESS_DENIED) {
            return std::make_error_code(std::errc::permission_denied);
        }
        return {static_cast<int>(code), std::system_category()};
    }
    std::vector<char> block(block_size);
    for (;;) {
        DWORD got = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(block.size(), 1U << 30));
        if (!::ReadFile(file.get(), block.data(), wanted, &got, nullptr)) {
            return last_system_error();
        }
        if (got == 0) {
            return {};
        }
        consume(reinterpret_cast<const unsigned char*>(block.data()), static_cast<std::size_t>(got));
    }
}

} // namespace ordivane::platform
