// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/file_type_filter.h"

#include "app/core/common/file_suffix.h"

namespace ordivane {

namespace {

bool is_pattern(const QString& entry) {
    return entry.contains(QLatin1Char('*')) || entry.contains(QLatin1Char('?')) || entry.contains(QLatin1Char('['));
}

} // namespace

FileTypeFilter::FileTypeFilter(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString& entry : text.split(separators, Qt::SkipEmptyParts)) {
        if (is_pattern(entry)) {
            patterns_.append(QRegularExpression::fromWildcard(entry, Qt::CaseInsensitive));
            continue;
        }
        // "pdf" is meant as ".pdf"; a lone "." says nothing.
        const QString suffix = entry.startsWith(QLatin1Char('.')) ? entry : QLatin1Char('.') + entry;
        if (suffix.size() > 1) {
            suffixes_.append(suffix.toLower());
        }
    }
}

bool FileTypeFilter::matches(const QString& file_name) const {
    if (takes_everything()) {
        return true;
    }
    const QString name = file_name_of(file_name);
    const QString lower = name.toLower();
    for (const QString& suffix : suffixes_) {
        // The name must have something before the suffix: ".pdf" alone is a hidden file's name.
        if (lower.size() > suffix.size() && lower.endsWith(suffix)) {
            return true;
        }
    }
    for (const QRegularExpression& pattern : patterns_) {
        if (pattern.match(name).hasMatch()) {
            return true;
        }
    }
    return false;
}

} // namespace ordivane
