// SPDX-License-Identifier: LicenseRef-Proprietary
// Undo at the engine's interface: exactly the one file that was moved goes back, only once, and
// its fingerprint leaves the registry.
#include "app/core/database/database.h"
#include "app/core/organizer/organizer.h"
#include "app/core/organizer/undo_service.h"
#include "tests/support/read_all.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <SQLiteCpp/Database.h>

#include <memory>
#include <optional>

using namespace ordivane;

namespace {

using ordivane::test::read_all;

// One file organized for real, with its recorded operation.
struct Organized {
    // The order matters: the folders must exist before the config names them, the store before the
    // organizer that points to it, and the file before organize_file. The operation is read last,
    // when it has been recorded.
    Organized() {
        watch = sandbox.make_dir(QStringLiteral("watch"));
        config.emplace(AppConfigFields{.watch_folder = watch,
                                       .organized_folder = watch + QStringLiteral("/Organized"),
                                       .duplicate_folder = watch + QStringLiteral("/Duplicates")});
        store = std::make_unique<Database>(sandbox.path(QStringLiteral("store/file_organizer.db")));
        organizer = std::make_unique<VovaDiverizuz>(*config, store.get());
        source = sandbox.write_file(QStringLiteral("watch/plan.txt"), CONTENT);
        organizer->organize_file(source);
        // value(0) yields an empty row if nothing was recorded, where first() would be invalid on
        // an empty list; the first test then fails on success instead of crashing.
        operation = store->get_operation_history(1).value(0);
    }
    QString filed() const { return operation.destination_path; }

    // Exactly 20 bytes, the same length as the upper-case text that one of the refusals puts in
    // its place.
    static inline const QByteArray CONTENT = QByteArrayLiteral("the plan, version 1\n");
    // Members are destroyed in reverse order: the organizer goes before the store it points to,
    // and the store before the sandbox that holds its file.
    test::TestSandbox sandbox;
    QString watch;
    std::optional<AppConfig> config;
    std::unique_ptr<Database> store;
    std::unique_ptr<VovaDiverizuz> organizer;
    QString source;
    OperationRow operation;
};

} // namespace

class TestUndoService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restores_once_and_forgets_the_fingerprint();
    void refusals_change_nothing_data();
    void refusals_change_nothing();
    void lookup_is_by_id();
};

void TestUndoService::restores_once_and_forgets_the_fingerprint() {
    Organized f;
    QVERIFY(f.operation.success);
    UndoService undo(*f.store);

    const UndoResult first = undo.undo(f.operation.id);

    QCOMPARE(first.status, UndoStatus::restored);
    QCOMPARE(read_all(f.source), Organized::CONTENT);
    QVERIFY(!QFileInfo::exists(f.filed()));
    QVERIFY(!f.store->get_operation(f.operation.id)->can_undo);
    // An undo is recorded as an operation of its own, with the two paths of the move exchanged.
    const OperationRow record = *f.store->get_operation(first.record_id);
    QCOMPARE(record.operation_type, QStringLiteral("undo"));
    QCOMPARE(record.original_path, f.filed());
    QCOMPARE(record.destination_path, f.source);
    // If the fingerprint stayed, the restored file would count as a repeat of itself on the next
    // run.
    QVERIFY(!f.store->find_duplicate_hash(*f.operation.file_hash));

    // A different file appears at the old destination: a second undo of the same id moves nothing.
    f.sandbox.write_file(QStringLiteral("watch/Organized/Documents/plan.txt"), "a different plan");
    // Clears the original location, so that an occupied place cannot be what stops the second
    // undo. It has to be refused because the operation was already undone.
    QVERIFY(QFile::rename(f.source, f.sandbox.path(QStringLiteral("elsewhere.txt"))));
    const UndoResult second = undo.undo(f.operation.id);
    QCOMPARE(second.status, UndoStatus::already_undone);
    QCOMPARE(read_all(f.filed()), QByteArray("a different plan"));
    QVERIFY(!QFileInfo::exists(f.source));
    // The move and its one undo; the refused attempt adds no row.
    QCOMPARE(f.store->get_operation_history(10).size(), 2);

    // The restored content is organized again as itself, not sent to Duplicates.
    QVERIFY(QFile::rename(f.sandbox.path(QStringLiteral("elsewhere.txt")), f.source));
    // The other plan has to go first, so that the file can be filed under its plain name again.
    QVERIFY(QFile::remove(f.filed()));
    QCOMPARE(f.organizer->organize_file(f.source).message, QStringLiteral("Moved to Documents"));
}

