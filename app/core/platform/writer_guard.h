// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Keeps writers off a file while it is copied to another volume, where the platform can:
// on Linux a read lease (refused while any process has the file open for writing, broken the
// moment one opens it), on Windows a handle that shares reading and deletion but not writing.
// Elsewhere, and where the lease is not ours to take (a file of another owner without
// CAP_LEASE, a file system without leases), nothing is held and the caller must rely on
// comparing stamps and content.

#include <QString>

#include <memory>
#include <system_error>

namespace ordivane::platform {

class WriterGuard {
public:
    // Takes the guard on `path`. `error` is MoveFailure::writer_present when another program has
    // the file open for writing, MoveFailure::source_taken when another guard (another run moving
    // it) holds it; any other obstacle leaves the guard not held and no error.
    WriterGuard(const QString& path, std::error_code& error);
    ~WriterGuard();
    WriterGuard(const WriterGuard&) = delete;
    WriterGuard& operator=(const WriterGuard&) = delete;

    bool held() const;
    // False once a writer has turned up since the guard was taken. Always true when not held.
    bool intact() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace ordivane::platform
