// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// One run of the organizer, the same for the window and the command line: prepared (the run's
// folders, the configuration snapshots, the organizers, the session row), the moves a stopped
// process left open resolved, the batch's files selected and screened, then a batch or a watch
// run, stopped and ended. Every file's outcome and the run's events go to a RunObserver.
//
// A run may take several watch folders, each with its own output and duplicates folders: a batch
// takes them one after another, a watch watches them all at once (one notifier each) and
// organizes what they hand over one file at a time, whichever folder it came from. A folder on a
// file system the kernel's notifier cannot see into (a network share) is watched by listing it
// at every scan interval.
//
// Threads: run_batch runs on its caller's thread; a watch organizes on its folder monitors' own
// threads, never two files at once. request_stop and the accessors are safe from any thread;
// the rest belongs to the thread that owns the session.

#include "app/core/organizer/batch_screening.h"
#include "app/core/organizer/config.h"
#include "app/core/organizer/move_recovery.h"
#include "app/core/organizer/organizer.h"
#include "app/core/run/run_observer.h"
#include "app/core/watcher/watcher.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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
    // A watch first takes the files already in its folders, then what comes.
    bool organize_existing = false;
    // The kind of file system of a folder the notifier cannot see into ("NFS"), or nothing;
    // the platform's answer when unset.
    std::function<std::optional<QString>(const QString& folder)> unwatchable_file_system;
};

// A watch folder listed at every scan interval instead of (besides) being watched.
struct PolledFolder {
    QString folder;
    QString file_system; // "NFS", "SMB", "FUSE", ...
    int interval_sec = 0;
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
    // Nothing happens on disk until prepare(). `folders` holds one configuration per watch
    // folder, the first one first (std::invalid_argument when empty).
    RunSession(AppConfig config, RunOptions options, RunParts parts, RunObserver& observer);
    RunSession(std::vector<AppConfig> folders, RunOptions options, RunParts parts, RunObserver& observer);
    ~RunSession(); // stops a watch still running; does not end the session row
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // The first folder's configuration, and every folder's.
    const AppConfig& config() const { return folders_.front()->config; }
    std::vector<AppConfig> folder_configs() const;
    const RunOptions& options() const { return options_; }

    // Why this run must not start, or empty when it may. First, folders that overlap (one inside
    // another, or inside one's output or duplicates folder). With rules on, a rules file that exists
    // but could not be loaded ("The rules file ... cannot be loaded: ..."): without its rules the
    // run would file everything by extension as if the user had none. Then, except for a dry
    // run, a store that cannot record the moves ("... is read-only"): moves nobody could undo are
    // refused before anything starts.
    QString refusal() const;

    // Creates the watch, output and duplicates folders, stores a configuration snapshot and
    // builds an organizer for each folder, and opens the session row (a store that cannot open one leaves the run
    // without). A dry run only builds its planner. Throws on failure; end() then closes what
    // was opened.
    void prepare();
    // Resolves the moves a stopped process left open and removes stale partial copies in the
    // output and duplicates folders, so the run starts from a history that matches the disk.
    // After prepare(); nothing for a dry run.
    RecoveryReport recover();

    // The files a batch takes and those it leaves in place (still downloading, empty), folder
    // after folder. Files changed within the quiet period are among the files: the batch waits
    // for each. Throws std::filesystem::filesystem_error when a watch folder cannot be listed.
    // After request_stop() the folders not yet listed are left out.
    BatchSelection select_batch() const;
    // A file the selection left, as its outcome (reason in_progress or empty).
    FileOutcome skipped_outcome(const SkippedFile& skipped) const;

    // Organizes (plans) `files` in order on the calling thread, each after it has held still
    // for the quiet period, and reports each; returns after the last, after request_stop()
    // (the file in hand is finished) or once the organizer halted.
    void run_batch(const QStringList& files);

    // Starts the watch of every folder. Throws NotifierError when one cannot start (the others
    // are stopped again).
    void start_watch();
    bool watching() const;
    // The folders the started watch lists at every scan interval, because the notifier cannot
    // see into their file system.
    QList<PolledFolder> polled_folders() const;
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
    // One watch folder of the run, with what works on it.
    struct Folder {
        explicit Folder(AppConfig folder_config);
        ~Folder();
        const AppConfig config;
        std::unique_ptr<VovaDiverizuz> organizer;
        std::unique_ptr<Planner> planner;
        std::unique_ptr<FolderMonitor> monitor;
        std::optional<QString> polled; // the file system's kind when listed at every interval
        bool lost = false;             // under organize_mutex_
    };

    // The folder `path` lies in (the first when none: a path handed in from elsewhere).
    Folder& folder_of(const QString& path) const;
    FileOutcome take(Folder& folder, const QString& path, bool plan_alone);
    void watched(Folder& folder, const QString& path);
    // Whether a file left in place would now move (its rules' age conditions came true).
    bool would_now_move(Folder& folder, const QString& path);
    void report_folder_lost(Folder& folder, const QString& reason);
    void report_halt();
    VovaDiverizuz* halted_organizer() const;

    const RunOptions options_;
    const RunParts parts_;
    RunObserver& observer_;

    std::vector<std::unique_ptr<Folder>> folders_;
    std::optional<qint64> session_id_;
    // The watch's one organizing line: the folders' monitors hand their files over one at a time.
    std::mutex organize_mutex_;
    std::atomic<bool> running_{true};
    std::atomic<bool> watch_stopping_{false};
    std::atomic<bool> auto_organize_{true};
    std::atomic<bool> halt_reported_{false};
};

} // namespace ordivane
