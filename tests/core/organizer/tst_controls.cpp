// SPDX-License-Identifier: LicenseRef-Proprietary
// The window's switches as the engine carries them out, on real files and a real store: for each
// (control, value, files in the watch folder) a batch is selected and organized, and the files
// on disk and the rows in the store afterwards are compared with what the control promises. The
// planner is asked first about every file and must agree with the run.

#include "app/core/common/logger.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/organizer/batch_selection.h"
#include "app/core/organizer/file_type_filter.h"
#include "app/core/organizer/organizer.h"
#include "app/core/organizer/planner.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/core/settings/settings.h"
#include "tests/support/locked_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/read_all.h"
#include "tests/support/test_sandbox.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>
#include <memory>

using namespace ordivane;

namespace {

using Tweak = std::function<void(Settings&, const test::TestSandbox&)>;

// Runs batches in a sandbox and compares what is left on disk and in the store with lists of
// expected strings. In the main test a Tweak edits the Settings, run_config turns them into a
// configuration, batch_candidates picks the files, the Planner predicts each outcome and
// VovaDiverizuz carries it out. Then tree and store_rows render the files and the SQLite rows as
// text, with the current date replaced by a marker so the tables hold on any day. The other tests
// cover the name filter alone, a backup that cannot be written, and a store that lacks the backups
// table.
QString today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

using ordivane::test::read_all;

// Every file below the sandbox's "inbox" and "elsewhere" folders as "path=content", the date
// folder of today's backups written as <today>.
QStringList tree(const test::TestSandbox& sandbox) {
    QStringList found;
    // The store and the rules file lie outside these two folders and so stay out of the result.
    // Most rows have no "elsewhere" folder, which simply yields no entries.
    for (const QString& top : {QStringLiteral("inbox"), QStringLiteral("elsewhere")}) {
        // Hidden files are included so that a leftover with a dotted name would show up as an
        // extra entry. Folders appear only through the files in them, so an empty one goes unseen.
        QDirIterator it(sandbox.path(top), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString relative = QDir(sandbox.root()).relativeFilePath(path);
            relative.replace(today(), QStringLiteral("<today>"));
            found << relative + QLatin1Char('=') + QString::fromUtf8(read_all(path));
        }
    }
    // Iteration order is not fixed, so expected lists must be written in QString's sort order,
    // with capitals first: C.PDF comes before a.pdf.
    found.sort();
    return found;
}

// The store's operation rows as "name:category:ok|failed message", oldest first, and the backups
// noted for them as "name -> backup path".
QStringList store_rows(const QString& db_path, const test::TestSandbox& sandbox) {
    QStringList rows;
    // A second, read-only connection reads the file directly, so the check does not rely on the
    // Database class whose writes it verifies.
    SQLite::Database db(QFile::encodeName(db_path).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement ops(db, "SELECT filename, category, success, error_message FROM file_operations ORDER BY id");
    while (ops.executeStep()) {
        // The call to arg with three strings fills the placeholders in one pass, so a percent sign
        // in a file name is not taken for a placeholder. A failure message is cut at its first
        // colon, which drops the part that depends on paths and the system.
        rows << QStringLiteral("%1:%2:%3")
                    .arg(
                        QString::fromStdString(ops.getColumn(0).getString()),
                        QString::fromStdString(ops.getColumn(1).getString()),
                        ops.getColumn(2).getInt() != 0
                            ? QStringLiteral("ok")
                            : QStringLiteral("failed ") +
                                  QString::fromStdString(ops.getColumn(3).getString()).section(QLatin1Char(':'), 0, 0));
    }
    // These lines come after all the operation rows, and expected lists must follow that order.
    // The inner join passes over a backup whose operation row is missing.
    SQLite::Statement backups(db, "SELECT o.filename, b.backup_path FROM file_backups b JOIN file_operations o "
                                  "ON o.id = b.operation_id ORDER BY o.id");
    while (backups.executeStep()) {
        // The stored path is absolute; making it relative to the sandbox and masking the date
        // gives text such as "inbox/Organized/Backups/<today>/a.txt".
        QString path = QDir(sandbox.root()).relativeFilePath(QString::fromStdString(backups.getColumn(1).getString()));
        rows << QStringLiteral("%1 -> %2")
                    .arg(QString::fromStdString(backups.getColumn(0).getString()), path.replace(today(), "<today>"));
    }
    return rows;
}

} // namespace

// Each test builds its own sandbox and store, so the tests can run alone or in any order.
class TestControls final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void file_type_filter_matches_data();
    void file_type_filter_matches();
    void batch_follows_the_controls_data();
    void batch_follows_the_controls();
    void backup_that_fails_stops_the_move();
    void old_store_opens_and_records_backups();
};

