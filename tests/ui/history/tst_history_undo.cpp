// SPDX-License-Identifier: LicenseRef-Proprietary
// Undo from the history dialog: real files moved back, the store's marks and records, and every
// refusal leaving files and marks as they were.
#include "app/core/common/clock.h"
#include "app/core/database/database.h"
#include "app/ui/history/history_viewer.h"
#include "tests/support/held_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/paint_counter.h"
#include "tests/support/read_all.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/symlink.h"
#include "tests/support/test_sandbox.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <chrono>

using namespace ordivane;
using ui::HistoryViewer;

namespace {

// Presses the dialog's Undo button over a real folder tree and a real database file, then checks
// disk, store, message boxes and signals against each other. A test builds an Organized fixture,
// changes the disk or the store where its case needs it, opens a HistoryViewer on the fixture's
// database and waits for loaded(), since the buttons come with the rows. Answers for the scripted
// dialogs have to be queued before click_undo(), because the question is asked and answered inside
// that call. Organized::row() and Organized::undoable() then read the store itself, so a dialog
// showing stale rows cannot hide a wrong mark.
const QByteArray CONTENT = QByteArrayLiteral("quarterly figures\n");

using ordivane::test::read_all;

// A watch folder "Inbox", an output folder "out" with one organized file in it, and the
// store row of that move.
struct Organized {
    // Members are built in this order and destroyed in reverse: db and the two paths need the
    // sandbox, db needs the clock, and db is gone before either of them.
    test::TestSandbox sandbox;
    // Starts at the real time, because operation_outside_the_newest_thousand() dates its rows from
    // the real clock and needs them later than the row logged here.
    FixedClock clock{std::chrono::system_clock::now()};
    Database db{sandbox.path(QStringLiteral("data/file_organizer.db")), clock};
    test::ScriptedDialogs dialogs;
    // Just a path: no file is made here, as the move being undone has already taken it away. The
    // destination below is really written.
    QString original = sandbox.path(QStringLiteral("Inbox/report.pdf"));
    QString destination = sandbox.write_file(QStringLiteral("out/Documents/report.pdf"), CONTENT);
    qint64 id = -1;

    Organized() {
        // The undo finds its target folder in place unless a test removes it first.
        sandbox.make_dir(QStringLiteral("Inbox"));
        // Size and SHA-256 are those of the file on disk, so the store row and the file agree when
        // the undo starts.
        id = db.log_operation(
            QStringLiteral("report.pdf"), original, destination, QStringLiteral("Documents"),
            QStringLiteral("organize"), CONTENT.size(),
            QString::fromLatin1(QCryptographicHash::hash(CONTENT, QCryptographicHash::Sha256).toHex()));
        // Anything recorded by a later undo gets a later timestamp than this row, so
        // get_operation_history(1) returns the undo record and not a tie.
        clock.advance(std::chrono::seconds(1));
    }

    // Looks through the newest 1000 operations, marked undone or not. Callers dereference the
    // result unchecked, so the id they ask for has to be within that range.
    std::optional<OperationRow> row(qint64 op_id) const {
        for (const OperationRow& r : db.get_operation_history(1000)) {
            if (r.id == op_id) {
                return r;
            }
        }
        return std::nullopt;
    }
    // Reads the store's own undoable list, which an operation leaves once it is marked undone,
    // while row() still finds it in the history.
    bool undoable(qint64 op_id) const {
        const auto rows = db.get_undoable_operations();
        return std::any_of(rows.begin(), rows.end(), [op_id](const OperationRow& r) { return r.id == op_id; });
    }
};

// Column 1 is the file name and column 6 holds the action widget. The first row with exactly this
// text decides, and the result is null both when no row matches and when the matching row has no
// button.
QPushButton* undo_button(const HistoryViewer& viewer, const QString& filename) {
    const QTableWidget* table = viewer.history_table();
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 1) && table->item(row, 1)->text() == filename) {
            return qobject_cast<QPushButton*>(table->cellWidget(row, 6));
        }
    }
    return nullptr;
}

// Waits until every answer the dialog has asked for is in its tables.
[[nodiscard]] bool loaded(const HistoryViewer& viewer) {
    // qWaitFor keeps the event loop running while it polls, and the answers need that loop to
    // arrive. After 30 seconds it gives up with false.
    return QTest::qWaitFor([&viewer] { return !viewer.loading(); }, 30000);
}

