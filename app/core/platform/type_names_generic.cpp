// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/platform/type_names.h"

namespace ordivane::platform {

// Answers with the name typeid stores, unchanged; with ORDIVANE_SELECT_GENERIC defined, the public
// readable_type_name() is this answer too.
std::string generic::readable_type_name(const std::type_info& type) {
    return type.name();
}

#ifdef ORDIVANE_SELECT_GENERIC
std::string readable_type_name(const std::type_info& type) {
    return generic::readable_type_name(type);
}
#endif

} // namespace ordivane::platform