void TestControls::file_type_filter_matches_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("empty takes all") << ""
                                     << "anything.bin" << true;
    // Separators alone leave no pattern, and a filter without patterns takes everything, just like
    // an empty text.
    QTest::newRow("blanks only take all") << "  , "
                                          << "anything.bin" << true;
    QTest::newRow("suffix") << ".pdf"
                            << "report.pdf" << true;
    QTest::newRow("suffix, other case") << ".PDF"
                                        << "Report.Pdf" << true;
    // What counts is the end of the name: report.pdf.txt ends in .txt, so the .pdf in the middle
    // does not help it.
    QTest::newRow("suffix not matching") << ".pdf"
                                         << "report.pdf.txt" << false;
    // A word without wildcards is a suffix whether or not it starts with a dot, and case is
    // ignored, so "jpg" takes a.JPG.
    QTest::newRow("suffix without dot") << "pdf jpg"
                                        << "a.JPG" << true;
    QTest::newRow("commas and blanks") << ".pdf,.docx  .jpg"
                                       << "x.docx" << true;
    // The pattern is compared with the end of the whole name; looking at the last suffix alone
    // would see just .gz and miss it.
    QTest::newRow("double suffix") << ".tar.gz"
                                   << "backup.tar.gz" << true;
    // Something must stand before the suffix. The name ".pdf" is nothing but the pattern, so it is
    // refused.
    QTest::newRow("a hidden name is no suffix") << ".pdf"
                                                << ".pdf" << false;
    QTest::newRow("wildcard suffix") << "*.jpg"
                                     << "IMG_1.JPG" << true;
    QTest::newRow("wildcard prefix") << "IMG_*"
                                     << "img_0042.png" << true;
    // A wildcard pattern has to cover the name from its first character to its last, so text in
    // front of IMG_ rules the file out.
    QTest::newRow("wildcard must match the whole name") << "IMG_*"
                                                        << "old_IMG_1.png" << false;
    QTest::newRow("question mark") << "report-??.txt"
                                   << "report-07.txt" << true;
    // Each question mark stands for exactly one character: "07" fits the two of them, "107" does
    // not.
    QTest::newRow("question mark, too long") << "report-??.txt"
                                             << "report-107.txt" << false;
    // The folder IMG_dir would fit the pattern, but the name tested is photo.png.
    QTest::newRow("only the name counts") << "IMG_*"
                                          << "/home/IMG_dir/photo.png" << false;
}

void TestControls::file_type_filter_matches() {
    QFETCH(QString, filter);
    QFETCH(QString, name);
    QFETCH(bool, taken);
    // The filter receives the raw text as a user would type it, so splitting, case and wildcards
    // are tested together through matches.
    QCOMPARE(FileTypeFilter(filter).matches(name), taken);
}

