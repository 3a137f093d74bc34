// SPDX-License-Identifier: LicenseRef-Proprietary
// A run over several watch folders, with real folders, a real store and the platform's notifier:
// each folder into its own output and duplicates folders, one file at a time whichever folder it
// came from, folders that overlap refused, a folder that goes away ending only its own watch,
// the files already there, a folder listed at every interval, and a file left in place taken
// again once a rule's age condition comes true.

#include "app/core/database/database.h"
#include "app/core/platform/file_system_kind.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/core/run/run_session.h"
#include "tests/support/fuse_mount.h"
#include "tests/support/other_volume.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <mutex>
#include <thread>

using namespace ordivane;

namespace {

// Upper bound on each wait, not a delay: the QTRY macros return as soon as their condition holds,
// so the full 30 seconds pass only when a test is about to fail.
constexpr int TRY_MS = 30000;

// Collects what the run reports so a test can poll it. Every read and write of the lists and the
// flag takes the mutex, so callbacks may arrive on another thread while a QTRY loop is reading.
class Recorder final : public RunObserver {
public:
    void file_done(const FileOutcome& outcome) override {
        const std::lock_guard lock(mutex_);
        outcomes_.append(outcome);
    }
    void folder_lost(const QString& folder, const QString& reason, bool others_go_on) override {
        {
            // The inner block ends the lock before the base handler runs. std::mutex is not
            // recursive, so a base handler that led back into another callback of this class would
            // deadlock if the lock were still held.
            const std::lock_guard lock(mutex_);
            // One string carries both facts, such as "/tmp/x/in1 others" or "/tmp/x/in0 last", and
            // the tests compare it whole, so a change of this format has to be made in their
            // expectations too.
            lost_.append(
                QStringLiteral("%1 %2").arg(folder, others_go_on ? QStringLiteral("others") : QStringLiteral("last")));
        }
        RunObserver::folder_lost(folder, reason, others_go_on);
    }
    void watch_folder_lost(const QString&) override {
        const std::lock_guard lock(mutex_);
        all_lost_ = true;
    }

    // Hands out a copy taken under the lock, so a caller can loop over it while further outcomes
    // are appended. A QList copy shares its data until one side changes, which keeps frequent
    // polling cheap.
    QList<FileOutcome> outcomes() const {
        const std::lock_guard lock(mutex_);
        return outcomes_;
    }
    // Cast to int because the tests compare it with int row values and literals, and QCOMPARE
    // wants both sides of one type.
    int count() const { return static_cast<int>(outcomes().size()); }
    QStringList lost() const {
        const std::lock_guard lock(mutex_);
        return lost_;
    }
    bool all_lost() const {
        const std::lock_guard lock(mutex_);
        return all_lost_;
    }
    // The destination of the outcome for `source`, or empty.
    QString destination_of(const QString& source) const {
        // The first match wins: for a file reported twice, the earlier outcome answers. An empty
        // result can mean that nothing has arrived yet or that the outcome has no destination. The
        // path is compared as text, so `source` must be spelled as the run reports it.
        for (const FileOutcome& outcome : outcomes()) {
            if (outcome.source == source) {
                return outcome.destination;
            }
        }
        return {};
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    QList<FileOutcome> outcomes_;
    QStringList lost_;
    bool all_lost_ = false;
};

// Puts both target folders inside the watch folder: for ".../in0" they are ".../in0/Organized" and
// ".../in0/Duplicates". What the run files away therefore stays below the folder it is watching.
AppConfig folder_config(const QString& watch, int scan_interval_sec = 5) {
    AppConfigFields fields{.watch_folder = watch,
                           .organized_folder = QDir(watch).filePath(QStringLiteral("Organized")),
                           .duplicate_folder = QDir(watch).filePath(QStringLiteral("Duplicates"))};
    fields.scan_interval_sec = scan_interval_sec;
    return AppConfig(fields);
}

// Replaces any earlier content; the QFile destructor flushes and closes. The parent folder must
// exist, since opening a file creates none. A failed QVERIFY2 returns from this helper only: the
// test is marked failed, but its remaining lines still run.
void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// Everything one test needs, built afresh each time. Member order matters: the database path comes
// from the sandbox, and destruction in reverse order ends the database before the sandbox.
// Sessions are given the database's address and the recorder, so a session must be declared after
// its World and be gone before it.
struct World {
    test::TestSandbox sandbox;
    Database database{sandbox.path(QStringLiteral("store/test.db"))};
    Recorder recorder;

