// SPDX-License-Identifier: LicenseRef-Proprietary
#include "cli/cli_output.h"

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ordivane::cli {

namespace {

// Formats the results of a run for people and for programs, and writes them out. File outcomes and
// the summary become either a text line or a JSON object, and the print functions send them as
// whole lines under one lock that the progress display shares. This list fixes which reasons a
// summary names and in what order; a reason left out would still count in the total.
constexpr DecisionReason ALL_REASONS[] = {
    DecisionReason::rule,      DecisionReason::content,      DecisionReason::classifier, DecisionReason::duplicate,
    DecisionReason::too_large, DecisionReason::in_progress,  DecisionReason::empty,      DecisionReason::filtered,
    DecisionReason::symlink,   DecisionReason::invalid_name, DecisionReason::hidden,     DecisionReason::left_by_rule,
    DecisionReason::conflict,  DecisionReason::missing,      DecisionReason::taken,      DecisionReason::error,
};

bool stderr_is_terminal() {
#ifdef Q_OS_WIN
    return ::_isatty(::_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

// One mutex serves both streams, since stdout and stderr often end in the same terminal and lines
// from several threads must not mix there.
std::mutex& output_mutex() {
    static std::mutex mutex;
    return mutex;
}

// The newline is joined on before writing so that a line goes out in one call. The flush lets a
// program reading a pipe see it at once.
void write_to(std::FILE* stream, const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    const std::lock_guard lock(output_mutex());
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

} // namespace

// Keys keep the order in which they are added. Optional ones are left out rather than written
// empty, so a reader has to test for them.
nlohmann::ordered_json file_json(const FileOutcome& outcome) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["source"] = utf8(outcome.source);
    if (!outcome.destination.isEmpty()) {
        object["destination"] = utf8(outcome.destination);
    }
    object["category"] = utf8(outcome.category);
    object["reason"] = utf8(reason_key(outcome.reason));
    if (outcome.reason == DecisionReason::rule) {
        object["rule"] = utf8(outcome.rule_name);
    }
    object["action"] = utf8(outcome_action_key(outcome));
    // Present only if the file ended up under a name other than its own.
    if (outcome.success && !outcome.final_name.isEmpty() && outcome.final_name != outcome.file_name()) {
        object["final_name"] = utf8(outcome.final_name);
    }
    if (!outcome.replaced.isEmpty()) {
        object["replaced"] = utf8(outcome.replaced);
    }
    object["message"] = utf8(outcome.message);
    object["size_bytes"] = outcome.size;
    object["dry_run"] = outcome.dry_run;
    if (outcome.reason == DecisionReason::duplicate && !outcome.duplicate_of.isEmpty()) {
        object["duplicate_of"] = utf8(outcome.duplicate_of);
    }
    if (!outcome.backup.isEmpty()) {
        object["backup"] = utf8(outcome.backup);
    }
    if (!outcome.content_failure.isEmpty()) {
        object["content_failure"] = utf8(outcome.content_failure);
    }
    return object;
}

QString file_line(const FileOutcome& outcome, const QString& shown_name) {
    QString line;
    if (!outcome.destination.isEmpty()) {
        // The three texts are filled in together, so a "%2" inside a file name is not replaced.
        line = QStringLiteral("%1 -> %2 (%3)").arg(shown_name, outcome.destination, reason_text(outcome));
        if (!outcome.backup.isEmpty()) {
            line += QStringLiteral(" [backup %1]").arg(outcome.backup);
        }
    } else {
        // The same two reasons make Summary::any_failed true; others without a destination are
        // shown as staying.
        const bool failed = outcome.reason == DecisionReason::error || outcome.reason == DecisionReason::missing;
        line = QStringLiteral("%1 %2 (%3)")
                   .arg(shown_name, failed ? QStringLiteral("failed") : QStringLiteral("stays"), reason_text(outcome));
    }
    if (!outcome.content_failure.isEmpty()) {
        line += QStringLiteral(" [%1]").arg(outcome.content_failure);
    }
    return line;
}

int Summary::total() const {
    int sum = 0;
    for (const int count : counts_) {
        sum += count;
    }
    return sum;
}

bool Summary::any_failed() const {
    return counts_.value(DecisionReason::error) > 0 || counts_.value(DecisionReason::missing) > 0;
}

nlohmann::ordered_json Summary::json() const {
    nlohmann::ordered_json counts = nlohmann::ordered_json::object();
    for (const DecisionReason reason : ALL_REASONS) {
        // A reason that did not occur is written as 0, so the set of keys is the same for each
        // run.
        counts[utf8(reason_key(reason))] = counts_.value(reason);
    }
    return nlohmann::ordered_json{{"summary", counts}};
}

QString Summary::line() const {
    QStringList parts;
    for (const DecisionReason reason : ALL_REASONS) {
        // Zero counts are skipped here, unlike in json(). Two files of one reason and one of
        // another give "3 files: 2 ..., 1 ...".
        if (const int count = counts_.value(reason); count > 0) {
            parts << QStringLiteral("%1 %2").arg(count).arg(reason_key(reason));
        }
    }
    const int files = total();
    const QString head = files == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(files);
    return parts.isEmpty() ? head : head + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

void print_line(const QString& line) {
    write_to(stdout, line);
}

void print_json(const nlohmann::ordered_json& value) {
    // An indent of -1 keeps the object on one line, and invalid UTF-8 is replaced instead of
    // throwing.
    print_line(QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
}

void print_error(const QString& line) {
    write_to(stderr, line);
}

ProgressLine::ProgressLine(int total) : total_(total), terminal_(stderr_is_terminal()) {
    clock_.start();
}

ProgressLine::~ProgressLine() {
    finish();
}

void ProgressLine::update(int done, const QString& name) {
    // The clock is not restarted, so nothing shows in the first second and after that each call
    // draws.
    if (!terminal_ || clock_.elapsed() < 1000) {
        return;
    }
    shown_ = true;
    // The text returns to the line start and erases what is left of a longer name. The name is
    // filled in last, so percent signs in it stay.
    const QByteArray text = QStringLiteral("\r[%1/%2] %3\x1b[K").arg(done).arg(total_).arg(name).toUtf8();
    const std::lock_guard lock(output_mutex());
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    std::fflush(stderr);
}

// Clears the line so that later output does not join it. A repeated call does nothing, which lets
// the destructor call it too.
void ProgressLine::finish() {
    if (shown_) {
        const std::lock_guard lock(output_mutex());
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        shown_ = false;
    }
}

} // namespace ordivane::cli
