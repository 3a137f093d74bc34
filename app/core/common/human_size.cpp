// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/human_size.h"

#include <array>

namespace ordivane {

// Formats byte counts as text, either in the largest fitting unit or always in megabytes, with
// steps of 1024 in both cases.
QString human_size(qint64 bytes) {
    if (bytes == 0) {
        return QStringLiteral("0 B");
    }
    static constexpr std::array<const char*, 5> units{"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    size_t unit = 0;
    // 1536 is divided once and prints "1.50 KB". The second condition stops at TB, so 2048 TB
    // stays "2048.00 TB".
    while (value >= 1024.0 && unit + 1 < units.size()) {
        value /= 1024.0;
        ++unit;
    }
    if (unit == 0) {
        return QStringLiteral("%1 B").arg(bytes);
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 2).arg(QLatin1String(units[unit]));
}

QString megabytes_text(qint64 bytes) {
    return QStringLiteral("%1 MB").arg(to_megabytes(bytes), 0, 'f', 2);
}

} // namespace ordivane
