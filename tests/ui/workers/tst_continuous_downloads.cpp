// SPDX-License-Identifier: LicenseRef-Proprietary
// Continuous mode over a real organizer, store and notifier, the way a browser uses a
// Downloads folder.
#include "app/core/database/database.h"
#include "app/core/watcher/watcher.h"
#include "app/ui/workers/workers.h"
#include "tests/support/test_sandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

#include <cstdio>
#include <thread>

using namespace ordivane;
using namespace std::chrono_literals;
using ordivane::ui::OrganizerThread;

namespace {

// Runs a real FolderMonitor, OrganizerThread, organizer and store on a temporary folder, and
// checks what comes out when a browser-like download lands there or when the watched folder is
// renamed away. Each test runs once per notifier backend, picked by its data row, and builds a Run
// that wires the pieces together. Paths go from the monitor into process_file, and the worker's
// signals come back as queued calls that fill results and lost. Those lists grow only while the
// test's own thread handles events, so the tests wait with QTRY and qWait before reading them.
enum class Backend { Inotify, Polling };

std::unique_ptr<DirectoryNotifier> make_backend(Backend backend) {
    return backend == Backend::Inotify ? make_inotify_notifier() : make_polling_notifier();
}

// Hidden and system files are listed too, so a stray dot-file would spoil a comparison. Folders
// are not listed, so empty ones go unnoticed.
QStringList files_below(const QString& folder) {
    QStringList found;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found << root.relativeFilePath(it.next());
    }
    // QDirIterator promises no order; sorting makes the list comparable with a literal one.
    found.sort();
    return found;
}

// One continuous run: a store, an organizer, the worker and its monitor.
struct Run {
    explicit Run(Backend backend) {
        watch = sandbox.make_dir(QStringLiteral("Downloads"));
        database = std::make_unique<Database>(sandbox.path(QStringLiteral("store/test.db")));
        organizer = std::make_shared<VovaDiverizuz>(
            AppConfig({.watch_folder = watch,
                       .organized_folder = QDir(watch).filePath(QStringLiteral("Organized")),
                       .duplicate_folder = QDir(watch).filePath(QStringLiteral("Duplicates"))}),
            database.get());
        worker = std::make_unique<OrganizerThread>(organizer);
        // Whichever thread emits, the queued connection runs the lambda in the thread that owns
        // context, which is the test's. The lists therefore need no lock.
        QObject::connect(
            worker.get(), &OrganizerThread::file_processed, &context,
            [this](const QString& name, bool success, const QString& message) {
                // Gives lines such as "ok name.pdf Moved to Documents". The three-argument arg()
                // fills all places in one pass, so a "%2" inside a file name is not expanded
                // again.
                results << QStringLiteral("%1 %2 %3")
                               .arg(success ? QStringLiteral("ok") : QStringLiteral("failed"), name, message);
            },
            Qt::QueuedConnection);
        QObject::connect(
            worker.get(), &OrganizerThread::watch_folder_lost, &context,
            [this](const QString& reason) { lost << reason; }, Qt::QueuedConnection);
        worker->start();
        // The monitor's callbacks borrow this plain pointer, so the worker must outlive the
        // monitor.
        OrganizerThread* w = worker.get();
        WatchTimings timings;
        timings.settle = 30ms;
        timings.pause = 200ms;
        timings.step = 150ms;
        monitor = std::make_unique<FolderMonitor>(
            watch, [w](const QString& path) { w->process_file(path); }, make_backend(backend), timings);
        // Set before start(), so that a loss noticed right at the beginning already has somewhere
        // to go.
        monitor->set_folder_gone_callback([w](const QString& reason) { w->report_folder_gone(reason); });
        monitor->start();
    }
    // The monitor stops first so that it hands no more paths to a worker that is ending. The
    // wait() is needed because destroying a QThread that still runs aborts the program.
    ~Run() {
        monitor->stop();
        worker->stop();
        worker->wait();
    }
    QString in_watch(const QString& name) const { return QDir(watch).filePath(name); }

    // Members are destroyed in reverse order, so their sequence matters: monitor before worker,
    // organizer before the database whose plain pointer it was given, and the sandbox holding the
    // files last.
    test::TestSandbox sandbox;
    QString watch;
    std::unique_ptr<Database> database;
    std::shared_ptr<VovaDiverizuz> organizer;
    std::unique_ptr<OrganizerThread> worker;
    std::unique_ptr<FolderMonitor> monitor;
    QObject context;
    QStringList results;
    QStringList lost;
};

} // namespace

