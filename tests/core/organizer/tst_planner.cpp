// SPDX-License-Identifier: LicenseRef-Proprietary
// The planner against the organizer: for every reason, with and without content analysis, the
// plan made first must leave every file and row alone and then be exactly what the real run does
// with the same files.
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/organizer/batch_selection.h"
#include "app/core/organizer/organizer.h"
#include "app/core/organizer/planner.h"
#include "app/core/rules_engine/rules_engine.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <memory>
#include <optional>

using namespace ordivane;

namespace {

// Path below the sandbox -> SHA-256 of its bytes; folders as "<dir>".
QMap<QString, QByteArray> tree_of(const QString& root) {
    // The keys are full paths, and a QMap keeps them sorted, so two snapshots compare equal
    // whatever order the iterator happens to yield.
    QMap<QString, QByteArray> tree;
    // Hidden and system entries are included so that a dot file or temporary file left behind by
    // planning shows up as a difference.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A folder gets a marker instead of a hash, so even a new empty folder changes the
        // snapshot.
        if (it.fileInfo().isDir()) {
            tree.insert(path, "<dir>");
            continue;
        }
        QFile file(path);
        // A file that cannot be opened stays in the map under a marker; dropping it would make it
        // look deleted.
        tree.insert(path, file.open(QIODevice::ReadOnly)
                              ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                              : QByteArray("<unreadable>"));
    }
    return tree;
}

// One scenario as an aggregate. The table rows fill it by position and stop early where the
// defaults serve, so a new field belongs at the end, or existing rows change meaning.
struct Case {
    QStringList before; // organized (really) before the plan is made
    QStringList files;  // "name:content", "name@size" (sparse), "!name" (absent), "name/" (a folder)
    bool ai = false;
    int max_size_mb = 1000;
    QList<Rule> rules;  // empty: the default rules
    QString final_name; // the last file's name where it goes, when a rule renames it
};

// Turns one entry of a Case into a path below the watch folder and creates what the entry asks
// for. The markers are tried in a fixed order: '!', a trailing '/', '@', then ':'. Because '@' is
// looked for before ':', text content in an entry must not contain an '@'.
QString put(const test::TestSandbox& sandbox, const QString& entry) {
    // Nothing is created here: "!gone.txt" yields the path watch/gone.txt with no file behind it.
    if (entry.startsWith(QLatin1Char('!'))) {
        return sandbox.path(QStringLiteral("watch/") + entry.mid(1));
    }
    if (entry.endsWith(QLatin1Char('/'))) {
        return sandbox.make_dir(QStringLiteral("watch/") + entry.chopped(1));
    }
    // "big.iso@1048577" has its '@' at index 7, which gives the name "big.iso" and a size of
    // 1048577 bytes. Resizing an empty file sets that length without writing the bytes.
    if (const qsizetype at = entry.indexOf(QLatin1Char('@')); at > 0) {
        const QString path = sandbox.write_file(QStringLiteral("watch/") + entry.left(at), QByteArray());
        QFile file(path);
        // QVERIFY returns without a value, so it cannot be used in a function that returns a
        // QString; a failure here ends the whole test program instead.
        if (!file.open(QIODevice::ReadWrite) || !file.resize(entry.mid(at + 1).toLongLong())) {
            qFatal("cannot size %s", qPrintable(path));
        }
        return path;
    }
    // The first colon separates name and content, so the content may hold further colons.
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    return sandbox.write_file(QStringLiteral("watch/") + entry.left(colon), entry.mid(colon + 1).toUtf8());
}

// The name pattern alone is not enough: the file's text must contain the phrase as well, which is
// why this rule can match only where a content analyzer is at work.
const Rule QUARTERLY(1, QStringLiteral("Quarterly"), QStringLiteral("*.txt"), QStringLiteral("Reports/Quarterly"),
                     nlohmann::ordered_json{{"contains_text", "quarterly figures"}}, 9);
// The ".." leads out of the folder for organized files. The expected result is an error that still
// carries this rule's name.
const Rule ESCAPE(2, QStringLiteral("Escape"), QStringLiteral("*.log"), QStringLiteral("../outside"), {}, 9);

// The rule is taken by value, so the shared constants stay as they are and a table row can derive
// its own variant, as with_action(TAGGED, ...) does. Leaving out rename_to clears any template the
// rule had.
Rule with_action(Rule rule, RuleAction action, const QString& rename_to = {}) {
    rule.action = action;
    rule.rename_to = rename_to;
    return rule;
}

// Leaves every .keep file alone, before the rule that would file it and before the classifier.
const Rule KEEP =
    with_action(Rule(3, QStringLiteral("Keep"), QStringLiteral("*.keep"), QString(), {}, 9), RuleAction::leave);
