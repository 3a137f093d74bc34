// SPDX-License-Identifier: LicenseRef-Proprietary
// Moves cut short by a real kill, and what the next start makes of them: the file is where the
// disk says, the history says the same, no partial copy is left and nothing is called a repeat
// of itself.
#include "app/core/common/safe_move.h"
#include "app/core/database/database.h"
#include "app/core/organizer/move_recovery.h"
#include "app/core/organizer/organizer.h"
#include "app/core/organizer/undo_service.h"
#include "tests/support/files_below.h"
#include "tests/support/log_capture.h"
#include "tests/support/other_volume.h"
#include "tests/support/read_all.h"
#include "tests/support/test_sandbox.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace ordivane;

namespace {

const QByteArray CONTENT = QByteArray("ledger line\n").repeated(20000);

QString sha256_of(const QByteArray& content) {
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

using ordivane::test::read_all;

using ordivane::test::files_below;

const QString helper_path = QStringLiteral(ORGANIZE_HELPER_PATH);

// The id of a process that has ended and been reaped: an owner that is surely gone.
qint64 dead_pid() {
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 999999;
}

// A watch folder, an output folder (here or on a second file system) and a store file.
struct Place {
    // The watch folder is made first because the same-device output folder lies inside it. With
    // across_devices the output is a temporary folder in /dev/shm, which may fail to be created or
    // may share the sandbox's device. Nothing is checked here, so the test has to do it before
    // relying on two devices.
    explicit Place(bool across_devices) {
        watch = sandbox.make_dir(QStringLiteral("watch"));
        if (across_devices) {
            other.emplace(QStringLiteral("/dev/shm/ordivane-journal-XXXXXX"));
            organized = other->path();
        } else {
            organized = sandbox.make_dir(QStringLiteral("watch/Organized"));
        }
        db_path = sandbox.path(QStringLiteral("store/file_organizer.db"));
        file = sandbox.write_file(QStringLiteral("watch/ledger.txt"), CONTENT);
    }
    AppConfig config() const {
        return AppConfig({.watch_folder = watch,
                          .organized_folder = organized,
                          .duplicate_folder = watch + QStringLiteral("/Duplicates")});
    }
    QString filed() const { return organized + QStringLiteral("/Documents/ledger.txt"); }

    test::TestSandbox sandbox;
    std::optional<QTemporaryDir> other;
    QString watch;
    QString organized;
    QString db_path;
    QString file;
};

} // namespace

class TestMoveJournal final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kill_at_a_step_data();
    void kill_at_a_step();
    void constructed_states_data();
    void constructed_states();
    void live_owner_is_left_alone();
    void kill_during_a_rule_action_data();
    void kill_during_a_rule_action();
    void kill_with_backups_data();
    void kill_with_backups();
    void only_journaled_copies_are_removed();
    void row_records_what_was_moved();
    void undo_refuses_another_file_of_the_same_size();
};

void TestMoveJournal::kill_at_a_step_data() {
    QTest::addColumn<bool>("across_devices");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("moved"); // the move had happened when the process died
    QTest::newRow("same device, intent recorded") << false << "intent_recorded" << false;
    QTest::newRow("same device, moved, not recorded") << false << "moved" << true;
    QTest::newRow("across devices, intent recorded") << true << "intent_recorded" << false;
    QTest::newRow("across devices, copy made, not in place") << true << "copied" << false;
    QTest::newRow("across devices, moved, not recorded") << true << "moved" << true;
    QTest::newRow("across devices, lease taken") << true << "leased" << false;
    QTest::newRow("across devices, copy in place, source under its name") << true << "placed" << true;
    QTest::newRow("across devices, source claimed") << true << "claimed" << true;
    QTest::newRow("across devices, source checked, not removed") << true << "checked" << true;
}

