// SPDX-License-Identifier: LicenseRef-Proprietary
// Folder monitor latency: from a small file's arrival in the watch folder to its callback
// (target: the 0.5 s pause plus at most 30 ms), how long stop takes on an idle monitor
// (target: within 150 ms), and a burst of 1,000 small files created at once: the last one must
// be handed over within the 0.5 s pause plus the callbacks' own time, counted from the last file
// written (target: at most 100 ms beyond that), with an empty callback and with a real organizer over a
// real store. Both backends, default timings.
#include "app/core/database/database.h"
#include "app/core/organizer/config.h"
#include "app/core/organizer/organizer.h"
#include "app/core/watcher/watcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include <csignal>
#include <cstdio>
#include <map>
#include <string>

using namespace ordivane;
using Steady = std::chrono::steady_clock;

namespace {

// Backend 0 is inotify (Linux only: elsewhere its benchmarks skip), 1 the polling one.
std::unique_ptr<DirectoryNotifier> backend(int which) {
#ifdef ORDIVANE_HAVE_INOTIFY
    // The caller owns the new notifier and hands it over to a monitor. Each call builds a fresh
    // one, so no two monitors share a backend.
    return which == 0 ? make_inotify_notifier() : make_polling_notifier();
#else
    // A null pointer stands for a backend this build does not have. backend_missing tests for it
    // before a benchmark builds its monitor.
    return which == 0 ? nullptr : make_polling_notifier();
#endif
}

// Builds a notifier and drops it at once, just to see whether backend 0 exists here; the polling
// one is not probed. SkipWithError marks the run but does not leave the benchmark, so the caller
// must return when this gives true.
bool backend_missing(benchmark::State& state, int which) {
    if (which == 0 && !backend(0)) {
        state.SkipWithError("the inotify backend is Linux only");
        return true;
    }
    return false;
}

// Writes one file per pass and waits for the monitor's callback to name that very file, then takes
// the time between the two. The figure includes the monitor's pause, so about 500 ms is the least
// to expect.
void arrival_to_callback(benchmark::State& state, int which) {
    if (backend_missing(state, which)) {
        return;
    }
    QTemporaryDir dir;
    std::mutex mutex;
    std::condition_variable called;
    QString last;
    Steady::time_point called_at;
    // Declared after the mutex, the condition variable and the results its callback refers to, so
    // it is destroyed before them on every way out.
    FolderMonitor monitor(
        dir.path(),
        [&](const QString& path) {
            std::lock_guard lock(mutex);
            last = path;
            called_at = Steady::now();
            called.notify_all();
        },
        backend(which));
    monitor.start();
    int n = 0;
    double total_ms = 0;
    for (auto _ : state) {
        // A new name each pass: the wait below compares the last path with this one, and a reused
        // name would be satisfied by the pass before.
        const QString path = QDir(dir.path()).filePath(QStringLiteral("invoice_%1.txt").arg(n++));
        // Read before the file is created, so creating, writing and closing it are part of the
        // latency.
        const Steady::time_point arrived = Steady::now();
        {
            // The inner block ends the file's life before the wait: the destructor flushes the
            // buffered text and closes the file.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) {
                state.SkipWithError("cannot write into the watch folder");
                break;
            }
            file.write("a small text file\n");
        }
        std::unique_lock lock(mutex);
        // The condition is checked under the lock before sleeping, so a callback that came before
        // this thread got here is not lost, and a spurious wake-up just sleeps again.
        if (!called.wait_for(lock, std::chrono::seconds(5), [&] { return last == path; })) {
            state.SkipWithError("no callback within 5 s");
            break;
        }
        // The callback took called_at itself, so the time this thread needs to wake up is not
        // counted. The mutex is still held while it is read.
        const double seconds = std::chrono::duration<double>(called_at - arrived).count();
        state.SetIterationTime(seconds);
        total_ms += seconds * 1000.0;
    }
    monitor.stop();
    const double mean_ms = n > 0 ? total_ms / n : 0.0;
    state.counters["mean_ms"] = mean_ms;
    // With a mean of 512 ms this gives 12 ms beyond the pause, and the ratio to the target is 512
    // / 530, about 0.97.
    state.counters["beyond_pause_ms"] = mean_ms - 500.0;
    state.counters["target_ms"] = 530.0;
    state.counters["ratio_to_target"] = mean_ms / 530.0;
}

