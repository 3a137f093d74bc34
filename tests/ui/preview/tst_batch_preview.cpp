// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/database/database.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/ui/preview/batch_preview_dialog.h"
#include "tests/support/test_sandbox.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace ordivane;
using ordivane::ui::BatchPreviewDialog;
using ordivane::ui::PlanInputs;

namespace {

// Runs BatchPreviewDialog over real files, once to a finished plan and once cancelled part-way.
// Each case builds a Batch, writes files into its watch folder, takes listing(), and hands
// inputs() to the dialog; comparing the listing again later shows that neither planning nor
// answering moved anything. The inputs carry raw pointers to the Batch's database and rules
// engine, so the Batch has to outlive the dialog and is declared before it. The dialog's widgets
// are found by object name, so renaming one of them breaks these tests.
struct Batch {
    Batch() {
        watch = sandbox.make_dir(QStringLiteral("watch"));
        database = std::make_unique<Database>(sandbox.path(QStringLiteral("store/test.db")));
        rules = std::make_unique<RulesEngine>(sandbox.path(QStringLiteral("rules.json")));
    }
    // The size limit of 1 MB is what lets a file just over 1048576 bytes be planned as too large.
    // Both output folders lie inside the watch folder, so a run that created them would show up in
    // listing().
    PlanInputs inputs(const QStringList& files) const {
        return {AppConfig({.watch_folder = watch,
                           .organized_folder = watch + QStringLiteral("/Organized"),
                           .duplicate_folder = watch + QStringLiteral("/Duplicates"),
                           .max_file_size_mb = 1}),
                files, database.get(), nullptr, rules.get()};
    }
    // Names of the top level only: a file that left or a new output folder changes the result,
    // changed file contents do not.
    QStringList listing() const { return QDir(watch).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    // Declared first and so destroyed last, after the database and the rules engine whose files
    // lie in it.
    test::TestSandbox sandbox;
    QString watch;
    std::unique_ptr<Database> database;
    std::unique_ptr<RulesEngine> rules;
};

} // namespace

class TestBatchPreview final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shows_the_plan_and_answers_the_ticked_files();
    void cancel_while_planning_answers_nothing();
};

