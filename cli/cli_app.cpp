// SPDX-License-Identifier: LicenseRef-Proprietary
#include "cli/cli_app.h"

#include "app/core/common/app_paths.h"
#include "app/core/common/human_size.h"
#include "app/core/common/logger.h"
#include "app/core/common/workdir.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/organizer/batch_screening.h"
#include "app/core/organizer/batch_selection.h"
#include "app/core/organizer/organizer.h"
#include "app/core/organizer/planner.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/core/watcher/watcher.h"
#include "cli/cli_defaults.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/cli_undo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>
#include <optional>

namespace ordivane::cli {

namespace {

const QString SETTINGS_FILE = QStringLiteral("config.json");

std::atomic<bool> stop_requested{false};

extern "C" void request_stop(int) {
    stop_requested.store(true);
}

QString database_path() {
    return QDir(get_app_data_dir()).filePath(QStringLiteral("file_organizer.db"));
}

// Errors of the engine reach the user on standard error; the log file gets everything, but only
// for commands that change something (a dry run writes no file at all).
void setup_logging(bool writes) {
    auto errors = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    errors->set_level(spdlog::level::err);
    add_log_sink(errors);
    if (!writes) {
        return;
    }
    try {
        const QString folder = get_log_dir();
        if (QDir().mkpath(folder)) {
            auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(
                QDir(folder).filePath(log_file_name()).toStdString());
            // The window's "Enable detailed logging": DEBUG lines only when it is on.
            file->set_level(read_cli_defaults(SETTINGS_FILE).detailed_logging ? spdlog::level::debug
                                                                              : spdlog::level::info);
            add_log_sink(file);
        }
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: cannot write the log file: %1").arg(QString::fromUtf8(error.what())));
    }
}

// The store for a command that only reads: absent when there is none yet, so nothing is created.
std::unique_ptr<Database> store_for_reading() {
    const QString path = database_path();
    if (!QFileInfo::exists(path)) {
        return nullptr;
    }
    return Database::open_read_only(path);
}

// The store for a command that reports what it holds, checked page by page: a damaged store
// must not answer "nothing recorded". Absent with `problem` set when it cannot be used.
std::unique_ptr<Database> store_to_report(QString& problem) {
    try {
        std::unique_ptr<Database> database = store_for_reading();
        if (database) {
            problem = database->check_readable();
        }
        return problem.isEmpty() ? std::move(database) : nullptr;
    } catch (const std::exception& error) {
        problem = QString::fromUtf8(error.what());
        return nullptr;
    }
}

// Why the rules of `rules` must not be used for this command, or nothing: the file exists but
// could not be loaded, and rules are on. Using no rules instead would file everything by
// extension as if the user had none.
std::optional<QString> rules_refusal(const AppConfig& config, const RulesEngine& rules) {
    return config.rules_engine ? rules.load_failure() : std::nullopt;
}

// The saved settings with the command line's options laid over them; the folders are the
// command's own, with the window's defaults for output and duplicates.
AppConfig run_config(const CliOptions& options, Settings settings, const QString& folder) {
    settings.watch_folder = folder;
    settings.output_folder = options.output.value_or(settings.output_folder);
    settings.enable_duplicates = settings.enable_duplicates && !options.no_duplicates;
    settings.ai_classification = settings.ai_classification || options.ai;
    settings.max_file_size_mb = options.max_size_mb.value_or(settings.max_file_size_mb);
    settings.quiet_seconds = options.quiet_seconds.value_or(settings.quiet_seconds);
    settings.file_type_filter = options.types.value_or(settings.file_type_filter);
    settings.recursive = settings.recursive || options.recursive;
    settings.backup_before_move = settings.backup_before_move || options.backup;
    settings.backup_folder = options.backup_dir.value_or(settings.backup_folder);
    settings.rules_engine = settings.rules_engine && !options.no_rules;
    settings.content_analysis = settings.content_analysis && !options.no_content;
    return ordivane::run_config(settings);
}

QString shown_name(const AppConfig& config, const QString& source) {
    const QString relative = QDir(config.watch_folder).relativeFilePath(source);
    return relative.startsWith(QLatin1String("..")) ? source : relative;
}

FileReport report_of(const FilePlan& plan, const AppConfig& config) {
    FileReport report;
    report.source = plan.source;
    report.shown_name = shown_name(config, plan.source);
    report.destination = plan.destination;
    report.category = plan.category;
    report.reason = plan.reason;
    report.rule = plan.rule_name;
    report.reason_text = plan_reason_text(plan);
    report.duplicate_of = plan.duplicate_of;
    report.message = plan.message;
    report.size_bytes = plan.size_bytes;
    report.dry_run = true;
    return report;
}

FileReport report_of(const QString& source, const OrganizeResult& result, const OrganizeDetails& details,
                     const AppConfig& config) {
    FilePlan as_plan;
    as_plan.source = source;
    as_plan.reason = details.reason;
    as_plan.category = result.category;
    as_plan.destination = details.destination;
    as_plan.rule_name = details.rule_name;
    as_plan.classifier_step = details.classifier_step;
    as_plan.duplicate_of = details.duplicate_of;
    as_plan.message = result.message;
    as_plan.size_bytes = result.file_size;
    FileReport report = report_of(as_plan, config);
    report.backup = details.backup;
    report.dry_run = false;
    return report;
}

void print_report(const FileReport& report, bool json) {
    if (json) {
        print_json(file_json(report));
    } else {
        print_line(file_line(report));
    }
}

void print_summary(const Summary& summary, const CliOptions& options) {
    if (options.json) {
        print_json(summary.json());
        return;
    }
    print_line(summary.line());
    if (options.dry_run) {
        print_line(QStringLiteral("Dry run: nothing was changed."));
    }
}

// Everything one organize or watch run works with.
struct Run {
    std::optional<AppConfig> config;
    std::unique_ptr<Database> database;
    std::unique_ptr<ContentAnalyzer> analyzer;
    std::unique_ptr<RulesEngine> rules;
    std::unique_ptr<VovaDiverizuz> organizer; // real runs
    std::unique_ptr<Planner> planner;         // dry runs
    std::optional<qint64> session_id;
    Summary summary;
    std::mutex mutex;

