// SPDX-License-Identifier: LicenseRef-Proprietary
// GCC and Clang on Linux and macOS, and MinGW on Windows: the C++ ABI library turns mangled names back into source
// form.
#include "app/core/platform/type_names.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace ordivane::platform {

std::string readable_type_name(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && out ? std::string(out.get()) : generic::readable_type_name(type);
}

} // namespace ordivane::platform
