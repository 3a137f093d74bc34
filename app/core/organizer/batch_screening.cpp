// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/batch_screening.h"

#include "app/core/common/download_rule.h"
#include "app/core/organizer/config.h"
#include "app/core/organizer/file_type_filter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace ordivane {

// Decides which found files a batch organizes and which it leaves, and waits for files that may
// still be written. Screening sorts each candidate into files or skipped with one reason; settling
// then polls those skipped as recently changed and returns the ones that held still. A separate
// wait handles a single file and can be stopped through an atomic flag. The forecast only counts,
// by type filter and size, and changes nothing.
QString skip_reason_text(SkipReason reason, double quiet_seconds) {
    switch (reason) {
    case SkipReason::still_downloading:
        return QStringLiteral("skipped: still downloading");
    case SkipReason::empty:
        return QStringLiteral("skipped: empty file");
    case SkipReason::recently_changed:
        return QStringLiteral("skipped: changed within the last %1 s").arg(QString::number(quiet_seconds, 'g', 6));
    case SkipReason::symbolic_link:
    case SkipReason::invalid_name:
    case SkipReason::hidden:
        return left_alone_message(decision_reason_of(reason));
    }
    return {};
}

// Both kinds of unfinished file leave the switch and share in_progress. With no default label, a
// compiler can warn when a new SkipReason is not handled.
DecisionReason decision_reason_of(SkipReason reason) {
    switch (reason) {
    case SkipReason::empty:
        return DecisionReason::empty;
    case SkipReason::symbolic_link:
        return DecisionReason::symlink;
    case SkipReason::invalid_name:
        return DecisionReason::invalid_name;
    case SkipReason::hidden:
        return DecisionReason::hidden;
    case SkipReason::still_downloading:
    case SkipReason::recently_changed:
        break;
    }
    return DecisionReason::in_progress;
}

int BatchSelection::skipped_for(SkipReason reason) const {
    int count = 0;
    for (const SkippedFile& file : skipped) {
        count += file.reason == reason ? 1 : 0;
    }
    return count;
}

BatchSelection screen_batch_files(const QStringList& candidates, const AppConfig& config, const Clock& clock,
                                  bool pass_over_recent) {
    // Read once, so every candidate is measured against the same instant however long the loop
    // takes.
    const auto now = clock.now();
    BatchSelection selection;
    for (const QString& path : candidates) {
        if (const std::optional<DecisionReason> left = entry_left_alone(path, config.include_hidden)) {
            // Whatever is neither a symlink nor an invalid name is recorded as hidden, so a
            // further reason from entry_left_alone would need its own branch here.
            selection.skipped.append({path, *left == DecisionReason::symlink        ? SkipReason::symbolic_link
                                            : *left == DecisionReason::invalid_name ? SkipReason::invalid_name
                                                                                    : SkipReason::hidden});
            continue;
        }
        if (is_still_downloading_at(path)) {
            selection.skipped.append({path, SkipReason::still_downloading});
            continue;
        }
        const QFileInfo info(path);
        // Must come before the size check: QFileInfo gives size 0 for a missing file, which would
        // then be skipped as empty.
        if (!info.exists()) {
            selection.files.append(path);
            continue;
        }
        if (info.size() == 0) {
            selection.skipped.append({path, SkipReason::empty});
            continue;
        }
        const auto modified =
            std::chrono::system_clock::time_point(std::chrono::milliseconds(info.lastModified().toMSecsSinceEpoch()));
        const double age = std::chrono::duration<double>(now - modified).count();
        // With a quiet period of 2 s, ages of 1.5 and -1.5 are both skipped; exactly 2 is taken.
        if (pass_over_recent && std::abs(age) < config.quiet_seconds) {
            selection.skipped.append({path, SkipReason::recently_changed});
            continue;
        }
        selection.files.append(path);
    }
    return selection;
}