    std::vector<AppConfig> folders(int n) const {
        std::vector<AppConfig> configs;
        // Creates in0, in1 and so on, on disk, and returns their configurations in that order;
        // tests rely on index i meaning folder "in" plus i.
        for (int i = 0; i < n; ++i) {
            configs.push_back(folder_config(sandbox.make_dir(QStringLiteral("in%1").arg(i))));
        }
        return configs;
    }
    // Only builds the session; prepare() and start_watch() or run_batch() are left to the test,
    // which lets the refusal be read with nothing started. `rules` is passed on as a plain
    // pointer, so the caller keeps the engine alive for as long as the session.
    std::unique_ptr<RunSession> session(std::vector<AppConfig> configs, RunOptions options = {},
                                        RulesEngine* rules = nullptr) {
        return std::make_unique<RunSession>(std::move(configs), std::move(options), RunParts{&database, nullptr, rules},
                                            recorder);
    }
};

// Leaves every option but the mode at its default; tests that need more set it on the returned
// copy before building the session.
RunOptions watching() {
    RunOptions options;
    options.mode = RunMode::continuous;
    return options;
}

} // namespace

// Qt Test calls each private slot as a test and takes the rows for one from the slot of the same
// name ending in "_data", so the two names must be changed together. No state is kept in the
// class.
class TestRunFolders final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void watch_takes_every_folder_data();
    void watch_takes_every_folder();
    void same_content_in_two_folders_is_one_repeat();
    void folder_on_another_device();
    void overlapping_folders_are_refused_data();
    void overlapping_folders_are_refused();
    void lost_folder_ends_only_its_own_watch();
    void batch_takes_folders_one_after_another();
    void files_already_there_data();
    void files_already_there();
    void unwatchable_folder_is_listed_every_interval();
    void fuse_mount_is_found_and_listed();
    void file_systems_the_notifier_cannot_see_into();
    void left_file_taken_again_once_its_age_rule_holds();
};

// Every folder's file goes to that folder's own output folder, also when the files share a name
// and arrive at once.
void TestRunFolders::watch_takes_every_folder_data() {
    QTest::addColumn<int>("folders");
    QTest::newRow("two") << 2;
    QTest::newRow("twenty") << 20;
}

void TestRunFolders::watch_takes_every_folder() {
    QFETCH(int, folders);
    World w;
    const std::vector<AppConfig> configs = w.folders(folders);
    auto session = w.session(configs, watching());
    // An empty refusal is the go-ahead; the order after it is prepare(), start_watch(), then the
    // files.
    QVERIFY(session->refusal().isEmpty());
    session->prepare();
    session->start_watch();
    QVERIFY(session->watching());

    // The same name everywhere, written as fast as the loop goes, each with its own bytes.
    for (int i = 0; i < folders; ++i) {
        // The number makes the bytes differ from folder to folder. With equal bytes the one
        // registry behind all folders would count the later files as repeats, and they would land
        // in Duplicates instead of Documents.
        write(QDir(configs[i].watch_folder).filePath(QStringLiteral("report.txt")),
              QByteArray("report of folder ") + QByteArray::number(i));
    }
    QTRY_COMPARE_WITH_TIMEOUT(w.recorder.count(), folders, TRY_MS);
    for (int i = 0; i < folders; ++i) {
        // The name must come through unnumbered: twenty files called report.txt do not collide,
        // because each has an output folder to itself.
        const QString moved = QDir(configs[i].organized_folder).filePath(QStringLiteral("Documents/report.txt"));
        QVERIFY2(QFileInfo::exists(moved), qPrintable(moved));
        QFile file(moved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("report of folder ") + QByteArray::number(i));
        QVERIFY(!QFileInfo::exists(QDir(configs[i].watch_folder).filePath(QStringLiteral("report.txt"))));
    }
    session->stop_watch();
    session->end();
    // The counters are read after end(), so they have to outlive the run.
    QCOMPARE(session->stats()->processed, folders);
}

