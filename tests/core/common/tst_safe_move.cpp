// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/safe_move.h"
#include "app/core/platform/file_metadata.h"
#include "app/core/platform/native_path.h"
#include "app/core/platform/no_replace_move.h"
#include "tests/support/locked_folder.h"
#include "tests/support/other_volume.h"
#include "tests/support/read_all.h"
#include "tests/support/symlink.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace ordivane;

namespace {

using ordivane::test::read_all;

// Replaces what the file held. The check inside returns from this helper only: the failure is
// recorded, but the calling test goes on to its next line.
void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// Every entry of the folder, hidden ones included, sorted.
QStringList entries(const QString& folder) {
    // The System flag matters for dangling links, which would otherwise be left out of the list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

#ifndef _WIN32
// lstat describes a link itself, not what it points to. If the call fails the result stays all
// zero.
struct stat stat_of(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}
#endif

// A source folder on the test's own volume and a target folder either beside it or on a
// different file system (/dev/shm is a tmpfs here, the temporary folder is not; under Wine the
// same folder is reached as a path on the current drive).
class Places {
public:
    // The folder in /dev/shm is made for both kinds of move and removed with the object; if it
    // cannot be made its path is empty.
    explicit Places(bool cross_device) : other_(QStringLiteral("/dev/shm/ordivane-move-XXXXXX")) {
        source_ = sandbox_.make_dir(QStringLiteral("source"));
        target_ = cross_device ? other_.path() : sandbox_.make_dir(QStringLiteral("target"));
        // Asks whether a rename really crosses volumes instead of trusting the paths, and accepts
        // only the kind that was wanted. An empty target ends the check before the rename is
        // tried.
        valid_ = !target_.isEmpty() && test::rename_crosses_volumes(source_, target_) == cross_device;
    }
    // To be asked before the first use: if it is false the test must skip, or it would exercise
    // the wrong kind of move.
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

// Most tests run once with a plain rename and once across volumes, where a move is a copy followed
// by the removal of the source. The MoveObserver's callbacks run in the middle of a move, which
// lets a test act as another program at a known point. Afterwards the folders are listed whole, so
// a leftover temporary file fails the test.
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
    void long_name_is_shortened_for_its_number_data();
    void long_name_is_shortened_for_its_number();
    void numbers_continue_after_the_last_one_handed_out();
    void source_changed_during_cross_device_move_stays_data();
    void source_changed_during_cross_device_move_stays();
    void writer_at_each_step_of_a_cross_device_move_data();
    void writer_at_each_step_of_a_cross_device_move();
    void source_already_taken_fails_the_move_data();
    void source_already_taken_fails_the_move();
    void sparse_file_keeps_its_holes();
    void cross_device_move_keeps_extended_attributes();
    void read_only_file_moves_once_data();
    void read_only_file_moves_once();
};

// In `taken` a trailing "/" asks for a folder and a trailing "@" for a dangling link; other names
// become files.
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
    // The lowest free number is used, not the highest plus one: a_2.txt is taken and a_1.txt is
    // not.
    QTest::newRow("gap is used") << QStringList{"a.txt", "a_2.txt"} << "a.txt"
                                 << "a_1.txt";
    // The number goes before the last suffix only, so ".tar" counts as part of the stem.
    QTest::newRow("last suffix only") << QStringList{"archive.tar.gz"} << "archive.tar.gz"
                                      << "archive.tar_1.gz";
    QTest::newRow("no suffix") << QStringList{"README"} << "README"
                               << "README_1";
    // A leading dot starts no suffix; otherwise the result would be "_1.env".
    QTest::newRow("leading dot") << QStringList{".env"} << ".env"
                                 << ".env_1";
    // Nothing follows the dot, so there is no suffix to keep behind the number.
    QTest::newRow("trailing dot") << QStringList{"notes."} << "notes."
                                  << "notes._1";
    QTest::newRow("folder takes the name") << QStringList{"photos/"} << "photos"
                                           << "photos_1";
    // An existence test that follows links would call this name free, although a link already
    // occupies it.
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
            // chopped(1) takes the mark off, so "photos/" makes a folder called "photos".
            QVERIFY(QDir(folder).mkdir(name.chopped(1)));
        } else if (name.endsWith(QLatin1Char('@'))) {
            // The link's target is not created, which leaves the link dangling.
            MAKE_SYMLINK_OR_SKIP(folder + QStringLiteral("/nowhere"), folder + QLatin1Char('/') + name.chopped(1));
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
#ifdef Q_OS_WIN
    QSKIP("mode bits and nanosecond times are checked through POSIX calls; Windows keeps only the read-only attribute "
          "and 100 ns times");
#else
    QFETCH(bool, cross_device);
    QFETCH(bool, collision);
    // Fresh folders for each row, so the numbers start at 1 again every time.
    Places places(cross_device);
    if (!places.valid()) {
        QSKIP("no second file system at /dev/shm");
    }
    // 8 bytes times 200000, that is 1,600,000 bytes.
    const QByteArray content = QByteArray("payload ").repeated(200000);
    const QString source = places.source(QStringLiteral("a.txt"));
    write(source, content);
    // An unusual mode on purpose: a file created with common defaults would not have it, so a copy
    // that forgets the mode is noticed.
    QVERIFY(::chmod(QFile::encodeName(source).constData(), 0640) == 0);
    // The access time comes first, the modification time second, as utimensat expects. They
    // differ, so swapping them would show. They are set after the content, because writing changes
    // the modification time.
    const struct timespec times[2] = {{1600000000, 123456789}, {1500000000, 987654321}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0) == 0);
    if (collision) {
        // With a.txt and a_1.txt taken, the file must end up as a_2.txt.
        write(places.target(QStringLiteral("a.txt")), "first");
        write(places.target(QStringLiteral("a_1.txt")), "second");
    }

