// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/placement.h"

#include "app/core/rules_engine/rename_template.h"

#include <stdexcept>

namespace ordivane {

// Chooses the path a file takes in its destination folder and words the outcome for the user.
// place_outcome() draws the folder, wanted name and template inputs from a decided outcome and
// passes them to choose_placement(), which sees the folder only through the caller's probes. The
// answer reserves nothing: a caller placing several files must count each returned path as taken
// itself.
QString path_in(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A template that counts is tried first and ignores both `name` and `policy`. Otherwise `name` is
// taken if free, and the policy matters only once it is occupied.
Placement choose_placement(const QString& folder, const QString& name, const QString& name_template,
                           const RenameInputs& inputs, ConflictPolicy policy, const PlacementProbes& probes) {
    if (!name_template.isEmpty()) {
        const RenameTemplate counted(name_template);
        if (counted.uses_counter()) {
            // The count is the template's own numbering: it goes on until a name is free.
            RenameInputs counting = inputs;
            // With counts 1 and 2 occupied, the path for count 3 is returned. The bound ends the
            // search after 999999 tries.
            for (int counter = 1; counter < 1000000; ++counter) {
                counting.counter = counter;
                const QString candidate = path_in(folder, counted.expand(counting));
                if (!probes.occupied(candidate)) {
                    return {PlacementKind::free, candidate, {}};
                }
            }
            throw std::invalid_argument("no free name for the counter");
        }
    }
    const QString wanted = path_in(folder, name);
    if (!probes.occupied(wanted)) {
        return {PlacementKind::free, wanted, {}};
    }
    switch (policy) {
    case ConflictPolicy::skip:
        return {PlacementKind::skip, wanted, wanted};
    case ConflictPolicy::replace_if_identical:
        // The order matters: bytes are compared only once the path is known to hold a regular
        // file. A folder or different content falls through to a numbered name.
        if (probes.regular_file(wanted) && probes.same_bytes(wanted)) {
            return {PlacementKind::identical, wanted, wanted};
        }
        break;
    case ConflictPolicy::trash_older:
        // A folder of that name is never thrown away for a file.
        if (probes.regular_file(wanted)) {
            return {PlacementKind::replace_older, wanted, wanted};
        }
        break;
    case ConflictPolicy::number:
        break;
    }
    // Also the fallback for the two policies above when their condition fails. The occupant stays
    // empty because the file there is not touched.
    return {PlacementKind::numbered, probes.numbered(folder, name), {}};
}

} // namespace ordivane

#include "app/core/organizer/config.h"
#include "app/core/organizer/decision.h"
#include "app/core/organizer/file_outcome.h"

#include <QFileInfo>

namespace ordivane {

QString placement_folder(const FileOutcome& outcome, const AppConfig& config) {
    if (outcome.action == RuleAction::rename) {
        return QFileInfo(outcome.source).absolutePath();
    }
    return category_folder(config.organized_folder, outcome.category);
}

Placement place_outcome(const FileOutcome& outcome, const AppConfig& config, const PlacementProbes& probes) {
    const QString name = outcome.final_name.isEmpty() ? decided_name_of(outcome.source) : outcome.final_name;
    // Only a template reads the file's dates and parts of its name.
    RenameInputs inputs;
    // Without a template the inputs stay at their defaults, which choose_placement() then never
    // reads.
    if (!outcome.rename_template.isEmpty()) {
        inputs = rename_inputs_for(outcome.source);
        inputs.category = outcome.category;
        inputs.rule_name = outcome.rule_name;
    }
    return choose_placement(placement_folder(outcome, config), name, outcome.rename_template, inputs,
                            outcome.on_conflict, probes);
}

QString done_message(const FileOutcome& outcome) {
    // The duplicate reason outranks the action here, except for trash, which has its own duplicate
    // wording below.
    if (outcome.reason == DecisionReason::duplicate && outcome.action != RuleAction::trash) {
        return QStringLiteral("Duplicate detected");
    }
    switch (outcome.action) {
    case RuleAction::copy:
        return QStringLiteral("Copied to ") + outcome.category;
    case RuleAction::rename:
        // final_name must already hold the placed name, since counting or numbering can change the
        // one the rule gave.
        return QStringLiteral("Renamed to ") + outcome.final_name;
    case RuleAction::trash:
        return outcome.reason == DecisionReason::duplicate ? QStringLiteral("Duplicate moved to the trash")
                                                           : QStringLiteral("Moved to the trash");
    case RuleAction::move:
    case RuleAction::leave:
        break;
    }
    return QStringLiteral("Moved to ") + outcome.category;
}

QString taken_message(const QString& path) {
    return QStringLiteral("Left in place: %1 is taken").arg(path);
}

QString already_there_message(const QString& path) {
    return QStringLiteral("Left in place: %1 already holds the same bytes").arg(path);
}

} // namespace ordivane
