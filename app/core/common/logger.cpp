// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/logger.h"

#include "app/core/common/app_paths.h"
#include "app/core/platform/native_path.h"
#include "app/core/platform/type_names.h"

#include <QDate>
#include <QDir>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace ordivane {
namespace {

// Level names as the log file has always shown them: upper case, WARNING spelled out.
class UpperLevelFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        std::string_view name;
        switch (msg.level) {
        case spdlog::level::trace:
        case spdlog::level::debug:
            name = "DEBUG";
            break;
        case spdlog::level::info:
            name = "INFO";
            break;
        case spdlog::level::warn:
            name = "WARNING";
            break;
        case spdlog::level::err:
            name = "ERROR";
            break;
        case spdlog::level::critical:
            name = "CRITICAL";
            break;
        default:
            name = "NOTSET";
            break;
        }
        dest.append(name.data(), name.data() + name.size());
    }
    // spdlog copies a pattern formatter by cloning its custom flags, so the clone must be of this
    // same type or the level names would change in the copy. The class holds no state, so a new
    // object is an equal one.
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<UpperLevelFlag>(); }
};

std::unique_ptr<spdlog::formatter> make_formatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flag has to be added before the pattern is set: set_pattern compiles the pattern at
    // once, and "%*" in LOG_PATTERN resolves only to a flag already known by then.
    formatter->add_flag<UpperLevelFlag>('*').set_pattern(LOG_PATTERN);
    return formatter;
}

// The mutex guards detailed, file_sink and console_sink. The fan-out sink has a lock of its own,
// and logger is set once in the constructor and never replaced, so both are used without the
// mutex.
struct LoggerState {
    std::shared_ptr<spdlog::sinks::dist_sink_mt> fanout = std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::shared_ptr<spdlog::sinks::sink> file_sink;
    std::shared_ptr<spdlog::sinks::sink> console_sink;
    std::shared_ptr<spdlog::logger> logger;
    std::mutex mutex;
    bool detailed = true;

    LoggerState() {
        // The fan-out sink lets sinks come and go while other threads log.
        logger = std::make_shared<spdlog::logger>(LOGGER_NAME, fanout);
        // The logger lets DEBUG through so that each sink's own level decides what it writes.
        // Flushing from DEBUG up keeps a message from waiting in a buffer when the process dies
        // right after it.
        logger->set_level(spdlog::level::debug);
        logger->flush_on(spdlog::level::debug);
        spdlog::register_logger(logger);
    }
};

// Built on first use, and by one thread only, which is what lets app_logger() and
// set_detailed_logging() work before setup_logger().
LoggerState& state() {
    static LoggerState s;
    return s;
}

std::string type_name_of(const std::exception& error) {
    std::string text = platform::readable_type_name(typeid(error));
    // std::throw_with_nested wraps the thrown type; show the type the code actually threw.
    constexpr std::string_view wrapper = "std::_Nested_exception<";
    // For "std::_Nested_exception<std::runtime_error>" the wrapper takes 23 of the 42 characters
    // and the ">" one, leaving the 18 of "std::runtime_error". A name in any other form is
    // returned whole.
    if (text.starts_with(wrapper) && text.ends_with('>')) {
        text = text.substr(wrapper.size(), text.size() - wrapper.size() - 1);
    }
    return text;
}

// Writes one line per exception and recurses into the nested one, indenting by two more spaces
// each time: depth 0 gets 2, depth 1 gets 4. The newline comes before each nested line, so the
// text ends without one.
void append_trace(std::string& out, const std::exception& error, int depth) {
    out += std::string(static_cast<size_t>(depth) * 2 + 2, ' ');
    out += type_name_of(error);
    out += ": ";
    out += error.what();
    try {
        // Does nothing when the exception carries no nested one, which ends the recursion.
        std::rethrow_if_nested(error);
    } catch (const std::exception& nested) {
        out += '\n';
        append_trace(out, nested, depth + 1);
    } catch (...) {
        out += '\n';
        // The same indent a nested std::exception would get at depth + 1. The chain stops here,
        // since a type outside std::exception has no what() to read.
        out += std::string(static_cast<size_t>(depth) * 2 + 4, ' ');
        out += "unknown exception";
    }
}

} // namespace

QString get_log_dir() {
#if defined(Q_OS_WIN)
    return QDir(get_app_data_dir()).filePath(QStringLiteral("logs"));
#elif defined(Q_OS_MACOS)
    return QDir(QDir::homePath()).filePath(QStringLiteral("Library/Logs/Ordivane"));
#else
    const QString base =
        directory_from_env("XDG_STATE_HOME", QDir(QDir::homePath()).filePath(QStringLiteral(".local/state")));
    return QDir(base).filePath(QStringLiteral("Ordivane/logs"));
#endif
}

