// SPDX-License-Identifier: LicenseRef-Proprietary
// A run from its preparation to its end, over a real store, real files and the platform's
// notifier: what it makes on disk and in the store, the order of its reports, its stop, its dry
// run and its recovery step.

#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/run/run_session.h"
#include "tests/support/log_capture.h"
#include "tests/support/symlink.h"
#include "tests/support/test_sandbox.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <functional>

#include <mutex>
#include <thread>

using namespace ordivane;

namespace {

// Takes a run session from construction to its end and compares what it reported, stored and moved
// with what was expected. A test builds a World, which owns the temporary folders, the store and a
// Recorder, and asks it for a session; the test then prepares, works and ends. Reports reach the
// Recorder from the run's thread and are read back under its lock, while the stored rows are read
// from the database file over a second, read-only connection. A session row is active between
// prepare and end, so the order of these calls is part of what is checked. The constant is the
// longest wait for the watch's thread, in milliseconds.
constexpr int TRY_MS = 20000;

// Every report as a line, in the order it came, from whichever thread it came.
class Recorder final : public RunObserver {
public:
    // The outcome is stored before the hook runs, so a hook that asks files() already counts this
    // file. The hook also has to run after add() has let go of the mutex: files() locks the same
    // non-recursive mutex, and calling it with the lock held would hang the run's thread.
    void file_done(const FileOutcome& outcome) override {
        // The three texts go through one arg() call, which fills the places in a single pass. With
        // chained calls, a file name holding "%2" would be taken for a place to fill.
        add(QStringLiteral("%1 %2: %3")
                .arg(outcome.dry_run ? QStringLiteral("plan") : QStringLiteral("file"), outcome.file_name(),
                     feed_message(outcome)),
            outcome);
        if (after_file) {
            after_file();
        }
    }
    // This outcome goes into the same list as those of finished files, so files() counts it too. A
    // test that expects exactly one file also fails if a report of this kind comes in between.
    void file_still_changing(const FileOutcome& outcome) override {
        add(QStringLiteral("changing %1: %2").arg(outcome.file_name(), outcome.message), outcome);
    }
    void batch_progress(int done, int total) override { add(QStringLiteral("progress %1/%2").arg(done).arg(total)); }
    // The four numbers are the batch's size, the files that succeeded, those that failed and those
    // left on purpose. "finished 5 1 2 2" is a batch of five with one moved, two failed and two
    // left in place.
    void batch_finished(const BatchSummary& s) override {
        add(QStringLiteral("finished %1 %2 %3 %4").arg(s.total).arg(s.succeeded).arg(s.failed).arg(s.left_in_place));
    }
    void watch_folder_lost(const QString& reason) override { add(QStringLiteral("lost: ") + reason); }
    void run_halted(const QString& message) override { add(QStringLiteral("halted: ") + message); }

    // Returns a copy taken under the lock, so a test can walk through it while the run's thread
    // goes on appending to the original.
    QStringList lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    // Called on the run's thread after each file's line, for a test that acts at a given file.
    std::function<void()> after_file;
    QList<FileOutcome> outcomes() const {
        const std::lock_guard lock(mutex_);
        return outcomes_;
    }
    // Counts outcomes and not lines, because progress, summary, lost and halted reports add a line
    // without being about one file.
    int files() const {
        const std::lock_guard lock(mutex_);
        return static_cast<int>(outcomes_.size());
    }

private:
    // The line and its outcome are added under one lock, so a reader on another thread does not
    // find a file's line while its outcome is still missing between two appends.
    void add(const QString& line, const std::optional<FileOutcome>& outcome = std::nullopt) {
        const std::lock_guard lock(mutex_);
        lines_.append(line);
        if (outcome) {
            outcomes_.append(*outcome);
        }
    }

    mutable std::mutex mutex_;
    QStringList lines_;
    QList<FileOutcome> outcomes_;
};

// The order of the members matters. The sandbox comes first because the watch folder and the
// store's path are made from it, and the store opens that path. Destruction goes the other way
// round, so the store is closed before the sandbox goes. A session reports to the recorder held
// here and must therefore end its life before its World.
struct World {
    test::TestSandbox sandbox;
    QString watch = sandbox.make_dir(QStringLiteral("watch"));
    QString db_path = sandbox.path(QStringLiteral("store/test.db"));
    Database database{db_path};
    Recorder recorder;

