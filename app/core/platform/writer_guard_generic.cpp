// SPDX-License-Identifier: LicenseRef-Proprietary
// No portable way exists to keep writers off a file: the guard holds nothing.
#include "app/core/platform/writer_guard.h"

namespace ordivane::platform {

struct WriterGuard::State {};

WriterGuard::WriterGuard(const QString&, std::error_code& error) {
    error.clear();
}

WriterGuard::~WriterGuard() = default;

bool WriterGuard::held() const {
    return false;
}

bool WriterGuard::intact() const {
    return true;
}

} // namespace ordivane::platform