// Clicks the row's Undo button and waits until the undo has come to its end (its store work
// runs off the GUI thread); false when the row has none or the undo never ended.
bool click_undo(HistoryViewer& viewer, const QString& filename) {
    QPushButton* button = undo_button(viewer, filename);
    if (!button) {
        return false;
    }
    QSignalSpy finished(&viewer, &HistoryViewer::undo_finished);
    button->click();
    return QTest::qWaitFor([&finished] { return !finished.isEmpty(); }, 30000);
}

// The three-argument arg() fills all places in one pass, so a percent sign and digit inside a path
// is not taken for a further placeholder.
QString confirm_text(const QString& filename, const QString& from, const QString& back_to) {
    return QStringLiteral("Undo this operation?\n\nFile: %1\nWill move from: %2\nBack to: %3")
        .arg(filename, from, back_to);
}

} // namespace

class TestHistoryUndo final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void undo_restores_the_file_data();
    void undo_restores_the_file();
    void refused_undo_changes_nothing_data();
    void refused_undo_changes_nothing();
    void an_undo_record_offers_no_undo();
    void failed_move_is_reported();
    void an_operation_behind_a_thousand_newer_ones();
    void undo_waits_for_a_store_held_by_another_writer();
};

// QFETCH looks these columns up by name and type at run time, so a renamed column fails when the
// test runs and not when it compiles.
void TestHistoryUndo::undo_restores_the_file_data() {
    QTest::addColumn<bool>("from_search");
    QTest::addColumn<bool>("search_answered"); // else the search answer is still on its way
    QTest::addColumn<bool>("watch_folder_deleted");
    QTest::newRow("from the undoable list") << false << false << false;
    QTest::newRow("from search results") << true << true << false;
    // The search's late answer competes here with the reload that the undo starts.
    QTest::newRow("while a search is under way") << true << false << false;
    QTest::newRow("watch folder deleted meanwhile") << false << false << true;
}

void TestHistoryUndo::undo_restores_the_file() {
    QFETCH(bool, from_search);
    QFETCH(bool, search_answered);
    QFETCH(bool, watch_folder_deleted);
    Organized f;
    if (watch_folder_deleted) {
        QVERIFY(QDir(f.sandbox.path(QStringLiteral("Inbox"))).removeRecursively());
    }
    HistoryViewer viewer(f.db, f.dialogs);
    QVERIFY(loaded(viewer));
    viewer.show();
    QSignalSpy restored(&viewer, &HistoryViewer::file_restored);
    // A watch on the folder must hear of the file before the box holds the window up.
    QStringList put_back;
    qsizetype boxes_when_put_back = -1;
    QObject::connect(&viewer, &HistoryViewer::file_put_back, &viewer, [&](const QString& path) {
        put_back << path;
        boxes_when_put_back = f.dialogs.messages().size();
    });
    if (from_search) {
        QTest::keyClicks(viewer.search_box(), QStringLiteral("port"));
        if (search_answered) {
            QTRY_VERIFY(!viewer.search_pending());
        }
    }

    f.dialogs.answer_message(QMessageBox::Yes);
    QVERIFY(click_undo(viewer, QStringLiteral("report.pdf")));

    // The file is back, byte for byte, and gone from where the organizer put it.
    QCOMPARE(read_all(f.original), CONTENT);
    QVERIFY(!QFile::exists(f.destination));

    const QList<test::DialogRequest> boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].icon, QMessageBox::Question);
    QCOMPARE(boxes[0].title, QStringLiteral("Confirm Undo"));
    QCOMPARE(boxes[0].text, confirm_text(QStringLiteral("report.pdf"), f.destination, f.original));
    QCOMPARE(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(boxes[1].icon, QMessageBox::Information);
    QCOMPARE(boxes[1].title, QStringLiteral("Success"));
    QCOMPARE(boxes[1].text, QStringLiteral("File restored:\nreport.pdf"));

    QCOMPARE(restored.size(), 1);
    QCOMPARE(restored[0], (QVariantList{QStringLiteral("report.pdf"), QStringLiteral("Restored successfully")}));
    QCOMPARE(put_back, QStringList{f.original});
    QCOMPARE(boxes_when_put_back, qsizetype(1)); // only the question so far

    // The move is marked undone and the undo record heads the history.
    QVERIFY(!f.row(f.id)->can_undo);
    const OperationRow record = f.db.get_operation_history(1).first();
    QVERIFY(record.id != f.id);
    QCOMPARE(record.filename, QStringLiteral("report.pdf"));
    QCOMPARE(record.original_path, f.destination);
    QCOMPARE(record.destination_path, f.original);
    QCOMPARE(record.category, QStringLiteral("Undo"));
    QCOMPARE(record.operation_type, QStringLiteral("undo"));
    QCOMPARE(record.file_size, qint64(CONTENT.size()));
    QVERIFY(record.success);
    QVERIFY(record.can_undo);
    QVERIFY(!record.file_hash);
    QVERIFY(!record.error_message);

    // The table shows the undoable list again, whatever the search box holds; a search answer
    // still on its way must not replace it.
    QTRY_VERIFY(!viewer.search_pending());
    QCoreApplication::processEvents();
    const QTableWidget* table = viewer.history_table();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("Undo"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("Documents"));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("Inbox"));
    // An undo record is not offered an undo of its own.
    QCOMPARE(table->cellWidget(0, 6), nullptr);
    QCOMPARE(viewer.search_box()->text(), from_search ? QStringLiteral("port") : QString());
    QCOMPARE(viewer.info_label()->text(), QStringLiteral("Showing 1 operations"));
}

