// SPDX-License-Identifier: LicenseRef-Proprietary
// Reading over QFile: every platform has it; there is no read-ahead hint to give.
#include "app/core/platform/file_reading.h"

#include "app/core/platform/native_path.h"

#include <QFile>

#include <filesystem>
#include <vector>

namespace ordivane::platform {

namespace generic {

namespace {

// QFile tells why it failed only in words; the file's state gives the reason as a code.
std::error_code open_failure(const QString& path) {
    std::error_code error;
    const auto status = std::filesystem::status(native_path(path), error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (status.type() == std::filesystem::file_type::directory) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    return error ? error : std::make_error_code(std::errc::permission_denied);
}

} // namespace

std::error_code read_sequentially(const QString& path, std::size_t block_size, const BlockConsumer& consume) {
    if (std::filesystem::is_directory(native_path(path))) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return open_failure(path);
    }
    std::vector<char> block(block_size);
    for (;;) {
        const qint64 got = file.read(block.data(), static_cast<qint64>(block.size()));
        if (got < 0) {
            return std::make_error_code(std::errc::io_error);
        }
        if (got == 0) {
            return {};
        }
        consume(reinterpret_cast<const unsigned char*>(block.data()), static_cast<std::size_t>(got));
    }
}

} // namespace generic

#ifdef ORDIVANE_SELECT_GENERIC
std::error_code read_sequentially(const QString& path, std::size_t block_size, const BlockConsumer& consume) {
    return generic::read_sequentially(path, block_size, consume);
}
#endif

} // namespace ordivane::platform