void TestMoveJournal::kill_at_a_step() {
    QFETCH(bool, across_devices);
    QFETCH(QString, step);
    QFETCH(bool, moved);
    Place place(across_devices);
    if (across_devices && (!place.other->isValid() || !test::rename_crosses_volumes(place.watch, place.organized))) {
        QSKIP("no second file system at /dev/shm");
    }
    QVERIFY2(QFileInfo(helper_path).isExecutable(), qPrintable(helper_path));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORDIVANE_TEST_EXIT_AT"), step);
    process.setProcessEnvironment(env);
    process.start(helper_path, {place.db_path, place.watch, place.organized, place.file});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 3); // died at the step, not at the end
    {
        // What the kill left: an open intent, and for a copy cut short our hidden partial copy.
        Database store(place.db_path);
        QCOMPARE(store.get_open_moves().size(), 1);
        QCOMPARE(store.get_operation_history().size(), 0);
        if (step == u"copied") {
            const QStringList left = files_below(place.organized);
            QCOMPARE(left.size(), 1);
            QVERIFY2(is_temporary_copy_name(QFileInfo(left.first()).fileName()), qPrintable(left.first()));
        }
    }

    // The next start.
    Database store(place.db_path);
    test::LogCapture log;
    recover_interrupted_moves(store);
    VovaDiverizuz organizer(place.config(), &store);

    QCOMPARE(store.get_open_moves().size(), 0);
    const QList<OperationRow> rows = store.get_operation_history();
    if (moved) {
        QVERIFY(!QFileInfo::exists(place.file));
        QCOMPARE(read_all(place.filed()), CONTENT);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].original_path, place.file);
        QCOMPARE(rows[0].destination_path, place.filed());
        QCOMPARE(rows[0].file_hash, std::optional<QString>(sha256_of(CONTENT)));
        QVERIFY(rows[0].success);
        QCOMPARE(store.get_statistics().value(0).files_processed, 1);
        QVERIFY(log.messages_at(QStringLiteral("INFO"))
                    .join(u'|')
                    .contains(QStringLiteral("Finished an interrupted move")));
        // Its undo works like any other.
        UndoService undo(store);
        QCOMPARE(undo.undo(rows[0].id).status, UndoStatus::restored);
        QCOMPARE(read_all(place.file), CONTENT);
    } else {
        QCOMPARE(read_all(place.file), CONTENT);
        QCOMPARE(rows.size(), 0);
        QCOMPARE(files_below(place.organized).filter(QStringLiteral(".ordivane-move-")), QStringList{});
        // Not registered: organizing it now files it, it is no repeat of itself.
        const FileOutcome result = organizer.organize_file(place.file);
        QCOMPARE(result.message, QStringLiteral("Moved to Documents"));
        QCOMPARE(read_all(place.filed()), CONTENT);
    }
    QCOMPARE(files_below(place.watch).filter(QStringLiteral("Duplicates")), QStringList{});
    // No hidden name of the move is left on either side.
    QCOMPARE(files_below(place.watch).filter(QStringLiteral(".ordivane-")), QStringList{});
    QCOMPARE(files_below(place.organized).filter(QStringLiteral(".ordivane-")), QStringList{});
}

// The state text steers both the set-up and the checks by exact comparison. The last branch of the
// checks has no condition and serves "undo moved", so a new state needs its own branch ahead of
// it.
void TestMoveJournal::constructed_states_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("copy in place, source not yet removed") << "both same";
    QTest::newRow("another file at the destination") << "both different";
    QTest::newRow("file at neither place") << "neither";
    QTest::newRow("undo cut short before the move") << "undo not moved";
    QTest::newRow("undo cut short after the move") << "undo moved";
}

