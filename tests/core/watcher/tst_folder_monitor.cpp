// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/platform/native_path.h"
#include "app/core/watcher/watcher.h"
#include "tests/support/log_capture.h"
#include "tests/support/notifier_backends.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <filesystem>

#include <cstdio>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace ordivane;
using namespace std::chrono_literals;

namespace {

using test::Backend;
using test::make_backend;

// Short pauses keep the suite fast; the half-second default has a test of its own.
WatchTimings fast_timings() {
    // Other waits in the suite are chosen against these values: a 400 ms wait outlasts two pauses
    // of 150 ms, and a 900 ms wait outlasts five. The 20 s longest wait exceeds the 10 s default
    // of Recorder::wait_for, so a hand-over that came just because the longest wait ran out would
    // be too late for a test waiting with that default.
    WatchTimings timings;
    timings.pause = 150ms;
    timings.settle = 30ms;
    timings.step = 150ms;
    timings.max_wait = 20s;
    return timings;
}

// One hand-over as seen from inside the callback. The size stays at -1 when the path no longer
// exists at that moment, which tells a vanished file from an empty one of size 0. The time comes
// from the steady clock, so it can be compared with time points the test thread takes.
struct Call {
    QString name;
    qint64 size_at_call = -1;
    std::chrono::steady_clock::time_point at;
};

// Collects callback calls made on the notifier's thread.
class Recorder {
public:
    // The returned function keeps a pointer to this recorder, so the recorder has to outlive the
    // monitor that calls it. The tests declare the recorder first, and locals are destroyed in
    // reverse order.
    FileCallback callback() {
        return [this](const QString& path) {
            // Size and time are taken before the lock, so waiting for a test thread that holds the
            // mutex does not shift them. The file is examined now, not when the test reads the
            // result, because it may have grown or gone by then.
            Call call{QFileInfo(path).fileName(), QFileInfo(path).exists() ? QFileInfo(path).size() : -1,
                      std::chrono::steady_clock::now()};
            {
                std::lock_guard lock(mutex_);
                calls_.push_back(call);
                // A default-constructed id stands for "no call yet". After that, the id is
                // compared with that of the previous call, and one change of thread sets the flag
                // for good, even if later calls return to the first thread.
                if (thread_id_ != std::thread::id{} && thread_id_ != std::this_thread::get_id()) {
                    overlapping_threads_ = true;
                }
                thread_id_ = std::this_thread::get_id();
            }
            // Notified once the lock is released, so a woken waiter can take the mutex at once.
            changed_.notify_all();
        };
    }
    // The predicate is checked before the first sleep as well, so a call that arrived before the
    // test began to wait still counts. On timeout the result is false, and the caller's QVERIFY
    // turns that into a failure.
    bool wait_for(const QString& name, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) { return c.name == name; });
        });
    }
    // Satisfied by more calls than asked for, so a test that cares about repeats has to compare
    // the exact number afterwards.
    bool wait_for_count(int count, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return static_cast<int>(calls_.size()) >= count; });
    }
    QStringList names() const {
        std::lock_guard lock(mutex_);
        QStringList result;
        for (const Call& call : calls_) {
            result << call.name;
        }
        return result;
    }
    // Returns a copy, so a test can index and compare the calls without holding the lock while the
    // callback may still be adding to them.
    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // False also when no call was recorded at all, and false when the calls ran on the thread
    // asking. It is therefore meant to be asked from the test thread after at least one hand-over.
    bool same_thread_throughout() const {
        std::lock_guard lock(mutex_);
        return !overlapping_threads_ && thread_id_ != std::thread::id{} && thread_id_ != std::this_thread::get_id();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
    std::thread::id thread_id_;
    bool overlapping_threads_ = false;
};

