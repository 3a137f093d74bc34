// SPDX-License-Identifier: LicenseRef-Proprietary
// Moves cut short by a real kill, and what the next start makes of them: the file is where the
// disk says, the history says the same, no partial copy is left and nothing is called a repeat
// of itself.
#include "app/core/database/database.h"
#include "app/core/organizer/move_recovery.h"
#include "app/core/organizer/organizer.h"
#include "app/core/organizer/undo_service.h"
#include "tests/support/log_capture.h"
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

#include <sys/stat.h>

#include <memory>
#include <optional>

using namespace ordivane;

namespace {

const QByteArray CONTENT = QByteArray("ledger line\n").repeated(20000);

QString sha256_of(const QByteArray& content) {
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

using ordivane::test::read_all;

QStringList files_below(const QString& folder) {
    QStringList found;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found << root.relativeFilePath(it.next());
    }
    found.sort();
    return found;
}

bool same_device(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev;
}

// The id of a process that has ended and been reaped: an owner that is surely gone.
qint64 dead_pid() {
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 999999;
}

// A watch folder, an output folder (here or on a second file system) and a store file.
struct Place {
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
}

void TestMoveJournal::kill_at_a_step() {
    QFETCH(bool, across_devices);
    QFETCH(QString, step);
    QFETCH(bool, moved);
    Place place(across_devices);
    if (across_devices && (!place.other->isValid() || same_device(place.watch, place.organized))) {
        QSKIP("no second file system at /dev/shm");
    }
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/organize_helper");
    QVERIFY2(QFileInfo(helper).isExecutable(), qPrintable(helper));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORDIVANE_TEST_EXIT_AT"), step);
    process.setProcessEnvironment(env);
    process.start(helper, {place.db_path, place.watch, place.organized, place.file});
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
            QVERIFY2(is_partial_copy_name(QFileInfo(left.first()).fileName()), qPrintable(left.first()));
        }
    }

    // The next start.
    Database store(place.db_path);
    test::LogCapture log;
    recover_interrupted_moves(store, {place.config().organized_folder, place.config().duplicate_folder});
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
}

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
    // Another running process (our parent stands in for one) is in the middle of a move into this
    // folder: its intent and its partial copy are not touched.
    MoveIntent intent;
    intent.kind = QStringLiteral("organize");
    intent.filename = QStringLiteral("ledger.txt");
    intent.source = place.file;
    intent.destination = place.filed();
    intent.category = QStringLiteral("Documents");
    intent.owner_pid = ::getppid();
    QVERIFY(store.begin_move(intent) > 0);
    const QString partial =
        place.sandbox.write_file(QStringLiteral("watch/Organized/Documents/.ordivane-move-0123456789ab"), "half");
    const QString lookalike =
        place.sandbox.write_file(QStringLiteral("watch/Organized/Documents/.ordivane-move-notes"), "mine");

    const RecoveryReport report = recover_interrupted_moves(store, {place.organized});

    QCOMPARE(report.completed + report.rolled_back + report.partial_copies_removed, 0);
    QCOMPARE(store.get_open_moves().size(), 1);
    QVERIFY(QFileInfo::exists(partial));
    QVERIFY(QFileInfo::exists(lookalike));
}

QTEST_GUILESS_MAIN(TestMoveJournal)
#include "tst_move_journal.moc"
