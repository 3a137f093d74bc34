// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/watcher/directory_notifier.h"
#include "tests/support/notifier_backends.h"
#include "tests/support/symlink.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace ordivane;
using namespace std::chrono_literals;

namespace {

using test::Backend;
using test::make_backend;

// One line per delivered event: "created <name> file|dir" or "moved <old> -> <new> file|dir",
// names relative to the watched folder.
class EventLog final : public DirectoryEventHandler {
public:
    // cleanPath drops a trailing slash and one is added back, so "/t/watch" and "/t/watch/" both
    // give "/t/watch/". The slash also keeps a sibling such as "/t/watch2/a" from matching the
    // prefix.
    explicit EventLog(QString folder) : prefix_(QDir::cleanPath(folder) + QLatin1Char('/')) {}

    void on_created(const CreatedEvent& event) override {
        add(QStringLiteral("created %1 %2").arg(relative(event.src_path), kind(event.is_directory)));
    }
    void on_moved(const MovedEvent& event) override {
        // The arg overload taking several strings replaces all places in one pass, so a file name
        // that contains "%1" is not expanded again.
        add(QStringLiteral("moved %1 -> %2 %3")
                .arg(relative(event.src_path), relative(event.dest_path), kind(event.is_directory)));
    }
    // Returns true once at least count lines are there, false after five seconds. The condition is
    // checked before sleeping, so an event delivered before this call is not missed. Surplus lines
    // also pass; callers compare the full list afterwards.
    bool wait_for_count(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return lines_.size() >= count; });
    }
    // Returns a copy made under the lock, so the caller can iterate while the notifier goes on
    // adding lines.
    QStringList lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // True when something was recorded, all of it by a single thread, and that thread is not the
    // caller. An empty log gives false. Call it from the test thread, since the answer depends on
    // who asks.
    bool one_foreign_thread() const {
        std::lock_guard lock(mutex_);
        return !mixed_ && thread_ != std::thread::id{} && thread_ != std::this_thread::get_id();
    }

private:
    static QString kind(bool is_directory) { return is_directory ? QStringLiteral("dir") : QStringLiteral("file"); }
    QString relative(const QString& path) const {
        return path.startsWith(prefix_) ? path.mid(prefix_.size()) : QStringLiteral("<outside>");
    }
    void add(const QString& line) {
        {
            std::lock_guard lock(mutex_);
            lines_ << line;
            // Must run before thread_ is overwritten, as it compares with the previous recorder.
            // For deliveries from threads A, A, B the third finds A stored and sets mixed_, which
            // then stays set.
            mixed_ = mixed_ || (thread_ != std::thread::id{} && thread_ != std::this_thread::get_id());
            thread_ = std::this_thread::get_id();
        }
        // Notified after the lock is released, so the woken waiter does not block at once on the
        // mutex.
        changed_.notify_all();
    }

    QString prefix_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    QStringList lines_;
    // The default id stands for "nothing recorded yet".
    std::thread::id thread_;
    bool mixed_ = false;
};

// The inotify descriptors this process holds (none where there is no inotify).
QSet<int> inotify_descriptors() {
    QSet<int> found;
#ifdef Q_OS_LINUX
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString& fd : fds) {
        char target[256] = {};
        const QByteArray link = QByteArrayLiteral("/proc/self/fd/") + fd.toLatin1();
        if (::readlink(link.constData(), target, sizeof target - 1) > 0 && std::strstr(target, "inotify") != nullptr) {
            found.insert(fd.toInt());
        }
    }
#endif
    return found;
}

// How many watches an inotify descriptor holds, from the kernel's own account of it.
int watch_count(int fd) {
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(fd));
    if (!info.open(QIODevice::ReadOnly)) {
        // Distinct from 0, which means an open descriptor without watches.
        return -1;
    }
    // The kernel prints one such line per watch, so three watched folders give 3.
    return static_cast<int>(info.readAll().count("inotify wd:"));
}

} // namespace

class TestDirectoryNotifier final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void events_data();
    void events();
    void stop_before_any_event_data();
    void stop_before_any_event();
    void recursive_watch_follows_subfolders_data();
    void recursive_watch_follows_subfolders();
    void hidden_folders_are_not_entered_data();
    void hidden_folders_are_not_entered();
};