// Matches any file name. Paired with KEEP, COPY or RENAME it shows that the other rule settles the
// matter: if the decision went on to this one, the category would be "Everything".
const Rule FILE_ALL = Rule(4, QStringLiteral("All"), QStringLiteral("*"), QStringLiteral("Everything"), {}, 1);
// For notes.txt the template gives "Tagged notes.txt".
const Rule TAGGED =
    with_action(Rule(5, QStringLiteral("Tagged"), QStringLiteral("*.txt"), QStringLiteral("Notes"), {}, 9),
                RuleAction::move, QStringLiteral("{rule} {name}{ext}"));
// The category "A/B" goes into the file name, so notes.txt would become "A/B.txt". The slash makes
// that a path and not a name, and an error is expected.
const Rule BAD_NAME = with_action(Rule(6, QStringLiteral("Bad"), QStringLiteral("*.txt"), QStringLiteral("A/B"), {}, 9),
                                  RuleAction::move, QStringLiteral("{category}{ext}"));
const Rule COPY = with_action(Rule(7, QStringLiteral("Copy"), QStringLiteral("*.txt"), QStringLiteral("Copies"), {}, 9),
                              RuleAction::copy);

// It names no folder. The expected category is the fixed word "Renamed", and notes.txt becomes
// "Renamed notes.txt".
const Rule RENAME = with_action(Rule(8, QStringLiteral("Rename"), QStringLiteral("*.txt"), QString(), {}, 9),
                                RuleAction::rename, QStringLiteral("Renamed {name}{ext}"));
const Rule TRASH =
    with_action(Rule(9, QStringLiteral("Trash"), QStringLiteral("*.bak"), QString(), {}, 9), RuleAction::trash);
// A function because the conflict policy is set on a member after construction, while the constant
// below has to be complete when it is initialised.
Rule skipping() {
    Rule rule(10, QStringLiteral("Skip"), QStringLiteral("*.txt"), QStringLiteral("Notes"), {}, 9);
    rule.on_conflict = ConflictPolicy::skip;
    return rule;
}
const Rule SKIPPING = skipping();

} // namespace

// Lets a Case travel through addColumn and QFETCH, which store values by their Qt meta type. The
// macro specialises a global template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Case)

class TestPlanner final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the slots by name: the one ending in _data fills the table first, then its
    // partner runs once for each row.
    void plan_matches_the_run_data();
    void plan_matches_the_run();
    void taken_names_and_repeats_within_a_batch_data();
    void taken_names_and_repeats_within_a_batch();
    void cancel_stops_a_batch();
    void read_only_collaborators_create_nothing();
    void probe_error_is_that_files_error();
    void image_text_recognised_only_for_a_text_condition_data();
    void image_text_recognised_only_for_a_text_condition();
    void path_beyond_the_limit_is_left();
};

