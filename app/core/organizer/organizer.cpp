// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/organizer.h"

#include "app/core/classifier/classifier.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/common/file_suffix.h"
#include "app/core/common/logger.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/core/common/safe_move.h"
#include "app/core/platform/native_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace ordivane {

namespace {

const QString DUPLICATES_CATEGORY = QStringLiteral("Duplicates");
const QString ERRORS_CATEGORY = QStringLiteral("Errors");
const QString ORGANIZE = QStringLiteral("organize");
const QString DUPLICATE = QStringLiteral("duplicate");
const QString FILE_NOT_FOUND = QStringLiteral("File not found");

// The last component, ignoring separators at the end ("/a/folder/" names "folder").
QString name_of(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    return file_name_of(trimmed);
}

qint64 size_of(const QString& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(platform::native_path(path), error);
    if (error) {
        throw std::runtime_error(fmt::format("Cannot read the size of {}: {}", path.toStdString(), error.message()));
    }
    return static_cast<qint64>(size);
}

// Why the entry at `path` is left where it is, or nothing. A symbolic link stays: moved, a relative
// one would dangle, and its target is not in the watch folder's care. A text naming a file whose
// name is not valid UTF-8 could mean either of two files, so neither is touched.
std::optional<QString> reason_to_leave(const QString& path, const QFileInfo& info) {
    if (info.isSymLink()) {
        return QStringLiteral("Symbolic link left in place");
    }
    if (platform::has_undecodable_twin(path)) {
        return QStringLiteral("File name is not valid UTF-8; left in place");
    }
    return std::nullopt;
}

void make_folders(const QString& folder) {
    std::error_code error;
    const std::filesystem::path path = platform::native_path(folder);
    std::filesystem::create_directories(path, error);
    if (error || !std::filesystem::is_directory(path, error)) {
        const std::string reason = error ? error.message() : std::string("Not a directory");
        throw std::runtime_error(fmt::format("Cannot create folder {}: {}", folder.toStdString(), reason));
    }
}

// organized_folder joined with the category, which must stay below it: a rule target such as
// "../x" or "/tmp/x" would otherwise scatter the user's files anywhere on the disk.
QString category_folder(const QString& organized_folder, const QString& category) {
    const QString root = QDir::cleanPath(organized_folder);
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + category);
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (QDir::isAbsolutePath(category) || (joined != root && !joined.startsWith(prefix))) {
        throw std::runtime_error(fmt::format("Category \"{}\" leads outside the organized folder {}",
                                             category.toStdString(), root.toStdString()));
    }
    return joined;
}

} // namespace

VovaDiverizuz::VovaDiverizuz(AppConfig config, Database* database, ContentAnalyzer* content_analyzer,
                             RulesEngine* rules_engine)
    : config_(std::move(config)), classifier_(std::make_unique<FileClassifier>()), database_(database),
      content_analyzer_(content_analyzer), rules_engine_(rules_engine) {
    if (database_ == nullptr) {
        owned_database_ = std::make_unique<Database>();
        database_ = owned_database_.get();
    }
}

VovaDiverizuz::~VovaDiverizuz() = default;

OrganizerStats VovaDiverizuz::get_stats() const {
    return {stats_.processed.load(), stats_.duplicates.load(), stats_.errors.load()};
}