// Opening with WriteOnly empties an existing file, and the QFile destructor flushes and closes it,
// so the content is complete on return. The default content is 7 bytes long, which
// default_pause_is_half_a_second relies on. QVERIFY2 returns from this helper alone: a failed open
// marks the test as failed, but the caller carries on.
void write(const QString& path, const QByteArray& content = "content") {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// Sorts after every scenario name, so in either backend its callback comes last.
const QString sentinel = QStringLiteral("zzzz_sentinel.txt");

// What happens in the watch folder after the monitor has started. The data function pairs each
// value with the names that must be handed over, and the switch in reports_files_that_come_in
// carries it out.
enum class Scenario {
    created,
    moved_in,
    renamed_within,
    subfolder,
    file_in_subfolder,
    created_and_deleted,
    temporary_then_final,
    download_then_final,
    office_lock_file,
    moved_out,
};

// Holds the notifier's event thread in its first created event until opened, so the kernel's
// queue fills up behind it: a real overflow of the real notifier.
class Gate {
public:
    // Tells wait_entered() that the event thread has arrived, then blocks until open(). The wait
    // releases the mutex, which is what lets open() get in. Once open, later calls pass straight
    // through, so one opening serves the whole flood.
    void pass() {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    // Gives up after 10 s with false, so a created event that does not arrive fails the test and
    // does not hang it.
    bool wait_entered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return entered_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// Passes events on to the monitor's own handler, with two additions: created events go through the
// gate first, and reports of lost events are counted. The count is atomic because the notifier's
// thread raises it while the test thread reads it.
class GatedHandler final : public DirectoryEventHandler {
public:
    GatedHandler(std::shared_ptr<DirectoryEventHandler> inner, Gate& gate) : inner_(std::move(inner)), gate_(gate) {}
    void on_created(const CreatedEvent& event) override {
        gate_.pass();
        inner_->on_created(event);
    }
    void on_moved(const MovedEvent& event) override { inner_->on_moved(event); }
    void on_removed(const RemovedEvent& event) override { inner_->on_removed(event); }
    void on_events_lost() override {
        ++lost;
        inner_->on_events_lost();
    }
    void on_folder_gone(const QString& reason) override { inner_->on_folder_gone(reason); }
    std::atomic<int> lost{0};

private:
    std::shared_ptr<DirectoryEventHandler> inner_;
    Gate& gate_;
};

// Wraps a real notifier and slips a GatedHandler between it and the monitor's handler when
// schedule() is called. The handler is kept in a public member so that the test can read its count
// of lost events; it is null until schedule() has run.
class GatedNotifier final : public DirectoryNotifier {
public:
    GatedNotifier(std::unique_ptr<DirectoryNotifier> inner, Gate& gate) : inner_(std::move(inner)), gate_(gate) {}
    void schedule(std::shared_ptr<DirectoryEventHandler> handler, const QString& folder, bool recursive) override {
        handler_ = std::make_shared<GatedHandler>(std::move(handler), gate_);
        inner_->schedule(handler_, folder, recursive);
    }
    void start() override { inner_->start(); }
    void stop() override {
        // The gate has to open before the inner notifier stops. An event thread still held in
        // pass() could not finish, and a join() waiting for it would hang, for instance when a
        // test stops early with the gate closed.
        gate_.open();
        inner_->stop();
    }
    void join() override { inner_->join(); }
    std::shared_ptr<GatedHandler> handler_;

private:
    std::unique_ptr<DirectoryNotifier> inner_;
    Gate& gate_;
};

// Hears nothing at all, as inotify on a network share hears nothing another machine does.
class DeafNotifier final : public DirectoryNotifier {
public:
    void schedule(std::shared_ptr<DirectoryEventHandler>, const QString&, bool) override {}
    void start() override {}
    void stop() override {}
    void join() override {}
};

// Gives 0 when the file cannot be opened or does not hold a number, and the caller takes that as
// "unknown" and skips. The attribute is there because the one call is compiled only in builds with
// the inotify backend.
[[maybe_unused]] int kernel_queue_limit() {
    QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    return limit.open(QIODevice::ReadOnly) ? limit.readAll().trimmed().toInt() : 0;
}

// Collects the folder-gone reports.
struct GoneReports {
    // The mutex is needed because the report may come from the notifier's thread while the test
    // polls seen(). As with Recorder, the returned function keeps a pointer to this object, so it
    // must be declared before the monitor.
    FolderGoneCallback callback() {
        return [this](const QString& reason) {
            std::lock_guard lock(mutex);
            reasons << reason;
        };
    }
    QStringList seen() {
        std::lock_guard lock(mutex);
        return reasons;
    }
    std::mutex mutex;
    QStringList reasons;
};

// The ways a download keeps its final name from being ready. Two end with the sibling renamed over
// the final name (firefox_part, qbittorrent_rename) and two with the sibling removed
// (aria2_control, safari_bundle).
enum class Hold { firefox_part, aria2_control, qbittorrent_rename, safari_bundle };
enum class Gone { deleted, renamed, unmounted };

// Calls the given function once per backend, with the backend's name as prefix for the row. The
// prefix keeps row names distinct when the same case is added for both backends.
void add_backend_rows(const std::function<void(const char*, Backend)>& add) {
    add("inotify", Backend::inotify);
    add("polling", Backend::polling);
}

} // namespace

// QTest keeps row values as Qt meta types, so the enums have to be declared before addColumn and
// QFETCH use them. The macro specializes a Qt template and therefore stands outside the anonymous
// namespace.
Q_DECLARE_METATYPE(Scenario)
Q_DECLARE_METATYPE(Hold)
Q_DECLARE_METATYPE(Gone)

class TestFolderMonitor final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the tests by their being private slots and runs them in this order. A slot
    // with the suffix _data is not a test itself: it runs before the test of the same name and
    // supplies its rows.
    void scan_interval_takes_files_no_event_announced();
    void reports_files_that_come_in_data();
    void reports_files_that_come_in();
    void growing_file_data();
    void growing_file();
    void stop_ends_a_growing_file_wait_data();
    void stop_ends_a_growing_file_wait();
    void stop_finishes_the_event_in_hand_data();
    void stop_finishes_the_event_in_hand();
    void start_and_stop_twice_data();
    void start_and_stop_twice();
    void start_fails_on_a_folder_it_cannot_watch_data();
    void start_fails_on_a_folder_it_cannot_watch();
    void failing_callback_keeps_the_watch_data();
    void failing_callback_keeps_the_watch();
    void default_pause_is_half_a_second();
    void in_progress_names_data();
    void in_progress_names();
    void held_while_a_sibling_downloads_data();
    void held_while_a_sibling_downloads();
    void empty_placeholders_data();
    void empty_placeholders();
    void burst_waits_overlap_data();
    void burst_waits_overlap();
    void lost_events_relist_the_folder();
    void watch_folder_gone_data();
    void watch_folder_gone();
    void left_alone_until_changed_data();
    void left_alone_until_changed();
    void quiet_period_data();
    void quiet_period();

private:
    // Declared outside the slots section, since Qt Test would otherwise run it as a test of its
    // own.
    static void add_backend_columns();
};

void TestFolderMonitor::add_backend_columns() {
    QTest::addColumn<Backend>("backend");
}

void TestFolderMonitor::reports_files_that_come_in_data() {
    add_backend_columns();
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QStringList>("expected");
    const QStringList none;
    for (const Backend backend : {Backend::inotify, Backend::polling}) {
        const char* b = backend == Backend::inotify ? "inotify" : "polling";
        // The values must be streamed in the order in which the columns were added: backend,
        // scenario, expected.
        const auto row = [&](const char* name, Scenario scenario, const QStringList& expected) {
            QTest::addRow("%s: %s", b, name) << backend << scenario << expected;
        };
        row("created", Scenario::created, {QStringLiteral("a.txt")});
        row("moved in", Scenario::moved_in, {QStringLiteral("b.txt")});
        row("renamed within", Scenario::renamed_within, {QStringLiteral("d.txt")});
        row("new subfolder", Scenario::subfolder, none);
        row("file in a subfolder", Scenario::file_in_subfolder, none);
        // The .crdownload name counts as in progress and is not expected to be reported, so the
        // rename to h.pdf is the one arrival. Compare the inotify row for g.abc, an ordinary name,
        // where both names are expected.
        row("download then final name", Scenario::download_then_final, {QStringLiteral("h.pdf")});
        row("office lock file", Scenario::office_lock_file, none);
        row("moved out", Scenario::moved_out, none);
        // A listing diff cannot see an entry that lived between two listings, so these two
        // belong to the event-based backend only.
        if (backend == Backend::inotify) {
            // The event alone is enough for a hand-over: f.txt is expected although it was removed
            // straight after it was written. A callback must therefore cope with a path that no
            // longer exists.
            row("created and deleted", Scenario::created_and_deleted, {QStringLiteral("f.txt")});
            row("temporary name then final name", Scenario::temporary_then_final,
                {QStringLiteral("g.abc"), QStringLiteral("g.txt")});
        }
    }
}

void TestFolderMonitor::reports_files_that_come_in() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    QFETCH(Scenario, scenario);
    QFETCH(QStringList, expected);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const QString outside = sandbox.make_dir(QStringLiteral("outside"));
    const QDir dir(watch);
    sandbox.make_dir(QStringLiteral("watch/sub"));
    // Both files are in place before the monitor starts, so neither counts as having come in. The
    // final comparison with the exact list would show them if they were reported.
    write(dir.filePath(QStringLiteral("c.txt")));
    write(dir.filePath(QStringLiteral("leaving.txt")));

    Recorder recorder;
    FolderMonitor monitor(watch, recorder.callback(), make_backend(backend), fast_timings());
    monitor.start();

    switch (scenario) {
    case Scenario::created:
        write(dir.filePath(QStringLiteral("a.txt")));
        break;
    case Scenario::moved_in:
        // Written outside the watch folder first, so that what the monitor sees is a complete file
        // appearing by rename and not a file being created and filled.
        write(QDir(outside).filePath(QStringLiteral("b.txt")));
        QVERIFY(QFile::rename(QDir(outside).filePath(QStringLiteral("b.txt")), dir.filePath(QStringLiteral("b.txt"))));
        break;
    case Scenario::renamed_within:
        QVERIFY(QFile::rename(dir.filePath(QStringLiteral("c.txt")), dir.filePath(QStringLiteral("d.txt"))));
        break;
    case Scenario::subfolder:
        QVERIFY(dir.mkdir(QStringLiteral("new_folder")));
        break;
    case Scenario::file_in_subfolder:
        write(dir.filePath(QStringLiteral("sub/e.txt")));
        break;
    case Scenario::created_and_deleted:
        write(dir.filePath(QStringLiteral("f.txt")));
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("f.txt"))));
        break;
    case Scenario::temporary_then_final:
        write(dir.filePath(QStringLiteral("g.abc")));
        QVERIFY(QFile::rename(dir.filePath(QStringLiteral("g.abc")), dir.filePath(QStringLiteral("g.txt"))));
        break;
    case Scenario::download_then_final:
        write(dir.filePath(QStringLiteral("h.pdf.crdownload")));
        QVERIFY(QFile::rename(dir.filePath(QStringLiteral("h.pdf.crdownload")), dir.filePath(QStringLiteral("h.pdf"))));
        break;
    case Scenario::office_lock_file:
        write(dir.filePath(QStringLiteral("~$report.docx")));
        break;
    case Scenario::moved_out:
        QVERIFY(QFile::rename(dir.filePath(QStringLiteral("leaving.txt")),
                              QDir(outside).filePath(QStringLiteral("leaving.txt"))));
        break;
    }
    // The sentinel comes after whatever the scenario hands over: a file whose wait started
    // again (its writer was held up between creating and filling it) still goes before it.
    for (const QString& name : expected) {
        QVERIFY(recorder.wait_for(name));
    }
    // Let the scenario's events be observed before the sentinel arrives.
    QTest::qWait(50);
    write(dir.filePath(sentinel));
    QVERIFY(recorder.wait_for(sentinel));
    // Stopped before the names are read, so the list can no longer change while it is compared.
    monitor.stop();

    QStringList seen = recorder.names();
    // The sentinel must be the last name, and removing it leaves just what the scenario produced.
    // For a scenario that expects nothing, the sentinel's arrival is what shows the monitor was
    // working and the silence was genuine.
    QCOMPARE(seen.takeLast(), sentinel);
    QCOMPARE(seen, expected);
    QVERIFY(recorder.same_thread_throughout());
}

