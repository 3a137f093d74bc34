// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/platform/portable_copy.h"

#include "app/core/platform/native_path.h"
#include "app/core/platform/sha256.h"

#include <QFile>

#include <filesystem>
#include <memory>
#include <vector>

namespace ordivane::platform {

namespace {

constexpr qint64 COPY_BLOCK = 1 << 20;

// QFile reports failures in words only; the state of the paths gives the reason as a code.
std::error_code open_failure(const QString& path, bool creating) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path native = native_path(path);
    const fs::file_status status = fs::symlink_status(native, error);
    if (creating) {
        if (fs::exists(status)) {
            return std::make_error_code(std::errc::file_exists);
        }
        if (!fs::is_directory(native.parent_path(), error)) {
            return std::make_error_code(std::errc::no_such_file_or_directory);
        }
        return std::make_error_code(std::errc::permission_denied);
    }
    if (!fs::exists(status)) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (fs::is_directory(status)) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    return std::make_error_code(std::errc::permission_denied);
}

std::error_code fill(QFile& in, QFile& out, const CopyCheck& check, Sha256* digest) {
    std::vector<char> buffer(static_cast<size_t>(COPY_BLOCK));
    for (;;) {
        const qint64 got = in.read(buffer.data(), COPY_BLOCK);
        if (got < 0) {
            return std::make_error_code(std::errc::io_error);
        }
        if (got == 0) {
            return {};
        }
        if (digest != nullptr) {
            digest->add(buffer.data(), static_cast<std::size_t>(got));
        }
        for (qint64 at = 0; at < got;) {
            const qint64 written = out.write(buffer.data() + at, got - at);
            if (written <= 0) {
                // A full disk is the usual reason; QFile does not say which.
                return std::make_error_code(std::errc::no_space_on_device);
            }
            at += written;
        }
        if (check) {
            if (const std::error_code error = check()) {
                return error;
            }
        }
    }
}

} // namespace

std::error_code copy_file_exclusive(const QString& source, const QString& target, const FileMetadata& metadata,
                                    const CopyCheck& check, QByteArray* content_digest) {
    if (std::filesystem::is_directory(native_path(source))) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return open_failure(source, false);
    }
    QFile out(target);
    // Exclusive creation, private until the source's permission bits are applied.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return open_failure(target, true);
    }
    std::unique_ptr<Sha256> digest;
    if (content_digest != nullptr) {
        digest = std::make_unique<Sha256>();
    }
    std::error_code error = fill(in, out, check, digest.get());
    if (!error) {
        error = apply_metadata(metadata, out);
    }
    if (!error) {
        error = sync_to_disk(out);
    }
    out.close();
    // Closing reports write-back failures that no earlier call saw.
    if (!error && out.error() != QFileDevice::NoError) {
        error = std::make_error_code(std::errc::io_error);
    }
    if (error) {
        remove_file(target);
    } else if (content_digest != nullptr) {
        *content_digest = digest->result();
    }
    return error;
}

} // namespace ordivane::platform