    const QString moved = move_file_unique(source, places.target_folder(), QStringLiteral("a.txt"));

    const QString expected_name = collision ? QStringLiteral("a_2.txt") : QStringLiteral("a.txt");
    QCOMPARE(moved, places.target(expected_name));
    QVERIFY(!QFile::exists(source));
    // Times first: reading the file would move its access time on.
    const struct stat st = stat_of(moved);
    // The mask drops the bits for the file type and keeps the permissions along with the set-id
    // and sticky bits.
    QCOMPARE(st.st_mode & 07777, 0640u);
    QCOMPARE(st.st_atim.tv_sec, times[0].tv_sec);
    // Whole nanoseconds natively; the generic form sets the access time through QFile, to the millisecond.
    const std::int64_t resolution = platform::access_time_resolution_ns();
    // Both sides are cut to what can be stored: at a resolution of 1,000,000 ns, 123456789 becomes
    // 123. At 1 ns the full value is compared.
    QCOMPARE(st.st_atim.tv_nsec / resolution, times[0].tv_nsec / resolution);
    QCOMPARE(st.st_mtim.tv_sec, times[1].tv_sec);
    // No rounding here: the modification time must survive to the nanosecond in every form.
    QCOMPARE(st.st_mtim.tv_nsec, times[1].tv_nsec);
    QCOMPARE(read_all(moved), content);
    // The complete listing, so a temporary copy left in the target folder would be noticed.
    const QStringList expected_entries = collision ? QStringList{"a.txt", "a_1.txt", "a_2.txt"} : QStringList{"a.txt"};
    QCOMPARE(entries(places.target_folder()), expected_entries);
    if (collision) {
        // The files that were there first keep their content; the numbering must go around them.
        QCOMPARE(read_all(places.target(QStringLiteral("a.txt"))), QByteArray("first"));
        QCOMPARE(read_all(places.target(QStringLiteral("a_1.txt"))), QByteArray("second"));
    }
#endif
}

// The name is free when the move looks and taken when it wants to use it. The move must then try
// the next name, never replace the intruder's file.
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
        // Names that exist are left as they are, and once enough are taken the next candidate
        // stays free, so the move can finish.
        if (taken.size() < intruders && !QFile::exists(candidate)) {
            // The number is read before the name is added to the list, so the first intruder
            // writes "theirs 0".
            write(candidate, "theirs " + QByteArray::number(taken.size()));
            taken << candidate;
        }
    };

    const QString moved = move_file_unique(source, places.target_folder(), QStringLiteral("report.pdf"), observer);

    // With three intruders report.pdf, report_1.pdf and report_2.pdf are gone, which leaves
    // report_3.pdf.
    const QString expected = places.target(QStringLiteral("report_%1.pdf").arg(intruders));
    QCOMPARE(moved, expected);
    QCOMPARE(read_all(moved), QByteArray("mine"));
    QVERIFY(!QFile::exists(source));
    QCOMPARE(taken.size(), intruders);
    for (int i = 0; i < taken.size(); ++i) {
        // Each intruder's file still holds its own text, so none was overwritten on the way.
        QCOMPARE(read_all(taken[i]), "theirs " + QByteArray::number(i));
    }
    // The intruders' files and the moved one, with no temporary copy beside them.
    QCOMPARE(entries(places.target_folder()).size(), intruders + 1);
}