void TestDirectoryNotifier::events_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");
    for (const Backend backend : {Backend::inotify, Backend::polling}) {
        const char* b = backend == Backend::inotify ? "inotify" : "polling";
        QTest::addRow("%s: file created", b) << backend << "create"
                                             << "created a.txt file";
        QTest::addRow("%s: folder created", b) << backend << "mkdir"
                                               << "created sub dir";
        QTest::addRow("%s: renamed within", b) << backend << "rename"
                                               << "moved old.txt -> new.txt file";
        QTest::addRow("%s: folder renamed within", b) << backend << "rename dir"
                                                      << "moved olddir -> newdir dir";
        QTest::addRow("%s: moved in from outside", b) << backend << "move in"
                                                      << "created in.txt file";
        // An entry whose attributes cannot be read is still an entry, and does not stall the watch.
        QTest::addRow("%s: dangling link", b) << backend << "dangling link"
                                              << "created link file";
    }
}

void TestDirectoryNotifier::events() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    QDir dir(watch);
    sandbox.write_file(QStringLiteral("watch/old.txt"), "x");
    sandbox.make_dir(QStringLiteral("watch/olddir"));
    sandbox.write_file(QStringLiteral("outside/in.txt"), "x");

    auto log = std::make_shared<EventLog>(watch);
    auto notifier = make_backend(backend);
    notifier->schedule(log, watch, false);
    notifier->start();

    if (action == QStringLiteral("create")) {
        sandbox.write_file(QStringLiteral("watch/a.txt"), "x");
    } else if (action == QStringLiteral("mkdir")) {
        QVERIFY(dir.mkdir(QStringLiteral("sub")));
    } else if (action == QStringLiteral("rename")) {
        QVERIFY(dir.rename(QStringLiteral("old.txt"), QStringLiteral("new.txt")));
    } else if (action == QStringLiteral("rename dir")) {
        QVERIFY(dir.rename(QStringLiteral("olddir"), QStringLiteral("newdir")));
    } else if (action == QStringLiteral("dangling link")) {
        MAKE_SYMLINK_OR_SKIP(sandbox.path(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("link")));
    } else {
        QVERIFY(QFile::rename(sandbox.path(QStringLiteral("outside/in.txt")), dir.filePath(QStringLiteral("in.txt"))));
    }
    QVERIFY(log->wait_for_count(1));
    QTest::qWait(100); // room for a wrongly doubled event to show up
    notifier->stop();
    notifier->join();
    QCOMPARE(log->lines(), QStringList{expected});
    QVERIFY(log->one_foreign_thread());
}

void TestDirectoryNotifier::stop_before_any_event_data() {
    QTest::addColumn<Backend>("backend");
    QTest::newRow("inotify") << Backend::inotify;
    QTest::newRow("polling") << Backend::polling;
}

// An idle notifier stops at once, and nothing is delivered after join.
void TestDirectoryNotifier::stop_before_any_event() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    auto log = std::make_shared<EventLog>(watch);
    auto notifier = make_backend(backend);
    notifier->schedule(log, watch, false);
    notifier->start();
    notifier->stop();
    notifier->join();
    notifier->join(); // a second join returns as well
    // Written after join, so a delivery thread still running would add a line during the wait
    // below.
    sandbox.write_file(QStringLiteral("watch/late.txt"), "x");
    QTest::qWait(200);
    QVERIFY(log->lines().isEmpty());
}

void TestDirectoryNotifier::recursive_watch_follows_subfolders_data() {
    QTest::addColumn<Backend>("backend");
    QTest::newRow("inotify") << Backend::inotify;
    QTest::newRow("polling") << Backend::polling;
}