    // Plans or organizes one file and prints what came of it.
    void take(const QString& path, bool json) {
        const std::lock_guard lock(mutex);
        FileReport report;
        if (planner) {
            report = report_of(planner->plan_file(path), *config);
        } else {
            OrganizeDetails details;
            const OrganizeResult result = organizer->organize_file(path, &details);
            report = report_of(path, result, details, *config);
        }
        summary.add(report.reason);
        print_report(report, json);
    }

    // Reports a file the batch's screening left where it is.
    void leave(const SkippedFile& skipped, const CliOptions& options) {
        const std::lock_guard lock(mutex);
        FilePlan plan;
        plan.source = skipped.path;
        plan.reason = decision_reason_of(skipped.reason);
        plan.message = skip_reason_text(skipped.reason, config->quiet_seconds);
        plan.size_bytes = QFileInfo(skipped.path).size();
        FileReport report = report_of(plan, *config);
        report.dry_run = options.dry_run;
        summary.add(report.reason);
        print_report(report, options.json);
    }
};

// Builds the run, or prints why it cannot and answers the exit status.
std::optional<int> prepare(const CliOptions& options, Run& run, const QString& mode) {
    const QFileInfo folder(options.target);
    if (!folder.isDir()) {
        print_error(QStringLiteral("ordivane-cli: %1: folder not found: %2")
                        .arg(command_name(options.command), options.target));
        return EXIT_FAILED;
    }
    std::optional<QString> problem;
    const Settings defaults = read_cli_defaults(SETTINGS_FILE, &problem);
    if (problem) {
        print_error(QStringLiteral("ordivane-cli: settings ignored: %1").arg(*problem));
    }
    // Auto-organize switched off in the window holds for a watch too: files are reported, not moved.
    const bool plan_only = options.dry_run || (options.command == Command::watch && !defaults.auto_organize);
    if (plan_only && !options.dry_run) {
        print_error(QStringLiteral("ordivane-cli: auto_organize is off in %1: new files are reported, not moved")
                        .arg(SETTINGS_FILE));
    }
    try {
        run.config.emplace(run_config(options, defaults, folder.absoluteFilePath()));
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: %1").arg(QString::fromUtf8(error.what())));
        return EXIT_USAGE;
    }
    if (const std::optional<QString> problem = output_folder_problem(*run.config)) {
        // From --output it is a mistake on the command line; from config.json one in the settings.
        print_error(options.output
                        ? QStringLiteral("ordivane-cli: %1: --output: %2").arg(command_name(options.command), *problem)
                        : QStringLiteral("ordivane-cli: %1 (output_folder in %2)").arg(*problem, SETTINGS_FILE));
        return options.output ? EXIT_USAGE : EXIT_FAILED;
    }
    try {
        if (plan_only) {
            run.database = store_for_reading();
            run.rules = std::make_unique<RulesEngine>(QString::fromLatin1(RulesEngine::DEFAULT_RULES_FILE),
                                                      SystemClock::instance(), RulesEngine::FileAccess::read_only);
        } else {
            run.database = std::make_unique<Database>();
            // Moves that cannot be recorded would be moves nobody can undo: refuse them up front.
            if (const QString problem = run.database->check_writable(); !problem.isEmpty()) {
                print_error(QStringLiteral("ordivane-cli: %1").arg(problem));
                return EXIT_FAILED;
            }
            run.rules = std::make_unique<RulesEngine>();
        }
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: cannot open the database: %1").arg(QString::fromUtf8(error.what())));
        return EXIT_FAILED;
    }
    if (const std::optional<QString> refusal = rules_refusal(*run.config, *run.rules)) {
        print_error(QStringLiteral("ordivane-cli: %1").arg(*refusal));
        return EXIT_FAILED;
    }
    run.analyzer = std::make_unique<ContentAnalyzer>();
    if (plan_only) {
        run.planner = std::make_unique<Planner>(*run.config, run.database.get(), run.analyzer.get(), run.rules.get());
        return std::nullopt;
    }
    // As Start does in the window: the folders, the configuration snapshot and a session row.
    QDir().mkpath(run.config->organized_folder);
    QDir().mkpath(run.config->duplicate_folder);
    run.database->save_config(config_snapshot(*run.config), QStringLiteral("Session started"));
    const qint64 id = run.database->start_session(mode, run.config->watch_folder);
    if (id >= 0) {
        run.session_id = id;
    }
    run.organizer =
        std::make_unique<VovaDiverizuz>(*run.config, run.database.get(), run.analyzer.get(), run.rules.get());
    return std::nullopt;
}

void end_session(Run& run) {
    if (run.session_id && run.organizer) {
        run.database->end_session(*run.session_id, run.organizer->get_stats().processed);
    }
}

int organize(const CliOptions& options) {
    Run run;
    if (const std::optional<int> status = prepare(options, run, QStringLiteral("batch"))) {
        return *status;
    }
    QStringList files;
    BatchSelection selection;
    try {
        // The same screening as the window's batch: files still being written, downloaded or
        // changed within the quiet period stay where they are.
        const QStringList candidates = batch_candidates(*run.config);
        selection = screen_batch_files(candidates, *run.config);
        // Nobody is there to start the command again: a file that only just arrived is waited
        // for, one still being written after a few quiet periods is left.
        settle_recent_files(selection, candidates, *run.config,
                            std::chrono::milliseconds(static_cast<qint64>(run.config->quiet_seconds * 4000)) +
                                std::chrono::seconds(1));
        files = selection.files;
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: cannot list %1: %2")
                        .arg(run.config->watch_folder, QString::fromUtf8(error.what())));
        end_session(run);
        return EXIT_FAILED;
    }
    for (const SkippedFile& skipped : selection.skipped) {
        run.leave(skipped, options);
    }
    ProgressLine progress(static_cast<int>(files.size()));
    int done = 0;
    for (const QString& file : files) {
        run.take(file, options.json);
        progress.update(++done, shown_name(*run.config, file));
    }
    progress.finish();
    end_session(run);
    print_summary(run.summary, options);
    return run.summary.any_failed() ? EXIT_FAILED : EXIT_OK;
}

int watch(const CliOptions& options) {
    Run run;
    if (const std::optional<int> status = prepare(options, run, QStringLiteral("continuous"))) {
        return *status;
    }
    FolderMonitor monitor(
        run.config->watch_folder, [&run, &options](const QString& path) { run.take(path, options.json); },
        watch_timings_for(run.config->quiet_seconds));
    monitor.set_recursive(run.config->recursive,
                          {run.config->organized_folder, run.config->duplicate_folder, run.config->backup_folder},
                          run.config->include_hidden);
    stop_requested.store(false);
    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);
    try {
        monitor.start();
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: cannot watch %1: %2")
                        .arg(run.config->watch_folder, QString::fromUtf8(error.what())));
        end_session(run);
        return EXIT_FAILED;
    }
    if (!options.json) {
        print_line(QStringLiteral("Watching %1 (Ctrl+C to stop)").arg(run.config->watch_folder));
    }
    // The handler only sets the flag; the stop itself runs here, where waiting is allowed.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&monitor] {
        if (stop_requested.load()) {
            monitor.stop(); // finishes the file in hand
            QCoreApplication::quit();
        }
    });
    poll.start(50);
    QCoreApplication::exec();
    monitor.stop();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    end_session(run);
    print_summary(run.summary, options);
    return EXIT_OK;
}