// States a kill leaves at points that no step observer reaches (inside the cross-device move, or
// in an undo), laid out by hand with an owner that has surely ended.
void TestMoveJournal::constructed_states() {
    QFETCH(QString, state);
    Place place(false);
    Database store(place.db_path);
    const QString digest = sha256_of(CONTENT);
    const qint64 pid = dead_pid();
    qint64 operation = -1;

    MoveIntent intent;
    intent.kind = QStringLiteral("organize");
    intent.filename = QStringLiteral("ledger.txt");
    intent.source = place.file;
    intent.destination = place.filed();
    intent.category = QStringLiteral("Documents");
    intent.file_size = CONTENT.size();
    intent.file_hash = digest;
    intent.owner_pid = pid;
    if (state.startsWith(u"undo")) {
        // A recorded move whose undo was claimed and then cut short.
        QVERIFY(QDir().mkpath(QFileInfo(place.filed()).path()));
        QVERIFY(QFile::rename(place.file, place.filed()));
        operation = store.log_operation(intent.filename, place.file, place.filed(), intent.category,
                                        QStringLiteral("organize"), CONTENT.size(), digest);
        // Source and destination trade places because an undo runs from the filed path back to the
        // original one, and undo_of ties the intent to the operation being undone.
        MoveIntent back = intent;
        back.kind = QStringLiteral("undo");
        back.source = place.filed();
        back.destination = place.file;
        back.undo_of = operation;
        QVERIFY(store.begin_undo(operation, back) > 0);
        if (state == u"undo moved") {
            QVERIFY(QFile::rename(place.filed(), place.file));
        }
    } else {
        QVERIFY(store.begin_move(intent) > 0);
        // Place has already written the source, so "both same" and "both different" only add a
        // file at the destination, and "neither" only removes the source.
        if (state == u"both same") {
            place.sandbox.write_file(QStringLiteral("watch/Organized/Documents/ledger.txt"), CONTENT);
        } else if (state == u"both different") {
            place.sandbox.write_file(QStringLiteral("watch/Organized/Documents/ledger.txt"), "someone else's");
        } else if (state == u"neither") {
            QVERIFY(QFile::remove(place.file));
        }
    }

    const RecoveryReport report = recover_interrupted_moves(store);

    QCOMPARE(store.get_open_moves().size(), 0);
    const QList<OperationRow> rows = store.get_operation_history();
    if (state == u"both same") {
        QCOMPARE(report.completed, 1);
        QVERIFY(!QFileInfo::exists(place.file));
        QCOMPARE(read_all(place.filed()), CONTENT);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].destination_path, place.filed());
    } else if (state == u"both different") {
        QCOMPARE(report.rolled_back, 1);
        QCOMPARE(read_all(place.file), CONTENT);
        QCOMPARE(read_all(place.filed()), QByteArray("someone else's"));
        QCOMPARE(rows.size(), 0);
    } else if (state == u"neither") {
        // With no file at either end there is nothing to move or record, yet the intent still has
        // to be closed, as checked above.
        QCOMPARE(report.rolled_back, 1);
        QCOMPARE(rows.size(), 0);
    } else if (state == u"undo not moved") {
        QCOMPARE(report.rolled_back, 1);
        QCOMPARE(read_all(place.filed()), CONTENT);
        QVERIFY(store.get_operation(operation)->can_undo); // undoable again
        QCOMPARE(rows.size(), 1);
    } else {
        QCOMPARE(report.completed, 1);
        QCOMPARE(read_all(place.file), CONTENT);
        QVERIFY(!store.get_operation(operation)->can_undo);
        // The original move and its undo. History comes newest first, so the undo is rows[0].
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].operation_type, QStringLiteral("undo"));
        QCOMPARE(rows[0].original_path, place.filed());
        QCOMPARE(rows[0].destination_path, place.file);
        QVERIFY(!store.find_duplicate_hash(digest)); // a restored file is no repeat
    }
}

