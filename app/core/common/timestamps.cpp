// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/timestamps.h"

#include <ctime>

namespace ordivane {

namespace {
// Turns points in time into local ISO text and reads such text back. Both formatters go through
// local_tm, which fills a caller-owned std::tm with the reentrant C conversion, so no shared
// static buffer is involved. strftime handles whole seconds only, so iso_timestamp splits off the
// microseconds first and appends them itself.
std::tm local_tm(std::time_t seconds) {
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &seconds);
#else
    localtime_r(&seconds, &parts);
#endif
    return parts;
}
} // namespace

QString iso_timestamp(TimePoint when) {
    using namespace std::chrono;
    const auto since_epoch = duration_cast<microseconds>(when.time_since_epoch());
    auto secs = duration_cast<seconds>(since_epoch);
    auto micros = (since_epoch - secs).count();
    // duration_cast truncates toward zero: 250000 µs before the epoch gives secs 0 and micros
    // -250000, which becomes 750000 within second -1.
    if (micros < 0) { // before 1970: keep the fraction positive
        micros += 1000000;
        secs -= seconds(1);
    }
    const std::tm parts = local_tm(static_cast<std::time_t>(secs.count()));
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &parts);
    QString text = QString::fromLatin1(buffer);
    if (micros != 0) {
        // Padding to six digits keeps the place value: 4500 µs must read .004500, not .4500.
        text += QStringLiteral(".%1").arg(micros, 6, 10, QLatin1Char('0'));
    }
    return text;
}

QString now_iso_timestamp() {
    return iso_timestamp(std::chrono::system_clock::now());
}

QString iso_date(TimePoint when) {
    const std::tm parts = local_tm(std::chrono::system_clock::to_time_t(when));
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &parts);
    return QString::fromLatin1(buffer);
}

QString today_iso_date() {
    return iso_date(std::chrono::system_clock::now());
}

QDateTime parse_iso_timestamp(const QString& text) {
    QString normalized = text.trimmed();
    normalized.replace(QLatin1Char(' '), QLatin1Char('T'));
    QDateTime parsed = QDateTime::fromString(normalized, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        // Qt reads at most milliseconds; drop the extra fraction digits and try again.
        const qsizetype dot = normalized.indexOf(QLatin1Char('.'));
        // Keeps the dot and three digits: "2025-01-31T14:05:09.123456" has its dot at 19, so the
        // first 23 characters remain, ending in .123.
        if (dot > 0 && normalized.size() > dot + 4) {
            parsed = QDateTime::fromString(normalized.left(dot + 4), Qt::ISODateWithMs);
        }
    }
    if (parsed.isValid() && parsed.timeSpec() != Qt::LocalTime && parsed.offsetFromUtc() == 0 &&
        !normalized.endsWith(QLatin1Char('Z'))) {
        parsed.setTimeSpec(Qt::LocalTime);
    }
    return parsed;
}

} // namespace ordivane
