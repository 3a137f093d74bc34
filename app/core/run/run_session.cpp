// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/run/run_session.h"

#include "app/core/common/file_suffix.h"
#include "app/core/common/logger.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/organizer/batch_selection.h"
#include "app/core/organizer/planner.h"
#include "app/core/organizer/undo_service.h"
#include "app/core/platform/file_system_kind.h"
#include "app/core/platform/native_path.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/core/run/run_preview.h"
#include "app/core/watcher/directory_notifier.h"

#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace ordivane {

namespace {

void create_folder(const QString& path) {
    std::filesystem::create_directories(platform::native_path(path));
}

} // namespace

RunSession::Folder::Folder(AppConfig folder_config) : config(std::move(folder_config)) {}
RunSession::Folder::~Folder() = default;

RunSession::RunSession(AppConfig config, RunOptions options, RunParts parts, RunObserver& observer)
    : RunSession(std::vector<AppConfig>{std::move(config)}, std::move(options), parts, observer) {}

RunSession::RunSession(std::vector<AppConfig> folders, RunOptions options, RunParts parts, RunObserver& observer)
    : options_(std::move(options)), parts_(parts), observer_(observer), auto_organize_(options_.auto_organize) {
    if (folders.empty()) {
        throw std::invalid_argument("a run needs at least one watch folder");
    }
    if (parts_.database == nullptr && !options_.dry_run) {
        throw std::invalid_argument("a run that moves files needs a store to record them");
    }
    for (AppConfig& folder : folders) {
        folders_.push_back(std::make_unique<Folder>(std::move(folder)));
    }
}

RunSession::~RunSession() {
    watch_stopping_.store(true);
    for (const auto& folder : folders_) {
        if (folder->monitor) {
            folder->monitor->stop();
        }
    }
}

std::vector<AppConfig> RunSession::folder_configs() const {
    std::vector<AppConfig> configs;
    for (const auto& folder : folders_) {
        configs.push_back(folder->config);
    }
    return configs;
}

QString RunSession::refusal() const {
    if (const std::optional<QString> overlap = watch_folders_problem(folder_configs())) {
        return *overlap;
    }
    if (config().rules_engine && parts_.rules_engine != nullptr) {
        if (const std::optional<QString> failure = parts_.rules_engine->load_failure()) {
            return *failure;
        }
    }
    return options_.dry_run ? QString() : parts_.database->check_writable();
}

void RunSession::prepare() {
    // Reads the store and the rules as the organizer would, and changes nothing: the dry run's
    // plans and the watch's reports while auto-organize is off.
    for (const auto& folder : folders_) {
        folder->planner =
            std::make_unique<Planner>(folder->config, parts_.database, parts_.content_analyzer, parts_.rules_engine);
        // A dry run's folders share what they planned, as the organizers share the store's registry.
        if (folder != folders_.front()) {
            folder->planner->plan_together_with(*folders_.front()->planner);
        }
    }
    if (options_.dry_run) {
        return;
    }
    for (const auto& folder : folders_) {
        create_folder(folder->config.watch_folder);
        create_folder(folder->config.organized_folder);
        create_folder(folder->config.duplicate_folder);
        parts_.database->save_config(config_snapshot(folder->config), QStringLiteral("Session started"));
        folder->organizer = std::make_unique<VovaDiverizuz>(folder->config, parts_.database, parts_.content_analyzer,
                                                            parts_.rules_engine);
    }

    const qint64 id = parts_.database->start_session(options_.mode == RunMode::batch ? QStringLiteral("batch")
                                                                                     : QStringLiteral("continuous"),
                                                     config().watch_folder);
    // The store answers -1 when it could not open the session; the run goes on without one.
    if (id >= 0) {
        session_id_ = id;
        for (const auto& folder : folders_) {
            folder->organizer->set_session(id);
        }
    }
}

RecoveryReport RunSession::recover() {
    if (options_.dry_run || parts_.database == nullptr) {
        return {};
    }
    return recover_interrupted_moves(*parts_.database);
}