// Starts and stops a new monitor each pass over one empty folder. Only stop() lies between the two
// clock readings; starting and destroying the monitor do not count.
void stop_while_idle(benchmark::State& state, int which) {
    if (backend_missing(state, which)) {
        return;
    }
    QTemporaryDir dir;
    double worst_ms = 0;
    for (auto _ : state) {
        FolderMonitor monitor(
            dir.path(), [](const QString&) {}, backend(which));
        monitor.start();
        const Steady::time_point before = Steady::now();
        monitor.stop();
        const double seconds = std::chrono::duration<double>(Steady::now() - before).count();
        state.SetIterationTime(seconds);
        // The target bounds each single stop, so the slowest pass is kept and not the mean: a
        // worst stop of 120 ms gives a ratio of 120 / 150 = 0.8.
        worst_ms = std::max(worst_ms, seconds * 1000.0);
    }
    state.counters["worst_ms"] = worst_ms;
    state.counters["target_ms"] = 150.0;
    state.counters["ratio_to_target"] = worst_ms / 150.0;
}

// All files are written first, as an unzip or a camera import does; the clock starts with the
// first file. With `organize`, each callback organizes its file through a real organizer and
// store, and the time spent in organize_file is taken out of the figure.
void burst(benchmark::State& state, int which, bool organize) {
    if (backend_missing(state, which)) {
        return;
    }
    const int count = static_cast<int>(state.range(0));
    double beyond_ms = 0;
    double last_ms = 0;
    double organize_ms = 0;
    double writing_ms = 0;
    for (auto _ : state) {
        // Declared first and so destroyed last: the store's file is in this folder and must be
        // closed before the folder is removed.
        QTemporaryDir root;
        const QString watch = root.filePath(QStringLiteral("watch"));
        QDir().mkpath(watch);
        // The organizer keeps a plain pointer to the database, so the database is declared before
        // it and outlives it. Both stay null without `organize`, which is how the callback knows
        // to do nothing but take the time.
        std::unique_ptr<Database> database;
        std::unique_ptr<VovaDiverizuz> organizer;
        if (organize) {
            // The organized and duplicates folders lie beside the watch folder, not in it, so a
            // file moved there does not arrive in the watch folder a second time.
            AppConfigFields fields;
            fields.watch_folder = watch;
            fields.organized_folder = root.filePath(QStringLiteral("organized"));
            fields.duplicate_folder = root.filePath(QStringLiteral("duplicates"));
            database = std::make_unique<Database>(root.filePath(QStringLiteral("data/ordivane.db")));
            organizer = std::make_unique<VovaDiverizuz>(AppConfig(fields), database.get());
        }
        std::mutex mutex;
        std::condition_variable called;
        std::set<QString> seen;
        // The braces matter: a duration without an initializer would start with an indeterminate
        // value, and the callback adds to it.
        Steady::duration in_organizer{};
        Steady::time_point last_at;
        FolderMonitor monitor(
            watch,
            [&](const QString& path) {
                const Steady::time_point before = Steady::now();
                // Organizing runs outside the lock, so the waiting thread is not held up by it;
                // the mutex covers just the shared results.
                if (organizer) {
                    organizer->organize_file(path);
                }
                const Steady::time_point after = Steady::now();
                std::lock_guard lock(mutex);
                in_organizer += after - before;
                // A set of paths, not a counter: a file handed over twice still counts once, so
                // the wait ends when `count` different files have come.
                seen.insert(path);
                last_at = after;
                called.notify_all();
            },
            backend(which));
        monitor.start();
        const Steady::time_point started = Steady::now();
        for (int i = 0; i < count; ++i) {
            // Padded to four digits, so 7 becomes photo_0007.txt.
            QFile file(QDir(watch).filePath(QStringLiteral("photo_%1.txt").arg(i, 4, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly)) {
                state.SkipWithError("cannot write into the watch folder");
                return;
            }
            // The number makes each file's content differ, so none is a copy of another and the
            // organizer has no duplicates among them.
            file.write("unique content ");
            file.write(QByteArray::number(i));
        }
        const Steady::time_point all_written = Steady::now();
        {
            // The block releases the mutex before monitor.stop(): a callback still waiting for the
            // mutex could not finish while this thread held it.
            std::unique_lock lock(mutex);
            // The limit grows with the burst: for 1,000 files it is 60 s + 1,000 * 0.6 s = 660 s.
            // It bounds a hung run and is not a target.
            const auto limit = std::chrono::seconds(60) + std::chrono::milliseconds(600) * count;
            if (!called.wait_for(lock, limit, [&] { return static_cast<int>(seen.size()) == count; })) {
                state.SkipWithError("not every file was handed over");
                return;
            }
        }
        monitor.stop();
        const double total = std::chrono::duration<double>(last_at - started).count();
        // Example: writing ends 200 ms after the start, the last callback 2,900 ms after it, and
        // organizing took 2,100 ms. Then beyond_ms is (2,700 - 2,100) - 500 = 100, a ratio of 1.0,
        // while last_ms is 2,900.
        const double own = std::chrono::duration<double>(in_organizer).count();
        state.SetIterationTime(total);
        last_ms = total * 1000.0;
        organize_ms = own * 1000.0;
        // Counted from the moment the last file was written: each file's wait runs from its own event.
        beyond_ms = (std::chrono::duration<double>(last_at - all_written).count() - own) * 1000.0 - 500.0;
        writing_ms = std::chrono::duration<double>(all_written - started).count() * 1000.0;
    }
    state.counters["files"] = count;
    state.counters["last_file_ms"] = last_ms;
    state.counters["organizer_ms"] = organize_ms;
    state.counters["writing_ms"] = writing_ms;
    state.counters["beyond_pause_ms"] = beyond_ms;
    state.counters["target_ms"] = 100.0;
    state.counters["ratio_to_target"] = beyond_ms / 100.0;
}

// Context switches (voluntary and not) of every thread of process `pid` but `except` (a thread id),
// read from /proc: each one is a wake-up of a sleeping thread or a preemption.
long long switches_of(qint64 pid, qint64 except = 0) {
    // The kernel's counters run from each thread's start, so one total says little: callers take
    // two and use the difference. Thread ids are positive, so the default `except` of 0 leaves no
    // thread out.
    long long total = 0;
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        const QString task = tasks.next();
        if (QFileInfo(task).fileName().toLongLong() == except) {
            continue;
        }
        QFile status(task + QStringLiteral("/status"));
        // A thread can end between the listing and this open; it is passed over.
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            // "nonvoluntary" does not begin with "voluntary", so each line matches one of the two
            // tests. From "voluntary_ctxt_switches:", a tab and 150, the part after the colon is
            // trimmed to 150 and added.
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:")) {
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
    }
    return total;
}