int history(const CliOptions& options) {
    QString problem;
    const std::unique_ptr<Database> database = store_to_report(problem);
    if (!problem.isEmpty()) {
        print_error(QStringLiteral("ordivane-cli: %1").arg(problem));
        return EXIT_FAILED;
    }
    if (!database) {
        return EXIT_OK; // nothing recorded yet
    }
    const QList<OperationRow> rows = options.search ? database->search_operations(*options.search, options.limit)
                                                    : database->get_operation_history(options.limit);
    for (const OperationRow& row : rows) {
        if (options.json) {
            print_json(to_json(row));
            continue;
        }
        QString line =
            QStringLiteral("%1  %2  %3  %4").arg(row.id).arg(row.timestamp, row.operation_type, row.filename);
        if (row.success) {
            line += QStringLiteral(": %1 -> %2 (%3)").arg(row.original_path, row.destination_path, row.category);
        } else {
            line += QStringLiteral(": failed: %1").arg(row.error_message.value_or(QString()));
        }
        if (!row.can_undo && row.operation_type != QLatin1String("undo")) {
            line += QStringLiteral(" [undone]");
        }
        print_line(line);
    }
    return EXIT_OK;
}

int undo(const CliOptions& options) {
    if (!QFileInfo::exists(database_path())) {
        for (const qint64 id : options.undo_ids) {
            print_error(QStringLiteral("ordivane-cli: undo %1 refused: Operation %1 not found").arg(id));
        }
        return EXIT_FAILED;
    }
    std::unique_ptr<Database> database;
    try {
        database = std::make_unique<Database>();
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: cannot open the database: %1").arg(QString::fromUtf8(error.what())));
        return EXIT_FAILED;
    }
    bool refused = false;
    for (const qint64 id : options.undo_ids) {
        const UndoOutcome outcome = undo_operation(*database, id);
        refused = refused || !outcome.restored;
        if (options.json) {
            nlohmann::ordered_json object{{"id", id},
                                          {"restored", outcome.restored},
                                          {"filename", outcome.filename.toStdString()},
                                          {"from", outcome.from.toStdString()},
                                          {"to", outcome.to.toStdString()},
                                          {"message", outcome.message.toStdString()}};
            print_json(object);
        } else if (outcome.restored) {
            print_line(QStringLiteral("%1: %2 -> %3 (%4)").arg(id).arg(outcome.from, outcome.to, outcome.message));
        } else {
            print_error(QStringLiteral("ordivane-cli: undo %1 refused: %2").arg(id).arg(outcome.message));
        }
    }
    return refused ? EXIT_FAILED : EXIT_OK;
}

