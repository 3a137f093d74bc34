// SPDX-License-Identifier: LicenseRef-Proprietary
// What the store promises about its file: it refuses to record blind, a damaged file is kept
// aside and never silently reused, and after close() the database file alone holds everything.
#include "app/core/database/database.h"
#include "app/core/platform/file_metadata.h"
#include "tests/support/locked_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/read_all.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

#include <optional>

using namespace ordivane;

namespace {

using ordivane::test::read_all;

#ifdef Q_OS_WIN
// Whether a handle holds the file open: Windows refuses to rename a file that SQLite holds (it
// opens without FILE_SHARE_DELETE).
bool holds_handle_on(const QString& path) {
    const std::filesystem::path from(path.toStdWString());
    const std::filesystem::path to((path + QStringLiteral(".renamed")).toStdWString());
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error) {
        return true;
    }
    std::filesystem::rename(to, from, error);
    return false;
}
#else
// Whether this process holds a descriptor on any file whose path starts with `prefix`.
bool holds_handle_on(const QString& prefix) {
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget().startsWith(prefix)) {
            return true;
        }
    }
    return false;
}
#endif

void add_rows(Database& db, int count) {
    for (int i = 0; i < count; ++i) {
        QVERIFY(db.log_operation(QStringLiteral("f%1.txt").arg(i), QStringLiteral("/w/f%1.txt").arg(i),
                                 QStringLiteral("/o/f%1.txt").arg(i), QStringLiteral("Documents"),
                                 QStringLiteral("organize"), i) > 0);
    }
}

#ifdef Q_OS_LINUX
// A file nobody may write while the guard lives; as root also marked immutable.
class LockedFile {
public:
    explicit LockedFile(const QString& path) : path_(path) {
        ::chmod(QFile::encodeName(path_).constData(), 0444);
        if (::geteuid() == 0) {
            immutable_ = set_immutable(true);
        }
        const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY);
        effective_ = fd < 0;
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~LockedFile() {
        if (immutable_) {
            set_immutable(false);
        }
        ::chmod(QFile::encodeName(path_).constData(), 0644);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    bool effective() const { return effective_; }

private:
    bool set_immutable(bool on) const {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    QString path_;
    bool immutable_ = false;
    bool effective_ = false;
};
#else
// A file nobody may write while the guard lives: read-only, which Windows enforces for every
// account (Wine too).
class LockedFile {
public:
    explicit LockedFile(const QString& path) : path_(path) {
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ReadUser);
        QFile probe(path_);
        effective_ = !probe.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    ~LockedFile() {
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                         QFileDevice::WriteUser);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    bool effective() const { return effective_; }

private:
    QString path_;
    bool effective_ = false;
};
#endif

// Overwrites a stretch of pages in the middle of the file, leaving its header intact.
void damage_pages(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    // With more than 8 blocks the damage starts at block 4 or later and its 3 blocks end inside
    // the file, so neither the header nor the file size changes.
    QVERIFY(size > 8 * 4096);
    // Integer division rounds the middle down to a block boundary: for 409600 bytes, 204800 / 4096
    // = 50, so writing starts at byte 204800.
    file.seek(size / 2 / 4096 * 4096);
    file.write(QByteArray(3 * 4096, '\xA5'));
}

} // namespace

class TestDatabaseDurability final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void close_folds_the_log_into_the_file();
    void size_counts_the_log();
    void writability_probe_data();
    void writability_probe();
    void damaged_file_is_set_aside_data();
    void damaged_file_is_set_aside();
    void damaged_file_is_refused_by_default();
    void full_check_only_after_an_unclean_end();
    void later_check_after_an_unclean_end_data();
    void later_check_after_an_unclean_end();
    void undoable_list_uses_its_index();
};

