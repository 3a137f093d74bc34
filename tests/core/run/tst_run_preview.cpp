// SPDX-License-Identifier: LicenseRef-Proprietary
// What the engine answers before a run: the batch's plan against the same batch really run (and
// run dry) over a real store, rules file and folders (one or two watch folders, a repeat in the
// same or the other folder, a taken name, a file too large, a filter, a rule), its cancel, and
// one rule tried over a watch folder.

#include "app/core/database/database.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/core/run/run_preview.h"
#include "app/core/run/run_session.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <mutex>

using namespace ordivane;

namespace {

class Recorder final : public RunObserver {
public:
    void file_done(const FileOutcome& outcome) override {
        const std::lock_guard lock(mutex_);
        outcomes_.append(outcome);
    }
    QList<FileOutcome> outcomes() const {
        const std::lock_guard lock(mutex_);
        return outcomes_;
    }

private:
    mutable std::mutex mutex_;
    QList<FileOutcome> outcomes_;
};

struct World {
    test::TestSandbox sandbox;
    Database database{sandbox.path(QStringLiteral("store/test.db"))};
    RulesEngine rules{sandbox.path(QStringLiteral("store/rules.json"))};

    World() {
        for (const Rule& old : rules.rules()) {
            rules.remove_rule(old.id);
        }
        rules.add_rule(
            Rule(1, QStringLiteral("Invoices"), QStringLiteral("invoice_*"), QStringLiteral("Finance"), {}, 5));
    }
    AppConfig folder(const QString& name, const QString& file_types = {}) const {
        const QString watch = sandbox.make_dir(name);
        return AppConfig({.watch_folder = watch,
                          .organized_folder = watch + QStringLiteral("/Organized"),
                          .duplicate_folder = watch + QStringLiteral("/Duplicates"),
                          .ai_classification = false,
                          .max_file_size_mb = 1,
                          .file_types = file_types});
    }
};

// What a preview row shows and the run does, side by side.
QString facts(const FileOutcome& o) {
    return QStringLiteral("%1 %2 dest=%3 name=%4 rule=%5 dup=%6 ok=%7")
        .arg(o.file_name(), reason_key(o.reason), o.destination, o.final_name, o.rule_name, o.duplicate_of)
        .arg(o.success);
}

} // namespace

class TestRunPreview final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_plan_is_what_the_run_does_data();
    void the_plan_is_what_the_run_does();
    void cancel_stops_after_the_file_in_hand();
    void a_rule_tried_over_the_watch_folder();
};

void TestRunPreview::the_plan_is_what_the_run_does_data() {
    QTest::addColumn<QStringList>("files");    // "folder/name=content", content "@big" for 2 MB
    QTest::addColumn<QString>("second_types"); // the second folder's file types filter
    QTest::newRow("one folder") << QStringList{"a/notes.txt=notes", "a/invoice_7.pdf=pdf", "a/big.iso=@big"} << "";
    QTest::newRow("a repeat within the batch")
        << QStringList{"a/first.txt=same bytes", "a/second.txt=same bytes", "a/other.txt=other"} << "";
    QTest::newRow("a name taken at the destination") << QStringList{"a/report.txt=one", "a/summary.txt=two"} << "";
    QTest::newRow("two folders, each its own output")
        << QStringList{"a/notes.txt=notes", "b/notes.txt=other notes", "b/invoice_1.pdf=pdf"} << "";
    QTest::newRow("a repeat in the second folder") << QStringList{"a/one.txt=same bytes", "b/two.txt=same bytes"} << "";
    QTest::newRow("the second folder's filter")
        << QStringList{"a/photo.jpg=jpg", "b/photo.jpg=jpg2", "b/keep.txt=t"} << "txt";
}

