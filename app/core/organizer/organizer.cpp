// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/organizer.h"

#include "app/core/classifier/classifier.h"
#include "app/core/common/file_suffix.h"
#include "app/core/common/logger.h"
#include "app/core/common/safe_move.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/organizer/move_recovery.h"
#include "app/core/rules_engine/rules_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fmt/format.h>

#include <sys/stat.h>
#include <unistd.h>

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

// The last component, ignoring separators at the end ("/a/folder/" names "folder").
QString name_of(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    return file_name_of(trimmed);
}

qint64 size_of(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        throw std::runtime_error(
            fmt::format("Cannot read the size of {}: {}", path.toStdString(), std::strerror(errno)));
    }
    return static_cast<qint64>(st.st_size);
}

void make_folders(const QString& folder) {
    std::error_code error;
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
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

// Thrown inside organize_file when the store cannot record: the file stays where it is.
class RecordingFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const QString NOT_RECORDED = QStringLiteral("the move could not be recorded in the history, so it was not made");

} // namespace

VovaDiverizuz::VovaDiverizuz(AppConfig config, Database* database, ContentAnalyzer* content_analyzer,
                             RulesEngine* rules_engine)
    : config_(std::move(config)), classifier_(std::make_unique<FileClassifier>()), database_(database),
      content_analyzer_(content_analyzer), rules_engine_(rules_engine) {
    if (database_ == nullptr) {
        owned_database_ = std::make_unique<Database>();
        database_ = owned_database_.get();
    }
    recover_interrupted_moves(*database_, {config_.organized_folder, config_.duplicate_folder});
}

void VovaDiverizuz::halt(const QString& reason) {
    if (halted_.load())
        return;
    // Only the working thread halts; the message is in place before anyone can see the flag.
    halt_message_ = QStringLiteral("Organizing stopped: the history cannot be recorded (%1). Files are left where "
                                   "they are; check the database file %2.")
                        .arg(reason, database_->db_path());
    halted_.store(true);
    app_logger().error("{}", halt_message_.toStdString());
}

// A registered digest makes a repeat only when a recorded move filed that content and the filed
// file is still there as some other file. An entry left by a move that never happened, or one
// whose filed copy is gone (this very file, moved back by hand), is no entry: the only copy of
// something must never go to Duplicates.
bool VovaDiverizuz::is_repeat(const QString& digest, const QString& source) const {
    if (digest == EMPTY_CONTENT_HASH)
        return false;
    const std::optional<RegistryEntry> entry = database_->find_duplicate_hash(digest);
    if (!entry)
        return false;
    const QString here = QFileInfo(source).absoluteFilePath();
    for (const QString& filed : entry->organized_paths) {
        const QFileInfo copy(filed);
        if (copy.isFile() && copy.absoluteFilePath() != here &&
            (entry->file_size <= 0 || copy.size() == entry->file_size))
            return true;
    }
    return false;
}

QString VovaDiverizuz::move_recorded(const QString& kind, const QString& source, const QString& folder,
                                     const QString& name, const QString& category, qint64 size,
                                     const std::optional<QString>& digest) {
    MoveIntent intent;
    intent.kind = kind;
    intent.filename = name;
    intent.source = source;
    intent.destination = unique_path(folder, name);
    intent.category = category;
    intent.file_size = size;
    intent.file_hash = digest;
    intent.owner_pid = static_cast<qint64>(::getpid());
    const qint64 intent_id = database_->begin_move(intent);
    if (intent_id < 0) {
        halt(QStringLiteral("the move's intent could not be written"));
        throw RecordingFailed(NOT_RECORDED.toStdString());
    }
    step("intent_recorded");
    MoveObserver observer;
    if (step_observer_)
        observer.after_copy = [this](const QString&) { step("copied"); };
    for (;;) {
        try {
            move_file_exact(source, intent.destination, observer);
            break;
        } catch (const MoveError& error) {
            if (!error.target_exists()) {
                database_->abandon_move(intent_id);
                throw;
            }
            // Taken since the probe: the next free name, recorded before the next try.
            intent.destination = unique_path(folder, name);
            if (!database_->retarget_move(intent_id, intent.destination)) {
                database_->abandon_move(intent_id);
                halt(QStringLiteral("the move's new destination could not be written"));
                throw RecordingFailed(NOT_RECORDED.toStdString());
            }
        } catch (...) {
            database_->abandon_move(intent_id);
            throw;
        }
    }
    step("moved");
    if (database_->complete_move(intent_id) < 0) {
        // The file has moved; its intent stays open and the next start writes its record.
        halt(QStringLiteral("the record of a move could not be written"));
    }
    return intent.destination;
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

    if (halted_.load()) {
        return {false, QStringLiteral("Error: ") + halt_message_, QString(), 0, true};
    }
    const auto recorded = [&](qint64 id) {
        if (id < 0) {
            halt(QStringLiteral("an operation row could not be written"));
        }
    };
    const auto unexpected_failure = [&](const QString& error) {
        if (!halted_.load()) {
            recorded(
                database_->log_operation(name, source, QString(), QString(), ORGANIZE, size, digest, false, error));
            database_->update_statistics(ERRORS_CATEGORY, 0, 0, 0, 1);
        }
        return OrganizeResult{false, QStringLiteral("Error: ") + error, QString(), size, halted_.load()};
    };

    try {
        const QFileInfo info(file_path);
        if (!info.exists() || !info.isFile()) {
            recorded(database_->log_operation(name, source, QString(), QString(), ORGANIZE, 0, std::nullopt, false,
                                              FILE_NOT_FOUND));
            return {false, FILE_NOT_FOUND, QString(), 0, halted_.load()};
        }

        size = size_of(file_path);
        const double size_mb = static_cast<double>(size) / 1048576.0;
        if (size_mb > static_cast<double>(config_.max_file_size_mb)) {
            const QString message = QString::fromStdString(fmt::format("File too large ({:.1f}MB)", size_mb));
            app_logger().warn("{}: {}", name_text, message.toStdString());
            recorded(database_->log_operation(name, source, QString(), QString(), ORGANIZE, size, std::nullopt, false,
                                              message));
            return {false, message, QString(), size, halted_.load()};
        }

        if (config_.enable_duplicates) {
            digest = duplicate_detector_.compute_hash(file_path);
            // The digest is registered together with the move that files it, never before.
            if (is_repeat(*digest, source)) {
                make_folders(config_.duplicate_folder);
                move_recorded(DUPLICATE, source, config_.duplicate_folder, name, DUPLICATES_CATEGORY, size, digest);
                stats_.duplicates.fetch_add(1);
                stats_.processed.fetch_add(1);
                return {true, QStringLiteral("Duplicate detected"), DUPLICATES_CATEGORY, size, halted_.load()};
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
        move_recorded(ORGANIZE, source, destination_folder, name, *category, size, digest);

        stats_.processed.fetch_add(1);
        app_logger().info("Organized {} to {}", name_text, category->toStdString());
        return {true, QStringLiteral("Moved to ") + *category, *category, size, halted_.load()};
    } catch (const RecordingFailed& error) {
        // Nothing moved and nothing can be recorded: the file stays, counted as an error.
        stats_.errors.fetch_add(1);
        app_logger().error("Error organizing {}: {}", file_path.toStdString(), error.what());
        return {false, QStringLiteral("Error: ") + halt_message_, QString(), size, true};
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