// Unlike move_file_unique, the exact move has one permitted name: if it is taken the move fails
// instead of choosing a number.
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
    // Runs when the copy is complete but not yet under its final name, so a check made before the
    // copy would be out of date by now.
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
        // The free rows end here; the rest deals with a target that is occupied.
        return;
    }
    try {
        move_file_exact(source, target, observer);
        // Reached only if no exception came. QFAIL records the failure and returns from the test.
        QFAIL("the move replaced what was at the target");
    } catch (const MoveError& error) {
        // Callers can tell a taken name from other failures by this flag, and the message names
        // the path concerned.
        QVERIFY(error.target_exists());
        QVERIFY2(QString::fromStdString(error.what()).contains(target), error.what());
    }
    // The source must be complete again or still, also when the copy had already been made.
    QCOMPARE(read_all(source), QByteArray("restored"));
    if (occupant == QLatin1String("folder")) {
        QVERIFY(QFileInfo(target).isDir());
    } else {
        QCOMPARE(read_all(target), QByteArray("occupant"));
    }
    // One entry, the occupant: the copy made for the move has been cleared away.
    QCOMPARE(entries(places.target_folder()), QStringList{"back.txt"});
}

// Each row breaks the move at another point. Whatever the point, the source must keep its content
// and the target folder must stay empty.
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
    // 3 << 20 is 3,145,728 bytes, that is 3 MiB.
    const QByteArray content = QByteArray(3 << 20, 'k');
    if (failure != QLatin1String("source missing")) {
        write(source, content);
    }
    QString folder = places.target_folder();
    if (failure == QLatin1String("target folder missing")) {
        // Below the target folder, which is listed at the end: a move that created the missing
        // folder would be noticed there.
        folder += QStringLiteral("/absent");
    }
    // Held by pointer because most rows lock nothing, and so that the lock can be dropped before
    // the checks.
    std::unique_ptr<test::LockedFolder> lock;
    if (failure == QLatin1String("target folder locked")) {
        lock = std::make_unique<test::LockedFolder>(folder);
    } else if (failure == QLatin1String("source folder locked")) {
        // The copy succeeds in this case and only the removal of the source fails, so the move has
        // to take its copy back.
        lock = std::make_unique<test::LockedFolder>(places.source_folder());
    }
    if (lock && !lock->effective()) {
        // Without a lock that holds, the move would simply succeed.
        QSKIP("this account can write into any folder");
    }
    MoveObserver observer;
    observer.after_copy = [&](const QString& temporary) {
        // The copy is already complete when the callback sees it, before anything happens to the
        // source.
        QCOMPARE(read_all(temporary), content);
        if (failure == QLatin1String("after copy")) {
            // An exception that is not the move's own: cleaning up must not depend on the kind of
            // failure.
            throw std::runtime_error("interrupted");
        }
    };

    bool failed = false;
    try {
        move_file_unique(source, folder, QStringLiteral("keep.bin"), observer);
    } catch (const MoveError& error) {
        failed = true;
        // A locked or missing folder must not be mistaken for a taken name, which would send a
        // caller looking for another number. The system's error code has to be set too.
        QVERIFY(!error.target_exists());
        QVERIFY(error.code());
    } catch (const std::runtime_error& error) {
        // The text is compared, so another runtime_error does not pass for the one thrown above.
        failed = QByteArray(error.what()) == "interrupted";
    }
    // Unlocked before the folders are examined and before the sandbox has to delete them.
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

void TestSafeMove::long_name_is_shortened_for_its_number_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // 251 + 4 is 255, the limit. "_1" needs two more, so two letters go: 249 + 2 + 4 is 255 again.
    QTest::newRow("ascii, suffix kept") << QString(251, QLatin1Char('a')) + ".pdf"
                                        << QString(249, QLatin1Char('a')) + "_1.pdf";
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80"); // a surrogate pair in UTF-16, 4 bytes in UTF-8
#if defined(Q_OS_WIN)
    // Windows counts UTF-16 units: an accent is one, an emoji two (never split between them).
    QTest::newRow("accents fit as single units")
        << QString(125, QChar(0xe9)) + ".txt" << QString(125, QChar(0xe9)) + "_1.txt";
    // 251 + 4 is 255 units; two accents make room for "_1".
    QTest::newRow("accents at the unit limit")
        << QString(251, QChar(0xe9)) + ".txt" << QString(249, QChar(0xe9)) + "_1.txt";
    // 126 pairs and ".md" are 255 units. One pair less frees exactly the two that "_1" needs.
    QTest::newRow("surrogate pairs are not split") << emoji.repeated(126) + ".md" << emoji.repeated(125) + "_1.md";
    // 1 + 250 + 3 is 254 units, and "_1" makes it 256. One unit too many costs a whole pair, which
    // leaves 254.
    QTest::newRow("surrogate pair cut whole")
        << QStringLiteral("a") + emoji.repeated(125) + ".md" << QStringLiteral("a") + emoji.repeated(124) + "_1.md";
