// SPDX-License-Identifier: LicenseRef-Proprietary
// ordivane-cli run as its real executable on real files, with the store read back through
// SQLite itself.
#include "tests/support/crafted_media.h"
#include "tests/support/files_below.h"
#include "tests/support/locked_folder.h"
#include "tests/support/symlink.h"
#include "tests/support/test_sandbox.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <sqlite3.h>

#include <csignal>

using namespace ordivane;

namespace {

// Runs the built command as a child process on files in a temporary sandbox and checks what a user
// or script could observe: exit status, both output streams, the files on disk and the rows in the
// store. The run helpers turn a process into an Outcome, and the reading helpers turn JSON lines,
// folder trees and SQLite tables into values that compare with QCOMPARE. Each case builds its own
// sandbox, so cases share no state and can run alone. Table-driven cases get their rows from the
// slot of the same name ending in _data. Cases that follow a watch keep the QProcess themselves,
// because they have to act while it is still running.
struct Outcome {
    // 0, 1 and 2 are the statuses the cases expect from the command; -1 stands for a run that did
    // not end by itself.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the command started in `start`, with `environment` (the test's own when empty).
Outcome run_cli_from(const QStringList& arguments, const QString& start,
                     const QProcessEnvironment& environment = QProcessEnvironment()) {
    QProcess process;
    process.setWorkingDirectory(start);
    // Setting an environment replaces the inherited one completely, so an empty argument must skip
    // the call: the child then gets the variables of the test process.
    if (!environment.isEmpty()) {
        process.setProcessEnvironment(environment);
    }
    process.start(QStringLiteral(ORDIVANE_CLI_PATH), arguments);
    // A run still going after two minutes is killed, so a hang fails one case instead of blocking
    // the whole suite. The second wait lets the killed process end before its output and exit
    // status are read.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    QByteArray out = process.readAllStandardOutput();
    QByteArray err = process.readAllStandardError();
#if defined(Q_OS_WIN)
    // The program writes text as Windows does, each line ending in "\r\n"; the cases compare lines.
    out.replace("\r\n", "\n");
    err.replace("\r\n", "\n");
#endif
    // exitCode() means something only after a normal exit. A crash or a kill is mapped to -1,
    // which matches no status a case expects, so it cannot pass for a plain failure with status 1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, out, err};
}

// Runs the command started in `workdir` with `--workdir workdir`: its rules and settings files
// are the ones the test writes there.
Outcome run_cli(const QStringList& arguments, const QString& workdir) {
    // The option goes before the subcommand, and the process also starts in that folder, so
    // relative paths on the command line and the working directory agree. Cases about the
    // difference between the two call run_cli_from directly.
    return run_cli_from(QStringList{QStringLiteral("--workdir"), workdir} + arguments, workdir);
}

// The test's environment with the per-user configuration folder inside the sandbox.
QProcessEnvironment environment_with_config(const test::TestSandbox& sandbox) {
    // Starts from a full copy of the current environment, because the result replaces the child's
    // environment as a whole; a map holding this one variable would drop everything else the
    // program inherits.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(test::config_home_variable()), sandbox.path(QStringLiteral("config")));
    return environment;
}

// "name:reason" for every file line of JSON output, sorted.
QStringList reasons_of(const QList<QJsonObject>& lines) {
    QStringList reasons;
    for (const QJsonObject& line : lines) {
        // The summary line has no source and is skipped. Only the file name is kept, so two files
        // called c.txt in different folders give "c.txt:classifier" twice.
        if (line.contains(QStringLiteral("source"))) {
            reasons << QFileInfo(line.value(QStringLiteral("source")).toString()).fileName() + QLatin1Char(':') +
                           line.value(QStringLiteral("reason")).toString();
        }
    }
    // Sorted so that cases do not depend on the order in which files were handled. The order is by
    // character code: a dot comes before letters and capitals before small letters, so
    // "IMG_1.png:..." stands before "a.pdf:...". Expected lists have to be written in that order.
    reasons.sort();
    return reasons;
}

// path -> SHA-256 of the bytes ("<dir>" for a folder), everything below `root`. SQLite's
// "-shm" file is left out: it is the shared memory every reader of a WAL store marks its reads
// in, not content of the store (the rows are compared on their own).
QMap<QString, QByteArray> tree_of(const QString& root) {
    QMap<QString, QByteArray> tree;
    // Hidden and system entries are included so that a dot file or a stray temporary file counts
    // as a change too.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".db-shm"))) {
            continue;
        }
        if (it.fileInfo().isDir()) {
            // Folders get an entry of their own, so a run that creates or removes nothing but an
            // empty folder still makes two trees differ.
            tree.insert(path, "<dir>");
            continue;
        }
        QFile file(path);
        // Hashes keep a failed comparison short, whatever the file size. The marker for an
        // unreadable file can equal no hash, so a file that becomes unreadable between two calls
        // shows up as changed.
        tree.insert(path, file.open(QIODevice::ReadOnly)
                              ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                              : QByteArray("<unreadable>"));
    }
    return tree;
}

// Parses output with one JSON object per line, ignoring empty lines such as the one after the last
// newline. A single line that is not an object makes the whole result empty: two good lines and
// one stray message give 0 objects, not 2. A check of the size or of an expected value then fails,
// and the warning shows the line responsible.
QList<QJsonObject> json_lines(const QByteArray& text) {
    QList<QJsonObject> objects;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qWarning("not a JSON object: %s", line.constData());
            return {};
        }
        objects << document.object();
    }
    return objects;
}

// Every row of the store's tables as text, read with SQLite directly.
QStringList rows_of(const QString& db_path) {
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(db_path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed then
        // too; closing a null handle does nothing.
        sqlite3_close(db);
        return {QStringLiteral("<cannot open>")};
    }
    for (const char* table : {"file_operations", "duplicate_hashes", "statistics", "sessions", "config_history"}) {
        // Starts as null because a failed prepare, for instance for a table that does not exist,
        // leaves no statement. The loop below then runs zero times, and finalizing null does
        // nothing, so the table simply adds no rows.
        sqlite3_stmt* statement = nullptr;
        // Ordering by id gives two reads of the same store the same sequence, which lets callers
        // compare the lists directly.
        const QByteArray sql = QByteArray("SELECT * FROM ") + table + " ORDER BY id";
        sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
            // The table name is the first cell, so a row reads like "file_operations|1|..." and
            // callers can pick out one table by the start of the string.
            QStringList cells{QString::fromLatin1(table)};
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // SQLite returns a null pointer for NULL, and the text belongs to the statement
                // only until the next step, so it is copied into the list at once. "<null>" keeps
                // NULL apart from an empty string.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                cells << (text != nullptr ? QString::fromUtf8(text) : QStringLiteral("<null>"));
            }
            rows << cells.join(QLatin1Char('|'));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// Counts the rows of the operations table by their leading table name. The pattern is anchored at
// the start, so a row of another table whose cells happen to contain the same word is not counted.
// Undo records live in the same table and count as well. A store that cannot be opened gives 0,
// since the one marker row does not match.
int operation_rows(const QString& db_path) {
    return static_cast<int>(rows_of(db_path).filter(QRegularExpression(QStringLiteral("^file_operations\\|"))).size());
}

// Returns a marker instead of an empty array when the file cannot be opened, so a comparison can
// tell a vanished file from one that was emptied, and the failure message shows which it was.
QByteArray bytes_of(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Whether a log file of the sandbox's runs holds `line`. A watch says it is watching there
// only once its monitor has started: files written before that are part of its starting
// listing, not new arrivals.
bool logged(const test::TestSandbox& sandbox, const QString& line) {
    const QDir logs(sandbox.log_dir());
    // No log file name is assumed: the text may stand in any file of the folder. Everything is
    // read again on each call, so the function can be polled while the command is still writing.
    for (const QString& name : logs.entryList(QDir::Files)) {
        if (bytes_of(logs.filePath(name)).contains(line.toUtf8())) {
            return true;
        }
    }
    return false;
}

} // namespace

// Qt Test calls the private slots as test cases. A slot ending in _data is no case itself: it
// fills a table, and the slot without the ending runs once per row and reads its columns with
// QFETCH. A new case therefore needs a declaration here as well as a definition, and the column
// names and types must be the same in both slots. The class lives in a source file, which is why
// its moc output is included at the end.
class TestCli final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dry_run_changes_nothing_data();
    void dry_run_changes_nothing();
    void organize_history_undo_round_trip();
    void json_lines_carry_the_keys();
    void rule_actions_dry_run_run_and_undo_of_the_run();
    void exit_statuses_data();
    void exit_statuses();
    void sigterm_during_watch_leaves_every_file_whole();
    void quiet_period_leaves_fresh_files_data();
    void quiet_period_leaves_fresh_files();
    void store_that_cannot_record_refuses_the_run_data();
    void store_that_cannot_record_refuses_the_run();
    void controls_from_settings_and_options_data();
    void controls_from_settings_and_options();
    void watch_follows_subfolders_and_auto_organize();
    void several_folders_in_one_run();
    void folders_from_the_settings_file();
    void home_is_the_user_config_folder();
    void paths_are_relative_to_the_starting_folder();
    void entries_left_alone_on_purpose_data();
    void entries_left_alone_on_purpose();
    void damaged_store_is_reported_data();
    void damaged_store_is_reported();
    void output_folder_from_the_settings_file();
    void refused_settings_file_is_refused_whole();
    void rules_file_that_cannot_be_loaded_stops_the_run_data();
    void rules_file_that_cannot_be_loaded_stops_the_run();
    void unknown_names_go_by_content_type();
    void hostile_files_organized_by_extension_quietly();
};

// Covers both states a dry run can meet. Without a store and a rules file it must not create them;
// with them it must read them, as the duplicate check needs the earlier hashes, and still leave
// them as they were.
void TestCli::dry_run_changes_nothing_data() {
    QTest::addColumn<bool>("earlier_run");
    QTest::newRow("no store and no rules file yet") << false;
    QTest::newRow("store and rules file from an earlier run") << true;
}