void TestControls::batch_follows_the_controls_data() {
    QTest::addColumn<Tweak>("tweak");
    // The test gives a few names a special content, which is why some expected entries differ from
    // "name=name".
    QTest::addColumn<QStringList>("files"); // relative to the watch folder "inbox", content = name
    // The disk column is in sorted order, while the rows column is in the order the files were
    // organized, with the backup lines last.
    QTest::addColumn<QStringList>("disk");
    QTest::addColumn<QStringList>("rows");

    // Used wherever the defaults are the case under test. The rows that need rules and content
    // analysis switched on use it too, so they also fix that both are on by default.
    const Tweak untouched = [](Settings&, const test::TestSandbox&) {};
    QTest::newRow("defaults: everything on top is organized, subfolders left")
        << untouched << QStringList{"a.pdf", "b.txt", "sub/c.txt"}
        << QStringList{"inbox/Organized/Documents/a.pdf=a.pdf", "inbox/Organized/Documents/b.txt=b.txt",
                       "inbox/sub/c.txt=sub/c.txt"}
        << QStringList{"a.pdf:Documents:ok", "b.txt:Documents:ok"};

    // File types filter.
    QTest::newRow("file types .pdf: the rest left in place, unrecorded")
        << Tweak([](Settings& s, const test::TestSandbox&) { s.file_type_filter = QStringLiteral(".pdf"); })
        << QStringList{"a.pdf", "b.txt", "C.PDF"}
        << QStringList{"inbox/Organized/Documents/C.PDF=C.PDF", "inbox/Organized/Documents/a.pdf=a.pdf",
                       "inbox/b.txt=b.txt"}
        << QStringList{"C.PDF:Documents:ok", "a.pdf:Documents:ok"};
    // A file is taken when any one pattern fits: IMG_1.png by the first, photo.jpg by the second
    // with case ignored. c.txt fits neither and gets no store row.
    QTest::newRow("file types patterns") << Tweak([](Settings& s, const test::TestSandbox&) {
        s.file_type_filter = QStringLiteral("IMG_*, *.JPG");
    }) << QStringList{"IMG_1.png", "photo.jpg", "c.txt"}
                                         << QStringList{"inbox/Organized/Images/IMG_1.png=IMG_1.png",
                                                        "inbox/Organized/Images/photo.jpg=photo.jpg",
                                                        "inbox/c.txt=c.txt"}
                                         << QStringList{"IMG_1.png:Images:ok", "photo.jpg:Images:ok"};
    // A filtered file is not even registered: once the filter is cleared it is organized, not
    // sent to the duplicates as a repeat of itself.
    QTest::newRow("file types: a filtered repeat stays, its twin moves")
        << Tweak([](Settings& s, const test::TestSandbox&) { s.file_type_filter = QStringLiteral(".txt"); })
        << QStringList{"same.txt", "same.bin"}
        << QStringList{"inbox/Organized/Documents/same.txt=same", "inbox/same.bin=same"}
        << QStringList{"same.txt:Documents:ok"};

    // Backups.
    QTest::newRow("backup on: a checked copy under the output folder's Backups")
        << Tweak([](Settings& s, const test::TestSandbox&) { s.backup_before_move = true; })
        << QStringList{"a.txt", "b.pdf"}
        << QStringList{"inbox/Organized/Backups/<today>/a.txt=a.txt", "inbox/Organized/Backups/<today>/b.pdf=b.pdf",
                       "inbox/Organized/Documents/a.txt=a.txt", "inbox/Organized/Documents/b.pdf=b.pdf"}
        << QStringList{"a.txt:Documents:ok", "b.pdf:Documents:ok", "a.txt -> inbox/Organized/Backups/<today>/a.txt",
                       "b.pdf -> inbox/Organized/Backups/<today>/b.pdf"};
    // The tweak puts an older a.txt into today's backup folder before the run. The new copy must
    // step aside to a_1.txt, and the store must note that numbered name and not the one first
    // tried.
    QTest::newRow("backup to a chosen folder, a taken name numbered, nothing overwritten")
        << Tweak([](Settings& s, const test::TestSandbox& box) {
               s.backup_before_move = true;
               s.backup_folder = box.path(QStringLiteral("elsewhere/bk"));
               box.write_file(QStringLiteral("elsewhere/bk/") + today() + QStringLiteral("/a.txt"), "older");
           })
        << QStringList{"a.txt"}
        << QStringList{"elsewhere/bk/<today>/a.txt=older", "elsewhere/bk/<today>/a_1.txt=a.txt",
                       "inbox/Organized/Documents/a.txt=a.txt"}
        << QStringList{"a.txt:Documents:ok", "a.txt -> elsewhere/bk/<today>/a_1.txt"};
    // The sorted batch handles one.txt first, so two.txt is the repeat. It is moved as well, to
    // the duplicates folder, and therefore gets a backup of its own.
    QTest::newRow("backup of a repeat too")
        << Tweak([](Settings& s, const test::TestSandbox&) { s.backup_before_move = true; })
        << QStringList{"one.txt", "two.txt"} // both hold "same" (see below)
        << QStringList{"inbox/Duplicates/two.txt=same", "inbox/Organized/Backups/<today>/one.txt=same",
                       "inbox/Organized/Backups/<today>/two.txt=same", "inbox/Organized/Documents/one.txt=same"}
        << QStringList{"one.txt:Documents:ok", "two.txt:Duplicates:ok",
                       "one.txt -> inbox/Organized/Backups/<today>/one.txt",
                       "two.txt -> inbox/Organized/Backups/<today>/two.txt"};

    // Recursive.
    QTest::newRow("recursive: subfolders taken into the flat categories, names numbered")
        << Tweak([](Settings& s, const test::TestSandbox&) { s.recursive = true; })
        << QStringList{"c.txt", "sub/c.txt", "sub/deeper/d.pdf"}
        << QStringList{"inbox/Organized/Documents/c.txt=c.txt", "inbox/Organized/Documents/c_1.txt=sub/c.txt",
                       "inbox/Organized/Documents/d.pdf=sub/deeper/d.pdf"}
        << QStringList{"c.txt:Documents:ok", "c.txt:Documents:ok", "d.pdf:Documents:ok"};
    QTest::newRow("recursive: output, duplicates and backup folders never entered")
        << Tweak([](Settings& s, const test::TestSandbox& box) {
               s.recursive = true;
               // Backups stay switched off here. The folder is still passed over, so the exclusion
               // follows from the folder setting and not from the switch.
               s.backup_folder = box.path(QStringLiteral("inbox/keep"));
           })
        << QStringList{"Organized/Documents/old.txt", "Duplicates/dup.txt", "keep/2020-01-01/k.txt", "new.txt"}
        << QStringList{"inbox/Duplicates/dup.txt=Duplicates/dup.txt", "inbox/Organized/Documents/new.txt=new.txt",
                       "inbox/Organized/Documents/old.txt=Organized/Documents/old.txt",
                       "inbox/keep/2020-01-01/k.txt=keep/2020-01-01/k.txt"}
        << QStringList{"new.txt:Documents:ok"};

    // Smart Rules Engine and Content Analysis.
    QTest::newRow("rules engine on: the rule decides")
        << untouched << QStringList{"my notes.txt"} << QStringList{"inbox/Organized/Notes/my notes.txt=my notes.txt"}
        << QStringList{"my notes.txt:Notes:ok"};
    // The test still hands the organizer a rules engine holding the matching rule, so it is the
    // setting that must keep it from being asked.
    QTest::newRow("rules engine off: no rule consulted")
        << Tweak([](Settings& s, const test::TestSandbox&) { s.rules_engine = false; }) << QStringList{"my notes.txt"}
        << QStringList{"inbox/Organized/Documents/my notes.txt=my notes.txt"}
        << QStringList{"my notes.txt:Documents:ok"};
    // The name does not fit the *notes* rule, so the file can reach Secret only through the text
    // inside it.
    QTest::newRow("content analysis on: a content rule matches")
        << untouched << QStringList{"plan.txt"} // holds the secret words (see below)
        << QStringList{"inbox/Organized/Secret/plan.txt=the launch code is 1234"} << QStringList{"plan.txt:Secret:ok"};
    // The Secret rule's name pattern fits any file, but without the text its contains_text
    // condition cannot be met, and the file falls back to its ordinary category.
    QTest::newRow("content analysis off: content rules cannot match")
        << Tweak([](Settings& s, const test::TestSandbox&) { s.content_analysis = false; }) << QStringList{"plan.txt"}
        << QStringList{"inbox/Organized/Documents/plan.txt=the launch code is 1234"}
        << QStringList{"plan.txt:Documents:ok"};
}