#else
    // 125 accents take 250 bytes, so with ".txt" the name has 254 and with "_1" 256. Dropping one
    // accent gives 248 + 2 + 4, again 254.
    QTest::newRow("two-byte characters are not split")
        << QString(125, QChar(0xe9)) + ".txt" << QString(124, QChar(0xe9)) + "_1.txt";
    // 63 emoji and ".md" are 255 bytes, and "_1" makes 257. Cutting two bytes would split a
    // character, so a whole one goes: 248 + 2 + 3 is 253.
    QTest::newRow("four-byte characters are not split") << emoji.repeated(63) + ".md" << emoji.repeated(62) + "_1.md";
#endif
    // Nothing has to stay at the end, so the two letters cut are replaced by the number.
    QTest::newRow("no suffix") << QString(255, QLatin1Char('b')) << QString(253, QLatin1Char('b')) + "_1";
    // The suffix alone is 254 bytes and leaves no room for a stem and a number. The name is then
    // shortened as if it had none: 2 + 251 + 2 is 255.
    QTest::newRow("suffix too long to keep")
        << "x." + QString(253, QLatin1Char('y')) << "x." + QString(251, QLatin1Char('y')) + "_1";
}

// A 255-byte name that collides still finds a free name the file system takes.
void TestSafeMove::long_name_is_shortened_for_its_number() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // A check of the rows themselves: the starting name must be one the platform accepts.
    QCOMPARE(platform::native_name_length(name) <= platform::MAX_NAME_LENGTH, true);
    if (test::running_under_wine() && std::max(name.toUtf8().size(), expected.toUtf8().size()) > 255) {
        QSKIP("Wine keeps the names on a Linux file system, which takes 255 bytes of UTF-8, not 255 UTF-16 units");
    }
    Places places(false);
    write(places.target(name), "first");
    const QString source = places.source(name);
    write(source, "second");

    // Asked first without moving anything; the move below has to arrive at the same name.
    QCOMPARE(unique_path(places.target_folder(), name), places.target(expected));
    const QString moved = move_file_unique(source, places.target_folder(), name);

    QCOMPARE(moved, places.target(expected));
    // The shortened name with its number must fit the limit as well, or the file could not be
    // created.
    QVERIFY(platform::native_name_length(expected) <= platform::MAX_NAME_LENGTH);
    QCOMPARE(read_all(moved), QByteArray("second"));
    QCOMPARE(read_all(places.target(name)), QByteArray("first"));
    QVERIFY(!QFile::exists(source));
}

// The numbering goes on from the last number handed out instead of probing from 1 each time,
// and still probes every name: a name taken behind its back is skipped, and a remembered name
// that is free again sends the probing back to the start.
void TestSafeMove::numbers_continue_after_the_last_one_handed_out() {
    Places places(false);
    const QString name = QStringLiteral("scan.pdf");
    write(places.target(name), "original");
    // Numbers the contents, "copy 0" onwards, so the file behind each name can be recognised at
    // the end.
    int next = 0;
    const auto move_one = [&] {
        // The source has the same name each time; it can be written anew because the previous move
        // took it away.
        const QString source = places.source(name);
        write(source, "copy " + QByteArray::number(next++));
        return move_file_unique(source, places.target_folder(), name);
    };
    // Copies 0 to 4 become scan_1.pdf to scan_5.pdf.
    for (int n = 1; n <= 5; ++n) {
        QCOMPARE(move_one(), places.target(QStringLiteral("scan_%1.pdf").arg(n)));
    }
    // Number 5 is the remembered one. With it free again the probing restarts at 1, finds 1 to 4
    // taken and hands out 5 once more.
    QVERIFY(QFile::remove(places.target(QStringLiteral("scan_5.pdf"))));
    QCOMPARE(move_one(), places.target(QStringLiteral("scan_5.pdf")));
    // A gap below the last number stays a gap until the remembered name is free again.
    QVERIFY(QFile::remove(places.target(QStringLiteral("scan_2.pdf"))));
    // Number 5 is taken this time, so the numbering goes on to 6 although 2 is free.
    QCOMPARE(move_one(), places.target(QStringLiteral("scan_6.pdf")));
    // Taken by another program, so the remembered number knows nothing of it.
    write(places.target(QStringLiteral("scan_7.pdf")), "someone else's");
    QCOMPARE(move_one(), places.target(QStringLiteral("scan_8.pdf")));
    QCOMPARE(read_all(places.target(QStringLiteral("scan_7.pdf"))), QByteArray("someone else's"));
    QCOMPARE(read_all(places.target(name)), QByteArray("original"));
    // The eighth move, counted from 0: five in the loop, then those that became 5, 6 and 8.
    QCOMPARE(read_all(places.target(QStringLiteral("scan_8.pdf"))), QByteArray("copy 7"));
    // The original and the numbers 1, 3, 4, 5, 6, 7 and 8.
    QCOMPARE(entries(places.target_folder()).size(), 8);
}

