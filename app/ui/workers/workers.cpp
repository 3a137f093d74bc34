// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/workers/workers.h"

#include "app/core/organizer/batch_screening.h"

#include "app/core/common/file_suffix.h"
#include "app/core/content_analyzer/content_analyzer.h"

namespace ordivane::ui {

namespace {

// The organizer may have no analyzer, and then there is nothing to cancel.
void cancel_analysis(const VovaDiverizuz& organizer) {
    if (ContentAnalyzer* analyzer = organizer.content_analyzer()) {
        analyzer->cancel();
    }
}

} // namespace

// Decides which signal and count a result gets: these four reasons lead to file_skipped, any other
// to file_processed with its success flag.
bool left_in_place(const OrganizeDetails& details) {
    return details.reason == DecisionReason::filtered || details.reason == DecisionReason::symlink ||
           details.reason == DecisionReason::invalid_name || details.reason == DecisionReason::hidden;
}

OrganizerThread::OrganizerThread(std::shared_ptr<VovaDiverizuz> organizer, std::shared_ptr<Planner> planner,
                                 bool auto_organize, QObject* parent)
    : QThread(parent), organizer_(std::move(organizer)), planner_(std::move(planner)), auto_organize_(auto_organize) {}

// Takes one of two paths per file, plan only or organize, and reads the auto-organize flag afresh
// each time, so a switch applies from the next file. Files arriving after stop() are dropped
// without a signal.
void OrganizerThread::process_file(const QString& path) {
    if (!running_.load()) {
        return;
    }
    if (planner_ && !auto_organize_.load()) {
        // Each file on its own: nothing the previous ones would have taken is held against it,
        // as they stay where they are.
        planner_->reset();
        const FilePlan plan = planner_->plan_file(path);
        Q_EMIT file_previewed(file_name_of(path), plan.moves() ? plan.category : QString(), plan_reason_text(plan));
        return;
    }
    OrganizeDetails details;
    const OrganizeResult result = organizer_->organize_file(path, &details);
    const QString name = file_name_of(path);
    if (left_in_place(details)) {
        Q_EMIT file_skipped(name, result.message);
    } else {
        Q_EMIT file_processed(name, result.success, feed_message(result, name), result.category, result.file_size);
    }
    // exchange returns the previous value, so only the first halted result gets past this test,
    // even if later files report a halt too.
    if (result.halted && !halt_reported_.exchange(true)) {
        Q_EMIT run_halted(organizer_->halt_message());
    }
}

// Once the run has been stopped, the loss of the folder is no longer news and is not reported.
void OrganizerThread::report_folder_gone(const QString& reason) {
    if (!running_.load()) {
        return;
    }
    Q_EMIT watch_folder_lost(reason);
}

void OrganizerThread::stop() {
    running_.store(false);
    cancel_analysis(*organizer_);
}

void OrganizerThread::run() {
    while (running_.load()) {
        msleep(100);
    }
}

BatchOrganizerThread::BatchOrganizerThread(std::shared_ptr<VovaDiverizuz> organizer, QStringList files, QObject* parent)
    : QThread(parent), organizer_(std::move(organizer)), files_(std::move(files)) {}

// The flag goes down before the analysis is cancelled, so when the file in hand returns early the
// loop already sees the stop and takes no further file.
void BatchOrganizerThread::stop() {
    running_.store(false);
    cancel_analysis(*organizer_);
}

// Of five files with three organized, one filtered and one still being written, the batch ends
// with batch_complete(5, 3, 1) and a left-in-place count of 1. After a stop or halt the total is
// still the full list, so the counts can add up to less.
void BatchOrganizerThread::run() {
    const int total = static_cast<int>(files_.size());
    int success = 0;
    int failed = 0;
    for (int i = 1; i <= total; ++i) {
        if (!running_.load()) {
            break;
        }
        const QString& file = files_[i - 1];
        // A file that only just arrived may still be being written: it is taken once it has held
        // still for the quiet period, and left where it is if a writer is still at work.
        const double quiet = organizer_->config().quiet_seconds;
        // The wait is given running_ too, so a stop need not sit out the quiet period; the file
        // then ends the batch uncounted and without a progress step.
        const QuietWait waited = wait_until_quiet(file, quiet, settle_bound(quiet), running_);
        if (waited == QuietWait::stopped) {
            break;
        }
        if (waited == QuietWait::still_changing) {
            failed += 1; // not organized: the summary counts it, the feed says why
            Q_EMIT file_skipped(file_name_of(file), skip_reason_text(SkipReason::RecentlyChanged, quiet));
            Q_EMIT progress_update(i, total);
            continue;
        }
        OrganizeDetails details;
        const OrganizeResult result = organizer_->organize_file(file, &details);
        const QString name = file_name_of(file);
        if (left_in_place(details)) {
            // Atomic because left_in_place_count() may be read from another thread while the batch
            // runs.
            left_in_place_.fetch_add(1);
            Q_EMIT file_skipped(name, result.message);
        } else {
            Q_EMIT file_processed(name, result.success, feed_message(result, name), result.category, result.file_size);
            (result.success ? success : failed) += 1;
        }
        Q_EMIT progress_update(i, total);
        // Tested only after the file's own result and progress are out, so the file that met the
        // halt is still reported and counted.
        if (result.halted) {
            Q_EMIT run_halted(organizer_->halt_message());
            break;
        }
        msleep(50);
    }
    // Reached after a full run, a stop and a halt alike, and for an empty list, which reports
    // three zeros.
    Q_EMIT batch_complete(total, success, failed);
}

} // namespace ordivane::ui
