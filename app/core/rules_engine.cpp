// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/rules_engine.h"

namespace ordivane {

// Gives the rules interface fixed, neutral answers: no path matches, no rule applies, and nothing
// is read from or written to disk. The engine starts with an empty list, and since publish()
// stores nothing, rules() keeps returning that empty list whatever the changing calls are given.
Rule::Rule(int id_, QString name_, QString pattern_, QString target_folder_, nlohmann::ordered_json conditions_,
           int priority_, bool enabled_)
    : id(id_), name(std::move(name_)), pattern(std::move(pattern_)), target_folder(std::move(target_folder_)),
      conditions(std::move(conditions_)), priority(priority_), enabled(enabled_) {}

bool Rule::matches(const QString& file_path, const AnalysisRecord* analysis) const {
    return matches(file_path, analysis, SystemClock::instance());
}

bool Rule::matches(const QString&, const AnalysisRecord*, const Clock&) const { return false; }

nlohmann::ordered_json Rule::to_dict() const { return nlohmann::ordered_json::object(); }

Rule Rule::from_dict(const nlohmann::ordered_json&) { return {}; }

bool pattern_matches(const QString&, const QString&) { return false; }

qint64 age_in_days(std::chrono::system_clock::time_point, std::chrono::system_clock::time_point) { return 0; }

QByteArray rules_file_text(const QList<Rule>&) { return {}; }

// list_ points to an empty list from the start, so rules() can dereference the snapshot without a
// null test.
RulesEngine::RulesEngine(QString rules_file, const Clock& clock)
    : rules_file_(std::move(rules_file)), clock_(clock), list_(std::make_shared<const RuleList>()) {}

QList<Rule> RulesEngine::default_rules() { return {}; }
void RulesEngine::load_rules() {}
void RulesEngine::save_rules() {}
std::optional<QString> RulesEngine::apply_rules(const QString&, const AnalysisRecord*) const { return std::nullopt; }
void RulesEngine::add_rule(const Rule&) {}
void RulesEngine::remove_rule(int) {}
void RulesEngine::update_rule(const Rule&) {}
void RulesEngine::toggle_rule(int) {}
int RulesEngine::get_next_id() const { return 1; }
// Returns a copy, so the caller's changes do not reach the shared list.
QList<Rule> RulesEngine::rules() const { return *snapshot(); }
std::shared_ptr<const RulesEngine::RuleList> RulesEngine::snapshot() const {
    // Covers only the copying of the pointer; the list behind it is const and is read without the
    // lock.
    std::lock_guard lock(list_mutex_);
    return list_;
}
void RulesEngine::publish(RuleList) {}
void RulesEngine::save_locked(const RuleList&) {}
bool RulesEngine::keep_unreadable_file_aside() { return false; }

} // namespace ordivane