namespace {

// A shell writer working on the file given as its first argument.
QProcess* start_writer(QObject* parent, const QString& script, const QString& file) {
    // Owned by the parent. The caller gets the process back without waiting for it to start or
    // finish.
    auto* process = new QProcess(parent);
    // After the script, the shell takes "sh" as $0 and the file as $1. The path is thus never
    // parsed as shell code, and blanks in it do no harm.
    process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"), file});
    return process;
}

#if !defined(ORDIVANE_GENERIC_PLATFORM) && !defined(_WIN32)
// Whether the kernel has begun breaking a lease this process holds on the file.
bool lease_breaking(const QString& file) {
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The inode is the last part of "major:minor:inode". The colon before it and the blank after
    // it keep 12 from matching 123 or 312.
    const QByteArray inode = ':' + QByteArray::number(static_cast<qulonglong>(stat_of(file).st_ino)) + ' ';
    // Blanks on both sides for the same reason. Only leases of this very process count.
    const QByteArray pid = ' ' + QByteArray::number(::getpid()) + ' ';
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // The two blanks are the column layout of /proc/locks. All three marks must be on one
        // line, as other files may be locked at the same time.
        if (line.contains("LEASE  BREAKING") && line.contains(pid) && line.contains(inode)) {
            return true;
        }
    }
    return false;
}
#endif

} // namespace

void TestSafeMove::source_changed_during_cross_device_move_stays_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("when");           // "before": running when the move starts; "copy": after the copy
    QTest::addColumn<bool>("opens_for_writing"); // opening it for writing breaks a lease (the writer then waits)
    // Keeps descriptor 3 open for about three seconds and appends 30 times 10 bytes, so the file
    // is in use before, during and perhaps after the attempt.
    QTest::newRow("writer holds the file open and appends")
        << "exec 3>>\"$1\"; i=0; while [ $i -lt 30 ]; do printf 0123456789 >&3; sleep 0.1; i=$((i+1)); done"
        << "before" << true;
    QTest::newRow("writer appends during the copy") << "printf appended >> \"$1\""
                                                    << "copy" << true;
    // conv=notrunc overwrites the first four bytes and keeps the rest, so the size gives no hint
    // of the change.
    QTest::newRow("rewritten in place, same size") << "printf XXXX | dd of=\"$1\" conv=notrunc status=none"
                                                   << "copy" << true;
    // The old file is never opened for writing, so no lease is broken. The name simply leads to
    // another file afterwards.
    QTest::newRow("editor saves atomically during the copy")
        << "printf 'new version' > \"$1.new\" && mv \"$1.new\" \"$1\""
        << "copy" << false;
}

// A source that another program writes, rewrites or replaces while it crosses devices is not
// removed: the copy goes, the source keeps every byte, and the failure says what happened.
void TestSafeMove::source_changed_during_cross_device_move_stays() {
#ifdef Q_OS_WIN
    QSKIP("the writers are POSIX shell programs");
#else
    QFETCH(QString, writer);
    QFETCH(QString, when);
    QFETCH(bool, opens_for_writing);
#ifdef ORDIVANE_GENERIC_PLATFORM
    Q_UNUSED(opens_for_writing) // without a lease a writer's open goes unnoticed; only its changes count
    if (when == QLatin1String("before")) {
        QSKIP("the generic form cannot see a writer that keeps the file open (no lease exists there); "
              "only changes during the copy are caught");
    }
#endif
    test::TestSandbox sandbox;
    const QString source_folder = sandbox.make_dir(QStringLiteral("watch"));
    // Made from the source folder, as the second volume must differ from the one that folder is
    // on; the reason for not finding one goes into the skip message.
    test::OtherVolume volume(source_folder);
    if (!volume.valid()) {
        QSKIP(qPrintable(volume.reason()));
    }
    const QString source = source_folder + QStringLiteral("/download.bin");
    const QByteArray content = QByteArray("0123456789abcdef").repeated(3 << 16); // 3 MiB
    write(source, content);

    QProcess* process = nullptr;
    if (when == QLatin1String("before")) {
        process = start_writer(this, writer, source);
        // The size grows only once the writer has the file open and has written to it, so the move
        // surely starts while it is in use.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(source).size() > content.size(), 10000);
    }
    MoveObserver observer;
    observer.after_copy = [&](const QString&) {
        if (when != QLatin1String("copy")) {
            return;
        }
        process = start_writer(this, writer, source);
#if !defined(ORDIVANE_GENERIC_PLATFORM) && !defined(_WIN32)
        // The writer's open blocks until the lease is gone, and the lease is held by the move this
        // callback belongs to. Waiting for the writer to finish here would hold up both.
        if (opens_for_writing) {
            // The writer now waits for the lease to go; the move must notice the break.
            QTRY_VERIFY_WITH_TIMEOUT(lease_breaking(source), 20000);
            return;
        }
#endif
        // Without a lease in its way the writer finishes at once, and the change is complete
        // before the move goes on.
        QVERIFY(process->waitForFinished(20000));
    };

    try {
        move_file_unique(source, volume.folder(), QStringLiteral("download.bin"), observer);
        // Returns from the test if the move reports success, as the writer's bytes could be lost
        // with the source.
        QFAIL("the changed source was moved");
    } catch (const MoveError& error) {
        QVERIFY2(error.source_changed(), error.what());
        QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1String("changed while being moved")), error.what());
    }
    QVERIFY(process != nullptr);
    // A writer held up by the lease ends only after the move let go. The state is asked first,
    // since waitForFinished() returns false for a process that has already ended.
    QVERIFY(process->state() == QProcess::NotRunning || process->waitForFinished(30000));
    QCOMPARE(process->exitCode(), 0);

    // The copy is out of date by now and must be gone from the other volume.
    QCOMPARE(entries(volume.folder()), QStringList{});
    const QByteArray now = read_all(source);
    if (when == QLatin1String("before")) {
        // The original plus all 300 bytes, including those written after the move gave up.
        QCOMPARE(now, content + QByteArray("0123456789").repeated(30));
    } else if (writer.contains(QLatin1String("appended"))) {
        QCOMPARE(now, content + "appended");
    } else if (writer.contains(QLatin1String("XXXX"))) {
        // Four bytes replaced at the start, everything behind them as before.
        QCOMPARE(now, "XXXX" + content.mid(4));
    } else {
        QCOMPARE(now, QByteArray("new version"));
    }
    // No other name may remain, neither one the move used for a while nor the editor's ".new"
    // file.
    QCOMPARE(entries(source_folder), QStringList{"download.bin"});
