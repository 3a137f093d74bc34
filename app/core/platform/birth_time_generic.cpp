// SPDX-License-Identifier: LicenseRef-Proprietary
// Birth time through QFileInfo, which asks the system's own call (the creation time on
// Windows, statx or st_birthtime elsewhere) and says invalid where none is kept.
#include "app/core/platform/birth_time.h"

#include <QDateTime>
#include <QFileInfo>

namespace ordivane::platform {

namespace generic {

std::optional<std::int64_t> birth_time_ns(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return std::nullopt;
    }
    const QDateTime born = info.birthTime();
    if (!born.isValid()) {
        return std::nullopt;
    }
    return born.toMSecsSinceEpoch() * 1000000;
}

} // namespace generic

#ifdef ORDIVANE_SELECT_GENERIC
std::optional<std::int64_t> birth_time_ns(const QString& path) {
    return generic::birth_time_ns(path);
}
#endif

} // namespace ordivane::platform
