// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Answers, for one file or for every file of a batch, what the organizer would do with it now:
// the destination folder and final name, and why. It goes through the organizer's own decision
// (FileDecider), so a plan and a run differ only where the folder changed in between. It moves,
// copies, records and registers nothing; the store is only read.

#include "app/core/organizer/config.h"
#include "app/core/organizer/decision.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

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
    // A file this plan files, as far as a later file's bytes are compared with it.
    struct PlannedContent {
        QString source;
        QString destination;            // the planned place; empty when not placed
        std::optional<QByteArray> head; // its first bytes' digest once read (empty: unreadable)
        bool fingerprinted = false;     // its full digest is in the memory's digests
    };
    // What the files planned so far took, shared by the planners that plan together.
    struct Memory {
        QHash<QString, QString> digests; // digest -> planned destination
        QSet<QString> paths;
        // The files this plan files, by size. The first of a size is not fingerprinted; a later
        // one of the same size is compared with it by its first bytes, and both are fingerprinted
        // only when those are the same.
        QHash<qint64, QList<PlannedContent>> by_size;
    };

    // Whether the file may have the bytes of a file the store or this plan filed: the store's
    // sizes, then this plan's files of the size, told apart by their first bytes where longer.
    bool may_repeat(const QString& path, qint64 size);
    bool has_registered_size(qint64 size);
    // The planned files of the size that may equal the file now planned, fingerprinted into the
    // memory's digests if they were not yet.
    void fingerprint_candidates(const QString& path, qint64 size);
    const QByteArray& head_of(PlannedContent& content) const;
    const QByteArray& current_head(const QString& path);
    void note_planned(qint64 size, const QString& source, const QString& destination, bool fingerprinted);

    std::shared_ptr<Memory> memory_ = std::make_shared<Memory>();
    std::optional<QByteArray> current_head_; // the head of the file being planned, once read
    // While a batch is planned: the store's answers per size, asked once each.
    std::optional<QHash<qint64, bool>> registered_sizes_;
};

} // namespace ordivane