// The store's registry is one for all folders: the second copy is a repeat, in its own folder's
// Duplicates.
void TestRunFolders::same_content_in_two_folders_is_one_repeat() {
    World w;
    const std::vector<AppConfig> configs = w.folders(2);
    auto session = w.session(configs, watching());
    session->prepare();
    session->start_watch();
    const QByteArray bytes("the very same photo bytes");
    // Which of the two copies is handled first is not settled, so the checks below accept either
    // one as the repeat and only demand that there is exactly one.
    write(QDir(configs[0].watch_folder).filePath(QStringLiteral("a.jpg")), bytes);
    write(QDir(configs[1].watch_folder).filePath(QStringLiteral("b.jpg")), bytes);
    QTRY_COMPARE_WITH_TIMEOUT(w.recorder.count(), 2, TRY_MS);
    session->stop_watch();

    int repeats = 0;
    for (const FileOutcome& outcome : w.recorder.outcomes()) {
        QVERIFY(outcome.success);
        // Finds the folder an outcome belongs to by its source path. The added slash makes the
        // match end at a folder name, as otherwise ".../in1" would also match ".../in10/b.jpg".
        const AppConfig& own =
            outcome.source.startsWith(configs[0].watch_folder + QLatin1Char('/')) ? configs[0] : configs[1];
        if (outcome.reason == DecisionReason::duplicate) {
            ++repeats;
            QVERIFY2(outcome.destination.startsWith(own.duplicate_folder + QLatin1Char('/')),
                     qPrintable(outcome.destination));
        } else {
            QVERIFY2(outcome.destination.startsWith(own.organized_folder + QLatin1Char('/')),
                     qPrintable(outcome.destination));
        }
    }
    QCOMPARE(repeats, 1);
}

// A folder on a second file system is watched beside one on the first.
void TestRunFolders::folder_on_another_device() {
    World w;
    // Declared between the World and the session, so on leaving the test the session goes first,
    // then the volume, then the sandbox it was given.
    const test::OtherVolume volume(w.sandbox.root());
    if (!volume.valid()) {
        QSKIP(qPrintable(volume.reason()));
    }
    std::vector<AppConfig> configs = w.folders(1);
    // Unlike the folders from w.folders(), "inbox" is not created here. Since write() makes no
    // folders, it has to exist by the time start_watch() has returned.
    configs.push_back(folder_config(QDir(volume.folder()).filePath(QStringLiteral("inbox"))));
    auto session = w.session(configs, watching());
    QVERIFY(session->refusal().isEmpty());
    session->prepare();
    session->start_watch();
    QVERIFY(session->polled_folders().isEmpty()); // tmpfs: the kernel's notifier sees it
    const QString far = QDir(configs[1].watch_folder).filePath(QStringLiteral("far.txt"));
    const QString near = QDir(configs[0].watch_folder).filePath(QStringLiteral("near.txt"));
    write(far, "on the other device");
    write(near, "on this device");
    QTRY_COMPARE_WITH_TIMEOUT(w.recorder.count(), 2, TRY_MS);
    session->stop_watch();
    // Looked up by source path, because the two outcomes may come in either order.
    QCOMPARE(w.recorder.destination_of(far),
             QDir(configs[1].organized_folder).filePath(QStringLiteral("Documents/far.txt")));
    QCOMPARE(w.recorder.destination_of(near),
             QDir(configs[0].organized_folder).filePath(QStringLiteral("Documents/near.txt")));
    QVERIFY(QFileInfo::exists(w.recorder.destination_of(far)));
}

void TestRunFolders::overlapping_folders_are_refused_data() {
    QTest::addColumn<QString>("second");   // relative to the first watch folder's parent
    QTest::addColumn<QString>("output");   // the first folder's output, relative as well; empty: default
    QTest::addColumn<QString>("expected"); // @1 the first watch folder, @2 the second, @o the first's output
    QTest::newRow("inside the other") << QStringLiteral("a/sub") << QString()
                                      << QStringLiteral("The watch folder @2 lies inside the watch folder @1");
    // An empty `second` resolves to base itself, which holds the first watch folder base/a, so the
    // roles in the message are swapped.
    QTest::newRow("holding the other") << QStringLiteral("") << QString()
                                       << QStringLiteral("The watch folder @1 lies inside the watch folder @2");
    QTest::newRow("the same twice") << QStringLiteral("a") << QString()
                                    << QStringLiteral("The watch folder @1 is listed twice");
    // The first folder is base/a, its output base/sorted and the second watch folder
    // base/sorted/in. The two watch folders do not overlap, so only the check against output
    // folders can refuse this pair.
    QTest::newRow("inside its output folder")
        << QStringLiteral("sorted/in") << QStringLiteral("sorted")
        << QStringLiteral("The watch folder @2 lies inside the output folder @o of @1");
}