    // The two target folders lie inside the watch folder itself, so organized files stay below the
    // folder they came from. The size limit of 1 MB is kept small so that a test can pass it with
    // a file of 2 MiB.
    AppConfig config(bool ai = false) const {
        AppConfigFields fields{.watch_folder = watch,
                               .organized_folder = QDir(watch).filePath(QStringLiteral("Organized")),
                               .duplicate_folder = QDir(watch).filePath(QStringLiteral("Duplicates"))};
        fields.ai_classification = ai;
        fields.max_file_size_mb = 1;
        return AppConfig(fields);
    }
    // A null store stands for the World's own database, so this helper cannot make a session
    // without a store. The dry-run test needs one and builds its RunSession directly.
    std::unique_ptr<RunSession> session(RunOptions options = {}, ContentAnalyzer* analyzer = nullptr,
                                        Database* store = nullptr, bool ai = false) {
        return std::make_unique<RunSession>(config(ai), std::move(options),
                                            RunParts{store != nullptr ? store : &database, analyzer, nullptr},
                                            recorder);
    }
    QString put(const QString& name, const QByteArray& content) const {
        return sandbox.write_file(QStringLiteral("watch/") + name, content);
    }
    QString organized(const QString& relative) const {
        return QDir(watch).filePath(QStringLiteral("Organized/") + relative);
    }
    // Uses its own read-only connection, so counting cannot create or alter the store. A missing
    // file or table makes SQLiteCpp throw, so a result of 0 means that the table is there and
    // empty.
    int snapshots() const {
        SQLite::Database store(QFile::encodeName(db_path).toStdString(), SQLite::OPEN_READONLY);
        return store.execAndGet("SELECT COUNT(*) FROM config_history").getInt();
    }
    // Gives one text per session, oldest first, made of mode, status and number of processed
    // files: "batch completed 2". Comparing the whole list also shows that no second row was
    // added.
    QStringList session_rows() const {
        SQLite::Database store(QFile::encodeName(db_path).toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement query(store, "SELECT mode, status, files_processed FROM sessions ORDER BY id");
        QStringList rows;
        while (query.executeStep()) {
            rows << QStringLiteral("%1 %2 %3")
                        .arg(QString::fromStdString(query.getColumn(0).getString()),
                             QString::fromStdString(query.getColumn(1).getString()))
                        .arg(query.getColumn(2).getInt64());
        }
        return rows;
    }
};

// Draws enough text to keep a recognition busy while the test asks for a stop. The baselines start
// at 90 and lie 66 pixels apart, so the last of the 40 lines is at 90 + 39 * 66 = 2664, still
// inside the height of 2800. The page's size appears in the log line the stop test waits for, so
// the two must be changed together.
QImage text_page() {
    QImage page(3000, 2800, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < 40; ++line) {
        painter.drawText(60, 90 + line * 66,
                         QStringLiteral("Line %1 of the long letter about the garden wall").arg(line));
    }
    return page;
}

} // namespace

// Qt Test runs the private slots as tests and takes a slot ending in _data as the source of rows
// for the slot of the same name without the ending. A new test has to be declared here to run at
// all.
class TestRunSession final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void prepare_makes_folders_snapshot_and_session();
    void batch_reports_each_file_in_order();
    void batch_counts_files_left_on_purpose_apart();
    void batch_stop_finishes_file_in_hand();
    void dry_run_changes_nothing();
    void recovery_is_its_own_step();
    void watch_organizes_new_files_until_stopped_data();
    void watch_organizes_new_files_until_stopped();
    void stop_cancels_recognition_in_hand_data();
    void stop_cancels_recognition_in_hand();
};

void TestRunSession::prepare_makes_folders_snapshot_and_session() {
    World w;
    // World has already made the watch folder. It is taken away again so that prepare has to
    // create all three folders itself, and so that the next check can show that constructing a
    // session touches nothing.
    QDir(w.watch).removeRecursively();
    auto session = w.session();
    QVERIFY(!QFileInfo::exists(w.watch)); // nothing before prepare
    QCOMPARE(session->refusal(), QString());
    session->prepare();
    for (const QString& folder :
         {w.watch, w.organized(QString()), QDir(w.watch).filePath(QStringLiteral("Duplicates"))}) {
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    }
    QCOMPARE(w.snapshots(), 1);
    // The options were left at their defaults, so this also pins batch as the mode of a session
    // that was not told one.
    QCOMPARE(w.session_rows(), QStringList{QStringLiteral("batch active 0")});
    session->end();
    // A second end must neither add a row nor change the finished one, so a caller may end a
    // session on more than one path.
    session->end(); // once
    QCOMPARE(w.session_rows(), QStringList{QStringLiteral("batch completed 0")});
}

