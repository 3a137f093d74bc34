// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/organizer/organizer.h"
#include "app/core/rules_engine/rules_engine.h"
#include "tests/support/files_below.h"
#include "tests/support/locked_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/read_all.h"
#include "tests/support/test_sandbox.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace ordivane;

namespace {

// Runs VovaDiverizuz::organize_file on real files in a temporary sandbox and checks where they
// land, what the outcome says, and what the database, the counters and the log keep of it. Most
// tests build a World, put files into its watch folder, organize them and then compare the
// returned FileOutcome with the history rows, the statistics lines and the folder contents. The
// describe overloads turn those values into single lines of text, so a failed comparison shows all
// compared fields at once. A slot ending in _data fills the table for the test of the same name,
// which builds a fresh World per row, so no registered hash or history leaks from one row into the
// next.
QString describe(const OperationRow& row) {
    return QStringLiteral("%1 | %2 | %3 | %4 | %5 | size %6 | hash %7 | %8 | error %9")
        .arg(row.filename, row.original_path, row.destination_path, row.category, row.operation_type)
        .arg(row.file_size)
        .arg(row.file_hash.value_or(QStringLiteral("<null>")))
        .arg(row.success ? QStringLiteral("ok") : QStringLiteral("failed"))
        .arg(row.error_message.value_or(QStringLiteral("<null>")));
}

QStringList describe(const QList<StatisticsRow>& rows) {
    QStringList lines;
    for (const StatisticsRow& row : rows) {
        lines << QStringLiteral("%1: files %2, size %3, duplicates %4, errors %5")
                     .arg(row.category)
                     .arg(row.files_processed)
                     .arg(row.total_size)
                     .arg(row.duplicates_found)
                     .arg(row.errors_count);
    }
    // Sorting makes the comparison independent of the order in which the database returns
    // categories. Expected lists must therefore be written in sorted order, for example
    // "Documents" before "Duplicates".
    lines.sort();
    return lines;
}

// The facts a caller acts on: success, message, category, size.
QString expected(bool success, const QString& message, const QString& category, qint64 size) {
    // Tests call this to write the wanted outcome, and describe(FileOutcome) calls it for the
    // actual one. Sharing the format means that two strings differ only when a value differs.
    return QStringLiteral("(%1, \"%2\", \"%3\", %4)")
        .arg(success ? QStringLiteral("true") : QStringLiteral("false"), message, category)
        .arg(size);
}

// The final name is not part of this text, so a test that cares about renaming has to check
// result.final_name or the destination path itself.
QString describe(const FileOutcome& result) {
    return expected(result.success, result.message, result.category, result.size);
}

QString describe(const OrganizerStats& stats) {
    return QStringLiteral("processed %1, duplicates %2, errors %3")
        .arg(stats.processed)
        .arg(stats.duplicates)
        .arg(stats.errors);
}

// Yields lower-case hex. The tests compare it with the file_hash in history rows and pass it to
// add_duplicate_hash, so it has to match the form in which the organizer stores a digest.
QString sha256_of(const QByteArray& content) {
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

using ordivane::test::read_all;

using ordivane::test::files_below;

// One run's world: a watch folder with "Organized" and "Duplicates" inside it and a real store.
struct World {
    // The three folder fields are overwritten here, so a caller's values for them have no effect;
    // other fields, such as enable_duplicates, pass through. An empty organized argument means
    // watch/Organized, and moves_across_volumes passes a folder on another file system instead.
    explicit World(AppConfigFields fields = {}, QString organized = QString()) {
        watch = sandbox.make_dir(QStringLiteral("watch"));
        fields.watch_folder = watch;
        fields.organized_folder = organized.isEmpty() ? watch + QStringLiteral("/Organized") : organized;
        fields.duplicate_folder = watch + QStringLiteral("/Duplicates");
        // The folder paths are known only once the sandbox has made the watch folder, so config is
        // an optional that gets filled here from the completed fields. After construction it holds
        // a value, which is why the accessors below dereference it without a check.
        config.emplace(fields);
        database = std::make_unique<Database>(sandbox.path(QStringLiteral("store/test.db")));
    }

    // Returns the path of the written file, which tests hand to organize_file and later expect as
    // original_path. Once a file has been moved away, the same name can be put again, and several
    // tests do so to provoke a collision.
    QString put(const QString& name, const QByteArray& content) const {
        return sandbox.write_file(QStringLiteral("watch/") + name, content);
    }
    QString organized(const QString& relative) const { return config->organized_folder + QLatin1Char('/') + relative; }
    QString duplicates(const QString& relative) const { return config->duplicate_folder + QLatin1Char('/') + relative; }
    QList<OperationRow> operations() const {
        // The history arrives newest first and is reversed below, so rows[0] is the first file a
        // test organized. The cap of 1000 is far above the few rows that a test here creates.
        QList<OperationRow> rows = database->get_operation_history(1000);
        std::reverse(rows.begin(), rows.end()); // oldest first
        return rows;
    }
    QStringList statistics() const { return describe(database->get_statistics(30)); }

    // Members are destroyed in reverse order of declaration, so the database is closed before the
    // sandbox that holds its file goes away. Keep sandbox first.
    test::TestSandbox sandbox;
    QString watch;
    std::optional<AppConfig> config;
    std::unique_ptr<Database> database;
};

// Sets the nine fields that describe(OperationRow) prints. Successful rows leave error at its
// default of no value; rows for rejected or failed files pass an empty destination and category.
OperationRow expected_row(const QString& name, const QString& source, const QString& destination,
                          const QString& category, const QString& type, qint64 size, const std::optional<QString>& hash,
                          bool success, const std::optional<QString>& error = std::nullopt) {
    OperationRow row;
    row.filename = name;
    row.original_path = source;
    row.destination_path = destination;
    row.category = category;
    row.operation_type = type;
    row.file_size = size;
    row.file_hash = hash;
    row.success = success;
    row.error_message = error;
    return row;
}

// A rules engine with exactly the given rules (the defaults a new rules file gets are removed).
std::unique_ptr<RulesEngine> rules_with(const test::TestSandbox& sandbox, const QList<Rule>& rules) {
    // The rules file sits in the sandbox next to the watch folder, not inside it, so it never
    // shows up in files_below(world.watch).
    auto engine = std::make_unique<RulesEngine>(sandbox.path(QStringLiteral("rules.json")));
    for (const Rule& rule : engine->rules()) {
        engine->remove_rule(rule.id);
    }
    for (const Rule& rule : rules) {
        engine->add_rule(rule);
    }
    return engine;
}

// Typed as qint64 so that a product such as 1000 * MiB has exactly the type of the "size" column;
// QtTest does not accept a row value whose type differs from its column.
constexpr qint64 MiB = 1048576;

} // namespace

// QtTest finds the private slots by reflection and runs them in the order declared. There is no
// init or cleanup slot: each test owns its World, locks and log capture as local variables, and
// their destructors clean up even when a failed QVERIFY returns early.
class TestOrganizer final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rejected_files_change_no_statistics_data();
    void rejected_files_change_no_statistics();
    void size_limit_is_inclusive_data();
    void size_limit_is_inclusive();
    void new_file_then_repeats_data();
    void new_file_then_repeats();
    void final_name_after_a_collision_data();
    void final_name_after_a_collision();
    void file_moved_back_is_a_repeat_data();
    void file_moved_back_is_a_repeat();
    void category_comes_from_rules_content_or_classifier_data();
    void category_comes_from_rules_content_or_classifier();
    void taken_names_get_the_next_number();
    void unexpected_failures_leave_the_file_data();
    void unexpected_failures_leave_the_file();
    void moves_across_volumes_data();
    void moves_across_volumes();
    void without_a_store_nothing_is_organized();
    void files_still_being_written_stay_data();
    void files_still_being_written_stay();
};