void TestMoveJournal::live_owner_is_left_alone() {
    Place place(false);
    Database store(place.db_path);
    // Another running process (a helper that waits for its input to end stands in for one) is in
    // the middle of a move into this folder: its intent and its partial copy are not touched.
    QProcess owner;
    owner.start(helper_path, {QStringLiteral("--stay")});
    QVERIFY(owner.waitForStarted());
    MoveIntent intent;
    intent.kind = QStringLiteral("organize");
    intent.filename = QStringLiteral("ledger.txt");
    intent.source = place.file;
    intent.destination = place.filed();
    intent.category = QStringLiteral("Documents");
    intent.owner_pid = owner.processId();
    QVERIFY(store.begin_move(intent) > 0);
    const QString partial =
        place.sandbox.write_file(QStringLiteral("watch/Organized/Documents/.ordivane-move-0123456789ab"), "half");
    const QString lookalike =
        place.sandbox.write_file(QStringLiteral("watch/Organized/Documents/.ordivane-move-notes"), "mine");

    const RecoveryReport report = recover_interrupted_moves(store);

    QCOMPARE(report.completed + report.rolled_back + report.partial_copies_removed, 0);
    QCOMPARE(store.get_open_moves().size(), 1);
    QVERIFY(QFileInfo::exists(partial));
    QVERIFY(QFileInfo::exists(lookalike));
    owner.closeWriteChannel();
    QVERIFY(owner.waitForFinished(30000));
}

void TestMoveJournal::kill_during_a_rule_action_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("done"); // the file was in the trash / the copy in place when the process died
    QTest::newRow("trash, intent recorded") << "trash"
                                            << "intent_recorded" << false;
    QTest::newRow("trash, in the trash, not recorded") << "trash"
                                                       << "trashed" << true;
    QTest::newRow("copy, intent recorded") << "copy"
                                           << "intent_recorded" << false;
    QTest::newRow("copy, in place, not recorded") << "copy"
                                                  << "copied" << true;
}

// A rule's trash move or copy cut short by a real kill is resolved at the next start like a move:
// the file in the trash is found by the trash's own record and its move written down (and then
// undone like any other), a copy in place is recorded and its original kept, and an action that
// had not happened leaves no record and no partial copy.
void TestMoveJournal::kill_during_a_rule_action() {
    QFETCH(QString, action);
    QFETCH(QString, step);
    QFETCH(bool, done);
#if defined(Q_OS_WIN)
    if (action == u"trash") {
        QSKIP("the Recycle Bin's records are not read back on Windows: a trash move cut short there is left to "
              "the user");
    }
#endif
    Place place(false);
    const QString rules_file = place.sandbox.write_file(
        QStringLiteral("rules/rules.json"),
        QStringLiteral("[{\"id\": 1, \"name\": \"Act\", \"pattern\": \"*.txt\", \"target_folder\": \"Kept\", "
                       "\"conditions\": {}, \"priority\": 9, \"enabled\": true, \"action\": \"%1\"}]")
            .arg(action)
            .toUtf8());
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/organize_helper");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORDIVANE_TEST_EXIT_AT"), step);
    env.insert(QStringLiteral("ORDIVANE_TEST_RULES"), rules_file);
    process.setProcessEnvironment(env);
    process.start(helper, {place.db_path, place.watch, place.organized, place.file});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 3);
    const QString trash = place.sandbox.data_home() + QStringLiteral("/Trash");
    {
        Database store(place.db_path);
        QCOMPARE(store.get_open_moves().size(), 1);
        QCOMPARE(store.get_operation_history().size(), 0);
    }

    Database store(place.db_path);
    recover_interrupted_moves(store);
    QCOMPARE(store.get_open_moves().size(), 0);
    const QList<OperationRow> rows = store.get_operation_history();
    const QString copy = place.organized + QStringLiteral("/Kept/ledger.txt");
    if (!done) {
        QCOMPARE(rows.size(), 0);
        QCOMPARE(read_all(place.file), CONTENT);
        QCOMPARE(files_below(trash), QStringList{});
        QCOMPARE(files_below(place.organized), QStringList{});
        return;
    }
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].operation_type, action);
    QCOMPARE(rows[0].original_path, place.file);
    if (action == u"trash") {
        QVERIFY(!QFileInfo::exists(place.file));
        QVERIFY2(rows[0].destination_path.startsWith(trash + QStringLiteral("/files/")),
                 qPrintable(rows[0].destination_path));
        QCOMPARE(read_all(rows[0].destination_path), CONTENT);
    } else {
        QCOMPARE(read_all(place.file), CONTENT);
        QCOMPARE(rows[0].destination_path, copy);
        QCOMPARE(read_all(copy), CONTENT);
    }
    UndoService undo(store);
    QCOMPARE(undo.undo(rows[0].id).status, UndoStatus::restored);
    QCOMPARE(read_all(place.file), CONTENT);
    QCOMPARE(files_below(trash), QStringList{});
    QVERIFY(!QFileInfo::exists(copy));
}