// Filled by the benchmarks and read by main after they have run. Besides the wake-up rates it
// holds the two burst times in milliseconds, under keys that begin with "burst_". A key's presence
// tells main that its benchmark got as far as storing a figure.
std::map<std::string, double> g_wakeups;

// An idle `ordivane-cli watch` of an empty folder: its threads' wake-ups per second over 3 s,
// once it has settled. The floor is 0.
void idle_cli_watch(benchmark::State& state) {
#ifdef _WIN32
    state.SkipWithError("wake-ups are counted from /proc, and the watch is stopped by SIGTERM: Linux only");
#else
    for (auto _ : state) {
        QTemporaryDir root;
        const QString watch = root.filePath(QStringLiteral("watch"));
        QDir().mkpath(watch);
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home and the XDG folders point into the temporary folder, so the child process does not
        // pick up the settings and data of the user who runs the benchmark.
        env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), root.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        cli.setProcessEnvironment(env);
        cli.setWorkingDirectory(root.path());
        cli.start(QStringLiteral(ORDIVANE_CLI_PATH), {QStringLiteral("watch"), watch});
        // A started process is not yet a working watch, so its first output is awaited as well,
        // for up to 30 s.
        if (!cli.waitForStarted(10000) || !cli.waitForReadyRead(30000)) {
            state.SkipWithError("ordivane-cli watch did not start");
            return;
        }
        // Lets the wake-ups of starting up pass before the first reading.
        QThread::msleep(1500);
        const long long before = switches_of(cli.processId());
        const auto t0 = Steady::now();
        QThread::msleep(3000);
        const long long after = switches_of(cli.processId());
        // Divides by the time really passed, since a sleep may last longer than asked: 6 switches
        // in 3.0 s are 2.0 per second.
        const double seconds = std::chrono::duration<double>(Steady::now() - t0).count();
        state.SetIterationTime(seconds);
        g_wakeups["cli_watch"] = static_cast<double>(after - before) / seconds;
        ::kill(static_cast<pid_t>(cli.processId()), SIGTERM);
        // SIGTERM lets the watch shut down by itself; after 30 s it is killed. Either way the
        // process is waited for before its folder is removed.
        if (!cli.waitForFinished(30000)) {
            cli.kill();
            cli.waitForFinished();
        }
    }
    state.counters["wakeups_per_s"] = g_wakeups["cli_watch"];
#endif
}

