// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/run_controller.h"

#include "app/core/common/logger.h"
#include "app/core/database/database.h"
#include "app/core/organizer/batch_selection.h"
#include "app/core/organizer/planner.h"
#include "app/core/settings/settings.h"
#include "app/core/watcher/watcher.h"
#include "app/ui/workers/workers.h"

#include <QCoreApplication>
#include <QFile>

#include <filesystem>

namespace ordivane::ui {
namespace {

void create_folder(const QString& path) {
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

template <typename T> T* take(QPointer<T>& member) {
    T* value = member.data();
    member.clear();
    return value;
}

} // namespace

RunController::RunController(Database& database, ContentAnalyzer& content_analyzer, RulesEngine& rules_engine,
                             StopWaits waits, QObject* parent)
    : QObject(parent), database_(database), content_analyzer_(content_analyzer), rules_engine_(rules_engine),
      waits_(waits) {}

RunController::~RunController() = default;

bool RunController::run_active() const {
    return stopping_ || (monitor_ && monitor_->is_running()) || (batch_thread_ && batch_thread_->isRunning());
}

std::optional<OrganizerStats> RunController::stats() const {
    if (!organizer_) {
        return std::nullopt;
    }
    return organizer_->get_stats();
}

void RunController::prepare(const Settings& settings) {
    start_opened_session_ = false;
    auto_organize_ = settings.auto_organize;
    config_ = run_config(settings);

    create_folder(config_->watch_folder);
    create_folder(config_->organized_folder);
    create_folder(config_->duplicate_folder);

    database_.save_config(config_snapshot(*config_), QStringLiteral("Session started"));

    organizer_ = std::make_shared<VovaDiverizuz>(*config_, &database_, &content_analyzer_, &rules_engine_);

    const qint64 session_id = database_.start_session(
        settings.batch() ? QStringLiteral("batch") : QStringLiteral("continuous"), settings.watch_folder);
    // The store answers -1 when it could not open the session; the run goes on without one.
    session_id_ = session_id >= 0 ? std::optional<qint64>(session_id) : std::nullopt;
    start_opened_session_ = session_id_.has_value();
}

void RunController::release_failed_start() {
    if (monitor_) {
        // A watch that failed to start has no event thread to wait for.
        monitor_->stop();
        monitor_.reset();
    }
    if (OrganizerThread* worker = take(organizer_thread_)) {
        finish_thread(
            worker, [worker] { worker->stop(); }, waits_.stop_ms, 0, nullptr);
    }
    if (start_opened_session_) {
        end_session();
    }
    start_opened_session_ = false;
}

void RunController::set_auto_organize(bool on) {
    auto_organize_ = on;
    if (organizer_thread_) {
        organizer_thread_->set_auto_organize(on);
    }
}

void RunController::start_continuous() {
    // Reads the store and the rules as the organizer would, and changes nothing.
    auto planner = std::make_shared<Planner>(*config_, &database_, &content_analyzer_, &rules_engine_);
    auto* worker = new OrganizerThread(organizer_, std::move(planner), auto_organize_, this);
    workers_.keep(worker, [worker] { worker->stop(); });
    organizer_thread_ = worker;
    // The worker is the receiver so that a stop can deliver what it already sent, and nothing else.
    connect(
        worker, &OrganizerThread::file_processed, worker,
        [this](const QString& filename, bool success, const QString& message, const QString& category, qint64 size) {
            Q_EMIT file_processed(filename, success, message, category, size);
        },
        Qt::QueuedConnection);
    connect(
        worker, &OrganizerThread::file_skipped, worker,
        [this](const QString& filename, const QString& message) { Q_EMIT file_skipped(filename, message); },
        Qt::QueuedConnection);
    connect(
        worker, &OrganizerThread::file_previewed, worker,
        [this](const QString& filename, const QString& category, const QString& reason) {
            Q_EMIT file_previewed(filename, category, reason);
        },
        Qt::QueuedConnection);
    connect(
        worker, &OrganizerThread::run_halted, worker, [this](const QString& message) { Q_EMIT run_halted(message); },
        Qt::QueuedConnection);
    connect(
        worker, &OrganizerThread::watch_folder_lost, worker,
        [this](const QString& reason) { Q_EMIT watch_folder_lost(reason); }, Qt::QueuedConnection);
    worker->start();

    monitor_ = std::make_shared<FolderMonitor>(
        config_->watch_folder, [worker](const QString& path) { worker->process_file(path); },
        watch_timings_for(config_->quiet_seconds));
    monitor_->set_folder_gone_callback([worker](const QString& reason) { worker->report_folder_gone(reason); });
    monitor_->set_recursive(config_->recursive,
                            {config_->organized_folder, config_->duplicate_folder, config_->backup_folder},
                            config_->include_hidden);
    monitor_->start();
}

BatchSelection RunController::batch_files() const {
    return config_ ? screen_batch_files(batch_candidates(*config_), *config_, SystemClock::instance(), false)
                   : BatchSelection{};
}

void RunController::leave_alone(const QString& path) {
    if (monitor_) {
        monitor_->leave_alone(path);
    }
}

void RunController::start_batch(const QStringList& files) {
    // The previous batch has completed; its worker has ended.
    if (BatchOrganizerThread* previous = take(batch_thread_)) {
        if (previous->isRunning()) {
            workers_.retire(previous);
        } else {
            workers_.release(previous);
        }
    }

    auto* worker = new BatchOrganizerThread(organizer_, files, this);
    workers_.keep(worker, [worker] { worker->stop(); });
    batch_thread_ = worker;
    connect(
        worker, &BatchOrganizerThread::file_processed, worker,
        [this](const QString& filename, bool success, const QString& message, const QString& category, qint64 size) {
            Q_EMIT file_processed(filename, success, message, category, size);
        },
        Qt::QueuedConnection);
    connect(
        worker, &BatchOrganizerThread::file_skipped, worker,
        [this](const QString& filename, const QString& message) { Q_EMIT file_skipped(filename, message); },
        Qt::QueuedConnection);
    // Progress and the summary belong to the current batch only: after a stop they are dropped.
    connect(
        worker, &BatchOrganizerThread::progress_update, worker,
        [this, worker](int current, int total) {
            if (batch_thread_ == worker) {
                Q_EMIT batch_progress(current, total);
            }
        },
        Qt::QueuedConnection);
    connect(
        worker, &BatchOrganizerThread::run_halted, worker,
        [this](const QString& message) { Q_EMIT run_halted(message); }, Qt::QueuedConnection);
    connect(
        worker, &BatchOrganizerThread::batch_complete, worker,
        [this, worker](int total, int success, int failed) {
            if (batch_thread_ == worker) {
                // A finished batch is a finished session: its end and count are written now.
                end_session();
                // The worker counted its last file before it sent this.
                Q_EMIT batch_complete(total, success, failed, worker->left_in_place_count());
            }
        },
        Qt::QueuedConnection);
    worker->start();
}

void RunController::stop() {
    if (stopping_) {
        return; // the stop under way finishes on its own
    }
    stopping_ = true;
    Q_EMIT stop_started();
    stop_watch(waits_.stop_ms, 0, "Folder monitor didn't stop gracefully");
    if (OrganizerThread* worker = take(organizer_thread_)) {
        finish_thread(
            worker, [worker] { worker->stop(); }, waits_.stop_ms, 0, "Organizer thread didn't stop gracefully");
    }
    if (BatchOrganizerThread* worker = take(batch_thread_)) {
        finish_thread(
            worker, [worker] { worker->stop(); }, waits_.stop_ms, 0, "Batch thread didn't stop gracefully");
    }
    end_session();
    stopping_ = false;
}

void RunController::stop_for_close() {
    const bool nested = stopping_; // a Stop under way has taken its threads already
    stopping_ = true;
    if (monitor_) {
        app_logger().info("Stopping folder monitor...");
        stop_watch(waits_.close_ms, waits_.close_extra_ms, "Folder monitor didn't stop, leaving it to finish...");
    }
    if (OrganizerThread* worker = take(organizer_thread_)) {
        app_logger().info("Stopping organizer thread...");
        finish_thread(
            worker, [worker] { worker->stop(); }, waits_.close_ms, waits_.close_extra_ms,
            "Organizer thread didn't stop, terminating...");
    }
    if (BatchOrganizerThread* worker = take(batch_thread_)) {
        app_logger().info("Stopping batch thread...");
        finish_thread(
            worker, [worker] { worker->stop(); }, waits_.close_ms, waits_.close_extra_ms,
            "Batch thread didn't stop, terminating...");
    }
    stopping_ = nested;
}

void RunController::end_session_for_close() {
    if (session_id_ && organizer_) {
        app_logger().info("Ending database session...");
        try {
            database_.end_session(*session_id_, organizer_->get_stats().processed);
        } catch (const std::exception& e) {
            app_logger().error("Failed to end session: {}", e.what());
        }
    }
    session_id_.reset();
}

void RunController::stop_watch(int wait_ms, int extra_ms, const char* warning) {
    if (!monitor_) {
        return;
    }
    // Ending the watch waits for its event thread, which finishes the file in hand first.
    std::shared_ptr<FolderMonitor> monitor = std::move(monitor_);
    QThread* stopper = QThread::create([monitor] { monitor->stop(); });
    workers_.keep(stopper, {});
    stopper->start();

    bool ended = wait_for_end(stopper, wait_ms);
    if (!ended) {
        app_logger().warn(warning);
        if (extra_ms > 0) {
            ended = wait_for_end(stopper, extra_ms);
        }
    }
    if (ended) {
        workers_.release(stopper);
        return;
    }
    // The continuous worker stays until the watch has let go of it.
    if (OrganizerThread* worker = take(organizer_thread_)) {
        connect(stopper, &QThread::finished, worker, [worker] { worker->stop(); });
        if (stopper->isFinished()) {
            worker->stop();
        }
        workers_.retire(worker);
    }
    workers_.retire(stopper);
}

void RunController::finish_thread(QThread* thread, const std::function<void()>& ask_stop, int wait_ms, int extra_ms,
                                  const char* warning) {
    ask_stop();
    bool ended = wait_for_end(thread, wait_ms);
    if (!ended) {
        if (warning != nullptr) {
            app_logger().warn(warning);
        }
        if (extra_ms > 0) {
            ended = wait_for_end(thread, extra_ms);
        }
    }
    if (ended) {
        // What it sent before it ended is delivered before the stop goes on.
        QCoreApplication::sendPostedEvents(thread, QEvent::MetaCall);
        workers_.release(thread);
    } else {
        workers_.retire(thread);
    }
}

void RunController::end_session() {
    if (session_id_ && organizer_) {
        database_.end_session(*session_id_, organizer_->get_stats().processed);
        session_id_.reset();
    }
}

} // namespace ordivane::ui
