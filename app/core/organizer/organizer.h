// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The per-file pipeline: existence and size checks, duplicate fingerprint, rules, content
// suggestion or classifier, the collision-free move, and the store's record of the outcome.

#include "app/core/organizer/config.h"
#include "app/core/organizer/decision.h"
#include "app/core/organizer/duplicate_detector.h"
#include "app/core/organizer/file_outcome.h"
#include "app/core/organizer/placement.h"
#include "app/core/platform/file_metadata.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace ordivane {

class Database;
class FileClassifier;
class ContentAnalyzer;
class RulesEngine;

// A copy of the organizer's counters.
struct OrganizerStats {
    qint64 processed = 0;  // files moved, repeats included
    qint64 duplicates = 0; // files moved to the duplicates folder
    qint64 errors = 0;     // calls that ended in an unexpected failure
};

class VovaDiverizuz {
public:
    // The store, analyzer and rules engine are borrowed and must outlive the organizer; the
    // analyzer and the rules engine may be null, the store may not (std::invalid_argument).
    // Moves a stopped process left open are not this class's business: a run resolves them
    // first (recover_interrupted_moves), so it starts from a history that matches the disk.
    VovaDiverizuz(AppConfig config, Database* database, ContentAnalyzer* content_analyzer = nullptr,
                  RulesEngine* rules_engine = nullptr);
    ~VovaDiverizuz();
    VovaDiverizuz(const VovaDiverizuz&) = delete;
    VovaDiverizuz& operator=(const VovaDiverizuz&) = delete;

    // Never throws: every failure ends in an outcome with success false (category empty). Each
    // move is recorded as an intent before the file moves and completed after; when the intent
    // cannot be recorded the file is not moved. Once the store fails to record, the organizer
    // halts (halted()): every later call leaves its file alone.
    FileOutcome organize_file(const QString& file_path);

    // Steps of a move, named for observers: "intent_recorded" (before the file moves),
    // "backed_up" (with backups on: the checked copy has its name), across file systems the
    // mover's steps "leased", "claimed", "copied" (the hidden copy is complete, not yet in
    // place), "placed" and "checked" (see MoveObserver), and "moved" (the file is in place, its
    // record not yet written).
    using StepObserver = std::function<void(std::string_view step)>;
    void set_step_observer(StepObserver observer) { step_observer_ = std::move(observer); }

    // The run's session row: the moves recorded from now on belong to it (undone as a run).
    void set_session(qint64 session_id) { session_id_.store(session_id); }

    bool halted() const { return halted_.load(); }
    // Why the organizer halted, naming the database file; empty while it has not. Read it on the
    // working thread, or after the run.
    QString halt_message() const { return halted_.load() ? halt_message_ : QString(); }

    // Safe to call from any thread while another thread organizes.
    OrganizerStats get_stats() const;

    const AppConfig& config() const { return config_; }
    // The borrowed analyzer, or null; a run's Stop cancels the analysis in hand through it.
    ContentAnalyzer* content_analyzer() const { return content_analyzer_; }

private:
    struct Counters {
        std::atomic<qint64> processed{0};
        std::atomic<qint64> duplicates{0};
        std::atomic<qint64> errors{0};
    };

    // `operation_id` (when given) receives the operation row's id, -1 when it was not written;
    // `backup` the checked copy made first (with backups on). `before` is the source as it was
    // when its digest was taken. `name` is the file's own, `target_name` the one it is filed
    // under (a rule may rename it).
    // `destination`, when not empty, is the path chosen for it (else the first free one for
    // `target_name`); a name taken before the rename is numbered.
    QString move_recorded(const QString& kind, const QString& source, const QString& folder, const QString& name,
                          const QString& target_name, const QString& destination, const QString& category, qint64 size,
                          const std::optional<QString>& digest, const platform::FileStamp& before, qint64* operation_id,
                          std::optional<QString>& backup);
    // Moves `source` to the trash, recorded like a move (kind "trash"); the path in the trash.
    QString trash_recorded(const QString& source, const QString& name, const QString& category, qint64 size,
                           const std::optional<QString>& digest, qint64* operation_id);
    // A checked copy of `source` into `folder` as `target_name` (or the next free number),
    // recorded like a move (kind "copy"); the copy's path.
    QString copy_recorded(const QString& source, const QString& folder, const QString& name, const QString& target_name,
                          const QString& category, qint64 size, const QString& digest, qint64* operation_id);
    // The disk as the placement sees it; `digest` is the incoming file's, taken when first needed.
    PlacementProbes placement_probes(const QString& source, std::optional<QString>& digest) const;
    void halt(const QString& reason);
    void step(std::string_view name) const {
        if (step_observer_)
            step_observer_(name);
    }

    const AppConfig config_;
    std::unique_ptr<FileClassifier> classifier_;
    DuplicateDetector duplicate_detector_;
    Database* database_;
    ContentAnalyzer* content_analyzer_;
    RulesEngine* rules_engine_;
    // The decision shared with the planner; the organizer then carries it out.
    FileDecider decider_;
    Counters stats_;
    StepObserver step_observer_;
    std::atomic<bool> halted_{false};
    std::atomic<qint64> session_id_{0};
    QString halt_message_;
    // The newest history row when this organizer started: a source that vanished and was moved
    // by a row after it was taken by another run.
    qint64 first_row_ = 0;
};

} // namespace ordivane