void TestControls::batch_follows_the_controls() {
    QFETCH(Tweak, tweak);
    QFETCH(QStringList, files);
    QFETCH(QStringList, disk);
    QFETCH(QStringList, rows);
    test::TestSandbox sandbox;
    // Capturing starts before anything runs, so the check for logged errors at the end covers the
    // whole batch.
    test::LogCapture log;
    const QString watch = sandbox.make_dir(QStringLiteral("inbox"));
    for (const QString& file : files) {
        // Using its relative path as content makes each file unique by default, so no file becomes
        // a duplicate by accident. The exceptions are the names meant to be repeats, which share
        // the content "same", and the file that carries the words the content rule looks for.
        QByteArray content = file.toUtf8();
        if (file.endsWith(QLatin1String("one.txt")) || file.endsWith(QLatin1String("two.txt")) ||
            file.startsWith(QLatin1String("same."))) {
            content = "same";
        } else if (file == QLatin1String("plan.txt")) {
            content = "the launch code is 1234";
        }
        sandbox.write_file(QStringLiteral("inbox/") + file, content);
    }
    Settings settings;
    settings.watch_folder = watch;
    // The tweak has to run after the watch folder is set and before run_config reads the settings.
    // It may also write files, as the row with the taken backup name does.
    tweak(settings, sandbox);

    // The store and the rules file are kept outside the inbox, so they can be neither picked for
    // the batch nor listed by tree.
    Database database(sandbox.path(QStringLiteral("store/test.db")));
    RulesEngine rules(sandbox.path(QStringLiteral("rules.json")));
    rules.add_rule(Rule(100, QStringLiteral("Notes"), QStringLiteral("*notes*"), QStringLiteral("Notes"),
                        nlohmann::ordered_json::object(), 50));
    // The pattern fits any name, so the condition alone decides. The content of "my notes.txt" is
    // its own name and lacks the phrase, so in that row just the Notes rule matches.
    rules.add_rule(Rule(101, QStringLiteral("Secret"), QStringLiteral("*"), QStringLiteral("Secret"),
                        nlohmann::ordered_json{{"contains_text", "launch code"}}, 60));
    ContentAnalyzer analyzer;
    const AppConfig config = run_config(settings);
    // Sorted, so which of two files comes first (the repeat, the numbered name) is fixed.
    QStringList batch = batch_candidates(config);
    // For example, "inbox/c.txt" sorts before "inbox/sub/c.txt", so the file on top keeps its name
    // and the one from the subfolder becomes c_1.txt.
    batch.sort();

    // The whole batch is planned before the first file is moved. The planner must therefore
    // foresee what earlier files will cause, such as a numbered name or a repeat. It must also
    // leave the store untouched: if planning registered the files, the organizer would meet them
    // as duplicates and the comparisons below would fail.
    Planner planner(config, &database, &analyzer, &rules);
    const QList<FileOutcome> plans = planner.plan_batch(batch);
    VovaDiverizuz organizer(config, &database, &analyzer, &rules);
    // Plans and batch share their index, so the plans must come back one per file and in the same
    // order.
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const FileOutcome result = organizer.organize_file(batch[i]);
        QCOMPARE(result.reason, plans[i].reason);
        QCOMPARE(result.destination, plans[i].destination);
        // A file the planner says will move must succeed, and one it says will stay must not
        // report success.
        QCOMPARE(result.success, plans[i].moves());
    }

    // Comparing the complete list catches leftovers and lost files as well as wrong places, since
    // any extra or missing entry makes it differ.
    QCOMPARE(tree(sandbox), disk);
    QCOMPARE(store_rows(database.db_path(), sandbox), rows);
    // Every backup holds the bytes of the file it was made of.
    for (const QString& row : rows) {
        if (row.contains(QLatin1String(" -> "))) {
            // Undoes the masking done by store_rows, turning the marker back into today's folder
            // to get a path that can be opened. The contents were already compared through tree.
            const QString backup = sandbox.path(row.section(QStringLiteral(" -> "), 1).replace("<today>", today()));
            QVERIFY2(QFile::exists(backup), qPrintable(backup));
        }
    }
    // (The stand-in PDFs are no real documents; only the analyzer may say so.)
    QVERIFY(!log.contains(QStringLiteral("Error organizing")));
}