// Files arriving anywhere in the tree are seen: in folders there at the start, in folders made
// or moved in later, in a folder made again after it was removed; never in an excluded folder.
void TestDirectoryNotifier::recursive_watch_follows_subfolders() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    sandbox.make_dir(QStringLiteral("watch/old/deep"));
    sandbox.make_dir(QStringLiteral("watch/Organized/Documents"));
    sandbox.write_file(QStringLiteral("outside/tree/c.txt"), "c");
    const QSet<int> inotify_before = inotify_descriptors();
    auto log = std::make_shared<EventLog>(watch);
    auto notifier = make_backend(backend);
    notifier->set_excluded_folders({QDir(watch).filePath(QStringLiteral("Organized"))});
    notifier->schedule(log, watch, true);
    notifier->start();
    // The inotify backend's own descriptor: one watch per folder, the excluded ones left out.
    const QSet<int> ours = inotify_descriptors() - inotify_before;
    const auto watches = [&] { return ours.size() == 1 ? watch_count(*ours.begin()) : -1; };
    if (backend == Backend::inotify) {
        QCOMPARE(watches(), 3); // watch, old, old/deep
    }

    const auto seen = [&](const QString& line) {
        return QTest::qWaitFor([&] { return log->lines().contains(line); }, 5000);
    };
    sandbox.write_file(QStringLiteral("watch/old/deep/a.txt"), "a");
    QVERIFY(seen(QStringLiteral("created old/deep/a.txt file")));
    QVERIFY(QDir(watch).mkdir(QStringLiteral("new")));
    QVERIFY(seen(QStringLiteral("created new dir")));
    sandbox.write_file(QStringLiteral("watch/new/b.txt"), "b");
    QVERIFY(seen(QStringLiteral("created new/b.txt file")));
    sandbox.write_file(QStringLiteral("watch/Organized/Documents/x.txt"), "x");
    QVERIFY(QFile::rename(sandbox.path(QStringLiteral("outside/tree")), QDir(watch).filePath(QStringLiteral("tree"))));
    QVERIFY(seen(QStringLiteral("created tree/c.txt file")));
    if (backend == Backend::inotify) {
        QTRY_COMPARE(watches(), 5); // and new, tree
    }
    QVERIFY(QDir(QDir(watch).filePath(QStringLiteral("new"))).removeRecursively());
    if (backend == Backend::inotify) {
        QTRY_COMPARE(watches(), 4);
    }
    // Windows keeps a removed folder's name until every handle on it is closed, the watcher's too.
    bool made = false;
    QVERIFY(QTest::qWaitFor(
        [&] {
            made = made || QDir(watch).mkdir(QStringLiteral("new"));
            return made;
        },
        10000));
    QTest::qWait(300); // the polling backend notes the new folder on its own change signal
    sandbox.write_file(QStringLiteral("watch/new/d.txt"), "d");
    QVERIFY(seen(QStringLiteral("created new/d.txt file")));
    QTest::qWait(200); // room for an event from the excluded folder to show up
    notifier->stop();
    notifier->join();

    QStringList files;
    for (const QString& line : log->lines()) {
        if (line.endsWith(QLatin1String(" file")) && !files.contains(line)) {
            files << line;
        }
    }
    files.sort();
    QCOMPARE(files, (QStringList{"created new/b.txt file", "created new/d.txt file", "created old/deep/a.txt file",
                                 "created tree/c.txt file"}));
    QVERIFY(log->one_foreign_thread());
}

void TestDirectoryNotifier::hidden_folders_are_not_entered_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("hidden_too"); // hidden folders excluded
    for (const bool hidden_too : {true, false}) {
        QTest::addRow("inotify, hidden %s", hidden_too ? "excluded" : "entered") << Backend::inotify << hidden_too;
        QTest::addRow("polling, hidden %s", hidden_too ? "excluded" : "entered") << Backend::polling << hidden_too;
    }
}

// A repository's or a cache's folder is some program's own: a recursive watch does not go into a
// folder whose name starts with "." unless asked to, neither one there at the start nor a new one.
void TestDirectoryNotifier::hidden_folders_are_not_entered() {
    QFETCH(Backend, backend);
    QFETCH(bool, hidden_too);
    SKIP_UNBUILT_BACKEND(backend);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    sandbox.make_dir(QStringLiteral("watch/.git/objects"));
    auto log = std::make_shared<EventLog>(watch);
    auto notifier = make_backend(backend);
    notifier->set_excluded_folders({}, hidden_too);
    notifier->schedule(log, watch, true);
    notifier->start();
    const auto seen = [&](const QString& line) {
        return QTest::qWaitFor([&] { return log->lines().contains(line); }, 5000);
    };
    QVERIFY(QDir(watch).mkdir(QStringLiteral(".cache")));
    QVERIFY(QDir(watch).mkdir(QStringLiteral("visible")));
    QVERIFY(seen(QStringLiteral("created visible dir")));
    QTest::qWait(300); // the polling backend notes the new folders on its own change signal
    sandbox.write_file(QStringLiteral("watch/.git/objects/a.txt"), "a");
    sandbox.write_file(QStringLiteral("watch/.cache/b.txt"), "b");
    sandbox.write_file(QStringLiteral("watch/visible/c.txt"), "c");
    QVERIFY(seen(QStringLiteral("created visible/c.txt file")));
    if (!hidden_too) {
        QVERIFY(seen(QStringLiteral("created .git/objects/a.txt file")));
        QVERIFY(seen(QStringLiteral("created .cache/b.txt file")));
    }
    QTest::qWait(300); // room for an event from a hidden folder to show up
    notifier->stop();
    notifier->join();
    QStringList files;
    for (const QString& line : log->lines()) {
        if (line.endsWith(QLatin1String(" file")) && !files.contains(line)) {
            files << line;
        }
    }
    files.sort();
    const QStringList expected =
        hidden_too
            ? QStringList{"created visible/c.txt file"}
            : QStringList{"created .cache/b.txt file", "created .git/objects/a.txt file", "created visible/c.txt file"};
    QCOMPARE(files, expected);
}

QTEST_GUILESS_MAIN(TestDirectoryNotifier)
#include "tst_directory_notifier.moc"