void TestRunFolders::overlapping_folders_are_refused() {
    QFETCH(QString, second);
    QFETCH(QString, output);
    QFETCH(QString, expected);
    World w;
    const QString base = w.sandbox.make_dir(QStringLiteral("base"));
    const QString first = QDir(base).filePath(QStringLiteral("a"));
    AppConfig one = folder_config(first);
    if (!output.isEmpty()) {
        // Only the output moves out of the watch folder; the duplicates folder stays inside it, so
        // the output is the one thing left for the second folder to clash with.
        one = AppConfig({.watch_folder = first,
                         .organized_folder = QDir(base).filePath(output),
                         .duplicate_folder = QDir(first).filePath(QStringLiteral("Duplicates"))});
    }
    const QString other = QDir::cleanPath(QDir(base).filePath(second));
    // The refusal is read straight after construction, without prepare(). Only base has been
    // created by the test, so the overlap has to be found from the paths.
    auto session = w.session({one, folder_config(other)}, watching());
    // Fills the placeholders in place. The paths come from the configuration or through
    // normalize_path(), so they match the form used in the message rather than the spelling in the
    // row. A placeholder missing from a row, such as @2 in "the same twice", is simply not
    // replaced.
    expected.replace(QStringLiteral("@1"), one.watch_folder)
        .replace(QStringLiteral("@2"), normalize_path(other))
        .replace(QStringLiteral("@o"), one.organized_folder);
    QCOMPARE(session->refusal(), expected);

    // A duplicates folder is one of the folders a run writes into, wherever it lies.
    const QString dups = QDir(base).filePath(QStringLiteral("dups"));
    // Here the output lies inside the watch folder x and only the duplicates folder lies apart, at
    // base/dups. The second watch folder, base/dups/in, can thus clash with nothing but the
    // duplicates folder.
    const AppConfig apart({.watch_folder = QDir(base).filePath(QStringLiteral("x")),
                           .organized_folder = QDir(base).filePath(QStringLiteral("x/Organized")),
                           .duplicate_folder = dups});
    auto inside_duplicates = w.session({apart, folder_config(QDir(dups).filePath(QStringLiteral("in")))}, watching());
    QCOMPARE(inside_duplicates->refusal(),
             QStringLiteral("The watch folder %1 lies inside the duplicates folder %2 of %3")
                 .arg(normalize_path(QDir(dups).filePath(QStringLiteral("in"))), apart.duplicate_folder,
                      apart.watch_folder));
}

// One folder deleted during the run: its loss is told, naming it, and the other folder is still
// organized; when the last one goes, the run hears that nothing is left.
void TestRunFolders::lost_folder_ends_only_its_own_watch() {
    World w;
    const std::vector<AppConfig> configs = w.folders(2);
    auto session = w.session(configs, watching());
    session->prepare();
    session->start_watch();

    // Takes the whole tree, the folder's own output included, while the watch is running.
    QVERIFY(QDir(configs[1].watch_folder).removeRecursively());
    // Compares the complete list, so a second report of the same loss, or one for the healthy
    // folder, would fail. "others" says that in0 is still being watched.
    QTRY_COMPARE_WITH_TIMEOUT(w.recorder.lost(), QStringList{configs[1].watch_folder + QStringLiteral(" others")},
                              TRY_MS);
    QVERIFY(!w.recorder.all_lost());

    const QString file = QDir(configs[0].watch_folder).filePath(QStringLiteral("still.txt"));
    write(file, "the first folder goes on");
    QTRY_COMPARE_WITH_TIMEOUT(w.recorder.count(), 1, TRY_MS);
    QCOMPARE(w.recorder.destination_of(file),
             QDir(configs[0].organized_folder).filePath(QStringLiteral("Documents/still.txt")));

    QVERIFY(QDir(configs[0].watch_folder).removeRecursively());
    // The flag is the last thing waited for, and the list is checked right after it without
    // another wait. This relies on the loss of the single folder being reported before the news
    // that none is left.
    QTRY_VERIFY_WITH_TIMEOUT(w.recorder.all_lost(), TRY_MS);
    QCOMPARE(w.recorder.lost().size(), 2);
    QCOMPARE(w.recorder.lost().last(), configs[0].watch_folder + QStringLiteral(" last"));
    session->stop_watch();
}