void TestMoveJournal::kill_with_backups_data() {
    QTest::addColumn<bool>("across_devices");
    QTest::addColumn<QString>("step");
    QTest::newRow("same device, intent recorded") << false << "intent_recorded";
    QTest::newRow("same device, backed up") << false << "backed_up";
    QTest::newRow("same device, moved") << false << "moved";
    QTest::newRow("across devices, copied") << true << "copied";
    QTest::newRow("across devices, claimed") << true << "claimed";
}

// A kill with backups on: at the next start each backup is either recorded with its move or gone,
// and no hidden backup copy is left.
void TestMoveJournal::kill_with_backups() {
    QFETCH(bool, across_devices);
    QFETCH(QString, step);
    Place place(across_devices);
    if (across_devices && (!place.other->isValid() || !test::rename_crosses_volumes(place.watch, place.organized))) {
        QSKIP("no second file system at /dev/shm");
    }
    const QString backups = place.sandbox.make_dir(QStringLiteral("backups"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORDIVANE_TEST_EXIT_AT"), step);
    env.insert(QStringLiteral("ORDIVANE_TEST_BACKUP_FOLDER"), backups);
    process.setProcessEnvironment(env);
    process.start(helper_path, {place.db_path, place.watch, place.organized, place.file});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 3);

    Database store(place.db_path);
    AppConfig config({.watch_folder = place.watch,
                      .organized_folder = place.organized,
                      .duplicate_folder = place.watch + QStringLiteral("/Duplicates"),
                      .backup_before_move = true,
                      .backup_folder = backups});
    recover_interrupted_moves(store);

    QCOMPARE(store.get_open_moves().size(), 0);
    const QStringList left = files_below(backups);
    QCOMPARE(left.filter(QStringLiteral(".ordivane-")), QStringList{});
    const QList<OperationRow> rows = store.get_operation_history();
    QList<qint64> ids;
    for (const OperationRow& row : rows) {
        ids << row.id;
    }
    const QHash<qint64, QString> recorded = store.get_backup_paths(ids);
    QCOMPARE(left.size(), recorded.size()); // every backup on disk is a recorded one
    for (const QString& path : recorded) {
        QCOMPARE(read_all(path), CONTENT);
    }
    if (rows.isEmpty()) {
        QCOMPARE(read_all(place.file), CONTENT); // rolled back: the file stayed, its backup went
    } else {
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(read_all(place.filed()), CONTENT);
    }
}

// Recovery removes the hidden copies its journal names and nothing else: a user's file that only
// looks like one stays, even in a folder an interrupted move wrote to.
void TestMoveJournal::only_journaled_copies_are_removed() {
    Place place(false);
    Database store(place.db_path);
    const QString folder = place.organized + QStringLiteral("/Documents");
    const QString lookalike =
        place.sandbox.write_file(QStringLiteral("watch/Organized/Documents/.ordivane-move-0123456789ab"), "mine");
    const QString journaled =
        place.sandbox.write_file(QStringLiteral("watch/Organized/Documents/.ordivane-move-00000000cafe"), "half");
    MoveIntent intent;
    intent.kind = QStringLiteral("organize");
    intent.filename = QStringLiteral("ledger.txt");
    intent.source = place.file;
    intent.destination = place.filed();
    intent.category = QStringLiteral("Documents");
    intent.file_size = CONTENT.size();
    intent.owner_pid = dead_pid();
    intent.temporary = journaled;
    intent.claim = place.watch + QStringLiteral("/.ordivane-claim-00000000beef");
    QVERIFY(store.begin_move(intent) > 0);

    const RecoveryReport report = recover_interrupted_moves(store);

    QCOMPARE(report.rolled_back, 1);
    QCOMPARE(report.partial_copies_removed, 1);
    QVERIFY(!QFileInfo::exists(journaled));
    QCOMPARE(read_all(lookalike), QByteArray("mine"));
    QCOMPARE(read_all(place.file), CONTENT);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{".ordivane-move-0123456789ab"});

    // Recovering another cut-short move into its folder keeps it too.
    intent.temporary = folder + QStringLiteral("/.ordivane-move-0000000000aa");
    QVERIFY(store.begin_move(intent) > 0);
    recover_interrupted_moves(store);
    QCOMPARE(read_all(lookalike), QByteArray("mine"));
}

