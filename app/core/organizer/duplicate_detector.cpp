// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/duplicate_detector.h"

#include "app/core/common/logger.h"
#include "app/core/platform/file_reading.h"
#include "app/core/platform/sha256.h"

#include <QFile>

#include <stdexcept>

namespace ordivane {

namespace {

// Large enough that the system calls cost nothing beside the hashing.
constexpr size_t BLOCK_SIZE = 64 * 1024;

// The callback adds each block to the running hash as it is read, so the digest depends on the
// bytes and their order, not on how they were split into blocks.
std::string hash_file(const QString& path) {
    platform::Sha256 hash;
    const std::error_code error = platform::read_sequentially(
        path, BLOCK_SIZE, [&](const unsigned char* data, std::size_t size) { hash.add(data, size); });
    // A digest of only the bytes read before the failure could pass for that of another file, so
    // an error leaves as an exception.
    if (error) {
        throw std::runtime_error(error.message());
    }
    return hash.result().toHex().toStdString();
}

} // namespace

QString DuplicateDetector::compute_hash(const QString& file_path) const {
    try {
        const std::string digest = hash_file(file_path);
        return QString::fromLatin1(digest.data(), static_cast<qsizetype>(digest.size()));
    } catch (const std::exception& error) {
        app_logger().error("Error hashing {}: {}", file_path.toStdString(), error.what());
        // Rethrown so that no caller takes a failure for a digest; same_content in the move
        // recovery catches it and keeps both files.
        throw;
    }
}

QByteArray DuplicateDetector::head_hash(const QString& file_path) const {
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    char head[HEAD_BYTES];
    qint64 filled = 0;
    // A read may return fewer bytes than asked: the head is always the same bytes of the file.
    while (filled < HEAD_BYTES) {
        // If a first read gives 1000 bytes, the next asks for 3096 more and puts them at offset
        // 1000.
        const qint64 got = file.read(head + filled, HEAD_BYTES - filled);
        if (got < 0) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    platform::Sha256 hash;
    // Only the filled part is hashed, as the rest of the buffer is uninitialised; an empty file
    // gives the hash of no bytes.
    hash.add(head, static_cast<std::size_t>(filled));
    return hash.result();
}

} // namespace ordivane