void TestRunFolders::batch_takes_folders_one_after_another() {
    World w;
    const std::vector<AppConfig> configs = w.folders(3);
    for (int i = 0; i < 3; ++i) {
        write(QDir(configs[i].watch_folder).filePath(QStringLiteral("note.txt")), "note " + QByteArray::number(i));
    }
    // Gives the middle folder two files, so the expected sequence by folder is 0, 1, 1, 2. With
    // one file each, a selection that took turns between the folders would look the same.
    write(QDir(configs[1].watch_folder).filePath(QStringLiteral("song.mp3")), "not really a song");
    RunOptions options;
    options.mode = RunMode::batch;
    auto session = w.session(configs, options);
    session->prepare();
    // A batch has two steps: select_batch() returns the list and run_batch() works through the
    // list it is handed. Nothing has been moved when the order is checked.
    const BatchSelection selection = session->select_batch();
    QCOMPARE(selection.files.size(), 4);
    // Folder after folder, in the order they were given.
    QVERIFY(selection.files[0].startsWith(configs[0].watch_folder + QLatin1Char('/')));
    // Entries 1 and 2 are both checked only for their folder; the order of note.txt and song.mp3
    // within it is left open.
    QVERIFY(selection.files[1].startsWith(configs[1].watch_folder + QLatin1Char('/')));
    QVERIFY(selection.files[2].startsWith(configs[1].watch_folder + QLatin1Char('/')));
    QVERIFY(selection.files[3].startsWith(configs[2].watch_folder + QLatin1Char('/')));
    session->run_batch(selection.files);
    session->end();
    for (int i = 0; i < 3; ++i) {
        QVERIFY(QFileInfo::exists(QDir(configs[i].organized_folder).filePath(QStringLiteral("Documents/note.txt"))));
    }
    // The bytes are plain text, so it is the file's name that leads to Audio.
    QVERIFY(QFileInfo::exists(QDir(configs[1].organized_folder).filePath(QStringLiteral("Audio/song.mp3"))));
    QCOMPARE(session->stats()->processed, 4);
}

// With "organize existing" the files lying there are taken first; without it they stay and only
// what arrives is taken.
void TestRunFolders::files_already_there_data() {
    QTest::addColumn<bool>("organize_existing");
    QTest::newRow("taken") << true;
    QTest::newRow("left") << false;
}

void TestRunFolders::files_already_there() {
    QFETCH(bool, organize_existing);
    World w;
    const std::vector<AppConfig> configs = w.folders(2);
    const QString old_one = QDir(configs[0].watch_folder).filePath(QStringLiteral("old.txt"));
    const QString old_two = QDir(configs[1].watch_folder).filePath(QStringLiteral("older.txt"));
    // Both old files are written before the session exists, so they cannot pass for new arrivals
    // once the watch starts.
    write(old_one, "lay here before");
    write(old_two, "lay here too");
    RunOptions options = watching();
    options.organize_existing = organize_existing;
    auto session = w.session(configs, options);
    session->prepare();
    session->start_watch();
    const QString fresh = QDir(configs[1].watch_folder).filePath(QStringLiteral("new.txt"));
    write(fresh, "came later");
    // Three are the two old files plus new.txt; one is new.txt alone. The line after it makes sure
    // that new.txt is among them.
    QTRY_COMPARE_WITH_TIMEOUT(w.recorder.count(), organize_existing ? 3 : 1, TRY_MS);
    QVERIFY(!w.recorder.destination_of(fresh).isEmpty());
    session->stop_watch();
    QCOMPARE(QFileInfo::exists(old_one), !organize_existing);
    QCOMPARE(QFileInfo::exists(old_two), !organize_existing);
    // Counted again after the watch has stopped, so an old file taken late, after the first count
    // was reached, still fails the "left" row.
    QCOMPARE(w.recorder.count(), organize_existing ? 3 : 1);
}