// Describes each scenario once and turns it into two test rows, one with a content analyzer and
// one without, each with its own expected result.
void TestPlanner::plan_matches_the_run_data() {
    // The order and types of the columns must match the values streamed in at the end of this
    // function; Qt Test checks that only when the test runs.
    QTest::addColumn<bool>("analyzer");
    QTest::addColumn<Case>("input");
    // For the last file: reason, category, and the detail (rule name, classifier step, or the
    // earlier file's place below the watch folder).
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("detail");

    // The two arrays hold reason, category and detail in that order. They differ where the
    // decision depends on the file's text: memo.txt goes to Finance by its content, but to
    // Documents by its extension when no analyzer is there.
    struct Row {
        const char* tag;
        Case input;
        QString with_analysis[3];
        QString without_analysis[3];
    };
    // The size limit is tested from both sides: with a limit of 1 MB, or 1048576 bytes, edge.zip
    // at exactly that size is still filed, while big.iso with one byte more is too large. Places
    // of earlier files are given relative to the watch folder, because the sandbox path is not
    // known until the test runs.
    const QList<Row> rows{
        {"rule by name",
         {{}, {"Screenshot_01.png:pixels"}},
         {"rule", "Screenshots", "Screenshots"},
         {"rule", "Screenshots", "Screenshots"}},
        // Only the file's text can satisfy this rule: without analysis the classifier decides.
        {"rule by content",
         {{}, {"notes.txt:the quarterly figures are in"}, false, 1000, {QUARTERLY}},
         {"rule", "Reports/Quarterly", "Quarterly"},
         {"classifier", "Documents", "extension"}},
        {"content suggestion",
         {{}, {"memo.txt:payment receipt for the rent"}, true},
         {"content", "Finance", ""},
         {"classifier", "Documents", "extension"}},
        {"classifier keyword",
         {{}, {"invoice_march.docx:not really a document"}, true},
         {"classifier", "Finance", "keyword"},
         {"classifier", "Finance", "keyword"}},
        {"classifier extension",
         {{}, {"song.mp3:noise"}},
         {"classifier", "Audio", "extension"},
         {"classifier", "Audio", "extension"}},
        {"repeat of an earlier run",
         {{"first.txt:same bytes"}, {"second.txt:same bytes"}},
         {"duplicate", "Duplicates", "Organized/Documents/first.txt"},
         {"duplicate", "Duplicates", "Organized/Documents/first.txt"}},
        {"repeat within the batch",
         {{}, {"one.txt:twin", "two.txt:twin"}},
         {"duplicate", "Duplicates", "Organized/Documents/one.txt"},
         {"duplicate", "Duplicates", "Organized/Documents/one.txt"}},
        {"too large", {{}, {"big.iso@1048577"}, false, 1}, {"too_large", "", ""}, {"too_large", "", ""}},
        {"at the limit",
         {{}, {"edge.zip@1048576"}, false, 1},
         {"classifier", "Archives", "extension"},
         {"classifier", "Archives", "extension"}},
        {"missing", {{}, {"!gone.txt"}}, {"missing", "", ""}, {"missing", "", ""}},
        {"a folder", {{}, {"folder/"}}, {"missing", "", ""}, {"missing", "", ""}},
        {"rule leading outside",
         {{}, {"server.log:boot"}, false, 1000, {ESCAPE}},
         {"error", "", "Escape"},
         {"error", "", "Escape"}},
        {"rule leaves the file",
         {{}, {"draft.keep:words"}, true, 1000, {KEEP, FILE_ALL}},
         {"left_by_rule", "", "Keep"},
         {"left_by_rule", "", "Keep"}},
        {"rule renames while moving",
         {{}, {"notes.txt:words"}, false, 1000, {TAGGED}, QStringLiteral("Tagged notes.txt")},
         {"rule", "Notes", "Tagged"},
         {"rule", "Notes", "Tagged"}},
        {"renamed name taken within the batch",
         {{},
          {"notes.txt:first", "sub_notes.txt:second"},
          false,
          1000,
          {with_action(TAGGED, RuleAction::move, QStringLiteral("{rule}{ext}"))},
          QStringLiteral("Tagged_1.txt")},
         {"rule", "Notes", "Tagged"},
         {"rule", "Notes", "Tagged"}},
        {"template giving no file name",
         {{}, {"notes.txt:words"}, false, 1000, {BAD_NAME}},
         {"error", "", "Bad"},
         {"error", "", "Bad"}},
        {"copy",
         {{}, {"notes.txt:words"}, false, 1000, {COPY, FILE_ALL}},
         {"rule", "Copies", "Copy"},
         {"rule", "Copies", "Copy"}},
        {"copy under a counted name",
         {{},
          {"a.txt:one", "b.txt:two"},
          false,
          1000,
          {with_action(COPY, RuleAction::copy, QStringLiteral("copy {counter}{ext}"))},
          QStringLiteral("copy 2.txt")},
         {"rule", "Copies", "Copy"},
         {"rule", "Copies", "Copy"}},
        {"rename in place",
         {{}, {"notes.txt:words"}, false, 1000, {RENAME, FILE_ALL}, QStringLiteral("Renamed notes.txt")},
         {"rule", "Renamed", "Rename"},
         {"rule", "Renamed", "Rename"}},
        {"trash", {{}, {"old.bak:junk"}, false, 1000, {TRASH}}, {"rule", "Trash", "Trash"}, {"rule", "Trash", "Trash"}},
        {"name taken, the rule skips",
         {{"notes.txt:first"}, {"notes.txt:second"}, false, 1000, {SKIPPING}},
         {"conflict", "", "Skip"},
         {"conflict", "", "Skip"}},
    };
    for (const Row& row : rows) {
        for (const bool analyzer : {true, false}) {
            const QString* expected = analyzer ? row.with_analysis : row.without_analysis;
            // Gives tags such as "trash, with analysis". The test looks at the start of the tag to
            // recognise the trash rows, so renaming that row would switch off its skip.
            QTest::addRow("%s, %s", row.tag, analyzer ? "with analysis" : "without analysis")
                << analyzer << row.input << expected[0] << expected[1] << expected[2];
        }
    }
}