int stats(const CliOptions& options) {
    QString problem;
    const std::unique_ptr<Database> database = store_to_report(problem);
    if (!problem.isEmpty()) {
        print_error(QStringLiteral("ordivane-cli: %1").arg(problem));
        return EXIT_FAILED;
    }
    const QList<CategorySummaryRow> rows = database ? database->get_category_summary() : QList<CategorySummaryRow>{};
    qint64 files = 0;
    qint64 size = 0;
    qint64 duplicates = 0;
    for (const CategorySummaryRow& row : rows) {
        files += row.total_files;
        size += row.total_size;
        duplicates += row.total_duplicates;
        if (options.json) {
            print_json(to_json(row));
        } else {
            print_line(QStringLiteral("%1: %2 files, %3, %4 duplicates")
                           .arg(row.category)
                           .arg(row.total_files)
                           .arg(human_size(row.total_size))
                           .arg(row.total_duplicates));
        }
    }
    if (options.json) {
        print_json({{"summary", {{"total_files", files}, {"total_size", size}, {"total_duplicates", duplicates}}}});
    } else {
        print_line(
            QStringLiteral("Total: %1 files, %2, %3 duplicates").arg(files).arg(human_size(size)).arg(duplicates));
    }
    return EXIT_OK;
}

int rules_list(const CliOptions& options) {
    const RulesEngine rules(QString::fromLatin1(RulesEngine::DEFAULT_RULES_FILE), SystemClock::instance(),
                            RulesEngine::FileAccess::read_only);
    if (const std::optional<QString> failure = rules.load_failure()) {
        print_error(QStringLiteral("ordivane-cli: %1").arg(*failure));
        return EXIT_FAILED;
    }
    for (const Rule& rule : rules.rules()) {
        if (options.json) {
            print_json(rule.to_dict());
        } else {
            print_line(QStringLiteral("%1 [%2] %3: %4 → %5")
                           .arg(rule.enabled ? QStringLiteral("✅") : QStringLiteral("⏸️"),
                                QString::number(rule.priority), rule.name, rule.pattern, rule.target_folder));
        }
    }
    return EXIT_OK;
}