void TestBatchPreview::shows_the_plan_and_answers_the_ticked_files() {
    Batch batch;
    // The order here is the row order the checks rely on: rows 0 to 2 can be organized, row 3 is
    // one byte over the limit (1024 * 1024 + 1 = 1048577).
    const QStringList files{
        batch.sandbox.write_file(QStringLiteral("watch/Screenshot_3.png"), "pixels"),
        batch.sandbox.write_file(QStringLiteral("watch/notes.txt"), "notes"),
        batch.sandbox.write_file(QStringLiteral("watch/todo.txt"), "todo"),
        batch.sandbox.write_file(QStringLiteral("watch/big.bin"), QByteArray(1048577, 'x')),
    };
    const QStringList before = batch.listing();

    BatchPreviewDialog dialog(batch.inputs(files));
    dialog.show();
    auto* organize = dialog.findChild<QPushButton*>(QStringLiteral("organize_button"));
    QVERIFY(organize != nullptr);
    // The wait keeps the event loop running, which a plain check of plan_ready() would not do.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.plan_ready(), 30000);
    QCOMPARE(batch.listing(), before); // planning moved nothing

    auto* view = dialog.findChild<QTableView*>(QStringLiteral("plan_table"));
    QAbstractItemModel* model = view->model();
    const auto text = [model](int row, int column) { return model->index(row, column).data().toString(); };
    // Hands back the result of setData(), so a refused tick can be told from an accepted one.
    const auto tick = [model](int row, Qt::CheckState state) {
        return model->setData(model->index(row, 0), state, Qt::CheckStateRole);
    };
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(text(0, 0), QStringLiteral("Screenshot_3.png"));
    QCOMPARE(text(0, 1), QStringLiteral("6 B"));
    // Relative to the output folder on screen, the whole path in the tooltip.
    QCOMPARE(text(0, 2), QStringLiteral("Screenshots/Screenshot_3.png"));
    QCOMPARE(model->index(0, 2).data(Qt::ToolTipRole).toString(),
             QDir::toNativeSeparators(batch.watch + QStringLiteral("/Organized/Screenshots/Screenshot_3.png")));
    QCOMPARE(text(0, 3), QStringLiteral("rule \"Screenshots\""));
    QCOMPARE(text(3, 2), QStringLiteral("stays in place"));
    QCOMPARE(text(3, 3), QStringLiteral("too large: File too large (1.0MB)"));
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(model->index(row, 0).data(Qt::CheckStateRole), QVariant(Qt::Checked));
    }
    // A file that stays has no tick to give and does not count.
    QVERIFY(!model->index(3, 0).data(Qt::CheckStateRole).isValid());
    QVERIFY(!(model->flags(model->index(3, 0)) & Qt::ItemIsUserCheckable));
    QVERIFY(!tick(3, Qt::Checked));
    // The counts add up to the four files: two .txt files, one screenshot and the one that stays.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("counts_label"))->text(),
             QStringLiteral("Documents: 2  ·  Screenshots: 1  ·  stays (too_large): 1"));
    // Progress counts files planned, so the file that stays is included: 4, against 3 on the
    // button.
    QCOMPARE(dialog.findChild<QProgressBar*>(QStringLiteral("plan_progress"))->value(), 4);
    QCOMPARE(organize->text(), QStringLiteral("Organize 3 files"));
    QVERIFY(organize->isEnabled());
    // Every column, the reason included, fits in the dialog's width.
    int columns = 0;
    // The last column is left out of the sum; the width its longest reason needs, text(3, 3), is
    // added below instead of its section size.
    for (int column = 0; column < model->columnCount() - 1; ++column) {
        columns += view->horizontalHeader()->sectionSize(column);
    }
    QVERIFY(columns + view->fontMetrics().horizontalAdvance(text(3, 3)) <= view->viewport()->width());

    QVERIFY(tick(1, Qt::Unchecked));
    QCOMPARE(organize->text(), QStringLiteral("Organize 2 files"));
    dialog.findChild<QPushButton*>(QStringLiteral("select_none_button"))->click();
    QCOMPARE(organize->text(), QStringLiteral("Organize 0 files"));
    QVERIFY(!organize->isEnabled());
    // Selecting all brings row 1 back but must pass over row 3, hence 3 files and not 4.
    dialog.findChild<QPushButton*>(QStringLiteral("select_all_button"))->click();
    QCOMPARE(organize->text(), QStringLiteral("Organize 3 files"));
    QVERIFY(!model->index(3, 0).data(Qt::CheckStateRole).isValid());
    QVERIFY(tick(1, Qt::Unchecked));
    QCOMPARE(organize->text(), QStringLiteral("Organize 2 files"));

    organize->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // With row 1 unticked the answer is the paths of rows 0 and 2, in the order they were given.
    QCOMPARE(dialog.ticked_files(), (QStringList{files.at(0), files.at(2)}));
    QCOMPARE(batch.listing(), before);
}

void TestBatchPreview::cancel_while_planning_answers_nothing() {
    Batch batch;
    QStringList files;
    for (int i = 0; i < 3000; ++i) {
        files << batch.sandbox.write_file(QStringLiteral("watch/f%1.txt").arg(i), QByteArray::number(i));
    }
    const QStringList before = batch.listing();
    // Cancel as soon as the first progress is shown, while thousands of files are still ahead.
    BatchPreviewDialog dialog(batch.inputs(files));
    // The timer cannot fire before exec() below starts its event loop, so the click reaches a
    // dialog that is already running.
    QTimer::singleShot(0, &dialog, [&dialog] {
        auto* progress = dialog.findChild<QProgressBar*>(QStringLiteral("plan_progress"));
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0, 30000);
        dialog.findChild<QPushButton*>(QStringLiteral("cancel_button"))->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(!dialog.plan_ready()); // stopped part-way, not after a finished plan
    QVERIFY(dialog.ticked_files().isEmpty());
    QCOMPARE(batch.listing(), before);

    // The one-call form answers nothing for a cancel.
    QTimer::singleShot(0, [] {
        // run() creates its dialog itself, so the test can reach it only as the active modal
        // widget; the cast gives null if that is some other widget.
        auto* shown = qobject_cast<BatchPreviewDialog*>(QApplication::activeModalWidget());
        QVERIFY(shown != nullptr);
        shown->findChild<QPushButton*>(QStringLiteral("cancel_button"))->click();
    });
    QVERIFY(!BatchPreviewDialog::run(batch.inputs(files)).has_value());
    QCOMPARE(batch.listing(), before);
}

QTEST_MAIN(TestBatchPreview)
#include "tst_batch_preview.moc"
