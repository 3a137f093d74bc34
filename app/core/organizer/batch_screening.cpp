// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/batch_screening.h"

#include "app/core/common/download_rule.h"
#include "app/core/organizer/config.h"

#include <QFileInfo>

#include <chrono>
#include <cmath>

namespace ordivane {

QString skip_reason_text(SkipReason reason, double quiet_seconds) {
    switch (reason) {
    case SkipReason::StillDownloading:
        return QStringLiteral("skipped: still downloading");
    case SkipReason::Empty:
        return QStringLiteral("skipped: empty file");
    case SkipReason::RecentlyChanged:
        return QStringLiteral("skipped: changed within the last %1 s").arg(QString::number(quiet_seconds, 'g', 6));
    }
    return {};
}

int BatchSelection::skipped_for(SkipReason reason) const {
    int count = 0;
    for (const SkippedFile& file : skipped) {
        count += file.reason == reason ? 1 : 0;
    }
    return count;
}

BatchSelection screen_batch_files(const QStringList& candidates, const AppConfig& config, const Clock& clock) {
    const auto now = clock.now();
    BatchSelection selection;
    for (const QString& path : candidates) {
        if (is_still_downloading_at(path)) {
            selection.skipped.append({path, SkipReason::StillDownloading});
            continue;
        }
        const QFileInfo info(path);
        if (!info.exists()) {
            selection.files.append(path);
            continue;
        }
        if (info.size() == 0) {
            selection.skipped.append({path, SkipReason::Empty});
            continue;
        }
        const auto modified =
            std::chrono::system_clock::time_point(std::chrono::milliseconds(info.lastModified().toMSecsSinceEpoch()));
        const double age = std::chrono::duration<double>(now - modified).count();
        if (std::abs(age) < config.quiet_seconds) {
            selection.skipped.append({path, SkipReason::RecentlyChanged});
            continue;
        }
        selection.files.append(path);
    }
    return selection;
}

} // namespace ordivane
