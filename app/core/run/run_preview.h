// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What a run would do, asked before (or instead of) running it: the plan of a batch for the
// preview, one file's plan for the rules test, and one rule tried over a watch folder while it
// is being edited. Each plans through the run's own decision path (Planner, FileDecider) with
// the run's configuration of the folder the file lies in, so what is shown is what the run does;
// none of them moves, copies or records anything, and the store is only read. They block: the
// window calls them off its GUI thread.

#include "app/core/organizer/config.h"
#include "app/core/organizer/file_outcome.h"
#include "app/core/organizer/planner.h"
#include "app/core/rules_engine/rules_engine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace ordivane {

class ContentAnalyzer;
class Database;

// What a plan reads, borrowed: the store (for the files filed before), the analyzer and the
// rules. Each may be null, and is then left out as the run leaves it out.
struct PlanParts {
    const Database* database = nullptr;
    ContentAnalyzer* content_analyzer = nullptr;
    RulesEngine* rules_engine = nullptr;
};

// Whether `path` lies inside the watch folder `folder`.
bool lies_in_watch_folder(const QString& path, const AppConfig& folder);
// The index in `folders` of the watch folder `path` lies in, the first one's (0) when none does:
// the folder whose configuration a batch takes the file with.
std::size_t watch_folder_index(const std::vector<AppConfig>& folders, const QString& path);

// The plan of a batch of the run's folders (`folders` as the run holds them, the first one
// first, not empty): each file planned in order with its folder's configuration, one plan per
// folder, so a later file with the bytes or the destination of an earlier one is planned as the
// run will take it. `progress` gets (files planned, files given); stops early when `cancel`
// becomes true and answers what was planned so far.
QList<FileOutcome> plan_batch(const std::vector<AppConfig>& folders, const QStringList& files, const PlanParts& parts,
                              const PlanProgress& progress = {}, const std::atomic<bool>* cancel = nullptr);

// What the next run with `config` would do with the file at `path` now, reading its content
// and the store as the run would.
FileOutcome plan_file(const AppConfig& config, const PlanParts& parts, const QString& path);

// One rule tried over the files directly in a watch folder.
struct RuleTrial {
    // The files the rule takes and that the run would take by it, by name, each with its plan.
    QList<FileOutcome> taken;
    int looked_at = 0; // the files whose names fit the rule
    bool more = false; // further files fit beyond the limit
};

// What `rule` alone would do with the files directly in `config.watch_folder` (by name), at most
// `max_rows` of them. The rule is tried in memory, enabled, without the rules file, the store,
// duplicate detection or analysis (no file's whole content is read); `cancel` is checked
// between files.
RuleTrial try_rule(const AppConfig& config, const Rule& rule, int max_rows, const std::atomic<bool>& cancel);

} // namespace ordivane