// Compares a fingerprint of the complete sandbox before and after a dry run, so that a write in
// any place shows, not just a moved file. The JSON lines are then checked to prove that the run
// did decide about each file and did not simply stop early.
void TestCli::dry_run_changes_nothing() {
    QFETCH(bool, earlier_run);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const QString db_path = sandbox.store_path();
    const QString rules_path = sandbox.work_dir() + QStringLiteral("/organization_rules.json");
    if (earlier_run) {
        // Has the same bytes as again.txt below. The real run records them, so the dry run has to
        // report again.txt as a duplicate; without this run the same file is an ordinary
        // classifier case.
        sandbox.write_file(QStringLiteral("watch/first.txt"), "seen before");
        QCOMPARE(run_cli({QStringLiteral("organize"), watch}, sandbox.work_dir()).status, 0);
        QVERIFY(QFileInfo::exists(db_path));
    }
    sandbox.write_file(QStringLiteral("watch/again.txt"), "seen before");
    QVERIFY(QFile::copy(test::fixture_path(QStringLiteral("rgb.png")), watch + QStringLiteral("/Screenshot_2.png")));
    sandbox.write_file(QStringLiteral("watch/notes.md"), "# notes");
    // 2 * 1048576 = 2097152 bytes, twice the limit that --max-size 1 sets below.
    sandbox.write_file(QStringLiteral("watch/huge.bin"), QByteArray(2 * 1048576, 'x'));
    // Read first: a reader of a store whose log was folded away at its last close lays out the
    // log anew, and that is this test's doing, not the dry run's.
    const QStringList rows_before = earlier_run ? rows_of(db_path) : QStringList();
    const QMap<QString, QByteArray> before = tree_of(sandbox.root());

    const Outcome outcome = run_cli({QStringLiteral("organize"), watch, QStringLiteral("--dry-run"),
                                     QStringLiteral("--json"), QStringLiteral("--max-size"), QStringLiteral("1")},
                                    sandbox.work_dir());

    QCOMPARE(outcome.status, 0);
    QCOMPARE(tree_of(sandbox.root()), before); // no byte of any folder, and no log, store or rules file
    QCOMPARE(QFileInfo::exists(db_path), earlier_run);
    QCOMPARE(QFileInfo::exists(rules_path), earlier_run);
    if (earlier_run) {
        QCOMPARE(rows_of(db_path), rows_before);
    }
    const QList<QJsonObject> lines = json_lines(outcome.out);
    // Four files and the closing summary. In the second row first.txt already lies below Organized
    // and gets no line, so the number is the same for both rows.
    QCOMPARE(lines.size(), 5);
    QMap<QString, QString> reasons;
    for (const QJsonObject& line : lines.mid(0, 4)) {
        // The default is the opposite of the expected value, so a missing key fails as well.
        QCOMPARE(line.value(QStringLiteral("dry_run")).toBool(false), true);
        reasons.insert(QFileInfo(line.value(QStringLiteral("source")).toString()).fileName(),
                       line.value(QStringLiteral("reason")).toString());
    }
    QCOMPARE(reasons.value(QStringLiteral("again.txt")),
             earlier_run ? QStringLiteral("duplicate") : QStringLiteral("classifier"));
    QCOMPARE(reasons.value(QStringLiteral("Screenshot_2.png")), QStringLiteral("rule"));
    QCOMPARE(reasons.value(QStringLiteral("huge.bin")), QStringLiteral("too_large"));
}

// Follows one file through the whole life of an operation: organize, read its id from the history,
// undo it by that id, then try again. Each step is a new process, so what links them is the store
// on disk and nothing held in memory.
void TestCli::organize_history_undo_round_trip() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const QString report = sandbox.write_file(QStringLiteral("watch/report.txt"), "quarterly report text");

    const Outcome organized = run_cli({QStringLiteral("organize"), watch}, sandbox.work_dir());
    QCOMPARE(organized.status, 0);
    const QString moved = watch + QStringLiteral("/Organized/Documents/report.txt");
    // The first line of the plain output belongs to the file; the summary follows it.
    QCOMPARE(QString::fromUtf8(organized.out).split(QLatin1Char('\n')).first(),
             QStringLiteral("report.txt -> %1 (classifier, by extension)").arg(moved));
    QVERIFY(!QFileInfo::exists(report));
    QCOMPARE(bytes_of(moved), QByteArray("quarterly report text"));

    const Outcome history = run_cli({QStringLiteral("history"), QStringLiteral("--json")}, sandbox.work_dir());
    QCOMPARE(history.status, 0);
    const QList<QJsonObject> rows = json_lines(history.out);
    QCOMPARE(rows.size(), 1);
    const QStringList columns{
        "id",        "timestamp", "filename", "original_path", "destination_path", "category", "operation_type",
        "file_size", "file_hash", "success",  "error_message", "can_undo"};
    // Equal counts plus the presence of each name mean exactly this set of columns: a key added to
    // or dropped from the output fails here.
    QCOMPARE(rows.first().keys().size(), columns.size());
    for (const QString& column : columns) {
        QVERIFY2(rows.first().contains(column), qPrintable(column));
    }
    QCOMPARE(rows.first().value(QStringLiteral("destination_path")).toString(), moved);
    const QString id = QString::number(rows.first().value(QStringLiteral("id")).toInteger());

    const Outcome undone = run_cli({QStringLiteral("undo"), id}, sandbox.work_dir());
    QCOMPARE(undone.status, 0);
    QCOMPARE(bytes_of(report), QByteArray("quarterly report text"));
    QVERIFY(!QFileInfo::exists(moved));

    const Outcome after = run_cli({QStringLiteral("history"), QStringLiteral("--json")}, sandbox.work_dir());
    const QList<QJsonObject> rows_after = json_lines(after.out);
    // The undo is a row of its own and the history lists the newest first: first() is the undo,
    // last() the original move, which can no longer be undone.
    QCOMPARE(rows_after.size(), 2);
    QCOMPARE(rows_after.first().value(QStringLiteral("operation_type")).toString(), QStringLiteral("undo"));
    QCOMPARE(rows_after.last().value(QStringLiteral("can_undo")).toInt(), 0);

    // Undone already: refused, and the file stays where it is.
    const Outcome again = run_cli({QStringLiteral("undo"), id}, sandbox.work_dir());
    QCOMPARE(again.status, 1);
    QVERIFY(again.err.contains("already undone"));
    QCOMPARE(bytes_of(report), QByteArray("quarterly report text"));
    // The search filter reaches the store.
    const Outcome search = run_cli(
        {QStringLiteral("history"), QStringLiteral("--search"), QStringLiteral("nothing"), QStringLiteral("--json")},
        sandbox.work_dir());
    QCOMPARE(search.status, 0);
    // No match is not an error: the status is 0 and nothing is printed, not even an empty list or
    // a summary.
    QVERIFY(search.out.isEmpty());
}

// Copy, rename in place and trash through the real command: --dry-run says exactly what the run
// then does (action, final name, category, message), and undo --last-run takes the whole run back,
// newest first: the copy goes, the renamed file gets its name back, the trashed one comes out of
// the trash (XDG_DATA_HOME/Trash in the sandbox).
void TestCli::rule_actions_dry_run_run_and_undo_of_the_run() {
    if (test::desktop_trash_unavailable()) {
        QSKIP("a rule here moves a file to the trash, and this system moves nothing into one (Wine's shell has no "
              "Recycle Bin)");
    }
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    sandbox.write_file(QStringLiteral("watch/keep.pdf"), "%PDF-1.4 a document");
    sandbox.write_file(QStringLiteral("watch/scan.txt"), "scanned words");
    sandbox.write_file(QStringLiteral("watch/old.bak"), "stale backup");
    sandbox.write_file(QStringLiteral("work/organization_rules.json"),
                       "[{\"id\": 1, \"name\": \"Archive\", \"pattern\": \"*.pdf\", \"target_folder\": \"Archive\", "
                       "\"conditions\": {}, \"priority\": 9, \"enabled\": true, \"action\": \"copy\"},\n"
                       " {\"id\": 2, \"name\": \"Scans\", \"pattern\": \"*.txt\", \"target_folder\": \"\", "
                       "\"conditions\": {}, \"priority\": 8, \"enabled\": true, \"action\": \"rename\", \"rename_to\": "
                       "\"scan {counter}{ext}\"},\n"
                       " {\"id\": 3, \"name\": \"Stale\", \"pattern\": \"*.bak\", \"target_folder\": \"\", "
                       "\"conditions\": {}, \"priority\": 7, \"enabled\": true, \"action\": \"trash\"}]");
    // Taken before the dry run and used twice: right after it, to show that nothing moved, and at
    // the end, to show that the undo restored the very same set of files.
    const QStringList before = test::files_below(watch);

    const Outcome planned = run_cli(
        {QStringLiteral("organize"), watch, QStringLiteral("--dry-run"), QStringLiteral("--json")}, sandbox.work_dir());
    QCOMPARE(planned.status, 0);
    QCOMPARE(test::files_below(watch), before);
    const Outcome ran = run_cli({QStringLiteral("organize"), watch, QStringLiteral("--json")}, sandbox.work_dir());
    QCOMPARE(ran.status, 0);
    // Keyed by the source name, which is the same in the dry run and the real run, so the two
    // lines about one file can be set side by side. The summary line has no source and lands under
    // an empty key that no lookup uses.
    QMap<QString, QJsonObject> plan, run;
    for (const QJsonObject& line : json_lines(planned.out)) {
        plan.insert(QFileInfo(line.value(QStringLiteral("source")).toString()).fileName(), line);
    }
    for (const QJsonObject& line : json_lines(ran.out)) {
        run.insert(QFileInfo(line.value(QStringLiteral("source")).toString()).fileName(), line);
    }
    // Values are action, category, message and final_name. An empty final_name also accepts a line
    // without that key, because toString() on a missing value gives an empty string; in this set
    // only the rename gives the file a new name.
    const QMap<QString, QStringList> expected{
        {"keep.pdf", {"copy", "Archive", "Copied to Archive", ""}},
        {"scan.txt", {"rename", "Renamed", "Renamed to scan 1.txt", "scan 1.txt"}},
        {"old.bak", {"trash", "Trash", "Moved to the trash", ""}}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        for (const QJsonObject& line : {plan.value(it.key()), run.value(it.key())}) {
            QCOMPARE(line.value(QStringLiteral("action")).toString(), it.value()[0]);
            QCOMPARE(line.value(QStringLiteral("category")).toString(), it.value()[1]);
            QCOMPARE(line.value(QStringLiteral("message")).toString(), it.value()[2]);
            QCOMPARE(line.value(QStringLiteral("final_name")).toString(), it.value()[3]);
            QCOMPARE(line.value(QStringLiteral("reason")).toString(), QStringLiteral("rule"));
        }
    }
    QCOMPARE(run.value(QStringLiteral("keep.pdf")).value(QStringLiteral("destination")).toString(),
             plan.value(QStringLiteral("keep.pdf")).value(QStringLiteral("destination")).toString());
    // The copy rule leaves keep.pdf where it was and adds one below Organized, the rename stays in
    // the same folder, and old.bak is gone.
    QCOMPARE(test::files_below(watch), (QStringList{"Organized/Archive/keep.pdf", "keep.pdf", "scan 1.txt"}));
#if !defined(Q_OS_WIN) // the Recycle Bin lies outside the sandbox
    // A trashed file consists of two entries: the file itself and a .trashinfo record that
    // remembers where it came from.
    QCOMPARE(test::files_below(sandbox.data_home() + QStringLiteral("/Trash")),
             (QStringList{"files/old.bak", "info/old.bak.trashinfo"}));
#endif

    const Outcome undone =
        run_cli({QStringLiteral("undo"), QStringLiteral("--last-run"), QStringLiteral("--json")}, sandbox.work_dir());
    QCOMPARE(undone.status, 0);
    const QList<QJsonObject> results = json_lines(undone.out);
    QCOMPARE(results.size(), 3);
    // Ids grow with each recorded operation, so strictly falling ids prove that the last operation
    // was undone first. Taking a run back in the order it happened could find a name still in use
    // by a later step.
    for (int i = 1; i < results.size(); ++i) {
        QVERIFY(results[i - 1].value(QStringLiteral("id")).toInteger() >
                results[i].value(QStringLiteral("id")).toInteger());
    }
    for (const QJsonObject& result : results) {
        QVERIFY2(result.value(QStringLiteral("restored")).toBool(),
                 qPrintable(result.value(QStringLiteral("message")).toString()));
    }
    QCOMPARE(test::files_below(watch), before);
#if !defined(Q_OS_WIN)
    // The record below info has to go together with the file, or the trash would list something
    // that is no longer there.
    QCOMPARE(test::files_below(sandbox.data_home() + QStringLiteral("/Trash")), QStringList{});
#endif
    QCOMPARE(bytes_of(watch + QStringLiteral("/old.bak")), QByteArray("stale backup"));

    // Nothing of that run is left to undo; a session that does not exist is refused.
    const Outcome again = run_cli({QStringLiteral("undo"), QStringLiteral("--last-run")}, sandbox.work_dir());
    QCOMPARE(again.status, 1);
    QVERIFY2(again.err.contains("nothing left to undo"), again.err.constData());
    const Outcome none =
        run_cli({QStringLiteral("undo"), QStringLiteral("--session"), QStringLiteral("999")}, sandbox.work_dir());
    QCOMPARE(none.status, 1);
    // An id and --last-run contradict each other. That is a mistake in the command line, hence 2,
    // where the two refusals above are failures of a well-formed command, hence 1.
    const Outcome both =
        run_cli({QStringLiteral("undo"), QStringLiteral("4"), QStringLiteral("--last-run")}, sandbox.work_dir());
    QCOMPARE(both.status, 2);
}

