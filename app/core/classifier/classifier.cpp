// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/classifier/classifier.h"

#include "app/core/common/file_suffix.h"
#include "app/core/common/logger.h"

#include <QMimeDatabase>
#include <QMimeType>

namespace ordivane {

namespace {

// Decides a file's category from three fixed tables, built by this helper on first use and shared
// by every caller afterwards. The usual path is classify: keywords in the name if use_ai is set,
// then the suffix, then "Other". The content-type lookup stands apart, and classify does not call
// it, so a caller that gets "Other" has to ask for it. Lookups walk rows from top to bottom and
// stop at the first hit, which makes row order part of the result. The helper keeps that order and
// copies the literals into QStrings.
std::vector<CategoryEntry>
make_table(std::initializer_list<std::pair<const char*, std::initializer_list<const char*>>> rows) {
    std::vector<CategoryEntry> table;
    table.reserve(rows.size());
    for (const auto& [category, terms] : rows) {
        CategoryEntry entry{QString::fromUtf8(category), {}};
        for (const char* term : terms) {
            entry.terms.append(QString::fromUtf8(term));
        }
        table.push_back(std::move(entry));
    }
    return table;
}

} // namespace

// Terms must be lower case and carry the dot, because they are compared for equality with what
// lower_suffix returns; ".JPG" or "jpg" as a term would match nothing.
const std::vector<CategoryEntry>& FileClassifier::extension_categories() {
    static const std::vector<CategoryEntry> table = make_table({
        {"Images", {".jpg", ".jpeg", ".png", ".gif", ".bmp", ".svg", ".webp", ".ico"}},
        {"Documents", {".pdf", ".docx", ".doc", ".txt", ".odt", ".rtf"}},
        {"Spreadsheets", {".xlsx", ".xls", ".csv", ".ods"}},
        {"Presentations", {".pptx", ".ppt", ".odp"}},
        {"Videos", {".mp4", ".avi", ".mkv", ".mov", ".wmv", ".flv", ".webm"}},
        {"Audio", {".mp3", ".wav", ".flac", ".aac", ".ogg", ".m4a", ".wma"}},
        {"Archives", {".zip", ".rar", ".7z", ".tar", ".gz", ".bz2"}},
        {"Code", {".py", ".java", ".cpp", ".c", ".js", ".ts", ".html", ".css", ".php"}},
        {"Executables", {".exe", ".msi", ".dmg", ".app", ".deb", ".rpm"}},
    });
    return table;
}

// Keywords match as parts of words, so a short term reaches far: "billboard.png" contains "bill"
// and becomes Finance. Terms must be lower case, as the name is lowered before the search.
const std::vector<CategoryEntry>& FileClassifier::keyword_categories() {
    static const std::vector<CategoryEntry> table = make_table({
        {"Finance", {"invoice", "bill", "receipt", "payment", "transaction"}},
        {"Education", {"assignment", "homework", "project", "syllabus", "lecture"}},
        {"Work", {"report", "proposal", "meeting", "presentation"}},
        {"Personal", {"vacation", "family", "personal", "photo"}},
    });
    return table;
}

// Documents has two rows on purpose. Its specific formats come early, while "text/plain" waits
// until the end because many text formats, CSV and source code among them, have it as a parent
// type and would be taken by it first.
const std::vector<CategoryEntry>& FileClassifier::content_type_categories() {
    // A row's term ending in "/" takes the whole family ("image/" is every image type). Scripts
    // count as executables in the database, so code comes first.
    static const std::vector<CategoryEntry> table = make_table({
        {"Spreadsheets",
         {"application/vnd.oasis.opendocument.spreadsheet", "application/vnd.ms-excel",
          "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "text/csv"}},
        {"Presentations",
         {"application/vnd.oasis.opendocument.presentation", "application/vnd.ms-powerpoint",
          "application/vnd.openxmlformats-officedocument.presentationml.presentation"}},
        {"Documents",
         {"application/pdf", "application/vnd.oasis.opendocument.text", "application/msword",
          "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "application/rtf",
          "application/epub+zip", "application/postscript"}},
        {"Archives",
         {"application/zip", "application/x-tar", "application/gzip", "application/x-bzip", "application/x-bzip2",
          "application/x-7z-compressed", "application/vnd.rar", "application/x-xz", "application/zstd",
          "application/x-compressed-tar"}},
        {"Images", {"image/"}},
        {"Audio", {"audio/"}},
        {"Videos", {"video/"}},
        {"Code",
         {"text/x-python", "text/x-python3", "text/x-csrc", "text/x-chdr", "text/x-c++src", "text/x-c++hdr",
          "text/x-java", "application/javascript", "text/javascript", "text/html", "text/css", "application/x-php",
          "application/x-shellscript", "application/x-perl", "text/x-go", "text/rust"}},
        {"Executables",
         {"application/x-executable", "application/x-pie-executable", "application/x-sharedlib",
          "application/x-msdownload", "application/x-ms-dos-executable", "application/vnd.debian.binary-package",
          "application/x-rpm", "application/x-apple-diskimage"}},
        {"Documents", {"text/plain"}},
    });
    return table;
}

const QString& FileClassifier::fallback_category() {
    static const QString other = QStringLiteral("Other");
    return other;
}

// A name without a suffix skips the table and gets the fallback. This lookup does not log;
// classify does that for it.
QString FileClassifier::classify_by_extension(const QString& file_path) const {
    const QString suffix = lower_suffix(file_path);
    if (!suffix.isEmpty()) {
        for (const CategoryEntry& entry : extension_categories()) {
            if (entry.terms.contains(suffix)) {
                return entry.category;
            }
        }
    }
    return fallback_category();
}

// Only the file name is searched, so a folder called "invoices" has no influence. With several
// keywords the earlier row wins, whatever their position in the name: "photo_report.jpg" is Work,
// since that row stands before Personal.
std::optional<QString> FileClassifier::classify_by_name(const QString& file_path) const {
    const QString name = file_name_of(file_path).toLower();
    for (const CategoryEntry& entry : keyword_categories()) {
        for (const QString& keyword : entry.terms) {
            if (name.contains(keyword)) {
                return entry.category;
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> FileClassifier::classify_by_content_type(const QString& file_path) const {
    const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(file_path, QMimeDatabase::MatchDefault);
    // The default type is application/octet-stream, which means that nothing was recognised.
    // Leaving here lets the caller tell "unknown" from a real category.
    if (!type.isValid() || type.isDefault()) {
        return std::nullopt;
    }
    for (const CategoryEntry& entry : content_type_categories()) {
        for (const QString& term : entry.terms) {
            const bool family = term.endsWith(QLatin1Char('/'));
            // A family term such as "image/" is no type name, so it can only be compared as a
            // prefix. Full names go through inherits, which also accepts aliases and parent types;
            // a type missing from the table can thus still land in its parent's row.
            if (family ? type.name().startsWith(term) : type.inherits(term)) {
                app_logger().info("Classified '{}' as {} by content type {}", to_std(file_name_of(file_path)),
                                  to_std(entry.category), to_std(type.name()));
                return entry.category;
            }
        }
    }
    return std::nullopt;
}

// The use_ai flag only decides whether the keyword table is consulted first. With it "invoice.png"
// is Finance, without it Images.
QString FileClassifier::classify(const QString& file_path, bool use_ai) const {
    const QString name = file_name_of(file_path);
    if (use_ai) {
        if (const auto category = classify_by_name(file_path)) {
            app_logger().info("AI classified '{}' as {}", to_std(name), to_std(*category));
            return *category;
        }
    }
    const QString category = classify_by_extension(file_path);
    app_logger().info("Classified '{}' as {}", to_std(name), to_std(category));
    return category;
}

} // namespace ordivane