// Plans a batch, proves that planning changed neither the files nor the store, checks the last
// plan against the table, and then lets the organizer handle the same files and compares the two
// field by field. Planning has to come first, since the real run moves the files away.
void TestPlanner::plan_matches_the_run() {
    QFETCH(bool, analyzer);
    QFETCH(Case, input);
    QFETCH(QString, reason);
    QFETCH(QString, category);
    QFETCH(QString, detail);
    // Checked before anything is set up. It applies to both trash rows, as their tags share the
    // same start.
    if (QByteArray(QTest::currentDataTag()).startsWith("trash") && test::desktop_trash_unavailable()) {
        QSKIP("this system moves nothing into its trash (Wine's shell has no Recycle Bin)");
    }

    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    // Both output folders lie inside the watch folder, so one snapshot of that folder also covers
    // everything planning might create there.
    const AppConfig config({.watch_folder = watch,
                            .organized_folder = watch + QStringLiteral("/Organized"),
                            .duplicate_folder = watch + QStringLiteral("/Duplicates"),
                            .ai_classification = input.ai,
                            .max_file_size_mb = input.max_size_mb});
    // The store and the rules file lie beside the watch folder, not in it. Their own writes
    // therefore do not disturb the tree comparison; the store is compared through its rows
    // instead.
    Database database(sandbox.path(QStringLiteral("store/test.db")));
    RulesEngine rules(sandbox.path(QStringLiteral("rules/rules.json")));
    // A case with its own rules starts from an emptied set, so that no default rule can decide in
    // their place.
    if (!input.rules.isEmpty()) {
        for (const Rule& rule : rules.rules()) {
            rules.remove_rule(rule.id);
        }
        for (const Rule& rule : input.rules) {
            rules.add_rule(rule);
        }
    }
    // The organizer and the planner receive a plain pointer, null when there is no analysis. The
    // owner is declared before them and so is destroyed after them.
    std::unique_ptr<ContentAnalyzer> content = analyzer ? std::make_unique<ContentAnalyzer>() : nullptr;
    VovaDiverizuz organizer(config, &database, content.get(), &rules);
    // These files are really filed, so that the disk and the store hold the traces of an earlier
    // run. In the "name taken" case this frees watch/notes.txt, and the next loop writes a second
    // file under the same name.
    for (const QString& entry : input.before) {
        QVERIFY(organizer.organize_file(put(sandbox, entry)).success);
    }
    QStringList files;
    for (const QString& entry : input.files) {
        files << put(sandbox, entry);
    }

    // Taken once all the input is in place and before the planner exists, so any difference found
    // later comes from the planner, its constructor included.
    const QMap<QString, QByteArray> tree_before = tree_of(watch);
    const QList<OperationRow> rows_before = database.get_operation_history(1000);
    const QList<StatisticsRow> statistics_before = database.get_statistics(30);

    // Uses the same config, store, analyzer and rules as the organizer, so a disagreement between
    // the two cannot come from different inputs.
    Planner planner(config, &database, content.get(), &rules);
    // The whole list goes in at once because later plans depend on earlier ones: two.txt is a
    // repeat only because one.txt was planned before it.
    const QList<FileOutcome> plans = planner.plan_batch(files);

    // A failed comparison returns from the test, so the last() and at(i) calls below can rely on
    // one plan for each file.
    QCOMPARE(plans.size(), files.size());
    QCOMPARE(tree_of(watch), tree_before);
    QCOMPARE(database.get_operation_history(1000), rows_before);
    QCOMPARE(database.get_statistics(30), statistics_before);

    // The table describes the last file only. Earlier files set the scene, but they are still
    // compared with the real run further down.
    const FileOutcome& last = plans.last();
    QCOMPARE(reason_key(last.reason), reason);
    QCOMPARE(last.category, category);
    // Shows the names given within a batch: with the template "{rule}{ext}" both files would
    // become "Tagged.txt", so the second is expected as "Tagged_1.txt".
    if (!input.final_name.isEmpty()) {
        QCOMPARE(QFileInfo(last.destination).fileName(), input.final_name);
    }
    // What the detail means depends on the reason. For content, too_large and missing the column
    // is empty and is not compared.
    if (reason == QLatin1String("rule") || reason == QLatin1String("error") ||
        reason == QLatin1String("left_by_rule") || reason == QLatin1String("conflict")) {
        QCOMPARE(last.rule_name, detail);
    } else if (reason == QLatin1String("classifier")) {
        QCOMPARE(last.classifier_step == ClassifierStep::keyword ? QStringLiteral("keyword")
                                                                 : QStringLiteral("extension"),
                 detail);
    } else if (reason == QLatin1String("duplicate")) {
        // For a repeat within the batch this is the place planned for the earlier file, which
        // still lies in the watch folder at this point.
        QCOMPARE(last.duplicate_of, watch + QLatin1Char('/') + detail);
    }

    // The run takes the files one by one in the order of the plan; numbered names and repeats
    // depend on what came before.
    for (int i = 0; i < files.size(); ++i) {
        const FileOutcome& plan = plans.at(i);
        const FileOutcome result = organizer.organize_file(files.at(i));
        const QString where = QStringLiteral("file %1 (%2)").arg(i).arg(files.at(i));
        // The reason is compared first and with both values in the message, since a different
        // reason usually explains every later mismatch.
        QVERIFY2(result.reason == plan.reason,
                 qPrintable(where + QStringLiteral(": run says ") + reason_key(result.reason) +
                            QStringLiteral(", plan ") + reason_key(plan.reason)));
        QCOMPARE(result.action, plan.action);
        if (plan.action == RuleAction::trash) {
            // The trash names the file's place there only when it takes the file.
            QVERIFY(plan.destination.isEmpty());
            // Only the folder is checked, because the name a file gets in the trash is known only
            // after the run.
            QVERIFY2(result.destination.startsWith(sandbox.data_home() + QStringLiteral("/Trash/files/")),
                     qPrintable(result.destination));
        } else {
            QCOMPARE(result.destination, plan.destination);
        }
        QCOMPARE(result.category, plan.category);
        QCOMPARE(result.message, plan.message);
        QCOMPARE(result.size, plan.size);
        QCOMPARE(result.rule_name, plan.rule_name);
        QCOMPARE(result.final_name, plan.final_name);
        QCOMPARE(result.success, plan.success);
        // The one field in which plan and run must differ.
        QVERIFY(plan.dry_run && !result.dry_run);
        if (plan.reason == DecisionReason::duplicate) {
            QCOMPARE(result.duplicate_of, plan.duplicate_of);
        }
        // The last check is on the disk itself. A copy has to leave its source in place, and a
        // trashed file can be found only through the run's result, so these two are handled before
        // the general move.
        if (plan.action == RuleAction::copy && plan.success) {
            QVERIFY2(QFileInfo::exists(plan.destination), qPrintable(where));
            QVERIFY2(QFileInfo::exists(files.at(i)), qPrintable(where));
        } else if (plan.action == RuleAction::trash && plan.success) {
            QVERIFY2(QFileInfo::exists(result.destination), qPrintable(where));
            QVERIFY2(!QFileInfo::exists(files.at(i)), qPrintable(where));
        } else if (plan.moves()) {
            QVERIFY2(QFileInfo::exists(plan.destination), qPrintable(where));
            QVERIFY2(!QFileInfo::exists(files.at(i)), qPrintable(where));
        } else if (plan.reason != DecisionReason::missing) {
            QVERIFY2(QFileInfo::exists(files.at(i)), qPrintable(where));
        }
    }
}