void TestDatabaseDurability::close_folds_the_log_into_the_file() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("store/file_organizer.db"));
    Database db(path);
    add_rows(db, 50);
    // The log must hold something first, or the checks after close() would prove nothing.
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);

    db.close();

    QVERIFY(!holds_handle_on(path));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")) || QFileInfo(path + QStringLiteral("-wal")).size() == 0);
    // A copy of the file alone, as a backup would take it, holds every row.
    const QString copy = sandbox.path(QStringLiteral("backup/file_organizer.db"));
    // QFile::copy does not create the target's folder.
    QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
    QVERIFY(QFile::copy(path, copy));
    // No log lies beside the copy, so all 50 rows can only come from the database file itself.
    SQLite::Database backup(copy.toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(backup.execAndGet("SELECT COUNT(*) FROM file_operations").getInt(), 50);
    // The store still works after close.
    add_rows(db, 1);
    QCOMPARE(db.get_operation_history(100).size(), 51);
}

void TestDatabaseDurability::size_counts_the_log() {
    test::TestSandbox sandbox;
    Database db(sandbox.path(QStringLiteral("store.db")));
    add_rows(db, 200);
    const qint64 log = QFileInfo(db.db_path() + QStringLiteral("-wal")).size();
    // With an empty log the sum below would equal the file size alone and hide a missing term.
    QVERIFY(log > 0);
    QCOMPARE(db.get_database_size(), QFileInfo(db.db_path()).size() + log);
}

void TestDatabaseDurability::writability_probe_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("writable") << "writable";
    QTest::newRow("read-only file") << "file";
    QTest::newRow("read-only folder, no log file") << "folder";
    QTest::newRow("write lock held elsewhere") << "locked";
}

void TestDatabaseDurability::writability_probe() {
    QFETCH(QString, situation);
    test::TestSandbox sandbox;
    const QString folder = sandbox.make_dir(QStringLiteral("store"));
    Database db(folder + QStringLiteral("/file_organizer.db"));
    add_rows(db, 3);
    db.close(); // the log file is gone: writing needs a new one
    // The guards are optional so that just the one for the current situation is built, and so that
    // each can be released before the test ends.
    std::optional<LockedFile> file_lock;
    std::optional<test::LockedFolder> folder_lock;
    std::optional<SQLite::Database> holder;
    if (situation == u"file") {
        file_lock.emplace(db.db_path());
        if (!file_lock->effective()) {
            QSKIP("this account can write any file");
        }
    } else if (situation == u"folder") {
        folder_lock.emplace(folder);
        if (!folder_lock->effective()) {
            QSKIP("this account can write into any folder");
        }
    } else if (situation == u"locked") {
        holder.emplace(db.db_path().toStdString(), SQLite::OPEN_READWRITE);
        // BEGIN IMMEDIATE takes the write lock at once, without changing a row, and holds it until
        // the connection goes.
        holder->exec("BEGIN IMMEDIATE");
    }
    test::LogCapture log;

    const QString problem = db.check_writable();

    // Release the obstacles before the store is used again below.
    holder.reset();
    folder_lock.reset();
    file_lock.reset();
    if (situation == u"writable") {
        QCOMPARE(problem, QString());
    } else {
        QVERIFY2(problem.startsWith(QStringLiteral("The database file %1 cannot be written: ").arg(db.db_path())),
                 qPrintable(problem));
        QVERIFY(log.messages_at(QStringLiteral("ERROR")).contains(problem));
    }
    // The probe leaves no row behind, whichever way it ended.
    QCOMPARE(db.get_operation_history().size(), 3);
}

void TestDatabaseDurability::damaged_file_is_set_aside_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("garbage pages") << "pages";
    QTest::newRow("no database at all") << "garbage";
}

