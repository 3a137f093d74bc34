// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What a rule does with a file it takes, what happens when the destination name is taken, and
// how its conditions combine: the values of the rule keys "action", "on_conflict" and "match".
// The first value of each is what a rule without the key has always done.

#include <QString>
#include <QStringList>

#include <optional>

namespace ordivane {

enum class RuleAction { move, copy, rename, trash, leave };

// Nothing is ever overwritten: every policy either finds a free name, leaves the file, or
// moves the file already there to the trash first.
enum class ConflictPolicy { number, skip, replace_if_identical, trash_older };

enum class ConditionMatch { all, any };

// The file spelling of each value: "move", "replace_if_identical", "any", ...
QString action_key(RuleAction action);
QString conflict_key(ConflictPolicy policy);
QString match_key(ConditionMatch match);

// The value a file spelling names, or nothing for a spelling no value has.
std::optional<RuleAction> action_from_key(const QString& key);
std::optional<ConflictPolicy> conflict_from_key(const QString& key);
std::optional<ConditionMatch> match_from_key(const QString& key);

// Every spelling, in declaration order (for the editor's choices and for error texts).
QStringList action_keys();
QStringList conflict_keys();

// Whether the action puts the file (or its copy) into the rule's target folder.
constexpr bool files_into_target(RuleAction action) {
    return action == RuleAction::move || action == RuleAction::copy;
}

} // namespace ordivane