// Uses four files that meet four different fates in one run, so the keys that depend on the reason
// can be checked against each other: rule appears only with reason rule, and destination is
// missing when the file stays. The summary is then compared with counts made from the lines
// themselves.
void TestCli::json_lines_carry_the_keys() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    QVERIFY(QFile::copy(test::fixture_path(QStringLiteral("rgb.png")), watch + QStringLiteral("/Screenshot_7.png")));
    // Two files with equal bytes: whichever is handled first is filed by the classifier and the
    // other is the duplicate. The check below counts reasons and so does not care which one it is.
    sandbox.write_file(QStringLiteral("watch/twin_a.txt"), "same");
    sandbox.write_file(QStringLiteral("watch/twin_b.txt"), "same");
    // 1048577 bytes is one more than 1024 * 1024, the smallest size above the limit of --max-size
    // 1.
    sandbox.write_file(QStringLiteral("watch/big.iso"), QByteArray(1048577, 'x'));

    const Outcome outcome = run_cli({QStringLiteral("organize"), watch, QStringLiteral("--json"),
                                     QStringLiteral("--max-size"), QStringLiteral("1")},
                                    sandbox.work_dir());
    QCOMPARE(outcome.status, 0); // too large counts as left alone on purpose
    const QList<QJsonObject> lines = json_lines(outcome.out);
    QCOMPARE(lines.size(), 5);
    QMap<QString, int> seen;
    for (const QJsonObject& line : lines.mid(0, 4)) {
        const QString reason = line.value(QStringLiteral("reason")).toString();
        seen[reason] += 1;
        for (const char* key : {"source", "category", "reason", "action", "message", "size_bytes", "dry_run"}) {
            QVERIFY2(line.contains(QLatin1String(key)), key);
        }
        // The default true makes a missing key fail; a plain toBool() would read an absent value
        // as false and pass.
        QCOMPARE(line.value(QStringLiteral("dry_run")).toBool(true), false);
        QVERIFY(QDir::isAbsolutePath(line.value(QStringLiteral("source")).toString()));
        // Checks both directions: the key must be there for a rule and must be absent for any
        // other reason.
        QCOMPARE(line.contains(QStringLiteral("rule")), reason == QLatin1String("rule"));
        QCOMPARE(line.value(QStringLiteral("action")).toString(),
                 reason == QLatin1String("too_large") ? QStringLiteral("leave") : QStringLiteral("move"));
        if (reason == QLatin1String("too_large")) {
            QVERIFY(!line.contains(QStringLiteral("destination")));
            QCOMPARE(line.value(QStringLiteral("size_bytes")).toInteger(), 1048577);
            QVERIFY(QFileInfo::exists(line.value(QStringLiteral("source")).toString()));
        } else {
            const QString destination = line.value(QStringLiteral("destination")).toString();
            QVERIFY(QDir::isAbsolutePath(destination));
            QVERIFY2(QFileInfo::exists(destination), qPrintable(destination));
        }
        if (reason == QLatin1String("rule")) {
            QCOMPARE(line.value(QStringLiteral("rule")).toString(), QStringLiteral("Screenshots"));
        }
    }
    QCOMPARE(seen, (QMap<QString, int>{{"rule", 1}, {"classifier", 1}, {"duplicate", 1}, {"too_large", 1}}));
    const QJsonObject summary = lines.last().value(QStringLiteral("summary")).toObject();
    // 16 is the number of names in the list below. Together with the check for each name it means
    // that no other reason exists, so a new reason has to be added in both places.
    QCOMPARE(summary.size(), 16);
    for (const char* reason :
         {"rule", "content", "classifier", "duplicate", "too_large", "in_progress", "empty", "filtered", "symlink",
          "invalid_name", "hidden", "left_by_rule", "conflict", "missing", "taken", "error"}) {
        QVERIFY2(summary.contains(QLatin1String(reason)), reason);
        // Reasons that did not occur must be written as 0, not left out: seen.value() gives 0 for
        // them, while a missing key would give -1.
        QCOMPARE(summary.value(QLatin1String(reason)).toInt(-1), seen.value(QLatin1String(reason)));
    }
    QVERIFY2(outcome.err.isEmpty(), outcome.err.constData());
}

// Lists command lines with the status and a part of the error text they must give. In this table 0
// is a run that went well or an answered question such as --help, 1 a correct command that failed,
// and 2 a command line that cannot be accepted. Sandbox paths are not known yet when the table is
// built, so arguments starting with @ are placeholders that exit_statuses() replaces.
void TestCli::exit_statuses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stderr_part");
    QTest::newRow("organized") << QStringList{"organize", "@watch"} << 0 << "";
    // The rule matches the file but its target climbs out of the output folder, so that file fails
    // and with it the run.
    QTest::newRow("a rule that cannot be used fails the file")
        << QStringList{"organize", "@watch", "@rules:../outside"} << 1 << "";
    QTest::newRow("undo of an unknown id") << QStringList{"undo", "999"} << 1 << "Operation 999 not found";
    QTest::newRow("unknown option") << QStringList{"organize", "@watch", "--bogus"} << 2 << "unknown option --bogus";
    QTest::newRow("missing folder argument") << QStringList{"organize"} << 2 << "missing folder";
    // A folder that is missing on disk gives 1, while a folder missing from the command line, one
    // row up, gives 2.
    QTest::newRow("folder does not exist") << QStringList{"watch", "/nonexistent/folder"} << 1 << "folder not found";
    QTest::newRow("file to test does not exist")
        << QStringList{"rules", "test", "/nonexistent/file.txt"} << 1 << "file not found";
    QTest::newRow("output is the folder itself")
        << QStringList{"organize", "@watch", "--output", "@watch"} << 2 << "is the folder to organize or holds it";
    // Becomes the watch path followed by "/..", the parent folder, so the output folder would
    // contain the folder being organized.
    QTest::newRow("output holds the folder")
        << QStringList{"organize", "@watch", "--output", "@watch/.."} << 2 << "is the folder to organize or holds it";
    QTest::newRow("unknown command") << QStringList{"tidy"} << 2 << "unknown command tidy";
    QTest::newRow("size out of range") << QStringList{"organize", "@watch", "--max-size", "0"} << 2 << "--max-size";
    QTest::newRow("quiet seconds out of range")
        << QStringList{"watch", "@watch", "--quiet-seconds", "0.1"} << 2 << "--quiet-seconds";
    QTest::newRow("undo without id") << QStringList{"undo"} << 2 << "missing operation id";
    QTest::newRow("not an id") << QStringList{"undo", "abc"} << 2 << "not an operation id";
    QTest::newRow("rules without subcommand") << QStringList{"rules"} << 2 << "missing subcommand";
    // --limit belongs to history, so this shows that each command accepts its own options and not
    // those of its neighbours.
    QTest::newRow("history option on stats") << QStringList{"stats", "--limit", "3"} << 2 << "unknown option --limit";
    for (const char* command : {"organize", "watch", "history", "undo", "stats"}) {
        // addRow() formats the row name as printf does, which gives each command a row that can be
        // selected by name.
        QTest::addRow("%s --help", command) << QStringList{QString::fromLatin1(command), "--help"} << 0 << "";
    }
    QTest::newRow("rules list --help") << QStringList{"rules", "list", "--help"} << 0 << "";
    QTest::newRow("rules test --help") << QStringList{"rules", "test", "--help"} << 0 << "";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "";
    for (const char* command : {"organize", "watch", "history", "undo", "stats"}) {
        QTest::addRow("%s -h", command) << QStringList{QString::fromLatin1(command), "-h"} << 0 << "";
        QTest::addRow("%s --version", command) << QStringList{QString::fromLatin1(command), "--version"} << 0 << "";
        QTest::addRow("%s -V", command) << QStringList{QString::fromLatin1(command), "-V"} << 0 << "";
    }
    QTest::newRow("rules test -h") << QStringList{"rules", "test", "-h"} << 0 << "";
    QTest::newRow("rules -V") << QStringList{"rules", "-V"} << 0 << "";
    QTest::newRow("rules test -V") << QStringList{"rules", "test", "-V"} << 0 << "";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "";
    QTest::newRow("-V") << QStringList{"-V"} << 0 << "";
}

// Replaces the placeholders, runs the command once and checks what holds for a whole group of
// rows: the shape of a usage error, the text of --help and --version, and that a failed file stays
// in place. Only the status and the error text come from the table.
void TestCli::exit_statuses() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, stderr_part);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    sandbox.write_file(QStringLiteral("watch/server.log"), "boot");
    QStringList args;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("@watch"))) {
            // mid(6) cuts off "@watch" and keeps the rest, so "@watch" becomes the folder and
            // "@watch/.." its parent.
            args << watch + argument.mid(6);
        } else if (argument.startsWith(QLatin1String("@rules:"))) {
            // This placeholder adds no argument. It writes a rules file whose target folder is the
            // text after "@rules:", so "@rules:../outside" gives a rule for *.log with the target
            // "../outside".
            sandbox.write_file(QStringLiteral("work/organization_rules.json"),
                               QStringLiteral("[{\"id\": 1, \"name\": \"Logs\", \"pattern\": \"*.log\", "
                                              "\"target_folder\": \"%1\"}]")
                                   .arg(argument.mid(7))
                                   .toUtf8());
        } else {
            args << argument;
        }
    }
    const Outcome outcome = run_cli(args, sandbox.work_dir());
    QCOMPARE(outcome.status, status);
    if (status == 2) {
        // One line naming the problem.
        QCOMPARE(outcome.err.count('\n'), 1);
        // A usage error leaves standard output empty, so a script reading it gets no half result.
        QVERIFY(outcome.out.isEmpty());
    }
    // Rows without an expected text pass an empty string, which any output contains; for them the
    // status is the check.
    QVERIFY2(outcome.err.contains(stderr_part.toUtf8()), outcome.err.constData());
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        QVERIFY(outcome.out.startsWith("Usage: ordivane-cli"));
        // A command's own text, or the general one only when no command was named.
        const bool general = args.first().startsWith(QLatin1Char('-'));
        QCOMPARE(outcome.out.contains("Commands:"), general);
        if (!general) {
            QVERIFY2(outcome.out.startsWith("Usage: ordivane-cli " + args.first().toUtf8()), outcome.out.constData());
        }
    }
    if (args.contains(QStringLiteral("--version")) || args.contains(QStringLiteral("-V"))) {
        QCOMPARE(outcome.out, QByteArray("ordivane-cli 1.0.2\n"));
        // "organize --version" must answer and stop; an Organized folder would mean that the
        // command went on to work.
        QVERIFY(!QFileInfo::exists(watch + QStringLiteral("/Organized")));
    }
    if (status == 1 && args.first() == QLatin1String("organize")) {
        QVERIFY(QFileInfo::exists(watch + QStringLiteral("/server.log"))); // a failed file stays
    }
}

