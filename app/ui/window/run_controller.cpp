// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/run_controller.h"

#include "app/core/common/logger.h"
#include "app/core/run/run_session.h"
#include "app/core/settings/settings.h"

#include <QCoreApplication>

#include <atomic>
#include <mutex>

namespace ordivane::ui {
namespace {

// Empties the member as it hands the pointer over, so a stop that comes in while another is
// waiting finds null and does not treat the same thread twice.
template <typename T> T* take(QPointer<T>& member) {
    T* value = member.data();
    member.clear();
    return value;
}

// The relay is a QObject of the window's thread: whichever thread lets go of it last, it is
// deleted there.
std::shared_ptr<RunRelay> make_relay() {
    return std::shared_ptr<RunRelay>(new RunRelay, [](RunRelay* relay) { relay->deleteLater(); });
}

} // namespace

RunController::RunController(Database& database, ContentAnalyzer& content_analyzer, RulesEngine& rules_engine,
                             StopWaits waits, QObject* parent)
    : QObject(parent), database_(database), content_analyzer_(content_analyzer), rules_engine_(rules_engine),
      waits_(waits) {}

RunController::~RunController() = default;

bool RunController::run_active() const {
    return stopping_ || listing_ || (watching_ && session_ && session_->watching()) ||
           (batch_thread_ && batch_thread_->isRunning());
}

const AppConfig* RunController::config() const {
    return session_ ? &session_->config() : nullptr;
}

std::vector<AppConfig> RunController::other_folders() const {
    if (!session_) {
        return {};
    }
    std::vector<AppConfig> folders = session_->folder_configs();
    folders.erase(folders.begin());
    return folders;
}

std::optional<OrganizerStats> RunController::stats() const {
    return session_ ? session_->stats() : std::nullopt;
}

void RunController::configure(const Settings& settings) {
    auto_organize_ = settings.auto_organize;
    RunOptions options;
    options.mode = settings.mode;
    options.auto_organize = settings.auto_organize;
    options.organize_existing = settings.organize_existing;
    options.unwatchable_file_system = unwatchable_;
    auto relay = make_relay();
    auto session = std::make_shared<RunSession>(run_configs(settings), std::move(options),
                                                RunParts{&database_, &content_analyzer_, &rules_engine_}, *relay);
    // The session goes before its relay: a watch it still stops may report to it until then.
    relay_ = std::move(relay);
    session_ = std::move(session);
    watching_ = false;

    RunRelay* source = relay_.get();
    // The relay is the context, so that a stop can deliver what it already sent, and nothing else.
    connect(
        source, &RunRelay::done, source,
        [this](const FileOutcome& outcome) {
            if (outcome.dry_run) {
                Q_EMIT file_previewed(outcome);
            } else if (left_in_place_on_purpose(outcome)) {
                // Left alone on purpose: reported as left in place, never as a failure.
                Q_EMIT file_skipped(outcome);
            } else {
                Q_EMIT file_processed(outcome);
            }
        },
        Qt::QueuedConnection);
    connect(
        source, &RunRelay::still_changing, source, [this](const FileOutcome& outcome) { Q_EMIT file_skipped(outcome); },
        Qt::QueuedConnection);
    connect(
        source, &RunRelay::halted, source, [this](const QString& message) { Q_EMIT run_halted(message); },
        Qt::QueuedConnection);
    connect(
        source, &RunRelay::folder_gone, source,
        [this](const QString& folder, const QString& reason, bool others_go_on) {
            Q_EMIT watch_folder_lost(folder, reason, others_go_on);
        },
        Qt::QueuedConnection);
    // Progress and the summary belong to the batch in hand only: after a stop they are dropped.
    connect(
        source, &RunRelay::progress, source,
        [this, source](int current, int total) {
            if (batch_thread_ && relay_.get() == source) {
                Q_EMIT batch_progress(current, total);
            }
        },
        Qt::QueuedConnection);
    connect(
        source, &RunRelay::finished, source,
        [this, source](int total, int succeeded, int failed, int left_in_place) {
            if (batch_thread_ && relay_.get() == source) {
                // A finished batch is a finished session: its end and count are written now.
                end_session();
                Q_EMIT batch_complete(total, succeeded, failed, left_in_place);
            }
        },
        Qt::QueuedConnection);
}

QString RunController::refusal() const {
    return session_ ? session_->refusal() : QString();
}

void RunController::prepare(const Settings& settings) {
    start_opened_session_ = false;
    configure(settings);
    session_->prepare();
    start_opened_session_ = true;
    session_->recover();
}

void RunController::release_failed_start() {
    if (session_) {
        // A watch that failed to start has no file in hand to wait for.
        session_->stop_watch();
        session_->request_stop();
    }
    watching_ = false;
    watch_run_ = false;
    if (start_opened_session_) {
        end_session();
    }
    start_opened_session_ = false;
}

void RunController::set_auto_organize(bool on) {
    auto_organize_ = on;
    if (session_) {
        session_->set_auto_organize(on);
    }
}

void RunController::start_continuous() {
    session_->set_auto_organize(auto_organize_);
    watching_ = true;
    watch_run_ = true;
    session_->start_watch();
}

QList<PolledFolder> RunController::polled_folders() const {
    return session_ && watching_ ? session_->polled_folders() : QList<PolledFolder>{};
}

BatchSelection RunController::batch_files() const {
    return session_ ? session_->select_batch() : BatchSelection{};
}

// What a listing's thread and the controller share. A listing dropped by a stop no longer
// belongs to the controller: whichever side comes last ends the session it opened, once.
struct RunController::Listing {
    std::atomic<bool> dropped{false};
    std::mutex mutex;
    bool opened = false; // under mutex
    bool ended = false;  // under mutex