void TestPlanner::taken_names_and_repeats_within_a_batch_data() {
    // The stem is shared by the file already filed, by a and by c, so all three compete for one
    // name in Documents.
    QTest::addColumn<QString>("stem");
    QTest::newRow("plain name") << QStringLiteral("a");
    // Outside every ANSI code page: on Windows a narrow look-up would not find the taken file.
    QTest::newRow("emoji name") << QStringLiteral("\U0001F4C4 taken");
}

// With the stem "a", Documents/a.txt is taken on disk, so a is planned as a_1.txt. The file b has
// the same content and becomes its repeat, as b_1.txt because Duplicates/b.txt is taken too. The
// file c wants the same name as a, and since a_1.txt is already promised it gets a_2.txt.
void TestPlanner::taken_names_and_repeats_within_a_batch() {
    QFETCH(QString, stem);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const QString organized = watch + QStringLiteral("/Organized");
    const AppConfig config({.watch_folder = watch,
                            .organized_folder = organized,
                            .duplicate_folder = watch + QStringLiteral("/Duplicates")});
    Database database(sandbox.path(QStringLiteral("store/test.db")));
    // Written straight to disk and not through the organizer, so the store knows nothing of these
    // two files: only a look into the folders can show that the names are taken.
    sandbox.write_file(QStringLiteral("watch/Organized/Documents/%1.txt").arg(stem), "taken");
    sandbox.write_file(QStringLiteral("watch/Duplicates/b.txt"), "taken too");
    const QString a = sandbox.write_file(QStringLiteral("watch/%1.txt").arg(stem), "first");
    const QString b = sandbox.write_file(QStringLiteral("watch/b.txt"), "first");
    const QString c = sandbox.write_file(QStringLiteral("watch/sub/%1.txt").arg(stem), "other");
    const QString first_number = organized + QStringLiteral("/Documents/%1_1.txt").arg(stem);

    Planner planner(config, &database, nullptr, nullptr);
    const QList<FileOutcome> plans = planner.plan_batch({a, b, c});
    QCOMPARE(plans.at(0).destination, first_number);
    QCOMPARE(plans.at(1).reason, DecisionReason::duplicate);
    QCOMPARE(plans.at(1).destination, watch + QStringLiteral("/Duplicates/b_1.txt"));
    // Points to where a will be, not to where it is now, so the plan reads correctly once it has
    // been carried out.
    QCOMPARE(plans.at(1).duplicate_of, first_number);
    // The first number is given away already in this plan.
    QCOMPARE(plans.at(2).destination, organized + QStringLiteral("/Documents/%1_2.txt").arg(stem));
    QCOMPARE(reason_text(plans.at(1)), QStringLiteral("duplicate of ") + first_number);

    // A new plan starts from what is on disk.
    planner.reset();
    // Nothing was moved, so with the promises forgotten a_1.txt is free again and c gets it.
    QCOMPARE(planner.plan_file(c).destination, first_number);
}

