// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The one application logger. Every module writes through app_logger(); setup_logger()
// points it at the daily log file (DEBUG and up) and standard output (INFO and up).

#include <QString>

#include <spdlog/logger.h>

#include <exception>
#include <memory>
#include <string_view>

namespace spdlog::sinks {
class sink;
}

namespace ordivane {

inline constexpr const char* LOGGER_NAME = "VovaDiverizuz";

// The line layout shared by the file, the console and test captures.
inline constexpr const char* LOG_PATTERN = "%Y-%m-%d %H:%M:%S - %n - %* - %v";

// The platform's log folder; not created here.
QString get_log_dir();

// "file_organizer_YYYYMMDD.log" for the current local date.
QString log_file_name();

// Creates the log folder, (re)attaches the file and console sinks and logs the start line.
// Calling it again replaces the sinks, so output is never doubled.
// Throws std::runtime_error when the folder or the file cannot be created.
std::shared_ptr<spdlog::logger> setup_logger();

// A sink appending to the log file at `path`. The name reaches spdlog in the system's own form:
// on Windows that is UTF-16, since a narrow name would be read in the ANSI code page.
// Throws spdlog::spdlog_ex (a std::exception) when the file cannot be opened.
std::shared_ptr<spdlog::sinks::sink> make_log_file_sink(const QString& path);

// Detailed logging on: the log file receives DEBUG and up (the start-up state); off: INFO and
// up. Standard output and extra sinks are not touched. Safe from any thread.
void set_detailed_logging(bool detailed);
bool detailed_logging();

// The application logger, usable before setup_logger() (it then writes nowhere).
spdlog::logger& app_logger();

// Extra sinks for tests and tools; they get the application's line layout.
void add_log_sink(const std::shared_ptr<spdlog::sinks::sink>& sink);
void remove_log_sink(const std::shared_ptr<spdlog::sinks::sink>& sink);

// Logs `message` at ERROR followed, on the next lines, by the exception's type and its
// nested what() chain.
void log_error_with_trace(std::string_view message, const std::exception& error);
void log_error_with_trace(std::string_view message, std::exception_ptr error);

// The trace text itself (without the message line), for tests and callers that build their own.
std::string exception_trace(const std::exception& error);

// Short helpers taking Qt strings.
inline std::string to_std(const QString& text) {
    return text.toStdString();
}

} // namespace ordivane