void TestFolderMonitor::growing_file_data() {
    add_backend_columns();
    QTest::addColumn<int>("max_wait_ms");
    QTest::addColumn<bool>("handed_over_complete");
    for (const Backend backend : {Backend::inotify, Backend::polling}) {
        const char* b = backend == Backend::inotify ? "inotify" : "polling";
        QTest::addRow("%s: waits until it holds still", b) << backend << 20000 << true;
        // A longest wait of 300 ms is shorter than the 500 ms pause and far shorter than the
        // growth of about 2.4 s, so the file has to be handed over while it is still being
        // written.
        QTest::addRow("%s: longest wait reached", b) << backend << 300 << false;
    }
}

// The file grows for about 2.4 s, far beyond the half-second pause: it must not be handed over
// before it holds still, unless the longest wait runs out first.
void TestFolderMonitor::growing_file() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    QFETCH(int, max_wait_ms);
    QFETCH(bool, handed_over_complete);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    WatchTimings timings = fast_timings();
    // Many writes per pause, so a writer descheduled for a moment still shows growth.
    timings.pause = 500ms;
    // The other tests keep 150 ms here; the step is raised along with the pause so that a check
    // still spans many of the 30 ms writes.
    timings.step = 300ms;
    timings.max_wait = std::chrono::milliseconds(max_wait_ms);
    Recorder recorder;
    FolderMonitor monitor(watch, recorder.callback(), make_backend(backend), timings);
    monitor.start();

    const QString path = QDir(watch).filePath(QStringLiteral("big.iso"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const int chunks = 80;
    std::chrono::steady_clock::time_point last_write;
    for (int i = 0; i < chunks; ++i) {
        // Taken before the write. If this thread is held up between the two lines, the measured
        // gap comes out longer, not shorter, so a correct monitor cannot fail the check against
        // the pause.
        last_write = std::chrono::steady_clock::now();
        file.write(QByteArray(1024, 'x'));
        // QFile buffers small writes. Without the flush, several chunks of 1024 bytes would reach
        // the file system together and the file would seem to hold still in between.
        file.flush();
        std::this_thread::sleep_for(30ms);
    }
    file.close();

    QVERIFY(recorder.wait_for(QStringLiteral("big.iso")));
    monitor.stop();
    const std::vector<Call> calls = recorder.calls();
    // One hand-over in both rows. In the row that runs into the longest wait, the file goes on
    // growing after it was handed over, and that must not bring a second call.
    QCOMPARE(calls.size(), size_t(1));
    if (handed_over_complete) {
        // 80 chunks of 1024 bytes make 81920 bytes. The size was read inside the callback, so a
        // smaller number means the file was handed over before its last write.
        QCOMPARE(calls[0].size_at_call, qint64(chunks * 1024));
        QVERIFY(calls[0].at - last_write >= timings.pause);
    } else {
        QVERIFY2(calls[0].size_at_call < chunks * 1024, qPrintable(QString::number(calls[0].size_at_call)));
    }
}

void TestFolderMonitor::stop_ends_a_growing_file_wait_data() {
    add_backend_columns();
    QTest::newRow("inotify") << Backend::inotify;
    QTest::newRow("polling") << Backend::polling;
}

// With the longest wait at 20 s, a stop that did not cut the wait short would hang here.
void TestFolderMonitor::stop_ends_a_growing_file_wait() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    Recorder recorder;
    WatchTimings timings = fast_timings();
    timings.pause = 500ms; // many writes per pause: a writer descheduled for a moment still grows it
    timings.step = 300ms;
    FolderMonitor monitor(watch, recorder.callback(), make_backend(backend), timings);
    monitor.start();

    QFile file(QDir(watch).filePath(QStringLiteral("download.bin")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Atomic because the test thread clears it while the writer thread reads it. The writer uses
    // file without a lock, which works because the test thread does not touch the file until after
    // the join.
    std::atomic<bool> keep_writing{true};
    std::thread writer([&] {
        while (keep_writing.load()) {
            file.write(QByteArray(512, 'y'));
            file.flush();
            std::this_thread::sleep_for(20ms);
        }
    });
    std::this_thread::sleep_for(1200ms); // past the pause, inside the extra wait
    const auto before = std::chrono::steady_clock::now();
    monitor.stop();
    const auto stop_took = std::chrono::steady_clock::now() - before;
    // The writer is ended and joined before the first check. A failing QVERIFY returns from the
    // function, and destroying a std::thread that is still joinable ends the whole program.
    keep_writing.store(false);
    writer.join();

    QVERIFY(!monitor.is_running());
    // The bound lies well between a prompt stop and the 20 s longest wait, which leaves room for a
    // slow machine but not for a wait that ran its course.
    QVERIFY2(stop_took < 5s, "stop waited for the growing file");
    // Stopping drops a file that is still growing; it is not handed over half written.
    QVERIFY(recorder.names().isEmpty());
}

void TestFolderMonitor::stop_finishes_the_event_in_hand_data() {
    add_backend_columns();
    QTest::newRow("inotify") << Backend::inotify;
    QTest::newRow("polling") << Backend::polling;
}

void TestFolderMonitor::stop_finishes_the_event_in_hand() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    // Declared before the monitor, because the callback refers to them from another thread and
    // they must still exist as long as the monitor does.
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    FolderMonitor monitor(
        watch,
        [&](const QString&) {
            ++calls;
            entered.store(true);
            // Long enough for stop() to be called while the callback is still running. If stop()
            // returned without waiting for it, finished would most likely still be false at the
            // check right after.
            std::this_thread::sleep_for(300ms);
            finished.store(true);
        },
        make_backend(backend), fast_timings());
    monitor.start();
    write(QDir(watch).filePath(QStringLiteral("slow.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(entered.load(), 5000);
    monitor.stop();
    QVERIFY(finished.load());

    // Written into the folder after stop() has returned, so a second call here would mean that the
    // watch outlived it.
    write(QDir(watch).filePath(QStringLiteral("after_stop.txt")));
    QTest::qWait(400); // longer than the pause: a live watch would have called back by now
    QCOMPARE(calls.load(), 1);
}

void TestFolderMonitor::start_and_stop_twice_data() {
    add_backend_columns();
    QTest::newRow("inotify") << Backend::inotify;
    QTest::newRow("polling") << Backend::polling;
}

void TestFolderMonitor::start_and_stop_twice() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    test::LogCapture log;
    Recorder recorder;
    FolderMonitor monitor(watch, recorder.callback(), make_backend(backend), fast_timings());
    QVERIFY(!monitor.is_running());
    monitor.start();
    // The second start must change nothing: no exception, no second watch, and no second "Started
    // monitoring" line in the log compared below.
    monitor.start();
    QVERIFY(monitor.is_running());

    write(QDir(watch).filePath(QStringLiteral("once.txt")));
    QVERIFY(recorder.wait_for(QStringLiteral("once.txt")));
    // If the folder were watched twice, once.txt would be expected twice. Waiting for a later file
    // gives such a repeat time to appear before the exact list is compared.
    write(QDir(watch).filePath(sentinel));
    QVERIFY(recorder.wait_for(sentinel));
    QCOMPARE(recorder.names(), (QStringList{QStringLiteral("once.txt"), sentinel}));

    monitor.stop();
    QVERIFY(!monitor.is_running());
    // A repeated stop is allowed and silent. The INFO messages must be exactly one start line and
    // one stop line, although each method was called twice.
    monitor.stop();
    QCOMPARE(log.messages_at(QStringLiteral("INFO")),
             (QStringList{QStringLiteral("Started monitoring ") + watch, QStringLiteral("Stopped monitoring")}));

    // One watch per monitor: a stopped monitor is not started again.
    QVERIFY_THROWS_EXCEPTION(NotifierError, monitor.start());
    // The failed start must leave the monitor in the stopped state, not half running.
    QVERIFY(!monitor.is_running());
}

void TestFolderMonitor::start_fails_on_a_folder_it_cannot_watch_data() {
    add_backend_columns();
    QTest::addColumn<QString>("what");
    for (const Backend backend : {Backend::inotify, Backend::polling}) {
        const char* b = backend == Backend::inotify ? "inotify" : "polling";
        QTest::addRow("%s: missing folder", b) << backend << QStringLiteral("missing");
        QTest::addRow("%s: a file", b) << backend << QStringLiteral("file");
    }
}

void TestFolderMonitor::start_fails_on_a_folder_it_cannot_watch() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    QFETCH(QString, what);
    test::TestSandbox sandbox;
    // A path that exists but is a plain file must be refused in the same way as a path that does
    // not exist at all.
    const QString path = what == QStringLiteral("file") ? sandbox.write_file(QStringLiteral("plain.txt"), "x")
                                                        : sandbox.path(QStringLiteral("no/such/folder"));
    test::LogCapture log;
    FolderMonitor monitor(
        path, [](const QString&) {}, make_backend(backend), fast_timings());
    QVERIFY_THROWS_EXCEPTION(NotifierError, monitor.start());
    QVERIFY(!monitor.is_running());
    // The start message may be logged only once the watch stands. A failed start reports through
    // the exception and leaves the log empty.
    QVERIFY(log.messages().isEmpty());
}

void TestFolderMonitor::failing_callback_keeps_the_watch_data() {
    add_backend_columns();
    QTest::newRow("inotify") << Backend::inotify;
    QTest::newRow("polling") << Backend::polling;
}

void TestFolderMonitor::failing_callback_keeps_the_watch() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    test::LogCapture log;
    Recorder recorder;
    // Fetched once here and called from the wrapper below, which adds a failure for one name and
    // records the rest.
    FileCallback record = recorder.callback();
    FolderMonitor monitor(
        watch,
        [&](const QString& path) {
            if (path.endsWith(QStringLiteral("bad.txt"))) {
                // Leaves the callback on the monitor's side. The monitor has to catch it and log
                // the text of what() together with the full path; an exception escaping a thread's
                // function would end the program.
                throw std::runtime_error("disk on fire");
            }
            record(path);
        },
        make_backend(backend), fast_timings());
    monitor.start();
    write(QDir(watch).filePath(QStringLiteral("bad.txt")));
    const QStringList failure{
        QStringLiteral("Error processing %1: disk on fire").arg(QDir(watch).filePath(QStringLiteral("bad.txt")))};
    // Polled, because the error is logged on another thread after the pause. The good file is
    // written only after this, so its arrival shows that the watch outlived the failure.
    QTRY_COMPARE_WITH_TIMEOUT(log.messages_at(QStringLiteral("ERROR")), failure, 10000);
    write(QDir(watch).filePath(QStringLiteral("good.txt")));
    QVERIFY(recorder.wait_for(QStringLiteral("good.txt")));
    monitor.stop();
    // Still a single error after a later file has gone through: by then the failed file has not
    // been tried again.
    QCOMPARE(log.messages_at(QStringLiteral("ERROR")), failure);
}

void TestFolderMonitor::default_pause_is_half_a_second() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    Recorder recorder;
    // Built without a notifier or timings, unlike in the other tests, so that the defaults are
    // what is measured.
    FolderMonitor monitor(watch, recorder.callback());
    monitor.start();
    // Noted before the file is written, so the measured span includes the write and cannot come
    // out shorter than the pause really kept.
    const auto written = std::chrono::steady_clock::now();
    write(QDir(watch).filePath(QStringLiteral("note.txt")));
    QVERIFY(recorder.wait_for(QStringLiteral("note.txt")));
    monitor.stop();
    QVERIFY(recorder.calls()[0].at - written >= 500ms);
    QCOMPARE(recorder.calls()[0].size_at_call, qint64(7));
}