void TestOrganizer::rejected_files_change_no_statistics_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing"
                             << "File not found";
    QTest::newRow("directory") << "directory"
                               << "File not found";
    // The trailing slash must not change the outcome, and the recorded filename must still be
    // item.txt although the path ends in a separator.
    QTest::newRow("directory with trailing slash") << "directory/"
                                                   << "File not found";
    // The size is 1000 * 1048576 + 1 = 1048576001 bytes. Divided by 1048576 and rounded to one
    // decimal this still reads 1000.0, so the message shows the limit itself even though the file
    // is over it.
    QTest::newRow("one byte over the limit") << "too large"
                                             << "File too large (1000.0MB)";
}

// A rejected file leaves one failed row in the history, but it adds nothing to the statistics or
// the organizer's counters, and the Organized folder is not even created. This sets a rejection
// apart from an error during a move, which is counted under "Errors".
void TestOrganizer::rejected_files_change_no_statistics() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    World world;
    QString path = world.watch + QStringLiteral("/item.txt");
    qint64 size = 0;
    if (kind.startsWith(QLatin1String("directory"))) {
        QVERIFY(QDir().mkpath(path));
        // For the "directory/" row the slash is added after mkpath, so the folder is the same and
        // only the spelling passed to organize_file differs. The "missing" row enters neither
        // branch: nothing exists at the path and the size stays 0.
        path += kind.endsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    } else if (kind == QLatin1String("too large")) {
        size = 1000 * MiB + 1;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size)); // sparse: nothing is written
    }
    test::LogCapture capture;
    VovaDiverizuz organizer(*world.config, world.database.get());

    const FileOutcome result = organizer.organize_file(path);

    QCOMPARE(describe(result), expected(false, message, QString(), size));
    const QList<OperationRow> rows = world.operations();
    QCOMPARE(rows.size(), 1);
    // No hash is expected even for the oversized file, whose size is recorded, because the limit
    // turns it away before its content is hashed.
    QCOMPARE(describe(rows[0]), describe(expected_row(QStringLiteral("item.txt"), path, QString(), QString(),
                                                      QStringLiteral("organize"), size, std::nullopt, false, message)));
    QCOMPARE(world.statistics(), QStringList{});
    QCOMPARE(describe(organizer.get_stats()), describe(OrganizerStats{}));
    QVERIFY(!QFileInfo::exists(world.config->organized_folder));
    // Only the size limit produces a warning. A path that is missing or is a folder is recorded in
    // the history without one.
    const QStringList warnings = capture.messages_at(QStringLiteral("WARNING"));
    if (kind == QLatin1String("too large")) {
        QCOMPARE(warnings, QStringList{QStringLiteral("item.txt: ") + message});
        QCOMPARE(QFileInfo(path).size(), size);
    } else {
        QCOMPARE(warnings, QStringList{});
    }
    QCOMPARE(capture.messages_at(QStringLiteral("ERROR")), QStringList{});
}

