// SPDX-License-Identifier: LicenseRef-Proprietary
// Start in batch mode with the preview on: the plan the user sees, only the ticked files
// organized, and a cancelled preview that leaves no folder, snapshot, session or moved file.
// The preview is the real dialog with its real planner; the scripted dialogs act on it.

#include "app/ui/preview/batch_preview_dialog.h"
#include "tests/ui/window/run_helpers.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QtTest>

using namespace ordivane;
using ordivane::test::RunFixture;

namespace {

// Drives the window through a batch start with the preview switched on, and saves, loads and
// resets the preview setting. A test prepares the inbox and queues a callback before it calls
// start(); the callback then works on the live dialog, and the assertions follow once start() has
// returned. What the callback sees travels out through locals captured by reference. After an
// accepted preview the batch goes on by itself, so its results on disk and in the store are
// checked after the closing box has appeared.
constexpr int TRY_MS = 10000;

bool has_box(const test::ScriptedDialogs& dialogs, const QString& title) {
    for (const test::DialogRequest& r : dialogs.messages()) {
        if (r.title == title) {
            return true;
        }
    }
    return false;
}

// A missing box gives a placeholder naming the title, so a failed comparison says which box was
// absent instead of showing an empty string.
QString box_text(const test::ScriptedDialogs& dialogs, const QString& title) {
    for (const test::DialogRequest& r : dialogs.messages()) {
        if (r.title == title) {
            return r.text;
        }
    }
    return QStringLiteral("<no box titled %1>").arg(title);
}

// What the preview showed once its plan was made.
struct SeenPreview {
    bool ready = false;
    QStringList rows; // "file | size | destination | reason | ticked"
    QString counts;
    // Not filled by look_at(): the caller reads the button after changing the ticks, while the
    // other fields hold the state before.
    QString organize_text;
};

// Waits for the plan, then copies the table as text. A timeout is recorded in ready and not
// asserted here, since this runs inside the dialog callback; the test checks the flag after
// start() returns.
SeenPreview look_at(ui::BatchPreviewDialog& preview) {
    SeenPreview seen;
    seen.ready = QTest::qWaitFor([&] { return preview.plan_ready(); }, TRY_MS);
    // The widgets are found by object name, so renaming plan_table or counts_label in the dialog
    // breaks these lookups.
    const QAbstractItemModel* model = preview.findChild<QTableView*>(QStringLiteral("plan_table"))->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells << model->index(row, column).data().toString();
        }
        // The tick is a role of column 0 and not a column of its own, so it is added by hand as
        // the last part of the row.
        cells << (model->index(row, 0).data(Qt::CheckStateRole) == Qt::Checked ? QStringLiteral("ticked")
                                                                               : QStringLiteral("unticked"));
        seen.rows << cells.join(QStringLiteral(" | "));
    }
    seen.counts = preview.findChild<QLabel*>(QStringLiteral("counts_label"))->text();
    return seen;
}

// Goes through the model's check-state role, as the view does when a box is clicked. It needs the
// rows to be there, so call it after look_at(); a name that matches no row changes nothing.
void untick(ui::BatchPreviewDialog& preview, const QString& name) {
    QAbstractItemModel* model = preview.findChild<QTableView*>(QStringLiteral("plan_table"))->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name) {
            model->setData(model->index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
        }
    }
}

QPushButton* button(ui::BatchPreviewDialog& preview, const char* name) {
    return preview.findChild<QPushButton*>(QString::fromLatin1(name));
}

// The fixture switches the preview off for the confirmation tests; these switch it back on.
void preview_on(const RunFixture& r) {
    r.child<QCheckBox>("preview_check")->setChecked(true);
}

} // namespace

class TestBatchPreviewStart final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slots in this order, except that nothing_starts_data is not a test itself:
    // it supplies the rows for nothing_starts, which runs once per row with a new fixture.
    void only_ticked_files_are_organized();
    void nothing_starts_data();
    void nothing_starts();
    void setting_is_saved_and_read_back();
};

