// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/content_analyzer/content_analyzer.h"

#include "app/core/common/file_suffix.h"
#include "app/core/common/logger.h"
#include "app/core/content_analyzer/analysis_protocol.h"
#include "app/core/platform/worker_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace ordivane {

namespace {

namespace protocol = analysis_protocol;
using Clock = std::chrono::steady_clock;

// A file that made the worker fail this many times is not given to it again.
constexpr int MAX_FAILURES = 2;
// Library output is logged a line at a time; a "line" that never ends is cut here.
constexpr std::size_t MAX_NOISE_LINE = 4096;

// One worker process with the bytes received from it that are not used up yet. It is owned either
// by the idle list or by the analyze() call using it; the busy list only points to it.
struct Worker {
    std::unique_ptr<platform::WorkerProcess> process;
    std::string out;
    std::string err;
    bool stopped = false; // set under the pool's lock by stop()
};

// How one analysis ended. await() tells what was seen from this side, such as `time` for the
// passed deadline; `own_time`, `memory` and `resident` come from the exit status through
// ended_by().
enum class Outcome { record, stopped, time, own_time, output, memory, resident, crash, garbage };

// What the worker's exit status says about an analysis that gave no record.
Outcome ended_by(const platform::WorkerProcess::End& end, Outcome otherwise) {
    // Without an exit status of the worker's own, what await() saw stands. Otherwise a known
    // status wins: a closed pipe first looks like a crash, but with status 88 it becomes own_time.
    if (!end.exited) {
        return otherwise;
    }
    switch (end.code) {
    case protocol::OUT_OF_MEMORY_EXIT_STATUS:
        return Outcome::memory;
    case protocol::RESIDENT_LIMIT_EXIT_STATUS:
        return Outcome::resident;
    case protocol::TIME_LIMIT_EXIT_STATUS:
        return Outcome::own_time;
    default:
        return otherwise;
    }
}

// Rounds down to whole units of 1024 * 1024 bytes, so 1.5 of them read as 1.
std::string megabytes(std::uint64_t bytes) {
    return std::to_string(bytes / (1024 * 1024));
}

// The g format drops trailing zeros: 62000 ms reads as 62 and 2500 ms as 2.5.
std::string seconds(std::chrono::milliseconds time) {
    return fmt::format("{:g}", static_cast<double>(time.count()) / 1000.0);
}

// Warns that the file was stopped at `limit` (said as `logged` in the log, when that differs) and
// answers the same in a few words for the file's outcome.
std::string stopped_at(const std::string& name, const std::string& limit, const std::string& logged = {}) {
    app_logger().warn("Stopped analysing {} at its limit of {}; it is organized without its content", name,
                      logged.empty() ? limit : logged);
    return "Content analysis stopped at its limit of " + limit;
}

// Each complete line of what the libraries printed in the worker, at DEBUG.
void log_noise(std::string& err, bool everything) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = err.find('\n', start);
        if (end == std::string::npos) {
            break;
        }
        // Empty lines are skipped.
        if (end > start) {
            app_logger().debug("Analysis worker output: {}", std::string_view(err).substr(start, end - start));
        }
        start = end + 1;
    }
    // Erased once after the loop, because the logged views point into this string and `start`
    // counts from its old beginning. An unfinished line stays for the next read to complete.
    err.erase(0, start);
    if (!err.empty() && (everything || err.size() > MAX_NOISE_LINE)) {
        app_logger().debug("Analysis worker output: {}", err);
        err.clear();
    }
}

// The number comes from another process, so it is brought into the range of real levels before the
// cast: 9 becomes critical and -1 becomes trace.
spdlog::level::level_enum level_of(int level) {
    return static_cast<spdlog::level::level_enum>(
        std::clamp(level, int(spdlog::level::trace), int(spdlog::level::critical)));
}

} // namespace