// Files handed to the batch that the decision leaves where they are on purpose (a link, a hidden
// name) are left in place, not failures; a file gone before its turn and one too large fail.
void TestRunSession::batch_counts_files_left_on_purpose_apart() {
    World w;
    const QString target = w.sandbox.write_file(QStringLiteral("elsewhere/target.txt"), "target");
    const QString link = QDir(w.watch).filePath(QStringLiteral("link.txt"));
    MAKE_SYMLINK_OR_SKIP(target, link);
    // The five entries cover the three results: a.txt is moved, the link and .profile are left on
    // purpose, and gone.txt, which is not written, fails together with big.bin, whose 2 MiB are
    // over the limit of 1 MB. That gives 5 files, 1 success, 2 failures and 2 left.
    const QStringList files{w.put(QStringLiteral("a.txt"), "first"), link, w.put(QStringLiteral(".profile"), "hidden"),
                            QDir(w.watch).filePath(QStringLiteral("gone.txt")),
                            w.put(QStringLiteral("big.bin"), QByteArray(2 * 1024 * 1024, 'b'))};
    test::age_files(w.watch);
    auto session = w.session({.mode = RunMode::batch});
    session->prepare();
    session->run_batch(files);
    session->end();

    QCOMPARE(w.recorder.lines().constLast(), QStringLiteral("finished 5 1 2 2"));
    // isSymLink looks at the link itself, where exists would follow it to its target and say
    // nothing sure about the link.
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(QDir(w.watch).filePath(QStringLiteral(".profile"))));
}

// Each file is reported as it is handled, then its progress; the summary comes last and counts
// the file types filter's files apart. The final name tells two files of one name apart.
void TestRunSession::batch_reports_each_file_in_order() {
    World w;
    // Takes the name a.txt in the target folder before the batch starts. Its bytes differ from
    // those of the new a.txt, so the two files share a name and not their content, and the new one
    // is filed as a_1.txt.
    w.sandbox.write_file(QStringLiteral("watch/Organized/Documents/a.txt"), "earlier");
    const QStringList files{w.put(QStringLiteral("a.txt"), "first"), QDir(w.watch).filePath(QStringLiteral("gone.txt")),
                            w.put(QStringLiteral("c.pdf"), QByteArray(20, 'c'))};
    test::age_files(w.watch);
    auto session = w.session({.mode = RunMode::batch});
    session->prepare();
    session->run_batch(files);
    session->end();

    // The whole list is compared, so an extra report or a changed order fails as well. A failed
    // file still moves the progress on: gone.txt takes it from 1/3 to 2/3.
    QCOMPARE(w.recorder.lines(),
             (QStringList{QStringLiteral("file a.txt: Moved to Documents as a_1.txt"), QStringLiteral("progress 1/3"),
                          QStringLiteral("file gone.txt: File not found"), QStringLiteral("progress 2/3"),
                          QStringLiteral("file c.pdf: Moved to Documents"), QStringLiteral("progress 3/3"),
                          QStringLiteral("finished 3 2 1 0")}));
    const FileOutcome first = w.recorder.outcomes().at(0);
    QCOMPARE(first.destination, w.organized(QStringLiteral("Documents/a_1.txt")));
    QCOMPARE(first.final_name, QStringLiteral("a_1.txt"));
    QCOMPARE(first.reason, DecisionReason::classifier);
    // The size is that of the text "first", five bytes, so it is still known after the file has
    // left its old place.
    QCOMPARE(first.size, qint64(5));
    QVERIFY(first.success && !first.dry_run);
    QCOMPARE(w.recorder.outcomes().at(2).size, qint64(20));
    QVERIFY(!QFileInfo::exists(files[0]));
    // The stored number counts the files that were moved and not those handed over: three went in,
    // gone.txt failed, and 2 is stored.
    QCOMPARE(w.session_rows(), QStringList{QStringLiteral("batch completed 2")});
}

void TestRunSession::batch_stop_finishes_file_in_hand() {
    World w;
    QStringList files;
    // The files hold 10 to 49 bytes of the same letter. Their differing lengths keep any two from
    // having the same content, so none of them is a duplicate of another.
    for (int i = 0; i < 40; ++i) {
        files.append(w.put(QStringLiteral("f%1.txt").arg(i), QByteArray(10 + i, 'x')));
    }
    test::age_files(w.watch);
    auto session = w.session();
    session->prepare();
    // The stop comes while the batch is at its second file, however fast the files go.
    w.recorder.after_file = [&] {
        // Tests for equality, so the stop is asked for at one file and not again at later ones.
        // The request comes from the batch's own thread, inside the report of that file.
        if (w.recorder.files() == 2) {
            session->request_stop();
        }
    };
    std::thread batch([&] { session->run_batch(files); });
    batch.join();
    // Read after the join, when the batch can add nothing more. With the stop at the second file
    // this is normally 2, but the checks below are written against the number found.
    const int done = w.recorder.files();
    QVERIFY(done < files.size());
    QCOMPARE(w.recorder.lines().last(),
             QStringLiteral("finished 40 %1 0 0").arg(done)); // the batch's size, not the files done
    // Files are taken in the order of the list, so those from this index on are the ones the batch
    // did not reach.
    for (int i = done; i < files.size(); ++i) {
        QVERIFY2(QFileInfo::exists(files[i]), qPrintable(files[i])); // never touched
    }
    QCOMPARE(session->stats()->processed, qint64(done));
}

