// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/duplicate_detector.h"

#include "app/core/common/logger.h"
#include "app/core/platform/file_reading.h"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace ordivane {

namespace {

// Computes a file's SHA-256 as hexadecimal text without holding the whole file in memory. Blocks
// from the sequential reader feed one OpenSSL digest context, and the finished bytes become
// characters two by two. A failing step throws std::runtime_error, which the public method logs
// with the path and passes on.
constexpr size_t BLOCK_SIZE = 8192;

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string hash_file(const QString& path) {
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
    const std::error_code error =
        platform::read_sequentially(path, BLOCK_SIZE, [&](const unsigned char* data, std::size_t size) {
            if (EVP_DigestUpdate(context.get(), data, size) != 1) {
                throw std::runtime_error("SHA-256 update failed");
            }
        });
    if (error) {
        throw std::runtime_error(error.message());
    }
    // The buffer fits the longest digest OpenSSL offers; length tells how many bytes were really
    // written, 32 for SHA-256, and only those become text.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
        throw std::runtime_error("SHA-256 final step failed");
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0x3a gives hex[3] and then hex[10], so the text gains "3a".
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 0x0f]);
    }
    return text;
}

} // namespace

QString DuplicateDetector::compute_hash(const QString& file_path) const {
    try {
        const std::string digest = hash_file(file_path);
        return QString::fromLatin1(digest.data(), static_cast<qsizetype>(digest.size()));
    } catch (const std::exception& error) {
        app_logger().error("Error hashing {}: {}", file_path.toStdString(), error.what());
        throw;
    }
}

} // namespace ordivane