// The situation word selects a branch in the test below. "no" has no branch there, since it
// differs only in the answer given to the question.
void TestHistoryUndo::refused_undo_changes_nothing_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("title");     // of the box after the question; "" for none
    QTest::addColumn<QString>("text_part"); // a part of its text
    QTest::newRow("answered No") << "no"
                                 << ""
                                 << "";
    QTest::newRow("file deleted") << "gone"
                                  << "File Not Found"
                                  << "";
    QTest::newRow("file moved away") << "moved"
                                     << "File Not Found"
                                     << "";
    QTest::newRow("file in the way") << "file"
                                     << "Original Location Occupied"
                                     << "A file already exists";
    QTest::newRow("folder in the way") << "folder"
                                       << "Original Location Occupied"
                                       << "A folder already exists";
    // Asks for just the words the file and folder texts share, leaving open which kind of entry
    // the box names.
    QTest::newRow("dangling link in the way") << "link"
                                              << "Original Location Occupied"
                                              << "already exists";
}

void TestHistoryUndo::refused_undo_changes_nothing() {
    QFETCH(QString, situation);
    QFETCH(QString, title);
    QFETCH(QString, text_part);
    Organized f;
    const QByteArray other = QByteArrayLiteral("a newer file of the same name");
    if (situation == u"gone") {
        QVERIFY(QFile::remove(f.destination));
    } else if (situation == u"moved") {
        QVERIFY(QFile::rename(f.destination, f.sandbox.path(QStringLiteral("out/elsewhere.pdf"))));
    } else if (situation == u"file") {
        f.sandbox.write_file(QStringLiteral("Inbox/report.pdf"), other);
    } else if (situation == u"folder") {
        f.sandbox.write_file(QStringLiteral("Inbox/report.pdf/inside.txt"), other);
    } else if (situation == u"link") {
        MAKE_SYMLINK_OR_SKIP(f.sandbox.path(QStringLiteral("nowhere")), f.original);
    }
    const qsizetype rows_before = f.db.get_operation_history(1000).size();

    HistoryViewer viewer(f.db, f.dialogs);
    QVERIFY(loaded(viewer));
    QSignalSpy restored(&viewer, &HistoryViewer::file_restored);
    f.dialogs.answer_message(situation == u"no" ? QMessageBox::No : QMessageBox::Yes);
    QVERIFY(click_undo(viewer, QStringLiteral("report.pdf")));

    const QList<test::DialogRequest> boxes = f.dialogs.messages();
    QCOMPARE(boxes.first().title, QStringLiteral("Confirm Undo"));
    if (title.isEmpty()) {
        QCOMPARE(boxes.size(), 1);
    } else {
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].icon, QMessageBox::Warning);
        QCOMPARE(boxes[1].title, title);
        if (title == u"File Not Found") {
            QCOMPARE(boxes[1].text, QStringLiteral("Cannot undo: File not found at:\n") + f.destination);
        } else {
            QVERIFY2(boxes[1].text.contains(text_part), qPrintable(boxes[1].text));
            QVERIFY(boxes[1].text.contains(f.original));
            QVERIFY(boxes[1].text.contains(QStringLiteral("Nothing was moved")));
        }
    }

    // Nothing moved, nothing overwritten, still undoable, nothing recorded.
    if (situation == u"no" || situation == u"file" || situation == u"folder" || situation == u"link") {
        QCOMPARE(read_all(f.destination), CONTENT);
    }
    if (situation == u"file") {
        QCOMPARE(read_all(f.original), other);
    } else if (situation == u"folder") {
        QCOMPARE(read_all(f.original + QStringLiteral("/inside.txt")), other);
    } else if (situation == u"link") {
        QVERIFY(QFileInfo(f.original).isSymLink());
    } else {
        QVERIFY(!QFileInfo::exists(f.original));
    }
    QVERIFY(f.undoable(f.id));
    QCOMPARE(f.db.get_operation_history(1000).size(), rows_before);
    QCOMPARE(restored.size(), 0);
    QVERIFY(undo_button(viewer, QStringLiteral("report.pdf")));
}