void TestFolderMonitor::in_progress_names_data() {
    // These paths need not exist: the test concerns the name alone. The rows fix the rules: the
    // ending decides regardless of case, so COPY.TMP counts and part.txt does not; something must
    // stand before the ending, so .tmp does not count; and the prefix of an office lock file is
    // looked for in the file name, not in a folder above it.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("in_progress");
    QTest::newRow("chrome") << QStringLiteral("/w/movie.mp4.crdownload") << true;
    QTest::newRow("firefox") << QStringLiteral("/w/movie.mp4.part") << true;
    QTest::newRow("partial") << QStringLiteral("/w/a.partial") << true;
    QTest::newRow("safari") << QStringLiteral("/w/a.zip.download") << true;
    QTest::newRow("tmp upper case") << QStringLiteral("/w/COPY.TMP") << true;
    QTest::newRow("office lock") << QStringLiteral("/w/~$report.docx") << true;
    QTest::newRow("plain") << QStringLiteral("/w/report.docx") << false;
    QTest::newRow("part inside name") << QStringLiteral("/w/part.txt") << false;
    QTest::newRow("tilde without dollar") << QStringLiteral("/w/~notes.txt") << false;
    QTest::newRow("dot file only") << QStringLiteral("/w/.tmp") << false;
    QTest::newRow("lock name in folder part only") << QStringLiteral("/~$x/real.pdf") << false;
}