void TestDatabaseDurability::damaged_file_is_set_aside() {
    QFETCH(QString, damage);
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("store/file_organizer.db"));
    if (damage == u"pages") {
        Database db(path);
        add_rows(db, 3000);
        db.close();
        damage_pages(path);
    } else {
        sandbox.write_file(QStringLiteral("store/file_organizer.db"), QByteArray("this is no database ").repeated(300));
    }
    const QByteArray damaged_bytes = read_all(path);
    test::LogCapture log;

    Database db(path, SystemClock::instance(), Database::OnDamage::set_aside);

    QVERIFY(db.replacement().has_value());
    const StoreReplacement replaced = *db.replacement();
    QCOMPARE(replaced.fresh_file, path);
    QVERIFY2(QFileInfo(replaced.damaged_file).fileName().startsWith(QStringLiteral("file_organizer.db.damaged-")),
             qPrintable(replaced.damaged_file));
    QCOMPARE(QFileInfo(replaced.damaged_file).path(), QFileInfo(path).path());
    QCOMPARE(read_all(replaced.damaged_file), damaged_bytes); // kept untouched
    QVERIFY(!replaced.reason.isEmpty());
    const QStringList errors = log.messages_at(QStringLiteral("ERROR"));
    QVERIFY2(!errors.filter(replaced.damaged_file).isEmpty(), qPrintable(errors.join(u'\n')));
    // The fresh store is empty and records.
    QCOMPARE(db.get_operation_history().size(), 0);
    add_rows(db, 1);
    QCOMPARE(db.get_operation_history().size(), 1);
    QCOMPARE(db.check_writable(), QString());
}

void TestDatabaseDurability::damaged_file_is_refused_by_default() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("store.db"));
    {
        // The inner scope ends the first store completely before its file is damaged.
        Database db(path);
        add_rows(db, 3000);
        db.close();
    }
    damage_pages(path);
    const QByteArray damaged_bytes = read_all(path);
    try {
        Database db(path);
        QFAIL("a damaged file was accepted");
    } catch (const StoreOpenError& error) {
        QCOMPARE(error.path(), path);
        QVERIFY2(QString::fromUtf8(error.what()).contains(path), error.what());
    }
    // Refusing must not alter the file: its bytes are the same as before the attempt.
    QCOMPARE(read_all(path), damaged_bytes);
}

void TestDatabaseDurability::full_check_only_after_an_unclean_end() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("store.db"));
    {
        Database db(path);
        add_rows(db, 3000);
    } // a clean close
    platform::FileMetadata closed;
    QVERIFY(!platform::read_metadata(path, closed));
    // Damage that leaves the file looking as it was closed (what no process of ours does).
    damage_pages(path);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(!platform::apply_metadata(closed, file));
    }
    // Unchanged since a clean close: opened without reading it all.
    {
        Database db(path);
        QCOMPARE(db.get_operation_history(5).size(), 5);
    }
    // The same file after an end that left no word of a clean close: checked, and refused.
    QVERIFY(QFile::remove(path + QStringLiteral("-clean")));
    QVERIFY_THROWS_EXCEPTION(StoreOpenError, Database{path});
    // Written to after its clean close: checked again.
    const QString other = sandbox.path(QStringLiteral("other.db"));
    {
        Database db(other);
        add_rows(db, 3000);
    }
    damage_pages(other);
    QVERIFY_THROWS_EXCEPTION(StoreOpenError, Database{other});
}

// The window opens a store that was not closed cleanly without reading it all, and checks it
// afterwards off its own thread: a sound file is then known sound, a damaged one is set aside as at
// construction, and until the check has said so no close claims the file is sound.
void TestDatabaseDurability::later_check_after_an_unclean_end_data() {
    QTest::addColumn<QString>("state"); // "sound", "pages" (damaged pages) or "garbage" (no database)
    QTest::newRow("sound") << "sound";
    QTest::newRow("damaged pages") << "pages";
    QTest::newRow("no database at all") << "garbage";
}