void TestPlanner::cancel_stops_a_batch() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const AppConfig config({.watch_folder = watch,
                            .organized_folder = watch + QStringLiteral("/Organized"),
                            .duplicate_folder = watch + QStringLiteral("/Duplicates")});
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        // Each file holds a different digit, so none of them is a repeat of another.
        files << sandbox.write_file(QStringLiteral("watch/f%1.txt").arg(i), QByteArray::number(i));
    }
    // An atomic flag handed over by pointer; here the progress callback sets it from within the
    // batch.
    std::atomic<bool> cancel{false};
    QList<int> seen;
    // Planning by name alone works without a store, an analyzer or rules.
    Planner planner(config, nullptr, nullptr, nullptr);
    const QList<FileOutcome> plans = planner.plan_batch(
        files,
        [&](int done, int total) {
            // Called after a file has been planned. Setting the flag at 3 therefore keeps the
            // third plan, and the fourth file is not begun. A failed comparison in here leaves
            // only the callback, but Qt Test still records it.
            seen << done;
            QCOMPARE(total, 10);
            if (done == 3) {
                cancel.store(true);
            }
        },
        &cancel);
    // The plans made before the cancel are returned, not thrown away.
    QCOMPARE(plans.size(), 3);
    QCOMPARE(seen, (QList<int>{1, 2, 3}));
}

void TestPlanner::read_only_collaborators_create_nothing() {
    test::TestSandbox sandbox;
    const QString rules_file = sandbox.path(QStringLiteral("rules.json"));
    const QString db_file = sandbox.path(QStringLiteral("store/absent.db"));
    {
        // There is no rules file, so the engine works from the default rules in memory.
        RulesEngine rules(rules_file, SystemClock::instance(), RulesEngine::FileAccess::read_only);
        QCOMPARE(rules.rules(), RulesEngine::default_rules());
        // The change takes effect in this object although it must not reach the disk.
        rules.toggle_rule(1);
        QVERIFY(!rules.rules().first().enabled);
    }
    // Checked after the engine is gone, so a save made on destruction would be noticed as well.
    QVERIFY(!QFileInfo::exists(rules_file));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Database::open_read_only(db_file));
    // Opening must not even create the parent folder.
    QVERIFY(!QFileInfo::exists(sandbox.path(QStringLiteral("store"))));

    // An existing store opens, answers queries and refuses to record.
    const QString existing = sandbox.path(QStringLiteral("data/file.db"));
    {
        // The writer lives in its own block and is closed before the bytes are read, so it cannot
        // alter the file between the two readings.
        Database writer(existing);
        writer.log_operation(QStringLiteral("a.txt"), QStringLiteral("/w/a.txt"), QStringLiteral("/o/a.txt"),
                             QStringLiteral("Documents"), QStringLiteral("organize"), 4, QStringLiteral("abc"));
        // The operation logged just above carries the same hash, and adding it again returns
        // false.
        QVERIFY(!writer.add_duplicate_hash(QStringLiteral("abc"), QStringLiteral("/w/a.txt"), 4));
    }
    QFile main_file(existing);
    QVERIFY(main_file.open(QIODevice::ReadOnly));
    const QByteArray bytes = main_file.readAll();
    main_file.close();
    const std::unique_ptr<Database> reader = Database::open_read_only(existing);
    QCOMPARE(reader->get_operation_history(10).size(), 1);
    QCOMPARE(reader->db_path(), existing);
    // The entry brings together both ends of the logged operation: the path the file came from and
    // the place it was filed.
    const std::optional<RegistryEntry> found = reader->find_duplicate_hash(QStringLiteral("abc"));
    QVERIFY(found.has_value());
    QCOMPARE(found->original_path, QStringLiteral("/w/a.txt"));
    QCOMPARE(found->organized_paths, QStringList{QStringLiteral("/o/a.txt")});
    QVERIFY(!reader->find_duplicate_hash(QStringLiteral("def")).has_value());
    // A refused write is told by the return value, -1 here and false for the hash below, not by an
    // exception.
    QCOMPARE(
        reader->log_operation(QStringLiteral("b.txt"), QString(), QString(), QString(), QStringLiteral("organize")),
        qint64(-1));
    QVERIFY(!reader->add_duplicate_hash(QStringLiteral("def"), QStringLiteral("/w/b.txt"), 1));
    QCOMPARE(reader->get_operation_history(10).size(), 1);
    QVERIFY(!reader->find_duplicate_hash(QStringLiteral("def")).has_value());
    // Opened afresh to read from the start: after the queries and the refused writes the database
    // file must be the same byte for byte.
    QVERIFY(main_file.open(QIODevice::ReadOnly));
    QCOMPARE(main_file.readAll(), bytes);
}

