// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Where in its destination folder a file (or its copy) goes, and what happens when the name it
// wants is taken: the one answer the organizer carries out and the planner shows. The folder is
// only looked at through the probes its caller hands in (the disk for a run, the disk plus the
// names already planned for a plan), so both decide alike. Nothing is ever overwritten: a taken
// name is numbered, the file is left where it is, goes to Duplicates when the file there has the
// same bytes, or the file there goes to the trash first.

#include "app/core/rules_engine/rule_options.h"

#include <QString>

#include <functional>

namespace ordivane {

struct RenameInputs;

enum class PlacementKind {
    free,          // the wanted name (or, with {counter}, the first free count) is free
    numbered,      // the wanted name is taken: the next free numbered name
    skip,          // taken, and the policy leaves the file where it is
    identical,     // taken by the same bytes: the incoming file is a repeat
    replace_older, // taken: the file there goes to the trash first, then the file takes the name
};

struct Placement {
    PlacementKind kind = PlacementKind::free;
    QString path;     // where the file goes; for skip and identical the taken path
    QString occupant; // identical, replace_older: the file at the wanted path
};

struct PlacementProbes {
    // Whether something (a file, a folder, a name already planned) is at the path.
    std::function<bool(const QString& path)> occupied;
    // Whether a regular file is at the path (only such a file may be compared or trashed).
    std::function<bool(const QString& path)> regular_file;
    // Whether the file at the path has the incoming file's bytes.
    std::function<bool(const QString& path)> same_bytes;
    // The next free numbered path for the name in the folder (the organizer's unique-name rule).
    std::function<QString(const QString& folder, const QString& name)> numbered;
};

// `name` is the wanted name; `name_template`, when it counts ({counter}), gives the names to
// try instead, counting from 1 with `inputs`. Throws std::invalid_argument for a template
// that gives no acceptable name.
Placement choose_placement(const QString& folder, const QString& name, const QString& name_template,
                           const RenameInputs& inputs, ConflictPolicy policy, const PlacementProbes& probes);

// folder + "/" + name, without doubling a separator.
QString path_in(const QString& folder, const QString& name);

} // namespace ordivane

namespace ordivane {

struct AppConfig;
struct FileOutcome;

// The folder a decided file (or its copy) goes into: the category's folder under the organized
// folder, or the file's own folder for a rename in place. Throws as category_folder() does.
QString placement_folder(const FileOutcome& outcome, const AppConfig& config);

// choose_placement() for a decided outcome (action move, copy or rename): its folder, the name
// the rule gives (or the file's own) and the rule's conflict policy.
Placement place_outcome(const FileOutcome& outcome, const AppConfig& config, const PlacementProbes& probes);

// What the run says once it has done it: "Moved to Finance", "Copied to Finance",
// "Renamed to 2024-12 report.pdf", "Moved to the trash", "Duplicate detected".
QString done_message(const FileOutcome& outcome);
// "Left in place: /o/Finance/report.pdf is taken" (policy skip).
QString taken_message(const QString& path);
// A copy whose target already holds the same bytes is not made again.
QString already_there_message(const QString& path);

} // namespace ordivane