// A writer adds to the file after it was looked at and before it moves: the row holds the size
// and digest of what moved, and its undo takes it back.
void TestMoveJournal::row_records_what_was_moved() {
    for (const bool across_devices : {false, true}) {
        Place place(across_devices);
        if (across_devices &&
            (!place.other->isValid() || !test::rename_crosses_volumes(place.watch, place.organized))) {
            continue;
        }
        Database store(place.db_path);
        VovaDiverizuz organizer(place.config(), &store);
        organizer.set_step_observer([&](std::string_view step) {
            if (step == "intent_recorded") {
                QFile file(place.file);
                QVERIFY(file.open(QIODevice::Append));
                file.write("one more line\n");
            }
        });
        const FileOutcome result = organizer.organize_file(place.file);
        QVERIFY2(result.success, qPrintable(result.message));
        const QByteArray now = CONTENT + "one more line\n";
        QCOMPARE(read_all(place.filed()), now);
        const OperationRow row = store.get_operation_history().value(0);
        QCOMPARE(row.file_size, now.size());
        QCOMPARE(row.file_hash, std::optional<QString>(sha256_of(now)));
        UndoService undo(store);
        QCOMPARE(undo.undo(row.id).status, UndoStatus::restored);
        QCOMPARE(read_all(place.file), now);
    }
}

// Without a digest (duplicate checking off) an undo still knows the file it moved: another file
// of the same size and time in its place is refused.
void TestMoveJournal::undo_refuses_another_file_of_the_same_size() {
    Place place(false);
    Database store(place.db_path);
    AppConfig config({.watch_folder = place.watch,
                      .organized_folder = place.organized,
                      .duplicate_folder = place.watch + QStringLiteral("/Duplicates"),
                      .enable_duplicates = false});
    VovaDiverizuz organizer(config, &store);
    QVERIFY(organizer.organize_file(place.file).success);
    const OperationRow row = store.get_operation_history().value(0);
    QVERIFY(!row.file_hash);

    const QDateTime modified = QFileInfo(place.filed()).lastModified();
    QByteArray other = CONTENT;
    other[0] = 'L';
    const QString replacement = place.sandbox.write_file(QStringLiteral("other.txt"), other);
    {
        QFile file(replacement);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QVERIFY(QFile::remove(place.filed()));
    QVERIFY(QFile::rename(replacement, place.filed()));
    QCOMPARE(QFileInfo(place.filed()).size(), row.file_size);

    UndoService undo(store);
    const UndoResult result = undo.undo(row.id);
    QCOMPARE(result.status, UndoStatus::not_the_moved_file);
    QCOMPARE(read_all(place.filed()), other);
    QVERIFY(!QFileInfo::exists(place.file));
    QVERIFY(store.get_operation(row.id)->can_undo);
}

QTEST_GUILESS_MAIN(TestMoveJournal)
#include "tst_move_journal.moc"