// Lets the enum travel through QTest's data columns. The macro has to stand outside any namespace,
// hence after the unnamed one closes.
Q_DECLARE_METATYPE(Backend)

class TestContinuousDownloads final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firefox_style_download_data();
    void firefox_style_download();
    void watch_folder_lost_reaches_the_worker_data();
    void watch_folder_lost_reaches_the_worker();
};

void TestContinuousDownloads::firefox_style_download_data() {
    QTest::addColumn<Backend>("backend");
    QTest::newRow("inotify") << Backend::Inotify;
    QTest::newRow("polling") << Backend::Polling;
}

// The browser makes the empty final name first, fills "name.pdf.part" for a while (well past
// the pause), then renames the part over the final name. One complete Documents/name.pdf must
// come of it, and nothing else anywhere: no empty copy filed, no numbered copy, no duplicate.
void TestContinuousDownloads::firefox_style_download() {
    QFETCH(Backend, backend);
    Run run(backend);
    const QString final_path = run.in_watch(QStringLiteral("name.pdf"));
    const QString part_path = final_path + QStringLiteral(".part");
    QByteArray content;
    {
        // The inner scope closes the file at once, leaving a finished, zero-byte name.pdf before
        // the part file appears.
        QFile placeholder(final_path);
        QVERIFY(placeholder.open(QIODevice::WriteOnly));
    }
    QFile part(part_path);
    QVERIFY(part.open(QIODevice::WriteOnly));
    // Twelve chunks at 100 ms apart take about 1.2 s, six times the 200 ms pause, and give 98304
    // bytes. Each chunk has its own letter, 'a' to 'l', so a cut or shuffled copy would not
    // compare equal.
    for (int i = 0; i < 12; ++i) {
        const QByteArray chunk(8192, char('a' + i));
        part.write(chunk);
        // Without the flush, a chunk could sit in QFile's buffer and the file would not grow on
        // disk between the sleeps.
        part.flush();
        content += chunk;
        std::this_thread::sleep_for(100ms);
    }
    part.close();
    // The plain rename() replaces an existing target in one step; QFile::rename refuses when the
    // target exists, and here the placeholder does.
    QVERIFY(::rename(QFile::encodeName(part_path).constData(), QFile::encodeName(final_path).constData()) == 0);

    QTRY_COMPARE_WITH_TIMEOUT(run.results.size(), 1, 15000);
    QTest::qWait(800); // anything more would come within this
    QCOMPARE(run.results, QStringList{QStringLiteral("ok name.pdf Moved to Documents")});
    QCOMPARE(files_below(run.watch), QStringList{QStringLiteral("Organized/Documents/name.pdf")});
    QFile filed(run.in_watch(QStringLiteral("Organized/Documents/name.pdf")));
    QVERIFY(filed.open(QIODevice::ReadOnly));
    QCOMPARE(filed.readAll(), content);

    const QList<OperationRow> rows = run.database->get_operation_history(100);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].operation_type, QStringLiteral("organize"));
    QCOMPARE(rows[0].category, QStringLiteral("Documents"));
    QCOMPARE(run.organizer->get_stats().duplicates, qint64(0));
    // The empty placeholder's content never entered the registry.
    const QString empty_digest = QString::fromLatin1(QCryptographicHash::hash({}, QCryptographicHash::Sha256).toHex());
    // The probe is itself an add, so it comes after the history and the statistics have been
    // compared.
    QVERIFY(!run.database->add_duplicate_hash(empty_digest, final_path, 0));
}

void TestContinuousDownloads::watch_folder_lost_reaches_the_worker_data() {
    QTest::addColumn<Backend>("backend");
    QTest::newRow("inotify") << Backend::Inotify;
    QTest::newRow("polling") << Backend::Polling;
}

void TestContinuousDownloads::watch_folder_lost_reaches_the_worker() {
    QFETCH(Backend, backend);
    Run run(backend);
    // The folder is moved, not deleted: it still exists under another name, and each backend has
    // to notice that the watched path no longer leads to it.
    QVERIFY(QDir().rename(run.watch, run.sandbox.path(QStringLiteral("Downloads (old)"))));
    QTRY_COMPARE_WITH_TIMEOUT(run.lost.size(), 1, 10000);
    // Only the presence of a reason is checked, so its wording is free to differ between backends.
    QVERIFY(!run.lost[0].isEmpty());
    QCOMPARE(run.results, QStringList());
}

QTEST_MAIN(TestContinuousDownloads)
#include "tst_continuous_downloads.moc"
