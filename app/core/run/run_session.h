// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// One run of the organizer, the same for the window and the command line: prepared (the run's
// folders, the configuration snapshot, the organizer, the session row), the moves a stopped
// process left open resolved, the batch's files selected and screened, then a batch or a watch
// run, stopped and ended. Every file's outcome and the run's events go to a RunObserver.
//
// Threads: run_batch runs on its caller's thread; a watch organizes on the folder monitor's own
// thread. request_stop and the accessors are safe from any thread; the rest belongs to the
// thread that owns the session.

#include "app/core/organizer/batch_screening.h"
#include "app/core/organizer/config.h"
#include "app/core/organizer/move_recovery.h"
#include "app/core/organizer/organizer.h"
#include "app/core/run/run_observer.h"
#include "app/core/watcher/watcher.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace ordivane {

class ContentAnalyzer;
class Database;
class DirectoryNotifier;
class Planner;
class RulesEngine;

// Where the two front ends really differ.
struct RunOptions {
    RunMode mode = RunMode::batch;
    // Plan every file and change nothing: no folder, snapshot, session row or move; the store
    // (which may then be absent) and the rules are only read.
    bool dry_run = false;
    // Continuous mode with this off: each new file is planned on its own, reported and left
    // where it is. Can change during the watch (set_auto_organize).
    bool auto_organize = true;
    // The watch's notifier; the platform's when unset.
    std::function<std::unique_ptr<DirectoryNotifier>()> notifier;
    // The watch's timings; those of the quiet period when unset.
    std::optional<WatchTimings> watch_timings;
};

// The engine objects a run borrows; they must outlive the session. The store may be null only
// for a dry run; the analyzer and the rules engine may be null.
struct RunParts {
    Database* database = nullptr;
    ContentAnalyzer* content_analyzer = nullptr;
    RulesEngine* rules_engine = nullptr;
};

class RunSession final {
public:
    // Nothing happens on disk until prepare().
    RunSession(AppConfig config, RunOptions options, RunParts parts, RunObserver& observer);
    ~RunSession(); // stops a watch still running; does not end the session row
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    const AppConfig& config() const { return config_; }
    const RunOptions& options() const { return options_; }

    // Why this run must not start, or empty when it may. With rules on, a rules file that exists
    // but could not be loaded ("The rules file ... cannot be loaded: ..."): without its rules the
    // run would file everything by extension as if the user had none. Then, except for a dry
    // run, a store that cannot record the moves ("... is read-only"): moves nobody could undo are
    // refused before anything starts.
    QString refusal() const;

    // Creates the watch, output and duplicates folders, stores the configuration snapshot, builds
    // the organizer and opens the session row (a store that cannot open one leaves the run
    // without). A dry run only builds its planner. Throws on failure; end() then closes what
    // was opened.
    void prepare();
    // Resolves the moves a stopped process left open and removes stale partial copies in the
    // output and duplicates folders, so the run starts from a history that matches the disk.
    // After prepare(); nothing for a dry run.
    RecoveryReport recover();

    // The files a batch takes and those it leaves in place (still downloading, empty). Files
    // changed within the quiet period are among the files: the batch waits for each. Throws
    // std::filesystem::filesystem_error when the watch folder cannot be listed.
    BatchSelection select_batch() const;
    // A file the selection left, as its outcome (reason in_progress or empty).
    FileOutcome skipped_outcome(const SkippedFile& skipped) const;

    // Organizes (plans) `files` in order on the calling thread, each after it has held still
    // for the quiet period, and reports each; returns after the last, after request_stop()
    // (the file in hand is finished) or once the organizer halted.
    void run_batch(const QStringList& files);

    // Starts the watch of the watch folder. Throws NotifierError when it cannot start.
    void start_watch();
    bool watching() const;
    // Ends the watch and waits for the file in hand. Does nothing without a watch.
    void stop_watch();
    // From the next watched file on. Safe from any thread.
    void set_auto_organize(bool on) { auto_organize_.store(on); }
    // A file an undo put back into the watch folder stays there until it changes.
    void leave_alone(const QString& path);

    // No file is started after this, and the analysis in hand is cancelled so a long text
    // recognition ends at its next word; the file in hand is still organized with what was read.
    void request_stop();

    // Writes the session row's end with the count of files moved; once, later calls do nothing.
    void end();
    // A session row was opened and not yet ended.
    bool session_open() const { return session_id_.has_value(); }

    // The organizer's counters; absent before prepare() and in a dry run.
    std::optional<OrganizerStats> stats() const;
    bool halted() const;

private:
    FileOutcome take(const QString& path, bool plan_alone);
    void watched(const QString& path);

    const AppConfig config_;
    const RunOptions options_;
    const RunParts parts_;
    RunObserver& observer_;

    std::unique_ptr<VovaDiverizuz> organizer_;
    std::unique_ptr<Planner> planner_;
    std::unique_ptr<FolderMonitor> monitor_;
    std::optional<qint64> session_id_;
    std::atomic<bool> running_{true};
    std::atomic<bool> auto_organize_{true};
    std::atomic<bool> halt_reported_{false};
};

} // namespace ordivane
