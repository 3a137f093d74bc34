// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The window's side of a run, without widgets: the engine's run session (app/core/run) made from
// the settings record, its batch run on a thread of its own or its watch started, what it
// reports passed on as queued signals, and its stop at Stop, at close and after a failed start.
//
// No stop blocks the event loop: the watch is ended on a helper thread and every wait for a
// thread runs the event loop, so the window repaints and answers while the file in hand is
// finished. A wait that runs out never ends a thread by force: the thread is retired, finishes
// its file and is deleted once it has ended; destroying the controller waits for it.

#include "app/core/organizer/batch_screening.h"
#include "app/core/organizer/config.h"
#include "app/core/organizer/file_outcome.h"
#include "app/core/organizer/organizer.h"
#include "app/core/run/run_observer.h"
#include "app/core/run/run_session.h"
#include "app/ui/window/thread_keeper.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ordivane {
class ContentAnalyzer;
class Database;
class RulesEngine;
class RunSession;
struct Settings;
} // namespace ordivane

namespace ordivane::ui {

// Passes a run's reports on as signals, emitted on the run's threads; the controller receives
// them queued, with the relay as the context so that a stop can deliver exactly what one run sent.
class RunRelay final : public QObject, public RunObserver {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunRelay)

public:
    RunRelay() = default;

    void file_done(const FileOutcome& outcome) override { Q_EMIT done(outcome); }
    void file_still_changing(const FileOutcome& outcome) override { Q_EMIT still_changing(outcome); }
    void batch_progress(int done, int total) override { Q_EMIT progress(done, total); }
    void batch_finished(const BatchSummary& summary) override {
        Q_EMIT finished(summary.total, summary.succeeded, summary.failed, summary.left_in_place);
    }
    void folder_lost(const QString& folder, const QString& reason, bool others_go_on) override {
        Q_EMIT folder_gone(folder, reason, others_go_on);
    }
    void run_halted(const QString& message) override { Q_EMIT halted(message); }

Q_SIGNALS:
    void done(const ordivane::FileOutcome& outcome);
    void still_changing(const ordivane::FileOutcome& outcome);
    void progress(int done, int total);
    void finished(int total, int succeeded, int failed, int left_in_place);
    void folder_gone(const QString& folder, const QString& reason, bool others_go_on);
    void halted(const QString& message);
};

// A batch's files as Start found them: those it takes and those it leaves in place, and what the
// decision will make of the ones it takes by their name and size.
struct BatchListing {
    BatchSelection selection;
    BatchForecast forecast;
};

// How long each stop waits for a thread before leaving it to finish on its own.
struct StopWaits {
    int stop_ms = 2000;        // at Stop and after a failed start
    int close_ms = 3000;       // at close,
    int close_extra_ms = 1000; // then this much more after the warning
};

class RunController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunController)