#endif
}

// Extended attributes (a browser's download origin, for one) cross devices with the file.
void TestSafeMove::cross_device_move_keeps_extended_attributes() {
#ifdef Q_OS_WIN
    QSKIP("extended attributes are a Linux and macOS notion");
#else
#ifdef ORDIVANE_GENERIC_PLATFORM
    QSKIP("the generic form carries no extended attributes (std::filesystem and Qt have no access to them)");
#endif
    test::TestSandbox sandbox;
    const QString source_folder = sandbox.make_dir(QStringLiteral("watch"));
    test::OtherVolume volume(source_folder);
    if (!volume.valid()) {
        QSKIP(qPrintable(volume.reason()));
    }
    const QString source = source_folder + QStringLiteral("/page.html");
    write(source, "<html></html>");
    const QByteArray url = "https://example.org/page.html";
    if (::setxattr(QFile::encodeName(source).constData(), "user.xdg.origin.url", url.constData(),
                   static_cast<size_t>(url.size()), 0) != 0) {
        // Not every file system stores user attributes; without them on the source there is
        // nothing to carry over.
        QSKIP("the test's own file system takes no user extended attributes");
    }
    const QString probe = volume.folder() + QStringLiteral("/probe");
    write(probe, "x");
    // Tried with a separate file first, so that a volume without such attributes leads to a skip
    // and is not blamed on the move.
    const bool target_takes_them = ::setxattr(QFile::encodeName(probe).constData(), "user.probe", "1", 1, 0) == 0;
    QVERIFY(QFile::remove(probe));
    if (!target_takes_them) {
        QSKIP("the second file system takes no user extended attributes");
    }

    const QString moved = move_file_unique(source, volume.folder(), QStringLiteral("page.html"));

    char value[256] = {};
    const ssize_t length = ::getxattr(QFile::encodeName(moved).constData(), "user.xdg.origin.url", value, sizeof value);
    // The value comes without a closing zero, so its length is taken from the call. A failed call
    // returns -1, which gives an empty text here and fails the comparison.
    QCOMPARE(QByteArray(value, length > 0 ? static_cast<int>(length) : 0), url);
    QCOMPARE(read_all(moved), QByteArray("<html></html>"));
    QVERIFY(!QFile::exists(source));
#endif
}

void TestSafeMove::read_only_file_moves_once_data() {
    QTest::addColumn<bool>("cross_device");
    QTest::newRow("same volume") << false;
    QTest::newRow("across volumes") << true;
}