// A pool of worker processes that grows with the number of simultaneous analyze() calls: each call
// takes an idle worker or starts one, and puts it back only after a valid record. The mutex guards
// the lists, counters and stop marks, but is not held while a call waits for its answer, so
// analyses run side by side and cancel() and stop() can come from other threads.
class ContentAnalyzer::Workers {
public:
    Workers(AnalysisTimeLimits limits, AnalysisWorkerLimits worker_limits) : limits_(std::move(worker_limits)) {
        // Never shorter than the readers' own bounds, so one that stops at its bound answers
        // with what it read instead of being killed first.
        const std::chrono::milliseconds readers = std::max(limits.document, limits.recognition);
        // With reader bounds of 60 s and an analysis time of 10 s, the worker's own bound becomes
        // 62 s. An analysis time of zero leaves it at zero.
        if (limits_.analysis_time.count() > 0) {
            own_time_ = std::max(limits_.analysis_time, readers + std::chrono::seconds(2));
        }
        // Set at least two seconds past the worker's own bound, so the worker can end itself first
        // and name the reason in its exit status. In the same example, a wall time of 20 s becomes
        // 64 s.
        wall_ = std::max(limits_.wall_time, std::max(own_time_, readers) + std::chrono::seconds(2));
        const QString program = limits_.program.isEmpty() ? default_worker_program() : limits_.program;
        launch_.program = program.toStdString();
        launch_.arguments = {"--document-ms",    std::to_string(limits.document.count()),
                             "--recognition-ms", std::to_string(limits.recognition.count()),
                             "--analysis-ms",    std::to_string(own_time_.count()),
                             "--resident-mb",    std::to_string(limits_.resident_bytes / (1024 * 1024))};
        // The environment of the moment the analyzer was made, for every worker it starts.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // One thread per recognition: Tesseract's OpenMP threads would multiply the load of a
        // busy machine and push a recognition past its time bound.
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        for (const QString& entry : environment.toStringList()) {
            launch_.environment.push_back(entry.toStdString());
        }
        launch_.memory_limit_bytes = limits_.memory_bytes;
        if (!platform::WorkerProcess::memory_limit_supported()) {
            app_logger().debug("The analysis worker has no memory limit on this platform: only its time limit holds");
        }
    }

    // Kills the workers still busy; the idle ones are released with their list. No analyze() call
    // may still be running, as it goes on using the lock and the lists after its worker is killed.
    ~Workers() { stop(); }

    AnalysisRecord analyze(const QString& path, bool text) {
        const std::string name = file_name_of(path).toStdString();
        std::uint64_t stops_at_start = 0;
        {
            const std::lock_guard lock(mutex_);
            // Remembered before any worker is taken, to notice a stop() that comes before this
            // call has a worker on the busy list.
            stops_at_start = stops_;
            const auto failed = failures_.find(path);
            if (failed != failures_.end() && failed->second >= MAX_FAILURES) {
                app_logger().info("{} is not analysed again: the analysis worker failed on it twice", name);
                return unread(QStringLiteral("Content not analysed again: the analysis worker failed on it twice"));
            }
        }
        // A worker that ended while it waited shows at the first write; a fresh one takes over.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::unique_ptr<Worker> worker = take_idle();
            const bool fresh = worker == nullptr;
            if (fresh) {
                worker = start_worker();
                if (!worker) {
                    return {};
                }
            }
            {
                const std::lock_guard lock(mutex_);
                // stop() kills only what is on the busy list, and this worker is not there yet.
                // Comparing the count and joining the list under one lock closes that gap: a
                // stop() comes either before, and shows here, or after, and finds the worker.
                if (stops_ != stops_at_start) {
                    return {}; // stopped while the worker started
                }
                busy_.push_back(worker.get());
            }
            // Starting the process is not counted. The same deadline then covers both sending the
            // request and waiting for the answer.
            const Clock::time_point deadline = Clock::now() + wall_;
            if (!worker->process->write(
                    protocol::frame(protocol::FrameKind::analyze, protocol::encode_request({path, text})), deadline)) {
                release(*worker);
                // A reused worker may have died while idle, which says nothing about this file, so
                // no failure is counted. A fresh one that cannot take the request does count.
                if (!fresh) {
                    continue;
                }
                return unread(fail(path, name, Outcome::crash, worker->process->end().text));
            }
            AnalysisRecord record;
            const Outcome outcome = await(*worker, deadline, record);
            // Must come before the worker is moved or destroyed, since the busy list holds a plain
            // pointer to it that cancel() and stop() would still follow.
            const bool stopped = release(*worker);
            // A complete record is kept even when stop() arrived just after it. The killed worker
            // then goes back to the idle list, and its next use fails at the write and is retried.
            if (outcome == Outcome::record) {
                const std::lock_guard lock(mutex_);
                idle_.push_back(std::move(worker));
                return record;
            }
            // A crash means the worker closed its output by itself, so it is left alone to keep
            // its own exit status. After the other outcomes it may still be running and has to be
            // ended.
            if (outcome != Outcome::crash) {
                worker->process->kill();
            }
            const platform::WorkerProcess::End end = worker->process->end();
            log_noise(worker->err, true);
            // A stop the caller asked for is no fault of the file: it is neither counted as a
            // failure nor given a failure text.
            if (stopped) {
                app_logger().debug("Analysis of {} stopped", name);
                return {};
            }
            return unread(fail(path, name, ended_by(end, outcome), end.text));
        }
        return {};
    }

    // Only asks: the analyze() calls keep waiting for their answers, and no worker is killed. The
    // lock is held throughout so that the pointers stay valid, and the deadline is the present
    // moment rather than the long one of an analysis.
    void cancel() {
        const std::lock_guard lock(mutex_);
        for (Worker* worker : busy_) {
            worker->process->write(protocol::frame(protocol::FrameKind::cancel), Clock::now());
        }
    }

    void stop() {
        const std::lock_guard lock(mutex_);
        // Also reaches calls that are still starting a worker, which compare this count with the
        // one they remembered. A call that begins later remembers the new count and runs normally.
        ++stops_;
        for (Worker* worker : busy_) {
            // Marked before the kill and under the lock, so release() reports the stop and the
            // sudden end is not taken for a crash. The entry stays on the list until its own
            // analyze() call removes it.
            worker->stopped = true;
            worker->process->kill();
        }
    }

