// SPDX-License-Identifier: LicenseRef-Proprietary
#include "cli/cli_app.h"

#include "app/core/common/app_paths.h"
#include "app/core/common/human_size.h"
#include "app/core/common/logger.h"
#include "app/core/common/workdir.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/organizer/move_recovery.h"
#include "app/core/platform/stop_signals.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/core/run/run_preview.h"
#include "app/core/run/run_session.h"
#include "cli/cli_defaults.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/cli_undo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <spdlog/sinks/stdout_sinks.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>
#include <optional>

namespace ordivane::cli {

namespace {

// A relative name, so the file it means depends on the current directory; run_cli switches to the
// --workdir folder before anything here reads the settings.
const QString SETTINGS_FILE = QStringLiteral("config.json");

// Used to test for the store before opening it. Commands that write construct Database without a
// path, so this must stay the same file as that default, or undo would test for one store and open
// another.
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
            auto file = make_log_file_sink(QDir(folder).filePath(log_file_name()));
            // The window's "Enable detailed logging": DEBUG lines only when it is on.
            file->set_level(read_cli_defaults(SETTINGS_FILE).detailed_logging ? spdlog::level::debug
                                                                              : spdlog::level::info);
            add_log_sink(file);
        }
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: cannot write the log file: %1").arg(QString::fromUtf8(error.what())));
    }
}

// Set when a watch's folder went away: the watch then ends with a failure.
std::atomic<bool> folder_lost_flag{false};

// The store for a command that only reads: absent when there is none yet, so nothing is created.
// With `recover`, moves and undos a stopped process left open are resolved first, so that the
// history read matches the disk (a dry run changes nothing, so it reads the store as it is).
std::unique_ptr<Database> store_for_reading(bool recover) {
    const QString path = database_path();
    if (!QFileInfo::exists(path)) {
        return nullptr;
    }
    if (recover) {
        recover_store_at(path);
    }
    return Database::open_read_only(path);
}

// The store for a command that reports what it holds, checked page by page: a damaged store
// must not answer "nothing recorded". Absent with `problem` set when it cannot be used.
std::unique_ptr<Database> store_to_report(QString& problem) {
    try {
        std::unique_ptr<Database> database = store_for_reading(true);
        if (database) {
            problem = database->check_readable();
        }
        return problem.isEmpty() ? std::move(database) : nullptr;
    } catch (const std::exception& error) {
        problem = QString::fromUtf8(error.what());
        return nullptr;
    }
}

// The saved watch folder `folder` is, if it is one of them.
std::optional<WatchFolder> saved_watch_folder(const Settings& settings, const QString& folder) {
    for (const WatchFolder& entry : settings.watch_folders()) {
        if (!entry.path.isEmpty() &&
            QDir::cleanPath(QFileInfo(entry.path).absoluteFilePath()) == QDir::cleanPath(folder)) {
            return entry;
        }
    }
    return std::nullopt;
}

// The saved settings with the command line's options laid over them; the folders are the
// command's own, with the window's defaults for output and duplicates.
// A folder that is one of the saved watch folders keeps its output folder and its subfolders
// switch. Another takes, when it is the only one, the saved output folder (as before there was
// a list); among several, its own "Organized".
AppConfig run_config(const CliOptions& options, Settings settings, const QString& folder, bool several = false) {
    QString saved_output = several ? QString() : settings.output_folder;
    bool recursive = settings.recursive;
    if (const std::optional<WatchFolder> entry = saved_watch_folder(settings, folder)) {
        saved_output = entry->output_folder;
        recursive = entry->recursive;
    }
    settings.watch_folder = folder;
    settings.output_folder = options.output.value_or(saved_output);
    settings.enable_duplicates = settings.enable_duplicates && !options.no_duplicates;
    settings.ai_classification = settings.ai_classification || options.ai;
    settings.max_file_size_mb = options.max_size_mb.value_or(settings.max_file_size_mb);
    settings.quiet_seconds = options.quiet_seconds.value_or(settings.quiet_seconds);
    settings.file_type_filter = options.types.value_or(settings.file_type_filter);
    settings.recursive = recursive || options.recursive;
    settings.backup_before_move = settings.backup_before_move || options.backup;
    settings.backup_folder = options.backup_dir.value_or(settings.backup_folder);
    settings.rules_engine = settings.rules_engine && !options.no_rules;
    settings.content_analysis = settings.content_analysis && !options.no_content;
    return ordivane::run_config(settings);
}