// A folder the notifier cannot see into is named as polled, with the interval, and what comes
// into it is still taken.
void TestRunFolders::unwatchable_folder_is_listed_every_interval() {
    World w;
    std::vector<AppConfig> configs = w.folders(2);
    // Same folder again, now with an interval of one second in place of five, which is also the
    // number expected back in interval_sec.
    configs[1] = folder_config(configs[1].watch_folder, 1);
    const QString share = configs[1].watch_folder;
    RunOptions options = watching();
    // Stands in for asking the system: it names a file system for the share and answers nullopt,
    // meaning the notifier can be used, for the other folder. The share's path is captured by
    // value, so the function does not depend on this test's locals.
    options.unwatchable_file_system = [share](const QString& folder) {
        return folder == share ? std::optional<QString>(QStringLiteral("NFS")) : std::nullopt;
    };
    auto session = w.session(configs, options);
    session->prepare();
    session->start_watch();
    const QList<PolledFolder> polled = session->polled_folders();
    QCOMPARE(polled.size(), 1);
    QCOMPARE(polled[0].folder, share);
    QCOMPARE(polled[0].file_system, QStringLiteral("NFS"));
    QCOMPARE(polled[0].interval_sec, 1);

    const QString file = QDir(share).filePath(QStringLiteral("on the share.txt"));
    write(file, "written from another machine");
    // Waits for this file's own destination instead of a count; an empty string means no outcome
    // for it yet.
    QTRY_VERIFY_WITH_TIMEOUT(!w.recorder.destination_of(file).isEmpty(), TRY_MS);
    session->stop_watch();
    QVERIFY(QFileInfo::exists(w.recorder.destination_of(file)));
}