public:
    // The engine objects are borrowed and must outlive the controller.
    RunController(Database& database, ContentAnalyzer& content_analyzer, RulesEngine& rules_engine,
                  StopWaits waits = {}, QObject* parent = nullptr);
    ~RunController() override;

    // Which watch folders lie on a file system the notifier cannot see into; unset: the platform's
    // answer. For the next configure().
    void set_unwatchable_file_system(std::function<std::optional<QString>(const QString& folder)> check) {
        unwatchable_ = std::move(check);
    }

    // Called on the listing thread once list_batch() has prepared the run, before it lists;
    // empty: nothing.
    void set_before_listing(std::function<void()> hook) { before_listing_ = std::move(hook); }

    // A continuous watch or a batch worker is under way, a batch's files are being listed, or a
    // stop is under way.
    bool run_active() const;
    // The files of a batch are being listed and screened.
    bool listing() const { return listing_; }
    bool stopping() const { return stopping_; }

    // A run of `settings` made ready, with nothing done on disk yet: its configuration, the files
    // its batch would take. Throws ConfigValidationError.
    void configure(const Settings& settings);
    // Why the store cannot record the configured run's moves; empty when it can.
    QString refusal() const;
    // configure(), then the run's folders, snapshot, organizer and session row, and the moves a
    // stopped process left open resolved. Throws on failure; release_failed_start() then lets go
    // of what it took.
    void prepare(const Settings& settings);
    // What a Start that failed part-way leaves behind: the folders and the snapshot stay, the
    // worker and the watch are dropped and a session that Start opened is ended.
    void release_failed_start();

    // The configured run's configuration and counters; absent before the first configure.
    const AppConfig* config() const;
    // The configured run's watch folders after the first.
    std::vector<AppConfig> other_folders() const;
    std::optional<OrganizerStats> stats() const;

    // Starts watching the prepared run's folders. Throws when the watch cannot start.
    void start_continuous();
    // The folders the watch lists at every scan interval (network shares); empty without a watch.
    QList<PolledFolder> polled_folders() const;
    // Auto-organize on file creation: off, a continuous run reports where each new file would
    // go and leaves it in place. Takes effect at once, also during a run; batches always move.
    void set_auto_organize(bool on);
    // The files a batch of the configured run would take, and those it leaves in place. Throws
    // when the watch folder cannot be listed.
    BatchSelection batch_files() const;
    // The same, with the forecast of what will move, found on a thread of its own: a large folder
    // takes a while to list, and the window keeps answering meanwhile (Stop included, which drops
    // the answer). The run's refusal() is looked for there first, which is the answer when there
    // is one. With `prepare_first` the configured run is then prepared there, as prepare()
    // does (its store writes and the recovery's look through the output folders stay off the
    // caller's thread too). batch_listed or batch_listing_failed follows unless a stop came
    // first; after a failure release_failed_start() lets go of what was taken.
    void list_batch(bool prepare_first);
    // A file an undo put back into the watch folder stays there until it changes.
    void leave_alone(const QString& path);
    // Starts organizing `files` one after another on the run's own thread.
    void start_batch(const QStringList& files);

    // Stops the run and ends its session; returns once stopped. Emits stop_started() first. A run
    // still busy after the wait is left to finish its file; its result is still passed on, its
    // progress and summary are not.
    void stop();

    // The close-time stop in two steps, so the window can end its own threads in between: the
    // watch and the batch, then the session.
    void stop_for_close();
    void end_session_for_close();

Q_SIGNALS:
    void file_processed(const ordivane::FileOutcome& outcome);
    // A file the file types filter left where it is, in either mode, or a batch file a writer
    // kept changing.
    void file_skipped(const ordivane::FileOutcome& outcome);
    // With auto-organize off: where a new file would go and why; it stays where it is.
    void file_previewed(const ordivane::FileOutcome& outcome);
    void batch_listed(const ordivane::ui::BatchListing& listing);
    // The run is refused (refusal()'s words), or could not be prepared or its watch folder not
    // be listed (the system's words).
    void batch_listing_failed(const QString& message, bool refused);
    void batch_progress(int current, int total);
    // `left_in_place` files are counted in neither `success` nor `failed`.
    void batch_complete(int total, int success, int failed, int left_in_place);
    void stop_started();
    // A watch folder went away during a continuous run; `others_go_on` when other folders are
    // still watched.
    void watch_folder_lost(const QString& folder, const QString& reason, bool others_go_on);
    // The store stopped recording; the organizer moves nothing more (message names the file).
    void run_halted(const QString& message);

private:
    // Ends the watch on a helper thread and waits for it with the event loop running.
    void stop_watch(int wait_ms, int extra_ms, const char* warning);
    // Asks the batch to stop and waits; releases its thread when it ended, else retires it.
    void finish_batch(int wait_ms, int extra_ms, const char* warning);
    void end_session();
    // Drops the listing under way: its answer is not passed on.
    void cancel_listing();

    Database& database_;
    ContentAnalyzer& content_analyzer_;
    RulesEngine& rules_engine_;
    const StopWaits waits_;

    // The run in hand, and the relay its reports pass through (one per run, so a stop can
    // deliver what this run already sent and tell a retired run's reports apart).
    std::shared_ptr<RunSession> session_;
    std::shared_ptr<RunRelay> relay_;
    ThreadKeeper threads_;
    QPointer<QThread> batch_thread_;
    bool watching_ = false;
    // A watch was started and its run not yet told to stop.
    bool watch_run_ = false;
    bool start_opened_session_ = false;
    bool stopping_ = false;
    bool listing_ = false;
    // Tells the answer of the listing in hand from that of one dropped before.
    quint64 listing_ticket_ = 0;
    // The listing in hand, shared with its thread.
    struct Listing;
    std::shared_ptr<Listing> listing_state_;
    bool auto_organize_ = true;
    std::function<std::optional<QString>(const QString& folder)> unwatchable_;
    std::function<void()> before_listing_;
};

} // namespace ordivane::ui