QString log_file_name() {
    // The date is read when setup_logger() builds the sink, so a process running past midnight
    // keeps writing to the file of the day it was set up.
    return QStringLiteral("file_organizer_%1.log").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

std::shared_ptr<spdlog::sinks::sink> make_log_file_sink(const QString& path) {
    static_assert(std::is_same_v<spdlog::filename_t, std::filesystem::path::string_type>,
                  "spdlog must take file names in the system's native form (SPDLOG_WCHAR_FILENAMES on Windows)");
    // The false means "do not truncate": later runs on the same day append to the same file.
    return std::make_shared<spdlog::sinks::basic_file_sink_mt>(platform::native_path(path).native(), false);
}

std::shared_ptr<spdlog::logger> setup_logger() {
    LoggerState& s = state();
    std::lock_guard lock(s.mutex);

    const QString log_dir = get_log_dir();
    if (!QDir().mkpath(log_dir)) {
        throw std::runtime_error("Cannot create log directory: " + log_dir.toStdString());
    }
    const QString log_path = QDir(log_dir).filePath(log_file_name());

    // Both new sinks are built before the old ones are detached, so if the folder or the file
    // cannot be created, the exception leaves the earlier sinks attached and working.
    auto file_sink = make_log_file_sink(log_path);
    // Takes up a choice made through set_detailed_logging() before this call, which a repeated
    // setup therefore keeps.
    file_sink->set_level(s.detailed ? spdlog::level::debug : spdlog::level::info);
    file_sink->set_formatter(make_formatter());

#ifdef Q_OS_WIN
    SetConsoleOutputCP(CP_UTF8); // best effort; a failure leaves the console as it was
#endif
    auto console_sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    console_sink->set_level(spdlog::level::info);
    console_sink->set_formatter(make_formatter());

    // Only the sinks from an earlier setup are detached; those added through add_log_sink() stay.
    if (s.file_sink) {
        s.fanout->remove_sink(s.file_sink);
    }
    if (s.console_sink) {
        s.fanout->remove_sink(s.console_sink);
    }
    s.file_sink = file_sink;
    s.console_sink = console_sink;
    s.fanout->add_sink(file_sink);
    s.fanout->add_sink(console_sink);

    s.logger->info("Logger initialized successfully. Log directory: {}", log_dir.toStdString());
    return s.logger;
}

// The reference stays valid across repeated setup_logger() calls, because those change the sinks
// behind the logger and not the logger itself.
spdlog::logger& app_logger() {
    return *state().logger;
}

void set_detailed_logging(bool detailed) {
    LoggerState& s = state();
    std::lock_guard lock(s.mutex);
    s.detailed = detailed;
    // Before setup_logger() there is no file sink yet; the stored flag is then applied when the
    // sink is made.
    if (s.file_sink) {
        s.file_sink->set_level(detailed ? spdlog::level::debug : spdlog::level::info);
    }
}

bool detailed_logging() {
    LoggerState& s = state();
    std::lock_guard lock(s.mutex);
    return s.detailed;
}

void add_log_sink(const std::shared_ptr<spdlog::sinks::sink>& sink) {
    // Replaces whatever formatter the sink came with; its level is left as the caller set it.
    sink->set_formatter(make_formatter());
    state().fanout->add_sink(sink);
}

void remove_log_sink(const std::shared_ptr<spdlog::sinks::sink>& sink) {
    state().fanout->remove_sink(sink);
}

std::string exception_trace(const std::exception& error) {
    std::string out = "Traceback:\n";
    append_trace(out, error, 0);
    return out;
}

void log_error_with_trace(std::string_view message, const std::exception& error) {
    // The message goes in as an argument, not as the format string, so braces in a file name or
    // error text are printed as they are.
    app_logger().error("{}\n{}", message, exception_trace(error));
}

void log_error_with_trace(std::string_view message, std::exception_ptr error) {
    try {
        // Rethrowing a null exception_ptr is undefined, so a null one logs the message alone,
        // without a trace.
        if (error) {
            std::rethrow_exception(error);
        }
        app_logger().error("{}", message);
    } catch (const std::exception& e) {
        // Rethrowing is the way to get at the object behind the pointer; the caught reference
        // keeps its dynamic type, so the trace names the type actually thrown.
        log_error_with_trace(message, e);
    } catch (...) {
        app_logger().error("{}\nTraceback:\n  unknown exception", message);
    }
}

} // namespace ordivane