// Stops a watch with SIGTERM while it is in the middle of a burst of files and then accounts for
// all of them. It waits for the log line and for one organized file first, so that events are
// known to arrive before the burst. QDir::count() also counts "." and "..", so more than 3 entries
// in the target folder means first.dat and at least one file of the burst have arrived.
void TestCli::sigterm_during_watch_leaves_every_file_whole() {
#ifdef Q_OS_WIN
    QSKIP("a watch stops on SIGTERM, which Windows has no way to send to another process");
#else
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    QProcess process;
    process.setWorkingDirectory(sandbox.work_dir());
    process.start(QStringLiteral(ORDIVANE_CLI_PATH), {QStringLiteral("--workdir"), sandbox.work_dir(),
                                                      QStringLiteral("watch"), watch, QStringLiteral("--json")});
    QVERIFY(process.waitForStarted());
    // The first file proves events arrive.
    QTRY_VERIFY_WITH_TIMEOUT(logged(sandbox, QStringLiteral("Started monitoring ") + watch), 30000);
    const QByteArray first = QByteArray(300000, 'f');
    sandbox.write_file(QStringLiteral("watch/first.dat"), first);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(watch + QStringLiteral("/Organized/Documents/first.dat")), 30000);

    // Plain text with a name the extension table does not know: filed by content type.
    QMap<QString, QByteArray> contents;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("file_%1.dat").arg(i);
        // The letters repeat after 26 files but the lengths do not: file_0 and file_26 are both
        // filled with 'a', one with 200000 and the other with 200026 bytes. All contents differ,
        // so no file is treated as a duplicate.
        contents.insert(name, QByteArray(200000 + i, static_cast<char>('a' + i % 26)));
        sandbox.write_file(QStringLiteral("watch/") + name, contents.value(name));
    }
    // Some of the burst is taken, the rest not yet: stop in the middle.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(watch + QStringLiteral("/Organized/Documents")).count() > 3, 30000);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(60000));
    // A process that dies from the signal would report CrashExit. NormalExit with 0 shows that the
    // signal was handled and the watch ended in order.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    contents.insert(QStringLiteral("first.dat"), first);
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
        const QString at_source = watch + QLatin1Char('/') + it.key();
        const QString at_destination = watch + QStringLiteral("/Organized/Documents/") + it.key();
        const bool source = QFileInfo::exists(at_source);
        const bool destination = QFileInfo::exists(at_destination);
        // Unequal means exactly one of the two is true. Both would be a copy whose source was
        // never removed, neither would be a lost file.
        QVERIFY2(source != destination, qPrintable(it.key()));
        QCOMPARE(bytes_of(source ? at_source : at_destination), it.value());
    }
    // Nothing else anywhere: no partial copy, no third place.
    QStringList everything;
    QDirIterator all(watch, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        everything << all.next();
    }
    // 41 files, the burst of 40 and first.dat. Each was found in one of two places above, so an
    // equal total leaves no room for a temporary or partly written file.
    QCOMPARE(everything.size(), contents.size());
    const QList<QJsonObject> lines = json_lines(process.readAllStandardOutput());
    QVERIFY(!lines.isEmpty());
    // The summary is written even when a signal ends the watch, so a reader of the output can tell
    // a complete stream from a cut one.
    QVERIFY(lines.last().contains(QStringLiteral("summary")));
#endif
}

// Sets the same period of one second in two ways, by the option and by the settings file, and
// expects the same result from both.
void TestCli::quiet_period_leaves_fresh_files_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("settings_file"); // config.json in the working directory; empty: none
    QTest::newRow("--quiet-seconds") << QStringList{"--quiet-seconds", "1"} << QByteArray();
    QTest::newRow("from the settings file") << QStringList{} << QByteArray(R"({"quiet_seconds": 1})");
}

// A file that only just arrived is waited for until it has held still for the quiet period, then
// organized; one a writer keeps changing stays where it is, said so, and the run still ends well.
void TestCli::quiet_period_leaves_fresh_files() {
#ifdef Q_OS_WIN
    QSKIP("the growing file is written by a POSIX shell loop");
#else
    QFETCH(QStringList, options);
    QFETCH(QByteArray, settings_file);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    if (!settings_file.isEmpty()) {
        sandbox.write_file(QStringLiteral("work/config.json"), settings_file);
    }
    sandbox.write_file(QStringLiteral("watch/settled.txt"), "written a while ago");
    // Called while settled.txt is the only file in the folder, so the two files written next keep
    // their fresh times. Moving this call down would take away the difference the case is about.
    test::age_files(watch);
    const QString growing = sandbox.write_file(QStringLiteral("watch/growing.log"), "started\n");
    QProcess writer;
    // Appends every 0.2 seconds, about five times within the quiet period of one second, so the
    // file does not hold still long enough to be taken.
    writer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("while :; do echo more >> '%1'; sleep 0.2; done").arg(growing)});
    QVERIFY(writer.waitForStarted());
    const QString fresh = sandbox.write_file(QStringLiteral("watch/fresh.txt"), "written just now");

    const Outcome outcome =
        run_cli(QStringList{QStringLiteral("organize"), watch, QStringLiteral("--json")} + options, sandbox.work_dir());
    // Stopped before the first check, because a failing QCOMPARE returns from the function at once
    // and would skip this.
    writer.kill();
    writer.waitForFinished();
    // A file left alone because it is still being written does not make the run a failure.
    QCOMPARE(outcome.status, 0);
    QMap<QString, QString> reasons;
    for (const QJsonObject& line : json_lines(outcome.out)) {
        if (line.contains(QStringLiteral("source"))) {
            reasons[QFileInfo(line.value(QStringLiteral("source")).toString()).fileName()] =
                line.value(QStringLiteral("reason")).toString();
        }
    }
    QCOMPARE(reasons.value(QStringLiteral("growing.log")), QStringLiteral("in_progress"));
    QCOMPARE(reasons.value(QStringLiteral("fresh.txt")), QStringLiteral("classifier"));
    QCOMPARE(reasons.value(QStringLiteral("settled.txt")), QStringLiteral("classifier"));
    QVERIFY(QFileInfo::exists(growing));
    QVERIFY(QFileInfo::exists(watch + QStringLiteral("/Organized/Documents/fresh.txt")));
    QVERIFY(QFileInfo::exists(watch + QStringLiteral("/Organized/Documents/settled.txt")));
#endif
}

// Names two ways in which an existing store cannot take new rows: its folder does not allow
// writing, or another connection holds the write lock. The test sets up the situation by this
// name.
void TestCli::store_that_cannot_record_refuses_the_run_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("store folder read-only") << QStringLiteral("folder");
    QTest::newRow("another writer holds the store") << QStringLiteral("locked");
}

