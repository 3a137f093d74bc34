// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The command line of ordivane-cli as a plain record, and the parser that fills it. The parser
// only reads the arguments: whether a folder exists is checked by the command that needs it.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <variant>

namespace ordivane::cli {

enum class Command { organize, watch, history, undo, stats, rules_list, rules_test };

struct CliOptions {
    Command command = Command::organize;
    // Whether a command word was given: --help before it asks for the general text.
    bool command_given = false;
    bool help = false;
    bool version = false;
    // Absent: the per-user configuration folder, which the window started from the menu uses.
    std::optional<QString> workdir;

    // organize, watch: the first FOLDER; rules test: FILE.
    QString target;
    // organize, watch: every FOLDER, in the order given.
    QStringList targets;
    std::optional<QString> output;
    bool dry_run = false;
    bool json = false;
    std::optional<int> max_size_mb;
    bool no_duplicates = false;
    bool ai = false;
    // Parsed and checked here; their effect on a run comes from engine switches that are not
    // part of the run configuration yet.
    bool recursive = false;
    std::optional<QString> types;
    bool backup = false;
    std::optional<QString> backup_dir;
    bool no_rules = false;
    bool no_content = false;
    std::optional<double> quiet_seconds;

    // history
    int limit = 100;
    std::optional<QString> search;

    // undo: the operations, or a whole run
    QList<qint64> undo_ids;
    std::optional<qint64> undo_session;
    bool undo_last_run = false;
};

// A problem with the command line, in one line that names it.
struct UsageError {
    QString message;
};

using ParseResult = std::variant<CliOptions, UsageError>;

// `arguments` without the program name.
ParseResult parse_arguments(const QStringList& arguments);

// The help text of a command (the general one when `command` is absent).
QString help_text(std::optional<Command> command);

QString command_name(Command command);

// "ordivane-cli 1.0.2"
QString version_text();

// The folder, output and backup paths made absolute against `start` (the folder the command was
// started in), so that they mean what the user typed after the change to the working directory.
void resolve_paths(CliOptions& options, const QString& start);

} // namespace ordivane::cli