void TestOrganizer::size_limit_is_inclusive_data() {
    QTest::addColumn<int>("limit_mb");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("default limit, exactly 1000 MiB") << 1000 << 1000 * MiB << "Moved to Documents";
    QTest::newRow("limit 1, exactly 1 MiB") << 1 << MiB << "Moved to Documents";
    // 1048577 bytes is 1.000001 MiB, which rounds to 1.0, so a file one byte over the limit is
    // reported with the same number as one exactly at it.
    QTest::newRow("limit 1, one byte more") << 1 << MiB + 1 << "File too large (1.0MB)";
    // 5 * 1048576 + 524288 = 5767168 bytes, which is exactly 5.5 MiB, so this row shows that the
    // decimal in the message is computed and not fixed.
    QTest::newRow("limit 2, well over") << 2 << 5 * MiB + MiB / 2 << "File too large (5.5MB)";
}

void TestOrganizer::size_limit_is_inclusive() {
    QFETCH(int, limit_mb);
    QFETCH(qint64, size);
    QFETCH(QString, message);
    // Detection off keeps the big sparse file from being read in full.
    World world({.enable_duplicates = false, .max_file_size_mb = limit_mb});
    const QString path = world.watch + QStringLiteral("/big.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
    file.close();
    VovaDiverizuz organizer(*world.config, world.database.get());

    const FileOutcome result = organizer.organize_file(path);

    QCOMPARE(result.message, message);
    QCOMPARE(result.size, size);
    // The expected message decides which branch a row is in: "Moved..." means accepted and
    // anything else means refused. A new row in the table must keep to that wording.
    const bool organized = message.startsWith(QLatin1String("Moved"));
    QCOMPARE(result.success, organized);
    QCOMPARE(QFileInfo::exists(path), !organized);
    // QFileInfo reports size 0 for a file that does not exist, so this one comparison covers both
    // the moved file at full size and the refused file that never reached Documents.
    QCOMPARE(QFileInfo(world.organized(QStringLiteral("Documents/big.txt"))).size(), organized ? size : 0);
    QCOMPARE(world.statistics(),
             organized ? QStringList{QStringLiteral("Documents: files 1, size %1, duplicates 0, errors 0").arg(size)}
                       : QStringList{});
}

void TestOrganizer::new_file_then_repeats_data() {
    QTest::addColumn<bool>("detection");
    QTest::newRow("detection on") << true;
    QTest::newRow("detection off") << false;
}

// Three files with the same content are organized in turn. With detection on, the first is filed
// and the next two go to Duplicates as b.txt and b_1.txt. With detection off all three are filed
// in Documents, where the third becomes b_1.txt because b.txt is taken.
void TestOrganizer::new_file_then_repeats() {
    QFETCH(bool, detection);
    World world({.enable_duplicates = detection});
    const QByteArray content("quarterly figures\n");
    const qint64 size = content.size();
    const QString digest = sha256_of(content);
    // With detection off the content is not hashed, so the history rows must carry no hash at all.
    const std::optional<QString> hash = detection ? std::optional<QString>(digest) : std::nullopt;
    const QString first = world.put(QStringLiteral("a.txt"), content);
    const QString second = world.put(QStringLiteral("b.txt"), content);
    test::LogCapture capture;
    VovaDiverizuz organizer(*world.config, world.database.get());

    // a.txt has to go first: whichever file registers the digest becomes the original, and the
    // later ones are the repeats.
    const FileOutcome r1 = organizer.organize_file(first);
    const FileOutcome r2 = organizer.organize_file(second);
    // The same name again, after the first "b.txt" took its place in either folder.
    const QString third = world.put(QStringLiteral("b.txt"), content);
    const FileOutcome r3 = organizer.organize_file(third);

    QCOMPARE(describe(r1), expected(true, "Moved to Documents", "Documents", size));
    const QList<OperationRow> rows = world.operations();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(describe(rows[0]), describe(expected_row("a.txt", first, world.organized("Documents/a.txt"), "Documents",
                                                      "organize", size, hash, true)));
    if (detection) {
        // A repeat counts as a success with the category "Duplicates"; it is not reported as an
        // error.
        const QString repeat = expected(true, "Duplicate detected", "Duplicates", size);
        QCOMPARE(describe(r2), repeat);
        QCOMPARE(describe(r3), repeat);
        QCOMPARE(describe(rows[1]), describe(expected_row("b.txt", second, world.duplicates("b.txt"), "Duplicates",
                                                          "duplicate", size, hash, true)));
        QCOMPARE(describe(rows[2]), describe(expected_row("b.txt", third, world.duplicates("b_1.txt"), "Duplicates",
                                                          "duplicate", size, hash, true)));
        // The content is 18 bytes long, so Documents shows 1 file of 18 bytes and Duplicates shows
        // 2 files of 36 bytes. The repeats raise both the file count and the duplicate count of
        // their own category, and nothing in Documents.
        QCOMPARE(world.statistics(),
                 (QStringList{QStringLiteral("Documents: files 1, size %1, duplicates 0, errors 0").arg(size),
                              QStringLiteral("Duplicates: files 2, size %1, duplicates 2, errors 0").arg(2 * size)}));
        // The processed count includes the repeats: 3 processed, of which 2 duplicates, and no
        // errors.
        QCOMPARE(describe(organizer.get_stats()), describe(OrganizerStats{3, 2, 0}));
        QCOMPARE(files_below(world.watch),
                 (QStringList{"Duplicates/b.txt", "Duplicates/b_1.txt", "Organized/Documents/a.txt"}));
    } else {
        QCOMPARE(describe(r2), expected(true, "Moved to Documents", "Documents", size));
        QCOMPARE(describe(rows[2]), describe(expected_row("b.txt", third, world.organized("Documents/b_1.txt"),
                                                          "Documents", "organize", size, std::nullopt, true)));
        QCOMPARE(world.statistics(),
                 QStringList{QStringLiteral("Documents: files 3, size %1, duplicates 0, errors 0").arg(3 * size)});
        QCOMPARE(describe(organizer.get_stats()), describe(OrganizerStats{3, 0, 0}));
        QCOMPARE(files_below(world.watch), (QStringList{"Organized/Documents/a.txt", "Organized/Documents/b.txt",
                                                        "Organized/Documents/b_1.txt"}));
    }
    QVERIFY(capture.messages_at(QStringLiteral("INFO")).contains(QStringLiteral("Organized a.txt to Documents")));
    QCOMPARE(capture.messages_at(QStringLiteral("ERROR")), QStringList{});
}

void TestOrganizer::final_name_after_a_collision_data() {
    QTest::addColumn<bool>("detection");
    QTest::newRow("organized") << false;
    QTest::newRow("duplicate") << true;
}

// The same name arrives three times with different content (or, with detection, the same
// content): each later file is renamed, and the result says to what.
void TestOrganizer::final_name_after_a_collision() {
    QFETCH(bool, detection);
    World world({.enable_duplicates = detection});
    VovaDiverizuz organizer(*world.config, world.database.get());
    QStringList finals;
    QStringList feed;
    for (int i = 0; i < 3; ++i) {
        // The file from the previous round has been moved away, so the name is free in the watch
        // folder and the collision happens only in the destination folder. Without detection the
        // contents are "0", "1" and "2".
        const QString path = world.put(QStringLiteral("a.txt"), detection ? QByteArray("same") : QByteArray::number(i));
        const FileOutcome result = organizer.organize_file(path);
        QVERIFY(result.success);
        finals << result.final_name;
        // feed_message adds " as <final name>" only if the file was renamed: the outcome for
        // a_1.txt reads "Moved to Documents as a_1.txt", while the one that kept a.txt has no
        // suffix.
        feed << feed_message(result);
    }
    const QString base = detection ? QStringLiteral("Duplicate detected") : QStringLiteral("Moved to Documents");
    if (detection) {
        // The first is the original; the repeats go to the duplicates folder, the second as a.txt.
        QCOMPARE(finals, (QStringList{"a.txt", "a.txt", "a_1.txt"}));
        QCOMPARE(feed, (QStringList{"Moved to Documents", base, base + " as a_1.txt"}));
    } else {
        QCOMPARE(finals, (QStringList{"a.txt", "a_1.txt", "a_2.txt"}));
        QCOMPARE(feed, (QStringList{base, base + " as a_1.txt", base + " as a_2.txt"}));
    }
    // gone.txt was never written, so organizing it fails. A failed outcome has no final name, and
    // feed_message must then return the plain message without a suffix.
    const FileOutcome failed = organizer.organize_file(world.watch + QStringLiteral("/gone.txt"));
    QVERIFY(failed.final_name.isEmpty());
    QCOMPARE(feed_message(failed), failed.message);
}

void TestOrganizer::file_moved_back_is_a_repeat_data() {
    QTest::addColumn<bool>("copy_kept");
    // The organized file itself brought back is the only copy: it is filed again, not called a
    // repeat of itself. A copy brought back while the organized file stays is a repeat.
    QTest::newRow("the only copy moved back") << false;
    QTest::newRow("a copy brought back") << true;
}

void TestOrganizer::file_moved_back_is_a_repeat() {
    QFETCH(bool, copy_kept);
    World world;
    const QString path = world.put(QStringLiteral("plan.txt"), "the plan");
    VovaDiverizuz organizer(*world.config, world.database.get());
    QVERIFY(organizer.organize_file(path).success);
    const QString filed = world.organized(QStringLiteral("Documents/plan.txt"));
    // The first run has registered the digest in both cases. After a rename nothing is left at the
    // filed path, so a known digest alone must not make the file a repeat; after a copy the filed
    // file is still there and it does.
    QVERIFY(copy_kept ? QFile::copy(filed, path) : QFile::rename(filed, path));

    const FileOutcome again = organizer.organize_file(path);

    if (copy_kept) {
        QCOMPARE(describe(again), expected(true, "Duplicate detected", "Duplicates", 8));
        QCOMPARE(read_all(world.duplicates(QStringLiteral("plan.txt"))), QByteArray("the plan"));
        // Both runs count as processed, so the totals are 2 with 1 duplicate here, and 2 with 0
        // duplicates in the other branch.
        QCOMPARE(describe(organizer.get_stats()), describe(OrganizerStats{2, 1, 0}));
    } else {
        QCOMPARE(describe(again), expected(true, "Moved to Documents", "Documents", 8));
        QCOMPARE(files_below(world.watch), QStringList{"Organized/Documents/plan.txt"});
        QCOMPARE(describe(organizer.get_stats()), describe(OrganizerStats{2, 0, 0}));
    }
    // Holds in both cases. The filed copy was either left alone or filed again under the same
    // name, which was free, so no plan_1.txt appears.
    QCOMPARE(read_all(filed), QByteArray("the plan"));
}

// The rows pin down the order of precedence: a matching rule wins, then a suggestion from the
// content analysis if AI classification is on, then the standard classification. That last step
// looks at keywords in the name only with AI on, so Invoice_2024.pdf is Finance with it and
// Documents without it.
void TestOrganizer::category_comes_from_rules_content_or_classifier_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ai");
    QTest::addColumn<bool>("analyzer");
    QTest::addColumn<QString>("rule"); // "pattern => target [contains text]", empty: no rules engine
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("log_line"); // "LEVEL message"

    // The word "vacation" serves two purposes: the analyzer suggests Personal for this text, and
    // the rule with [vacation] matches it. Changing the sentence can break both groups of rows.
    const QByteArray trip("Notes for the family vacation in the mountains.\n");
    QTest::newRow("ai off: extension only") << "Invoice_2024.pdf" << QByteArray("%PDF-") << false << false << ""
                                            << "Documents"
                                            << "DEBUG Standard classification: Invoice_2024.pdf -> Documents";
    QTest::newRow("ai on, no analyzer: keyword step")
        << "Invoice_2024.pdf" << QByteArray("%PDF-") << true << false << ""
        << "Finance"
        << "DEBUG Standard classification: Invoice_2024.pdf -> Finance";
    // Five bytes of a PDF header give the analyzer nothing to suggest, so the keyword in the name
    // decides. The empty log line turns off the log check for this row.
    QTest::newRow("ai on, analysis without suggestion: keyword step")
        << "Invoice_2024.pdf" << QByteArray("%PDF-") << true << true << ""
        << "Finance"
        << "";
    QTest::newRow("ai on, suggesting analysis beats the extension")
        << "notes.txt" << trip << true << true << ""
        << "Personal"
        << "INFO Content-based classification: notes.txt -> Personal";
    QTest::newRow("ai off ignores the suggestion") << "notes.txt" << trip << false << true << ""
                                                   << "Documents"
                                                   << "DEBUG Standard classification: notes.txt -> Documents";
    // The whole target is the category, slash included, so the file ends up in
    // Organized/Finance/Invoices and the statistics line is named "Finance/Invoices".
    QTest::newRow("nested rule target") << "notes.txt" << trip << false << false << "*.txt => Finance/Invoices"
                                        << "Finance/Invoices"
                                        << "INFO Custom rule applied: notes.txt -> Finance/Invoices";
    // Turning AI off stops the analyzer's suggestion from choosing the category, but a rule with a
    // text condition still gets to see the analyzed content.
    QTest::newRow("rule reads the analysis with ai off")
        << "notes.txt" << trip << false << true << "*.txt => Trips [vacation]"
        << "Trips"
        << "INFO Custom rule applied: notes.txt -> Trips";
    QTest::newRow("rule beats the suggestion") << "notes.txt" << trip << true << true << "notes* => Kept"
                                               << "Kept"
                                               << "INFO Custom rule applied: notes.txt -> Kept";
    QTest::newRow("no rule matches, suggestion used")
        << "notes.txt" << trip << true << true << "*.txt => Never [no such words]"
        << "Personal"
        << "INFO Content-based classification: notes.txt -> Personal";
    QTest::newRow("no rule matches, no analyzer") << "notes.txt" << trip << true << false << "*.pdf => Never"
                                                  << "Documents"
                                                  << "DEBUG Standard classification: notes.txt -> Documents";
}

