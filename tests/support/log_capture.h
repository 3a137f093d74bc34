// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Collects the application logger's lines, formatted exactly as the log file shows them,
// for as long as it lives.

#include <QString>
#include <QStringList>

#include <memory>

namespace spdlog::sinks {
template <typename Mutex> class ringbuffer_sink;
}

namespace ordivane::test {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every captured line in order, without the line ending.
    QStringList lines() const;
    // Only the message part of each line ("time - name - LEVEL - message").
    QStringList messages() const;
    // Messages logged at `level` ("DEBUG", "INFO", "WARNING", "ERROR").
    QStringList messages_at(const QString& level) const;
    bool contains(const QString& message_part) const;
    void clear();

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink<std::mutex>> sink_;
};

} // namespace ordivane::test