// A free name cannot be probed at all (every numbered form of this name is too long for the file
// system): the plan reports the error for that file instead of probing forever.
void TestPlanner::probe_error_is_that_files_error() {
    if (test::running_under_wine()) {
        QSKIP("Wine answers a name beyond the component limit as absent, not as an error: no probe fails");
    }
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const AppConfig config({.watch_folder = watch,
                            .organized_folder = watch + QStringLiteral("/Organized"),
                            .duplicate_folder = watch + QStringLiteral("/Duplicates")});
    const QString name = QString(251, QLatin1Char('n')) + QStringLiteral(".txt"); // 255 bytes, the limit
    // Takes the plain name, so that a numbered one is needed. Adding "_1" to a name of 255 bytes
    // makes 257, and each further number is too long as well.
    sandbox.write_file(QStringLiteral("watch/Organized/Documents/") + name, "filed earlier");
    const QString file = sandbox.write_file(QStringLiteral("watch/") + name, "a new one");

    Planner planner(config, nullptr, nullptr, nullptr);
    const FileOutcome plan = planner.plan_file(file);
    QCOMPARE(plan.reason, DecisionReason::error);
    // This is the system's own text for the error, passed on in the plan's message.
    QVERIFY2(plan.message.contains(QLatin1String("File name too long")), qPrintable(plan.message));
    QVERIFY(plan.destination.isEmpty());
}

// A file deeper than the system's path limit, as a recursive run finds it: reported as such, in
// the plan and by the organizer, and left where it is.
void TestPlanner::path_beyond_the_limit_is_left() {
#ifdef Q_OS_WIN
    QSKIP("Windows paths reach 32,767 characters through their long form: this depth is no limit there, and "
          "the folders are made through POSIX calls relative to open folders");
#else
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const QString level = QString(200, QLatin1Char('d'));
    // The name consists of the letter d only, so this conversion loses nothing.
    const QByteArray level_name = level.toLatin1();
    // Made step by step from open folders: no single path to it may exceed the limit.
    const auto walk = [&](bool create) {
        // Goes down 24 levels and returns an open descriptor of the deepest folder, which the
        // caller must close, or a negative value if a step failed.
        int dir = ::open(QFile::encodeName(watch).constData(), O_DIRECTORY | O_RDONLY);
        for (int i = 0; i < 24 && dir >= 0; ++i) {
            // The result of creating the folder is not looked at, because the open that follows
            // fails if the folder is not there.
            if (create) {
                ::mkdirat(dir, level_name.constData(), 0755);
            }
            // The child is opened before its parent is closed, since it is named relative to the
            // parent. A failed open ends the loop and is what the function returns.
            const int next = ::openat(dir, level_name.constData(), O_DIRECTORY | O_RDONLY);
            ::close(dir);
            dir = next;
        }
        return dir;
    };
    {
        const int dir = walk(true);
        QVERIFY(dir >= 0);
        // O_EXCL makes the call fail if the file already exists, so the content checked at the end
        // is what this test wrote.
        const int fd = ::openat(dir, "deep.txt", O_CREAT | O_WRONLY | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "deep", 4), ssize_t(4));
        ::close(fd);
        ::close(dir);
    }
    // The same place as text: 24 levels of 201 characters each, slash included, add 4824
    // characters to the watch path, more than the 4096 Linux allows. Each single name stays within
    // the limit of 255.
    QString file = watch;
    for (int i = 0; i < 24; ++i) {
        file += QLatin1Char('/') + level;
    }
    file += QStringLiteral("/deep.txt");
    // Also runs when a check below returns early, and before the sandbox declared above is
    // destroyed. It names only the first level, a short path, and rm goes down from there.
    const auto cleanup = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), watch + QLatin1Char('/') + level});
    });
    const AppConfig config({.watch_folder = watch,
                            .organized_folder = watch + QStringLiteral("/Organized"),
                            .duplicate_folder = watch + QStringLiteral("/Duplicates"),
                            .recursive = true});
    // Shows that the ordinary recursive selection really hands such a path to the planner.
    QVERIFY(batch_candidates(config).contains(file));

    Planner planner(config, nullptr, nullptr, nullptr);
    const FileOutcome plan = planner.plan_file(file);
    QCOMPARE(plan.reason, DecisionReason::error);
    QCOMPARE(plan.message, QStringLiteral("path too long"));

    Database database(sandbox.path(QStringLiteral("store/test.db")));
    VovaDiverizuz organizer(config, &database);
    const FileOutcome result = organizer.organize_file(file);
    QVERIFY(!result.success);
    QCOMPARE(result.message, QStringLiteral("path too long"));
    // Goes down again without creating anything, because the file cannot be opened by its full
    // path.
    const int dir = walk(false);
    QVERIFY(dir >= 0);
    // Zeroed and longer than the content, so the four bytes read are followed by a terminator.
    // Asking for eight and getting four also shows that the file has not grown.
    char left[8] = {};
    const int fd = ::openat(dir, "deep.txt", O_RDONLY);
    QCOMPARE(::read(fd, left, sizeof left), ssize_t(4));
    ::close(fd);
    ::close(dir);
    QCOMPARE(QByteArray(left), QByteArray("deep"));
