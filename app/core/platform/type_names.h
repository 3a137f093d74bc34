// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A type's name as a reader of a log trace wants it ("std::out_of_range"). Compilers with the
// Itanium ABI demangle; elsewhere the name is what typeid gives.

#include <string>
#include <typeinfo>

namespace ordivane::platform {

std::string readable_type_name(const std::type_info& type);

namespace generic {
std::string readable_type_name(const std::type_info& type);
}

} // namespace ordivane::platform
