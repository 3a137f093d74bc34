// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The last-resort category of a file, decided from its name: optionally keywords in the name,
// then the extension. Stateless apart from three fixed tables. Only the content-type step reads
// the file, for a name the extension table does not know.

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
    // Content types (MIME type names, matched with their parents) to categories, tried in order:
    // the office formats come before the zip they are made of, source code before plain text.
    static const std::vector<CategoryEntry>& content_type_categories();

    // Category from the extension table, or "Other".
    QString classify_by_extension(const QString& file_path) const;
    // Category from the keyword table, or nothing.
    std::optional<QString> classify_by_name(const QString& file_path) const;
    // Keywords first when use_ai is on, then the extension; never empty. Logs its answer.
    QString classify(const QString& file_path, bool use_ai = false) const;
    // Category of the file's content type, read from the shared MIME database by name and by its
    // first bytes (QMimeDatabase), or nothing when the type is in no row of the table (an unknown
    // binary is application/octet-stream). For files the extension table leaves in "Other".
    std::optional<QString> classify_by_content_type(const QString& file_path) const;
};

} // namespace ordivane