// The file's path below the watch folder it lies in, or the whole path outside them all.
QString shown_name(const std::vector<AppConfig>& folders, const QString& source) {
    for (const AppConfig& config : folders) {
        const QString relative = QDir(config.watch_folder).relativeFilePath(source);
        if (!relative.startsWith(QLatin1String(".."))) {
            return relative;
        }
    }
    return source;
}

void print_outcome(const FileOutcome& outcome, const std::vector<AppConfig>& folders, bool json) {
    if (json) {
        print_json(file_json(outcome));
    } else {
        print_line(file_line(outcome, shown_name(folders, outcome.source)));
    }
}

void print_summary(const Summary& summary, const CliOptions& options) {
    // In JSON mode the summary is one more object and the plain-text dry-run sentence is left out,
    // so stdout holds nothing but JSON.
    if (options.json) {
        print_json(summary.json());
        return;
    }
    print_line(summary.line());
    if (options.dry_run) {
        print_line(QStringLiteral("Dry run: nothing was changed."));
    }
}

// Prints each file's outcome as it comes and counts it; the watch calls it on its own thread.
class PrintingObserver final : public RunObserver {
public:
    PrintingObserver(const CliOptions& options, const std::vector<AppConfig>& folders)
        : options_(options), folders_(folders) {}

    void file_done(const FileOutcome& outcome) override {
        const std::lock_guard lock(mutex_);
        summary_.add(outcome.reason);
        print_outcome(outcome, folders_, options_.json);
    }
    void batch_progress(int done, int) override {
        if (progress_ && done > 0 && done <= files_.size()) {
            progress_->update(done, shown_name(folders_, files_[done - 1]));
        }
    }
    void batch_finished(const BatchSummary&) override {
        if (progress_) {
            progress_->finish();
        }
    }
    // A watch whose last folder went away ends, as the window's run does: there is nothing it
    // could take any more. Called on the organizing thread; the event loop ends the watch.
    void folder_lost(const QString& folder, const QString& reason, bool others_go_on) override {
        folder_lost_flag.store(true);
        if (others_go_on) {
            print_error(QStringLiteral("ordivane-cli: Watch folder unavailable: %1 (%2). Watching the other folders.")
                            .arg(folder, reason));
            return;
        }
        print_error(
            QStringLiteral("ordivane-cli: Watch folder unavailable: %1 (%2). Monitoring stopped.").arg(folder, reason));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }

    // The batch's files, for the progress line's names.
    void set_files(const QStringList& files) {
        files_ = files;
        progress_.emplace(static_cast<int>(files.size()));
    }
    const Summary& summary() const { return summary_; }

private:
    const CliOptions& options_;
    const std::vector<AppConfig>& folders_;
    std::mutex mutex_;
    Summary summary_;
    QStringList files_;
    std::optional<ProgressLine> progress_;
};

// Everything one organize or watch run works with.
struct Run {
    std::optional<AppConfig> config; // the first folder's
    std::vector<AppConfig> folders;
    std::unique_ptr<Database> database;
    std::unique_ptr<ContentAnalyzer> analyzer;
    std::unique_ptr<RulesEngine> rules;
    std::unique_ptr<PrintingObserver> observer;
    std::unique_ptr<RunSession> session;
};

