// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/file_outcome.h"

#include "app/core/common/file_suffix.h"

#include <QFileInfo>

namespace ordivane {

// These spellings are output that other programs may read, so changing one changes the JSON and
// the command line. The switch has no default, which lets a compiler warn when a new reason is not
// handled here.
QString reason_key(DecisionReason reason) {
    switch (reason) {
    case DecisionReason::rule:
        return QStringLiteral("rule");
    case DecisionReason::content:
        return QStringLiteral("content");
    case DecisionReason::classifier:
        return QStringLiteral("classifier");
    case DecisionReason::duplicate:
        return QStringLiteral("duplicate");
    case DecisionReason::too_large:
        return QStringLiteral("too_large");
    case DecisionReason::in_progress:
        return QStringLiteral("in_progress");
    case DecisionReason::empty:
        return QStringLiteral("empty");
    case DecisionReason::filtered:
        return QStringLiteral("filtered");
    case DecisionReason::symlink:
        return QStringLiteral("symlink");
    case DecisionReason::invalid_name:
        return QStringLiteral("invalid_name");
    case DecisionReason::hidden:
        return QStringLiteral("hidden");
    case DecisionReason::left_by_rule:
        return QStringLiteral("left_by_rule");
    case DecisionReason::conflict:
        return QStringLiteral("conflict");
    case DecisionReason::missing:
        return QStringLiteral("missing");
    case DecisionReason::taken:
        return QStringLiteral("taken");
    // Leaves the switch for the final return, which also answers for a value outside the
    // enumeration.
    case DecisionReason::error:
        break;
    }
    return QStringLiteral("error");
}

// The reasons not listed are those that send a file somewhere (rule, content, classifier,
// duplicate) and the failures missing and error. A new reason counts as not on purpose until it is
// added here.
bool left_alone_on_purpose(DecisionReason reason) {
    return reason == DecisionReason::too_large || reason == DecisionReason::in_progress ||
           reason == DecisionReason::empty || reason == DecisionReason::filtered || reason == DecisionReason::symlink ||
           reason == DecisionReason::invalid_name || reason == DecisionReason::hidden ||
           reason == DecisionReason::left_by_rule || reason == DecisionReason::conflict ||
           reason == DecisionReason::taken;
}

bool left_in_place_on_purpose(const FileOutcome& outcome) {
    // too_large is taken out again because left_alone_on_purpose accepts it: an unsuccessful
    // outcome with hidden gives true, one with too_large gives false.
    return !outcome.success && outcome.reason != DecisionReason::too_large && left_alone_on_purpose(outcome.reason);
}

QString FileOutcome::destination_folder() const {
    // Worked out from the text of the path alone, so it also serves a plan whose folder does not
    // exist yet: "/home/a/Documents/x.pdf" gives "/home/a/Documents".
    return destination.isEmpty() ? QString() : QFileInfo(destination).path();
}

QString FileOutcome::file_name() const {
    return file_name_of(source);
}

QString feed_message(const FileOutcome& outcome) {
    // final_name may already hold a name from a rule's template although the file did not go, so
    // without success the message stays as it is.
    if (!outcome.success || outcome.final_name.isEmpty() || outcome.final_name == outcome.file_name()) {
        return outcome.message;
    }
    return outcome.message + QStringLiteral(" as ") + outcome.final_name;
}

QString outcome_action_key(const FileOutcome& outcome) {
    // The reason is asked first because action starts out as move and may still say so for a file
    // that stayed: a filtered file gives "leave". With reason error the action is reported as it
    // stands.
    if (!outcome.success && outcome.reason != DecisionReason::error) {
        return action_key(RuleAction::leave);
    }
    return action_key(outcome.action);
}

QString reason_text(const FileOutcome& outcome) {
    switch (outcome.reason) {
    case DecisionReason::rule:
        return QStringLiteral("rule \"%1\"").arg(outcome.rule_name);
    case DecisionReason::content:
        return QStringLiteral("content analysis");
    case DecisionReason::classifier:
        // The inner switch returns for two steps; its break for extension leaves only that switch
        // and reaches the return below it, so control never runs on into the duplicate case.
        switch (outcome.classifier_step) {
        case ClassifierStep::keyword:
            return QStringLiteral("classifier, by keyword");
        case ClassifierStep::content_type:
            return QStringLiteral("classifier, by content type");
        case ClassifierStep::extension:
            break;
        }
        return QStringLiteral("classifier, by extension");
    case DecisionReason::duplicate:
        // The earlier file's place may be unknown, and the text then must not end in a bare "of".
        return outcome.duplicate_of.isEmpty() ? QStringLiteral("duplicate")
                                              : QStringLiteral("duplicate of %1").arg(outcome.duplicate_of);
    case DecisionReason::too_large:
        return QStringLiteral("too large: ") + outcome.message;
    case DecisionReason::in_progress:
        return QStringLiteral("still downloading");
    case DecisionReason::empty:
        return QStringLiteral("empty");
    case DecisionReason::filtered:
        return QStringLiteral("filtered out");
    case DecisionReason::symlink:
        return QStringLiteral("symbolic link");
    case DecisionReason::invalid_name:
        return QStringLiteral("name not valid UTF-8");
    case DecisionReason::hidden:
        return QStringLiteral("hidden");
    case DecisionReason::left_by_rule:
        // The message stands alone here, without rule_name, so whoever sets this reason must also
        // set a message or the text is empty.
        return outcome.message;
    case DecisionReason::conflict:
        return QStringLiteral("name taken: ") + outcome.message;
    case DecisionReason::missing:
        return QStringLiteral("missing: ") + outcome.message;
    case DecisionReason::taken:
        return QStringLiteral("taken by another run");
    case DecisionReason::error:
        break;
    }
    // For an error the message is the whole explanation, with no prefix; an outcome still at its
    // defaults gives an empty text.
    return outcome.message;
}

} // namespace ordivane