// Windows refuses to remove a read-only file: across volumes both the source and, on the way
// back, the copy would stay.
void TestSafeMove::read_only_file_moves_once() {
    QFETCH(bool, cross_device);
    Places places(cross_device);
    if (!places.valid()) {
        QSKIP("no second file system at /dev/shm");
    }
    const QString source = places.source(QStringLiteral("locked.txt"));
    write(source, "read only");
    // Read permission for everyone and write permission for no one. Set after the content is
    // written, which would fail otherwise.
    QVERIFY(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    QString moved;
    try {
        moved = move_file_unique(source, places.target_folder(), QStringLiteral("locked.txt"));
    } catch (const MoveError& error) {
        // Turns the exception into a test failure that shows the move's own message.
        QFAIL(error.what());
    }

    QCOMPARE(moved, places.target(QStringLiteral("locked.txt")));
    // An empty source folder and a single file in the target: the file exists once, at its new
    // place.
    QCOMPARE(entries(places.source_folder()), QStringList{});
    QCOMPARE(entries(places.target_folder()), QStringList{QStringLiteral("locked.txt")});
    QCOMPARE(read_all(moved), QByteArray("read only"));
    // Any write permission given for the sake of the move must be taken back, so the file arrives
    // read-only.
    QVERIFY(!(QFile::permissions(moved) & QFileDevice::WriteOwner));
}

void TestSafeMove::writer_at_each_step_of_a_cross_device_move_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("waits_for_lease"); // the writer opens the file still under its name
    // At these steps the source still has its own name, so the writer opens the very file that is
    // being moved and runs into the lease.
    for (const char* step : {"leased", "copied", "placed"}) {
        QTest::newRow(step) << QString::fromLatin1(step) << true;
    }
    // By now the file has been renamed to a claim name. Appending to the old name creates a new
    // file, and no lease stands in the way.
    for (const char* step : {"claimed", "checked"}) {
        QTest::newRow(step) << QString::fromLatin1(step) << false;
    }
}

// A program that opens the source for appending at any step of a cross-device move: after the
// move every byte it wrote is in a file, and the original bytes are at exactly one place.
void TestSafeMove::writer_at_each_step_of_a_cross_device_move() {
#ifdef Q_OS_WIN
    QSKIP("the writer is a POSIX shell program");
#else
    QFETCH(QString, step);
    QFETCH(bool, waits_for_lease);
#ifdef ORDIVANE_GENERIC_PLATFORM
    if (waits_for_lease) {
        QSKIP("the generic form holds no lease: a writer's open goes unnoticed there");
    }
#endif
    test::TestSandbox sandbox;
    const QString source_folder = sandbox.make_dir(QStringLiteral("watch"));
    test::OtherVolume volume(source_folder);
    if (!volume.valid()) {
        QSKIP(qPrintable(volume.reason()));
    }
    const QString source = source_folder + QStringLiteral("/journal.log");
    // 20 bytes times 40000, that is 800,000 bytes.
    const QByteArray content = QByteArray("line of the journal\n").repeated(40000); // below 1 MiB
    write(source, content);
    QProcess* writer = nullptr;
    MoveObserver observer;
    // Called with the name of each step the move reaches; only the row's own step starts the
    // writer.
    observer.at_step = [&](const char* at) {
        if (step != QLatin1String(at)) {
            return;
        }
        writer = start_writer(this, QStringLiteral("printf 'appended' >> \"$1\""), source);
#ifndef ORDIVANE_GENERIC_PLATFORM
        if (waits_for_lease) {
            // Its open waits for the lease: the move must see the break before the source goes.
            QTRY_VERIFY_WITH_TIMEOUT(lease_breaking(source), 30000);
            return;
        }
#endif
        // Nothing blocks this writer, so its new file is complete before the move takes its next
        // step.
        QVERIFY(writer->waitForFinished(30000));
    };
    bool moved = false;
    try {
        move_file_unique(source, volume.folder(), QStringLiteral("journal.log"), observer);
        moved = true;
    } catch (const MoveError& error) {
        // The one failure accepted here. Whether failing was right for this step is decided below.
        QVERIFY2(error.source_changed(), error.what());
    }
    // Still null if the move never reached a step of this name, in which case the row would have
    // tested nothing.
    QVERIFY(writer != nullptr);
    QVERIFY(writer->state() == QProcess::NotRunning || writer->waitForFinished(30000));
    QCOMPARE(writer->exitCode(), 0);
    if (waits_for_lease) {
        // It had the file itself: the move gave way, the file keeps both its bytes and the new ones.
        QVERIFY(!moved);
        // The append came through after the lease was released, behind the untouched original.
        QCOMPARE(read_all(source), content + "appended");
        QCOMPARE(entries(volume.folder()), QStringList{});
    } else {
        // The file had gone under its claim name: the writer made a new one under the old name.
        QVERIFY(moved);
        // The moved file holds the original alone; the writer's text must not have slipped into
        // it.
        QCOMPARE(read_all(volume.folder() + QStringLiteral("/journal.log")), content);
        QCOMPARE(read_all(source), QByteArray("appended"));
    }
    // True for both outcomes: the name is there once, and no claim name is left beside it.
    QCOMPARE(entries(source_folder), QStringList{"journal.log"});
#endif
}

