// SPDX-License-Identifier: LicenseRef-Proprietary
// Reading on Linux: one descriptor, a sequential read-ahead hint, and plain read(2) calls.
#include "app/core/platform/file_reading.h"

#include "app/core/platform/native_path.h"
#include "app/core/platform/platform_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace ordivane::platform {

namespace {

// Sole owner of a descriptor, so it is closed on each return and also when `consume` throws.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        // A failed open leaves -1 here, which must not be passed to close.
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same number twice, perhaps after the system had given it to another
    // file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

// `block_size` must be above zero: a read of zero bytes returns 0, which the loop takes for the
// end of the file.
std::error_code read_sequentially(const QString& path, std::size_t block_size, const BlockConsumer& consume) {
    const Descriptor fd(::open(native_path(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return last_system_error();
    }
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<unsigned char> block(block_size);
    for (;;) {
        const ssize_t got = ::read(fd.get(), block.data(), block.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return last_system_error();
        }
        if (got == 0) {
            return {};
        }
        // Only the first `got` bytes are valid, and the next read overwrites them.
        consume(block.data(), static_cast<std::size_t>(got));
    }
}

} // namespace ordivane::platform
