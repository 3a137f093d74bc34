// SPDX-License-Identifier: LicenseRef-Proprietary
#include "cli/cli_options.h"

#include "app/version.h"

#include <QDir>
#include <QHash>

#include <cmath>

namespace ordivane::cli {

namespace {

// Turns the argument list into either a filled option record or the one usage error that stopped
// the reading, and holds the help and version texts. Reading goes left to right in two stages:
// options before the command word, then the words and options after it, with a single index shared
// by the helpers that consume arguments. The command word is settled first because it decides
// which options are accepted and what a plain word means. The first error, or the first help or
// version request, ends the parse at once. Paths stay as typed until resolve_paths runs.
bool is_help(const QString& arg) {
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

// Case matters: -V asks for the version, while -v ends up as an unknown option.
bool is_version(const QString& arg) {
    return arg == QLatin1String("--version") || arg == QLatin1String("-V");
}

QString general_help() {
    return QStringLiteral(
        "Usage: ordivane-cli [--workdir DIR] COMMAND [OPTIONS]\n"
        "\n"
        "Organizes files with the same engine, database, rules file and settings file as the window.\n"
        "\n"
        "Commands:\n"
        "  organize [FOLDER...]  organize every file of each FOLDER once\n"
        "  watch [FOLDER...]     organize files as they arrive, until SIGINT or SIGTERM\n"
        "  history               list recorded operations\n"
        "  undo ID...            take operations back (also --session ID, --last-run)\n"
        "  stats                 totals per category\n"
        "  rules list            the rules in the order they are tried\n"
        "  rules test FILE       where FILE would go now, and why\n"
        "\n"
        "Run 'ordivane-cli COMMAND --help' for the options of a command.\n"
        "\n"
        "  --workdir DIR   where the rules file (organization_rules.json) and the settings file\n"
        "                  (config.json) live; default @user-config, the per-user configuration\n"
        "                  folder the window uses (~/.config/Ordivane)\n"
        "  -h, --help      this text (after a command: that command's options)\n"
        "  -V, --version   the version\n"
        "\n"
        "Paths on the command line are relative to the folder the command is started in.\n"
        "\n"
        "Exit status: 0 when every file was organized or left alone on purpose, 1 when a file\n"
        "failed, an undo was refused or a folder, file, store or rules file could not be used,\n"
        "2 on a usage error.\n");
}

// Shared by the organize and watch help, which put it between their own description and the option
// list.
QString without_folders_help() {
    return QStringLiteral("Without FOLDER: the watch folders of config.json that are switched on, as the\n"
                          "window runs them. A FOLDER that is one of them takes its output folder and its\n"
                          "subfolders switch; only the folders named are taken.\n");
}

// The ranges written here repeat the checks in Parser::option, and the names repeat is_run_option,
// so a change to one needs the same change in the others.
QString run_options_help() {
    return QStringLiteral("  --output DIR        output folder (default: output_folder of config.json, else\n"
                          "                      FOLDER/Organized); not FOLDER itself nor a folder holding it\n"
                          "  --dry-run           print the plan and change nothing at all\n"
                          "  --json              JSON Lines: one object per file, then a summary object\n"
                          "  --recursive         take files in subfolders too\n"
                          "  --types LIST        only files matching these suffixes or patterns (\".pdf, *.jpg\")\n"
                          "  --backup [DIR]      copy each file to a backup folder before moving it\n"
                          "  --max-size MB       leave files larger than MB megabytes in place (1 to 10000)\n"
                          "  --quiet-seconds S   wait until a file has not changed for S seconds (0.5 to 60)\n"
                          "  --no-duplicates     do not check for repeats\n"
                          "  --no-rules          consult no custom rule (also when the rules file cannot be loaded)\n"
                          "  --no-content        never analyse file content\n"
                          "  --ai                use the content suggestion and name keywords\n"
                          "  -h, --help          this text\n");
}

// Expects the bare name, with "=value" already cut off. A new run option needs its name here and a
// branch in Parser::option; if it takes a value, it also belongs in takes_value there and in the
// skip list of later_positional.
bool is_run_option(const QString& name) {
    static const QStringList names{
        QStringLiteral("--output"),    QStringLiteral("--dry-run"),       QStringLiteral("--json"),
        QStringLiteral("--recursive"), QStringLiteral("--types"),         QStringLiteral("--backup"),
        QStringLiteral("--max-size"),  QStringLiteral("--quiet-seconds"), QStringLiteral("--no-duplicates"),
        QStringLiteral("--no-rules"),  QStringLiteral("--no-content"),    QStringLiteral("--ai")};
    return names.contains(name);
}

// Reads one argument list once: index_ is not rewound and options_ keeps what was read, so a
// second parse needs a new Parser.
class Parser {
public:
    explicit Parser(const QStringList& arguments) : args_(arguments) {}

    // Handles what stands before the command word, picks the command and leaves the rest to
    // parse_command. A result with help or version set may be incomplete, as in "undo --help",
    // which carries no operation id, so a caller has to look at those two flags before it uses the
    // other fields.
    ParseResult parse() {
        // Global options come before the command.
        while (index_ < args_.size() && args_.at(index_).startsWith(QLatin1Char('-'))) {
            const QString arg = args_.at(index_++);
            // Returning here leaves command_given false, which tells this request apart from one
            // made after a command word.
            if (is_help(arg)) {
                options_.help = true;
                return options_;
            }
            if (is_version(arg)) {
                options_.version = true;
                return options_;
            }
            // The "=" is part of the second test so that a longer name such as --workdirs is not
            // taken for --workdir.
            if (arg == QLatin1String("--workdir") || arg.startsWith(QLatin1String("--workdir="))) {
                const std::optional<QString> dir = value_of(arg, QStringLiteral("--workdir"));
                if (!dir) {
                    return error_;
                }
                options_.workdir = *dir;
                continue;
            }
            return UsageError{QStringLiteral("unknown option %1").arg(arg)};
        }
        if (index_ >= args_.size()) {
            return UsageError{QStringLiteral("missing command (organize, watch, history, undo, stats, rules)")};
        }
        // Reading the word moves index_ past it, so parse_command starts at the command's own
        // arguments.
        const QString word = args_.at(index_++);
        options_.command_given = true;
        if (word == QLatin1String("organize")) {
            options_.command = Command::organize;
        } else if (word == QLatin1String("watch")) {
            options_.command = Command::watch;
        } else if (word == QLatin1String("history")) {
            options_.command = Command::history;
        } else if (word == QLatin1String("undo")) {
            options_.command = Command::undo;
        } else if (word == QLatin1String("stats")) {
            options_.command = Command::stats;
        } else if (word == QLatin1String("rules")) {
            // "rules --help" has no subcommand yet. It is filed under rules_list because the help
            // text of that command describes both list and test.
            if (index_ < args_.size() && (is_help(args_.at(index_)) || is_version(args_.at(index_)))) {
                options_.command = Command::rules_list;
                (is_help(args_.at(index_)) ? options_.help : options_.version) = true;
                return options_;
            }
            // A missing subcommand and an empty argument both give an empty string here, and so
            // the same message below.
            const QString sub = index_ < args_.size() ? args_.at(index_++) : QString();
            if (sub == QLatin1String("list")) {
                options_.command = Command::rules_list;
            } else if (sub == QLatin1String("test")) {
                options_.command = Command::rules_test;
            } else if (sub.isEmpty()) {
                return UsageError{QStringLiteral("rules: missing subcommand (list or test)")};
            } else {
                return UsageError{QStringLiteral("rules: unknown subcommand %1").arg(sub)};
            }
        } else {
            return UsageError{QStringLiteral("unknown command %1").arg(word)};
        }
        return parse_command();
    }

private:
    // The value of "--name=value" or of "--name value".
    std::optional<QString> value_of(const QString& arg, const QString& name) {
        // The length check comes first because at() needs an index inside the string. An empty
        // text after "=" counts as a value, so a caller that needs more must test for it.
        if (arg.size() > name.size() && arg.at(name.size()) == QLatin1Char('=')) {
            return arg.mid(name.size() + 1);
        }
        if (index_ >= args_.size()) {
            error_ = UsageError{QStringLiteral("%1 needs a value").arg(name)};
            return std::nullopt;
        }
        // The next argument is taken whatever it looks like: "--output --help" sets the output
        // folder to "--help" and shows no help.
        return args_.at(index_++);
    }

    // Gate for option(), whose branches set fields without asking which command is running.
    // Without it "stats --limit 5" would be accepted and silently ignored.
    bool allowed(const QString& name) const {
        switch (options_.command) {
        case Command::organize:
        case Command::watch:
            return is_run_option(name);
        case Command::history:
            return name == QLatin1String("--limit") || name == QLatin1String("--search") ||
                   name == QLatin1String("--json");
        case Command::undo:
            return name == QLatin1String("--json") || name == QLatin1String("--session") ||
                   name == QLatin1String("--last-run");
        case Command::stats:
        case Command::rules_list:
            return name == QLatin1String("--json");
        case Command::rules_test:
            return name == QLatin1String("--json") || name == QLatin1String("--output") ||
                   name == QLatin1String("--max-size") || name == QLatin1String("--no-duplicates") ||
                   name == QLatin1String("--ai");
        }
        return false;
    }

    // Handles one option, already taken from the list, together with its value if it has one. An
    // empty result means success. Giving an option with a required value twice keeps the later
    // value.
    std::optional<UsageError> option(const QString& arg) {
        // Only the first "=" separates name and value, so "--output=/a=b" means the folder "/a=b".
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        const QString name = equals > 0 ? arg.left(equals) : arg;
        const QString where = command_name(options_.command);
        if (!allowed(name)) {
            return UsageError{QStringLiteral("%1: unknown option %2").arg(where, name)};
        }
        // From here on, the branches of these options may dereference value, because a missing one
        // has already returned an error. An option with a required value that is left out of this
        // list would reach its branch with value empty.
        const bool takes_value = name == QLatin1String("--output") || name == QLatin1String("--types") ||
                                 name == QLatin1String("--max-size") || name == QLatin1String("--quiet-seconds") ||
                                 name == QLatin1String("--limit") || name == QLatin1String("--search") ||
                                 name == QLatin1String("--session");
        // A switch refuses "--json=1" rather than ignoring the text. --backup is exempt because
        // its value is optional, and it reads that value in its own branch.
        if (!takes_value && name != QLatin1String("--backup") && equals > 0) {
            return UsageError{QStringLiteral("%1: %2 takes no value").arg(where, name)};
        }
        std::optional<QString> value;
        if (takes_value) {
            value = value_of(arg, name);
            if (!value) {
                // value_of leaves a message without the command, which is added here: "organize:
                // --output needs a value".
                return UsageError{QStringLiteral("%1: %2").arg(where, error_.message)};
            }
        }
        // Set by the number conversions below, which report false for text that is no number and
        // for one too large for the type.
        bool ok = false;
        if (name == QLatin1String("--output")) {
            if (value->isEmpty()) {
                return UsageError{QStringLiteral("%1: --output needs a folder").arg(where)};
            }
            options_.output = *value;
        } else if (name == QLatin1String("--dry-run")) {
            options_.dry_run = true;
        } else if (name == QLatin1String("--json")) {
            options_.json = true;
        } else if (name == QLatin1String("--recursive")) {
            options_.recursive = true;
        } else if (name == QLatin1String("--types")) {
            // Blanks alone count as no list, but a list that passes is stored untrimmed.
            if (value->trimmed().isEmpty()) {
                return UsageError{QStringLiteral("%1: --types needs a list such as \".pdf, *.jpg\"").arg(where)};
            }
            options_.types = *value;
        } else if (name == QLatin1String("--backup")) {
            // The switch and the folder are separate fields, because --backup may come without a
            // folder. "organize --backup /b /in" backs up to /b, since /in is still left to be the
            // folder. "organize --backup /in" leaves /in to be organized. "organize /in --backup
            // /b" takes /b, because a folder is already known.
            options_.backup = true;
            if (equals > 0) {
                if (arg.mid(equals + 1).isEmpty()) {
                    return UsageError{QStringLiteral("%1: --backup= needs a folder").arg(where)};
                }
                options_.backup_dir = arg.mid(equals + 1);
            } else if (index_ < args_.size() && !args_.at(index_).startsWith(QLatin1Char('-')) &&
                       (!options_.target.isEmpty() || later_positional())) {
                // A following word is the backup folder only when FOLDER is given besides it.
                options_.backup_dir = args_.at(index_++);
            }
        } else if (name == QLatin1String("--max-size")) {
            // Whole numbers only: "1.5" fails the conversion, and 0 and 10001 fail the range.
            const int mb = value->toInt(&ok);
            if (!ok || mb < 1 || mb > 10000) {
                return UsageError{
                    QStringLiteral("%1: --max-size must be a whole number from 1 to 10000, not %2").arg(where, *value)};
            }
            options_.max_size_mb = mb;
        } else if (name == QLatin1String("--quiet-seconds")) {
            const double seconds = value->toDouble(&ok);
            // The conversion accepts "nan", and a NaN compares false with both bounds, so without
            // the isfinite test it would pass as a valid wait.
            if (!ok || !std::isfinite(seconds) || seconds < 0.5 || seconds > 60.0) {
                return UsageError{
                    QStringLiteral("%1: --quiet-seconds must be from 0.5 to 60, not %2").arg(where, *value)};
            }
            options_.quiet_seconds = seconds;
        } else if (name == QLatin1String("--no-duplicates")) {
            options_.no_duplicates = true;
        } else if (name == QLatin1String("--no-rules")) {
            options_.no_rules = true;
        } else if (name == QLatin1String("--no-content")) {
            options_.no_content = true;
        } else if (name == QLatin1String("--ai")) {
            options_.ai = true;
        } else if (name == QLatin1String("--limit")) {
            // There is no upper bound besides the range of int.
            const int limit = value->toInt(&ok);
            if (!ok || limit < 1) {
                return UsageError{
                    QStringLiteral("%1: --limit must be a whole number of at least 1, not %2").arg(where, *value)};
            }
            options_.limit = limit;
        } else if (name == QLatin1String("--search")) {
            options_.search = *value;
        } else if (name == QLatin1String("--session")) {
            const qint64 session = value->toLongLong(&ok);
            if (!ok || session < 1) {
                // The command name can be written out because allowed() lets --session through for
                // undo alone.
                return UsageError{QStringLiteral("undo: --session needs a session id, not %1").arg(*value)};
            }
            options_.undo_session = session;
        } else if (name == QLatin1String("--last-run")) {
            options_.undo_last_run = true;
        }
        return std::nullopt;
    }

    // Whether a plain word (not an option or an option's value) follows the next argument.
    bool later_positional() const {
        // The argument at index_ is the candidate for the backup folder, so the search for another
        // word starts one place after it.
        for (qsizetype i = index_ + 1; i < args_.size(); ++i) {
            const QString& arg = args_.at(i);
            if (!arg.startsWith(QLatin1Char('-'))) {
                return true;
            }
            // The value of such an option is no plain word and has to be stepped over. In
            // "--backup /in --types .pdf" the text .pdf would otherwise count as a folder, and /in
            // would become the backup folder with nothing left to organize. With "--types=.pdf"
            // the value is in the same argument and nothing is skipped. Options of other commands
            // are not listed because --backup is accepted by organize and watch alone.
            if (!arg.contains(QLatin1Char('=')) &&
                (arg == QLatin1String("--output") || arg == QLatin1String("--types") ||
                 arg == QLatin1String("--max-size") || arg == QLatin1String("--quiet-seconds"))) {
                ++i;
            }
        }
        return false;
    }

    // Gives a plain word its meaning for the command: a folder, the file to test or an operation
    // id. Commands that take none fall through to the error at the end, so "stats foo" answers
    // "stats: unexpected argument foo".
    std::optional<UsageError> positional(const QString& arg) {
        const QString where = command_name(options_.command);
        switch (options_.command) {
        case Command::organize:
        case Command::watch:
            // target keeps the first folder while targets collects them in order, so the first one
            // stands in both. option() relies on target to know whether a folder has been given.
            if (options_.target.isEmpty()) {
                options_.target = arg;
            }
            options_.targets.append(arg);
            return std::nullopt;
        case Command::rules_test:
            // One file only. An empty argument leaves target empty, so "rules test \"\"" ends in
            // the missing file error of parse_command.
            if (!options_.target.isEmpty()) {
                return UsageError{QStringLiteral("%1: unexpected argument %2").arg(where, arg)};
            }
            options_.target = arg;
            return std::nullopt;
        case Command::undo: {
            bool ok = false;
            const qint64 id = arg.toLongLong(&ok);
            // Ids start at 1. A negative number such as -5 normally doesn't get this far, since
            // its dash makes it an unknown option; after "--" it is refused here.
            if (!ok || id < 1) {
                return UsageError{QStringLiteral("undo: %1 is not an operation id").arg(arg)};
            }
            options_.undo_ids.append(id);
            return std::nullopt;
        }
        case Command::history:
        case Command::stats:
        case Command::rules_list:
            break;
        }
        return UsageError{QStringLiteral("%1: unexpected argument %2").arg(where, arg)};
    }

    // Reads options and plain words in whatever order they come, then makes the checks that need
    // the whole line.
    ParseResult parse_command() {
        bool only_positional = false;
        while (index_ < args_.size()) {
            const QString arg = args_.at(index_++);
            // After "--" a leading dash has no meaning, so "organize -- -in" names a folder called
            // -in. The marker itself is dropped, but a second one counts as a plain word.
            if (!only_positional && arg == QLatin1String("--")) {
                only_positional = true;
                continue;
            }
            // Help is answered before the checks after the loop, so "rules test --help" works
            // without a file.
            if (!only_positional && is_help(arg)) {
                options_.help = true;
                return options_;
            }
            if (!only_positional && is_version(arg)) {
                options_.version = true;
                return options_;
            }
            // A lone "-" is too short to be an option and goes to positional().
            if (!only_positional && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
                if (const auto problem = option(arg)) {
                    return *problem;
                }
                continue;
            }
            if (const auto problem = positional(arg)) {
                return *problem;
            }
        }
        const QString where = command_name(options_.command);
        // organize and watch without a folder take the watch folders of the settings file; whether
        // it names any is known once it is read.
        if (options_.command == Command::rules_test && options_.target.isEmpty()) {
            return UsageError{QStringLiteral("rules test: missing file")};
        }
        if (options_.command == Command::undo) {
            // Counts the kinds of request, not the operations: "undo 3 7" is one way with two ids,
            // while "undo 3 --last-run" is two ways and is refused.
            const int ways = (options_.undo_ids.isEmpty() ? 0 : 1) + (options_.undo_session ? 1 : 0) +
                             (options_.undo_last_run ? 1 : 0);
            if (ways == 0) {
                return UsageError{QStringLiteral("undo: missing operation id (or --session ID, --last-run)")};
            }
            if (ways > 1) {
                return UsageError{
                    QStringLiteral("undo: give operation ids, --session ID or --last-run, only one of them")};
            }
        }
        return options_;
    }

    // A reference, not a copy: the list has to outlive the parser, so a temporary must not be
    // stored through the constructor.
    const QStringList& args_;
    // Position of the next unread argument. Code that reads one moves it on, and has to compare it
    // with the size first.
    qsizetype index_ = 0;
    CliOptions options_;
    // Written by value_of just before it returns nothing, and meaningful only then.
    UsageError error_;
};

} // namespace

// Used as the prefix of error messages, so the two rules commands give both of their words.
QString command_name(Command command) {
    switch (command) {
    case Command::organize:
        return QStringLiteral("organize");
    case Command::watch:
        return QStringLiteral("watch");
    case Command::history:
        return QStringLiteral("history");
    case Command::undo:
        return QStringLiteral("undo");
    case Command::stats:
        return QStringLiteral("stats");
    case Command::rules_list:
        return QStringLiteral("rules list");
    // The last case leaves the switch so that the function ends in a return on every path.
    case Command::rules_test:
        break;
    }
    return QStringLiteral("rules test");
}

QString version_text() {
    return QStringLiteral("ordivane-cli %1").arg(QString::fromLatin1(version::APP_VERSION));
}

// Works on the text alone: with start /home/u, "../in/./a" becomes /home/in/a, and symbolic links
// are not followed. An absolute path is only tidied. workdir is not touched here. start should
// itself be absolute, or the result depends on the current directory at the time of the call.
void resolve_paths(CliOptions& options, const QString& start) {
    const QDir base(start);
    const auto resolve = [&](QString& path) {
        // An empty path means "not given". Resolving it would yield start itself and turn a
        // missing folder into a real one.
        if (!path.isEmpty()) {
            path = QDir::cleanPath(base.absoluteFilePath(path));
        }
    };
    resolve(options.target);
    for (QString& target : options.targets) {
        resolve(target);
    }
    if (options.output) {
        resolve(*options.output);
    }
    if (options.backup_dir) {
        resolve(*options.backup_dir);
    }
}

// The parser lives only within this expression, so its reference to the arguments stays valid, and
// the result holds its own copy of the options.
ParseResult parse_arguments(const QStringList& arguments) {
    return Parser(arguments).parse();
}

// Callers pass no command when help was asked for before a command word, which command_given tells
// them.
QString help_text(std::optional<Command> command) {
    if (!command) {
        return general_help();
    }
    switch (*command) {
    case Command::organize:
        return QStringLiteral("Usage: ordivane-cli organize [FOLDER...] [OPTIONS]\n\n"
                              "Organizes every file at the top of each FOLDER once, one after another, folder\n"
                              "after folder. Repeats go to FOLDER/Duplicates of the folder they are in.\n") +
               without_folders_help() + QStringLiteral("\nOptions:\n") + run_options_help();
    case Command::watch:
        return QStringLiteral("Usage: ordivane-cli watch [FOLDER...] [OPTIONS]\n\n"
                              "Organizes each file that arrives in any FOLDER, until SIGINT or SIGTERM; the file\n"
                              "in hand is finished first. A folder on a network share is listed again every\n"
                              "scan interval (scan_interval_sec of config.json).\n") +
               without_folders_help() + QStringLiteral("\nOptions:\n") + run_options_help();
    case Command::history:
        return QStringLiteral("Usage: ordivane-cli history [--limit N] [--search TEXT] [--json]\n\n"
                              "Lists recorded operations, newest first.\n\n"
                              "  --limit N       at most N operations (default 100)\n"
                              "  --search TEXT   only operations whose file name contains TEXT\n"
                              "  --json          JSON Lines, one object per operation keyed by column name\n"
                              "  -h, --help      this text\n");
    case Command::undo:
        return QStringLiteral("Usage: ordivane-cli undo ID... [--json]\n"
                              "       ordivane-cli undo --session ID [--json]\n"
                              "       ordivane-cli undo --last-run [--json]\n\n"
                              "Takes back what the given operations did: a moved or renamed file goes back to\n"
                              "where it came from, a copy is removed (only while unchanged), a file in the trash\n"
                              "comes out of it. Nothing is overwritten: an undo whose original place is taken is\n"
                              "refused.\n\n"
                              "  --session ID   every operation of that run, newest first\n"
                              "  --last-run     every operation of the latest run, newest first\n"
                              "  --json         one JSON object per operation\n"
                              "  -h, --help     this text\n");
    case Command::stats:
        return QStringLiteral("Usage: ordivane-cli stats [--json]\n\n"
                              "Totals per category over all recorded days.\n\n"
                              "  --json       JSON Lines, one object per category, then a summary object\n"
                              "  -h, --help   this text\n");
    // Also shown for "rules --help", hence both subcommands appear in it.
    case Command::rules_list:
        return QStringLiteral("Usage: ordivane-cli rules list [--json]\n"
                              "       ordivane-cli rules test FILE [--json]\n\n"
                              "list: the rules of organization_rules.json in the order they are tried.\n"
                              "test: where FILE would go now and why (rule, content, classifier, ...);\n"
                              "      nothing is moved or recorded.\n\n"
                              "  --json       JSON output\n"
                              "  -h, --help   this text\n");
    case Command::rules_test:
        break;
    }
    return QStringLiteral("Usage: ordivane-cli rules test FILE [OPTIONS]\n\n"
                          "Where FILE would go now and why, with the same decision a run makes (its content\n"
                          "is read); nothing is moved, recorded or registered.\n\n"
                          "  --output DIR      output folder (default: output_folder of config.json, else\n"
                          "                    FILE's folder/Organized)\n"
                          "  --max-size MB     size limit (1 to 10000)\n"
                          "  --no-duplicates   do not check for repeats\n"
                          "  --ai              use the content suggestion and name keywords\n"
                          "  --json            one JSON object\n"
                          "  -h, --help        this text\n");
}

} // namespace ordivane::cli