void TestOrganizer::category_comes_from_rules_content_or_classifier() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, ai);
    QFETCH(bool, analyzer);
    QFETCH(QString, rule);
    QFETCH(QString, category);
    QFETCH(QString, log_line);
    World world({.ai_classification = ai});
    std::unique_ptr<RulesEngine> rules;
    if (!rule.isEmpty()) {
        const QStringList parts = rule.split(QStringLiteral(" => "));
        QString target = parts[1];
        nlohmann::ordered_json conditions = nlohmann::ordered_json::object();
        // For "*.txt => Trips [vacation]" the target starts as "Trips [vacation]" and " [" is
        // found at index 5. mid(7) gives "vacation]", chopped(1) drops the bracket, and left(5)
        // leaves "Trips". The text must be taken out before the target is shortened.
        if (const qsizetype open = target.indexOf(QStringLiteral(" [")); open >= 0) {
            conditions["contains_text"] = target.mid(open + 2).chopped(1).toStdString();
            target = target.left(open);
        }
        rules = rules_with(world.sandbox, {Rule(1, QStringLiteral("test rule"), parts[0], target, conditions)});
    }
    // The organizer receives plain pointers to the analyzer and the rules, and null stands for
    // "not available". Both owners are declared before the organizer, so they are destroyed after
    // it.
    std::unique_ptr<ContentAnalyzer> content_analyzer = analyzer ? std::make_unique<ContentAnalyzer>() : nullptr;
    const QString path = world.put(name, content);
    test::LogCapture capture;
    VovaDiverizuz organizer(*world.config, world.database.get(), content_analyzer.get(), rules.get());

    const FileOutcome result = organizer.organize_file(path);

    QCOMPARE(describe(result), expected(true, QStringLiteral("Moved to ") + category, category, content.size()));
    QCOMPARE(read_all(world.organized(category + QLatin1Char('/') + name)), content);
    QVERIFY(QFileInfo(world.organized(category)).isDir());
    if (!log_line.isEmpty()) {
        // Splits at the first blank only: "INFO Custom rule applied: ..." becomes the level "INFO"
        // and the message after it, which may contain further blanks.
        const qsizetype blank = log_line.indexOf(QLatin1Char(' '));
        QVERIFY2(capture.messages_at(log_line.left(blank)).contains(log_line.mid(blank + 1)),
                 qPrintable(capture.lines().join(QLatin1Char('\n'))));
    }
    QVERIFY(
        capture.messages_at(QStringLiteral("INFO")).contains(QStringLiteral("Organized %1 to %2").arg(name, category)));
    QCOMPARE(
        world.statistics(),
        QStringList{QStringLiteral("%1: files 1, size %2, duplicates 0, errors 0").arg(category).arg(content.size())});
}

