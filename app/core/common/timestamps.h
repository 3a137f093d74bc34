// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>

namespace ordivane {

using TimePoint = std::chrono::system_clock::time_point;

// Local time as 2025-01-31T14:05:09.123456; the fraction is left out when it is zero.
QString iso_timestamp(TimePoint when);
QString now_iso_timestamp();

// Local date as YYYY-MM-DD.
QString iso_date(TimePoint when);
QString today_iso_date();

// Reads the stored form back (with or without fraction, 'T' or blank separator) as local time.
// Answers an invalid QDateTime for anything else.
QDateTime parse_iso_timestamp(const QString& text);

} // namespace ordivane
