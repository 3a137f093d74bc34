// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/organizer.h"

#include "app/core/classifier/classifier.h"
#include "app/core/organizer/backup.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/common/file_suffix.h"
#include "app/core/common/logger.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/core/common/safe_move.h"

#include <QScopeGuard>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fmt/format.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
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

void make_folders(const QString& folder) {
    std::error_code error;
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::filesystem::create_directories(path, error);
    if (error || !std::filesystem::is_directory(path, error)) {
        const std::string reason = error ? error.message() : std::string("Not a directory");
        throw std::runtime_error(fmt::format("Cannot create folder {}: {}", folder.toStdString(), reason));
    }
}

} // namespace

VovaDiverizuz::VovaDiverizuz(AppConfig config, Database* database, ContentAnalyzer* content_analyzer,
                             RulesEngine* rules_engine)
    : config_(std::move(config)), classifier_(std::make_unique<FileClassifier>()), database_(database),
      content_analyzer_(content_analyzer), rules_engine_(rules_engine),
      decider_(config_, *classifier_, content_analyzer_, rules_engine_) {
    if (database_ == nullptr) {
        owned_database_ = std::make_unique<Database>();
        database_ = owned_database_.get();
    }
}

VovaDiverizuz::~VovaDiverizuz() = default;

OrganizerStats VovaDiverizuz::get_stats() const {
    return {stats_.processed.load(), stats_.duplicates.load(), stats_.errors.load()};
}

OrganizeResult VovaDiverizuz::organize_file(const QString& file_path) { return organize_file(file_path, nullptr); }

OrganizeResult VovaDiverizuz::organize_file(const QString& file_path, OrganizeDetails* details) {
    const QString& source = file_path;
    const QString name = decided_name_of(file_path);
    const std::string name_text = name.toStdString();
    FileDecision decision;
    qint64& size = decision.size;
    std::optional<QString>& digest = decision.digest;
    QString moved_to;
    std::optional<QString> backup;
    const auto report_details = qScopeGuard([&] {
        if (details != nullptr) {
            *details = {decision.reason,       moved_to, decision.rule_name, decision.classifier_step,
                        decision.duplicate_of, backup.value_or(QString())};
        }
    });

    const auto unexpected_failure = [&](const QString& error) {
        decision.reason = DecisionReason::error;
        database_->log_operation(name, source, QString(), QString(), ORGANIZE, size, digest, false, error);
        database_->update_statistics(ERRORS_CATEGORY, 0, 0, 0, 1);
        return OrganizeResult{false, QStringLiteral("Error: ") + error, QString(), size};
    };

    // Registered before anything moves, so a repeat is caught even if this file fails later.
    const DuplicateCheck register_digest = [&](const QString& hash, const QString& path,
                                               qint64 bytes) -> std::optional<QString> {
        if (!database_->add_duplicate_hash(hash, path, bytes)) {
            return std::nullopt;
        }
        if (details == nullptr) {
            return QString();
        }
        const std::optional<RegisteredFile> earlier = database_->find_duplicate_hash(hash);
        return !earlier ? QString() : earlier->destination_path.isEmpty() ? earlier->original_path
                                                                          : earlier->destination_path;
    };

    // With backups on, a checked copy before each move; a failed copy stops the move (it throws).
    const auto back_up = [&] {
        if (config_.backup_before_move) {
            backup = back_up_file(file_path, backup_folder_for_today(config_), name, size, digest);
        }
    };
    const auto record_backup = [&](qint64 operation_id) {
        if (backup && operation_id >= 0) {
            database_->record_backup(operation_id, *backup);
        }
    };

    try {
        decider_.decide(file_path, register_digest, true, decision);
        if (decision.reason == DecisionReason::missing) {
            database_->log_operation(name, source, QString(), QString(), ORGANIZE, 0, std::nullopt, false,
                                     FILE_NOT_FOUND);
            return {false, FILE_NOT_FOUND, QString(), 0};
        }

        if (decision.reason == DecisionReason::too_large) {
            const QString message = decision.message;
            app_logger().warn("{}: {}", name_text, message.toStdString());
            database_->log_operation(name, source, QString(), QString(), ORGANIZE, size, std::nullopt, false, message);
            return {false, message, QString(), size};
        }

        if (left_alone_on_purpose(decision.reason)) {
            // Left where it is; nothing to record for a file the run does not take.
            return {false, decision.message, QString(), size};
        }

        if (decision.reason == DecisionReason::duplicate) {
            {
                make_folders(config_.duplicate_folder);
                back_up();
                const QString moved = move_file_unique(file_path, config_.duplicate_folder, name);
                moved_to = moved;
                stats_.duplicates.fetch_add(1);
                stats_.processed.fetch_add(1);
                record_backup(database_->log_operation(name, source, moved, DUPLICATES_CATEGORY, DUPLICATE, size,
                                                       digest, true));
                database_->update_statistics(DUPLICATES_CATEGORY, 1, size, 1);
                return {true, QStringLiteral("Duplicate detected"), DUPLICATES_CATEGORY, size};
            }
        }

        const std::optional<QString> category = decision.category;

        const QString destination_folder = category_folder(config_.organized_folder, *category);
        make_folders(destination_folder);
        back_up();
        const QString moved = move_file_unique(file_path, destination_folder, name);
        moved_to = moved;

        stats_.processed.fetch_add(1);
        record_backup(database_->log_operation(name, source, moved, *category, ORGANIZE, size, digest, true));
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