void TestOrganizer::taken_names_get_the_next_number() {
    World world;
    // These two files are written straight to disk and have no history row, so the free number has
    // to come from looking at the folder. a.txt and a_1.txt are taken, which leaves a_2.txt, and
    // neither existing file may be overwritten.
    world.sandbox.write_file(QStringLiteral("watch/Organized/Documents/a.txt"), "one");
    world.sandbox.write_file(QStringLiteral("watch/Organized/Documents/a_1.txt"), "two");
    const QString path = world.put(QStringLiteral("a.txt"), "three");
    VovaDiverizuz organizer(*world.config, world.database.get());

    const FileOutcome result = organizer.organize_file(path);

    QVERIFY(result.success);
    // value(0) returns a default row if the history is empty, so a missing record shows up as a
    // failed comparison and not as an index out of range.
    QCOMPARE(world.operations().value(0).destination_path, world.organized(QStringLiteral("Documents/a_2.txt")));
    QCOMPARE(read_all(world.organized(QStringLiteral("Documents/a.txt"))), QByteArray("one"));
    QCOMPARE(read_all(world.organized(QStringLiteral("Documents/a_1.txt"))), QByteArray("two"));
    QCOMPARE(read_all(world.organized(QStringLiteral("Documents/a_2.txt"))), QByteArray("three"));
}

