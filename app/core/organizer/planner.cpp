// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/planner.h"

#include "app/core/classifier/classifier.h"
#include "app/core/common/download_rule.h"
#include "app/core/common/file_suffix.h"
#include "app/core/common/logger.h"
#include "app/core/database/database.h"
#include "app/core/organizer/duplicate_detector.h"
#include "app/core/organizer/placement.h"
#include "app/core/platform/native_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace ordivane {

namespace {

// Whether something is at the path. A probe that fails for any other reason than "not there"
// (no access to the folder, a name too long, a folder that is a file) would fail the same way
// for every further number: it is that file's error, thrown.
bool occupied(const QString& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(platform::native_path(path), error);
    if (error && error != std::errc::no_such_file_or_directory) {
        throw std::runtime_error("Cannot check " + path.toStdString() + ": " + error.message());
    }
    return std::filesystem::exists(status);
}

// Avoids a doubled slash for a folder such as "/". planned_paths_ compares plain strings, so one
// file must not appear under two spellings.
QString join(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

Planner::Planner(AppConfig config, const Database* database, ContentAnalyzer* content_analyzer,
                 RulesEngine* rules_engine)
    : config_(std::move(config)), classifier_(std::make_unique<FileClassifier>()), database_(database),
      decider_(config_, *classifier_, content_analyzer, rules_engine, database) {}

// Defined here because the header only forward-declares FileClassifier, and unique_ptr needs the
// complete type to delete it.
Planner::~Planner() = default;

void Planner::reset() {
    *memory_ = Memory();
}

void Planner::plan_together_with(const Planner& first) {
    memory_ = first.memory_;
}

const QByteArray& Planner::head_of(PlannedContent& content) const {
    if (!content.head) {
        try {
            content.head = DuplicateDetector().head_hash(content.source);
        } catch (const std::exception&) {
            content.head = QByteArray(); // unreadable now: it cannot be compared
        }
    }
    return *content.head;
}

const QByteArray& Planner::current_head(const QString& path) {
    if (!current_head_) {
        try {
            current_head_ = DuplicateDetector().head_hash(path);
        } catch (const std::exception&) {
            // Its fingerprint fails too, and reports the reason.
            current_head_ = QByteArray();
        }
    }
    return *current_head_;
}

bool Planner::has_registered_size(qint64 size) {
    if (database_ == nullptr) {
        return false;
    }
    if (!registered_sizes_) {
        return database_->has_registered_size(size);
    }
    const auto known = registered_sizes_->constFind(size);
    if (known != registered_sizes_->constEnd()) {
        return *known;
    }
    return *registered_sizes_->insert(size, database_->has_registered_size(size));
}

bool Planner::may_repeat(const QString& path, qint64 size) {
    if (has_registered_size(size)) {
        return true;
    }
    const auto group = memory_->by_size.find(size);
    if (group == memory_->by_size.end() || group->isEmpty()) {
        return false;
    }
    if (size <= DuplicateDetector::HEAD_BYTES) {
        return true; // the head would be the whole file: the fingerprint costs no more
    }
    const QByteArray& head = current_head(path);
    if (head.isEmpty()) {
        return true;
    }
    for (PlannedContent& content : *group) {
        if (head_of(content) == head) {
            return true;
        }
    }
    return false;
}

void Planner::fingerprint_candidates(const QString& path, qint64 size) {
    const auto group = memory_->by_size.find(size);
    if (group == memory_->by_size.end()) {
        return;
    }
    const bool by_head = size > DuplicateDetector::HEAD_BYTES && !current_head(path).isEmpty();
    for (PlannedContent& content : *group) {
        if (content.fingerprinted || (by_head && head_of(content) != *current_head_)) {
            continue;
        }
        content.fingerprinted = true;
        try {
            const QString digest = DuplicateDetector().compute_hash(content.source);
            if (!memory_->digests.contains(digest)) {
                memory_->digests.insert(digest, content.destination);
            }
        } catch (const std::exception&) {
            // Unreadable now: it cannot be compared, as a file that failed cannot be.
        }
    }
}

void Planner::note_planned(qint64 size, const QString& source, const QString& destination, bool fingerprinted) {
    memory_->by_size[size].append({source, destination, current_head_, fingerprinted});
}

// The organizer's unique-name rule, with the names this plan already gave away counted as taken.
QString Planner::planned_unique_path(const QString& folder, const QString& name, bool reserve) {
    const auto free = [&](const QString& candidate) {
        return !memory_->paths.contains(candidate) && !occupied(candidate);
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
    if (reserve) {
        memory_->paths.insert(chosen);
    }
    return chosen;
}

FileOutcome Planner::plan_file(const QString& file_path) {
    FileOutcome plan;
    plan.source = file_path;
    plan.dry_run = true;
    std::optional<QString> digest;
    current_head_.reset();
    const SizeCheck size_may_repeat = [this](const QString& path, qint64 size) { return may_repeat(path, size); };
    const auto look_up = [this](const QString& digest, const QString& source, qint64 size) -> std::optional<QString> {
        // The earlier files that may have these bytes now need their fingerprints, as the
        // organizer's registry has them from their moves.
        fingerprint_candidates(source, size);
        if (const auto earlier = memory_->digests.constFind(digest); earlier != memory_->digests.constEnd()) {
            return *earlier;
        }
        return database_ != nullptr ? filed_copy_of(*database_, digest, source) : std::nullopt;
    };
    // A failure keeps the size read and the rule that named an unusable target, nothing else.
    const auto failed = [&](const QString& message) {
        FileOutcome failure;
        failure.source = file_path;
        failure.dry_run = true;
        failure.reason = DecisionReason::error;
        failure.size = plan.size;
        failure.rule_name = plan.rule_name;
        failure.message = message;
        return failure;
    };
    try {
        decider_.decide(file_path, look_up, false, plan, digest, size_may_repeat);
        const QString name = decided_name_of(file_path);
        // Registered before the destination is worked out, as the organizer registers it.
        // Only a move files content a later file can repeat (a copy, a rename in place and the
        // trash register nothing).
        const bool files = (plan.reason == DecisionReason::rule || plan.reason == DecisionReason::content ||
                            plan.reason == DecisionReason::classifier) &&
                           plan.action == RuleAction::move;
        // Fingerprinted now: a later file of the size compares with it even if it is not placed.
        const bool noted = digest.has_value() && files;
        if (noted) {
            memory_->digests.insert(*digest, QString());
            note_planned(plan.size, file_path, QString(), true);
        }
        switch (plan.reason) {
        case DecisionReason::missing:
        case DecisionReason::too_large:
        case DecisionReason::in_progress:
        case DecisionReason::empty:
        case DecisionReason::filtered:
        case DecisionReason::taken:
        case DecisionReason::symlink:
        case DecisionReason::invalid_name:
        case DecisionReason::hidden:
        case DecisionReason::left_by_rule:
        case DecisionReason::conflict:
        case DecisionReason::error:
            plan.category.clear();
            return plan;
        case DecisionReason::duplicate:
        case DecisionReason::rule:
        case DecisionReason::content:
        case DecisionReason::classifier:
            break;
        }
        if (plan.action == RuleAction::leave) {
            plan.category.clear();
            return plan;
        }
        if (plan.action == RuleAction::trash) {
            // The trash names the file's place there only when it takes it.
            plan.message = done_message(plan);
            plan.success = true;
            return plan;
        }
        const auto into_duplicates = [&] {
            plan.destination = planned_unique_path(config_.duplicate_folder, name);
            plan.final_name = file_name_of(plan.destination);
            plan.category = QStringLiteral("Duplicates");
            plan.message = QStringLiteral("Duplicate detected");
            plan.success = true;
            return plan;
        };
        if (plan.reason == DecisionReason::duplicate && !plan.replaced.isEmpty()) {
            // Kept instead of the copy filed earlier, which goes aside first and frees its name.
            plan.destination = planned_unique_path(category_folder(config_.organized_folder, plan.category), name);
            plan.final_name = file_name_of(plan.destination);
            plan.success = true;
            return plan;
        }
        if (plan.reason == DecisionReason::duplicate) {
            return into_duplicates();
        }
        PlacementProbes probes;
        probes.occupied = [this](const QString& path) { return memory_->paths.contains(path) || occupied(path); };
        probes.regular_file = [this](const QString& path) {
            const QFileInfo info(path);
            return !memory_->paths.contains(path) && info.isFile() && !info.isSymLink();
        };
        probes.same_bytes = [&](const QString& path) {
            if (QFileInfo(path).size() != plan.size) {
                return false;
            }
            try {
                if (!digest) {
                    digest = DuplicateDetector().compute_hash(file_path);
                }
                return DuplicateDetector().compute_hash(path) == *digest;
            } catch (const std::exception&) {
                return false;
            }
        };
        probes.numbered = [this](const QString& folder, const QString& wanted) {
            return planned_unique_path(folder, wanted, false);
        };
        const Placement placement = place_outcome(plan, config_, probes);
        switch (placement.kind) {
        case PlacementKind::skip:
            plan.reason = DecisionReason::conflict;
            plan.category.clear();
            plan.final_name.clear();
            plan.message = taken_message(placement.path);
            return plan;
        case PlacementKind::identical:
            if (plan.action == RuleAction::copy) {
                plan.reason = DecisionReason::conflict;
                plan.category.clear();
                plan.final_name.clear();
                plan.message = already_there_message(placement.path);
                return plan;
            }
            plan.reason = DecisionReason::duplicate;
            plan.action = RuleAction::move;
            plan.duplicate_of = placement.occupant;
            return into_duplicates();
        case PlacementKind::replace_older:
            plan.replaced = placement.occupant;
            break;
        case PlacementKind::free:
        case PlacementKind::numbered:
            break;
        }
        memory_->paths.insert(placement.path);
        plan.destination = placement.path;
        plan.final_name = file_name_of(plan.destination);
        plan.message = done_message(plan);
        plan.success = true;
        if (digest && files) {
            memory_->digests[*digest] = plan.destination;
            if (!noted) {
                note_planned(plan.size, file_path, plan.destination, true);
            }
        } else if (config_.enable_duplicates && files) {
            note_planned(plan.size, file_path, plan.destination, false);
        }
    } catch (const std::exception& error) {
        app_logger().error("Planning failed for {}: {}", file_path.toStdString(), error.what());
        return failed(QStringLiteral("Error: ") + QString::fromStdString(error.what()));
    } catch (...) {
        app_logger().error("Planning failed for {}: unknown error", file_path.toStdString());
        FileOutcome failure = failed(QStringLiteral("Error: unknown error"));
        failure.rule_name.clear();
        return failure;
    }
    return plan;
}

QList<FileOutcome> Planner::plan_batch(const QStringList& files, const PlanProgress& progress,
                                       const std::atomic<bool>* cancel) {
    // A batch is one look at its folders: each is listed once for the files still being
    // written beside others, and the store is asked once per size.
    FolderListings listings;
    decider_.use_folder_listings(&listings);
    registered_sizes_.emplace();
    const auto done = qScopeGuard([this] {
        decider_.use_folder_listings(nullptr);
        registered_sizes_.reset();
    });
    QList<FileOutcome> plans;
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

} // namespace ordivane
