// SPDX-License-Identifier: LicenseRef-Proprietary
// "Undo this run" in the Sessions tab: a real run of copy, rename, trash and move rules (the trash
// a real XDG_DATA_HOME/Trash in the sandbox), the preview of what goes back and what cannot, and
// the files afterwards.
#include "app/core/database/database.h"
#include "app/core/organizer/organizer.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/ui/history/history_viewer.h"
#include "tests/support/files_below.h"
#include "tests/support/held_store.h"
#include "tests/support/paint_counter.h"
#include "tests/support/read_all.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_sandbox.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

using namespace ordivane;
using ui::HistoryViewer;

namespace {

using test::files_below;
using test::read_all;

// The pattern also fills the constructor's second argument, and the last argument falls as the id
// rises: 9 for rule 1, 6 for rule 4. Action and rename_to are set on the finished object, so a
// rule without a rename keeps an empty rename_to.
Rule rule(int id, const QString& pattern, const QString& target, RuleAction action, const QString& rename_to = {}) {
    Rule made(id, pattern, pattern, target, {}, 10 - id);
    made.action = action;
    made.rename_to = rename_to;
    return made;
}

// A watch folder with four files, organized in one run (session) by four rules.
struct Run {
    // Must stay the first member: watch, db and rules take their paths from it while they are
    // initialized in declaration order, and it is destroyed after them.
    test::TestSandbox sandbox;
    QString watch = sandbox.make_dir(QStringLiteral("watch"));
    Database db{sandbox.path(QStringLiteral("store/file_organizer.db"))};
    RulesEngine rules{sandbox.path(QStringLiteral("store/rules.json"))};
    test::ScriptedDialogs dialogs;
    qint64 session = -1;

    // Leaves the sandbox as a finished batch run. A file that cannot be organized ends the whole
    // test program through qFatal, so a test that gets past this constructor has four logged
    // operations to work with.
    Run() {
        for (const Rule& old : rules.rules()) {
            rules.remove_rule(old.id);
        }
        // Each pattern fits exactly one of the files written below, so every action runs once:
        // a.pdf is copied, b.txt renamed, c.bak trashed and d.jpg moved.
        rules.add_rule(rule(1, QStringLiteral("*.pdf"), QStringLiteral("Archive"), RuleAction::copy));
        // Without a target the file stays in the watch folder; b.txt becomes "kept b.txt" there.
        rules.add_rule(rule(2, QStringLiteral("*.txt"), {}, RuleAction::rename, QStringLiteral("kept {name}{ext}")));
        rules.add_rule(rule(3, QStringLiteral("*.bak"), {}, RuleAction::trash));
        rules.add_rule(rule(4, QStringLiteral("*.jpg"), QStringLiteral("Photos"), RuleAction::move));
        for (const char* name : {"a.pdf", "b.txt", "c.bak", "d.jpg"}) {
            sandbox.write_file(QStringLiteral("watch/") + QLatin1String(name), QByteArray("bytes of ") + name);
        }
        // The output folders lie inside the watch folder, so files_below(watch) sees both the
        // sources and the results. The organizer itself ends with this constructor; the tests need
        // only the store and the files.
        VovaDiverizuz organizer(AppConfig({.watch_folder = watch,
                                           .organized_folder = watch + QStringLiteral("/Organized"),
                                           .duplicate_folder = watch + QStringLiteral("/Duplicates")}),
                                &db, nullptr, &rules);
        // The session has to be set before the first file is organized, since the tests find the
        // operations again by this id.
        session = db.start_session(QStringLiteral("batch"), watch);
        organizer.set_session(session);
        for (const char* name : {"a.pdf", "b.txt", "c.bak", "d.jpg"}) {
            if (!organizer.organize_file(watch + QLatin1Char('/') + QLatin1String(name)).success) {
                qFatal("%s was not organized", name);
            }
        }
        db.end_session(session, 4);
    }
};

// Finds the row by the session id kept in the first column's user data. False means the row is not
// there yet, so callers repeat the call until the table has been filled.
bool select_session(HistoryViewer& viewer, qint64 session) {
    QTableWidget* table = viewer.sessions_table();
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0) && table->item(row, 0)->data(Qt::UserRole).toLongLong() == session) {
            table->selectRow(row);
            return true;
        }
    }
    return false;
}

} // namespace