BatchSelection RunSession::select_batch() const {
    BatchSelection all;
    for (const auto& folder : folders_) {
        if (!running_.load()) {
            break; // stopped while listing: what was found so far is not used
        }
        const BatchSelection one =
            screen_batch_files(batch_candidates(folder->config), folder->config, SystemClock::instance(), false);
        all.files += one.files;
        all.skipped += one.skipped;
    }
    return all;
}

FileOutcome RunSession::skipped_outcome(const SkippedFile& skipped) const {
    FileOutcome outcome;
    outcome.source = skipped.path;
    outcome.reason = decision_reason_of(skipped.reason);
    outcome.message = skip_reason_text(skipped.reason, folder_of(skipped.path).config.quiet_seconds);
    outcome.size = QFileInfo(skipped.path).size();
    outcome.dry_run = options_.dry_run;
    return outcome;
}

RunSession::Folder& RunSession::folder_of(const QString& path) const {
    for (const auto& folder : folders_) {
        if (lies_in_watch_folder(path, folder->config)) {
            return *folder;
        }
    }
    return *folders_.front();
}

FileOutcome RunSession::take(Folder& folder, const QString& path, bool plan_alone) {
    if (options_.dry_run || plan_alone) {
        if (plan_alone) {
            // Each file on its own: nothing the previous ones would have taken is held against
            // it, as they stay where they are.
            folder.planner->reset();
        }
        return folder.planner->plan_file(path);
    }
    return folder.organizer->organize_file(path);
}

VovaDiverizuz* RunSession::halted_organizer() const {
    for (const auto& folder : folders_) {
        if (folder->organizer && folder->organizer->halted()) {
            return folder->organizer.get();
        }
    }
    return nullptr;
}

void RunSession::report_halt() {
    if (VovaDiverizuz* organizer = halted_organizer(); organizer != nullptr && !halt_reported_.exchange(true)) {
        observer_.run_halted(organizer->halt_message());
    }
}

void RunSession::run_batch(const QStringList& files) {
    const int total = static_cast<int>(files.size());
    BatchSummary summary;
    summary.total = total;
    for (int i = 1; i <= total; ++i) {
        if (!running_.load()) {
            break;
        }
        const QString& file = files[i - 1];
        Folder& folder = folder_of(file);
        const double quiet = folder.config.quiet_seconds;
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
        const FileOutcome outcome = take(folder, file, false);
        if (left_in_place_on_purpose(outcome)) {
            summary.left_in_place += 1;
        } else {
            (outcome.success ? summary.succeeded : summary.failed) += 1;
        }
        observer_.file_done(outcome);
        observer_.batch_progress(i, total);
        if (halted()) {
            report_halt();
            break;
        }
    }
    observer_.batch_finished(summary);
}

void RunSession::watched(Folder& folder, const QString& path) {
    // One file at a time, whichever folder it came from: the organizers share the store's
    // registry, so the same content arriving in two folders is a repeat in the second.
    const std::lock_guard line(organize_mutex_);
    if (!running_.load() || watch_stopping_.load() || folder.lost) {
        return;
    }
    observer_.file_done(take(folder, path, !options_.dry_run && !auto_organize_.load()));
    report_halt();
}

bool RunSession::would_now_move(Folder& folder, const QString& path) {
    if (!folder.config.rules_engine || parts_.rules_engine == nullptr ||
        !parts_.rules_engine->time_may_change_decision(path)) {
        return false;
    }
    const std::lock_guard line(organize_mutex_);
    if (!running_.load() || watch_stopping_.load()) {
        return false;
    }
    folder.planner->reset();
    return folder.planner->plan_file(path).moves();
}

void RunSession::report_folder_lost(Folder& folder, const QString& reason) {
    bool others = false;
    {
        const std::lock_guard line(organize_mutex_);
        if (folder.lost || !running_.load() || watch_stopping_.load()) {
            return;
        }
        folder.lost = true;
        for (const auto& other : folders_) {
            others = others || (!other->lost && other->monitor);
        }
    }
    observer_.folder_lost(folder.config.watch_folder, reason, others);
}