void TestBatchPreviewStart::only_ticked_files_are_organized() {
    RunFixture r(true);
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    // The sizes cover both ways the table writes them: 2048 bytes shows as "2.00 KB", 100 bytes as
    // "100 B".
    r.sandbox().write_file(QStringLiteral("inbox/alpha.txt"), QByteArray(2048, 'a'));
    r.sandbox().write_file(QStringLiteral("inbox/bravo.txt"), QByteArray(100, 'b'));
    r.sandbox().write_file(QStringLiteral("inbox/photo.jpg"), QByteArray(300, 'p'));
    r.choose_folders(watch);
    r.choose_batch();
    preview_on(r);

    SeenPreview seen;
    // Must be queued before start(), which opens the dialog and returns after it has been
    // answered.
    r.dialogs().answer_dialog([&](QDialog& dialog) {
        auto& preview = *qobject_cast<ui::BatchPreviewDialog*>(&dialog);
        seen = look_at(preview);
        untick(preview, QStringLiteral("bravo.txt"));
        seen.organize_text = button(preview, "organize_button")->text();
        button(preview, "organize_button")->click();
        // Returns the result the click left behind, so the dialog's own button decides the outcome
        // and not the test.
        return dialog.result();
    });
    r.start();

    QVERIFY(seen.ready);
    const QString organized = QDir(watch).filePath(QStringLiteral("Organized"));
    // Destinations are shown relative to the output folder.
    QStringList expected{
        QStringLiteral("alpha.txt | 2.00 KB | Documents/alpha.txt | classifier, by extension | ticked"),
        QStringLiteral("bravo.txt | 100 B | Documents/bravo.txt | classifier, by extension | ticked"),
        QStringLiteral("photo.jpg | 300 B | Images/photo.jpg | classifier, by extension | ticked")};
    QStringList rows = seen.rows;
    // Sorted because the order of the plan's rows is not part of what is tested; the expected list
    // is in name order.
    rows.sort();
    QCOMPARE(rows, expected);
    // Read before bravo.txt was unticked, so it counts three files: alpha and bravo under
    // Documents, photo under Images. The button text below was read afterwards: 3 - 1 = 2.
    QCOMPARE(seen.counts, QStringLiteral("Documents: 2  ·  Images: 1"));
    QCOMPARE(seen.organize_text, QStringLiteral("Organize 2 files"));
    QCOMPARE(r.dialogs().requests().first().kind, test::DialogRequest::Kind::dialog);
    QCOMPARE(r.dialogs().requests().first().title, QStringLiteral("Batch Preview"));

    // The preview was the confirmation: the batch runs on the two ticked files only.
    QVERIFY(!has_box(r.dialogs(), QStringLiteral("Confirm Batch Organization")));
    QCOMPARE(r.feed().last(), QStringLiteral("📦 Batch organization started (2 files)"));
    QTRY_VERIFY_WITH_TIMEOUT(has_box(r.dialogs(), QStringLiteral("Batch Complete")), TRY_MS);
    // The newline belongs to the match: without it "Total Files: 20" would pass as well.
    QVERIFY(box_text(r.dialogs(), QStringLiteral("Batch Complete")).contains(QStringLiteral("Total Files: 2\n")));
    QVERIFY(QFileInfo::exists(QDir(organized).filePath(QStringLiteral("Documents/alpha.txt"))));
    QVERIFY(QFileInfo::exists(QDir(organized).filePath(QStringLiteral("Images/photo.jpg"))));
    QVERIFY(QFileInfo::exists(QDir(watch).filePath(QStringLiteral("bravo.txt"))));
    QVERIFY(!QFileInfo::exists(QDir(organized).filePath(QStringLiteral("Documents/bravo.txt"))));
    // Two operations, not three: the unticked file leaves no record either.
    QCOMPARE(test::all_operations(r.db_path()), 2);
    QCOMPARE(r.sessions().size(), 1);
    QCOMPARE(r.sessions().first().mode, QStringLiteral("batch"));
}

void TestBatchPreviewStart::nothing_starts_data() {
    QTest::addColumn<QString>("answer"); // what the user does in the preview
    QTest::addColumn<bool>("with_files");
    QTest::addColumn<QString>("box"); // the box shown instead of a preview; empty: the preview
    QTest::newRow("Cancel once the plan is shown") << QStringLiteral("cancel after plan") << true << QString();
    QTest::newRow("Cancel while planning") << QStringLiteral("cancel at once") << true << QString();
    QTest::newRow("every file unticked") << QStringLiteral("untick all") << true << QString();
    QTest::newRow("preview closed") << QStringLiteral("close") << true << QString();
    QTest::newRow("no files") << QString() << false << QStringLiteral("No Files Found");
}