int rules_test(const CliOptions& options) {
    const QFileInfo file(options.target);
    if (!file.isFile()) {
        print_error(QStringLiteral("ordivane-cli: rules test: file not found: %1").arg(options.target));
        return EXIT_FAILED;
    }
    std::optional<QString> problem;
    const Settings defaults = read_cli_defaults(SETTINGS_FILE, &problem);
    if (problem) {
        print_error(QStringLiteral("ordivane-cli: settings ignored: %1").arg(*problem));
    }
    std::unique_ptr<Database> database;
    try {
        database = store_for_reading();
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: cannot open the database: %1").arg(QString::fromUtf8(error.what())));
        return EXIT_FAILED;
    }
    const AppConfig config = run_config(options, defaults, file.absolutePath());
    RulesEngine rules(QString::fromLatin1(RulesEngine::DEFAULT_RULES_FILE), SystemClock::instance(),
                      RulesEngine::FileAccess::read_only);
    if (const std::optional<QString> refusal = rules_refusal(config, rules)) {
        print_error(QStringLiteral("ordivane-cli: %1").arg(*refusal));
        return EXIT_FAILED;
    }
    ContentAnalyzer analyzer;
    Planner planner(config, database.get(), &analyzer, &rules);
    const FilePlan plan = planner.plan_file(file.absoluteFilePath());
    print_report(report_of(plan, config), options.json);
    return plan.reason == DecisionReason::error ? EXIT_FAILED : EXIT_OK;
}

bool writes_anything(const CliOptions& options) {
    return (options.command == Command::organize || options.command == Command::watch ||
            options.command == Command::undo) &&
           !options.dry_run;
}

} // namespace

int run_cli(const QStringList& arguments) {
    const ParseResult parsed = parse_arguments(arguments);
    if (const auto* problem = std::get_if<UsageError>(&parsed)) {
        print_error(QStringLiteral("ordivane-cli: %1 (try --help)").arg(problem->message));
        return EXIT_USAGE;
    }
    CliOptions options = std::get<CliOptions>(parsed);
    if (options.version) {
        print_line(version_text());
        return EXIT_OK;
    }
    if (options.help) {
        std::fputs(help_text(options.command_given ? std::optional<Command>(options.command) : std::nullopt)
                       .toUtf8()
                       .constData(),
                   stdout);
        return EXIT_OK;
    }
    // The folders the user typed mean what they meant where the command was started.
    resolve_paths(options, QDir::currentPath());
    // The same folder the window started from the menu works in unless --workdir names another
    // ("@user-config" too), entered before logging starts so that nothing but the command's own
    // output reaches stdout.
    const QString workdir = resolve_workdir(options.workdir.value_or(QString::fromLatin1(USER_CONFIG_WORKDIR)));
    if (!QDir().mkpath(workdir) || !QDir::setCurrent(workdir)) {
        print_error(QStringLiteral("ordivane-cli: cannot change to the working directory %1").arg(workdir));
        return options.workdir ? EXIT_USAGE : EXIT_FAILED;
    }
    setup_logging(writes_anything(options));
    switch (options.command) {
    case Command::organize:
        return organize(options);
    case Command::watch:
        return watch(options);
    case Command::history:
        return history(options);
    case Command::undo:
        return undo(options);
    case Command::stats:
        return stats(options);
    case Command::rules_list:
        return rules_list(options);
    case Command::rules_test:
        return rules_test(options);
    }
    return EXIT_USAGE;
}

} // namespace ordivane::cli
