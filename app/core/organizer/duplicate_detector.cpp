// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/duplicate_detector.h"

#include "app/core/common/logger.h"

#include <QFile>

#include <openssl/evp.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace ordivane {

namespace {

constexpr size_t BLOCK_SIZE = 8192;

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string system_error_text(int code) {
    return std::strerror(code);
}

std::string hash_fd(int fd) {
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
    alignas(64) std::array<unsigned char, BLOCK_SIZE> block{};
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(system_error_text(errno));
        }
        if (got == 0) {
            break;
        }
        if (EVP_DigestUpdate(context.get(), block.data(), static_cast<size_t>(got)) != 1) {
            throw std::runtime_error("SHA-256 update failed");
        }
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
        throw std::runtime_error("SHA-256 final step failed");
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 0x0f]);
    }
    return text;
}

} // namespace

QString DuplicateDetector::compute_hash(const QString& file_path) const {
    try {
        const int fd = ::open(QFile::encodeName(file_path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            throw std::runtime_error(system_error_text(errno));
        }
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        std::string digest;
        try {
            digest = hash_fd(fd);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        return QString::fromLatin1(digest.data(), static_cast<qsizetype>(digest.size()));
    } catch (const std::exception& error) {
        app_logger().error("Error hashing {}: {}", file_path.toStdString(), error.what());
        throw;
    }
}

} // namespace ordivane
