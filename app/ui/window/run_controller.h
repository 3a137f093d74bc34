// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The run lifecycle, without widgets: a run prepared from the settings record (its folders,
// configuration snapshot, organizer and session), started in continuous or batch mode, its
// workers' results passed on as signals, and its stop at Stop, at close and after a failed
// start.
//
// No stop blocks the event loop: the watch is ended on a helper thread and every wait for a
// thread runs the event loop, so the window repaints and answers while the file in hand is
// finished. A wait that runs out never ends a thread by force: the thread is retired, finishes
// its file and is deleted once it has ended; destroying the controller waits for it.

#include "app/core/organizer/batch_screening.h"
#include "app/core/organizer/config.h"
#include "app/core/organizer/organizer.h"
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
class FolderMonitor;
class RulesEngine;
struct Settings;
} // namespace ordivane

namespace ordivane::ui {

class BatchOrganizerThread;
class OrganizerThread;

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

    // A continuous watch or a batch worker is under way, or a stop is.
    bool run_active() const;
    bool stopping() const { return stopping_; }

    // The run configuration of `settings`, its three folders created, the snapshot stored, a new
    // organizer and session. Throws on failure; release_failed_start() then lets go of what it took.
    void prepare(const Settings& settings);
    // What a Start that failed part-way leaves behind: the folders and the snapshot stay, the
    // worker and the watch are dropped and a session that Start opened is ended.
    void release_failed_start();

    // The prepared run's configuration and counters; absent before the first prepare.
    const AppConfig* config() const { return config_ ? &*config_ : nullptr; }
    std::optional<OrganizerStats> stats() const;

    // Starts watching the prepared run's folder. Throws when the watch cannot start.
    void start_continuous();
    // Auto-organize on file creation: off, a continuous run reports where each new file would
    // go and leaves it in place. Takes effect at once, also during a run; batches always move.
    void set_auto_organize(bool on);
    // The files a batch of the prepared run would take, and those it leaves in place.
    BatchSelection batch_files() const;
    // A file an undo put back into the watch folder stays there until it changes.
    void leave_alone(const QString& path);
    // Starts organizing `files` one after another.
    void start_batch(const QStringList& files);

    // Stops the run and ends its session; returns once stopped. Emits stop_started() first. A worker
    // still busy after the wait is left to finish its file; its result is still passed on, its
    // progress and summary are not.
    void stop();

    // The close-time stop in two steps, so the window can end its own threads in between: the
    // watch and the workers, then the session.
    void stop_for_close();
    void end_session_for_close();

Q_SIGNALS:
    void file_processed(const QString& filename, bool success, const QString& message, const QString& category,
                        qint64 size);
    // A file the file types filter left where it is, in either mode.
    void file_skipped(const QString& filename, const QString& message);
    // With auto-organize off: where a new file would go (`category` empty: it would stay) and why.
    void file_previewed(const QString& filename, const QString& category, const QString& reason);
    void batch_progress(int current, int total);
    // `left_in_place` files are counted in neither `success` nor `failed`.
    void batch_complete(int total, int success, int failed, int left_in_place);
    void stop_started();
    // The watch folder went away during a continuous run.
    void watch_folder_lost(const QString& reason);
    // The store stopped recording; the organizer moves nothing more (message names the file).
    void run_halted(const QString& message);

private:
    // Ends the watch on a helper thread; the continuous worker is told to stop only after the
    // watch has ended, as the watch calls into it until then.
    void stop_watch(int wait_ms, int extra_ms, const char* warning);
    // Asks `worker` to stop and waits; releases it when it ended, else retires it.
    void finish_thread(QThread* thread, const std::function<void()>& ask_stop, int wait_ms, int extra_ms,
                       const char* warning);
    void end_session();

    Database& database_;
    ContentAnalyzer& content_analyzer_;
    RulesEngine& rules_engine_;
    const StopWaits waits_;

    std::optional<AppConfig> config_;
    std::shared_ptr<VovaDiverizuz> organizer_;
    // Declared before `monitor_` so that it goes after it: the monitor's callback calls into the
    // continuous worker until the watch has stopped.
    ThreadKeeper workers_;
    std::shared_ptr<FolderMonitor> monitor_;
    QPointer<OrganizerThread> organizer_thread_;
    QPointer<BatchOrganizerThread> batch_thread_;
    std::optional<qint64> session_id_;
    bool start_opened_session_ = false;
    bool stopping_ = false;
    bool auto_organize_ = true;
};

} // namespace ordivane::ui