void TestBatchPreviewStart::nothing_starts() {
    QFETCH(QString, answer);
    QFETCH(bool, with_files);
    QFETCH(QString, box);
    RunFixture r;
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    if (with_files) {
        r.sandbox().write_file(QStringLiteral("inbox/one.txt"), "1");
        r.sandbox().write_file(QStringLiteral("inbox/two.txt"), "22");
    }
    r.choose_folders(watch);
    r.choose_batch();
    preview_on(r);

    // Starts as true so that the "untick all" check further down fails if the callback never ran.
    bool organize_enabled = true;
    // The "close" row queues no callback and leaves the preview to the scripted dialogs' default
    // answer; with no files there is no preview to answer.
    if (answer != QLatin1String("close") && with_files) {
        r.dialogs().answer_dialog([&](QDialog& dialog) {
            auto& preview = *qobject_cast<ui::BatchPreviewDialog*>(&dialog);
            // Handled before look_at(), which would wait for the plan and turn this into the
            // cancel-after-plan case.
            if (answer == QLatin1String("cancel at once")) {
                button(preview, "cancel_button")->click();
                return dialog.result();
            }
            look_at(preview);
            if (answer == QLatin1String("untick all")) {
                untick(preview, QStringLiteral("one.txt"));
                untick(preview, QStringLiteral("two.txt"));
                organize_enabled = button(preview, "organize_button")->isEnabled();
                // A user cannot press the disabled button; accepting anyway must still start nothing.
                dialog.accept();
                // accept() has set the result to Accepted, so Start gets an accepted preview with
                // nothing ticked. The log line expected below is the same as for Cancel.
                return dialog.result();
            }
            button(preview, "cancel_button")->click();
            return dialog.result();
        });
    }
    r.start();

    if (box.isEmpty()) {
        // Exactly one request: neither a confirmation nor an error box may follow the preview.
        QCOMPARE(r.dialogs().requests().size(), 1);
        QCOMPARE(r.dialogs().last().title, QStringLiteral("Batch Preview"));
        QVERIFY(r.log().contains(QStringLiteral("Batch preview cancelled: nothing was organized")));
    } else {
        QCOMPARE(r.dialogs().messages().size(), 1);
        QCOMPARE(r.dialogs().last().title, box);
    }
    if (answer == QLatin1String("untick all")) {
        QVERIFY(!organize_enabled);
    }
    QVERIFY(r.batch_workers().isEmpty());
    QVERIFY(r.sessions().isEmpty());
    QVERIFY(r.snapshots().isEmpty());
    QCOMPARE(test::all_operations(r.db_path()), 0);
    QVERIFY(!QFileInfo::exists(QDir(watch).filePath(QStringLiteral("Organized"))));
    QVERIFY(!QFileInfo::exists(QDir(watch).filePath(QStringLiteral("Duplicates"))));
    // Compares the whole listing, so a file that was moved, renamed or added at the top of the
    // inbox fails the test.
    QCOMPARE(QDir(watch).entryList(QDir::Files, QDir::Name),
             with_files ? QStringList({QStringLiteral("one.txt"), QStringLiteral("two.txt")}) : QStringList());
    QVERIFY(r.start_button()->isEnabled());
    QVERIFY(!r.stop_button()->isEnabled());
    QCOMPARE(r.text("status_label"), QStringLiteral("🔴 Status: Stopped"));
    QVERIFY(r.feed().isEmpty());

    // And a second Start is answered again: nothing was left half-started.
    r.dialogs().clear();
    r.start();
    QCOMPARE(r.dialogs().requests().size(), 1);
}

void TestBatchPreviewStart::setting_is_saved_and_read_back() {
    RunFixture r;
    auto* check = r.child<QCheckBox>("preview_check");
    QCOMPARE(check->text(), QStringLiteral("Preview before a batch"));
    // Off is the opposite of the default, so finding false in the file shows that the box's state
    // was written and not the default.
    check->setChecked(false);
    r.window().save_config();
    QFile file(QStringLiteral("config.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // After the mode and the later switches.
    QVERIFY(file.readAll().contains(
        "    \"detailed_logging\": true,\n    \"preview_before_batch\": false,\n    \"quiet_seconds\": 0.5,\n"
        "    \"duplicate_action\": \"folder\",\n    \"keep_shortest_name\": false,\n"));

    // Ticked without saving, so the box now differs from the file; otherwise load_config() could
    // do nothing and the check would still pass.
    check->setChecked(true);
    r.window().load_config();
    QVERIFY(!check->isChecked());

    // Reset brings the default back: on.
    r.dialogs().answer_message(QMessageBox::Yes);
    r.window().reset_config();
    QVERIFY(check->isChecked());
}

QTEST_MAIN(TestBatchPreviewStart)
#include "tst_batch_preview_start.moc"
