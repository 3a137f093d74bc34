// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What a batch run leaves where it is among the files it found: files a downloader is still
// writing, empty placeholders (a browser makes one under the final name before the data
// comes), and files changed within the quiet period. The window lists every skipped file in
// the feed and counts them in the summary; nothing skipped is touched.

#include "app/core/common/clock.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

namespace ordivane {

struct AppConfig;

enum class SkipReason {
    StillDownloading,
    Empty,
    RecentlyChanged,
};

// The feed's words for a reason: "skipped: still downloading", "skipped: empty file",
// "skipped: changed within the last {quiet} s" (the quiet period, as few digits as it needs).
QString skip_reason_text(SkipReason reason, double quiet_seconds);

struct SkippedFile {
    QString path;
    SkipReason reason;
};

struct BatchSelection {
    QStringList files;          // to organize, in the order found
    QList<SkippedFile> skipped; // left in place, in the order found

    int skipped_for(SkipReason reason) const;
};

// Splits `candidates` (files at the top of the watch folder) into those to organize and those
// to leave. A file is judged in this order: still downloading (download_rule.h), empty, then
// modified less than `config.quiet_seconds` before `clock`'s now (either way: a time in the
// future is as suspicious). A file that vanished meanwhile stays in `files`; the organizer
// reports it.
BatchSelection screen_batch_files(const QStringList& candidates, const AppConfig& config,
                                  const Clock& clock = SystemClock::instance());

// Waits, at most `max_wait`, for the files skipped as changed within the quiet period to hold
// still for that long, and moves each one that did back among the files to organize, in the
// order found. A file still changing when the wait ends (a writer at work) stays skipped. For a
// front end that has no one to tell "press Start again", such as a scheduled command.
void settle_recent_files(BatchSelection& selection, const QStringList& candidates, const AppConfig& config,
                         std::chrono::milliseconds max_wait);

} // namespace ordivane