// The failure column selects the setup: "locked" and "repeat" are keywords, and any other text is
// used as the target of a rule for *.txt.
void TestOrganizer::unexpected_failures_leave_the_file_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("error_part");
    QTest::newRow("read-only destination folder") << "locked"
                                                  << "Cannot move";
    QTest::newRow("rule target climbs out") << "../outside"
                                            << "leads outside the organized folder";
    // The first ".." only cancels "Docs"; the second one climbs from Organized into the watch
    // folder. The path has to be resolved as a whole, since looking at its start would not reveal
    // this.
    QTest::newRow("rule target climbs out after a detour") << "Docs/../../outside"
                                                           << "leads outside the organized folder";
    // The @ stands for the sandbox root, which is known only at run time and is put in by the
    // test.
    QTest::newRow("absolute rule target") << "@/elsewhere"
                                          << "leads outside the organized folder";
    QTest::newRow("duplicates folder is a file") << "repeat"
                                                 << "Cannot create folder";
}

void TestOrganizer::unexpected_failures_leave_the_file() {
    QFETCH(QString, failure);
    QFETCH(QString, error_part);
    World world;
    const QByteArray content("ledger 2024\n");
    const qint64 size = content.size();
    const QString digest = sha256_of(content);
    std::unique_ptr<RulesEngine> rules;
    // Declared after world, so on an early return the lock is released before the sandbox is
    // removed.
    std::unique_ptr<test::LockedFolder> lock;
    if (failure == QLatin1String("locked")) {
        lock =
            std::make_unique<test::LockedFolder>(world.sandbox.make_dir(QStringLiteral("watch/Organized/Documents")));
        if (!lock->effective()) {
            QSKIP("this account can write into any folder");
        }
    } else if (failure == QLatin1String("repeat")) {
        // An earlier copy, filed and recorded, makes this file a repeat.
        const QString earlier = world.sandbox.write_file(QStringLiteral("watch/Organized/Documents/copy.txt"), content);
        // add_duplicate_hash registers the digest and returns whether it was already known, so
        // false is the right answer for this first call. The last check of this test uses the same
        // return value to find out whether the failed move registered anything.
        QVERIFY(world.database->add_duplicate_hash(digest, QStringLiteral("/earlier/copy.txt"), size) == false);
        QVERIFY(world.database->log_operation(QStringLiteral("copy.txt"), QStringLiteral("/earlier/copy.txt"), earlier,
                                              QStringLiteral("Documents"), QStringLiteral("organize"), size,
                                              digest) > 0);
        // A regular file now occupies the path of the duplicates folder, so the folder cannot be
        // created and the repeat has nowhere to go.
        world.sandbox.write_file(QStringLiteral("watch/Duplicates"), "not a folder");
    } else {
        QString target = failure;
        target.replace(QLatin1Char('@'), world.sandbox.root());
        rules = rules_with(world.sandbox, {Rule(1, QStringLiteral("escape"), QStringLiteral("*.txt"), target)});
    }
    const QString path = world.put(QStringLiteral("ledger.txt"), content);
    test::LogCapture capture;
    VovaDiverizuz organizer(*world.config, world.database.get(), nullptr, rules.get());

    const FileOutcome result = organizer.organize_file(path);
    // The folder is unlocked before the checks, so that they look at the files under normal
    // permissions.
    lock.reset();

    QVERIFY2(!result.success && result.message.startsWith(QLatin1String("Error: ")) &&
                 result.message.contains(error_part),
             qPrintable(describe(result)));
    QCOMPARE(result.category, QString());
    QCOMPARE(result.size, size);
    QCOMPARE(read_all(path), content);
    QList<OperationRow> rows = world.operations();
    if (failure == QLatin1String("repeat")) {
        rows.removeFirst(); // the earlier copy's record
    }
    QCOMPARE(rows.size(), 1);
    // "Error: " is 7 characters long. The history and the log hold the text without this prefix,
    // and only the returned message has it.
    const QString error = result.message.mid(7);
    // The digest is present because hashing comes before the move that fails. Destination and
    // category stay empty, and the type is "organize" even in the "repeat" case, where the file
    // was on its way to Duplicates.
    QCOMPARE(describe(rows[0]),
             describe(expected_row("ledger.txt", path, "", "", "organize", size, digest, false, error)));
    // Failures are gathered under the category "Errors" with no files and no size. In the "repeat"
    // case this also shows that the log_operation call in the setup adds no statistics line of its
    // own.
    QCOMPARE(world.statistics(), QStringList{QStringLiteral("Errors: files 0, size 0, duplicates 0, errors 1")});
    QCOMPARE(describe(organizer.get_stats()), describe(OrganizerStats{0, 0, 1}));
    const QStringList errors = capture.messages_at(QStringLiteral("ERROR"));
    QVERIFY2(!errors.isEmpty() && errors.last().startsWith(QStringLiteral("Error organizing %1: %2").arg(path, error)),
             qPrintable(errors.join(QLatin1Char('\n'))));
    // Nothing landed outside the watch folder, and inside it only the original remains.
    QCOMPARE(files_below(world.sandbox.root()).filter(QStringLiteral("ledger")), QStringList{"watch/ledger.txt"});
    // A move that did not happen registers nothing: only the earlier, filed copy is registered.
    QCOMPARE(world.database->add_duplicate_hash(digest, path, size), failure == QLatin1String("repeat"));
}