// A backup folder nobody may write to: the file is not moved, the failure is recorded and
// reported, and no backup row is noted.
void TestControls::backup_that_fails_stops_the_move() {
    test::TestSandbox sandbox;
    test::LogCapture log;
    const QString watch = sandbox.make_dir(QStringLiteral("inbox"));
    const QString source = sandbox.write_file(QStringLiteral("inbox/a.txt"), "precious");
    // The folder must exist before it is locked; the backup then fails when it tries to create the
    // date folder inside.
    const QString locked = sandbox.make_dir(QStringLiteral("elsewhere/locked"));
    Settings settings;
    settings.watch_folder = watch;
    settings.backup_before_move = true;
    settings.backup_folder = locked;
    test::LockedFolder guard(locked);
    // Where the lock has no effect the backup would succeed and there would be no failure to look
    // at, so the test is skipped and not failed.
    if (!guard.effective()) {
        QSKIP("the folder cannot be locked on this system");
    }
    Database database(sandbox.path(QStringLiteral("store/test.db")));
    // Neither an analyzer nor rules are passed, as the backup comes before the move whatever the
    // category would be.
    VovaDiverizuz organizer(run_config(settings), &database);
    const FileOutcome result = organizer.organize_file(source);

    QVERIFY(!result.success);
    // Only the beginning is compared, because the rest of the message may hold a path or the
    // system's own wording.
    QVERIFY2(result.message.startsWith(QStringLiteral("Error: Backup of a.txt failed: cannot create the folder")),
             qPrintable(result.message));
    QCOMPARE(read_all(source), QByteArray("precious"));
    // The file in the inbox is the sole entry, so nothing reached the output folder and no partial
    // copy was left in the locked one. The locked folder is empty and so does not show.
    QCOMPARE(tree(sandbox), QStringList{"inbox/a.txt=precious"});
    // The category between the two colons is empty for this failed row, and the message is cut at
    // its colon by store_rows. A noted backup would add a second line containing an arrow.
    QCOMPARE(store_rows(database.db_path(), sandbox), QStringList{"a.txt::failed Backup of a.txt failed"});
    QCOMPARE(organizer.get_stats().errors, qint64(1));
    QVERIFY(log.contains(QStringLiteral("Error organizing ") + source));
}

