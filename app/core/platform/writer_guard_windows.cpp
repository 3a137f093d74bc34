// SPDX-License-Identifier: LicenseRef-Proprietary
// Windows: a handle that shares reading and deletion but not writing. Opening it fails with a
// sharing violation while another program writes the file, and while it is open no program can
// open the file for writing. Deletion stays shared so the move can remove the source.
#include "app/core/platform/writer_guard.h"

#include "app/core/platform/native_path.h"
#include "app/core/platform/platform_error.h"

#include <windows.h>

namespace ordivane::platform {

struct WriterGuard::State {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

WriterGuard::WriterGuard(const QString& path, std::error_code& error) : state_(std::make_unique<State>()) {
    error.clear();
    state_->handle = ::CreateFileW(native_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (state_->handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION) {
        error = make_error_code(MoveFailure::writer_present);
    }
}

WriterGuard::~WriterGuard() {
    if (state_->handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(state_->handle);
    }
}

bool WriterGuard::held() const {
    return state_->handle != INVALID_HANDLE_VALUE;
}

bool WriterGuard::intact() const {
    return true;
}

} // namespace ordivane::platform