void TestOrganizer::moves_across_volumes_data() {
    QTest::addColumn<bool>("source_locked");
    QTest::newRow("moved") << false;
    QTest::newRow("source cannot be removed") << true;
}

// A plain rename does not work between file systems, so the file has to be copied and its source
// removed. The test checks that this keeps content and modification time, and that a source that
// cannot be removed leaves the file in one place only.
void TestOrganizer::moves_across_volumes() {
    QFETCH(bool, source_locked);
    QTemporaryDir other(QStringLiteral("/dev/shm/ordivane-organized-XXXXXX"));
    World world({}, other.path());
    struct stat watch_stat {
    }, other_stat{};
    // The device numbers show whether the two folders really are on different file systems. If
    // they are equal, a rename would succeed and the copy path would go untested, so the test is
    // skipped.
    if (!other.isValid() || ::stat(QFile::encodeName(world.watch).constData(), &watch_stat) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &other_stat) != 0 ||
        watch_stat.st_dev == other_stat.st_dev) {
        QSKIP("no second file system at /dev/shm");
    }
    const QByteArray content = QByteArray("scan ").repeated(100000);
    const QString path = world.put(QStringLiteral("scan.txt"), content);
    // A time well in the past, in whole seconds: a copy that got the current time would be
    // noticed, and the comparison does not depend on how finely a file system stores fractions.
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1500000000);
    {
        // The inner scope closes the file before it is organized.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    std::unique_ptr<test::LockedFolder> lock;
    if (source_locked) {
        // Removing a file needs write access to its folder, not to the file, so scan.txt stays
        // readable but cannot be deleted. The database lies in the sandbox's store folder, outside
        // the locked one, and can still record the failure.
        lock = std::make_unique<test::LockedFolder>(world.watch);
        if (!lock->effective()) {
            QSKIP("this account can write into any folder");
        }
    }
    VovaDiverizuz organizer(*world.config, world.database.get());

    const FileOutcome result = organizer.organize_file(path);
    lock.reset();

    const QString target = other.path() + QStringLiteral("/Documents/scan.txt");
    // The copy has to be withdrawn when the source cannot be deleted: the source is intact, the
    // other volume holds no file, and the attempt is counted as an error.
    if (source_locked) {
        QVERIFY2(!result.success && result.message.startsWith(QLatin1String("Error: ")), qPrintable(describe(result)));
        QCOMPARE(read_all(path), content);
        QCOMPARE(files_below(other.path()), QStringList{});
        QCOMPARE(world.statistics(), QStringList{QStringLiteral("Errors: files 0, size 0, duplicates 0, errors 1")});
    } else {
        QCOMPARE(describe(result), expected(true, "Moved to Documents", "Documents", content.size()));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(QFileInfo(target).lastModified(), modified);
        QCOMPARE(read_all(target), content);
        QCOMPARE(files_below(other.path()), QStringList{"Documents/scan.txt"});
        QCOMPARE(world.operations().value(0).destination_path, target);
    }
}