// Moves nobody could undo are worse than no moves: the command refuses to start, names the file,
// and every file stays where it is.
void TestCli::store_that_cannot_record_refuses_the_run() {
    QFETCH(QString, situation);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    sandbox.write_file(QStringLiteral("watch/first.txt"), "first");
    // A normal run first, so that the store exists and worked; the second run then fails because
    // of the situation and not because of a new sandbox.
    QCOMPARE(run_cli({QStringLiteral("organize"), watch}, sandbox.work_dir()).status, 0);
    const QString store_folder = sandbox.app_data_dir();
    const QString db_path = store_folder + QStringLiteral("/file_organizer.db");
    const QString waiting = sandbox.write_file(QStringLiteral("watch/second.txt"), "second");

    // Optional, so that the lock can be taken in one situation only and released by hand before
    // the checks.
    std::optional<test::LockedFolder> folder_lock;
    sqlite3* holder = nullptr;
    if (situation == u"folder") {
        folder_lock.emplace(store_folder);
        // Some accounts, such as root, may write whatever the permissions say. The situation
        // cannot be made for them, so the case is skipped instead of failing.
        if (!folder_lock->effective()) {
            QSKIP("this account can write into any folder");
        }
    } else {
        QCOMPARE(sqlite3_open(QFile::encodeName(db_path).constData(), &holder), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock right away without changing anything, and holds it
        // until the rollback. The command can still open the file and finds out only when it tries
        // to write.
        QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    const Outcome outcome = run_cli({QStringLiteral("organize"), watch}, sandbox.work_dir());
    // Both holds end before the first check: a failing check returns from the function, and the
    // connection would stay open with its transaction.
    if (holder != nullptr) {
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    }
    folder_lock.reset();

    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.err.contains("file_organizer.db"), outcome.err.constData());
    // Both sides are checked: the file is still at its source and nothing was put at its
    // destination.
    QVERIFY(QFileInfo::exists(waiting));
    QVERIFY(!QFileInfo::exists(watch + QStringLiteral("/Organized/Documents/second.txt")));
}

// Each row sets a control by option, by settings file or by both, and gives the complete result on
// disk and in the output. The disk lists must be written in sorted order, capitals before small
// letters, as the test sorts what it finds; "<today>" stands for the folder named after the
// current date.
void TestCli::controls_from_settings_and_options_data() {
    QTest::addColumn<QByteArray>("settings"); // config.json in the working directory; empty: none
    QTest::addColumn<QStringList>("options"); // after "organize FOLDER --json"; @ stands for the sandbox
    QTest::addColumn<QStringList>("files");   // below the watch folder; content = name
    QTest::addColumn<QStringList>("disk");    // every file below the sandbox's watch and bk folders
    QTest::addColumn<QStringList>("reasons"); // "name:reason" per file reported, sorted

    // One list mixes both forms: ".pdf" as an extension and "IMG_*" as a name pattern. The spaces
    // after the comma must not matter.
    QTest::newRow("--types: the rest left in place as filtered")
        << QByteArray() << QStringList{"--types", ".pdf, IMG_*"} << QStringList{"a.pdf", "b.txt", "IMG_1.png"}
        << QStringList{"watch/Organized/Documents/a.pdf", "watch/Organized/Images/IMG_1.png", "watch/b.txt"}
        << QStringList{"IMG_1.png:classifier", "a.pdf:classifier", "b.txt:filtered"};
    QTest::newRow("file_types from the settings file")
        << QByteArray(R"({"file_types": ".txt"})") << QStringList{} << QStringList{"a.pdf", "b.txt"}
        << QStringList{"watch/Organized/Documents/b.txt", "watch/a.pdf"}
        << QStringList{"a.pdf:filtered", "b.txt:classifier"};
    // The settings file allows .txt and the option *.pdf. Only the PDF moves, so the option
    // replaces the saved list and is not added to it.
    QTest::newRow("--types over the settings file")
        << QByteArray(R"({"file_types": ".txt"})") << QStringList{"--types", "*.pdf"} << QStringList{"a.pdf", "b.txt"}
        << QStringList{"watch/Organized/Documents/a.pdf", "watch/b.txt"}
        << QStringList{"a.pdf:classifier", "b.txt:filtered"};
    QTest::newRow("without --recursive subfolders stay")
        << QByteArray() << QStringList{} << QStringList{"sub/c.txt"} << QStringList{"watch/sub/c.txt"} << QStringList{};
    // The two files share a name but hold different bytes, as the content is the relative path
    // ("c.txt" and "sub/c.txt"). So this is a clash of names and no duplicate, and the second one
    // becomes c_1.txt.
    QTest::newRow("--recursive") << QByteArray() << QStringList{"--recursive"} << QStringList{"c.txt", "sub/c.txt"}
                                 << QStringList{"watch/Organized/Documents/c.txt", "watch/Organized/Documents/c_1.txt"}
                                 << QStringList{"c.txt:classifier", "c.txt:classifier"};
    QTest::newRow("recursive from the settings file")
        << QByteArray(R"({"recursive": true})") << QStringList{} << QStringList{"sub/c.txt"}
        << QStringList{"watch/Organized/Documents/c.txt"} << QStringList{"c.txt:classifier"};
    QTest::newRow("--backup") << QByteArray() << QStringList{"--backup"} << QStringList{"a.txt"}
                              << QStringList{"watch/Organized/Backups/<today>/a.txt", "watch/Organized/Documents/a.txt"}
                              << QStringList{"a.txt:classifier"};
    QTest::newRow("--backup DIR") << QByteArray() << QStringList{"--backup", "@/bk"} << QStringList{"a.txt"}
                                  << QStringList{"bk/<today>/a.txt", "watch/Organized/Documents/a.txt"}
                                  << QStringList{"a.txt:classifier"};
    // The relative path starts from the working directory, where config.json lies: "../bk" seen
    // from work is the sandbox's bk folder.
    QTest::newRow("backup and its folder from the settings file")
        << QByteArray(R"({"backup_before_move": true, "backup_folder": "../bk"})") << QStringList{}
        << QStringList{"a.txt"} << QStringList{"bk/<today>/a.txt", "watch/Organized/Documents/a.txt"}
        << QStringList{"a.txt:classifier"};
    QTest::newRow("rules on") << QByteArray() << QStringList{} << QStringList{"my_screenshot.png"}
                              << QStringList{"watch/Organized/Screenshots/my_screenshot.png"}
                              << QStringList{"my_screenshot.png:rule"};
    QTest::newRow("--no-rules") << QByteArray() << QStringList{"--no-rules"} << QStringList{"my_screenshot.png"}
                                << QStringList{"watch/Organized/Images/my_screenshot.png"}
                                << QStringList{"my_screenshot.png:classifier"};
    QTest::newRow("rules_engine off in the settings file")
        << QByteArray(R"({"rules_engine": false})") << QStringList{} << QStringList{"my_screenshot.png"}
        << QStringList{"watch/Organized/Images/my_screenshot.png"} << QStringList{"my_screenshot.png:classifier"};
    // plan.txt is the one name for which the test writes the text the second rule looks for, so
    // only this file can match it. The next two rows switch the reading of content off, and the
    // same file falls back to its extension.
    QTest::newRow("content rule with content analysis")
        << QByteArray() << QStringList{} << QStringList{"plan.txt"} << QStringList{"watch/Organized/Secret/plan.txt"}
        << QStringList{"plan.txt:rule"};
    QTest::newRow("--no-content: content rules cannot match")
        << QByteArray() << QStringList{"--no-content"} << QStringList{"plan.txt"}
        << QStringList{"watch/Organized/Documents/plan.txt"} << QStringList{"plan.txt:classifier"};
    QTest::newRow("content_analysis off in the settings file")
        << QByteArray(R"({"content_analysis": false})") << QStringList{} << QStringList{"plan.txt"}
        << QStringList{"watch/Organized/Documents/plan.txt"} << QStringList{"plan.txt:classifier"};
}

// Runs one row and compares three independent accounts of it: the files on disk, the lines printed
// and the rows in the store. An error in one of them shows as a disagreement even when the other
// two look right.
void TestCli::controls_from_settings_and_options() {
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, options);
    QFETCH(QStringList, files);
    QFETCH(QStringList, disk);
    QFETCH(QStringList, reasons);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    // Made for each row, used or not, so that the listing further down can walk it without asking.
    sandbox.make_dir(QStringLiteral("bk"));
    if (!settings.isEmpty()) {
        sandbox.write_file(QStringLiteral("work/config.json"), settings);
    }
    // The default rules and one that needs the file's text.
    sandbox.write_file(QStringLiteral("work/organization_rules.json"),
                       R"([{"id": 1, "name": "Screenshots", "pattern": "*screenshot*", "target_folder": "Screenshots",
             "conditions": {}, "priority": 10, "enabled": true},
            {"id": 2, "name": "Secret", "pattern": "*", "target_folder": "Secret",
             "conditions": {"contains_text": "launch code"}, "priority": 20, "enabled": true}])");
    for (const QString& file : files) {
        // Content equals the relative path, which makes the files of one row differ from each
        // other and keeps the duplicate check out of the picture.
        sandbox.write_file(QStringLiteral("watch/") + file,
                           file == QLatin1String("plan.txt") ? QByteArray("the launch code is 1234") : file.toUtf8());
    }
    QStringList arguments{QStringLiteral("organize"), watch, QStringLiteral("--json")};
    for (const QString& option : options) {
        // replace() changes the string it is called on, so it works on a copy; the row's list is
        // constant. "@/bk" becomes the sandbox's root followed by "/bk".
        arguments << QString(option).replace(QLatin1Char('@'), sandbox.root());
    }
    const Outcome outcome = run_cli(arguments, sandbox.work_dir());
    QVERIFY2(outcome.status == 0, outcome.err.constData());
    // (The stand-in PDFs and images are no real ones; only the analyzer may say so.)
    QVERIFY2(!outcome.err.contains("Error organizing"), outcome.err.constData());

    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QStringList on_disk;
    for (const QString& top : {QStringLiteral("watch"), QStringLiteral("bk")}) {
        QDirIterator it(sandbox.path(top), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Paths are made relative to the sandbox and today's date is replaced, which turns the
            // changing parts into the fixed text of the table, as in "bk/<today>/a.txt".
            on_disk << QDir(sandbox.root()).relativeFilePath(it.next()).replace(date, QStringLiteral("<today>"));
        }
    }
    on_disk.sort();
    QCOMPARE(on_disk, disk);

    QStringList reported;
    const QList<QJsonObject> lines = json_lines(outcome.out);
    QVERIFY(!lines.isEmpty());
    // Leaves out the last line, the summary. With no file reported the list holds just the
    // summary, and the loop does nothing.
    for (const QJsonObject& line : lines.mid(0, lines.size() - 1)) {
        reported << QFileInfo(line.value(QStringLiteral("source")).toString()).fileName() + QLatin1Char(':') +
                        line.value(QStringLiteral("reason")).toString();
        // A move with a backup names it, and the backup holds the file's bytes.
        if (line.contains(QStringLiteral("backup"))) {
            QCOMPARE(bytes_of(line.value(QStringLiteral("backup")).toString()),
                     bytes_of(line.value(QStringLiteral("destination")).toString()));
        }
    }
    reported.sort();
    QCOMPARE(reported, reasons);
    const QJsonObject summary = lines.last().value(QStringLiteral("summary")).toObject();
    QCOMPARE(summary.value(QStringLiteral("filtered")).toInt(), static_cast<int>(reasons.filter(":filtered").size()));

    // The store holds a row for each move, none for a file left in place; a backup row for each backup.
    const QStringList rows = rows_of(sandbox.store_path());
    // One row per file that moved: in the first row of the table three files are reported and one
    // is filtered, so two rows are expected.
    QCOMPARE(rows.filter(QRegularExpression(QStringLiteral("^file_operations\\|"))).size(),
             reasons.size() - reasons.filter(":filtered").size());
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(sandbox.store_path()).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    // Backups have a table of their own that rows_of() does not read, so it is counted here
    // directly.
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM file_backups", -1, &count, nullptr);
    QCOMPARE(sqlite3_step(count), SQLITE_ROW);
    // Only backups lie in a dated folder, so the expected paths with "<today>" give the number of
    // backup rows.
    QCOMPARE(sqlite3_column_int(count, 0), static_cast<int>(disk.filter(QStringLiteral("<today>")).size()));
    sqlite3_finalize(count);
    sqlite3_close(db);
}

// watch --recursive takes a file in a subfolder made after the start; with auto_organize off
// in the settings file it only reports where a file would go.
void TestCli::watch_follows_subfolders_and_auto_organize() {
#ifdef Q_OS_WIN
    QSKIP("a watch stops on SIGTERM, which Windows has no way to send to another process");
#else
    // Both settings run the same steps in a new sandbox each, and the checks at the end turn on
    // the flag: what is reported must be equal, what happens on disk the opposite.
    for (const bool auto_organize : {true, false}) {
        test::TestSandbox sandbox;
        const QString watch = sandbox.make_dir(QStringLiteral("watch"));
        if (!auto_organize) {
            sandbox.write_file(QStringLiteral("work/config.json"), R"({"auto_organize": false})");
        }
        QProcess process;
        process.setWorkingDirectory(sandbox.work_dir());
        process.start(QStringLiteral(ORDIVANE_CLI_PATH),
                      {QStringLiteral("--workdir"), sandbox.work_dir(), QStringLiteral("watch"), watch,
                       QStringLiteral("--recursive"), QStringLiteral("--json")});
        QVERIFY(process.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(sandbox.app_data_dir()).isDir() || !auto_organize, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(logged(sandbox, QStringLiteral("Started monitoring ") + watch), 30000);
        QVERIFY(QDir(watch).mkpath(QStringLiteral("new/deeper")));
        // Gives the running watch a moment with the new folders before a file arrives in them, so
        // the case is about a file in a subfolder the watch did not know at its start.
        QTest::qWait(200);
        sandbox.write_file(QStringLiteral("watch/new/deeper/late.txt"), "late");
        // Each read empties the process's buffer, so the pieces are added up; a single read could
        // hold half of the name, or the line could have been taken by an earlier attempt.
        QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("late.txt"), 10000);
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        // What was printed between the last poll and the exit is still in the buffer and is needed
        // for complete lines.
        out += process.readAllStandardOutput();
        const QJsonObject first = json_lines(out).first();
        QCOMPARE(first.value(QStringLiteral("reason")).toString(), QStringLiteral("classifier"));
        // With auto_organize off the line is marked as a dry run, yet it names the same reason and
        // destination as a real move.
        QCOMPARE(first.value(QStringLiteral("dry_run")).toBool(), !auto_organize);
        QCOMPARE(first.value(QStringLiteral("destination")).toString(),
                 watch + QStringLiteral("/Organized/Documents/late.txt"));
        QCOMPARE(QFileInfo::exists(watch + QStringLiteral("/new/deeper/late.txt")), !auto_organize);
        QCOMPARE(QFileInfo::exists(watch + QStringLiteral("/Organized/Documents/late.txt")), auto_organize);
    }
#endif
}