void TestRunPreview::the_plan_is_what_the_run_does() {
    QFETCH(QStringList, files);
    QFETCH(QString, second_types);
    World w;
    const std::vector<AppConfig> folders{w.folder(QStringLiteral("a")), w.folder(QStringLiteral("b"), second_types)};
    // A file of that name already filed: the plan numbers the name as the run will.
    w.sandbox.write_file(QStringLiteral("a/Organized/Documents/report.txt"), "filed before");
    for (const QString& file : files) {
        const QString name = file.section(QLatin1Char('='), 0, 0);
        const QString content = file.section(QLatin1Char('='), 1);
        w.sandbox.write_file(name, content == u"@big" ? QByteArray(2 * 1024 * 1024, 'x') : content.toUtf8());
    }
    test::age_files(folders[0].watch_folder);
    test::age_files(folders[1].watch_folder);

    Recorder recorder;
    RunSession run(folders, RunOptions{}, RunParts{&w.database, nullptr, &w.rules}, recorder);
    const QStringList batch = run.select_batch().files;
    QVERIFY(!batch.isEmpty());

    QList<int> progress;
    QList<int> totals;
    const QList<FileOutcome> plans =
        plan_batch(folders, batch, PlanParts{&w.database, nullptr, &w.rules}, [&](int done, int total) {
            progress.append(done);
            totals.append(total);
        });
    QCOMPARE(plans.size(), batch.size());
    QCOMPARE(progress.size(), batch.size());
    QCOMPARE(progress.last(), int(batch.size()));
    QCOMPARE(totals.first(), int(batch.size()));
    for (const FileOutcome& plan : plans) {
        QVERIFY(plan.dry_run);
    }

    // A dry run of the session (the command line's --dry-run) plans the same.
    Recorder dry_recorder;
    RunSession dry(folders, RunOptions{.dry_run = true}, RunParts{&w.database, nullptr, &w.rules}, dry_recorder);
    dry.prepare();
    dry.run_batch(batch);
    const QList<FileOutcome> dry_plans = dry_recorder.outcomes();
    QCOMPARE(dry_plans.size(), plans.size());
    for (qsizetype i = 0; i < plans.size(); ++i) {
        QCOMPARE(facts(dry_plans[i]), facts(plans[i]));
    }

    run.prepare();
    run.run_batch(batch);
    run.end();
    const QList<FileOutcome> done = recorder.outcomes();
    QCOMPARE(done.size(), plans.size());
    for (qsizetype i = 0; i < plans.size(); ++i) {
        QCOMPARE(facts(plans[i]), facts(done[i]));
        QVERIFY(!done[i].dry_run);
        if (done[i].moves()) {
            QVERIFY2(QFile::exists(done[i].destination), qPrintable(done[i].destination));
        }
    }
}

void TestRunPreview::cancel_stops_after_the_file_in_hand() {
    World w;
    const std::vector<AppConfig> folders{w.folder(QStringLiteral("a"))};
    QStringList batch;
    for (int i = 0; i < 5; ++i) {
        batch << w.sandbox.write_file(QStringLiteral("a/file_%1.txt").arg(i), QByteArray::number(i));
    }
    std::atomic<bool> cancel{false};
    const QList<FileOutcome> plans = plan_batch(
        folders, batch, PlanParts{&w.database, nullptr, &w.rules},
        [&cancel](int done, int) {
            if (done == 2) {
                cancel.store(true);
            }
        },
        &cancel);
    QCOMPARE(plans.size(), qsizetype(2));
    QCOMPARE(plans[1].file_name(), QStringLiteral("file_1.txt"));
    // Planning moved nothing and recorded nothing.
    QCOMPARE(QDir(folders[0].watch_folder).entryList(QDir::Files).size(), 5);
    QVERIFY(w.database.get_operation_history(10).isEmpty());
}

void TestRunPreview::a_rule_tried_over_the_watch_folder() {
    World w;
    const AppConfig folder = w.folder(QStringLiteral("a"));
    for (int i = 0; i < 4; ++i) {
        w.sandbox.write_file(QStringLiteral("a/scan_%1.pdf").arg(i), "scan");
    }
    w.sandbox.write_file(QStringLiteral("a/scan_big.pdf"), QByteArray(2 * 1024 * 1024, 'x'));
    w.sandbox.write_file(QStringLiteral("a/notes.txt"), "notes");
    // Disabled and not in the rules file: tried as it is being edited.
    Rule edited(9, QStringLiteral("Scans"), QStringLiteral("scan_*"), QStringLiteral("Scans"), {}, 1);
    edited.enabled = false;
    const std::atomic<bool> cancel{false};

    const RuleTrial all = try_rule(folder, edited, 10, cancel);
    QStringList names;
    for (const FileOutcome& plan : all.taken) {
        names << plan.file_name();
        QCOMPARE(plan.rule_name, QStringLiteral("Scans"));
        QCOMPARE(plan.destination, folder.organized_folder + QStringLiteral("/Scans/") + plan.file_name());
    }
    // The large one fits the name, but the run leaves it (too large), so it is not listed.
    QCOMPARE(names, (QStringList{"scan_0.pdf", "scan_1.pdf", "scan_2.pdf", "scan_3.pdf"}));
    QCOMPARE(all.looked_at, 5);
    QVERIFY(!all.more);

    const RuleTrial first = try_rule(folder, edited, 2, cancel);
    QCOMPARE(first.taken.size(), qsizetype(2));
    QVERIFY(first.more);
    // The rules file was not touched.
    QCOMPARE(w.rules.rules().size(), qsizetype(1));
    QVERIFY(!QFile::exists(folder.organized_folder));
}

QTEST_MAIN(TestRunPreview)
#include "tst_run_preview.moc"
