// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/safe_move.h"
#include "tests/support/locked_folder.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

using namespace ordivane;

namespace {

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// Every entry of the folder, hidden ones included, sorted.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

struct stat stat_of(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

dev_t device_of(const QString& path) {
    return stat_of(path).st_dev;
}

// A source folder on the test's own volume and a target folder either beside it or on a
// different file system (/dev/shm is a tmpfs here, the temporary folder is not).
class Places {
public:
    explicit Places(bool cross_device) : other_(QStringLiteral("/dev/shm/ordivane-move-XXXXXX")) {
        source_ = sandbox_.make_dir(QStringLiteral("source"));
        target_ = cross_device ? other_.path() : sandbox_.make_dir(QStringLiteral("target"));
        valid_ = !target_.isEmpty() && (device_of(source_) != device_of(target_)) == cross_device;
    }
    bool valid() const { return valid_; }
    QString source(const QString& name) const { return source_ + QLatin1Char('/') + name; }
    QString target(const QString& name) const { return target_ + QLatin1Char('/') + name; }
    const QString& source_folder() const { return source_; }
    const QString& target_folder() const { return target_; }

private:
    test::TestSandbox sandbox_;
    QTemporaryDir other_;
    QString source_;
    QString target_;
    bool valid_ = false;
};

} // namespace

class TestSafeMove final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unique_path_numbers_taken_names_data();
    void unique_path_numbers_taken_names();
    void move_keeps_content_and_attributes_data();
    void move_keeps_content_and_attributes();
    void name_taken_after_probe_gets_next_name_data();
    void name_taken_after_probe_gets_next_name();
    void exact_move_never_replaces_data();
    void exact_move_never_replaces();
    void failed_move_leaves_source_and_no_copy_data();
    void failed_move_leaves_source_and_no_copy();
};

void TestSafeMove::unique_path_numbers_taken_names_data() {
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList{} << "report.pdf"
                          << "report.pdf";
    QTest::newRow("first number") << QStringList{"report.pdf"} << "report.pdf"
                                  << "report_1.pdf";
    QTest::newRow("next number") << QStringList{"report.pdf", "report_1.pdf"} << "report.pdf"
                                 << "report_2.pdf";
    QTest::newRow("gap is used") << QStringList{"a.txt", "a_2.txt"} << "a.txt"
                                 << "a_1.txt";
    QTest::newRow("last suffix only") << QStringList{"archive.tar.gz"} << "archive.tar.gz"
                                      << "archive.tar_1.gz";
    QTest::newRow("no suffix") << QStringList{"README"} << "README"
                               << "README_1";
    QTest::newRow("leading dot") << QStringList{".env"} << ".env"
                                 << ".env_1";
    QTest::newRow("trailing dot") << QStringList{"notes."} << "notes."
                                  << "notes._1";
    QTest::newRow("folder takes the name") << QStringList{"photos/"} << "photos"
                                           << "photos_1";
    QTest::newRow("dangling link takes the name") << QStringList{"link@"} << "link"
                                                  << "link_1";
}

void TestSafeMove::unique_path_numbers_taken_names() {
    QFETCH(QStringList, taken);
    QFETCH(QString, wanted);
    QFETCH(QString, expected);
    test::TestSandbox sandbox;
    const QString folder = sandbox.make_dir(QStringLiteral("dest"));
    for (const QString& name : taken) {
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(folder).mkdir(name.chopped(1)));
        } else if (name.endsWith(QLatin1Char('@'))) {
            QVERIFY(QFile::link(folder + QStringLiteral("/nowhere"), folder + QLatin1Char('/') + name.chopped(1)));
        } else {
            write(folder + QLatin1Char('/') + name, "x");
        }
    }
    QCOMPARE(unique_path(folder, wanted), folder + QLatin1Char('/') + expected);
}

void TestSafeMove::move_keeps_content_and_attributes_data() {
    QTest::addColumn<bool>("cross_device");
    QTest::addColumn<bool>("collision");
    QTest::newRow("same volume") << false << false;
    QTest::newRow("same volume, name taken") << false << true;
    QTest::newRow("across volumes") << true << false;
    QTest::newRow("across volumes, name taken") << true << true;
}

