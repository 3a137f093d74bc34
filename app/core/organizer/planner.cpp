// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/planner.h"

#include "app/core/classifier/classifier.h"
#include "app/core/common/file_suffix.h"
#include "app/core/common/logger.h"
#include "app/core/database/database.h"

#include <QDir>
#include <QFile>

#include <exception>
#include <filesystem>
#include <system_error>

namespace ordivane {

namespace {

bool occupied(const QString& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), error);
    return std::filesystem::exists(status) || (error && error != std::errc::no_such_file_or_directory);
}

QString join(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

Planner::Planner(AppConfig config, const Database* database, ContentAnalyzer* content_analyzer,
                 RulesEngine* rules_engine)
    : config_(std::move(config)), classifier_(std::make_unique<FileClassifier>()), database_(database),
      decider_(config_, *classifier_, content_analyzer, rules_engine) {}

Planner::~Planner() = default;

void Planner::reset() {
    planned_digests_.clear();
    planned_paths_.clear();
}

// The organizer's unique-name rule, with the names this plan already gave away counted as taken.
QString Planner::planned_unique_path(const QString& folder, const QString& name) {
    const auto free = [&](const QString& candidate) {
        return !planned_paths_.contains(candidate) && !occupied(candidate);
    };
    QString chosen = join(folder, name);
    if (!free(chosen)) {
        const QString suffix = file_suffix(name);
        const QString stem = name.left(name.size() - suffix.size());
        for (qint64 n = 1;; ++n) {
            chosen = join(folder, stem + QLatin1Char('_') + QString::number(n) + suffix);
            if (free(chosen)) {
                break;
            }
        }
    }
    planned_paths_.insert(chosen);
    return chosen;
}

FilePlan Planner::plan_file(const QString& file_path) {
    FilePlan plan;
    plan.source = file_path;
    FileDecision decision;
    const auto look_up = [this](const QString& digest, const QString& source, qint64) -> std::optional<QString> {
        if (const auto earlier = planned_digests_.constFind(digest); earlier != planned_digests_.constEnd()) {
            return *earlier;
        }
        return database_ != nullptr ? filed_copy_of(*database_, digest, source) : std::nullopt;
    };
    try {
        decider_.decide(file_path, look_up, false, decision);
        plan.reason = decision.reason;
        plan.size_bytes = decision.size;
        plan.category = decision.category;
        plan.rule_name = decision.rule_name;
        plan.classifier_step = decision.classifier_step;
        plan.duplicate_of = decision.duplicate_of;
        const QString name = decided_name_of(file_path);
        // Registered before the destination is worked out, as the organizer registers it.
        if (decision.digest && decision.reason != DecisionReason::duplicate) {
            planned_digests_.insert(*decision.digest, QString());
        }
        switch (decision.reason) {
        case DecisionReason::missing:
        case DecisionReason::too_large:
        case DecisionReason::in_progress:
        case DecisionReason::empty:
        case DecisionReason::filtered:
        case DecisionReason::left_by_rule:
        case DecisionReason::error:
            plan.message = decision.message;
            plan.category.clear();
            return plan;
        case DecisionReason::duplicate:
            plan.destination_folder = config_.duplicate_folder;
            plan.message = QStringLiteral("Duplicate detected");
            break;
        case DecisionReason::rule:
        case DecisionReason::content:
        case DecisionReason::classifier:
            plan.destination_folder = category_folder(config_.organized_folder, decision.category);
            plan.message = QStringLiteral("Moved to ") + decision.category;
            break;
        }
        plan.destination =
            planned_unique_path(plan.destination_folder, decision.final_name.isEmpty() ? name : decision.final_name);
        if (decision.digest && decision.reason != DecisionReason::duplicate) {
            planned_digests_[*decision.digest] = plan.destination;
        }
    } catch (const std::exception& error) {
        app_logger().error("Planning failed for {}: {}", file_path.toStdString(), error.what());
        plan = FilePlan{};
        plan.source = file_path;
        plan.reason = DecisionReason::error;
        plan.size_bytes = decision.size;
        plan.rule_name = decision.rule_name; // a rule whose target cannot be used still names itself
        plan.message = QStringLiteral("Error: ") + QString::fromStdString(error.what());
    } catch (...) {
        app_logger().error("Planning failed for {}: unknown error", file_path.toStdString());
        plan = FilePlan{};
        plan.source = file_path;
        plan.reason = DecisionReason::error;
        plan.size_bytes = decision.size;
        plan.message = QStringLiteral("Error: unknown error");
    }
    return plan;
}

QList<FilePlan> Planner::plan_batch(const QStringList& files, const PlanProgress& progress,
                                    const std::atomic<bool>* cancel) {
    QList<FilePlan> plans;
    plans.reserve(files.size());
    const int total = static_cast<int>(files.size());
    for (const QString& file : files) {
        if (cancel != nullptr && cancel->load()) {
            break;
        }
        plans.append(plan_file(file));
        if (progress) {
            progress(static_cast<int>(plans.size()), total);
        }
    }
    return plans;
}

QString plan_reason_text(const FilePlan& plan) {
    switch (plan.reason) {
    case DecisionReason::rule:
        return QStringLiteral("rule \"%1\"").arg(plan.rule_name);
    case DecisionReason::content:
        return QStringLiteral("content analysis");
    case DecisionReason::classifier:
        return plan.classifier_step == ClassifierStep::keyword ? QStringLiteral("classifier, by keyword")
                                                               : QStringLiteral("classifier, by extension");
    case DecisionReason::duplicate:
        return plan.duplicate_of.isEmpty() ? QStringLiteral("duplicate")
                                           : QStringLiteral("duplicate of %1").arg(plan.duplicate_of);
    case DecisionReason::too_large:
        return QStringLiteral("too large: ") + plan.message;
    case DecisionReason::in_progress:
        return QStringLiteral("still downloading");
    case DecisionReason::empty:
        return QStringLiteral("empty");
    case DecisionReason::filtered:
        return QStringLiteral("filtered out");
    case DecisionReason::left_by_rule:
        return plan.message;
    case DecisionReason::missing:
        return QStringLiteral("missing: ") + plan.message;
    case DecisionReason::error:
        break;
    }
    return plan.message;
}

} // namespace ordivane