// A store written before backups existed (no file_backups table) opens, keeps its rows, and
// records the backups of new moves.
void TestControls::old_store_opens_and_records_backups() {
    test::TestSandbox sandbox;
    const QString db_path = sandbox.path(QStringLiteral("store/old.db"));
    {
        // The inner scope closes this connection before the table is dropped through another one,
        // so the two do not compete for the file.
        Database database(db_path);
        database.log_operation(QStringLiteral("old.txt"), QStringLiteral("/w/old.txt"), QStringLiteral("/o/old.txt"),
                               QStringLiteral("Documents"), QStringLiteral("organize"));
    }
    {
        // Opened without the create flag, so a wrong path fails here and does not silently produce
        // a new, empty store.
        SQLite::Database db(QFile::encodeName(db_path).toStdString(), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE file_backups");
    }
    const QString watch = sandbox.make_dir(QStringLiteral("inbox"));
    const QString source = sandbox.write_file(QStringLiteral("inbox/new.txt"), "new");
    Settings settings;
    settings.watch_folder = watch;
    settings.backup_before_move = true;
    {
        // Read-only, as the command line's dry run opens it: no table, no backups, no failure.
        const std::unique_ptr<Database> reader = Database::open_read_only(db_path);
        QCOMPARE(reader->get_operation_history(10).size(), 1);
        // A read-only connection cannot create the missing table, so the lookup must answer with
        // an empty result and not with an SQL error. The reader is closed at the end of this
        // scope, before the store is opened for writing.
        QVERIFY(reader->get_backup_paths({1}).isEmpty());
    }
    // Opening for writing has to bring the table back: the move below records a backup in it, and
    // the query in store_rows would throw if it were absent.
    Database database(db_path);
    VovaDiverizuz organizer(run_config(settings), &database);
    QVERIFY(organizer.organize_file(source).success);
    QCOMPARE(store_rows(db_path, sandbox), (QStringList{"old.txt:Documents:ok", "new.txt:Documents:ok",
                                                        "new.txt -> inbox/Organized/Backups/<today>/new.txt"}));
    const QList<OperationRow> history = database.get_operation_history(10);
    QCOMPARE(history.size(), 2);
    // Both ids are asked for and one path comes back, since the old row never had a backup. An
    // operation without one is left out of the result and does not appear with an empty path.
    const QHash<qint64, QString> backups = database.get_backup_paths({history[0].id, history[1].id});
    QCOMPARE(backups.size(), 1);
}

QTEST_GUILESS_MAIN(TestControls)
#include "tst_controls.moc"
