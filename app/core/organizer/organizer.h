// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The per-file pipeline: existence and size checks, duplicate fingerprint, rules, content
// suggestion or classifier, the collision-free move, and the store's record of the outcome.

#include "app/core/organizer/config.h"
#include "app/core/organizer/decision.h"
#include "app/core/organizer/duplicate_detector.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>

namespace ordivane {

class Database;
class FileClassifier;
class ContentAnalyzer;
class RulesEngine;

// What one organize_file call came to. category is empty on failure.
struct OrganizeResult {
    bool success = false;
    QString message;
    QString category;
    qint64 file_size = 0;
};

// How one organize_file call decided, for front ends that say why a file went where it went.
struct OrganizeDetails {
    DecisionReason reason = DecisionReason::error;
    QString destination; // where the file ended up; empty when it stayed
    QString rule_name;   // with reason rule
    ClassifierStep classifier_step = ClassifierStep::extension;
    QString duplicate_of; // with reason duplicate: the earlier file's recorded place, if known
    QString backup;       // the checked copy made before the move; empty without one
};

// A copy of the organizer's counters.
struct OrganizerStats {
    qint64 processed = 0;  // files moved, repeats included
    qint64 duplicates = 0; // files moved to the duplicates folder
    qint64 errors = 0;     // calls that ended in an unexpected failure
};

class VovaDiverizuz {
public:
    // The store, analyzer and rules engine are borrowed and must outlive the organizer; any
    // of them may be null. Without a store the organizer opens its own at the default
    // location.
    explicit VovaDiverizuz(AppConfig config, Database* database = nullptr, ContentAnalyzer* content_analyzer = nullptr,
                           RulesEngine* rules_engine = nullptr);
    ~VovaDiverizuz();
    VovaDiverizuz(const VovaDiverizuz&) = delete;
    VovaDiverizuz& operator=(const VovaDiverizuz&) = delete;

    // Never throws: every failure ends in a result with success false.
    OrganizeResult organize_file(const QString& file_path);
    // Same, also telling how it decided when `details` is not null.
    OrganizeResult organize_file(const QString& file_path, OrganizeDetails* details);

    // Safe to call from any thread while another thread organizes.
    OrganizerStats get_stats() const;

    const AppConfig& config() const { return config_; }

private:
    struct Counters {
        std::atomic<qint64> processed{0};
        std::atomic<qint64> duplicates{0};
        std::atomic<qint64> errors{0};
    };

    const AppConfig config_;
    std::unique_ptr<FileClassifier> classifier_;
    DuplicateDetector duplicate_detector_;
    std::unique_ptr<Database> owned_database_;
    Database* database_;
    ContentAnalyzer* content_analyzer_;
    RulesEngine* rules_engine_;
    // The decision shared with the planner; the organizer then carries it out.
    FileDecider decider_;
    Counters stats_;
};

} // namespace ordivane