// Moves nobody recorded could never be undone: without a store the organizer refuses to be
// made, and no database appears anywhere the caller did not name.
void TestOrganizer::without_a_store_nothing_is_organized() {
    // Uses a bare sandbox because a World would create the database that this test has to do
    // without.
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const QString path = sandbox.write_file(QStringLiteral("watch/song.txt"), "la la");
    // The refusal comes from the constructor, so no organizer exists that could move song.txt.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             VovaDiverizuz(AppConfig({.watch_folder = watch,
                                                      .organized_folder = watch + QStringLiteral("/Organized"),
                                                      .duplicate_folder = watch + QStringLiteral("/Duplicates")}),
                                           nullptr));
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(sandbox.store_path()));
}

void TestOrganizer::files_still_being_written_stay_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("beside"); // another file in the watch folder; empty: none
    QTest::addColumn<QString>("message");
    QTest::newRow("empty placeholder") << "report.pdf" << QByteArray() << ""
                                       << "skipped: empty file";
    // Both reasons apply here, since the file is empty and a part file lies beside it. The
    // download message must win, so that check comes before the one for an empty file.
    QTest::newRow("placeholder beside its part file") << "report.pdf" << QByteArray() << "report.pdf.part"
                                                      << "skipped: still downloading";
    // The target has content and an ordinary name; the x.iso.aria2 file next to it is the only
    // sign that it is unfinished.
    QTest::newRow("aria2 target beside its control file") << "x.iso" << QByteArray("iso bytes") << "x.iso.aria2"
                                                          << "skipped: still downloading";
    // Here the file's own suffix gives it away, without any neighbour.
    QTest::newRow("download under its in-progress name") << "movie.mp4.crdownload" << QByteArray("half a movie") << ""
                                                         << "skipped: still downloading";
}

// Nothing is moved, recorded, counted or registered: the empty content above all must not
// enter the registry, or every later empty file would be taken for a repeat.
void TestOrganizer::files_still_being_written_stay() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, beside);
    QFETCH(QString, message);
    World world;
    const QString path = world.put(name, content);
    if (!beside.isEmpty()) {
        world.put(beside, "partial data");
    }
    VovaDiverizuz organizer(*world.config, world.database.get());

    const FileOutcome result = organizer.organize_file(path);

    // The size is reported as 0 even for rows whose file has content, because the file is skipped
    // before its size is put into the outcome.
    QCOMPARE(describe(result), expected(false, message, QString(), 0));
    QCOMPARE(read_all(path), content);
    // Unlike a missing or oversized file, a skipped one leaves no history row, so it can be
    // offered again later without piling up failed records.
    QCOMPARE(world.operations().size(), 0);
    QCOMPARE(world.statistics(), QStringList{});
    QCOMPARE(describe(organizer.get_stats()), describe(OrganizerStats{}));
    QVERIFY(!QFileInfo::exists(world.config->organized_folder));
    QVERIFY(!QFileInfo::exists(world.config->duplicate_folder));
    // False means that the digest was unknown until now. The call itself registers it, so it can
    // be asked only once and belongs at the end of the test.
    QVERIFY2(!world.database->add_duplicate_hash(sha256_of(content), path, content.size()),
             "the skipped file's content was registered");
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file has to be
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestOrganizer)
#include "tst_organizer.moc"