// organize A B takes both folders, each into its own Organized folder, and refuses a folder
// inside another; watch A B C watches all three, and a folder that goes away ends only its watch.
void TestCli::several_folders_in_one_run() {
    test::TestSandbox sandbox;
    const QString a = sandbox.make_dir(QStringLiteral("a"));
    const QString b = sandbox.make_dir(QStringLiteral("b"));
    // The same name with different contents in both folders: a shared output folder would show as
    // a renamed file, and a mix-up of the two as wrong bytes.
    sandbox.write_file(QStringLiteral("a/same.txt"), "from a");
    sandbox.write_file(QStringLiteral("b/same.txt"), "from b");
    const Outcome organized = run_cli({QStringLiteral("organize"), a, b, QStringLiteral("--json")}, sandbox.work_dir());
    QCOMPARE(organized.status, 0);
    QCOMPARE(bytes_of(a + QStringLiteral("/Organized/Documents/same.txt")), QByteArray("from a"));
    QCOMPARE(bytes_of(b + QStringLiteral("/Organized/Documents/same.txt")), QByteArray("from b"));
    QCOMPARE(reasons_of(json_lines(organized.out)),
             (QStringList{QStringLiteral("same.txt:classifier"), QStringLiteral("same.txt:classifier")}));

    // Made after the first run, inside a folder that is itself on the command line. Its files
    // would belong to two watch folders at once, so the whole command is refused.
    const QString inner = sandbox.make_dir(QStringLiteral("a/inner"));
    const Outcome refused = run_cli({QStringLiteral("organize"), a, inner}, sandbox.work_dir());
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(
                 QStringLiteral("The watch folder %1 lies inside the watch folder %2").arg(inner, a).toUtf8()),
             refused.err.constData());

#ifndef Q_OS_WIN
    const QString c = sandbox.make_dir(QStringLiteral("c"));
    QProcess process;
    process.setWorkingDirectory(sandbox.work_dir());
    process.start(QStringLiteral(ORDIVANE_CLI_PATH),
                  {QStringLiteral("--workdir"), sandbox.work_dir(), QStringLiteral("watch"), a, b, c});
    QVERIFY(process.waitForStarted());
    QByteArray out;
    // Waits for the line that names all three folders, so the removal that follows hits a watch
    // that is already running.
    QTRY_VERIFY_WITH_TIMEOUT(
        (out += process.readAllStandardOutput()).contains(QStringLiteral("Watching %1, %2, %3").arg(a, b, c).toUtf8()),
        30000);
    QVERIFY(QDir(b).removeRecursively());
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError())
                                 .contains(QStringLiteral("Watch folder unavailable: %1").arg(b).toUtf8()),
                             30000);
    QVERIFY2(err.contains("Watching the other folders."), err.constData());
    // Written after the loss of b was reported, so moving it proves that the watch of c went on.
    sandbox.write_file(QStringLiteral("c/late.txt"), "late");
    QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("late.txt"), 30000);
    QVERIFY(process.state() == QProcess::Running);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(30000));
    // A folder that could not be watched to the end is a failure of the run.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(QFileInfo::exists(c + QStringLiteral("/Organized/Documents/late.txt")));
#endif
}

// Without a folder on the command line, organize and watch take the watch folders config.json
// switches on, each with its own output folder and subfolders switch; a folder named on the
// command line is the only one taken, with its saved output folder when it is one of them.
void TestCli::folders_from_the_settings_file() {
    test::TestSandbox sandbox;
    const QString a = sandbox.make_dir(QStringLiteral("a"));
    const QString b = sandbox.make_dir(QStringLiteral("b"));
    const QString off = sandbox.make_dir(QStringLiteral("off"));
    const QString sorted = sandbox.path(QStringLiteral("sorted"));
    // Builds config.json with a and b switched on or off as asked; the third folder stays off in
    // every version.
    const auto settings = [&](bool a_on, bool b_on) {
        const auto entry = [](const QString& path, const QString& output, bool recursive, bool enabled) {
            return QStringLiteral(R"({"path": "%1", "output_folder": "%2", "recursive": %3, "enabled": %4})")
                .arg(path, output, recursive ? "true" : "false", enabled ? "true" : "false");
        };
        // The top-level recursive is false while the entry for b says true, and the top-level
        // output folder is empty while b has one. A result that follows b's entry therefore cannot
        // come from the general settings.
        return QStringLiteral(R"({"watch_folder": "%1", "output_folder": "", "recursive": false,
            "watch_folders": [%2, %3, %4]})")
            .arg(a, entry(a, QString(), false, a_on), entry(b, sorted, true, b_on), entry(off, QString(), false, false))
            .toUtf8();
    };
    sandbox.write_file(QStringLiteral("work/config.json"), settings(true, true));
    sandbox.write_file(QStringLiteral("a/one.txt"), "one");
    sandbox.write_file(QStringLiteral("b/deep/two.txt"), "two");
    sandbox.write_file(QStringLiteral("off/three.txt"), "three");
    test::age_files(a);
    test::age_files(b + QStringLiteral("/deep"));
    test::age_files(off);

    const Outcome all = run_cli({QStringLiteral("organize"), QStringLiteral("--json")}, sandbox.work_dir());
    QCOMPARE(all.status, 0);
    QCOMPARE(bytes_of(a + QStringLiteral("/Organized/Documents/one.txt")), QByteArray("one"));
    // b's own output folder, and its subfolders switch takes deep/two.txt.
    QCOMPARE(bytes_of(sorted + QStringLiteral("/Documents/two.txt")), QByteArray("two"));
    // The folder that is switched off is left untouched: its file stays and no Organized folder is
    // made in it.
    QVERIFY(QFileInfo::exists(off + QStringLiteral("/three.txt")));
    QVERIFY(!QFileInfo::exists(off + QStringLiteral("/Organized")));

    // One folder named: only it, into its saved output folder.
    sandbox.write_file(QStringLiteral("a/four.txt"), "four");
    sandbox.write_file(QStringLiteral("b/five.txt"), "five");
    test::age_files(a);
    test::age_files(b);
    const Outcome named = run_cli({QStringLiteral("organize"), b}, sandbox.work_dir());
    QCOMPARE(named.status, 0);
    QCOMPARE(bytes_of(sorted + QStringLiteral("/Documents/five.txt")), QByteArray("five"));
    // a is switched on in the settings, yet a folder named on the command line replaces the saved
    // list, so its new file stays.
    QVERIFY(QFileInfo::exists(a + QStringLiteral("/four.txt")));

    // Every folder switched off and none named: nothing to take.
    sandbox.write_file(QStringLiteral("work/config.json"), settings(false, false));
    const Outcome none = run_cli({QStringLiteral("watch")}, sandbox.work_dir());
    // Treated like a missing argument, hence 2: the command has no folder to work on and ends
    // instead of watching nothing.
    QCOMPARE(none.status, 2);
    QVERIFY2(none.err.contains("watch: missing folder: none given, and config.json names no watch folder that is "
                               "switched on"),
             none.err.constData());

#ifndef Q_OS_WIN
    // watch without a folder watches the folders switched on.
    sandbox.write_file(QStringLiteral("work/config.json"), settings(false, true));
    QProcess process;
    process.setWorkingDirectory(sandbox.work_dir());
    process.start(QStringLiteral(ORDIVANE_CLI_PATH),
                  {QStringLiteral("--workdir"), sandbox.work_dir(), QStringLiteral("watch")});
    QVERIFY(process.waitForStarted());
    QByteArray out;
    // The text after the folder is part of the match, so a second folder in the list would not
    // fit: b is the only one watched.
    QTRY_VERIFY_WITH_TIMEOUT(
        (out += process.readAllStandardOutput()).contains(QStringLiteral("Watching %1 (Ctrl+C").arg(b).toUtf8()),
        30000);
    sandbox.write_file(QStringLiteral("b/late.txt"), "late");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(sorted + QStringLiteral("/Documents/late.txt")), 30000);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    // four.txt has been waiting in a since the second run; a is switched off now, so the watch
    // must not pick it up either.
    QVERIFY(QFileInfo::exists(a + QStringLiteral("/four.txt")));
#endif
}

// Without --workdir the command works in the per-user configuration folder the window from the
// menu uses: its rules apply, and nothing is written into the folder the command started in.
void TestCli::home_is_the_user_config_folder() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    sandbox.write_file(QStringLiteral("watch/tax_2024.txt"), "numbers");
    const QString user_folder = test::app_folder_below(sandbox.path(QStringLiteral("config")));
    // write_file() takes paths below the sandbox, so the absolute configuration folder is turned
    // into a relative one first.
    const QString user_relative = QDir(sandbox.root()).relativeFilePath(user_folder);
    sandbox.write_file(user_relative + QStringLiteral("/organization_rules.json"),
                       R"([{"id": 1, "name": "Tax", "pattern": "tax_*", "target_folder": "Tax"}])");
    sandbox.write_file(user_relative + QStringLiteral("/config.json"), R"({"max_file_size_mb": 1})");
    // A rules file in the starting folder is not the window's.
    sandbox.write_file(QStringLiteral("work/organization_rules.json"),
                       R"([{"id": 1, "name": "Here", "pattern": "*", "target_folder": "Here"}])");
    const QProcessEnvironment environment = environment_with_config(sandbox);

    const Outcome listed = run_cli_from({QStringLiteral("rules"), QStringLiteral("list"), QStringLiteral("--json")},
                                        sandbox.work_dir(), environment);
    QCOMPARE(listed.status, 0);
    const QList<QJsonObject> rules = json_lines(listed.out);
    // One rule with the name Tax means the user's file was read. The file in the starting folder
    // also has one rule, so the name decides and not the number.
    QCOMPARE(rules.size(), 1);
    QCOMPARE(rules.first().value(QStringLiteral("name")).toString(), QStringLiteral("Tax"));

    const Outcome organized =
        run_cli_from({QStringLiteral("organize"), QStringLiteral("../watch")}, sandbox.work_dir(), environment);
    QVERIFY2(organized.status == 0, organized.err.constData());
    QVERIFY(QFileInfo::exists(watch + QStringLiteral("/Organized/Tax/tax_2024.txt")));
    // The starting folder holds the same single file as before, so no settings, store or log ended
    // up there.
    QCOMPARE(QDir(sandbox.work_dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"organization_rules.json"});

    // The folder is made when it is missing: a first use before the window ever ran.
    QVERIFY(QDir(user_folder).removeRecursively());
    const Outcome fresh = run_cli_from({QStringLiteral("rules"), QStringLiteral("list"), QStringLiteral("--json")},
                                       sandbox.work_dir(), environment);
    QCOMPARE(fresh.status, 0);
    QCOMPARE(json_lines(fresh.out).size(), 6); // the defaults, read without writing a file
}