OrganizeResult VovaDiverizuz::organize_file(const QString& file_path) {
    const QString& source = file_path;
    const QString name = name_of(file_path);
    const std::string name_text = name.toStdString();
    qint64 size = 0;
    std::optional<QString> digest;

    const auto unexpected_failure = [&](const QString& error) {
        database_->log_operation(name, source, QString(), QString(), ORGANIZE, size, digest, false, error);
        database_->update_statistics(ERRORS_CATEGORY, 0, 0, 0, 1);
        return OrganizeResult{false, QStringLiteral("Error: ") + error, QString(), size};
    };

    try {
        const QFileInfo info(file_path);
        if (const std::optional<QString> reason = reason_to_leave(file_path, info)) {
            app_logger().warn("{}: {}", name_text, reason->toStdString());
            database_->log_operation(name, source, QString(), QString(), ORGANIZE, 0, std::nullopt, false, *reason);
            return {false, *reason, QString(), 0};
        }
        if (!info.exists() || !info.isFile()) {
            database_->log_operation(name, source, QString(), QString(), ORGANIZE, 0, std::nullopt, false,
                                     FILE_NOT_FOUND);
            return {false, FILE_NOT_FOUND, QString(), 0};
        }

        size = size_of(file_path);
        const double size_mb = static_cast<double>(size) / 1048576.0;
        if (size_mb > static_cast<double>(config_.max_file_size_mb)) {
            const QString message = QString::fromStdString(fmt::format("File too large ({:.1f}MB)", size_mb));
            app_logger().warn("{}: {}", name_text, message.toStdString());
            database_->log_operation(name, source, QString(), QString(), ORGANIZE, size, std::nullopt, false, message);
            return {false, message, QString(), size};
        }

        if (config_.enable_duplicates) {
            digest = duplicate_detector_.compute_hash(file_path);
            // Registered before anything moves, so a repeat is caught even if this file fails later.
            if (database_->add_duplicate_hash(*digest, source, size)) {
                make_folders(config_.duplicate_folder);
                const QString moved = move_file_unique(file_path, config_.duplicate_folder, name);
                stats_.duplicates.fetch_add(1);
                stats_.processed.fetch_add(1);
                database_->log_operation(name, source, moved, DUPLICATES_CATEGORY, DUPLICATE, size, digest, true);
                database_->update_statistics(DUPLICATES_CATEGORY, 1, size, 1);
                return {true, QStringLiteral("Duplicate detected"), DUPLICATES_CATEGORY, size};
            }
        }

        std::optional<QString> category;
        std::optional<AnalysisRecord> analysis;
        if (rules_engine_ != nullptr) {
            if (content_analyzer_ != nullptr) {
                try {
                    analysis = content_analyzer_->analyze_file(file_path);
                } catch (const std::exception& error) {
                    app_logger().warn("Content analysis failed for {}: {}", name_text, error.what());
                }
            }
            const std::optional<QString> target =
                rules_engine_->apply_rules(file_path, analysis ? &*analysis : nullptr);
            if (target && !target->isEmpty()) {
                category = *target;
                app_logger().info("Custom rule applied: {} -> {}", name_text, category->toStdString());
            }
        }

        if (!category && content_analyzer_ != nullptr && config_.ai_classification) {
            try {
                if (!analysis) {
                    analysis = content_analyzer_->analyze_file(file_path);
                }
                if (analysis->suggested_category && !analysis->suggested_category->isEmpty()) {
                    category = *analysis->suggested_category;
                    app_logger().info("Content-based classification: {} -> {}", name_text, category->toStdString());
                } else {
                    category = classifier_->classify(file_path, true);
                }
            } catch (const std::exception& error) {
                app_logger().warn("Content analysis failed for {}: {}", name_text, error.what());
            }
        }

        if (!category) {
            category = classifier_->classify(file_path, config_.ai_classification);
            app_logger().debug("Standard classification: {} -> {}", name_text, category->toStdString());
        }

        const QString destination_folder = category_folder(config_.organized_folder, *category);
        make_folders(destination_folder);
        const QString moved = move_file_unique(file_path, destination_folder, name);

        stats_.processed.fetch_add(1);
        database_->log_operation(name, source, moved, *category, ORGANIZE, size, digest, true);
        database_->update_statistics(*category, 1, size);
        app_logger().info("Organized {} to {}", name_text, category->toStdString());
        return {true, QStringLiteral("Moved to ") + *category, *category, size};
    } catch (const std::exception& error) {
        stats_.errors.fetch_add(1);
        log_error_with_trace(fmt::format("Error organizing {}: {}", file_path.toStdString(), error.what()), error);
        return unexpected_failure(QString::fromStdString(error.what()));
    } catch (...) {
        stats_.errors.fetch_add(1);
        const QString text = QStringLiteral("unknown error");
        log_error_with_trace(fmt::format("Error organizing {}: {}", file_path.toStdString(), text.toStdString()),
                             std::current_exception());
        return unexpected_failure(text);
    }
}

} // namespace ordivane