void TestUndoService::refusals_change_nothing_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<UndoStatus>("status");
    QTest::newRow("destination is a folder now") << "folder" << UndoStatus::not_the_moved_file;
    QTest::newRow("a file of another size") << "bigger" << UndoStatus::not_the_moved_file;
    // The size matches here, so the content itself has to be compared to notice the change.
    QTest::newRow("same size, other bytes") << "same size" << UndoStatus::not_the_moved_file;
    QTest::newRow("nothing at the destination") << "gone" << UndoStatus::file_missing;
    QTest::newRow("original location taken") << "occupied" << UndoStatus::original_occupied;
    QTest::newRow("failed attempt") << "failed" << UndoStatus::not_undoable;
    QTest::newRow("store cannot record") << "locked" << UndoStatus::store_failed;
}

// Each situation is set up after a real move and before the undo. Whatever the reason for
// refusing, the files, the history and the undoable state must stay as they were.
void TestUndoService::refusals_change_nothing() {
    QFETCH(QString, situation);
    QFETCH(UndoStatus, status);
    Organized f;
    qint64 id = f.operation.id;
    QByteArray at_destination = Organized::CONTENT;
    // Lives outside the branches because the lock has to last until undo has returned.
    std::unique_ptr<SQLite::Database> holder;
    if (situation == u"folder") {
        // A folder cannot be created where a file of that name lies, so the filed file is removed
        // first.
        QVERIFY(QFile::remove(f.filed()));
        f.sandbox.write_file(QStringLiteral("watch/Organized/Documents/plan.txt/inside.txt"), "kept");
    } else if (situation == u"bigger") {
        at_destination = "the plan, version 2, much longer than the first\n";
    } else if (situation == u"same size") {
        at_destination = "THE PLAN, VERSION 1\n";
    } else if (situation == u"gone") {
        QVERIFY(QFile::remove(f.filed()));
    } else if (situation == u"occupied") {
        f.sandbox.write_file(QStringLiteral("watch/plan.txt"), "new arrival");
    } else if (situation == u"failed") {
        id = f.store->log_operation(QStringLiteral("x.txt"), f.watch + QStringLiteral("/x.txt"), QString(), QString(),
                                    QStringLiteral("organize"), 5, std::nullopt, false, QStringLiteral("boom"));
    } else if (situation == u"locked") {
        // A second connection holds the write lock for longer than the store waits.
        holder = std::make_unique<SQLite::Database>(f.store->db_path().toStdString(), SQLite::OPEN_READWRITE);
        // Takes the write lock at once instead of at the first write. The store can still read the
        // operation but cannot record the undo.
        holder->exec("BEGIN IMMEDIATE");
    }
    if (situation == u"bigger" || situation == u"same size") {
        QVERIFY(QFile::remove(f.filed()));
        f.sandbox.write_file(QStringLiteral("watch/Organized/Documents/plan.txt"), at_destination);
    }
    // Counted after the setup, since the failed attempt adds a row of its own.
    const qsizetype rows_before = f.store->get_operation_history(100).size();
    UndoService undo(*f.store);

    const UndoResult result = undo.undo(id);
    // Releases the lock before the store is used again by the checks.
    holder.reset();

    QCOMPARE(result.status, status);
    if (situation == u"folder") {
        QCOMPARE(read_all(f.filed() + QStringLiteral("/inside.txt")), QByteArray("kept"));
        QCOMPARE(result.occupant, PathEntry::folder);
        QVERIFY(!QFileInfo::exists(f.source));
    } else if (situation == u"occupied") {
        QCOMPARE(read_all(f.source), QByteArray("new arrival"));
        QCOMPARE(read_all(f.filed()), Organized::CONTENT);
    } else if (situation != u"gone" && situation != u"failed") {
        // Covers the two replaced files and the locked store. In the locked case the file must
        // still be at its destination: nothing may move when the undo cannot be recorded.
        QCOMPARE(read_all(f.filed()), at_destination);
        QVERIFY(!QFileInfo::exists(f.source));
    }
    if (situation == u"locked") {
        // The message has to name the database file, so that the user can tell which store could
        // not be written.
        QVERIFY(result.detail.contains(f.store->db_path()));
    }
    QCOMPARE(f.store->get_operation_history(100).size(), rows_before);
    QVERIFY(f.store->get_operation(f.operation.id)->can_undo);
    // No move may be left marked as begun in the store after a refusal.
    QVERIFY(f.store->get_open_moves().isEmpty());
}

void TestUndoService::lookup_is_by_id() {
    Organized f;
    UndoService undo(*f.store);
    QCOMPARE(undo.find_operation(f.operation.id)->destination_path, f.filed());
    // The store holds a single operation, so an id 1000 higher matches nothing. The lookup then
    // returns empty, and undo answers not_found.
    QVERIFY(!undo.find_operation(f.operation.id + 1000));
    QCOMPARE(undo.undo(f.operation.id + 1000).status, UndoStatus::not_found);
}

QTEST_GUILESS_MAIN(TestUndoService)
#include "tst_undo_service.moc"
