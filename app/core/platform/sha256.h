// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// SHA-256 over bytes fed in pieces, through OpenSSL (which uses the processor's SHA
// instructions where there are any). The one hashing of the application: fingerprints and the
// digests that check a copy use it alike.

#include <QByteArray>

#include <cstddef>
#include <memory>

namespace ordivane::platform {

class Sha256 {
public:
    Sha256(); // throws std::runtime_error when SHA-256 is not available
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const void* data, std::size_t size);
    // The 32 raw bytes of the digest; the object is spent afterwards.
    QByteArray result();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

} // namespace ordivane::platform
