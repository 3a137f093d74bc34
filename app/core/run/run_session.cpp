// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/run/run_session.h"

#include "app/core/common/file_suffix.h"
#include "app/core/common/logger.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/organizer/batch_selection.h"
#include "app/core/organizer/planner.h"
#include "app/core/organizer/undo_service.h"
#include "app/core/platform/native_path.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/core/watcher/directory_notifier.h"

#include <QFileInfo>

#include <filesystem>
#include <stdexcept>

namespace ordivane {

namespace {

void create_folder(const QString& path) {
    std::filesystem::create_directories(platform::native_path(path));
}

} // namespace

RunSession::RunSession(AppConfig config, RunOptions options, RunParts parts, RunObserver& observer)
    : config_(std::move(config)), options_(std::move(options)), parts_(parts), observer_(observer),
      auto_organize_(options_.auto_organize) {
    if (parts_.database == nullptr && !options_.dry_run) {
        throw std::invalid_argument("a run that moves files needs a store to record them");
    }
}

RunSession::~RunSession() {
    if (monitor_) {
        monitor_->stop();
    }
}

QString RunSession::refusal() const {
    if (config_.rules_engine && parts_.rules_engine != nullptr) {
        if (const std::optional<QString> failure = parts_.rules_engine->load_failure()) {
            return *failure;
        }
    }
    return options_.dry_run ? QString() : parts_.database->check_writable();
}

void RunSession::prepare() {
    // Reads the store and the rules as the organizer would, and changes nothing: the dry run's
    // plans and the watch's reports while auto-organize is off.
    planner_ = std::make_unique<Planner>(config_, parts_.database, parts_.content_analyzer, parts_.rules_engine);
    if (options_.dry_run) {
        return;
    }
    create_folder(config_.watch_folder);
    create_folder(config_.organized_folder);
    create_folder(config_.duplicate_folder);

    parts_.database->save_config(config_snapshot(config_), QStringLiteral("Session started"));
    organizer_ =
        std::make_unique<VovaDiverizuz>(config_, parts_.database, parts_.content_analyzer, parts_.rules_engine);

    const qint64 id = parts_.database->start_session(
        options_.mode == RunMode::batch ? QStringLiteral("batch") : QStringLiteral("continuous"), config_.watch_folder);
    // The store answers -1 when it could not open the session; the run goes on without one.
    if (id >= 0) {
        session_id_ = id;
        organizer_->set_session(id);
    }
}

RecoveryReport RunSession::recover() {
    if (options_.dry_run || parts_.database == nullptr) {
        return {};
    }
    return recover_interrupted_moves(*parts_.database);
}

BatchSelection RunSession::select_batch() const {
    return screen_batch_files(batch_candidates(config_), config_, SystemClock::instance(), false);
}

FileOutcome RunSession::skipped_outcome(const SkippedFile& skipped) const {
    FileOutcome outcome;
    outcome.source = skipped.path;
    outcome.reason = decision_reason_of(skipped.reason);
    outcome.message = skip_reason_text(skipped.reason, config_.quiet_seconds);
    outcome.size = QFileInfo(skipped.path).size();
    outcome.dry_run = options_.dry_run;
    return outcome;
}

FileOutcome RunSession::take(const QString& path, bool plan_alone) {
    if (options_.dry_run || plan_alone) {
        if (plan_alone) {
            // Each file on its own: nothing the previous ones would have taken is held against
            // it, as they stay where they are.
            planner_->reset();
        }
        return planner_->plan_file(path);
    }
    return organizer_->organize_file(path);
}

void RunSession::run_batch(const QStringList& files) {
    const int total = static_cast<int>(files.size());
    BatchSummary summary;
    summary.total = total;
    const double quiet = config_.quiet_seconds;
    for (int i = 1; i <= total; ++i) {
        if (!running_.load()) {
            break;
        }
        const QString& file = files[i - 1];
        // A file that only just arrived may still be being written: it is taken once it has held
        // still for the quiet period, and left where it is if a writer is still at work.
        const QuietWait waited = wait_until_quiet(file, quiet, settle_bound(quiet), running_);
        if (waited == QuietWait::stopped) {
            break;
        }
        if (waited == QuietWait::still_changing) {
            summary.left_in_place += 1; // left for a later run: the feed says why
            observer_.file_still_changing(skipped_outcome({file, SkipReason::recently_changed}));
            observer_.batch_progress(i, total);
            continue;
        }
        const FileOutcome outcome = take(file, false);
        if (left_in_place_on_purpose(outcome)) {
            summary.left_in_place += 1;
        } else {
            (outcome.success ? summary.succeeded : summary.failed) += 1;
        }
        observer_.file_done(outcome);
        observer_.batch_progress(i, total);
        if (halted()) {
            halt_reported_.store(true);
            observer_.run_halted(organizer_->halt_message());
            break;
        }
    }
    observer_.batch_finished(summary);
}

void RunSession::watched(const QString& path) {
    if (!running_.load()) {
        return;
    }
    observer_.file_done(take(path, !options_.dry_run && !auto_organize_.load()));
    if (halted() && !halt_reported_.exchange(true)) {
        observer_.run_halted(organizer_->halt_message());
    }
}

void RunSession::start_watch() {
    const WatchTimings timings =
        options_.watch_timings.value_or(watch_timings_for(config_.quiet_seconds, config_.scan_interval_sec));
    const FileCallback callback = [this](const QString& path) { watched(path); };
    monitor_ = options_.notifier
                   ? std::make_unique<FolderMonitor>(config_.watch_folder, callback, options_.notifier(), timings)
                   : std::make_unique<FolderMonitor>(config_.watch_folder, callback, timings);
    monitor_->set_folder_gone_callback([this](const QString& reason) {
        if (running_.load()) {
            observer_.watch_folder_lost(reason);
        }
    });
    // An undo made by another process (the command line's, the window's) leaves its file where it
    // put it, as this process's own undos do.
    if (parts_.database != nullptr) {
        monitor_->set_restore_check(restore_check_for(*parts_.database));
    }
    monitor_->set_recursive(config_.recursive,
                            {config_.organized_folder, config_.duplicate_folder, config_.backup_folder},
                            config_.include_hidden);
    monitor_->start();
}

bool RunSession::watching() const {
    return monitor_ && monitor_->is_running();
}

void RunSession::stop_watch() {
    if (monitor_) {
        // First: the monitor's stop waits for the file in hand, whose analysis ends here at once.
        if (parts_.content_analyzer != nullptr) {
            parts_.content_analyzer->stop();
        }
        monitor_->stop();
    }
}

void RunSession::leave_alone(const QString& path) {
    if (monitor_) {
        monitor_->leave_alone(path);
    }
}

void RunSession::request_stop() {
    running_.store(false);
    // The analysis in hand ends at once, whatever it reads: its worker process is killed.
    if (parts_.content_analyzer != nullptr) {
        parts_.content_analyzer->stop();
    }
}

void RunSession::end() {
    if (session_id_ && organizer_) {
        parts_.database->end_session(*session_id_, organizer_->get_stats().processed);
    }
    session_id_.reset();
}

std::optional<OrganizerStats> RunSession::stats() const {
    if (!organizer_) {
        return std::nullopt;
    }
    return organizer_->get_stats();
}

bool RunSession::halted() const {
    return organizer_ && organizer_->halted();
}

} // namespace ordivane