void TestSafeMove::move_keeps_content_and_attributes() {
    QFETCH(bool, cross_device);
    QFETCH(bool, collision);
    Places places(cross_device);
    if (!places.valid()) {
        QSKIP("no second file system at /dev/shm");
    }
    const QByteArray content = QByteArray("payload ").repeated(200000);
    const QString source = places.source(QStringLiteral("a.txt"));
    write(source, content);
    QVERIFY(::chmod(QFile::encodeName(source).constData(), 0640) == 0);
    const struct timespec times[2] = {{1600000000, 123456789}, {1500000000, 987654321}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0) == 0);
    if (collision) {
        write(places.target(QStringLiteral("a.txt")), "first");
        write(places.target(QStringLiteral("a_1.txt")), "second");
    }

    const QString moved = move_file_unique(source, places.target_folder(), QStringLiteral("a.txt"));

    const QString expected_name = collision ? QStringLiteral("a_2.txt") : QStringLiteral("a.txt");
    QCOMPARE(moved, places.target(expected_name));
    QVERIFY(!QFile::exists(source));
    // Times first: reading the file would move its access time on.
    const struct stat st = stat_of(moved);
    QCOMPARE(st.st_mode & 07777, 0640u);
    QCOMPARE(st.st_atim.tv_sec, times[0].tv_sec);
    QCOMPARE(st.st_atim.tv_nsec, times[0].tv_nsec);
    QCOMPARE(st.st_mtim.tv_sec, times[1].tv_sec);
    QCOMPARE(st.st_mtim.tv_nsec, times[1].tv_nsec);
    QCOMPARE(read_all(moved), content);
    const QStringList expected_entries = collision ? QStringList{"a.txt", "a_1.txt", "a_2.txt"} : QStringList{"a.txt"};
    QCOMPARE(entries(places.target_folder()), expected_entries);
    if (collision) {
        QCOMPARE(read_all(places.target(QStringLiteral("a.txt"))), QByteArray("first"));
        QCOMPARE(read_all(places.target(QStringLiteral("a_1.txt"))), QByteArray("second"));
    }
}

void TestSafeMove::name_taken_after_probe_gets_next_name_data() {
    QTest::addColumn<bool>("cross_device");
    QTest::addColumn<int>("intruders");
    QTest::newRow("same volume, one intruder") << false << 1;
    QTest::newRow("same volume, three intruders") << false << 3;
    QTest::newRow("across volumes, one intruder") << true << 1;
    QTest::newRow("across volumes, two intruders") << true << 2;
}

void TestSafeMove::name_taken_after_probe_gets_next_name() {
    QFETCH(bool, cross_device);
    QFETCH(int, intruders);
    Places places(cross_device);
    if (!places.valid()) {
        QSKIP("no second file system at /dev/shm");
    }
    const QString source = places.source(QStringLiteral("report.pdf"));
    write(source, "mine");
    QStringList taken;
    MoveObserver observer;
    // Another program grabs each probed name until it has taken `intruders` of them.
    observer.after_probe = [&](const QString& candidate) {
        if (taken.size() < intruders && !QFile::exists(candidate)) {
            write(candidate, "theirs " + QByteArray::number(taken.size()));
            taken << candidate;
        }
    };

    const QString moved = move_file_unique(source, places.target_folder(), QStringLiteral("report.pdf"), observer);

    const QString expected = places.target(QStringLiteral("report_%1.pdf").arg(intruders));
    QCOMPARE(moved, expected);
    QCOMPARE(read_all(moved), QByteArray("mine"));
    QVERIFY(!QFile::exists(source));
    QCOMPARE(taken.size(), intruders);
    for (int i = 0; i < taken.size(); ++i) {
        QCOMPARE(read_all(taken[i]), "theirs " + QByteArray::number(i));
    }
    QCOMPARE(entries(places.target_folder()).size(), intruders + 1);
}

void TestSafeMove::exact_move_never_replaces_data() {
    QTest::addColumn<bool>("cross_device");
    QTest::addColumn<QString>("occupant"); // "" none, "file", "folder", "taken during copy"
    QTest::newRow("same volume, free") << false << "";
    QTest::newRow("same volume, file there") << false << "file";
    QTest::newRow("same volume, folder there") << false << "folder";
    QTest::newRow("across volumes, free") << true << "";
    QTest::newRow("across volumes, file there") << true << "file";
    QTest::newRow("across volumes, taken during copy") << true << "taken during copy";
}

