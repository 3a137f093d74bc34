// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The file types filter: which files a run takes, from the text the user typed. The text holds
// suffixes (".pdf", or "pdf") and wildcard patterns ("*.jpg", "IMG_*", "report-??.txt")
// separated by commas or blanks, all compared without regard to case. A suffix matches a name
// that ends in it; a pattern must match the whole name. An empty text takes every file.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace ordivane {

class FileTypeFilter {
public:
    explicit FileTypeFilter(const QString& text = QString());

    // True when the filter takes every file.
    bool takes_everything() const { return suffixes_.isEmpty() && patterns_.isEmpty(); }
    // Whether the file with this name (or path: only the last component counts) is taken.
    bool matches(const QString& file_name) const;

private:
    QStringList suffixes_; // lower case, with their leading dot
    QList<QRegularExpression> patterns_;
};

} // namespace ordivane