class TestHistoryRunUndo final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void undo_this_run_puts_back_what_it_can();
    void declined_undo_changes_nothing();
    void undo_waits_for_a_store_held_by_another_writer();
};

void TestHistoryRunUndo::undo_this_run_puts_back_what_it_can() {
    // Has to come before Run is built: a trash rule that fails there would abort the program
    // instead of skipping this test.
    if (test::desktop_trash_unavailable()) {
        QSKIP("the run's trash rule needs a trash, and this system moves nothing into one (Wine's shell has no "
              "Recycle Bin)");
    }
    Run run;
    // The moved photo's old place is taken meanwhile: that one cannot go back.
    run.sandbox.write_file(QStringLiteral("watch/d.jpg"), "a new photo");
    HistoryViewer viewer(run.db, run.dialogs);
    viewer.show();
    // Without a selected session there is no run to undo; selecting the row is what enables the
    // button.
    QVERIFY(!viewer.undo_run_button()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(select_session(viewer, run.session), 20000);
    QVERIFY(viewer.undo_run_button()->isEnabled());
    QSignalSpy restored(&viewer, &HistoryViewer::file_restored);

    // The answer is scripted before the click, so it is ready whenever the question comes up.
    run.dialogs.answer_message(QMessageBox::Yes);
    viewer.undo_run_button()->click();
    // The condition is checked at once, so this relies on undo_running() being true by the time
    // click() returns.
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.undo_running(), 30000);

    const QList<test::DialogRequest> boxes = run.dialogs.messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].title, QStringLiteral("Confirm Undo Run"));
    const QString pdf_copy = run.watch + QStringLiteral("/Organized/Archive/a.pdf");
    QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Undo this run, newest first?\n\nWill be put back (3):\n")),
             qPrintable(boxes[0].text));
    // Undoing a copy only deletes the copy; a.pdf itself never left the watch folder.
    QVERIFY2(boxes[0].text.contains(QStringLiteral("a.pdf: the copy %1 is removed").arg(pdf_copy)),
             qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(QStringLiteral("b.txt: %1/kept b.txt → %1/b.txt").arg(run.watch)),
             qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(QStringLiteral("Cannot be undone (1), left as they are:\nd.jpg: something "
                                                   "already exists at %1/d.jpg")
                                        .arg(run.watch)),
             qPrintable(boxes[0].text));
    QCOMPARE(boxes[1].title, QStringLiteral("Run Partly Undone"));
    QVERIFY2(boxes[1].text.startsWith(QStringLiteral("Undone: 3 of this run's operations.")),
             qPrintable(boxes[1].text));
    // One signal for each operation undone, the removed copy included; the refused move sends
    // none.
    QCOMPARE(restored.size(), 3);

    // The copy under Organized/Archive and "kept b.txt" are gone, and c.bak is back from the
    // trash. Both d.jpg files remain, told apart by their contents below.
    QCOMPARE(files_below(run.watch), (QStringList{"Organized/Photos/d.jpg", "a.pdf", "b.txt", "c.bak", "d.jpg"}));
    QCOMPARE(read_all(run.watch + QStringLiteral("/c.bak")), QByteArray("bytes of c.bak"));
    QCOMPARE(read_all(run.watch + QStringLiteral("/d.jpg")), QByteArray("a new photo"));
    QCOMPARE(read_all(run.watch + QStringLiteral("/Organized/Photos/d.jpg")), QByteArray("bytes of d.jpg"));
#if !defined(Q_OS_WIN) // the Recycle Bin lies outside the sandbox
    // An XDG trash holds an info record beside each trashed file; an empty list shows that neither
    // was left behind.
    QCOMPARE(files_below(run.sandbox.data_home() + QStringLiteral("/Trash")), QStringList{});
#endif
}

