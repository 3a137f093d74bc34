// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/common/locale_format.h"

namespace ordivane::ui::locale_format {

namespace {

// Used for grouping because QLocale::c() leaves group separators out: 1234567 becomes "1,234,567"
// here but "1234567" there.
const QLocale& english() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

// Asks the default locale on each call, so a later QLocale::setDefault takes effect at once. Every
// English region counts, not just the United States.
bool english_forms() {
    const QLocale::Language language = QLocale().language();
    return language == QLocale::C || language == QLocale::English;
}

QString decimal(double value, int decimals) {
    // The English forms group no digits after all: "1234.5" as the window always wrote it.
    return (english_forms() ? QLocale::c() : QLocale()).toString(value, 'f', decimals);
}

QString grouped(qint64 value) {
    return (english_forms() ? english() : QLocale()).toString(value);
}

// `english_format` is ignored for other languages; an invalid `when` gives an empty text.
QString date_time(const QDateTime& when, const QString& english_format) {
    return english_forms() ? when.toString(english_format) : QLocale().toString(when, QLocale::ShortFormat);
}

QString date(const QDate& day) {
    return english_forms() ? day.toString(Qt::ISODate) : QLocale().toString(day, QLocale::ShortFormat);
}

} // namespace ordivane::ui::locale_format
