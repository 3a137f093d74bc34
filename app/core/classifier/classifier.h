// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The last-resort category of a file, decided from its name alone: optionally keywords in the
// name, then the extension. Stateless apart from two fixed tables; never touches the disk.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ordivane {

struct CategoryEntry {
    QString category;
    QStringList terms; // lower-case suffixes (with the dot) or keywords
};

class FileClassifier {
public:
    // Suffix table, first listed category wins.
    static const std::vector<CategoryEntry>& extension_categories();
    // Keyword table; order matters since a name may hold keywords of several categories.
    static const std::vector<CategoryEntry>& keyword_categories();
    static const QString& fallback_category(); // "Other"

    // Category from the extension table, or "Other".
    QString classify_by_extension(const QString& file_path) const;
    // Category from the keyword table, or nothing.
    std::optional<QString> classify_by_name(const QString& file_path) const;
    // Keywords first when use_ai is on, then the extension; never empty. Logs its answer.
    QString classify(const QString& file_path, bool use_ai = false) const;
};

} // namespace ordivane