#endif
}

void TestPlanner::image_text_recognised_only_for_a_text_condition_data() {
    QTest::addColumn<bool>("text_rule"); // a rule reading the text besides the default rules
    QTest::addColumn<bool>("ai");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("category");
    // Stated separately from the reason and category, because those would look the same if the
    // text were read needlessly.
    QTest::addColumn<bool>("recognised");
    // The default rules read a photo's GPS tag only: the photo is analysed, its text is not read.
    QTest::newRow("default rules") << false << false << "classifier"
                                   << "Images" << false;
    // The content condition makes reading the text necessary even though classification by content
    // is off.
    QTest::newRow("a text condition") << true << false << "rule"
                                      << "Garden" << true;
    QTest::newRow("classification by content") << false << true << "content"
                                               << "Photos" << true;
}

// Plans one real photo and watches the log to learn whether text recognition ran, since the plan
// itself does not tell.
void TestPlanner::image_text_recognised_only_for_a_text_condition() {
    QFETCH(bool, text_rule);
    QFETCH(bool, ai);
    QFETCH(QString, reason);
    QFETCH(QString, category);
    QFETCH(bool, recognised);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const QString photo = watch + QStringLiteral("/board.jpg");
    QVERIFY(QFile::copy(QStringLiteral(ORDIVANE_FIXTURES_DIR "/photo_text.jpg"), photo));
    const AppConfig config({.watch_folder = watch,
                            .organized_folder = watch + QStringLiteral("/Organized"),
                            .duplicate_folder = watch + QStringLiteral("/Duplicates"),
                            .ai_classification = ai});
    RulesEngine rules(sandbox.path(QStringLiteral("rules/rules.json")));
    if (text_rule) {
        // Added to the default rules, not put in their place.
        rules.add_rule(Rule(50, QStringLiteral("Garden"), QStringLiteral("*.jpg"), QStringLiteral("Garden"),
                            nlohmann::ordered_json{{"contains_text", "garden gate"}}, 9));
    }
    ContentAnalyzer content;
    // In place before planning starts, so the lines written while the photo is analysed are
    // captured.
    test::LogCapture log;
    Planner planner(config, nullptr, &content, &rules);
    const FileOutcome plan = planner.plan_file(photo);
    QCOMPARE(reason_key(plan.reason), reason);
    QCOMPARE(plan.category, category);
    // Tesseract's "Estimating resolution" line reaches the log (at DEBUG) whenever it runs.
    const QStringList debug = log.messages_at(QStringLiteral("DEBUG"));
    const bool ran = std::any_of(debug.begin(), debug.end(), [](const QString& line) {
        return line.contains(QLatin1String("Estimating resolution"));
    });
    // Works both ways: recognition must run when the text is needed and must not run when it is
    // not.
    QCOMPARE(ran, recognised);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPlanner)
#include "tst_planner.moc"