// An empty step means that the source is taken before the move even begins.
void TestSafeMove::source_already_taken_fails_the_move_data() {
    QTest::addColumn<bool>("cross_device");
    QTest::addColumn<QString>("step"); // where another process takes the source away
    QTest::newRow("one device, before the rename") << false << "";
    QTest::newRow("across devices, after the copy") << true << "copied";
    QTest::newRow("across devices, once in place") << true << "placed";
}

// The source is gone by the time the move takes it (another run took it): the move fails, its copy
// goes, and the other run's file is left alone.
void TestSafeMove::source_already_taken_fails_the_move() {
    QFETCH(bool, cross_device);
    QFETCH(QString, step);
    Places places(cross_device);
    if (!places.valid()) {
        QSKIP("no second file system at /dev/shm");
    }
    const QString source = places.source(QStringLiteral("f041.pdf"));
    write(source, "%PDF-1.4 the one file");
    // Beside the source folder and on the same volume, so a plain rename reaches it, and outside
    // both folders that are listed at the end.
    const QString elsewhere = places.source_folder() + QStringLiteral("/../taken.pdf");
    const auto take_it = [&] { QVERIFY(QFile::rename(source, elsewhere)); };
    if (step.isEmpty()) {
        take_it();
    }
    MoveObserver observer;
    observer.at_step = [&](const char* at) {
        // The names are compared as text, so the source is taken exactly when the move reports the
        // row's step.
        if (step == QLatin1String(at)) {
            take_it();
        }
    };
    try {
        move_file_exact(source, places.target(QStringLiteral("f041.pdf")), observer);
        // Reporting success here would mean that two runs both believe they have the one file.
        QFAIL("a source that was gone was reported moved");
    } catch (const MoveError& error) {
        // The flag tells this case from a changed source, where the file is still there.
        QVERIFY2(error.source_gone(), error.what());
        QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1String("taken by another run")), error.what());
    }
    // The copy had been made or was even in place; it has to go, or the file would exist twice.
    QCOMPARE(entries(places.target_folder()), QStringList{});
    QCOMPARE(entries(places.source_folder()), QStringList{});
    // The other run's file is still complete under the name it was given.
    QCOMPARE(read_all(elsewhere), QByteArray("%PDF-1.4 the one file"));
}

// A sparse file crosses devices with its holes: the copy takes no more blocks than the data.
void TestSafeMove::sparse_file_keeps_its_holes() {
#if defined(ORDIVANE_GENERIC_PLATFORM) || defined(Q_OS_WIN)
    QSKIP("the generic form (Windows' too) cannot ask where a file's holes are; it writes them out");
#else
    test::TestSandbox sandbox;
    const QString source_folder = sandbox.make_dir(QStringLiteral("watch"));
    test::OtherVolume volume(source_folder, QStringLiteral("256m"));
    if (!volume.valid()) {
        QSKIP(qPrintable(volume.reason()));
    }
    const QString source = source_folder + QStringLiteral("/disk.img");
    // 536,870,912 bytes, so a copy that wrote the holes out as zeros would run out of room.
    constexpr qint64 size = qint64(512) << 20; // twice what the second file system holds
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("head");
        // Seeking past the end and writing there leaves a hole between the two texts.
        QVERIFY(file.seek(size / 2));
        file.write("middle");
        // Extends the file to its full size without writing, which makes the second half a hole as
        // well.
        QVERIFY(file.resize(size));
    }
    // st_blocks counts units of 512 bytes whatever the file system's own block size. If the blocks
    // cover the whole size, no holes were kept and there is nothing to test.
    if (stat_of(source).st_blocks * 512 >= size) {
        QSKIP("the test's own file system keeps no holes");
    }
    const QString moved = move_file_unique(source, volume.folder(), QStringLiteral("disk.img"));
    // The size includes the holes, so the one at the end must not be cut off.
    QCOMPARE(QFileInfo(moved).size(), size);
    // Less than 8 MiB on disk for 512 MiB of size, which leaves room for the file system's own
    // block sizes.
    QVERIFY2(stat_of(moved).st_blocks * 512 < (qint64(8) << 20), qPrintable(QString::number(stat_of(moved).st_blocks)));
    QFile copy(moved);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.read(4), QByteArray("head"));
    // Starts two bytes early, so the ten bytes read cover the end of one hole, "middle" and the
    // start of the next.
    QVERIFY(copy.seek(size / 2 - 2));
    // The length is given because the text contains zero bytes, at which it would otherwise end.
    QCOMPARE(copy.read(10), QByteArray("\0\0middle\0\0", 10));
    QVERIFY(!QFileInfo::exists(source));
#endif
}

// File moves need no display, so the test runs with a QCoreApplication.
QTEST_GUILESS_MAIN(TestSafeMove)
#include "tst_safe_move.moc"
