// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What came of one file, or what would: the one record the decision path fills and every
// front end shows as it is (the activity feed, the batch preview, the tray, the command line's
// lines and JSON). A real run and a plan fill the same fields; a plan only never moves.

#include "app/core/rules_engine/rule_options.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace ordivane {

// Why a file goes where it goes, or why it stays. in_progress, empty and filtered are files
// left alone on purpose by the batch selection and the watch; left_by_rule by a rule that says
// to leave the file, or whose copy or rename of it was made before.
enum class DecisionReason {
    rule,
    content,
    classifier,
    duplicate,
    too_large,
    in_progress,
    empty,
    filtered,
    symlink,      // a symbolic link: moved, a relative one would dangle
    invalid_name, // a name that is not valid UTF-8
    hidden,       // a name starting with "." while hidden files are not included
    left_by_rule,
    conflict, // the destination name is taken and the rule says to leave the file then
    missing,
    taken, // another run took the file first: left to it, no failure
    error
};

// The JSON and command-line spelling: "rule", "too_large", ...
QString reason_key(DecisionReason reason);
// Whether a file with this reason is left where it is on purpose (not a failure).
bool left_alone_on_purpose(DecisionReason reason);

// Which table of the classifier gave the category.
enum class ClassifierStep { extension, keyword, content_type };

struct FileOutcome {
    QString source; // the file as it was handed in
    DecisionReason reason = DecisionReason::error;
    QString category;    // empty when the file stays
    QString destination; // the full path it went (would go) to; empty when it stays
    // The name at the destination (a_2.txt after a collision); from the decision, the name a
    // rule's template gives, before a taken name is numbered.
    QString final_name;
    QString rule_name; // with reason rule or left_by_rule
    // What is done with the file: moved (also into Duplicates), copied (the original stays),
    // renamed where it lies, or moved to the desktop's trash (destination: its place there).
    RuleAction action = RuleAction::move;
    // The rule's wishes for the name, read where the destination's name is chosen.
    ConflictPolicy on_conflict = ConflictPolicy::number;
    QString rename_template; // empty: the name stays
    // A file that went aside for this one, where it was: the file at the destination, sent to the
    // trash first (conflict policy trash_older), or the copy of the same bytes filed earlier, which
    // became the repeat because this one's name looks more original (keep_shortest_name).
    QString replaced;
    ClassifierStep classifier_step = ClassifierStep::extension; // with reason classifier
    QString duplicate_of; // with reason duplicate: the earlier file's recorded place, if known
    QString backup;       // the checked copy made before the move; empty without one
    QString message;      // "Moved to Finance", "File not found", "File too large (1200.0MB)", ...
    // Why the file's content could not be read ("PDF analysis failed: ..."); the file is then
    // decided without it. Empty when it was read or not needed.
    QString content_failure;
    qint64 size = 0;
    bool success = false; // moved (for a plan: would move)
    bool dry_run = false; // planned only: nothing was moved or recorded

    bool moves() const { return !destination.isEmpty(); }
    // The folder of the destination; empty when the file stays.
    QString destination_folder() const;
    // The source's last path component.
    QString file_name() const;
};

// Whether the file stayed where it was on purpose: hidden, a link, filtered out, still being
// downloaded, left by a rule, ... A file refused as too large is a failure (the store records it).
bool left_in_place_on_purpose(const FileOutcome& outcome);

// The message as the activity feed shows it: the final name follows when the move had to rename
// the file ("Moved to Documents as a_2.txt"), so two such lines never look alike.
QString feed_message(const FileOutcome& outcome);

// The action as the command line's JSON spells it: "move", "copy", "rename", "trash", and
// "leave" for a file that stays on purpose.
QString outcome_action_key(const FileOutcome& outcome);

// A plain sentence for why: rule "Invoices", content analysis, classifier (by extension), ...
QString reason_text(const FileOutcome& outcome);

} // namespace ordivane

Q_DECLARE_METATYPE(ordivane::FileOutcome)
