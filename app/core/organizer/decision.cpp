// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/decision.h"

#include "app/core/common/download_rule.h"
#include "app/core/organizer/batch_screening.h"
#include "app/core/platform/native_path.h"

#include "app/core/classifier/classifier.h"
#include "app/core/common/file_suffix.h"
#include "app/core/common/logger.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/organizer/duplicate_detector.h"
#include "app/core/rules_engine/rename_template.h"
#include "app/core/rules_engine/rules_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace ordivane {

namespace {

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
// name is not valid UTF-8 could mean either of two files, so neither is touched. A hidden file is
// some program's own (a lock, a partial download, a folder's settings) unless the user asks.
std::optional<DecisionReason> reason_to_leave(const QString& path, const QFileInfo& info, bool include_hidden) {
    if (info.isSymLink()) {
        return DecisionReason::symlink;
    }
    if (platform::has_undecodable_twin(path)) {
        return DecisionReason::invalid_name;
    }
    if (!include_hidden && is_hidden_name(decided_name_of(path))) {
        return DecisionReason::hidden;
    }
    return std::nullopt;
}

} // namespace

namespace {

// The stem without what file managers, browsers and mail programs add to a second copy:
// "name(1)", "name (2)", "name_1", "name - Copy", "name copy 2", "Copy of name".
QString without_copy_marks(const QString& name) {
    const QString suffix = file_suffix(name);
    QString stem = name.left(name.size() - suffix.size());
    static const QRegularExpression marks[] = {
        QRegularExpression(QStringLiteral("\\s*\\(\\d+\\)$")),
        QRegularExpression(QStringLiteral("_\\d+$")),
        QRegularExpression(QStringLiteral("\\s*-?\\s*copy(\\s*\\d+)?$"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("^copy of\\s+"), QRegularExpression::CaseInsensitiveOption),
    };
    for (const QRegularExpression& mark : marks) {
        stem.remove(mark);
    }
    return stem.trimmed() + suffix;
}

} // namespace

bool looks_more_original(const QString& name, const QString& than) {
    const bool marked = without_copy_marks(name) != name;
    const bool other_marked = without_copy_marks(than) != than;
    if (marked != other_marked) {
        return other_marked;
    }
    return name.size() < than.size();
}

bool is_hidden_name(const QString& name) {
    return name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") && name != QLatin1String("..");
}

std::optional<DecisionReason> entry_left_alone(const QString& path, bool include_hidden) {
    return reason_to_leave(path, QFileInfo(path), include_hidden);
}

QString left_alone_message(DecisionReason reason) {
    switch (reason) {
    case DecisionReason::symlink:
        return QStringLiteral("Symbolic link left in place");
    case DecisionReason::invalid_name:
        return QStringLiteral("File name is not valid UTF-8; left in place");
    case DecisionReason::hidden:
        return QStringLiteral("Hidden file left in place");
    default:
        break;
    }
    return {};
}

QString decided_name_of(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    return file_name_of(trimmed);
}

// A rule target such as "../x" or "/tmp/x" would otherwise scatter the user's files anywhere
// on the disk.
std::optional<QString> filed_copy_of(const Database& database, const QString& digest, const QString& source) {
    if (digest == EMPTY_CONTENT_HASH) {
        return std::nullopt;
    }
    const std::optional<RegistryEntry> entry = database.find_duplicate_hash(digest);
    if (!entry) {
        return std::nullopt;
    }
    const QString here = QFileInfo(source).absoluteFilePath();
    for (const QString& filed : entry->organized_paths) {
        const QFileInfo copy(filed);
        if (copy.isFile() && copy.absoluteFilePath() != here &&
            (entry->file_size <= 0 || copy.size() == entry->file_size)) {
            return filed;
        }
    }
    return std::nullopt;
}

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

FileDecider::FileDecider(const AppConfig& config, const FileClassifier& classifier, ContentAnalyzer* content_analyzer,
                         RulesEngine* rules_engine, const Database* history)
    : config_(config), classifier_(classifier), filter_(config.file_types),
      content_analyzer_(config.content_analysis ? content_analyzer : nullptr),
      rules_engine_(config.rules_engine ? rules_engine : nullptr), history_(history) {}

QString renamed_category() {
    return QStringLiteral("Renamed");
}

QString trash_category() {
    return QStringLiteral("Trash");
}

bool FileDecider::decide_by_rule(const Rule& rule, const QString& file_path, bool announce, FileOutcome& decision,
                                 std::optional<QString>& digest) const {
    const auto leave = [&](const QString& message) {
        decision.reason = DecisionReason::left_by_rule;
        decision.action = RuleAction::leave;
        decision.rule_name = rule.name;
        decision.category.clear();
        decision.final_name.clear();
        decision.message = message;
        return true;
    };
    if (rule.action == RuleAction::leave) {
        return leave(QStringLiteral("Left in place by rule \"%1\"").arg(rule.name));
    }
    if (files_into_target(rule.action) && rule.target_folder.isEmpty()) {
        return false; // a rule with nowhere to put the file takes nothing
    }
    if (rule.action == RuleAction::rename && rule.rename_to.isEmpty()) {
        return leave(QStringLiteral("Rule \"%1\" renames without a new name; left in place").arg(rule.name));
    }
    // A file this kind of rule already handled stays as it is: a copy is made again only once the
    // original changes, and a renamed file is not renamed again (a template with a date would
    // otherwise grow the name at every look).
    if (history_ != nullptr && (rule.action == RuleAction::copy || rule.action == RuleAction::rename)) {
        if (const std::optional<OperationRow> done = history_->last_kept_in_place(file_path)) {
            if (done->operation_type == QLatin1String("rename")) {
                return leave(QStringLiteral("Renamed before; left as it is"));
            }
            if (done->file_size == decision.size && done->file_hash) {
                if (!digest) {
                    digest = DuplicateDetector().compute_hash(file_path);
                }
                if (*digest == *done->file_hash) {
                    return leave(QStringLiteral("Copied before to %1; unchanged since").arg(done->destination_path));
                }
            }
        }
    }
    decision.reason = DecisionReason::rule;
    decision.rule_name = rule.name;
    decision.action = rule.action;
    decision.on_conflict = rule.on_conflict;
    decision.rename_template = rule.rename_to;
    switch (rule.action) {
    case RuleAction::rename:
        decision.category = renamed_category();
        break;
    case RuleAction::trash:
        decision.category = trash_category();
        decision.rename_template.clear();
        break;
    default:
        decision.category = rule.target_folder;
        break;
    }
    if (!decision.rename_template.isEmpty()) {
        // A template that gives no usable name throws: the file stays, with the reason.
        RenameInputs inputs = rename_inputs_for(file_path);
        inputs.category = decision.category;
        inputs.rule_name = rule.name;
        decision.final_name = RenameTemplate(decision.rename_template).expand(inputs);
        if (rule.action == RuleAction::rename && decision.final_name == decided_name_of(file_path) &&
            !RenameTemplate(decision.rename_template).uses_counter()) {
            return leave(QStringLiteral("Already named as rule \"%1\" names it").arg(rule.name));
        }
    }
    if (announce) {
        if (rule.action == RuleAction::move) {
            app_logger().info("Custom rule applied: {} -> {}", decided_name_of(file_path).toStdString(),
                              decision.category.toStdString());
        } else {
            app_logger().info("Custom rule applied: {} -> {} ({})", decided_name_of(file_path).toStdString(),
                              decision.category.toStdString(), action_key(rule.action).toStdString());
        }
    }
    return true;
}

QString filtered_message() {
    return QStringLiteral("Not in the file types filter");
}

// A name the tables do not know (no extension, or an unknown one) says nothing; its content type
// often does. A file the tables place keeps their category.
void FileDecider::classify_by_content_type(const QString& file_path, FileOutcome& decision) const {
    if (decision.category != FileClassifier::fallback_category()) {
        return;
    }
    if (const std::optional<QString> category = classifier_.classify_by_content_type(file_path)) {
        decision.category = *category;
        decision.classifier_step = ClassifierStep::content_type;
    }
}

void FileDecider::decide(const QString& file_path, const DuplicateCheck& check_duplicate, bool announce,
                         FileOutcome& decision, std::optional<QString>& digest, const SizeCheck& may_repeat) const {
    const std::string name_text = decided_name_of(file_path).toStdString();

    const QFileInfo info(file_path);
    if (const std::optional<DecisionReason> reason = reason_to_leave(file_path, info, config_.include_hidden)) {
        decision.reason = *reason;
        decision.message = left_alone_message(*reason);
        return;
    }
    if (!info.exists() || !info.isFile()) {
        // A file below the system's path limit cannot even be looked at: it is there, and stays.
        std::error_code error;
        (void)std::filesystem::symlink_status(platform::native_path(file_path), error);
        if (error == std::errc::filename_too_long) {
            decision.reason = DecisionReason::error;
            decision.message = QStringLiteral("path too long");
            return;
        }
        decision.reason = DecisionReason::missing;
        decision.message = QStringLiteral("File not found");
        return;
    }

    // Before the size and the fingerprint: a file the run does not take is not even registered.
    if (!filter_.matches(file_path)) {
        decision.reason = DecisionReason::filtered;
        decision.message = filtered_message();
        decision.size = size_of(file_path);
        return;
    }

    // Taking an empty placeholder would also register the empty content as seen, making every
    // later empty file a repeat.
    if (listings_ != nullptr ? is_still_downloading_at(file_path, *listings_) : is_still_downloading_at(file_path)) {
        decision.reason = DecisionReason::in_progress;
        decision.message = skip_reason_text(SkipReason::still_downloading, config_.quiet_seconds);
        return;
    }
    decision.size = size_of(file_path);
    if (decision.size == 0) {
        decision.reason = DecisionReason::empty;
        decision.message = skip_reason_text(SkipReason::empty, config_.quiet_seconds);
        return;
    }
    const double size_mb = static_cast<double>(decision.size) / 1048576.0;
    if (size_mb > static_cast<double>(config_.max_file_size_mb)) {
        decision.reason = DecisionReason::too_large;
        decision.message = QString::fromStdString(fmt::format("File too large ({:.1f}MB)", size_mb));
        return;
    }

    // A size no recorded file has cannot be a repeat: the fingerprint waits until it is needed.
    if (config_.enable_duplicates && (!may_repeat || may_repeat(file_path, decision.size))) {
        digest = DuplicateDetector().compute_hash(file_path);
        if (const std::optional<QString> earlier = check_duplicate(*digest, file_path, decision.size)) {
            decision.reason = DecisionReason::duplicate;
            decision.category = QStringLiteral("Duplicates");
            decision.duplicate_of = *earlier;
            const QString filed_folder = QFileInfo(*earlier).absolutePath();
            const QString root = QDir::cleanPath(config_.organized_folder);
            if (config_.keep_shortest_name && config_.duplicate_action != DuplicateAction::leave &&
                looks_more_original(decided_name_of(file_path), file_name_of(*earlier)) &&
                filed_folder.startsWith(root + QLatin1Char('/'))) {
                // This one is the copy to keep: it takes the filed copy's folder, and the filed
                // copy becomes the repeat.
                decision.category = QDir(root).relativeFilePath(filed_folder);
                decision.replaced = *earlier;
                decision.message = QStringLiteral("Kept instead of %1").arg(file_name_of(*earlier));
                return;
            }
            if (config_.duplicate_action == DuplicateAction::trash) {
                decision.action = RuleAction::trash;
            } else if (config_.duplicate_action == DuplicateAction::leave) {
                decision.action = RuleAction::leave;
                decision.category.clear();
                decision.message = QStringLiteral("Duplicate left in place");
            }
            return;
        }
    }

    std::optional<AnalysisRecord> analysis;
    const bool classify_by_content = content_analyzer_ != nullptr && config_.ai_classification;
    if (rules_engine_ != nullptr) {
        // Analysed only when something reads it: a rule that may apply has a content condition,
        // or the classification by content follows.
        const ContentNeed need =
            content_analyzer_ != nullptr ? rules_engine_->content_needed(file_path) : ContentNeed{};
        if (need.analysis || classify_by_content) {
            try {
                // Recognising an image's text is most of a photo's analysis: only when a text
                // condition or the classification by content will read it.
                analysis = content_analyzer_->analyze_file(file_path, need.text || classify_by_content);
                decision.content_failure = analysis->failure;
            } catch (const std::exception& error) {
                app_logger().warn("Content analysis failed for {}: {}", name_text, error.what());
            }
        }
        const std::optional<Rule> rule = rules_engine_->first_match(file_path, analysis ? &*analysis : nullptr);
        if (rule && decide_by_rule(*rule, file_path, announce, decision, digest)) {
            return;
        }
    }

    if (classify_by_content) {
        try {
            if (!analysis) {
                analysis = content_analyzer_->analyze_file(file_path);
                decision.content_failure = analysis->failure;
            }
            if (analysis->suggested_category && !analysis->suggested_category->isEmpty()) {
                decision.reason = DecisionReason::content;
                decision.category = *analysis->suggested_category;
                if (announce) {
                    app_logger().info("Content-based classification: {} -> {}", name_text,
                                      decision.category.toStdString());
                }
                return;
            }
            decision.category = classifier_.classify(file_path, true);
            decision.reason = DecisionReason::classifier;
            decision.classifier_step =
                classifier_.classify_by_name(file_path) ? ClassifierStep::keyword : ClassifierStep::extension;
            classify_by_content_type(file_path, decision);
            return;
        } catch (const std::exception& error) {
            app_logger().warn("Content analysis failed for {}: {}", name_text, error.what());
        }
    }

    decision.category = classifier_.classify(file_path, config_.ai_classification);
    decision.reason = DecisionReason::classifier;
    decision.classifier_step = config_.ai_classification && classifier_.classify_by_name(file_path)
                                   ? ClassifierStep::keyword
                                   : ClassifierStep::extension;
    classify_by_content_type(file_path, decision);
    if (announce) {
        app_logger().debug("Standard classification: {} -> {}", name_text, decision.category.toStdString());
    }
}

} // namespace ordivane
