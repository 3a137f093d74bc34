// SPDX-License-Identifier: LicenseRef-Proprietary
// A watch run over a real store and each notifier backend, the way a browser uses a Downloads
// folder.
#include "app/core/database/database.h"
#include "app/core/platform/native_path.h"
#include "app/core/run/run_session.h"
#include "tests/support/files_below.h"
#include "tests/support/notifier_backends.h"
#include "tests/support/test_sandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace ordivane;
using namespace std::chrono_literals;
using test::Backend;

namespace {

using ordivane::test::files_below;

// One continuous run over a store and the given notifier backend.
struct Run final : RunObserver {
    // The members declared below, the mutex and result lists included, are already built when this
    // body runs, so the session can call back into the observer as soon as it is handed *this.
    explicit Run(Backend backend) {
        watch = sandbox.make_dir(QStringLiteral("Downloads"));
        database = std::make_unique<Database>(sandbox.path(QStringLiteral("store/test.db")));
        RunOptions options;
        options.mode = RunMode::continuous;
        options.notifier = [backend] { return test::make_backend(backend); };
        WatchTimings timings;
        timings.settle = 30ms;
        timings.pause = 200ms;
        timings.step = 150ms;
        options.watch_timings = timings;
        // Both target folders lie inside the watched one, so a single listing of the watch folder
        // shows filed, duplicate and leftover files alike. The session gets a raw database
        // pointer, and ownership stays with Run.
        session = std::make_unique<RunSession>(
            AppConfig({.watch_folder = watch,
                       .organized_folder = QDir(watch).filePath(QStringLiteral("Organized")),
                       .duplicate_folder = QDir(watch).filePath(QStringLiteral("Duplicates"))}),
            options, RunParts{database.get(), nullptr, nullptr}, *this);
        session->prepare();
        session->start_watch();
    }
    // Runs on early returns from a failed QVERIFY too. The session is shut down while the mutex
    // and lists still exist, so a late callback has somewhere to write.
    ~Run() override {
        session->stop_watch();
        session->request_stop();
        session->end();
    }
    QString in_watch(const QString& name) const { return QDir(watch).filePath(name); }

    // The multi-argument arg() substitutes in one pass, so a percent sign in a file name can't be
    // taken for a placeholder. An entry reads like "ok name.pdf Moved to Documents".
    void file_done(const FileOutcome& outcome) override {
        const std::lock_guard lock(mutex);
        results_ << QStringLiteral("%1 %2 %3")
                        .arg(outcome.success ? QStringLiteral("ok") : QStringLiteral("failed"), outcome.file_name(),
                             feed_message(outcome));
    }
    void watch_folder_lost(const QString& reason) override {
        const std::lock_guard lock(mutex);
        lost_ << reason;
    }
    // Returns a copy taken under the lock, so a test can poll and compare it while callbacks
    // append.
    QStringList results() const {
        const std::lock_guard lock(mutex);
        return results_;
    }
    QStringList lost() const {
        const std::lock_guard lock(mutex);
        return lost_;
    }

    // Destruction goes in reverse order: the session goes before the database it points to, and
    // the sandbox goes last.
    test::TestSandbox sandbox;
    QString watch;
    std::unique_ptr<Database> database;
    std::unique_ptr<RunSession> session;
    mutable std::mutex mutex;
    QStringList results_;
    QStringList lost_;
};

} // namespace

class TestRunDownloads final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firefox_style_download_data();
    void firefox_style_download();
    void watch_folder_lost_reaches_the_front_end_data();
    void watch_folder_lost_reaches_the_front_end();
};

// Qt Test pairs this with the slot of the same name without "_data" and runs that slot once per
// row.
void TestRunDownloads::firefox_style_download_data() {
    test::add_backend_rows();
}