// Builds and prepares the run, or prints why it cannot and answers the exit status.
std::optional<int> prepare(const CliOptions& options, Run& run, RunMode mode) {
    std::optional<QString> problem;
    const Settings defaults = read_cli_defaults(SETTINGS_FILE, &problem);
    if (problem) {
        print_error(QStringLiteral("ordivane-cli: settings ignored: %1").arg(*problem));
    }
    // No folder named: the ones the window would run.
    QStringList targets = options.targets;
    if (targets.isEmpty()) {
        for (const WatchFolder& entry : defaults.watch_folders()) {
            if (entry.enabled && !entry.path.isEmpty()) {
                targets << QDir::cleanPath(QFileInfo(entry.path).absoluteFilePath());
            }
        }
    }
    if (targets.isEmpty()) {
        print_error(QStringLiteral("ordivane-cli: %1: missing folder: none given, and %2 names no watch folder "
                                   "that is switched on")
                        .arg(command_name(options.command), SETTINGS_FILE));
        return EXIT_USAGE;
    }
    for (const QString& target : targets) {
        if (!QFileInfo(target).isDir()) {
            print_error(
                QStringLiteral("ordivane-cli: %1: folder not found: %2").arg(command_name(options.command), target));
            return EXIT_FAILED;
        }
    }
    // Auto-organize switched off in the window holds for a watch too: files are reported, not moved.
    const bool plan_only = options.dry_run || (mode == RunMode::continuous && !defaults.auto_organize);
    if (plan_only && !options.dry_run) {
        print_error(QStringLiteral("ordivane-cli: auto_organize is off in %1: new files are reported, not moved")
                        .arg(SETTINGS_FILE));
    }
    try {
        for (const QString& target : targets) {
            run.folders.push_back(
                run_config(options, defaults, QFileInfo(target).absoluteFilePath(), targets.size() > 1));
        }
        run.config.emplace(run.folders.front());
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: %1").arg(QString::fromUtf8(error.what())));
        return EXIT_USAGE;
    }
    for (const AppConfig& config : run.folders) {
        if (const std::optional<QString> problem = output_folder_problem(config)) {
            // From --output it is a mistake on the command line; from config.json one in the settings.
            print_error(
                options.output
                    ? QStringLiteral("ordivane-cli: %1: --output: %2").arg(command_name(options.command), *problem)
                    : QStringLiteral("ordivane-cli: %1 (output_folder in %2)").arg(*problem, SETTINGS_FILE));
            return options.output ? EXIT_USAGE : EXIT_FAILED;
        }
    }
    try {
        if (plan_only) {
            run.database = store_for_reading(false);
            run.rules = std::make_unique<RulesEngine>(QString::fromLatin1(RulesEngine::DEFAULT_RULES_FILE),
                                                      SystemClock::instance(), RulesEngine::FileAccess::read_only);
        } else {
            run.database = std::make_unique<Database>(database_path());
            run.rules = std::make_unique<RulesEngine>();
        }
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: cannot open the database: %1").arg(QString::fromUtf8(error.what())));
        return EXIT_FAILED;
    }
    run.analyzer = std::make_unique<ContentAnalyzer>();
    run.observer = std::make_unique<PrintingObserver>(options, run.folders);
    RunOptions run_options;
    run_options.mode = mode;
    run_options.dry_run = plan_only;
    run_options.organize_existing = defaults.organize_existing;
    run.session = std::make_unique<RunSession>(
        run.folders, run_options, RunParts{run.database.get(), run.analyzer.get(), run.rules.get()}, *run.observer);
    if (const QString refusal = run.session->refusal(); !refusal.isEmpty()) {
        print_error(QStringLiteral("ordivane-cli: %1").arg(refusal));
        return EXIT_FAILED;
    }
    try {
        run.session->prepare();
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: %1").arg(QString::fromUtf8(error.what())));
        run.session->end();
        return EXIT_FAILED;
    }
    run.session->recover();
    return std::nullopt;
}

int organize(const CliOptions& options) {
    Run run;
    if (const std::optional<int> status = prepare(options, run, RunMode::batch)) {
        return *status;
    }
    BatchSelection selection;
    try {
        // The same screening as the window's batch: files still being written or downloaded
        // stay where they are; one that only just arrived is waited for as the batch reaches it.
        selection = run.session->select_batch();
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: cannot list the folders: %1").arg(QString::fromUtf8(error.what())));
        run.session->end();
        return EXIT_FAILED;
    }
    for (const SkippedFile& skipped : selection.skipped) {
        run.observer->file_done(run.session->skipped_outcome(skipped));
    }
    run.observer->set_files(selection.files);
    run.session->run_batch(selection.files);
    run.session->end();
    print_summary(run.observer->summary(), options);
    return run.observer->summary().any_failed() ? EXIT_FAILED : EXIT_OK;
}

