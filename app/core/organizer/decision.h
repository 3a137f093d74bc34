// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Where one file goes and why, decided the same way for a real run and for a plan. The
// decider reads the file (size, fingerprint, content analysis, rules, classifier) but never
// moves, records or registers anything itself: asking the duplicate registry is left to a
// check its caller hands in, so the organizer can register while a plan only looks.

#include "app/core/organizer/config.h"
#include "app/core/organizer/file_outcome.h"
#include "app/core/organizer/file_type_filter.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace ordivane {

class ContentAnalyzer;
class FolderListings;
class Database;
class FileClassifier;
class RulesEngine;
struct Rule;

// Whether of two files with the same bytes the one named `name` is the copy to keep rather than
// the one named `than`: a name without a copy mark ("invoice.pdf") before one with it
// ("invoice(1).pdf", "invoice - Copy.pdf", "invoice_2.pdf"), else the shorter name.
bool looks_more_original(const QString& name, const QString& than);

// Whether an entry of this name is hidden: it starts with "." (and is not "." or "..").
bool is_hidden_name(const QString& name);
// Why the entry at `path` stays where it is whatever else holds for it: a symbolic link (symlink),
// a name that is not valid UTF-8 (invalid_name), a hidden name while hidden files are not
// included (hidden). Nothing for any other entry.
std::optional<DecisionReason> entry_left_alone(const QString& path, bool include_hidden);
// "Symbolic link left in place", "File name is not valid UTF-8; left in place", "Hidden file left
// in place" for those three reasons; empty for the others.
QString left_alone_message(DecisionReason reason);

// The registry's answer for a digest: absent when the bytes are new, otherwise the place the
// earlier file was recorded at (may be empty when the store does not know it).
using DuplicateCheck = std::function<std::optional<QString>(const QString& digest, const QString& source, qint64 size)>;

// Whether the file at `path`, of `size` bytes, could repeat one already seen: false only when it
// cannot (no recorded file has the size, or those that have it differ in their first bytes), so
// no fingerprint can match and none need be computed to decide.
using SizeCheck = std::function<bool(const QString& path, qint64 size)>;

class FileDecider {
public:
    // Collaborators are borrowed; analyzer and rules engine may be null. With the configuration's
    // content analysis or rules engine switched off they are left out as if absent.
    // `history`, when given, is read for what rules did before (a copy made, a rename).
    FileDecider(const AppConfig& config, const FileClassifier& classifier, ContentAnalyzer* content_analyzer,
                RulesEngine* rules_engine, const Database* history = nullptr);

    // Fills the reason, category, rule, classifier step, duplicate_of, size and (for a file that
    // stays) the message of `outcome` for the file at `file_path`, and `digest` when the content
    // was fingerprinted. `check_duplicate` is only asked when detection is on and `may_repeat`
    // (when given) says the size may repeat; otherwise no digest is taken. With `announce` the
    // category steps write the organizer's log lines. Throws when reading the file fails (size,
    // fingerprint); the failure is the caller's unexpected-failure path, with `outcome` and
    // `digest` holding what was read until then.
    void decide(const QString& file_path, const DuplicateCheck& check_duplicate, bool announce, FileOutcome& outcome,
                std::optional<QString>& digest, const SizeCheck& may_repeat = {}) const;

    // While set, whether a file is still being downloaded is answered from these listings of
    // its folder (a batch asks about many files of one folder); null: on disk for each file.
    void use_folder_listings(FolderListings* listings) { listings_ = listings; }

private:
    void classify_by_content_type(const QString& file_path, FileOutcome& decision) const;
    // Fills the decision for a matching rule; false when the rule takes nothing after all.
    bool decide_by_rule(const Rule& rule, const QString& file_path, bool announce, FileOutcome& decision,
                        std::optional<QString>& digest) const;

    const AppConfig& config_;
    const FileClassifier& classifier_;
    const FileTypeFilter filter_;
    ContentAnalyzer* content_analyzer_;
    RulesEngine* rules_engine_;
    const Database* history_;
    FolderListings* listings_ = nullptr;
};

// The fixed categories of files renamed where they lie and of files moved to the trash.
QString renamed_category();
QString trash_category();

// The text a file left out by the file types filter reports.
QString filtered_message();

// organized_folder joined with the category. Throws when the category would lead outside
// the organized folder (an absolute path or "..").
QString category_folder(const QString& organized_folder, const QString& category);

// The filed copy of this content that makes `source` a repeat: a recorded, not undone move filed
// it and that copy is still there, with its size, as another file. A registry entry left by a
// move that never happened, or whose filed copy is this very file moved back, is no entry: the
// only copy of something must never go to Duplicates.
std::optional<QString> filed_copy_of(const Database& database, const QString& digest, const QString& source);

// The file's last path component, ignoring separators at the end.
QString decided_name_of(const QString& path);

} // namespace ordivane