    void end_if_dropped(RunSession& session) {
        const std::lock_guard lock(mutex);
        if (dropped.load() && opened && !ended) {
            ended = true;
            try {
                session.end();
            } catch (const std::exception& e) {
                app_logger().error("Failed to end session: {}", e.what());
            }
        }
    }
};

void RunController::list_batch(bool prepare_first) {
    cancel_listing();
    listing_ = true;
    start_opened_session_ = false;
    const quint64 ticket = listing_ticket_;
    auto state = std::make_shared<Listing>();
    listing_state_ = state;
    std::shared_ptr<RunSession> session = session_;
    QThread* thread = QThread::create([this, session, state, ticket, prepare_first, before = before_listing_] {
        auto listing = std::make_shared<BatchListing>();
        QString failure;
        bool refused = false;
        try {
            failure = session->refusal();
            refused = !failure.isEmpty();
            // Nothing is prepared or listed for a run that must not start.
            if (!refused && prepare_first && !state->dropped.load()) {
                session->prepare();
                {
                    const std::lock_guard lock(state->mutex);
                    state->opened = true;
                }
                session->recover();
            }
            if (before) {
                before();
            }
            if (!refused && !state->dropped.load()) {
                listing->selection = session->select_batch();
                listing->forecast = forecast_batch(listing->selection.files, session->config());
            }
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        state->end_if_dropped(*session);
        // Delivered on the controller's thread; dropped with the controller if it is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, session, state, ticket, listing, failure, refused] {
                if (!listing_ || ticket != listing_ticket_) {
                    state->end_if_dropped(*session); // stopped meanwhile, or listed again
                    return;
                }
                listing_ = false;
                listing_state_.reset();
                start_opened_session_ = state->opened;
                if (failure.isEmpty()) {
                    Q_EMIT batch_listed(*listing);
                } else {
                    Q_EMIT batch_listing_failed(failure, refused);
                }
            },
            Qt::QueuedConnection);
    });
    thread->setObjectName(QStringLiteral("batch_listing"));
    thread->setParent(this);
    threads_.keep(thread, [session] { session->request_stop(); });
    // Nobody waits for it: it is deleted once it has ended.
    threads_.retire(thread);
    thread->start();
}

void RunController::cancel_listing() {
    if (listing_ && session_) {
        listing_state_->dropped.store(true);
        // The listing stops at its next folder.
        session_->request_stop();
        // The session may still be being prepared on the listing's thread: it is that thread's
        // (or its answer's) to end, not this stop's.
        session_.reset();
    }
    listing_state_.reset();
    listing_ = false;
    ++listing_ticket_;
}