// Plans only: no folder, snapshot, session row, move or record, with a store or without one.
void TestRunSession::dry_run_changes_nothing() {
    World w;
    const QString file = w.put(QStringLiteral("report.pdf"), "pdf bytes");
    // An empty file is set aside by the selection, with its reason, and does not reach run_batch.
    // The caller gets it as an outcome through skipped_outcome instead.
    const QString empty = w.put(QStringLiteral("placeholder.txt"), QByteArray());
    test::age_files(w.watch);
    // Both rounds work on the same two files. The second finds them again because the first moved
    // nothing.
    for (const bool with_store : {true, false}) {
        auto session =
            std::make_unique<RunSession>(w.config(), RunOptions{.mode = RunMode::batch, .dry_run = true},
                                         RunParts{with_store ? &w.database : nullptr, nullptr, nullptr}, w.recorder);
        QCOMPARE(session->refusal(), QString());
        session->prepare();
        QCOMPARE(session->recover().completed, 0);
        const BatchSelection selection = session->select_batch();
        QCOMPARE(selection.files, QStringList{file});
        QCOMPARE(selection.skipped.size(), 1);
        const FileOutcome skipped = session->skipped_outcome(selection.skipped.first());
        QCOMPARE(skipped.reason, DecisionReason::empty);
        QVERIFY(skipped.dry_run);
        session->run_batch(selection.files);
        session->end();
        // A dry run has no counts to give, and that holds with a store at hand as well as without
        // one.
        QVERIFY(!session->stats());
    }
    // One plan line is expected from each of the two rounds. The line is worded like that of a
    // real move, and the leading "plan" is what tells them apart.
    QCOMPARE(w.recorder.lines().filter(QStringLiteral("plan report.pdf: Moved to Documents")).size(), 2);
    const FileOutcome plan = w.recorder.outcomes().first();
    QCOMPARE(plan.destination, w.organized(QStringLiteral("Documents/report.pdf")));
    QVERIFY(plan.dry_run && plan.success);
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(w.organized(QString())));
    QVERIFY(w.session_rows().isEmpty());
    QVERIFY(w.database.get_operation_history(10).isEmpty());
    QCOMPARE(w.snapshots(), 0);
}

// A move a stopped process left open is resolved by the recovery step, not by preparing.
void TestRunSession::recovery_is_its_own_step() {
    World w;
    // Nothing is written at this path. The file already lies at its destination while the store
    // still holds the move as open, which is the state left by a process that ended after moving
    // and before recording.
    const QString source = QDir(w.watch).filePath(QStringLiteral("moved.txt"));
    const QString filed = w.sandbox.write_file(QStringLiteral("watch/Organized/Documents/moved.txt"), "moved bytes");
    MoveIntent intent;
    intent.kind = QStringLiteral("organize");
    intent.filename = QStringLiteral("moved.txt");
    intent.source = source;
    intent.destination = filed;
    intent.category = QStringLiteral("Documents");
    // The length of "moved bytes", so the intent agrees with the file found at the destination.
    intent.file_size = 11;
    intent.owner_pid = 999999999; // no such process
    QVERIFY(w.database.begin_move(intent) > 0);

    auto session = w.session();
    session->prepare();
    // Still one open move after prepare. It takes the call to recover to close it and to add the
    // entry found in the history below.
    QCOMPARE(w.database.get_open_moves().size(), 1);
    QCOMPARE(session->recover().completed, 1);
    QCOMPARE(w.database.get_open_moves().size(), 0);
    QCOMPARE(w.database.get_operation_history(10).size(), 1);
    session->end();
}

void TestRunSession::watch_organizes_new_files_until_stopped_data() {
    QTest::addColumn<bool>("auto_organize");
    QTest::newRow("auto-organize on") << true;
    QTest::newRow("auto-organize off") << false;
}

