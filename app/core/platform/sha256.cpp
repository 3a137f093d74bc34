// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/platform/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace ordivane::platform {

// Computes SHA-256 by driving one OpenSSL digest context: the constructor initialises it, add()
// feeds it bytes in call order and result() finalises it. A step that OpenSSL refuses throws
// std::runtime_error.
struct Sha256::Context {
    EVP_MD_CTX* evp = nullptr;
    // Also runs when the Sha256 constructor throws, as context_ is complete by then; freeing a
    // null context does nothing.
    ~Context() { EVP_MD_CTX_free(evp); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    context_->evp = EVP_MD_CTX_new();
    if (context_->evp == nullptr || EVP_DigestInit_ex(context_->evp, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
}

Sha256::~Sha256() = default;

void Sha256::add(const void* data, std::size_t size) {
    if (EVP_DigestUpdate(context_->evp, data, size) != 1) {
        throw std::runtime_error("SHA-256 update failed");
    }
}

QByteArray Sha256::result() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_->evp, digest, &length) != 1) {
        throw std::runtime_error("SHA-256 final step failed");
    }
    // The buffer fits OpenSSL's largest digest; length cuts it to SHA-256's 32 bytes.
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length));
}

} // namespace ordivane::platform