// --workdir names where the rules and settings live; paths typed on the command line still mean
// what they mean where the command was started.
void TestCli::paths_are_relative_to_the_starting_folder() {
    test::TestSandbox sandbox;
    sandbox.make_dir(QStringLiteral("elsewhere"));
    sandbox.make_dir(QStringLiteral("s"));
    QVERIFY(QFile::copy(test::fixture_path(QStringLiteral("rgb.png")), sandbox.path(QStringLiteral("s/x.png"))));
    // Started in the sandbox's root with another working directory. There is no s/x.png below
    // elsewhere, so the command can only find the file by resolving it against the starting
    // folder.
    const Outcome tested =
        run_cli_from({QStringLiteral("--workdir"), QStringLiteral("elsewhere"), QStringLiteral("rules"),
                      QStringLiteral("test"), QStringLiteral("s/x.png"), QStringLiteral("--json")},
                     sandbox.root());
    QVERIFY2(tested.status == 0, tested.err.constData());
    const QJsonObject plan = json_lines(tested.out).value(0);
    QCOMPARE(plan.value(QStringLiteral("source")).toString(), sandbox.path(QStringLiteral("s/x.png")));
    QCOMPARE(plan.value(QStringLiteral("category")).toString(), QStringLiteral("Images"));

    sandbox.write_file(QStringLiteral("w/a.txt"), "a");
    // All three paths, the folder, the output and the backup, are relative, and each must be found
    // below the starting folder.
    const Outcome organized = run_cli_from({QStringLiteral("--workdir"), QStringLiteral("elsewhere"),
                                            QStringLiteral("organize"), QStringLiteral("w"), QStringLiteral("--output"),
                                            QStringLiteral("out"), QStringLiteral("--backup"), QStringLiteral("bk")},
                                           sandbox.root());
    QVERIFY2(organized.status == 0, organized.err.constData());
    QVERIFY(QFileInfo::exists(sandbox.path(QStringLiteral("out/Documents/a.txt"))));
    // One folder below bk: the dated folder of this run's backup.
    QCOMPARE(QDir(sandbox.path(QStringLiteral("bk"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    // The rules file was made in the working directory, not where the command started.
    QVERIFY(QFileInfo::exists(sandbox.path(QStringLiteral("elsewhere/organization_rules.json"))));
    QVERIFY(!QFileInfo::exists(sandbox.path(QStringLiteral("organization_rules.json"))));
}

// Uses the same five entries with the two switches include_hidden and recursive in all four
// combinations. The reasons column lists what is reported; an entry in a folder that is not
// entered gets no line at all, so it appears under stay and not under reasons.
void TestCli::entries_left_alone_on_purpose_data() {
    QTest::addColumn<QByteArray>("settings"); // config.json; empty: none
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<QStringList>("stay");  // below the watch folder, still there after the run
    QTest::addColumn<QStringList>("moved"); // below Organized
    QTest::newRow("hidden files left alone")
        << QByteArray() << QStringList{".hidden.txt:hidden", "link.txt:symlink", "plain.txt:classifier"}
        << QStringList{".hidden.txt", "link.txt", ".cache/inside.txt", "sub/.dot.txt"}
        << QStringList{"Documents/plain.txt"};
    // Without recursive the subfolders are not entered, so .cache/inside.txt and sub/.dot.txt stay
    // even though hidden files are allowed.
    QTest::newRow("hidden files included")
        << QByteArray(R"({"include_hidden": true})")
        << QStringList{".hidden.txt:classifier", "link.txt:symlink", "plain.txt:classifier"}
        << QStringList{"link.txt", ".cache/inside.txt", "sub/.dot.txt"}
        << QStringList{"Documents/.hidden.txt", "Documents/plain.txt"};
    // sub is entered and its dot file reported as hidden, but .cache is itself hidden: inside.txt
    // stays without being mentioned.
    QTest::newRow("recursive: hidden folders not entered")
        << QByteArray(R"({"recursive": true})")
        << QStringList{".dot.txt:hidden", ".hidden.txt:hidden", "link.txt:symlink", "plain.txt:classifier"}
        << QStringList{".hidden.txt", "link.txt", ".cache/inside.txt", "sub/.dot.txt"}
        << QStringList{"Documents/plain.txt"};
    QTest::newRow("recursive with hidden files")
        << QByteArray(R"({"recursive": true, "include_hidden": true})")
        << QStringList{".dot.txt:classifier", ".hidden.txt:classifier", "inside.txt:classifier", "link.txt:symlink",
                       "plain.txt:classifier"}
        << QStringList{"link.txt"}
        << QStringList{"Documents/.dot.txt", "Documents/.hidden.txt", "Documents/inside.txt", "Documents/plain.txt"};
}

// Left alone on purpose: the run ends well, each file is reported with its reason, nothing of it
// is recorded, and a second run says the same without adding a row.
void TestCli::entries_left_alone_on_purpose() {
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, reasons);
    QFETCH(QStringList, stay);
    QFETCH(QStringList, moved);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    if (!settings.isEmpty()) {
        sandbox.write_file(QStringLiteral("work/config.json"), settings);
    }
    sandbox.write_file(QStringLiteral("watch/plain.txt"), "plain");
    sandbox.write_file(QStringLiteral("watch/.hidden.txt"), "hidden");
    sandbox.write_file(QStringLiteral("watch/.cache/inside.txt"), "inside");
    sandbox.write_file(QStringLiteral("watch/sub/.dot.txt"), "dot");
    // The target lies outside the watch folder, so if the link were followed, a file elsewhere
    // would move or change.
    const QString target = sandbox.write_file(QStringLiteral("target.txt"), "target");
    MAKE_SYMLINK_OR_SKIP(target, watch + QStringLiteral("/link.txt"));
    const QString db_path = sandbox.store_path();

    const Outcome first = run_cli({QStringLiteral("organize"), watch, QStringLiteral("--json")}, sandbox.work_dir());
    QVERIFY2(first.status == 0, first.err.constData());
    const QList<QJsonObject> lines = json_lines(first.out);
    QCOMPARE(reasons_of(lines), reasons);
    const QJsonObject summary = lines.last().value(QStringLiteral("summary")).toObject();
    QCOMPARE(summary.value(QStringLiteral("symlink")).toInt(), 1);
    QCOMPARE(summary.value(QStringLiteral("hidden")).toInt(),
             static_cast<int>(reasons.filter(QStringLiteral(":hidden")).size()));
    QCOMPARE(summary.value(QStringLiteral("error")).toInt(), 0);
    for (const QJsonObject& line : lines) {
        if (line.value(QStringLiteral("reason")) == QStringLiteral("symlink")) {
            QCOMPARE(line.value(QStringLiteral("message")).toString(), QStringLiteral("Symbolic link left in place"));
        } else if (line.value(QStringLiteral("reason")) == QStringLiteral("hidden")) {
            QCOMPARE(line.value(QStringLiteral("message")).toString(), QStringLiteral("Hidden file left in place"));
        }
    }
    for (const QString& path : stay) {
        // isFile() follows links, so the entry link.txt passes here through its target; that it is
        // still a link is checked separately below.
        QVERIFY2(QFileInfo(watch + QLatin1Char('/') + path).isFile(), qPrintable(path));
    }
    for (const QString& path : moved) {
        QVERIFY2(QFileInfo(watch + QStringLiteral("/Organized/") + path).isFile(), qPrintable(path));
    }
    QVERIFY(QFileInfo(watch + QStringLiteral("/link.txt")).isSymLink());
    QCOMPARE(bytes_of(target), QByteArray("target"));
    const int rows = operation_rows(db_path);
    // Only moves are recorded: with both switches off, three files are reported and one row
    // exists.
    QCOMPARE(rows, static_cast<int>(moved.size()));

    const Outcome second = run_cli({QStringLiteral("organize"), watch}, sandbox.work_dir());
    QVERIFY2(second.status == 0, second.err.constData());
    // The second run uses the plain output, which covers the wording a person sees for a file that
    // stays.
    QVERIFY2(second.out.contains("link.txt stays (symbolic link)"), second.out.constData());
    QCOMPARE(operation_rows(db_path), rows);
}

// Applies three kinds of damage to two commands that only read the store. The sentence column
// separates a store whose content is broken from one that may not be opened, since the user has to
// do different things about them.
void TestCli::damaged_store_is_reported_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("sentence");
    for (const char* command : {"history", "stats"}) {
        QTest::addRow("%s: not a database", command)
            << QString::fromLatin1(command) << QStringLiteral("garbage") << QStringLiteral("is damaged");
        QTest::addRow("%s: torn pages", command)
            << QString::fromLatin1(command) << QStringLiteral("torn") << QStringLiteral("is damaged");
        QTest::addRow("%s: unreadable", command)
            << QString::fromLatin1(command) << QStringLiteral("unreadable") << QStringLiteral("cannot be read");
    }
}

// A store that cannot be read must not answer "nothing recorded".
void TestCli::damaged_store_is_reported() {
    QFETCH(QString, command);
    QFETCH(QString, damage);
    QFETCH(QString, sentence);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    // Forty files with different contents give forty recorded moves, which makes the store large
    // enough for the size check in the torn case.
    for (int i = 0; i < 40; ++i) {
        sandbox.write_file(QStringLiteral("watch/file_%1.txt").arg(i), QByteArray::number(i).repeated(300));
    }
    QCOMPARE(run_cli({QStringLiteral("organize"), watch}, sandbox.work_dir()).status, 0);
    const QString db_path = sandbox.store_path();
    // The command works on the intact store first, so a failure later comes from the damage.
    QCOMPARE(run_cli({command}, sandbox.work_dir()).status, 0);
    // Pages may still stand in the write-ahead log, and SQLite would read them from there. Without
    // the two side files the main file alone decides what the command sees.
    QFile::remove(db_path + QStringLiteral("-wal"));
    QFile::remove(db_path + QStringLiteral("-shm"));
    QFile file(db_path);
    if (damage == u"garbage") {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("this is no database at all").repeated(200));
    } else if (damage == u"torn") {
        // The header stays, every page after the first is overwritten.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.size() > 8192);
        // Everything from byte 4096 on is overwritten and the length stays the same. The header
        // still looks like a database, so the damage shows only when the pages are read.
        file.seek(4096);
        file.write(QByteArray(static_cast<int>(file.size() - 4096), '\x5a'));
    } else {
#if defined(Q_OS_WIN)
        QSKIP("Windows keeps no read permission in mode bits; only an access list denies reading");
#endif
        // An empty set of permissions denies reading to the owner too.
        QVERIFY(file.setPermissions(QFileDevice::Permissions()));
        // Some accounts read files whatever the permissions say, and then the situation does not
        // exist.
        if (QFile(db_path).open(QIODevice::ReadOnly)) {
            QSKIP("this account can read any file");
        }
    }
    file.close();

    const Outcome outcome = run_cli({command}, sandbox.work_dir());
    // Read and write permission come back before the checks, because a failing check leaves the
    // function.
    QFile(db_path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(outcome.status, 1);
    // Nothing on standard output, so a script cannot take a store that failed to open for an empty
    // history.
    QVERIFY(outcome.out.isEmpty());
    const QString expected = QStringLiteral("ordivane-cli: The database file %1 %2").arg(db_path, sentence);
    QVERIFY2(QString::fromUtf8(outcome.err).contains(expected), outcome.err.constData());
}

// Checks the order of precedence for the output folder: the saved one replaces the default below
// the watch folder, and --output replaces the saved one. The last part shows that the check for an
// output folder holding the watch folder applies to the saved value too.
void TestCli::output_folder_from_the_settings_file() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    sandbox.write_file(QStringLiteral("watch/a.txt"), "a");
    sandbox.write_file(QStringLiteral("watch/b.txt"), "b");
    sandbox.write_file(
        QStringLiteral("work/config.json"),
        QStringLiteral(R"({"output_folder": "%1"})").arg(sandbox.path(QStringLiteral("sorted"))).toUtf8());
    // The pattern takes a.txt only and leaves b.txt in place, so that the second run still has a
    // file to move.
    const Outcome outcome = run_cli(
        {QStringLiteral("organize"), watch, QStringLiteral("--types"), QStringLiteral("a*")}, sandbox.work_dir());
    QVERIFY2(outcome.status == 0, outcome.err.constData());
    QVERIFY(QFileInfo::exists(sandbox.path(QStringLiteral("sorted/Documents/a.txt"))));
    QVERIFY(!QFileInfo::exists(watch + QStringLiteral("/Organized")));
    // --output still wins over it.
    const Outcome overridden =
        run_cli({QStringLiteral("organize"), watch, QStringLiteral("--output"), sandbox.path(QStringLiteral("given"))},
                sandbox.work_dir());
    QVERIFY2(overridden.status == 0, overridden.err.constData());
    QVERIFY(QFileInfo::exists(sandbox.path(QStringLiteral("given/Documents/b.txt"))));

    // An output folder in the settings file that holds the folder is refused there too.
    sandbox.write_file(QStringLiteral("work/config.json"),
                       QStringLiteral(R"({"output_folder": "%1"})").arg(sandbox.root()).toUtf8());
    sandbox.write_file(QStringLiteral("watch/c.txt"), "c");
    const Outcome refused = run_cli({QStringLiteral("organize"), watch}, sandbox.work_dir());
    // The same mistake on the command line gives 2; coming from the settings file it gives 1,
    // because the command line itself is correct.
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains("is the folder to organize or holds it (output_folder in config.json)"),
             refused.err.constData());
    QVERIFY(QFileInfo::exists(watch + QStringLiteral("/c.txt")));
}

