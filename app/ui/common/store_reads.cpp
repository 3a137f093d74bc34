// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/common/store_reads.h"

#include "app/core/common/logger.h"

#include <fmt/format.h>

namespace ordivane::ui {

// An exception_ptr can only be examined by rethrowing it, so `failure` must hold an exception.
// Anything not derived from std::exception has no reason to print.
void log_store_failure(const std::string& label, const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        log_error_with_trace(fmt::format("{}: {}", label, error.what()), error);
    } catch (...) {
        app_logger().error("{}: unknown error", label);
    }
}

} // namespace ordivane::ui