void TestSafeMove::exact_move_never_replaces() {
    QFETCH(bool, cross_device);
    QFETCH(QString, occupant);
    Places places(cross_device);
    if (!places.valid()) {
        QSKIP("no second file system at /dev/shm");
    }
    const QString source = places.source(QStringLiteral("back.txt"));
    const QString target = places.target(QStringLiteral("back.txt"));
    write(source, "restored");
    if (occupant == QLatin1String("file")) {
        write(target, "occupant");
    } else if (occupant == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(target));
    }
    MoveObserver observer;
    observer.after_copy = [&](const QString&) {
        if (occupant == QLatin1String("taken during copy")) {
            write(target, "occupant");
        }
    };

    if (occupant.isEmpty()) {
        move_file_exact(source, target, observer);
        QCOMPARE(read_all(target), QByteArray("restored"));
        QVERIFY(!QFile::exists(source));
        QCOMPARE(entries(places.target_folder()), QStringList{"back.txt"});
        return;
    }
    try {
        move_file_exact(source, target, observer);
        QFAIL("the move replaced what was at the target");
    } catch (const MoveError& error) {
        QVERIFY(error.target_exists());
        QVERIFY2(QString::fromStdString(error.what()).contains(target), error.what());
    }
    QCOMPARE(read_all(source), QByteArray("restored"));
    if (occupant == QLatin1String("folder")) {
        QVERIFY(QFileInfo(target).isDir());
    } else {
        QCOMPARE(read_all(target), QByteArray("occupant"));
    }
    QCOMPARE(entries(places.target_folder()), QStringList{"back.txt"});
}

void TestSafeMove::failed_move_leaves_source_and_no_copy_data() {
    QTest::addColumn<bool>("cross_device");
    QTest::addColumn<QString>("failure");
    QTest::newRow("same volume, source missing") << false << "source missing";
    QTest::newRow("same volume, target folder missing") << false << "target folder missing";
    QTest::newRow("same volume, target folder locked") << false << "target folder locked";
    QTest::newRow("across volumes, target folder locked") << true << "target folder locked";
    QTest::newRow("across volumes, source cannot be removed") << true << "source folder locked";
    QTest::newRow("across volumes, failure after the copy") << true << "after copy";
}

void TestSafeMove::failed_move_leaves_source_and_no_copy() {
    QFETCH(bool, cross_device);
    QFETCH(QString, failure);
    Places places(cross_device);
    if (!places.valid()) {
        QSKIP("no second file system at /dev/shm");
    }
    const QString source = places.source(QStringLiteral("keep.bin"));
    const QByteArray content = QByteArray(3 << 20, 'k');
    if (failure != QLatin1String("source missing")) {
        write(source, content);
    }
    QString folder = places.target_folder();
    if (failure == QLatin1String("target folder missing")) {
        folder += QStringLiteral("/absent");
    }
    std::unique_ptr<test::LockedFolder> lock;
    if (failure == QLatin1String("target folder locked")) {
        lock = std::make_unique<test::LockedFolder>(folder);
    } else if (failure == QLatin1String("source folder locked")) {
        lock = std::make_unique<test::LockedFolder>(places.source_folder());
    }
    if (lock && !lock->effective()) {
        QSKIP("this account can write into any folder");
    }
    MoveObserver observer;
    observer.after_copy = [&](const QString& temporary) {
        QCOMPARE(read_all(temporary), content);
        if (failure == QLatin1String("after copy")) {
            throw std::runtime_error("interrupted");
        }
    };

    bool failed = false;
    try {
        move_file_unique(source, folder, QStringLiteral("keep.bin"), observer);
    } catch (const MoveError& error) {
        failed = true;
        QVERIFY(!error.target_exists());
        QVERIFY(error.code());
    } catch (const std::runtime_error& error) {
        failed = QByteArray(error.what()) == "interrupted";
    }
    lock.reset();
    QVERIFY(failed);
    if (failure == QLatin1String("source missing")) {
        QVERIFY(!QFile::exists(source));
    } else {
        QCOMPARE(read_all(source), content);
        QCOMPARE(entries(places.source_folder()), QStringList{"keep.bin"});
    }
    QCOMPARE(entries(places.target_folder()), QStringList{});
}

QTEST_GUILESS_MAIN(TestSafeMove)
#include "tst_safe_move.moc"