// The window's watch as its worker threads run it: a folder monitor and the idle organizer
// thread in this process; the wake-ups of all threads but the measuring one.
void idle_monitor(benchmark::State& state, int which) {
#ifdef _WIN32
    Q_UNUSED(which)
    state.SkipWithError("wake-ups are counted from /proc: Linux only");
#else
    const char* key = which == 0 ? "monitor_inotify" : "monitor_polling";
    for (auto _ : state) {
        QTemporaryDir root;
        FolderMonitor monitor(
            root.path(), [](const QString&) {}, backend(which));
        monitor.start();
        QThread::msleep(500);
        // This thread's own sleep and wake-up are context switches too and would spoil the figure
        // of an idle monitor. gettid gives the same id that names the thread's folder under /proc.
        const qint64 self = static_cast<qint64>(::gettid());
        const long long before = switches_of(QCoreApplication::applicationPid(), self);
        const auto t0 = Steady::now();
        QThread::msleep(3000);
        const long long after = switches_of(QCoreApplication::applicationPid(), self);
        const double seconds = std::chrono::duration<double>(Steady::now() - t0).count();
        state.SetIterationTime(seconds);
        g_wakeups[key] = static_cast<double>(after - before) / seconds;
        // Stopped after the second reading, so the wake-ups of shutting down stay out of the rate.
        monitor.stop();
    }
    state.counters["wakeups_per_s"] = g_wakeups[key];
#endif
}

// A burst of 1,000 files against its floor: inotifywait reporting the same burst in another folder
// and each file renamed away, plus the same quiet period (0.5 s) the monitor waits. Ours is from
// the last file written to the last file organized through a real organizer and store.
void burst_vs_inotifywait(benchmark::State& state) {
    const int count = 1000;
    // Empty when the tool is not on the PATH. The floor is then left out and just our own time is
    // reported.
    const QString inotifywait = QStandardPaths::findExecutable(QStringLiteral("inotifywait"));
    double ours_ms = 0;
    double floor_ms = 0;
    for (auto _ : state) {
        QTemporaryDir root;
        // Both sides get the same burst. Each file is closed at the end of its loop pass, so the
        // returned time is after the last close.
        const auto write_burst = [&](const QString& folder) {
            for (int i = 0; i < count; ++i) {
                QFile file(QDir(folder).filePath(QStringLiteral("photo_%1.txt").arg(i, 4, 10, QLatin1Char('0'))));
                file.open(QIODevice::WriteOnly);
                file.write("unique content ");
                file.write(QByteArray::number(i));
            }
            return Steady::now();
        };
        if (!inotifywait.isEmpty()) {
            const QString floor_in = root.filePath(QStringLiteral("floor_in"));
            const QString floor_out = root.filePath(QStringLiteral("floor_out"));
            QDir().mkpath(floor_in);
            QDir().mkpath(floor_out);
            QProcess watcher;
            watcher.setProcessChannelMode(QProcess::SeparateChannels);
            // -m keeps the tool running after its first event, close_write reports a file once its
            // writer has closed it, and %f prints the bare name, one per line.
            watcher.start(inotifywait, {QStringLiteral("-m"), QStringLiteral("-e"), QStringLiteral("close_write"),
                                        QStringLiteral("--format"), QStringLiteral("%f"), floor_in});
            // It says so on stderr once its watch is set up.
            QByteArray said;
            // Files written before the watch stands would raise no event, and the count below
            // would fall short. The wait is at most 400 * 50 ms = 20 s.
            for (int i = 0; i < 400 && !said.contains("established"); ++i) {
                watcher.waitForReadyRead(50);
                said += watcher.readAllStandardError();
            }
            const Steady::time_point written = write_burst(floor_in);
            int seen = 0;
            Steady::time_point last_seen = written;
            QByteArray pending;
            while (seen < count && watcher.waitForReadyRead(30000)) {
                pending += watcher.readAllStandardOutput();
                qsizetype end = 0;
                // Output comes in chunks that may end inside a name: from "photo_0001.txt", a
                // newline and "photo_00", one name is taken and "photo_00" stays in `pending` for
                // the next chunk.
                while ((end = pending.indexOf('\n')) >= 0) {
                    const QString name = QString::fromUtf8(pending.left(end));
                    pending.remove(0, end + 1);
                    QFile::rename(floor_in + u'/' + name, floor_out + u'/' + name);
                    ++seen;
                }
                // Read after the chunk's renames, so the floor includes moving the files and not
                // just hearing of them.
                last_seen = Steady::now();
            }
            watcher.kill();
            watcher.waitForFinished();
            // inotifywait reports at once, so the monitor's quiet period is added to make the two
            // comparable: a last rename after 120 ms gives a floor of 620 ms.
            floor_ms = std::chrono::duration<double, std::milli>(last_seen - written).count() + 500.0;
        }
        const QString watch = root.filePath(QStringLiteral("watch"));
        QDir().mkpath(watch);
        AppConfigFields fields;
        fields.watch_folder = watch;
        fields.organized_folder = root.filePath(QStringLiteral("organized"));
        fields.duplicate_folder = root.filePath(QStringLiteral("duplicates"));
        Database database(root.filePath(QStringLiteral("data/ordivane.db")));
        VovaDiverizuz organizer(AppConfig(fields), &database);
        std::mutex mutex;
        std::condition_variable called;
        int handed = 0;
        Steady::time_point last_at;
        // No backend is passed here, so the monitor uses its default one. It is declared after the
        // organizer and the database, which its callback needs, and is destroyed before them.
        FolderMonitor monitor(watch, [&](const QString& path) {
            organizer.organize_file(path);
            std::lock_guard lock(mutex);
            // Raised after organize_file returns, so reaching `count` means the last file was
            // organized and not merely noticed.
            ++handed;
            last_at = Steady::now();
            called.notify_all();
        });
        monitor.start();
        const Steady::time_point written = write_burst(watch);
        std::unique_lock lock(mutex);
        if (!called.wait_for(lock, std::chrono::seconds(120), [&] { return handed == count; })) {
            state.SkipWithError("not every file was handed over");
            return;
        }
        // Unlocked before the stop, so that a callback in need of the mutex can finish.
        lock.unlock();
        monitor.stop();
        // Unlike in burst(), the organizer's time and the pause stay in, because the floor
        // includes its renames and the same pause. Against a floor of 620 ms, 775 ms gives a ratio
        // of 1.25.
        ours_ms = std::chrono::duration<double, std::milli>(last_at - written).count();
        state.SetIterationTime(ours_ms / 1000.0);
    }
    state.counters["ours_ms"] = ours_ms;
    g_wakeups["burst_ours_ms"] = ours_ms;
    if (!inotifywait.isEmpty()) {
        state.counters["inotifywait_floor_ms"] = floor_ms;
        state.counters["ratio"] = ours_ms / floor_ms;
        g_wakeups["burst_floor_ms"] = floor_ms;
    }
}

} // namespace

