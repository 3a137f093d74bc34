// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What a batch run leaves where it is among the files it found: files a downloader is still
// writing, empty placeholders (a browser makes one under the final name before the data
// comes), and files changed within the quiet period. The window lists every skipped file in
// the feed and counts them in the summary; nothing skipped is touched.

#include "app/core/common/clock.h"
#include "app/core/organizer/decision.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>

namespace ordivane {

struct AppConfig;

enum class SkipReason {
    still_downloading,
    empty,
    recently_changed,
    symbolic_link,
    invalid_name,
    hidden,
};

// The feed's words for a reason: "skipped: still downloading", "skipped: empty file",
// "skipped: changed within the last {quiet} s" (the quiet period, as few digits as it needs);
// for a link, an undecodable name and a hidden file the organizer's own words
// (left_alone_message).
QString skip_reason_text(SkipReason reason, double quiet_seconds);

// The reason a file skipped for `reason` reports: in_progress, empty, symlink, invalid_name, hidden.
DecisionReason decision_reason_of(SkipReason reason);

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
// to leave. A file is judged in this order: a link, a name that is not valid UTF-8 or a hidden
// name (entry_left_alone, with the configuration's include_hidden), still downloading (download_rule.h), empty, then
// modified less than `config.quiet_seconds` before `clock`'s now (either way: a time in the
// future is as suspicious). A file that vanished meanwhile stays in `files`; the organizer
// reports it.
// With `pass_over_recent` false, files changed within the quiet period stay among the files to
// organize, for a worker that waits for each with wait_until_quiet.
BatchSelection screen_batch_files(const QStringList& candidates, const AppConfig& config,
                                  const Clock& clock = SystemClock::instance(), bool pass_over_recent = true);

// What the decision will make of `files` by their name and size alone: how many the file types
// filter leaves in place, how many it takes but the size limit refuses, and how many are left to
// move. What a rule or a repeat makes of a file is left to the run (or its preview): finding out
// needs the files' contents.
struct BatchForecast {
    int filtered_out = 0;
    int too_large = 0;
    int to_move = 0;
};
BatchForecast forecast_batch(const QStringList& files, const AppConfig& config);

enum class QuietWait {
    quiet,          // unchanged for the quiet period (or gone: the organizer says so)
    still_changing, // a writer is still at work after `max_wait`
    stopped,        // `keep_going` turned false
};

// Waits, at most `max_wait`, until the file at `path` has not changed size or modification time
// for `quiet_seconds`; at once when it already has. Checks `keep_going` between looks.
QuietWait wait_until_quiet(const QString& path, double quiet_seconds, std::chrono::milliseconds max_wait,
                           const std::atomic<bool>& keep_going);

// How long a batch waits for a file that only just arrived: a few quiet periods, plus a second.
std::chrono::milliseconds settle_bound(double quiet_seconds);

// Waits, at most `max_wait`, for the files skipped as changed within the quiet period to hold
// still for that long, and moves each one that did back among the files to organize, in the
// order found. A file still changing when the wait ends (a writer at work) stays skipped. For a
// front end that has no one to tell "press Start again", such as a scheduled command.
void settle_recent_files(BatchSelection& selection, const QStringList& candidates, const AppConfig& config,
                         std::chrono::milliseconds max_wait);

} // namespace ordivane
