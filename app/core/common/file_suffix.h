// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

#include <QString>

namespace ordivane {

// The name's part from its last "." on, when that dot is neither the first nor the last
// character; otherwise empty. `name` is a file name or a path (only the last component counts).
QString file_suffix(const QString& name);

// The suffix after Unicode lower-casing, the form every comparison uses.
QString lower_suffix(const QString& name);

// Last path component, accepting "/" (and "\" on Windows) as separators.
QString file_name_of(const QString& path);

} // namespace ordivane