// Polls all waiting files in one loop, so their quiet periods overlap instead of adding up.
// Stillness is counted from this call, not from the modification time, so a file that stays
// present needs a full quiet period here; a shorter max_wait settles none of them.
void settle_recent_files(BatchSelection& selection, const QStringList& candidates, const AppConfig& config,
                         std::chrono::milliseconds max_wait) {
    using std::chrono::steady_clock;
    struct Watched {
        qint64 size;
        QDateTime modified;
        steady_clock::time_point still_since;
    };
    QHash<QString, Watched> waiting;
    const auto now = steady_clock::now();
    for (const SkippedFile& skipped : selection.skipped) {
        if (skipped.reason == SkipReason::recently_changed) {
            const QFileInfo info(skipped.path);
            waiting.insert(skipped.path, {info.size(), info.lastModified(), now});
        }
    }
    const auto quiet =
        std::chrono::duration_cast<steady_clock::duration>(std::chrono::duration<double>(config.quiet_seconds));
    const auto deadline = now + max_wait;
    QSet<QString> settled;
    while (!waiting.isEmpty() && steady_clock::now() < deadline) {
        // Capped at the quiet period, so a period under 100 ms is not stretched to a whole poll
        // interval.
        std::this_thread::sleep_for(std::min<steady_clock::duration>(std::chrono::milliseconds(100), quiet));
        for (auto it = waiting.begin(); it != waiting.end();) {
            QFileInfo info(it.key());
            info.refresh();
            if (!info.exists()) {
                settled.insert(it.key()); // gone: the organizer says so
                it = waiting.erase(it);
                continue;
            }
            // Any difference counts, even a smaller size or an older time, and starts the period
            // again from this look.
            if (info.size() != it->size || info.lastModified() != it->modified) {
                *it = {info.size(), info.lastModified(), steady_clock::now()};
                ++it;
                continue;
            }
            if (steady_clock::now() - it->still_since >= quiet) {
                settled.insert(it.key());
                it = waiting.erase(it);
                continue;
            }
            ++it;
        }
    }
    if (settled.isEmpty()) {
        return;
    }
    // Walking the candidates again restores the found order: with a, b, c found and b settled
    // late, files becomes a, b, c, not a, c, b. The list must be the one that was screened, since
    // a path missing from it would drop out of files.
    QSet<QString> taken(selection.files.cbegin(), selection.files.cend());
    taken.unite(settled);
    selection.files.clear();
    for (const QString& path : candidates) {
        if (taken.contains(path)) {
            selection.files.append(path);
        }
    }
    selection.skipped.removeIf([&](const SkippedFile& skipped) { return settled.contains(skipped.path); });
}

// Four quiet periods plus a second: 2.5 s gives 10000 ms + 1 s = 11 s.
std::chrono::milliseconds settle_bound(double quiet_seconds) {
    return std::chrono::milliseconds(static_cast<qint64>(quiet_seconds * 4000)) + std::chrono::seconds(1);
}

BatchForecast forecast_batch(const QStringList& files, const AppConfig& config) {
    const FileTypeFilter filter(config.file_types);
    // Widened before multiplying: 4096 gives 4294967296 bytes, more than 32 bits hold.
    const qint64 limit = static_cast<qint64>(config.max_file_size_mb) * 1048576;
    BatchForecast forecast;
    for (const QString& file : files) {
        // The filter goes first, so a file that fails both tests counts once, as filtered out. A
        // file exactly at the limit still counts as one to move.
        if (!filter.matches(file)) {
            forecast.filtered_out += 1;
        } else if (QFileInfo(file).size() > limit) {
            forecast.too_large += 1;
        } else {
            forecast.to_move += 1;
        }
    }
    return forecast;
}

QuietWait wait_until_quiet(const QString& path, double quiet_seconds, std::chrono::milliseconds max_wait,
                           const std::atomic<bool>& keep_going) {
    using std::chrono::steady_clock;
    const auto quiet = std::chrono::duration_cast<steady_clock::duration>(std::chrono::duration<double>(quiet_seconds));
    const auto start = steady_clock::now();
    QFileInfo info(path);
    if (!info.exists()) {
        return QuietWait::quiet;
    }
    qint64 size = info.size();
    QDateTime modified = info.lastModified();
    // Counted from the file's own modification time, so a file written long ago needs no wait.
    const qint64 age_ms = std::abs(modified.msecsTo(QDateTime::currentDateTime()));
    // Places the file's age on the steady clock, so later changes to the system time do not
    // disturb the wait. With a 2 s period, a file modified 10 s ago skips the loop and one
    // modified 0.5 s ago waits about 1.5 s more.
    steady_clock::time_point last_change = start - std::chrono::milliseconds(age_ms);
    while (steady_clock::now() - last_change < quiet) {
        // Looked at only while the file is not yet quiet, so a file already quiet answers quiet
        // even when the flag is false or max_wait is zero.
        if (!keep_going.load()) {
            return QuietWait::stopped;
        }
        if (steady_clock::now() - start >= max_wait) {
            return QuietWait::still_changing;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // QFileInfo caches what it read; without this the loop would compare old values and miss a
        // writer.
        info.refresh();
        if (!info.exists()) {
            return QuietWait::quiet;
        }
        if (info.size() != size || info.lastModified() != modified) {
            size = info.size();
            modified = info.lastModified();
            // Uses the moment the change was seen, not the new modification time, so a writer that
            // sets an old date still restarts the period.
            last_change = steady_clock::now();
        }
    }
    return QuietWait::quiet;
}

} // namespace ordivane
