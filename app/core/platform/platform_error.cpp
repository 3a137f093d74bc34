// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/platform/platform_error.h"

#include <QtGlobal>

#include <cerrno>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace ordivane::platform {

namespace {

// Expresses the platform layer's failures as std::error_code values. make_error_code() pairs a
// MoveFailure's number with the category object from move_category(), and message() maps that
// number back to text. last_system_error() wraps the calling thread's pending system code instead.
class MoveCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "ordivane.move"; }
    std::string message(int value) const override {
        switch (static_cast<MoveFailure>(value)) {
        case MoveFailure::changed_while_moving:
            return "changed while being moved";
        case MoveFailure::writer_present:
            return "changed while being moved (another program has it open for writing)";
        case MoveFailure::source_taken:
            return "taken by another run";
        }
        // Reached by a number that is no enumerator, such as 0 or 4, since an error_code can pair
        // this category with any int.
        return "move failed";
    }
};

} // namespace

const std::error_category& move_category() noexcept {
    // Categories compare by address, so every code must refer to this one object.
    static const MoveCategory category;
    return category;
}

std::error_code make_error_code(MoveFailure failure) noexcept {
    return {static_cast<int>(failure), move_category()};
}

std::error_code last_system_error() noexcept {
#ifdef Q_OS_WIN
    return {static_cast<int>(::GetLastError()), std::system_category()};
#else
    return {errno, std::generic_category()};
#endif
}

} // namespace ordivane::platform