void TestFolderMonitor::in_progress_names() {
    QFETCH(QString, path);
    QFETCH(bool, in_progress);
    QCOMPARE(is_in_progress_name(path), in_progress);
}

void TestFolderMonitor::held_while_a_sibling_downloads_data() {
    add_backend_columns();
    QTest::addColumn<Hold>("hold");
    add_backend_rows([](const char* b, Backend backend) {
        QTest::addRow("%s: firefox part renamed over the placeholder", b) << backend << Hold::firefox_part;
        QTest::addRow("%s: aria2 control file removed", b) << backend << Hold::aria2_control;
        QTest::addRow("%s: qbittorrent name renamed to the final one", b) << backend << Hold::qbittorrent_rename;
        QTest::addRow("%s: safari bundle removed", b) << backend << Hold::safari_bundle;
    });
}

// The final name is there long before the data is: the file must not be handed over while its
// sibling exists, and must be handed over, complete and once, when the sibling goes away.
void TestFolderMonitor::held_while_a_sibling_downloads() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    QFETCH(Hold, hold);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const QDir dir(watch);
    Recorder recorder;
    FolderMonitor monitor(watch, recorder.callback(), make_backend(backend), fast_timings());
    monitor.start();

    const QString final_path = dir.filePath(QStringLiteral("name.pdf"));
    const QByteArray data(64 * 1024, 'p');
    QString sibling;
    switch (hold) {
    case Hold::firefox_part:
        // The final name is written first here, but empty, and an empty file is not handed over.
        // In the other three cases the sibling comes first, so that the filled file does not stand
        // alone even for a moment.
        sibling = final_path + QStringLiteral(".part");
        write(final_path, QByteArray());
        write(sibling, data);
        break;
    case Hold::aria2_control:
        sibling = final_path + QStringLiteral(".aria2");
        write(sibling, "control");
        write(final_path, data);
        break;
    case Hold::qbittorrent_rename:
        sibling = final_path + QStringLiteral(".!qB");
        write(sibling, data);
        write(final_path, "older copy of the name"); // a stale file of the same name beside it
        break;
    case Hold::safari_bundle:
        sibling = final_path + QStringLiteral(".download");
        // This sibling is a folder, not a file, so the monitor has to respect directories with
        // such a name too.
        QVERIFY(dir.mkdir(QStringLiteral("name.pdf.download")));
        write(final_path, data);
        break;
    }
    // Many pauses long: nothing may be handed over meanwhile.
    QTest::qWait(900);
    QCOMPARE(recorder.names(), QStringList());

    // Taken before the sibling goes away, so a call with an earlier time was certainly made while
    // the file should have been held.
    const auto released = std::chrono::steady_clock::now();
    switch (hold) {
    case Hold::firefox_part:
    case Hold::qbittorrent_rename: {
        // Over the final name, as the programs do (rename(2); MoveFileExW replacing it on Windows).
        std::error_code renamed;
        // QFile::rename refuses to replace an existing file, and the final name already exists in
        // both cases. The error_code overload reports a failure to the check below and does not
        // throw.
        std::filesystem::rename(platform::native_path(sibling), platform::native_path(final_path), renamed);
        QVERIFY2(!renamed, renamed.message().c_str());
        break;
    }
    case Hold::aria2_control:
        QVERIFY(QFile::remove(sibling));
        break;
    case Hold::safari_bundle:
        QVERIFY(QDir(sibling).removeRecursively());
        break;
    }
    QVERIFY(recorder.wait_for(QStringLiteral("name.pdf")));
    QTest::qWait(400); // a second hand-over would come within this
    monitor.stop();
    const std::vector<Call> calls = recorder.calls();
    // Built for the failure message: if there are several calls, the sizes and times show which
    // hand-over came too early or was repeated.
    QStringList described;
    for (const Call& call : calls) {
        described << QStringLiteral("%1 (%2 bytes, %3 ms after the release)")
                         .arg(call.name)
                         .arg(call.size_at_call)
                         .arg(std::chrono::duration_cast<std::chrono::milliseconds>(call.at - released).count());
    }
    QVERIFY2(calls.size() == 1, qPrintable(described.join(QStringLiteral("; "))));
    // The full 65536 bytes. In the qBittorrent case this also shows that the new file was handed
    // over and not the stale one, which holds just 22 bytes.
    QCOMPARE(calls[0].size_at_call, qint64(data.size()));
    QVERIFY(calls[0].at >= released);
}

