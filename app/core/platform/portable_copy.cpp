// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/platform/portable_copy.h"

#include "app/core/platform/native_path.h"
#include "app/core/platform/platform_error.h"
#include "app/core/platform/sha256.h"

#include <QFile>

#include <fcntl.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ordivane::platform {

namespace {

// 1 MiB, the size of the buffer and the most that is copied between two calls of `check`.
constexpr qint64 COPY_BLOCK = 1 << 20;

// QFile reports failures in words only; the state of the paths gives the reason as a code.
std::error_code open_failure(const QString& path, bool creating) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path native = native_path(path);
    const fs::file_status status = fs::symlink_status(native, error);
    if (creating) {
        // symlink_status looks at the link itself, so a dangling link at the target also counts as
        // existing.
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

// Files of more blocks than this have their digest taken on a thread of its own.
constexpr qint64 BLOCKS_HASHED_INLINE = 2;

// Feeds the copied blocks to the digest in order. For a large file the hashing runs on a thread
// of its own while the copy writes the block, so the digest costs little time beside the copy;
// a block handed over must stay unchanged until the next hand-over or finish() has returned.
class BlockDigest {
public:
    BlockDigest(Sha256* digest, bool on_thread) : digest_(digest) {
        if (digest_ != nullptr && on_thread) {
            thread_ = std::thread([this] { run(); });
        }
    }
    ~BlockDigest() {
        if (thread_.joinable()) {
            {
                const std::lock_guard lock(mutex_);
                ending_ = true;
            }
            changed_.notify_all();
            thread_.join();
        }
    }
    BlockDigest(const BlockDigest&) = delete;
    BlockDigest& operator=(const BlockDigest&) = delete;

    // Waits until the block handed over before is hashed, then hands this one over.
    void add(const char* data, std::size_t size) {
        if (digest_ == nullptr) {
            return;
        }
        if (!thread_.joinable()) {
            digest_->add(data, size);
            return;
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return data_ == nullptr; });
        data_ = data;
        size_ = size;
        lock.unlock();
        changed_.notify_all();
    }

    // Waits until every block handed over is hashed; throws what the hashing threw.
    void finish() {
        if (!thread_.joinable()) {
            return;
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return data_ == nullptr; });
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return data_ != nullptr || ending_; });
            if (data_ == nullptr) {
                return;
            }
            lock.unlock();
            try {
                if (!failure_) {
                    digest_->add(data_, size_);
                }
            } catch (...) {
                failure_ = std::current_exception();
            }
            lock.lock();
            data_ = nullptr;
            changed_.notify_all();
        }
    }

    Sha256* digest_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const char* data_ = nullptr; // the block being hashed; null when the thread is free
    std::size_t size_ = 0;
    bool ending_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

void add_zeros(BlockDigest& digest, qint64 count) {
    static const std::vector<char> zeros(static_cast<size_t>(COPY_BLOCK), 0);
    for (; count > 0; count -= std::min(count, COPY_BLOCK)) {
        digest.add(zeros.data(), static_cast<std::size_t>(std::min(count, COPY_BLOCK)));
    }
}

// Copies the data stretches only, so the holes of a sparse file stay holes in the copy (the
// target is sized at the end, which leaves a final hole unwritten too).
std::error_code fill(QFile& in, QFile& out, const CopyCheck& check, Sha256* sha256) {
    // Two buffers: one is read into while the other's block may still be being hashed.
    std::vector<char> buffers[2] = {std::vector<char>(static_cast<size_t>(COPY_BLOCK)),
                                    std::vector<char>(static_cast<size_t>(COPY_BLOCK))};
    int current = 0;
    const qint64 size = in.size();
    // Declared after the buffers, so that its thread has let go of them before they go.
    BlockDigest digest(sha256, size > BLOCKS_HASHED_INLINE * COPY_BLOCK);
    qint64 at_source = 0;
    while (at_source < size) {
        const auto [start, end] = data_extent(in, at_source, size);
        add_zeros(digest, start - at_source);
        if (start >= size) {
            break;
        }
        if (!in.seek(start) || !out.seek(start)) {
            return std::make_error_code(std::errc::io_error);
        }
        for (qint64 position = start; position < end;) {
            std::vector<char>& buffer = buffers[current];
            current ^= 1;
            const qint64 got = in.read(buffer.data(), std::min(COPY_BLOCK, end - position));
            if (got < 0) {
                return std::make_error_code(std::errc::io_error);
            }
            if (got == 0) {
                // Shorter than it was: the file shrank while being copied.
                return make_error_code(MoveFailure::changed_while_moving);
            }
            digest.add(buffer.data(), static_cast<std::size_t>(got));
            for (qint64 at = 0; at < got;) {
                const qint64 written = out.write(buffer.data() + at, got - at);
                if (written <= 0) {
                    // A full disk is the usual reason; QFile does not say which.
                    return std::make_error_code(std::errc::no_space_on_device);
                }
                at += written;
            }
            position += got;
            if (check) {
                if (const std::error_code error = check()) {
                    return error;
                }
            }
        }
        at_source = end;
    }
    if (out.size() != size && !out.resize(size)) {
        return std::make_error_code(std::errc::no_space_on_device);
    }
    // Bytes beyond the size read at the start: the file grew while being copied.
    char extra = 0;
    if (in.seek(size) && in.read(&extra, 1) > 0) {
        return make_error_code(MoveFailure::changed_while_moving);
    }
    digest.finish();
    return {};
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
#ifdef POSIX_FADV_SEQUENTIAL
    // Read front to back once: a larger read-ahead keeps the copy from waiting on the disk.
    ::posix_fadvise(in.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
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