// The browser makes the empty final name first, fills "name.pdf.part" for a while (well past
// the pause), then renames the part over the final name. One complete Documents/name.pdf must
// come of it, and nothing else anywhere: no empty copy filed, no numbered copy, no duplicate.
void TestRunDownloads::firefox_style_download() {
    QFETCH(Backend, backend);
    // Comes before Run is built, so a skipped row starts no watch.
    SKIP_UNBUILT_BACKEND(backend);
    Run run(backend);
    const QString final_path = run.in_watch(QStringLiteral("name.pdf"));
    const QString part_path = final_path + QStringLiteral(".part");
    QByteArray content;
    {
        // Leaving the scope closes the file, so a zero-byte final name is on disk with no handle
        // held during the later rename.
        QFile placeholder(final_path);
        QVERIFY(placeholder.open(QIODevice::WriteOnly));
    }
    QFile part(part_path);
    QVERIFY(part.open(QIODevice::WriteOnly));
    // Twelve rounds of 100 ms keep the part growing for about 1.2 s against a 200 ms pause.
    // Flushing puts each chunk on disk at once, and the letters 'a' to 'l' make a missing or
    // misplaced chunk show in the final comparison.
    for (int i = 0; i < 12; ++i) {
        const QByteArray chunk(8192, char('a' + i));
        part.write(chunk);
        part.flush();
        content += chunk;
        std::this_thread::sleep_for(100ms);
    }
    part.close();
    // Over the final name, as the browser does (rename(2); MoveFileExW replacing it on Windows).
    std::error_code renamed;
    // This rename replaces an existing target, which QFile::rename refuses to do.
    std::filesystem::rename(platform::native_path(part_path), platform::native_path(final_path), renamed);
    QVERIFY2(!renamed, renamed.message().c_str());

    // Waits for exactly one result; the later comparison of the whole list catches extras that
    // arrive during the wait.
    QTRY_COMPARE_WITH_TIMEOUT(run.results().size(), 1, 15000);
    QTest::qWait(800); // anything more would come within this
    QCOMPARE(run.results(), QStringList{QStringLiteral("ok name.pdf Moved to Documents")});
    QCOMPARE(files_below(run.watch), QStringList{QStringLiteral("Organized/Documents/name.pdf")});
    QFile filed(run.in_watch(QStringLiteral("Organized/Documents/name.pdf")));
    QVERIFY(filed.open(QIODevice::ReadOnly));
    QCOMPARE(filed.readAll(), content);

    const QList<OperationRow> rows = run.database->get_operation_history(100);
    // Checked first because rows[0] needs a row to exist.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].operation_type, QStringLiteral("organize"));
    QCOMPARE(rows[0].category, QStringLiteral("Documents"));
    QCOMPARE(run.session->stats()->duplicates, qint64(0));
    // The empty placeholder's content never entered the registry.
    const QString empty_digest = QString::fromLatin1(QCryptographicHash::hash({}, QCryptographicHash::Sha256).toHex());
    // A false return is read as the digest being new to the registry.
    QVERIFY(!run.database->add_duplicate_hash(empty_digest, final_path, 0));
}

void TestRunDownloads::watch_folder_lost_reaches_the_front_end_data() {
    test::add_backend_rows();
}

void TestRunDownloads::watch_folder_lost_reaches_the_front_end() {
    QFETCH(Backend, backend);
    SKIP_UNBUILT_BACKEND(backend);
    Run run(backend);
    // The new name is a sibling inside the sandbox, so only the watched path disappears. No file
    // was ever put in the folder, hence the empty results expected at the end.
    QVERIFY(QDir().rename(run.watch, run.sandbox.path(QStringLiteral("Downloads (old)"))));
    QTRY_COMPARE_WITH_TIMEOUT(run.lost().size(), 1, 10000);
    QVERIFY(!run.lost()[0].isEmpty());
    QCOMPARE(run.results(), QStringList());
}

// The moc include below is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestRunDownloads)
#include "tst_run_downloads.moc"