void TestFolderMonitor::empty_placeholders_data() {
    add_backend_columns();
    QTest::addColumn<bool>("filled");
    add_backend_rows([](const char* b, Backend backend) {
        QTest::addRow("%s: stays empty, left in place", b) << backend << false;
        QTest::addRow("%s: filled later, handed over full", b) << backend << true;
    });
}

void TestFolderMonitor::empty_placeholders() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    QFETCH(bool, filled);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    WatchTimings timings = fast_timings();
    // Shortened from 20 s so that the row for the file that stays empty can run past the longest
    // wait in reasonable time.
    timings.max_wait = 1500ms;
    Recorder recorder;
    FolderMonitor monitor(watch, recorder.callback(), make_backend(backend), timings);
    monitor.start();
    const QString path = QDir(watch).filePath(QStringLiteral("report.pdf"));
    write(path, QByteArray());
    // Four pauses of 150 ms, yet well inside the longest wait of 1500 ms, so in the other row the
    // content arrives while the monitor is still waiting.
    QTest::qWait(600); // beyond the pause: an empty file is not handed over
    QCOMPARE(recorder.names(), QStringList());
    if (filled) {
        // Written in place, as a program that made the placeholder itself would.
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("the real content");
        file.close();
        QVERIFY(recorder.wait_for(QStringLiteral("report.pdf")));
        // The text written above is 16 bytes long. A size of 0 would mean that the placeholder was
        // handed over before it was filled.
        QCOMPARE(recorder.calls()[0].size_at_call, qint64(16));
    } else {
        // Together with the 600 ms above, about 2100 ms have passed, more than the 1500 ms
        // allowed. Running out of time hands over a growing file, as growing_file shows, but not
        // an empty one.
        QTest::qWait(1500); // past the longest wait
        write(QDir(watch).filePath(sentinel));
        // The sentinel shows that the monitor still works after it gave up on the empty file.
        QVERIFY(recorder.wait_for(sentinel));
        QCOMPARE(recorder.names(), QStringList{sentinel});
        QVERIFY(QFileInfo::exists(path));
    }
    monitor.stop();
}

void TestFolderMonitor::burst_waits_overlap_data() {
    add_backend_columns();
    QTest::newRow("inotify") << Backend::inotify;
    QTest::newRow("polling") << Backend::polling;
}

// 300 files at once, with a pause of 150 ms: waited one after another they would take 45 s.
// Each must still wait its own pause after its own arrival, and they come in arrival order.
// They arrive whole (moved in): one created empty and filled a moment later would rightly start
// its wait again and fall behind the files after it.
void TestFolderMonitor::burst_waits_overlap() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const QString outside = sandbox.make_dir(QStringLiteral("outside"));
    Recorder recorder;
    const WatchTimings timings = fast_timings();
    FolderMonitor monitor(watch, recorder.callback(), make_backend(backend), timings);
    monitor.start();
    constexpr int count = 300;
    QStringList names;
    std::vector<std::chrono::steady_clock::time_point> created;
    for (int i = 0; i < count; ++i) {
        // Padded to three digits, burst_000.txt to burst_299.txt, so that order by name and order
        // of arrival are the same.
        names << QStringLiteral("burst_%1.txt").arg(i, 3, 10, QLatin1Char('0'));
        write(QDir(outside).filePath(names.last()), QByteArray::number(i));
    }
    for (const QString& name : names) {
        // Noted before the rename, and kept at the same index as the name, so that each file can
        // be checked against its own arrival below.
        created.push_back(std::chrono::steady_clock::now());
        QVERIFY(QFile::rename(QDir(outside).filePath(name), QDir(watch).filePath(name)));
    }
    // The limit of 15 s is a third of the 45 s that waiting one after another would take, so a
    // monitor that does not overlap its waits fails here.
    QVERIFY2(recorder.wait_for_count(count, 15s), qPrintable(QString::number(recorder.calls().size())));
    monitor.stop();
    const std::vector<Call> calls = recorder.calls();
    // Compares order and number at once: a missing, repeated or overtaken file makes the lists
    // differ. It also makes calls[i] and created[i] belong to the same file in the loop below.
    QCOMPARE(recorder.names(), names);
    for (int i = 0; i < count; ++i) {
        QVERIFY2(calls[i].at - created[i] >= timings.pause, qPrintable(names[i]));
    }
    QVERIFY(recorder.same_thread_throughout());
}