void RunController::leave_alone(const QString& path) {
    if (session_) {
        session_->leave_alone(path);
    }
}

void RunController::start_batch(const QStringList& files) {
    // The previous batch has completed; its thread has ended.
    if (QThread* previous = take(batch_thread_)) {
        if (previous->isRunning()) {
            threads_.retire(previous);
        } else {
            threads_.release(previous);
        }
    }
    std::shared_ptr<RunSession> session = session_;
    std::shared_ptr<RunRelay> relay = relay_;
    QThread* thread = QThread::create([session, relay, files] { session->run_batch(files); });
    thread->setObjectName(QStringLiteral("batch_run"));
    thread->setParent(this);
    threads_.keep(thread, [session] { session->request_stop(); });
    batch_thread_ = thread;
    thread->start();
}

void RunController::stop() {
    if (stopping_) {
        return; // the stop under way finishes on its own
    }
    stopping_ = true;
    Q_EMIT stop_started();
    cancel_listing();
    stop_watch(waits_.stop_ms, 0, "Folder monitor didn't stop gracefully");
    watch_run_ = false;
    finish_batch(waits_.stop_ms, 0, "Batch thread didn't stop gracefully");
    end_session();
    stopping_ = false;
}

void RunController::stop_for_close() {
    const bool nested = stopping_; // a Stop under way has taken its threads already
    stopping_ = true;
    cancel_listing();
    if (watching_) {
        app_logger().info("Stopping folder monitor...");
        stop_watch(waits_.close_ms, waits_.close_extra_ms, "Folder monitor didn't stop, leaving it to finish...");
    }
    if (watch_run_) {
        // The watch has let go of the run: the analysis in hand, if any, is cancelled now.
        app_logger().info("Stopping organizer thread...");
        session_->request_stop();
        watch_run_ = false;
    }
    if (batch_thread_) {
        app_logger().info("Stopping batch thread...");
        finish_batch(waits_.close_ms, waits_.close_extra_ms, "Batch thread didn't stop, terminating...");
    }
    stopping_ = nested;
}

void RunController::end_session_for_close() {
    if (session_ && session_->session_open()) {
        app_logger().info("Ending database session...");
        try {
            session_->end();
        } catch (const std::exception& e) {
            app_logger().error("Failed to end session: {}", e.what());
        }
    }
}

void RunController::stop_watch(int wait_ms, int extra_ms, const char* warning) {
    if (!watching_ || !session_) {
        return;
    }
    watching_ = false;
    // Ending the watch waits for its organizing thread, which finishes the file in hand first;
    // only then is the run told to stop, as the watch hands files to it until it has ended.
    std::shared_ptr<RunSession> session = session_;
    std::shared_ptr<RunRelay> relay = relay_;
    QThread* stopper = QThread::create([session, relay] {
        session->stop_watch();
        session->request_stop();
    });
    stopper->setObjectName(QStringLiteral("watch_stop"));
    stopper->setParent(this);
    threads_.keep(stopper, {});
    stopper->start();

    bool ended = wait_for_end(stopper, wait_ms);
    if (!ended) {
        app_logger().warn(warning);
        if (extra_ms > 0) {
            ended = wait_for_end(stopper, extra_ms);
        }
    }
    if (ended) {
        // What the watch sent before it ended is delivered before the stop goes on.
        QCoreApplication::sendPostedEvents(relay.get(), QEvent::MetaCall);
        threads_.release(stopper);
    } else {
        threads_.retire(stopper);
    }
}

void RunController::finish_batch(int wait_ms, int extra_ms, const char* warning) {
    QThread* thread = take(batch_thread_);
    if (thread == nullptr) {
        return;
    }
    std::shared_ptr<RunRelay> relay = relay_;
    session_->request_stop();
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
        QCoreApplication::sendPostedEvents(relay.get(), QEvent::MetaCall);
        threads_.release(thread);
    } else {
        threads_.retire(thread);
    }
}

void RunController::end_session() {
    if (session_) {
        session_->end();
    }
}

} // namespace ordivane::ui
