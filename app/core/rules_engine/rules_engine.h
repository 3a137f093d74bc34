// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// User rules: a name pattern plus optional conditions that send a file to a target folder (or
// copy, rename, trash or leave it), and the store that keeps them ordered by priority in the
// rules file.

#include "app/core/common/clock.h"
#include "app/core/content_analyzer/analysis_record.h"
#include "app/core/rules_engine/rule_options.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace ordivane {

struct Rule {
    int id = 0;
    QString name;
    QString pattern;
    QString target_folder;
    // Kept as a generic ordered object so keys matching does not know survive a save.
    nlohmann::ordered_json conditions = nlohmann::ordered_json::object();
    int priority = 0;
    bool enabled = true;
    // Keys rules files gained later; each is written only when it differs from what a rule
    // without it does, so older files keep their bytes.
    RuleAction action = RuleAction::move;
    QString rename_to; // a RenameTemplate; empty: the name stays
    ConflictPolicy on_conflict = ConflictPolicy::number;
    ConditionMatch match = ConditionMatch::all;
    // The watch folders the rule is for, as the user wrote them; empty: every folder. A file
    // fits when it lies in one of them or below.
    QStringList folders;

    Rule() = default;
    Rule(int id, QString name, QString pattern, QString target_folder,
         nlohmann::ordered_json conditions = nlohmann::ordered_json::object(), int priority = 0, bool enabled = true);

    // Whether the file at `file_path` fits this rule. `analysis` may be null. Never throws:
    // any failure is logged as "Rule matching failed: {error}" and answers false.
    bool matches(const QString& file_path, const AnalysisRecord* analysis = nullptr) const;
    // Same, with "now" for the age conditions taken from `clock`.
    bool matches(const QString& file_path, const AnalysisRecord* analysis, const Clock& clock) const;

    // The object form: id, name, pattern, target_folder, conditions, priority, enabled, then
    // action, rename_to, on_conflict, match and folders where they are not the default.
    nlohmann::ordered_json to_dict() const;
    // Throws std::invalid_argument when a required key is missing, a value has the wrong type or
    // names no action, conflict policy or match.
    static Rule from_dict(const nlohmann::ordered_json& data);

    friend bool operator==(const Rule& a, const Rule& b) = default;
};

// Whether matching `conditions` reads the file's content analysis (contains_text, its negation,
// has_gps, also inside "not").
bool conditions_read_content(const nlohmann::ordered_json& conditions);

// Whether matching `conditions` depends on the moment it is asked (the age conditions, also
// inside "not"): such a rule may match tomorrow a file it did not match today.
bool conditions_depend_on_time(const nlohmann::ordered_json& conditions);

// Whether `file_path` lies in one of `folders` or below (whole components, links resolved where
// the folders exist); an empty list holds every file.
bool lies_in_folders(const QStringList& folders, const QString& file_path);

// How a name pattern is read: as a regular expression when it holds one of [ ] ( ) ^ $ +,
// otherwise as a wildcard (* any text, ? one character).
bool pattern_is_expression(const QString& pattern);

// The name-pattern part of matching on its own (wildcard or regular expression).
// Throws std::invalid_argument for an empty pattern or an invalid expression.
bool pattern_matches(const QString& pattern, const QString& file_path);

// The file side of the pattern test, prepared once and tried against many patterns.
struct PatternSubject {
    explicit PatternSubject(const QString& file_path);

    QString file_name;
    QString drive; // "c:" or empty
    bool rooted = false;
    QList<QList<uint>> parts; // lower-cased components, as code points
};

// A name pattern prepared once: the expression compiled, or the wildcard split into lower-cased
// components. Answers exactly as pattern_matches does, failures included, which are raised at
// each test rather than at construction so a broken rule fails the files it is tried on.
class CompiledPattern {
public:
    explicit CompiledPattern(const QString& pattern);

    // Throws std::invalid_argument for an empty pattern or an invalid expression.
    bool matches(const PatternSubject& subject) const;

private:
    bool is_expression_ = false;
    QRegularExpression expression_;
    std::string error_;
    QString drive_;
    bool rooted_ = false;
    QList<QList<uint>> parts_;
};