// The kernel's queue is made to overflow for real: the notifier's thread is held in the first
// event while more files than the queue holds are created. Every one of them must still be
// handed over, once.
// With a scan interval, the folder is listed again that often: a file whose event never came is
// taken; a file that was there at the start is still left alone.
void TestFolderMonitor::scan_interval_takes_files_no_event_announced() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    write(QDir(watch).filePath(QStringLiteral("already_there.txt")), "before the start");
    Recorder recorder;
    WatchTimings timings = fast_timings();
    // Since DeafNotifier delivers no events, listing the folder again every 300 ms is the one way
    // the new file can be found.
    timings.rescan = 300ms;
    FolderMonitor monitor(watch, recorder.callback(), std::make_unique<DeafNotifier>(), timings);
    monitor.start();
    write(QDir(watch).filePath(QStringLiteral("unannounced.txt")), "no event for me");
    QVERIFY(recorder.wait_for(QStringLiteral("unannounced.txt"), 20s));
    monitor.stop();
    QCOMPARE(recorder.names(), QStringList{QStringLiteral("unannounced.txt")});
    // The second argument is the scan interval in seconds: 7 becomes 7000 ms.
    QCOMPARE(watch_timings_for(0.5, 7).rescan, std::chrono::milliseconds(7000));
}

void TestFolderMonitor::lost_events_relist_the_folder() {
#ifndef ORDIVANE_HAVE_INOTIFY
    QSKIP("needs the inotify backend, which this build (generic platform) does not have");
#else
    // The test has to create more files than the queue holds, so it is skipped where the limit
    // cannot be read and where it would take more than about a hundred thousand files.
    const int limit = kernel_queue_limit();
    if (limit <= 0 || limit > 100000) {
        QSKIP("the kernel's inotify queue limit is unknown or too large to overflow here");
    }
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    write(QDir(watch).filePath(QStringLiteral("already_there.txt")), "before the start");
    // Declared before the notifier and the monitor, because the wrapper and its handler keep
    // references to it.
    Gate gate;
    auto gated = std::make_unique<GatedNotifier>(make_inotify_notifier(), gate);
    // Ownership moves into the monitor below, so the pointer is taken first. It serves to read the
    // count of lost events while the monitor still exists.
    GatedNotifier* notifier = gated.get();
    Recorder recorder;
    test::LogCapture log;
    FolderMonitor monitor(watch, recorder.callback(), std::move(gated), fast_timings());
    monitor.start();

    write(QDir(watch).filePath(QStringLiteral("first.txt")));
    // The flood may begin only when the event thread is held. Before that the thread could empty
    // the queue as fast as it fills, and nothing would overflow.
    QVERIFY(gate.wait_entered());
    // Creating a file puts at least one event in the queue, so 500 files beyond the limit must
    // overflow it. With a limit of 16384, that would be 16884 files.
    const int count = limit + 500;
    for (int i = 0; i < count; ++i) {
        QFile file(QDir(watch).filePath(QStringLiteral("flood_%1.txt").arg(i, 6, 10, QLatin1Char('0'))));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(i));
    }
    gate.open();
    // The flood plus first.txt, whose event held the gate. The time allowed is long because the
    // files that lost their events are found only by listing the folder again.
    QVERIFY2(recorder.wait_for_count(count + 1, 120s), qPrintable(QString::number(recorder.calls().size())));
    QTest::qWait(400); // a repeat would come within this
    monitor.stop();

    // Guards the test itself: without an overflow the remaining checks would pass without having
    // exercised the new listing.
    QVERIFY2(notifier->handler_->lost.load() > 0, "the queue did not overflow");
    const QStringList seen = recorder.names();
    const QSet<QString> distinct(seen.begin(), seen.end());
    // The two counts work together. The first shows that the number of calls is right, the second
    // that no name makes up for a missing one by appearing twice.
    QCOMPARE(seen.size(), count + 1);
    QCOMPARE(distinct.size(), count + 1);
    QVERIFY(distinct.contains(QStringLiteral("first.txt")));
    QVERIFY(!distinct.contains(QStringLiteral("already_there.txt"))); // it did not come in
    QVERIFY(log.messages_at(QStringLiteral("WARNING"))
                .contains(QStringLiteral("Events were lost; listing %1 again").arg(watch)));
#endif
}

void TestFolderMonitor::watch_folder_gone_data() {
    add_backend_columns();
    QTest::addColumn<Gone>("how");
    // Inotify tells the three cases apart, so the reason differs by row. Polling merely finds the
    // folder missing and gives one common reason, so for its rows this column is not used.
    QTest::addColumn<QString>("inotify_reason");
    add_backend_rows([](const char* b, Backend backend) {
        QTest::addRow("%s: deleted", b) << backend << Gone::deleted << "it was deleted";
        QTest::addRow("%s: renamed", b) << backend << Gone::renamed << "it was moved or renamed";
        QTest::addRow("%s: unmounted", b) << backend << Gone::unmounted << "its drive was removed or unmounted";
    });
}