void TestHistoryUndo::an_undo_record_offers_no_undo() {
    Organized f;
    HistoryViewer viewer(f.db, f.dialogs);
    QVERIFY(loaded(viewer));
    QSignalSpy restored(&viewer, &HistoryViewer::file_restored);
    f.dialogs.answer_message(QMessageBox::Yes);
    QVERIFY(click_undo(viewer, QStringLiteral("report.pdf")));
    QCOMPARE(read_all(f.original), CONTENT);
    QCOMPARE(restored.size(), 1);

    // The record of the undo heads the list, without a button; searching finds it the same way.
    QVERIFY(loaded(viewer));
    QCOMPARE(viewer.history_table()->rowCount(), 1);
    QVERIFY(!click_undo(viewer, QStringLiteral("report.pdf")));
    viewer.search_box()->setText(QStringLiteral("report"));
    QVERIFY(loaded(viewer));
    QCOMPARE(viewer.history_table()->rowCount(), 2);
    QVERIFY(!click_undo(viewer, QStringLiteral("report.pdf")));
    QCOMPARE(restored.size(), 1);
    QCOMPARE(read_all(f.original), CONTENT);
    QVERIFY(!QFile::exists(f.destination));
}

void TestHistoryUndo::failed_move_is_reported() {
    Organized f;
    // The folder to restore into cannot be created: a plain file holds its parent's name.
    f.sandbox.write_file(QStringLiteral("blocker"), QByteArrayLiteral("x"));
    const QString original = f.sandbox.path(QStringLiteral("blocker/Inbox/notes.txt"));
    const QString destination = f.sandbox.write_file(QStringLiteral("out/Text/notes.txt"), CONTENT);
    // The fixture's report.pdf row is listed as well, so the click below picks its row by the name
    // notes.txt.
    const qint64 id = f.db.log_operation(QStringLiteral("notes.txt"), original, destination, QStringLiteral("Text"),
                                         QStringLiteral("organize"), CONTENT.size());
    HistoryViewer viewer(f.db, f.dialogs);
    QVERIFY(loaded(viewer));
    QSignalSpy restored(&viewer, &HistoryViewer::file_restored);
    test::LogCapture log;
    f.dialogs.answer_message(QMessageBox::Yes);
    QVERIFY(click_undo(viewer, QStringLiteral("notes.txt")));

    const QList<test::DialogRequest> boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].icon, QMessageBox::Critical);
    QCOMPARE(boxes[1].title, QStringLiteral("Error"));
    QVERIFY2(boxes[1].text.startsWith(QStringLiteral("Failed to undo:\n")), qPrintable(boxes[1].text));
    // A reason has to follow the prefix, but its wording is left open.
    QVERIFY(boxes[1].text.size() > QStringLiteral("Failed to undo:\n").size());
    const QStringList errors = log.messages_at(QStringLiteral("ERROR"));
    QVERIFY2(!errors.filter(QStringLiteral("Failed to undo operation: ")).isEmpty(), qPrintable(errors.join(u'|')));
    QCOMPARE(read_all(destination), CONTENT);
    QVERIFY(f.undoable(id));
    QCOMPARE(restored.size(), 0);
}