private:
    std::unique_ptr<Worker> take_idle() {
        const std::lock_guard lock(mutex_);
        if (idle_.empty()) {
            return nullptr;
        }
        // The worker returned last is used first.
        std::unique_ptr<Worker> worker = std::move(idle_.back());
        idle_.pop_back();
        return worker;
    }

    // The process is started without the lock, so other analyses are not held up. When it fails,
    // the caller answers an empty record and counts nothing against the file.
    std::unique_ptr<Worker> start_worker() {
        std::string error;
        auto process = platform::WorkerProcess::start(launch_, error);
        if (!process) {
            const std::lock_guard lock(mutex_);
            // Logged once for the life of the pool, though each later call that finds no idle
            // worker tries to start one again.
            if (!start_failure_reported_) {
                start_failure_reported_ = true;
                app_logger().error("Content analysis is not available: cannot start {}: {}", launch_.program, error);
            }
            return nullptr;
        }
        auto worker = std::make_unique<Worker>();
        worker->process = std::move(process);
        return worker;
    }

    // Takes the worker off the busy list; answers whether it was stopped meanwhile.
    bool release(Worker& worker) {
        const std::lock_guard lock(mutex_);
        busy_.erase(std::remove(busy_.begin(), busy_.end(), &worker), busy_.end());
        return worker.stopped;
    }

    // Alternates between using up every whole frame in the buffer and reading more, until a
    // record, a broken answer, the end of the output or a limit. Log frames are passed on to the
    // application's log on the way.
    Outcome await(Worker& worker, Clock::time_point deadline, AnalysisRecord& record) {
        std::uint64_t received = 0;
        bool closed = false;
        for (;;) {
            protocol::Frame frame;
            for (;;) {
                const protocol::Take take = protocol::take_frame(worker.out, frame);
                if (take == protocol::Take::incomplete) {
                    break;
                }
                if (take == protocol::Take::garbage) {
                    return Outcome::garbage;
                }
                if (frame.kind == protocol::FrameKind::log) {
                    int level = 0;
                    std::string message;
                    if (!protocol::decode_log(frame.payload, level, message)) {
                        return Outcome::garbage;
                    }
                    app_logger().log(level_of(level), "{}", message);
                } else if (frame.kind == protocol::FrameKind::record) {
                    std::optional<AnalysisRecord> answer = protocol::decode_record(frame.payload);
                    // The buffer stays with the worker when it is reused, so bytes after the
                    // record would be read as the beginning of the next file's answer.
                    if (!answer || !worker.out.empty()) {
                        return Outcome::garbage;
                    }
                    log_noise(worker.err, true);
                    record = std::move(*answer);
                    return Outcome::record;
                } else {
                    // Analyze and cancel are valid kinds to take_frame(), but they travel only
                    // towards the worker.
                    return Outcome::garbage;
                }
            }
            log_noise(worker.err, false);
            // Looked at only after the buffered frames were used up, so a record that arrived
            // together with the end of the output is still returned.
            if (closed) {
                return Outcome::crash;
            }
            // Measured after frames and log lines were taken out, so only the growth from the next
            // read is added: 100 bytes before and 700 after add 600.
            const std::size_t before = worker.out.size() + worker.err.size();
            const platform::WorkerProcess::Wait wait = worker.process->read(deadline, worker.out, worker.err);
            received += worker.out.size() + worker.err.size() - std::min(before, worker.out.size() + worker.err.size());
            // Compared with everything received during this analysis on both streams, not with
            // what is buffered. A worker that keeps sending small log frames reaches the limit
            // too, although each one is used up at once.
            if (received > limits_.output_bytes) {
                return Outcome::output;
            }
            if (wait == platform::WorkerProcess::Wait::timed_out) {
                return Outcome::time;
            }
            closed = wait == platform::WorkerProcess::Wait::closed; // what came before still counts
        }
    }

    // Logs why the worker gave no record and returns the same in a few words for the file's outcome.
    QString fail(const QString& path, const std::string& name, Outcome outcome, const std::string& end) {
        {
            const std::lock_guard lock(mutex_);
            // A path seen for the first time starts at zero. The count is not cleared by a later
            // success, and analyze() refuses the path once it reaches MAX_FAILURES.
            ++failures_[path];
        }
        std::string why;
        switch (outcome) {
        case Outcome::time:
        case Outcome::own_time: {
            // Names the limit that ended the analysis: the wall time watched here, or the shorter
            // time the worker keeps for itself.
            const std::string limit = seconds(outcome == Outcome::time ? wall_ : own_time_) + " s";
            why = stopped_at(name, limit, limit + " for the whole analysis");
            break;
        }
        case Outcome::output:
            why = stopped_at(name, megabytes(limits_.output_bytes) + " MB of output",
                             megabytes(limits_.output_bytes) + " MB of analysis output");
            break;
        case Outcome::memory:
            why = stopped_at(name, megabytes(limits_.memory_bytes) + " MB of memory");
            break;
        case Outcome::resident:
            why = stopped_at(name, megabytes(limits_.resident_bytes) + " MB of resident memory");
            break;
        case Outcome::garbage:
            why = "Content analysis gave no usable answer";
            app_logger().warn("The analysis worker answered {} with something that is not an analysis record; it is "
                              "organized without its content",
                              name);
            break;
        case Outcome::crash:
        case Outcome::record:
        case Outcome::stopped:
            why = fmt::format("Content analysis ended early ({})", end);
            // The memory limit is mentioned only as a circumstance, because the exit status did
            // not name it as the cause.
            if (platform::WorkerProcess::memory_limit_supported() && limits_.memory_bytes > 0) {
                app_logger().warn("The analysis worker ended while reading {} ({}) within its limit of {} MB of "
                                  "memory; it is organized without its content",
                                  name, end, megabytes(limits_.memory_bytes));
            } else {
                app_logger().warn("The analysis worker ended while reading {} ({}); it is organized without its "
                                  "content",
                                  name, end);
            }
            break;
        }
        return QString::fromStdString(why);
    }

    static AnalysisRecord unread(QString failure) {
        AnalysisRecord record;
        record.failure = std::move(failure);
        return record;
    }

    AnalysisWorkerLimits limits_;
    // Zero when no analysis time was set; it is still passed to the worker.
    std::chrono::milliseconds own_time_{0};
    std::chrono::milliseconds wall_{};
    platform::WorkerLaunch launch_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Worker>> idle_;
    // Not owning: each entry belongs to a running analyze() call, which removes it through
    // release() before letting the worker go.
    std::vector<Worker*> busy_;
    std::uint64_t stops_ = 0;
    // Keyed by the path exactly as given, so another spelling of the same file is counted
    // separately.
    std::map<QString, int> failures_;
    bool start_failure_reported_ = false;
};