// The report comes once; files that were waiting in the folder are not handed over.
void TestFolderMonitor::watch_folder_gone() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    QFETCH(Gone, how);
    QFETCH(QString, inotify_reason);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    // The folder becomes a mount point before the monitor starts, so that the watch is on the
    // mounted file system. Mounting usually needs special rights, and the row is skipped where it
    // fails.
    if (how == Gone::unmounted) {
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), watch}) != 0) {
            QSKIP("cannot mount a file system here");
        }
    }
    GoneReports gone;
    Recorder recorder;
    test::LogCapture log;
    WatchTimings timings = fast_timings();
    timings.pause = 1000ms; // the waiting file is still waiting when the folder goes
    FolderMonitor monitor(watch, recorder.callback(), make_backend(backend), timings);
    // Set before start(), so that no report can come before there is someone to receive it.
    monitor.set_folder_gone_callback(gone.callback());
    monitor.start();
    write(QDir(watch).filePath(QStringLiteral("waiting.txt")));
    // Long enough for the new file to be noticed, but only a tenth of the 1000 ms pause, so the
    // file is waiting when the folder goes.
    QTest::qWait(100);
    switch (how) {
    case Gone::deleted:
        QVERIFY(QDir(watch).removeRecursively());
        break;
    case Gone::renamed:
        QVERIFY(QDir().rename(watch, sandbox.path(QStringLiteral("renamed"))));
        break;
    case Gone::unmounted:
        // The -l option detaches the file system at once even if something still uses it, as the
        // monitor may; a plain umount could be refused as busy.
        QCOMPARE(QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), watch}), 0);
        break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(gone.seen().size(), 1, 10000);
    if (backend == Backend::inotify) {
        QCOMPARE(gone.seen()[0], inotify_reason);
    } else {
        QCOMPARE(gone.seen()[0], QStringLiteral("it was deleted, moved or unmounted"));
    }
    QTest::qWait(1500);            // past the waiting file's pause
    QVERIFY(monitor.is_running()); // stopping is the caller's decision
    monitor.stop();
    QCOMPARE(recorder.names(), QStringList());
    // Counted again after the extra 1.5 s, because the polling above stops at the first report and
    // would not notice a second.
    QCOMPARE(gone.seen().size(), 1);
    // The log must carry one warning with the same reason the callback received.
    QCOMPARE(log.messages_at(QStringLiteral("WARNING")),
             QStringList{QStringLiteral("Watch folder %1 is no longer available: %2").arg(watch, gone.seen()[0])});
}

void TestFolderMonitor::left_alone_until_changed_data() {
    add_backend_columns();
    QTest::addColumn<QString>("change"); // after being left alone: "", "content" or "name"
    QTest::addColumn<QStringList>("expected");
    add_backend_rows([](const char* b, Backend backend) {
        QTest::addRow("%s: unchanged", b) << backend << "" << QStringList{};
        QTest::addRow("%s: content changed", b) << backend << "content" << QStringList{QStringLiteral("restored.txt")};
        QTest::addRow("%s: renamed", b) << backend << "name" << QStringList{QStringLiteral("renamed.txt")};
    });
}

// As an undo does it: the file is moved back into the watch folder and left alone at once.
void TestFolderMonitor::left_alone_until_changed() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    // Lies outside the watch folder, so the rename below makes it arrive there as a new file.
    const QString organized = sandbox.write_file(QStringLiteral("organized/Documents/restored.txt"), "restored");
    Recorder recorder;
    FolderMonitor monitor(watch, recorder.callback(), make_backend(backend), fast_timings());
    monitor.start();
    const QString path = QDir(watch).filePath(QStringLiteral("restored.txt"));
    QVERIFY(QFile::rename(organized, path));
    // Has to come within the 150 ms pause after the rename. The file has been noticed or is about
    // to be, and the mark must be in place before its wait ends.
    monitor.leave_alone(path);
    QTest::qWait(500); // several pauses
    QCOMPARE(recorder.names(), QStringList());

    // Appending takes the file from 8 to 19 bytes, which ends its being left alone. After a rename
    // the mark does not carry over, and the file counts as a new arrival under its new name.
    if (change == QLatin1String("content")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(" and edited");
    } else if (change == QLatin1String("name")) {
        QVERIFY(QFile::rename(path, QDir(watch).filePath(QStringLiteral("renamed.txt"))));
    }
    QTest::qWait(50);
    write(QDir(watch).filePath(sentinel));
    QVERIFY(recorder.wait_for(sentinel));
    for (const QString& name : expected) {
        QVERIFY(recorder.wait_for(name));
    }
    QTest::qWait(300); // a hand-over of the untouched file would come within this
    monitor.stop();
    QStringList seen = recorder.names();
    // Removed by value and not as the last entry, because the sentinel and the changed file wait
    // independently and the test does not fix which comes first.
    seen.removeOne(sentinel);
    QCOMPARE(seen, expected);
}

void TestFolderMonitor::quiet_period_data() {
    add_backend_columns();
    QTest::newRow("inotify") << Backend::inotify;
    QTest::newRow("polling") << Backend::polling;
}

// A writer that pauses 400 ms between writes would beat a half-second wait on a slow share;
// with a quiet period of 1.5 s the file goes only once it has held still that long.
void TestFolderMonitor::quiet_period() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    // Timings built from the quiet period in seconds, as opposed to the short ones used elsewhere:
    // 1.5 becomes a pause of 1500 ms.
    const WatchTimings timings = watch_timings_for(1.5);
    QCOMPARE(timings.pause, 1500ms);
    Recorder recorder;
    FolderMonitor monitor(watch, recorder.callback(), make_backend(backend), timings);
    monitor.start();
    QFile file(QDir(watch).filePath(QStringLiteral("share.bin")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    std::chrono::steady_clock::time_point last_write;
    // The writes fall at about 0, 400, 800, 1200 and 1600 ms. No gap reaches 1500 ms, so the wait
    // starts again with each write and the file can go at about 3100 ms at the earliest.
    for (int i = 0; i < 5; ++i) {
        last_write = std::chrono::steady_clock::now(); // a sleep may overrun: noted as the write begins
        file.write(QByteArray(1000, 's'));
        file.flush();
        std::this_thread::sleep_for(400ms);
    }
    file.close();
    QVERIFY(recorder.wait_for(QStringLiteral("share.bin")));
    monitor.stop();
    const std::vector<Call> calls = recorder.calls();
    QCOMPARE(calls.size(), size_t(1));
    // Five writes of 1000 bytes; a smaller size would mean that one of the gaps was taken for the
    // end.
    QCOMPARE(calls[0].size_at_call, qint64(5000));
    QVERIFY(calls[0].at - last_write >= 1500ms);
}

// Supplies main() with a QCoreApplication, which gives the waits an event loop without needing a
// display. The moc file is included after it because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestFolderMonitor)
#include "tst_folder_monitor.moc"
