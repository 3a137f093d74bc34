// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What ordivane-cli prints about each file: a line for a person, or one JSON object per line,
// and the summary of counts per reason at the end.

#include "app/core/organizer/file_outcome.h"

#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <mutex>

namespace ordivane::cli {

// source, destination (only when the file moves), category, reason, rule (only with reason
// rule), message, size_bytes, dry_run; duplicate_of when a repeat's earlier place is known,
// backup when a copy was made before the move.
nlohmann::ordered_json file_json(const FileOutcome& outcome);

// "report.pdf -> /w/Organized/Finance/report.pdf (rule \"Invoices\")", or
// "big.iso stays (too large: File too large (1200.0MB))"; `shown_name` names the file.
QString file_line(const FileOutcome& outcome, const QString& shown_name);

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