// Whole days from `modified` to `now`, both read as local wall-clock times, rounded toward
// minus infinity.
qint64 age_in_days(std::chrono::system_clock::time_point modified, std::chrono::system_clock::time_point now);

// The rules file's exact text for `rules` (indent 2, ASCII only, platform line endings).
QByteArray rules_file_text(const QList<Rule>& rules);

// What the rules that could apply to a file would read of its content analysis.
struct ContentNeed {
    bool analysis = false; // some rule whose name pattern fits has a content condition
    bool text = false;     // one of them looks for text (so images need text recognition)
};

class RulesEngine {
public:
    // A rules file past either limit is refused whole, named in the error, and left as it is.
    static constexpr qint64 MAX_RULES_FILE_BYTES = 10 * 1024 * 1024;
    static constexpr std::size_t MAX_RULES = 10'000;

    static constexpr const char* DEFAULT_RULES_FILE = "organization_rules.json";

    // Whether the store may write its file. A read-only store never creates or rewrites the
    // rules file: a missing file gives the defaults in memory, and changes stay in memory.
    enum class FileAccess { read_write, read_only };

    // Loads the rules file at once (writing the defaults when it does not exist).
    explicit RulesEngine(QString rules_file = QString::fromLatin1(DEFAULT_RULES_FILE),
                         const Clock& clock = SystemClock::instance(), FileAccess access = FileAccess::read_write);
    RulesEngine(const RulesEngine&) = delete;
    RulesEngine& operator=(const RulesEngine&) = delete;

    // The six rules a first start writes.
    static QList<Rule> default_rules();

    // Replaces the list from the file, or writes the defaults when it is missing. Never throws.
    void load_rules();
    // Writes the whole list to the file. Never throws; failures are logged only.
    void save_rules();

    // target_folder of the first matching rule, or nothing. Safe to call from a worker thread
    // while the GUI thread changes the rules.
    std::optional<QString> apply_rules(const QString& file_path, const AnalysisRecord* analysis = nullptr) const;
    // The first matching rule itself (for callers that name it), with the same log line.
    std::optional<Rule> first_match(const QString& file_path, const AnalysisRecord* analysis = nullptr) const;

    // Which parts of a content analysis first_match would read for this file: the content
    // conditions of the enabled rules whose name pattern matches it. Without any, first_match
    // answers the same with or without an analysis, so none need be made.
    ContentNeed content_needed(const QString& file_path) const;

    // Whether an enabled rule whose pattern and folders fit the file has a condition that
    // depends on time: only then can a file left in place, unchanged, be decided otherwise later.
    bool time_may_change_decision(const QString& file_path) const;

    // Each change re-sorts where needed and rewrites the file, also when nothing changed.
    void add_rule(const Rule& rule);
    void remove_rule(int rule_id);
    void update_rule(const Rule& rule);
    void toggle_rule(int rule_id);

    int get_next_id() const;

    // A consistent copy of the list in the order rules are tried.
    QList<Rule> rules() const;

    const QString& rules_file() const { return rules_file_; }

    // Why the last load found no usable rules file, as one sentence naming the file and the error
    // ("The rules file /home/me/.config/Ordivane/organization_rules.json cannot be loaded: ...");
    // nothing when it loaded or was missing. A run with rules on must not start then: it would
    // file everything by extension as if the user had no rules.
    std::optional<QString> load_failure() const;

private:
    using RuleList = QList<Rule>;
    // The list with each rule's pattern compiled, built once per change of the list.
    struct Published {
        explicit Published(RuleList list);
        RuleList rules;
        QList<CompiledPattern> patterns;
    };

    std::shared_ptr<const Published> snapshot() const;
    void publish(RuleList list);
    void save_locked(const RuleList& list);
    bool keep_unreadable_file_aside();

    const QString rules_file_;
    const Clock& clock_;
    const FileAccess access_;

    // Writers (load, save, changes) are serialized by change_mutex_; readers only copy the
    // published list under list_mutex_, so a long apply never blocks the GUI.
    mutable std::mutex change_mutex_;
    mutable std::mutex list_mutex_;
    std::shared_ptr<const Published> list_;
    bool unreadable_file_present_ = false;
    std::optional<QString> load_failure_;
};

} // namespace ordivane