// One value of the wrong type refuses the file whole: a key before it does not apply either.
void TestCli::refused_settings_file_is_refused_whole() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    sandbox.write_file(QStringLiteral("watch/sub/c.txt"), "c");
    sandbox.write_file(QStringLiteral("watch/a.txt"), "a");
    sandbox.write_file(QStringLiteral("work/config.json"), R"({"recursive": true, "max_file_size_mb": "big"})");
    const Outcome outcome = run_cli({QStringLiteral("organize"), watch, QStringLiteral("--json")}, sandbox.work_dir());
    // Ignored settings are reported on standard error but do not stop the run, which goes on with
    // the defaults. A broken rules file, in the next case, does stop it.
    QVERIFY2(outcome.status == 0, outcome.err.constData());
    QVERIFY2(outcome.err.contains("ordivane-cli: settings ignored: " + sandbox.work_dir().toUtf8() + "/config.json"),
             outcome.err.constData());
    QCOMPARE(reasons_of(json_lines(outcome.out)), QStringList{"a.txt:classifier"});
    QVERIFY(QFileInfo::exists(watch + QStringLiteral("/sub/c.txt")));
}

// Three stages at which loading can fail: the text is not JSON, the JSON is not a list, and an
// entry in the list has a field of the wrong type. In the last case the first rule is valid, but
// it must not be used without the second.
void TestCli::rules_file_that_cannot_be_loaded_stops_the_run_data() {
    QTest::addColumn<QByteArray>("rules"); // the rules file's bytes
    QTest::addColumn<QString>("error_part");
    QTest::newRow("one malformed rule")
        << QByteArray(R"([{"id": 1, "name": "Logs", "pattern": "*.log", "target_folder": "Logs"},
                          {"id": 2, "name": 7, "pattern": "*.txt", "target_folder": "Text"}])")
        << QStringLiteral("name");
    QTest::newRow("not JSON") << QByteArray("[{\"id\": 1,") << QStringLiteral("parse error");
    QTest::newRow("not a list") << QByteArray(R"({"rules": []})") << QStringLiteral("not a list");
}

// Without its rules a run would file everything by extension: it does not start, the rules file
// stays as it is, and --no-rules runs without them.
void TestCli::rules_file_that_cannot_be_loaded_stops_the_run() {
    QFETCH(QByteArray, rules);
    QFETCH(QString, error_part);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    sandbox.write_file(QStringLiteral("watch/server.log"), "boot");
    const QString rules_path = sandbox.write_file(QStringLiteral("work/organization_rules.json"), rules);
    const QString sentence = QStringLiteral("ordivane-cli: The rules file %1 cannot be loaded: ").arg(rules_path);

    // Every command that needs the rules has to refuse, including the dry run and the two rules
    // commands, which would change nothing anyway. One sandbox is enough for all five, as each
    // round also checks that the previous state is still there.
    for (const QStringList& command :
         {QStringList{QStringLiteral("organize"), watch}, QStringList{QStringLiteral("organize"), watch, "--dry-run"},
          QStringList{QStringLiteral("watch"), watch}, QStringList{QStringLiteral("rules"), QStringLiteral("list")},
          QStringList{QStringLiteral("rules"), QStringLiteral("test"), watch + QStringLiteral("/server.log")}}) {
        const Outcome outcome = run_cli(command, sandbox.work_dir());
        QCOMPARE(outcome.status, 1);
        const QString err = QString::fromUtf8(outcome.err);
        QVERIFY2(err.contains(sentence) && err.contains(error_part), outcome.err.constData());
        QVERIFY(outcome.out.isEmpty());
        QVERIFY(QFileInfo::exists(watch + QStringLiteral("/server.log")));
        QVERIFY(!QFileInfo::exists(watch + QStringLiteral("/Organized")));
        // Byte for byte the same: a file that cannot be loaded must not be replaced with the
        // default rules, since the user's own rules are still in it.
        QCOMPARE(bytes_of(rules_path), rules);
    }
    const Outcome without =
        run_cli({QStringLiteral("organize"), watch, QStringLiteral("--no-rules")}, sandbox.work_dir());
    QVERIFY2(without.status == 0, without.err.constData());
    QVERIFY(QFileInfo::exists(watch + QStringLiteral("/Organized/Documents/server.log")));
    QCOMPARE(bytes_of(rules_path), rules);
    // Even the successful run without rules adds no file to the working directory.
    QCOMPARE(QDir(sandbox.work_dir()).entryList(QDir::Files), QStringList{"organization_rules.json"});
}

// Names the extension table does not know go by what the file holds; a known extension keeps its
// category whatever the bytes.
void TestCli::unknown_names_go_by_content_type() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    QVERIFY(QFile::copy(test::fixture_path(QStringLiteral("rgb.png")), watch + QStringLiteral("/picture")));
    // scan.q7z and blob.q7z share an ending the table does not know, but the first holds a PDF: it
    // becomes a document by its content, while the other ends in Other.
    QVERIFY(QFile::copy(test::fixture_path(QStringLiteral("one_page.pdf")), watch + QStringLiteral("/scan.q7z")));
    QVERIFY(QFile::copy(test::fixture_path(QStringLiteral("tagged.mp3")), watch + QStringLiteral("/track")));
    // An image under a .txt name, the opposite case: the known ending wins and the file goes to
    // Documents.
    QVERIFY(QFile::copy(test::fixture_path(QStringLiteral("gray.png")), watch + QStringLiteral("/looks_like.txt")));
    sandbox.write_file(QStringLiteral("watch/blob.q7z"), QByteArray::fromHex("0001fffe8d9a00c3").repeated(50));
    const Outcome outcome = run_cli({QStringLiteral("organize"), watch}, sandbox.work_dir());
    QVERIFY2(outcome.status == 0, outcome.err.constData());
    const QString out = QString::fromUtf8(outcome.out);
    const QString organized = watch + QStringLiteral("/Organized/");
    for (const auto& [name, category, how] :
         {std::tuple{"picture", "Images", "content type"}, std::tuple{"scan.q7z", "Documents", "content type"},
          std::tuple{"track", "Audio", "content type"}, std::tuple{"looks_like.txt", "Documents", "extension"},
          std::tuple{"blob.q7z", "Other", "extension"}}) {
        // %1 is used twice, for the source and the final name: the first row expects "picture ->
        // <watch>/Organized/Images/picture (classifier, by content type)".
        const QString line = QStringLiteral("%1 -> %2%3/%1 (classifier, by %4)")
                                 .arg(QLatin1String(name), organized, QLatin1String(category), QLatin1String(how));
        QVERIFY2(out.contains(line), qPrintable(line + QStringLiteral("\n") + out));
    }
}

// Files built to exhaust the analysis (a PDF page inflating to 1.5 GiB, an MP3 of two million ID3
// frames) and a photo whose recognition makes Tesseract talk: every file is organized by its
// extension, the analysis worker takes the blows, and nothing reaches standard error. A file no
// reader can read says so in its own line of output.
void TestCli::hostile_files_organized_by_extension_quietly() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    // 3 * 1024 * 1024 * 1024 / 2 = 1610612736 bytes, or 1.5 GiB. The LL suffix makes the whole
    // product 64 bits wide; the value before the division does not fit into 32 bits.
    QVERIFY(test::write_inflating_pdf(watch + QStringLiteral("/inflating.pdf"), 3LL * 1024 * 1024 * 1024 / 2));
    QVERIFY(test::write_mp3_with_many_frames(watch + QStringLiteral("/frames.mp3"), 2'000'000));
    QVERIFY(QFile::copy(test::fixture_path(QStringLiteral("photo_text.jpg")), watch + QStringLiteral("/photo.jpg")));
    sandbox.write_file(QStringLiteral("watch/fake.pdf"), "%PDF-1.4\nthis is no PDF at all\n");
    test::age_files(watch);
    // Classification by content: every file goes through the analysis.
    sandbox.write_file(QStringLiteral("work/config.json"), R"({"ai_classification": true})");
    const Outcome outcome = run_cli({QStringLiteral("organize"), watch, QStringLiteral("--json")}, sandbox.work_dir());
    QCOMPARE(outcome.status, 0);
    // Not even a warning from a library used by the analysis may come through, so standard error
    // is compared with nothing at all.
    QVERIFY2(outcome.err.isEmpty(), outcome.err.constData());
    QMap<QString, QString> categories;
    QMap<QString, QString> failures;
    for (const QJsonObject& line : json_lines(outcome.out)) {
        if (line.contains(QStringLiteral("source"))) {
            const QString name = QFileInfo(line.value(QStringLiteral("source")).toString()).fileName();
            categories.insert(name, line.value(QStringLiteral("category")).toString());
            // A line without this key gives an empty string, which is how a file whose analysis
            // did not fail appears in the map.
            failures.insert(name, line.value(QStringLiteral("content_failure")).toString());
        }
    }
    // The failed analysis costs the file nothing but its content result: the extension still gives
    // it a category, and the failure travels in the same line.
    QCOMPARE(categories.value(QStringLiteral("fake.pdf")), QStringLiteral("Documents"));
    QCOMPARE(failures.value(QStringLiteral("fake.pdf")),
             QStringLiteral("PDF analysis failed: the file is damaged or not a PDF document"));
    QCOMPARE(failures.value(QStringLiteral("photo.jpg")), QString());
    QCOMPARE(categories.value(QStringLiteral("inflating.pdf")), QStringLiteral("Documents"));
    QCOMPARE(categories.value(QStringLiteral("frames.mp3")), QStringLiteral("Audio"));
    QVERIFY(QFileInfo::exists(watch + QStringLiteral("/Organized/Documents/inflating.pdf")));
    QVERIFY(QFileInfo::exists(watch + QStringLiteral("/Organized/Audio/frames.mp3")));
    // The photo's recognised text may give it a category of its own; it is filed all the same.
    QVERIFY(!categories.value(QStringLiteral("photo.jpg")).isEmpty());
    // The category names the folder, so the path is built from what the command reported and not
    // from a fixed expectation.
    QVERIFY(QFileInfo::exists(watch + QStringLiteral("/Organized/%1/photo.jpg").arg(categories.value("photo.jpg"))));
}

// Creates a QCoreApplication and no GUI application, so the tests need no display; the processes
// they start are command line programs as well.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
