// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Answers, for one file or for every file of a batch, what the organizer would do with it now:
// the destination folder and final name, and why. It goes through the organizer's own decision
// (FileDecider), so a plan and a run differ only where the folder changed in between. It moves,
// copies, records and registers nothing; the store is only read.

#include "app/core/organizer/config.h"
#include "app/core/organizer/decision.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

namespace ordivane {

class ContentAnalyzer;
class Database;
class FileClassifier;
class RulesEngine;

// Called after each planned file with (files planned so far, total).
using PlanProgress = std::function<void(int done, int total)>;

class Planner {
public:
    // Collaborators are borrowed and may be null: without a store no digest counts as seen
    // before (a missing store holds no registry), without an analyzer or rules engine those
    // steps are left out exactly as the organizer leaves them out.
    Planner(AppConfig config, const Database* database, ContentAnalyzer* content_analyzer, RulesEngine* rules_engine);
    ~Planner();
    Planner(const Planner&) = delete;
    Planner& operator=(const Planner&) = delete;

    // The plan for one file. Successive calls plan one batch: a file with the bytes of a file
    // planned earlier is its repeat, and a name planned earlier in a folder counts as taken.
    // Never throws.
    // The outcome has dry_run set and success telling whether the file would move.
    FileOutcome plan_file(const QString& file_path);

    // Plans `files` in order. Stops early when `cancel` becomes true (the plans made so far
    // are returned).
    QList<FileOutcome> plan_batch(const QStringList& files, const PlanProgress& progress = {},
                                  const std::atomic<bool>* cancel = nullptr);

    // Forgets the digests and names of the files planned so far (also for the planners that
    // plan together with this one).
    void reset();
    // From now on plans one batch together with `first` (another folder's planner of the same
    // run): a file planned by either counts for both, as the run's organizers share the store's
    // registry, so the same bytes in a second folder are planned as a repeat there too.
    void plan_together_with(const Planner& first);

    const AppConfig& config() const { return config_; }

private:
    // With `reserve`, the name counts as taken for the rest of the plan.
    QString planned_unique_path(const QString& folder, const QString& name, bool reserve = true);

    const AppConfig config_;
    std::unique_ptr<FileClassifier> classifier_;
    const Database* database_;
    FileDecider decider_;
    // What the files planned so far took, shared by the planners that plan together.
    struct Memory {
        QHash<QString, QString> digests; // digest -> planned destination
        QSet<QString> paths;
        // Files planned without a fingerprint (the first of their size), by size: fingerprinted
        // once a second file of that size is planned. Each: source -> planned destination.
        QHash<qint64, QList<std::pair<QString, QString>>> unfingerprinted;
        QSet<qint64> sizes;
    };
    std::shared_ptr<Memory> memory_ = std::make_shared<Memory>();
};

} // namespace ordivane
