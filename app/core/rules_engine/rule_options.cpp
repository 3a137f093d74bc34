// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/rules_engine/rule_options.h"

#include <array>
#include <utility>

namespace ordivane {

namespace {

// Translates the rule options between their enum values and the words the rules file uses for
// them. Each enum has one table of value and word pairs, and the public functions only pick the
// table: key_of, value_of and keys_of do the searching. A new row is therefore enough for both
// directions and, for actions and conflict policies, for the list of choices.
template <typename Value, std::size_t N> using Spellings = std::array<std::pair<Value, const char*>, N>;

// The rows keep the enum's order, since action_keys() hands them out as they stand; the first is
// also key_of's fallback.
constexpr Spellings<RuleAction, 5> ACTIONS{{{RuleAction::move, "move"},
                                            {RuleAction::copy, "copy"},
                                            {RuleAction::rename, "rename"},
                                            {RuleAction::trash, "trash"},
                                            {RuleAction::leave, "leave"}}};
constexpr Spellings<ConflictPolicy, 4> CONFLICTS{{{ConflictPolicy::number, "number"},
                                                  {ConflictPolicy::skip, "skip"},
                                                  {ConflictPolicy::replace_if_identical, "replace_if_identical"},
                                                  {ConflictPolicy::trash_older, "trash_older"}}};
constexpr Spellings<ConditionMatch, 2> MATCHES{{{ConditionMatch::all, "all"}, {ConditionMatch::any, "any"}}};

// A value with no row, such as an integer cast to the enum, gets the first word: "move", "number"
// or "all".
template <typename Value, std::size_t N> QString key_of(const Spellings<Value, N>& table, Value value) {
    for (const auto& [entry, text] : table) {
        if (entry == value) {
            return QString::fromLatin1(text);
        }
    }
    return QString::fromLatin1(table.front().second);
}

// Compares exactly: "copy" names a value, while "Copy" or " copy" gives nothing, which
// choice_field turns into an error.
template <typename Value, std::size_t N>
std::optional<Value> value_of(const Spellings<Value, N>& table, const QString& key) {
    for (const auto& [entry, text] : table) {
        if (key == QLatin1String(text)) {
            return entry;
        }
    }
    return std::nullopt;
}

template <typename Value, std::size_t N> QStringList keys_of(const Spellings<Value, N>& table) {
    QStringList keys;
    for (const auto& entry : table) {
        keys.append(QString::fromLatin1(entry.second));
    }
    return keys;
}

} // namespace

QString action_key(RuleAction action) {
    return key_of(ACTIONS, action);
}
QString conflict_key(ConflictPolicy policy) {
    return key_of(CONFLICTS, policy);
}
QString match_key(ConditionMatch match) {
    return key_of(MATCHES, match);
}

std::optional<RuleAction> action_from_key(const QString& key) {
    return value_of(ACTIONS, key);
}
std::optional<ConflictPolicy> conflict_from_key(const QString& key) {
    return value_of(CONFLICTS, key);
}
std::optional<ConditionMatch> match_from_key(const QString& key) {
    return value_of(MATCHES, key);
}

QStringList action_keys() {
    return keys_of(ACTIONS);
}
QStringList conflict_keys() {
    return keys_of(CONFLICTS);
}

} // namespace ordivane