void TestHistoryRunUndo::declined_undo_changes_nothing() {
    if (test::desktop_trash_unavailable()) {
        QSKIP("the run's trash rule needs a trash, and this system moves nothing into one (Wine's shell has no "
              "Recycle Bin)");
    }
    Run run;
    // Taken after the run, so this is the organized state, not the four original files.
    const QStringList before = files_below(run.watch);
    HistoryViewer viewer(run.db, run.dialogs);
    viewer.show();
    QTRY_VERIFY_WITH_TIMEOUT(select_session(viewer, run.session), 20000);
    run.dialogs.answer_message(QMessageBox::No);
    viewer.undo_run_button()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.undo_running(), 30000);
    // Only the question was shown; a declined undo reports no outcome.
    QCOMPARE(run.dialogs.messages().size(), 1);
    QCOMPARE(files_below(run.watch), before);
    // Still one operation per file: nothing was added to the session, and each row keeps its undo
    // mark.
    QCOMPARE(run.db.get_session_operations(run.session).size(), 4);
    for (const OperationRow& row : run.db.get_session_operations(run.session)) {
        QVERIFY(row.can_undo);
    }
}

void TestHistoryRunUndo::undo_waits_for_a_store_held_by_another_writer() {
    if (test::desktop_trash_unavailable()) {
        QSKIP("the run's trash rule needs a trash, and this system moves nothing into one (Wine's shell has no "
              "Recycle Bin)");
    }
    Run run;
    const QStringList before = files_below(run.watch);
    HistoryViewer viewer(run.db, run.dialogs);
    viewer.show();
    // The window must be on screen before paints are counted, or the repaint check below would
    // prove nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QTRY_VERIFY_WITH_TIMEOUT(select_session(viewer, run.session), 20000);
    const test::PaintCounter paints(viewer.tabs());
    QSignalSpy restored(&viewer, &HistoryViewer::file_restored);

    // The preview only reads, so the question comes; the undos wait for the store meanwhile.
    std::optional<test::HeldStore> held(std::in_place, run.db.db_path());
    run.dialogs.answer_message(QMessageBox::Yes);
    viewer.undo_run_button()->click();
    // The store is still held here, so the question arriving within three seconds shows that the
    // preview does not wait for the writer.
    QTRY_COMPARE_WITH_TIMEOUT(run.dialogs.messages().size(), qsizetype(1), 3000);
    QCOMPARE(run.dialogs.messages().first().title, QStringLiteral("Confirm Undo Run"));

    QVERIFY(test::repaints(viewer.tabs(), paints));
    // Switching tabs must still work while the undo waits, as the window's thread is not blocked.
    viewer.tabs()->setCurrentIndex(0);
    QCOMPARE(viewer.tabs()->currentIndex(), 0);
    QVERIFY(viewer.undo_running());
    QVERIFY(!viewer.undo_run_button()->isEnabled());
    // Calling the method directly gets round the disabled button, so undo_run itself has to ignore
    // a second request. Events are processed so that a question queued by it would show up in the
    // count.
    viewer.undo_run(run.session); // as a second click would
    QCoreApplication::processEvents();
    QCOMPARE(run.dialogs.messages().size(), qsizetype(1));
    QCOMPARE(files_below(run.watch), before);

    // Destroying the holder releases the store, and the waiting undo can go on.
    held.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.undo_running(), 30000);
    const QList<test::DialogRequest> boxes = run.dialogs.messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].title, QStringLiteral("Success"));
    // Nothing occupies d.jpg's old place in this test, so all four go back and the title is
    // "Success" rather than "Run Partly Undone".
    QCOMPARE(boxes[1].text, QStringLiteral("Undone: 4 of this run's operations."));
    QCOMPARE(restored.size(), 4);
    QCOMPARE(files_below(run.watch), (QStringList{"a.pdf", "b.txt", "c.bak", "d.jpg"}));
    QVERIFY(viewer.undo_run_button()->isEnabled());
}

QTEST_MAIN(TestHistoryRunUndo)
#include "tst_history_run_undo.moc"