void TestDatabaseDurability::later_check_after_an_unclean_end() {
    QFETCH(QString, state);
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("store/file_organizer.db"));
    const QString marker = path + QStringLiteral("-clean");
    if (state == u"garbage") {
        sandbox.write_file(QStringLiteral("store/file_organizer.db"), QByteArray("this is no database ").repeated(300));
    } else {
        {
            Database db(path);
            add_rows(db, 3000);
        }
        if (state == u"pages") {
            damage_pages(path);
        }
        QVERIFY(QFile::remove(marker)); // the end was not clean
    }
    const QByteArray bytes_before = read_all(path);
    test::LogCapture log;
    const auto later = [&] {
        return std::make_unique<Database>(path, SystemClock::instance(), Database::OnDamage::set_aside_later);
    };

    if (state == u"garbage") {
        // Not even a database: set aside at once, nothing left to check.
        const std::unique_ptr<Database> db = later();
        QVERIFY(db->replacement().has_value());
        QCOMPARE(read_all(db->replacement()->damaged_file), bytes_before);
        QVERIFY(!db->check_pending());
        QCOMPARE(db->find_damage(), QString());
        return;
    }
    // Opened without the full check; a close before the check leaves no word of a clean close.
    {
        const std::unique_ptr<Database> db = later();
        QVERIFY(db->check_pending());
        QVERIFY(!db->replacement().has_value());
        QCOMPARE(read_all(path), bytes_before);
    }
    QVERIFY(!QFileInfo::exists(marker));
    const std::unique_ptr<Database> db = later();
    QVERIFY(db->check_pending());
    const QByteArray checked_bytes = read_all(path);
    const QString damage = db->find_damage();
    if (state == u"sound") {
        QCOMPARE(damage, QString());
        QVERIFY(!db->check_pending());
        QCOMPARE(db->get_operation_history(5000).size(), 3000);
        db->close();
        QVERIFY(QFileInfo::exists(marker)); // known sound now: the next start skips the check
        QVERIFY(!later()->check_pending());
        return;
    }
    QVERIFY(!damage.isEmpty());
    QVERIFY(db->check_pending());
    db->set_aside_damaged(damage);
    QVERIFY(db->replacement().has_value());
    const StoreReplacement replaced = *db->replacement();
    QCOMPARE(replaced.fresh_file, path);
    QCOMPARE(replaced.reason, damage);
    QVERIFY2(QFileInfo(replaced.damaged_file).fileName().startsWith(QStringLiteral("file_organizer.db.damaged-")),
             qPrintable(replaced.damaged_file));
    QCOMPARE(read_all(replaced.damaged_file), checked_bytes); // kept untouched
    QVERIFY(!log.messages_at(QStringLiteral("ERROR")).filter(replaced.damaged_file).isEmpty());
    QVERIFY(!db->check_pending());
    // The fresh store is empty and records.
    QCOMPARE(db->get_operation_history().size(), 0);
    add_rows(*db, 1);
    QCOMPARE(db->get_operation_history().size(), 1);
    QCOMPARE(db->check_writable(), QString());
}

void TestDatabaseDurability::undoable_list_uses_its_index() {
    test::TestSandbox sandbox;
    Database db(sandbox.path(QStringLiteral("store.db")));
    SQLite::Database raw(db.db_path().toStdString(), SQLite::OPEN_READONLY);
    // The plan is asked for the text written here, not for a call on db, so the two have to be
    // kept in step by hand.
    SQLite::Statement plan(raw, "EXPLAIN QUERY PLAN SELECT id FROM file_operations WHERE can_undo = 1 AND success = 1 "
                                "ORDER BY timestamp DESC LIMIT 50");
    QString details;
    while (plan.executeStep()) {
        // Column 3 of EXPLAIN QUERY PLAN is the readable detail; the bar separates the steps in a
        // failure message.
        details += QString::fromStdString(plan.getColumn(3).getString()) + u'|';
    }
    QVERIFY2(details.contains(QStringLiteral("idx_operations_undoable")), qPrintable(details));
    // SQLite names a temporary B-tree when it has to sort. Its absence shows that the index also
    // delivers the rows in timestamp order.
    QVERIFY2(!details.contains(QStringLiteral("TEMP B-TREE")), qPrintable(details));
}

QTEST_GUILESS_MAIN(TestDatabaseDurability)
#include "tst_database_durability.moc"
