// SPDX-License-Identifier: LicenseRef-Proprietary
// The analysis worker: reads files for the application in a process of their own, so a reader
// that runs away costs this process, which the application kills, and never the application.
// Requests arrive on standard input, one at a time; each gets the log lines of its analysis and
// then its record on the protocol channel (what was standard output). A cancel may arrive while
// an analysis runs. The end of standard input ends the worker at once.

#include "app/core/common/logger.h"
#include "app/core/content_analyzer/analysis_protocol.h"
#include "app/core/content_analyzer/local_analyzer.h"
#include "app/core/platform/worker_channel.h"

#include <QCoreApplication>
#include <QStringList>

#include <spdlog/sinks/base_sink.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

namespace {

using namespace ordivane;
namespace protocol = analysis_protocol;

// Frames leave whole, whichever thread writes them.
class Channel {
public:
    explicit Channel(int descriptor) : descriptor_(descriptor) {}

    void send(protocol::FrameKind kind, const std::string& payload) {
        const std::string bytes = protocol::frame(kind, payload);
        const std::lock_guard lock(mutex_);
        if (!platform::write_worker_output(descriptor_, bytes.data(), bytes.size())) {
            std::_Exit(0); // the application has gone
        }
    }

private:
    int descriptor_;
    std::mutex mutex_;
};

// The readers' log lines travel to the application, which logs them as its own.
class ChannelSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit ChannelSink(Channel& channel) : channel_(channel) {}

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        channel_.send(protocol::FrameKind::log,
                      protocol::encode_log(static_cast<int>(message.level),
                                           std::string(message.payload.data(), message.payload.size())));
    }
    void flush_() override {}

private:
    Channel& channel_;
};

class Requests {
public:
    void push(protocol::AnalysisRequest request) {
        {
            const std::lock_guard lock(mutex_);
            paths_.push_back(std::move(request));
        }
        ready_.notify_one();
    }
    protocol::AnalysisRequest pop() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !paths_.empty(); });
        protocol::AnalysisRequest request = std::move(paths_.front());
        paths_.pop_front();
        return request;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<protocol::AnalysisRequest> paths_; // in the order asked
};

void read_input(Requests& requests, LocalAnalyzer& analyzer) {
    std::string buffer;
    char chunk[65536];
    for (;;) {
        const std::size_t got = platform::read_worker_input(chunk, sizeof chunk);
        if (got == 0) {
            std::_Exit(0);
        }
        buffer.append(chunk, got);
        protocol::Frame frame;
        for (;;) {
            const protocol::Take take = protocol::take_frame(buffer, frame);
            if (take == protocol::Take::incomplete) {
                break;
            }
            if (take == protocol::Take::garbage) {
                std::_Exit(2);
            }
            if (frame.kind == protocol::FrameKind::cancel) {
                analyzer.cancel();
            } else if (frame.kind == protocol::FrameKind::analyze) {
                std::optional<protocol::AnalysisRequest> request = protocol::decode_request(frame.payload);
                if (!request) {
                    std::_Exit(2);
                }
                requests.push(std::move(*request));
            }
        }
    }
}

// Ends the worker when one analysis outgrows the bounds the application gave it. A reader deep
// inside poppler or TagLib cannot be asked to stop, and the application's own limits (its wall
// time, the address space) only end a file after it has cost that much; ending here, below them,
// keeps both the file's wait and the machine's memory small. The status tells the application
// which bound it was. Samples only while an analysis runs: an idle worker sleeps.
class Watchdog {
public:
    Watchdog(std::chrono::milliseconds time, std::uint64_t resident) : time_(time), resident_(resident) {
        if (time_.count() > 0 || resident_ > 0) {
            std::thread([this] { watch(); }).detach();
        }
    }

    void begin() {
        {
            const std::lock_guard lock(mutex_);
            started_ = Clock::now();
            busy_ = true;
        }
        changed_.notify_one();
    }

    void end() {
        const std::lock_guard lock(mutex_);
        busy_ = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds SAMPLE{10};

    [[noreturn]] void watch() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return busy_; });
            while (busy_) {
                changed_.wait_for(lock, SAMPLE);
                if (!busy_) {
                    break;
                }
                if (time_.count() > 0 && Clock::now() - started_ >= time_) {
                    std::_Exit(protocol::TIME_LIMIT_EXIT_STATUS);
                }
                if (resident_ > 0 && platform::worker_resident_bytes() >= resident_) {
                    std::_Exit(protocol::RESIDENT_LIMIT_EXIT_STATUS);
                }
            }
        }
    }

    const std::chrono::milliseconds time_;
    const std::uint64_t resident_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Clock::time_point started_;
    bool busy_ = false;
};

qint64 option(const QStringList& arguments, const QString& name, qint64 fallback) {
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size()) {
        return fallback;
    }
    bool ok = false;
    const qint64 value = arguments[at + 1].toLongLong(&ok);
    return ok && value >= 0 ? value : fallback;
}

std::chrono::milliseconds option(const QStringList& arguments, const QString& name,
                                 std::chrono::milliseconds fallback) {
    return std::chrono::milliseconds(option(arguments, name, qint64(fallback.count())));
}

// Past the address-space limit the worker ends with a status the application reads as "out of
// memory", instead of a reader catching the failure as one of its own and going on.
void out_of_memory() {
    std::_Exit(protocol::OUT_OF_MEMORY_EXIT_STATUS);
}

// Qt's image readers complain on standard error about what the readers report themselves (a
// truncated JPEG is read as far as it decodes); those complaints are not kept.
void drop_qt_message(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

int main(int argc, char* argv[]) {
    platform::limit_worker_allocator();
    std::set_new_handler(out_of_memory);
    qInstallMessageHandler(drop_qt_message);
    Channel channel(platform::claim_worker_output());
    const QCoreApplication app(argc, argv); // image format plugins
    const QStringList arguments = QCoreApplication::arguments();
    AnalysisTimeLimits limits;
    limits.document = option(arguments, QStringLiteral("--document-ms"), limits.document);
    limits.recognition = option(arguments, QStringLiteral("--recognition-ms"), limits.recognition);
    const std::chrono::milliseconds analysis_time =
        option(arguments, QStringLiteral("--analysis-ms"), std::chrono::milliseconds(0));
    const std::uint64_t resident_bound =
        static_cast<std::uint64_t>(option(arguments, QStringLiteral("--resident-mb"), qint64(0))) * 1024 * 1024;

    add_log_sink(std::make_shared<ChannelSink>(channel));
    // The application announced the components already; the worker only uses them.
    LocalAnalyzer analyzer(limits, false);
    Watchdog watchdog(analysis_time, resident_bound);
    Requests requests;
    std::thread input([&] { read_input(requests, analyzer); });
    input.detach();
    for (;;) {
        const protocol::AnalysisRequest request = requests.pop();
        watchdog.begin();
        const AnalysisRecord record = analyzer.analyze_file(request.path, request.text);
        watchdog.end();
        // What a large file's readers freed goes back to the system, so the next file starts
        // far below the resident bound.
        if (resident_bound > 0 && platform::worker_resident_bytes() > resident_bound / 2) {
            platform::trim_worker_memory();
        }
        channel.send(protocol::FrameKind::record, protocol::encode_record(record));
    }
}