// A real FUSE mount (bindfs over a folder of the test): Start finds it by its file system's type,
// without the seam, and a file written into the folder behind the mount (as another machine
// writes to a share; the kernel's notifier sees nothing of it) is taken at the next listing.
void TestRunFolders::fuse_mount_is_found_and_listed() {
    World w;
    const QString behind = w.sandbox.make_dir(QStringLiteral("behind the share"));
    const QString share = w.sandbox.make_dir(QStringLiteral("share"));
    // Declared before the session, so the session is destroyed while the mount still stands, and
    // the mount in turn goes before the sandbox holding both folders.
    const test::FuseMount mount(behind, share);
    if (!mount.valid()) {
        QSKIP(qPrintable(mount.reason()));
    }
    std::vector<AppConfig> configs = w.folders(1);
    configs.push_back(folder_config(share, 1));
    auto session = w.session(configs, watching());
    session->prepare();
    session->start_watch();
    const QList<PolledFolder> polled = session->polled_folders();
    QCOMPARE(polled.size(), 1); // the local folder beside it is watched by its notifier
    QCOMPARE(polled[0].folder, share);
    QCOMPARE(polled[0].file_system, QStringLiteral("FUSE"));
    QCOMPARE(polled[0].interval_sec, 1);

    write(QDir(behind).filePath(QStringLiteral("from elsewhere.txt")), "written behind the mount");
    // The same file under its path through the mount. The run lists the share, so this is the
    // source path it reports, not the one the file was written to.
    const QString seen = QDir(share).filePath(QStringLiteral("from elsewhere.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(!w.recorder.destination_of(seen).isEmpty(), TRY_MS);
    session->stop_watch();
    const QString destination = w.recorder.destination_of(seen);
    QCOMPARE(destination, QDir(share).filePath(QStringLiteral("Organized/Documents/from elsewhere.txt")));
    QVERIFY(QFileInfo::exists(destination));
    // The output folder is on the share too, so the filed copy must also show up in the folder
    // behind it.
    QVERIFY(QFileInfo::exists(QDir(behind).filePath(QStringLiteral("Organized/Documents/from elsewhere.txt"))));
}

void TestRunFolders::file_systems_the_notifier_cannot_see_into() {
    using platform::unwatchable_file_system_magic;
    using platform::unwatchable_file_system_named;
    QCOMPARE(unwatchable_file_system_magic(0x6969), std::optional<QString>(QStringLiteral("NFS")));
    QCOMPARE(unwatchable_file_system_magic(0xFF534D42), std::optional<QString>(QStringLiteral("SMB")));
    QCOMPARE(unwatchable_file_system_magic(0xFE534D42), std::optional<QString>(QStringLiteral("SMB")));
    QCOMPARE(unwatchable_file_system_magic(0x65735546), std::optional<QString>(QStringLiteral("FUSE")));
    QCOMPARE(unwatchable_file_system_magic(0xEF53), std::nullopt);     // ext4
    QCOMPARE(unwatchable_file_system_magic(0x01021994), std::nullopt); // tmpfs
    // Variants of a type come back under one family name: nfs4 as NFS, cifs as SMB, fuse.sshfs as
    // FUSE. These are the names shown for a polled folder.
    QCOMPARE(unwatchable_file_system_named(QStringLiteral("nfs4")), std::optional<QString>(QStringLiteral("NFS")));
    QCOMPARE(unwatchable_file_system_named(QStringLiteral("cifs")), std::optional<QString>(QStringLiteral("SMB")));
    QCOMPARE(unwatchable_file_system_named(QStringLiteral("fuse.sshfs")),
             std::optional<QString>(QStringLiteral("FUSE")));
    QCOMPARE(unwatchable_file_system_named(QStringLiteral("ext4")), std::nullopt);

    // The machine's own folders, as the system answers for them.
    test::TestSandbox sandbox;
    // Holds the platform's answer against the generic one instead of a fixed value, so the test
    // does not depend on the kind of file system the sandbox happens to be on.
    QCOMPARE(platform::unwatchable_file_system(sandbox.root()),
             platform::generic::unwatchable_file_system(sandbox.root()));
    const test::OtherVolume volume(sandbox.root());
    // A plain condition and not QSKIP, because a machine without a second volume should still
    // count the checks above as passed.
    if (volume.valid()) {
        QCOMPARE(platform::unwatchable_file_system(volume.folder()), std::nullopt);
    }
}

// A file a rule leaves in place while it is young is taken again at a later listing, unchanged,
// once the rule's clock says it has grown old enough for the archive rule.
void TestRunFolders::left_file_taken_again_once_its_age_rule_holds() {
    World w;
    const std::vector<AppConfig> configs{folder_config(w.sandbox.make_dir(QStringLiteral("logs")), 1)};
    const QString rules_file = w.sandbox.path(QStringLiteral("rules.json"));
    // Both rules match server.log. While it is young the condition of rule 1 fails and rule 2
    // leaves it; once it is over 30 days old both apply, and rule 1 with priority 9 goes before
    // rule 2 with priority 1.
    write(rules_file, R"([
  {"id": 1, "name": "Old logs", "pattern": "*.log", "target_folder": "Archive",
   "conditions": {"older_than_days": 30}, "priority": 9, "enabled": true},
  {"id": 2, "name": "Young logs stay", "pattern": "*.log", "target_folder": "",
   "conditions": {}, "priority": 1, "enabled": true, "action": "leave"}
])");
    // Starts at the real time because the log gets its modification time from the system; its age
    // by this clock is then about zero. Clock and rules engine are declared before the session
    // that uses them, and so outlive it.
    FixedClock clock(std::chrono::system_clock::now());
    RulesEngine rules(rules_file, clock);
    // Shows that both rules were read from the file; otherwise a mistake in the JSON would only
    // surface later as a wrong decision.
    QCOMPARE(rules.rules().size(), 2);
    auto session = w.session(configs, watching(), &rules);
    session->prepare();
    session->start_watch();

    const QString log = QDir(configs[0].watch_folder).filePath(QStringLiteral("server.log"));
    write(log, "a young log");
    QTRY_COMPARE_WITH_TIMEOUT(w.recorder.count(), 1, TRY_MS);
    QCOMPARE(w.recorder.outcomes()[0].reason, DecisionReason::left_by_rule);
    QVERIFY(QFileInfo::exists(log));

    // Moves only the clock, to 31 days against the limit of 30. The file is not touched, so no
    // change on disk can trigger the second look; it has to come from a listing, one second apart
    // here.
    clock.advance(std::chrono::hours(24 * 31));
    QTRY_COMPARE_WITH_TIMEOUT(w.recorder.count(), 2, TRY_MS);
    session->stop_watch();
    // The second entry must be the archive move, so a listing that finds the log still young must
    // not report it again.
    const FileOutcome later = w.recorder.outcomes()[1];
    QCOMPARE(later.reason, DecisionReason::rule);
    QCOMPARE(later.destination, QDir(configs[0].organized_folder).filePath(QStringLiteral("Archive/server.log")));
    QVERIFY(!QFileInfo::exists(log));
    QVERIFY(QFileInfo::exists(later.destination));
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRunFolders)
#include "tst_run_folders.moc"