// New files are organized on the watch's thread, or with auto-organize off only planned and
// left; after the stop a new file is left alone.
void TestRunSession::watch_organizes_new_files_until_stopped() {
    QFETCH(bool, auto_organize);
    World w;
    auto session = w.session({.mode = RunMode::continuous, .auto_organize = auto_organize});
    session->prepare();
    session->start_watch();
    QVERIFY(session->watching());
    // Written after the watch has started, so it can only be organized by being noticed as new.
    // The wait below keeps the event loop turning until the report has come.
    const QString file = w.put(QStringLiteral("report.pdf"), QByteArray(1526, 'r'));
    QTRY_COMPARE_WITH_TIMEOUT(w.recorder.files(), 1, TRY_MS);
    const FileOutcome outcome = w.recorder.outcomes().first();
    QCOMPARE(outcome.source, file);
    QCOMPARE(outcome.size, qint64(1526));
    QCOMPARE(outcome.destination, w.organized(QStringLiteral("Documents/report.pdf")));
    // With auto-organize off the outcome names the same destination but is marked as a plan, and
    // the file is still where it was put.
    QCOMPARE(outcome.dry_run, !auto_organize);
    QCOMPARE(QFileInfo::exists(file), !auto_organize);

    session->stop_watch();
    session->request_stop();
    QVERIFY(!session->watching());
    // Written between the stop and the end of the session, the span in which a watch still running
    // could pick it up.
    const QString later = w.put(QStringLiteral("later.txt"), "after the stop");
    session->end();
    QCOMPARE(w.recorder.files(), 1);
    QVERIFY(QFileInfo::exists(later));
    // A file that was only planned is not counted as processed, so the row ends in 1 with
    // auto-organize on and in 0 with it off.
    QCOMPARE(w.session_rows(), QStringList{QStringLiteral("continuous completed %1").arg(auto_organize ? 1 : 0)});
}

void TestRunSession::stop_cancels_recognition_in_hand_data() {
    QTest::addColumn<bool>("batch");
    QTest::newRow("batch") << true;
    QTest::newRow("watch") << false;
}

// Stop reaches a text recognition under way: its analysis worker is killed at once, without a
// warning, and the file is still organized, without its content.
void TestRunSession::stop_cancels_recognition_in_hand() {
    QFETCH(bool, batch);
    World w;
    // A JPEG above the pixel bound: the log line of its scaling shows that recognition is next.
    const QString path = QDir(w.watch).filePath(QStringLiteral("letter.jpg"));
    QVERIFY(text_page().save(path, "JPEG", 95));
    test::age_files(w.watch);
    ContentAnalyzer analyzer;
    // Set up before the session starts work, so that the scaling line cannot be logged before
    // anyone listens.
    test::LogCapture log;
    const auto recognising = [&log] { return log.contains(QStringLiteral("Image scaled from 3000x2800")); };
    auto session = w.session({.mode = batch ? RunMode::batch : RunMode::continuous}, &analyzer, nullptr, true);
    session->prepare();
    if (batch) {
        // The batch needs a thread of its own here, because the test's thread has to watch the log
        // and ask for the stop while the batch is still inside run_batch.
        std::thread worker([&] { session->run_batch({path}); });
        QTRY_VERIFY_WITH_TIMEOUT(recognising(), 60000);
        session->request_stop();
        worker.join();
    } else {
        // The picture is moved out before the watch starts and renamed back in afterwards. It so
        // arrives as a new file, and complete at once instead of growing while it is written.
        QFile::rename(path, w.sandbox.path(QStringLiteral("letter.jpg")));
        session->start_watch();
        QVERIFY(QFile::rename(w.sandbox.path(QStringLiteral("letter.jpg")), path)); // arrives in the watch
        QTRY_VERIFY_WITH_TIMEOUT(recognising(), 60000);
        session->request_stop();
        session->stop_watch();
    }
    QCOMPARE(w.recorder.files(), 1);
    QVERIFY(w.recorder.outcomes().first().success);
    // This line shows that the recognition was broken off. Without it, a recognition that finished
    // before the stop would pass the checks on the outcome as well.
    QVERIFY2(log.messages_at(QStringLiteral("DEBUG")).contains(QStringLiteral("Analysis of letter.jpg stopped")),
             qPrintable(log.lines().join('\n')));
    QVERIFY(log.messages_at(QStringLiteral("WARNING")).isEmpty());
    QVERIFY(!QFileInfo::exists(path)); // organized, not left behind
    session->end();
}

// Gives the tests a GUI application, without which Qt cannot draw text on an image.
QTEST_MAIN(TestRunSession) // the text page is rendered with a font
#include "tst_run_session.moc"