// Manual time makes the reported time the one given to SetIterationTime, so setting up and
// settling stay out. The iteration count is fixed because one pass takes seconds.
BENCHMARK(idle_cli_watch)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idle_monitor, inotify, 0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idle_monitor, polling, 1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(burst_vs_inotifywait)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// The name after the function labels the variant; the values after it go to `which` and
// `organize`. Arg is the number of files, read through state.range(0).
BENCHMARK_CAPTURE(burst, inotify_callback_only, 0, false)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(burst, polling_callback_only, 1, false)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(burst, inotify_organizer, 0, true)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(burst, polling_organizer, 1, true)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(arrival_to_callback, inotify, 0)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(arrival_to_callback, polling, 1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
// Stopping is quick, so 30 passes are affordable and give the worst case more chances to show.
BENCHMARK_CAPTURE(stop_while_idle, inotify, 0)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stop_while_idle, polling, 1)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A command-line filter can leave benchmarks out, so the key is looked up with count():
    // reading it with [] would insert a zero.
    if (g_wakeups.count("cli_watch") != 0) {
        std::printf("Idle watch, wake-ups per second: ordivane-cli watch %.2f, folder monitor (inotify) %.2f, "
                    "polling backend %.2f (target 0 for the first two)\n",
                    g_wakeups["cli_watch"], g_wakeups["monitor_inotify"], g_wakeups["monitor_polling"]);
    }
    // The floor is stored together with our own time, so this one key is enough for the ratio.
    // Without it the next branch prints our time alone, and if the burst did not run neither line
    // appears.
    if (g_wakeups.count("burst_floor_ms") != 0) {
        std::printf("Burst of 1,000 files, last organized %.0f ms after the last was written; inotifywait + mv "
                    "with the same 0.5 s quiet period %.0f ms; ratio %.2f (target <= 1.5)\n",
                    g_wakeups["burst_ours_ms"], g_wakeups["burst_floor_ms"],
                    g_wakeups["burst_ours_ms"] / g_wakeups["burst_floor_ms"]);
    } else if (g_wakeups.count("burst_ours_ms") != 0) {
        std::printf("Burst of 1,000 files, last organized %.0f ms after the last was written; inotifywait is not "
                    "installed, no floor\n",
                    g_wakeups["burst_ours_ms"]);
    }
    return 0;
}