void TestHistoryUndo::an_operation_behind_a_thousand_newer_ones() {
    Organized f;
    // A thousand later failed attempts put the move far down the history; it stays in the
    // undoable list, which holds successes only, and its undo works as any other.
    {
        SQLite::Database raw(f.db.db_path().toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(raw);
        SQLite::Statement insert(raw, "INSERT INTO file_operations (timestamp, filename, original_path, "
                                      "destination_path, category, operation_type, file_size, success) "
                                      "VALUES (?, ?, '/in/x', '', '', 'organize', 0, 0)");
        const QDateTime later = QDateTime::currentDateTime().addDays(1);
        for (int i = 0; i < 1000; ++i) {
            insert.bind(1, later.addSecs(i).toString(Qt::ISODate).toStdString());
            insert.bind(2, "failed_" + std::to_string(i));
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    }
    HistoryViewer viewer(f.db, f.dialogs);
    QVERIFY(loaded(viewer));
    f.dialogs.answer_message(QMessageBox::Yes);
    QVERIFY(click_undo(viewer, QStringLiteral("report.pdf")));

    const QList<test::DialogRequest> boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].title, QStringLiteral("Confirm Undo"));
    QCOMPARE(boxes[1].title, QStringLiteral("Success"));
    QCOMPARE(read_all(f.original), CONTENT);
    QVERIFY(!f.undoable(f.id));
}

void TestHistoryUndo::undo_waits_for_a_store_held_by_another_writer() {
    Organized f;
    // A second move, so that a second Undo button is there to be clicked during the first undo.
    const QString other = f.sandbox.write_file(QStringLiteral("out/Text/notes.txt"), CONTENT);
    const qint64 second_id =
        f.db.log_operation(QStringLiteral("notes.txt"), f.sandbox.path(QStringLiteral("Inbox/notes.txt")), other,
                           QStringLiteral("Text"), QStringLiteral("organize"), CONTENT.size());
    HistoryViewer viewer(f.db, f.dialogs);
    QVERIFY(loaded(viewer));
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    const test::PaintCounter paints(viewer.history_table()->viewport());
    QSignalSpy finished(&viewer, &HistoryViewer::undo_finished);
    QSignalSpy restored(&viewer, &HistoryViewer::file_restored);

    // Another process writes to the store: the undo can read the operation and ask, but can
    // record nothing, so it must wait without holding the window.
    std::optional<test::HeldStore> held(std::in_place, f.db.db_path());
    f.dialogs.answer_message(QMessageBox::Yes);
    undo_button(viewer, QStringLiteral("report.pdf"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.dialogs.messages().size(), qsizetype(1), 3000);
    QCOMPARE(f.dialogs.messages().first().title, QStringLiteral("Confirm Undo"));

    QVERIFY(test::repaints(viewer.history_table()->viewport(), paints));
    QTest::keyClicks(viewer.search_box(), QStringLiteral("rep"));
    QCOMPARE(viewer.search_box()->text(), QStringLiteral("rep"));
    QVERIFY(viewer.undo_running());
    QVERIFY(finished.isEmpty());
    // Nothing moves before the store has taken the undo, and no second undo starts meanwhile.
    QCOMPARE(read_all(f.destination), CONTENT);
    QVERIFY(!QFile::exists(f.original));
    QPushButton* second = undo_button(viewer, QStringLiteral("notes.txt"));
    QVERIFY(second != nullptr);
    QVERIFY(!second->isEnabled());
    viewer.undo_operation(second_id);
    QCoreApplication::processEvents();
    QCOMPARE(f.dialogs.messages().size(), qsizetype(1));
    // Closed meanwhile (Escape), the dialog stays until the undo has told its outcome.
    viewer.reject();
    QVERIFY(viewer.isVisible());

    held.reset();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QVERIFY(!viewer.isVisible());
    QCOMPARE(viewer.result(), int(QDialog::Rejected));
    const QList<test::DialogRequest> boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].title, QStringLiteral("Success"));
    QCOMPARE(boxes[1].text, QStringLiteral("File restored:\nreport.pdf"));
    QCOMPARE(restored.size(), 1);
    QCOMPARE(read_all(f.original), CONTENT);
    QVERIFY(!QFile::exists(f.destination));
    QVERIFY(!f.undoable(f.id));
    QVERIFY(f.undoable(second_id));
    QCOMPARE(read_all(other), CONTENT);
    // Opened again, the other file's Undo is usable.
    viewer.show();
    viewer.search_box()->clear();
    QVERIFY(loaded(viewer));
    QPushButton* again = undo_button(viewer, QStringLiteral("notes.txt"));
    QVERIFY(again != nullptr);
    QVERIFY(again->isEnabled());
}

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// after it, or the meta-object is missing at link time.
QTEST_MAIN(TestHistoryUndo)
#include "tst_history_undo.moc"