int watch(const CliOptions& options) {
    Run run;
    if (const std::optional<int> status = prepare(options, run, RunMode::continuous)) {
        return *status;
    }
    folder_lost_flag.store(false);
    // The handler only wakes the event loop; the stop itself runs there, where waiting is allowed.
    std::unique_ptr<QObject> stop_signals = platform::watch_stop_signals([&run] {
        run.session->stop_watch(); // finishes the file in hand
        QCoreApplication::quit();
    });
    try {
        run.session->start_watch();
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: cannot watch %1: %2")
                        .arg(run.config->watch_folder, QString::fromUtf8(error.what())));
        run.session->end();
        return EXIT_FAILED;
    }
    if (!options.json) {
        QStringList names;
        for (const AppConfig& config : run.folders) {
            names << config.watch_folder;
        }
        print_line(QStringLiteral("Watching %1 (Ctrl+C to stop)").arg(names.join(QStringLiteral(", "))));
        for (const PolledFolder& polled : run.session->polled_folders()) {
            print_line(QStringLiteral("%1 is on a %2 file system: polling every %3 s")
                           .arg(polled.folder, polled.file_system)
                           .arg(polled.interval_sec));
        }
    }
    QCoreApplication::exec();
    run.session->stop_watch();
    run.session->request_stop();
    stop_signals.reset();
    run.session->end();
    print_summary(run.observer->summary(), options);
    return folder_lost_flag.load() ? EXIT_FAILED : EXIT_OK;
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
    const bool whole_run = options.undo_session || options.undo_last_run;
    if (!QFileInfo::exists(database_path())) {
        if (whole_run) {
            print_error(QStringLiteral("ordivane-cli: undo refused: no run has been recorded"));
        }
        for (const qint64 id : options.undo_ids) {
            print_error(QStringLiteral("ordivane-cli: undo %1 refused: Operation %1 not found").arg(id));
        }
        return EXIT_FAILED;
    }
    std::unique_ptr<Database> database;
    try {
        database = std::make_unique<Database>(database_path());
        recover_interrupted_moves(*database);
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: cannot open the database: %1").arg(QString::fromUtf8(error.what())));
        return EXIT_FAILED;
    }
    QList<qint64> ids = options.undo_ids;
    if (whole_run) {
        const std::optional<qint64> session =
            options.undo_session ? options.undo_session : database->last_run_session();
        if (!session) {
            print_error(QStringLiteral("ordivane-cli: undo refused: no run has been recorded"));
            return EXIT_FAILED;
        }
        for (const OperationRow& row : database->get_session_operations(*session)) {
            if (row.can_undo && row.operation_type != QLatin1String("undo")) {
                ids.append(row.id);
            }
        }
        if (ids.isEmpty()) {
            print_error(QStringLiteral("ordivane-cli: undo refused: run %1 has nothing left to undo").arg(*session));
            return EXIT_FAILED;
        }
    }
    bool refused = false;
    for (const qint64 id : ids) {
        if (whole_run) {
            // Put back already along with a later operation of the run (a file a move had sent to
            // the trash comes back with that move).
            const std::optional<OperationRow> now = database->get_operation(id);
            if (now && !now->can_undo) {
                continue;
            }
        }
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
            print_line(
                outcome.to.isEmpty()
                    ? QStringLiteral("%1: %2 (%3)").arg(id).arg(outcome.from, outcome.message)
                    : QStringLiteral("%1: %2 -> %3 (%4)").arg(id).arg(outcome.from, outcome.to, outcome.message));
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
        database = store_for_reading(false);
    } catch (const std::exception& error) {
        print_error(QStringLiteral("ordivane-cli: cannot open the database: %1").arg(QString::fromUtf8(error.what())));
        return EXIT_FAILED;
    }
    const AppConfig config = run_config(options, defaults, file.absolutePath());
    RulesEngine rules(QString::fromLatin1(RulesEngine::DEFAULT_RULES_FILE), SystemClock::instance(),
                      RulesEngine::FileAccess::read_only);
    if (const std::optional<QString> failure = config.rules_engine ? rules.load_failure() : std::nullopt) {
        print_error(QStringLiteral("ordivane-cli: %1").arg(*failure));
        return EXIT_FAILED;
    }
    ContentAnalyzer analyzer;
    const FileOutcome plan = plan_file(config, PlanParts{database.get(), &analyzer, &rules}, file.absoluteFilePath());
    print_outcome(plan, {config}, options.json);
    return plan.reason == DecisionReason::error ? EXIT_FAILED : EXIT_OK;
}

// Decides whether setup_logging may open a log file. A new command that changes files or the store
// has to be added here, or its actions leave no log.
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