ContentAnalyzer::ContentAnalyzer() : ContentAnalyzer(AnalysisTimeLimits{}) {}

ContentAnalyzer::ContentAnalyzer(AnalysisTimeLimits limits, AnalysisWorkerLimits worker_limits)
    : ocr_enabled_(probe_analysis_components(true)),
      workers_(std::make_unique<Workers>(limits, std::move(worker_limits))) {}

ContentAnalyzer::~ContentAnalyzer() = default;

AnalysisRecord ContentAnalyzer::analyze_file(const QString& file_path, bool text) const {
    // An exception ends as an empty record without a failure text, which looks to the caller the
    // same as a stopped analysis; only the log tells them apart.
    try {
        return workers_->analyze(file_path, text);
    } catch (const std::exception& error) {
        app_logger().error("Content analysis failed for {}: {}", file_name_of(file_path).toStdString(), error.what());
        return {};
    }
}

void ContentAnalyzer::cancel() {
    workers_->cancel();
}

void ContentAnalyzer::stop() {
    workers_->stop();
}

QString ContentAnalyzer::default_worker_program() {
    // The application's folder is known only once a QCoreApplication exists. Without one, or
    // without an executable worker in that folder, the path fixed at build time is used, and it is
    // not checked here.
    if (QCoreApplication::instance() != nullptr) {
        const QString beside =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(ORDIVANE_ANALYZER_FILE_NAME));
        if (QFileInfo(beside).isExecutable()) {
            return beside;
        }
    }
    return QStringLiteral(ORDIVANE_ANALYZER_BUILD_PATH);
}

} // namespace ordivane