void RunSession::start_watch() {
    watch_stopping_.store(false);
    const auto kind_of = options_.unwatchable_file_system ? options_.unwatchable_file_system : [](const QString& path) {
        return platform::unwatchable_file_system(path);
    };
    try {
        for (const auto& owned : folders_) {
            Folder& folder = *owned;
            const AppConfig& config = folder.config;
            const WatchTimings timings =
                options_.watch_timings.value_or(watch_timings_for(config.quiet_seconds, config.scan_interval_sec));
            const FileCallback callback = [this, &folder](const QString& path) { watched(folder, path); };
            folder.polled = kind_of(config.watch_folder);
            std::unique_ptr<DirectoryNotifier> notifier;
            if (options_.notifier) {
                notifier = options_.notifier();
            } else if (folder.polled) {
                // The kernel's notifier sees no change made on another machine: the folder is
                // listed at every scan interval instead.
                app_logger().info("{} lies on a {} file system: listing it every {} s", to_std(config.watch_folder),
                                  to_std(*folder.polled), config.scan_interval_sec);
                notifier = make_polling_notifier(timings.rescan);
            } else {
                notifier = make_directory_notifier(timings.rescan);
            }
            folder.monitor =
                std::make_unique<FolderMonitor>(config.watch_folder, callback, std::move(notifier), timings);
            folder.monitor->set_folder_gone_callback(
                [this, &folder](const QString& reason) { report_folder_lost(folder, reason); });
            // An undo made by another process (the command line's, the window's) leaves its file where
            // it put it, as this process's own undos do.
            if (parts_.database != nullptr) {
                folder.monitor->set_restore_check(restore_check_for(*parts_.database));
            }
            if (!options_.dry_run) {
                folder.monitor->set_retry_check(
                    [this, &folder](const QString& path) { return would_now_move(folder, path); });
            }
            folder.monitor->set_take_existing(options_.organize_existing);
            // Every folder the run writes into is left out of every recursive watch.
            QStringList excluded;
            for (const auto& any : folders_) {
                excluded << any->config.organized_folder << any->config.duplicate_folder << any->config.backup_folder;
            }
            folder.monitor->set_recursive(config.recursive, excluded, config.include_hidden);
            folder.monitor->start();
        }
    } catch (...) {
        watch_stopping_.store(true);
        for (const auto& folder : folders_) {
            if (folder->monitor) {
                folder->monitor->stop();
            }
        }
        throw;
    }
}

bool RunSession::watching() const {
    for (const auto& folder : folders_) {
        if (folder->monitor && folder->monitor->is_running()) {
            return true;
        }
    }
    return false;
}

QList<PolledFolder> RunSession::polled_folders() const {
    QList<PolledFolder> polled;
    for (const auto& folder : folders_) {
        if (folder->monitor && folder->polled) {
            polled.append({folder->config.watch_folder, *folder->polled, folder->config.scan_interval_sec});
        }
    }
    return polled;
}

void RunSession::stop_watch() {
    // No folder hands a file over from here on; the one in hand is finished.
    watch_stopping_.store(true);
    // First: the monitors' stops wait for the file in hand, whose analysis ends here at once.
    const bool any =
        std::any_of(folders_.begin(), folders_.end(), [](const auto& folder) { return folder->monitor != nullptr; });
    if (parts_.content_analyzer != nullptr && any) {
        parts_.content_analyzer->stop();
    }
    for (const auto& folder : folders_) {
        if (folder->monitor) {
            folder->monitor->stop();
        }
    }
}

void RunSession::leave_alone(const QString& path) {
    Folder& folder = folder_of(path);
    if (folder.monitor) {
        folder.monitor->leave_alone(path);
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
    if (session_id_) {
        if (const std::optional<OrganizerStats> counts = stats()) {
            parts_.database->end_session(*session_id_, counts->processed);
        }
    }
    session_id_.reset();
}

std::optional<OrganizerStats> RunSession::stats() const {
    std::optional<OrganizerStats> total;
    for (const auto& folder : folders_) {
        if (folder->organizer) {
            const OrganizerStats one = folder->organizer->get_stats();
            OrganizerStats& sum = total ? *total : total.emplace();
            sum.processed += one.processed;
            sum.duplicates += one.duplicates;
            sum.errors += one.errors;
        }
    }
    return total;
}

bool RunSession::halted() const {
    return halted_organizer() != nullptr;
}

} // namespace ordivane
