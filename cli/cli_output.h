// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What ordivane-cli prints about each file: a line for a person, or one JSON object per line,
// and the summary of counts per reason at the end.

#include "app/core/organizer/decision.h"

#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <mutex>

namespace ordivane::cli {

// One file's outcome, from a plan or from a real run.
struct FileReport {
    QString source;      // absolute
    QString shown_name;  // the source relative to the folder organized
    QString destination; // absolute; empty when the file stays
    QString category;
    DecisionReason reason = DecisionReason::error;
    QString rule;        // with reason rule
    QString reason_text; // "rule \"Invoices\"", "classifier, by extension", ...
    QString duplicate_of;
    QString message;
    qint64 size_bytes = 0;
    bool dry_run = false;
    QString backup; // the checked copy made before the move; empty without one
};

// source, destination (only when the file moves), category, reason, rule (only with reason
// rule), message, size_bytes, dry_run; duplicate_of when a repeat's earlier place is known,
// backup when a copy was made before the move.
nlohmann::ordered_json file_json(const FileReport& report);

// "report.pdf -> /w/Organized/Finance/report.pdf (rule \"Invoices\")", or
// "big.iso stays (too large: File too large (1200.0MB))".
QString file_line(const FileReport& report);

// Counts per reason.
class Summary {
public:
    void add(DecisionReason reason) { counts_[reason] += 1; }
    int total() const;
    // True when a file failed (error or missing); files left alone on purpose do not count.
    bool any_failed() const;
    // {"summary": {"rule": n, "content": n, ..., "error": n}}, every reason present.
    nlohmann::ordered_json json() const;
    // "3 files: 2 rule, 1 classifier" (only the reasons that occurred).
    QString line() const;

private:
    QMap<DecisionReason, int> counts_;
};

// Writes whole lines to standard output; safe from several threads.
void print_line(const QString& line);
void print_json(const nlohmann::ordered_json& value);
void print_error(const QString& line);

// "[12/300] name" on standard error, only when it is a terminal and the batch has run for more
// than a second.
class ProgressLine {
public:
    explicit ProgressLine(int total);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(int done, const QString& name);
    void finish();

private:
    int total_;
    bool terminal_;
    bool shown_ = false;
    QElapsedTimer clock_;
};

} // namespace ordivane::cli
