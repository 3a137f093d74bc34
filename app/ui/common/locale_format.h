// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Numbers and dates as the window shows them, in the conventions of the user's locale
// (QLocale(): decimal comma, digit grouping, date order). An English or C locale keeps the
// window's fixed English forms ("1,234", "66.7", "2025-01-31 14:05"), which read the same on
// every English desktop.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace ordivane::ui::locale_format {

// Whether the user's locale is English or C: the fixed English forms then apply.
bool english_forms();

// `value` with `decimals` places: "1234.5" (English), "1.234,5" (German), "1 234,5" (French).
QString decimal(double value, int decimals);

// `value` with its digits grouped: "1,234" (English), "1.234" (German), "1 234" (French).
QString grouped(qint64 value);

// `when` in `english_format` for English, else the locale's short date and time.
QString date_time(const QDateTime& when, const QString& english_format);

// `day` as "2025-01-31" for English, else the locale's short date.
QString date(const QDate& day);

} // namespace ordivane::ui::locale_format
