// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tests/support/log_capture.h"

#include "app/core/common/logger.h"

#include <spdlog/sinks/ringbuffer_sink.h>

namespace ordivane::test {

// Plenty for one test; the buffer is allocated whole, so keep it modest.
constexpr size_t kCapacity = 5000;

LogCapture::LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(kCapacity)) {
    // Set before registration so no record reaches the sink unfiltered; trace records are dropped.
    sink_->set_level(spdlog::level::debug);
    add_log_sink(sink_);
}

LogCapture::~LogCapture() {
    remove_log_sink(sink_);
}

QStringList LogCapture::lines() const {
    QStringList out;
    // Oldest first; past kCapacity records the ring overwrites the oldest, so early lines can be
    // missing.
    for (const std::string& line : sink_->last_formatted()) {
        QString text = QString::fromStdString(line);
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) {
            text.chop(1);
        }
        out.append(text);
    }
    return out;
}

QStringList LogCapture::messages() const {
    QStringList out;
    for (const QString& line : lines()) {
        // "YYYY-MM-DD HH:MM:SS - name - LEVEL - message"
        const qsizetype first = line.indexOf(QStringLiteral(" - "));
        // Adding 3 steps over the separator just found. In "T - app - INFO - a - b" the separators
        // are at 1, 7 and 14, so the message starts at 17 and keeps its own " - ".
        const qsizetype second = line.indexOf(QStringLiteral(" - "), first + 3);
        const qsizetype third = line.indexOf(QStringLiteral(" - "), second + 3);
        out.append(third < 0 ? line : line.mid(third + 3));
    }
    return out;
}

QStringList LogCapture::messages_at(const QString& level) const {
    QStringList out;
    const QString marker = QStringLiteral(" - %1 - ").arg(level);
    for (const QString& line : lines()) {
        const qsizetype at = line.indexOf(marker);
        if (at >= 0) {
            out.append(line.mid(at + marker.size()));
        }
    }
    return out;
}

// Searches whole lines, so the time, name and level can match too.
bool LogCapture::contains(const QString& message_part) const {
    for (const QString& line : lines()) {
        if (line.contains(message_part)) {
            return true;
        }
    }
    return false;
}

void LogCapture::clear() {
    // Must come before sink_ is reassigned, since the pointer identifies the registered sink. The
    // replacement starts empty and needs its level set again.
    remove_log_sink(sink_);
    sink_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(kCapacity);
    sink_->set_level(spdlog::level::debug);
    add_log_sink(sink_);
}

} // namespace ordivane::test
