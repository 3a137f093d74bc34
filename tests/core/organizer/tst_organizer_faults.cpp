// SPDX-License-Identifier: LicenseRef-Proprietary
// Real faults during a run: a read-only output folder, a full disk, a store that stops
// recording. A file whose move did not happen is never called a repeat of itself, and a move
// that cannot be recorded is not made.
#include "app/core/database/database.h"
#include "app/core/organizer/organizer.h"
#include "tests/support/files_below.h"
#include "tests/support/locked_folder.h"
#include "tests/support/read_all.h"
#include "tests/support/test_sandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <SQLiteCpp/Database.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <memory>
#include <optional>

using namespace ordivane;

namespace {

using ordivane::test::read_all;

using ordivane::test::files_below;

AppConfig config_for(const QString& watch, const QString& organized) {
    return AppConfig({.watch_folder = watch,
                      .organized_folder = organized,
                      .duplicate_folder = watch + QStringLiteral("/Duplicates")});
}

// A small tmpfs mounted for the test's life; needs the right to mount.
class SmallDisk {
public:
    SmallDisk(const QString& folder, const QString& size) : folder_(folder) {
        QDir().mkpath(folder_);
        mounted_ = QProcess::execute(QStringLiteral("mount"),
                                     {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder_}) == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), folder_});
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    QString folder_;
    bool mounted_ = false;
};

} // namespace

class TestOrganizerFaults final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failed_move_is_no_repeat_next_time_data();
    void failed_move_is_no_repeat_next_time();
    void store_that_stops_recording_halts_the_run();
    void empty_content_is_never_a_repeat();
};

void TestOrganizerFaults::failed_move_is_no_repeat_next_time_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("read-only output folder") << "read-only";
    QTest::newRow("full disk") << "full";
}

void TestOrganizerFaults::failed_move_is_no_repeat_next_time() {
    QFETCH(QString, fault);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const QByteArray content = QByteArray("scan line\n").repeated(30000); // 300 kB
    const QString path = sandbox.write_file(QStringLiteral("watch/scan.txt"), content);
    Database store(sandbox.path(QStringLiteral("store/file_organizer.db")));

    std::unique_ptr<test::LockedFolder> lock;
    std::unique_ptr<SmallDisk> disk;
    QString organized = watch + QStringLiteral("/Organized");
    if (fault == u"read-only") {
        lock = std::make_unique<test::LockedFolder>(sandbox.make_dir(QStringLiteral("watch/Organized/Documents")));
        if (!lock->effective()) {
            QSKIP("this account can write into any folder");
        }
    } else {
        organized = sandbox.path(QStringLiteral("small"));
        disk = std::make_unique<SmallDisk>(organized, QStringLiteral("64k"));
        if (!disk->mounted()) {
            QSKIP("cannot mount a small tmpfs here");
        }
    }
    {
        VovaDiverizuz organizer(config_for(watch, organized), &store);
        const FileOutcome result = organizer.organize_file(path);
        QVERIFY2(!result.success && result.message.startsWith(QLatin1String("Error: ")), qPrintable(result.message));
        QVERIFY(!organizer.halted());
    }
    QCOMPARE(read_all(path), content);
    if (disk) {
        QCOMPARE(files_below(organized), QStringList{}); // no partial copy left on the full disk
    }
    lock.reset();
    disk.reset();

    // The next run, with the fault gone: the file is filed, not sent to Duplicates.
    VovaDiverizuz organizer(config_for(watch, watch + QStringLiteral("/Organized")), &store);
    const FileOutcome again = organizer.organize_file(path);
    QCOMPARE(again.message, QStringLiteral("Moved to Documents"));
    QCOMPARE(read_all(watch + QStringLiteral("/Organized/Documents/scan.txt")), content);
    QVERIFY(!QFileInfo::exists(watch + QStringLiteral("/Duplicates")));
}

void TestOrganizerFaults::store_that_stops_recording_halts_the_run() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const QString first = sandbox.write_file(QStringLiteral("watch/first.txt"), "first");
    const QString second = sandbox.write_file(QStringLiteral("watch/second.txt"), "second");
    Database store(sandbox.path(QStringLiteral("store/file_organizer.db")));
    VovaDiverizuz organizer(config_for(watch, watch + QStringLiteral("/Organized")), &store);

    // Another connection holds the write lock past the store's wait: nothing can be recorded.
    {
        SQLite::Database holder(store.db_path().toStdString(), SQLite::OPEN_READWRITE);
        holder.exec("BEGIN IMMEDIATE");
        const FileOutcome result = organizer.organize_file(first);
        QVERIFY(!result.success);
        QVERIFY(organizer.halted());
        QVERIFY2(result.message.contains(store.db_path()), qPrintable(result.message));
        // Every later file is left alone at once.
        const FileOutcome later = organizer.organize_file(second);
        QVERIFY(!later.success && organizer.halted());
        holder.exec("ROLLBACK");
    }
    QVERIFY(organizer.halted());
    QVERIFY(organizer.halt_message().contains(store.db_path()));
    QCOMPARE(read_all(first), QByteArray("first"));
    QCOMPARE(read_all(second), QByteArray("second"));
    QCOMPARE(files_below(watch), (QStringList{"first.txt", "second.txt"}));
    QCOMPARE(store.get_operation_history().size(), 0);
    QVERIFY(store.get_open_moves().isEmpty());
}

void TestOrganizerFaults::empty_content_is_never_a_repeat() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    Database store(sandbox.path(QStringLiteral("store/file_organizer.db")));
    // A registry from an older version holds the empty content, filed once.
    const QString filed = sandbox.write_file(QStringLiteral("watch/Organized/Documents/old.txt"), QByteArray());
    {
        SQLite::Database raw(store.db_path().toStdString(), SQLite::OPEN_READWRITE);
        raw.exec("INSERT INTO duplicate_hashes (file_hash, original_path, file_size, first_seen, last_seen) VALUES ('" +
                 EMPTY_CONTENT_HASH.toStdString() + "', '/w/old.txt', 0, 't', 't')");
    }
    store.log_operation(QStringLiteral("old.txt"), QStringLiteral("/w/old.txt"), filed, QStringLiteral("Documents"),
                        QStringLiteral("organize"), 0, EMPTY_CONTENT_HASH);
    VovaDiverizuz organizer(config_for(watch, watch + QStringLiteral("/Organized")), &store);

    const QString empty = sandbox.write_file(QStringLiteral("watch/report.pdf"), QByteArray());
    const FileOutcome result = organizer.organize_file(empty);

    // An empty file may still be filled (a browser's placeholder): it stays where it is, and above
    // all it is not sent to Duplicates as a repeat of the old empty file.
    QVERIFY(!result.success);
    QVERIFY(QFileInfo::exists(empty));
    QVERIFY(!QFileInfo::exists(watch + QStringLiteral("/Duplicates")));
    // Never registered: the old entry is as it was and a new one is refused.
    SQLite::Database raw(store.db_path().toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(raw.execAndGet("SELECT original_path FROM duplicate_hashes").getString(), std::string("/w/old.txt"));
    QVERIFY(!store.add_duplicate_hash(EMPTY_CONTENT_HASH, empty, 0));
    QCOMPARE(raw.execAndGet("SELECT COUNT(*) FROM duplicate_hashes").getInt(), 1);
}

QTEST_GUILESS_MAIN(TestOrganizerFaults)
#include "tst_organizer_faults.moc"
