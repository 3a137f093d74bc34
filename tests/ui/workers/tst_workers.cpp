// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/ui/workers/workers.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <thread>

using namespace ordivane;
using ordivane::ui::BatchOrganizerThread;
using ordivane::ui::OrganizerThread;

// Drives the two organizer workers against real files in a temporary folder, checking the signals
// they emit and where the files end up. Every test gets a new sandbox, database and organizer from
// init(), and cleanup() takes them down after it, so no test sees another's files or counts. Files
// come from make_file(), a worker handles them, and signal spies record name, success, message and
// size. The batch worker goes through its list on its own thread, while
// OrganizerThread::process_file() does its work on the calling thread. The last test builds a
// second organizer with a content analyzer, since the shared one has none.
class TestWorkers final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test, and before each data row of a data-driven one. The organized and
    // duplicate folders lie inside the watch folder, so paths under watch_ reach both sources and
    // results.
    void init() {
        sandbox_ = std::make_unique<test::TestSandbox>();
        watch_ = sandbox_->make_dir(QStringLiteral("watch"));
        database_ = std::make_unique<Database>(sandbox_->path(QStringLiteral("db/test.db")));
        organizer_ = std::make_shared<VovaDiverizuz>(
            AppConfig({.watch_folder = watch_,
                       .organized_folder = QDir(watch_).filePath(QStringLiteral("Organized")),
                       .duplicate_folder = QDir(watch_).filePath(QStringLiteral("Duplicates"))}),
            database_.get());
    }
    void cleanup() {
        // Reverse order of creation: the organizer holds a plain pointer to the database, and the
        // database file lies inside the sandbox.
        organizer_.reset();
        database_.reset();
        sandbox_.reset();
    }

    void batch_reports_each_file_in_order();
    void batch_stop_finishes_file_in_hand();
    void continuous_worker_idles_and_honours_stop();
    void renamed_file_reports_its_final_name();
    void stop_cancels_recognition_in_hand_data();
    void stop_cancels_recognition_in_hand();

private:
    // The name is appended to the filler, so the file is size plus the name's UTF-8 length in
    // bytes, and files of equal size but different names differ in content. Example: "c.pdf" with
    // size 20 gives 25 bytes.
    QString make_file(const QString& name, qsizetype size) {
        return sandbox_->write_file(QStringLiteral("watch/") + name, QByteArray(size, 'x') + name.toUtf8());
    }

    std::unique_ptr<test::TestSandbox> sandbox_;
    QString watch_;
    std::unique_ptr<Database> database_;
    std::shared_ptr<VovaDiverizuz> organizer_;
};

void TestWorkers::batch_reports_each_file_in_order() {
    // The middle path is never created, which puts one failure between two successes and shows
    // that a missing file does not end the batch.
    const QStringList files{make_file(QStringLiteral("a.txt"), 10), QDir(watch_).filePath(QStringLiteral("gone.txt")),
                            make_file(QStringLiteral("c.pdf"), 20)};
    BatchOrganizerThread worker(organizer_, files);
    QSignalSpy processed(&worker, &BatchOrganizerThread::file_processed);
    QSignalSpy progress(&worker, &BatchOrganizerThread::progress_update);
    QSignalSpy complete(&worker, &BatchOrganizerThread::batch_complete);
    worker.start();
    // wait() returns once the run is over, so the counts below are final.
    QVERIFY(worker.wait(10000));

    QCOMPARE(processed.count(), 3);
    QCOMPARE(processed[0][0].toString(), QStringLiteral("a.txt"));
    QCOMPARE(processed[0][1].toBool(), true);
    QCOMPARE(processed[1][0].toString(), QStringLiteral("gone.txt"));
    QCOMPARE(processed[1][1].toBool(), false);
    QCOMPARE(processed[1][2].toString(), QStringLiteral("File not found"));
    QCOMPARE(processed[1][3].toString(), QString());
    // 20 filler bytes plus the 5 of "c.pdf".
    QCOMPARE(processed[2][4].toLongLong(), qint64(25));
    QCOMPARE(progress.count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(progress[i][0].toInt(), i + 1);
        QCOMPARE(progress[i][1].toInt(), 3);
    }
    QCOMPARE(complete.count(), 1);
    // Total, succeeded, failed: three files given, two organized, one missing.
    QCOMPARE(complete[0], (QList<QVariant>{3, 2, 1}));
    QVERIFY(!QFileInfo::exists(files[0]));
}

// Two files of one name end up side by side, the second renamed; the feed line must tell them
// apart by the name the second was given.
void TestWorkers::renamed_file_reports_its_final_name() {
    // Occupies the target name beforehand. Its content differs from that of the new a.txt, so the
    // clash is one of names only.
    sandbox_->write_file(QStringLiteral("watch/Organized/Documents/a.txt"), "earlier");
    const QString file = make_file(QStringLiteral("a.txt"), 10);
    OrganizerThread worker(organizer_);
    QSignalSpy processed(&worker, &OrganizerThread::file_processed);
    // The thread is not started: process_file() works in the caller, so the spy can be read as
    // soon as it returns.
    worker.process_file(file);
    QCOMPARE(processed.count(), 1);
    QCOMPARE(processed[0][0].toString(), QStringLiteral("a.txt"));
    QCOMPARE(processed[0][2].toString(), QStringLiteral("Moved to Documents as a_1.txt"));
    QVERIFY(QFileInfo::exists(QDir(watch_).filePath(QStringLiteral("Organized/Documents/a_1.txt"))));

    // Not renamed: the message alone.
    worker.process_file(make_file(QStringLiteral("b.txt"), 10));
    QCOMPARE(processed[1][2].toString(), QStringLiteral("Moved to Documents"));
    worker.stop();
}

void TestWorkers::batch_stop_finishes_file_in_hand() {
    QStringList files;
    // Enough files that the stop, sent after two or more reports, should arrive with part of the
    // list still waiting.
    for (int i = 0; i < 40; ++i) {
        files.append(make_file(QStringLiteral("f%1.txt").arg(i), 10 + i));
    }
    BatchOrganizerThread worker(organizer_, files);
    QSignalSpy processed(&worker, &BatchOrganizerThread::file_processed);
    QSignalSpy complete(&worker, &BatchOrganizerThread::batch_complete);
    worker.start();
    QTRY_VERIFY(processed.count() >= 2);
    worker.stop();
    QVERIFY(worker.wait(5000));
    // Taken after wait(), when no more reports can come. If done is 5, the successes and failures
    // add up to 5, files[5] to files[39] are still in place, and the organizer's own count is 5
    // too.
    const int done = static_cast<int>(processed.count());
    QVERIFY(done < files.size());
    QCOMPARE(complete.count(), 1);
    QCOMPARE(complete[0][0].toInt(), 40); // the batch's size, not the files done
    QCOMPARE(complete[0][1].toInt() + complete[0][2].toInt(), done);
    // Files after the one in hand were never touched.
    for (int i = done; i < files.size(); ++i) {
        QVERIFY2(QFileInfo::exists(files[i]), qPrintable(files[i]));
    }
    QCOMPARE(organizer_->get_stats().processed, qint64(done));
}

void TestWorkers::continuous_worker_idles_and_honours_stop() {
    OrganizerThread worker(organizer_);
    QSignalSpy processed(&worker, &OrganizerThread::file_processed);
    worker.start();
    // "report.pdf" adds 10 bytes of its own, so the file is exactly 1536 bytes, the size expected
    // in the signal.
    const QString file = make_file(QStringLiteral("report.pdf"), 1536 - 10);
    worker.process_file(file);
    QCOMPARE(processed.count(), 1);
    QCOMPARE(processed[0][0].toString(), QStringLiteral("report.pdf"));
    QVERIFY(processed[0][1].toBool());
    QCOMPARE(processed[0][4].toLongLong(), qint64(1536));

    worker.stop();
    QVERIFY(worker.wait(10000));
    const QString later = make_file(QStringLiteral("later.txt"), 5);
    worker.process_file(later); // after stop: ignored
    QCOMPARE(processed.count(), 1);
    QVERIFY(QFileInfo::exists(later));
}

// Each row runs the test once, with its own init() and cleanup(): the batch worker first, then the
// continuous one.
void TestWorkers::stop_cancels_recognition_in_hand_data() {
    QTest::addColumn<bool>("batch");
    QTest::newRow("batch worker") << true;
    QTest::newRow("continuous worker") << false;
}

// Stop reaches a text recognition under way: its analysis worker is killed at once, without a
// warning, and the file is still organized, without its content.
void TestWorkers::stop_cancels_recognition_in_hand() {
    QFETCH(bool, batch);
    // A JPEG above the pixel bound: the log line of its scaling shows that recognition is next.
    QImage page(3000, 2800, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(44);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The last baseline is at 90 + 39 * 66 = 2664, so all 40 lines fit within the height of
        // 2800.
        for (int line = 0; line < 40; ++line) {
            painter.drawText(60, 90 + line * 66,
                             QStringLiteral("Line %1 of the long letter about the garden wall").arg(line));
        }
    }
    const QString path = QDir(watch_).filePath(QStringLiteral("letter.jpg"));
    QVERIFY(page.save(path, "JPEG", 95));

    // Declared before the organizer, which receives its address, so that it is destroyed after it.
    ContentAnalyzer analyzer;
    AppConfigFields fields{.watch_folder = watch_,
                           .organized_folder = QDir(watch_).filePath(QStringLiteral("Organized")),
                           .duplicate_folder = QDir(watch_).filePath(QStringLiteral("Duplicates"))};
    fields.ai_classification = true;
    auto organizer = std::make_shared<VovaDiverizuz>(AppConfig(fields), database_.get(), &analyzer);
    // Set up before either worker starts, so the scaling message cannot be missed.
    test::LogCapture log;
    const auto recognising = [&log] { return log.contains(QStringLiteral("Image scaled from 3000x2800")); };

    if (batch) {
        BatchOrganizerThread worker(organizer, {path});
        QSignalSpy processed(&worker, &BatchOrganizerThread::file_processed);
        worker.start();
        // Stopping before this message appears could end the run before recognition and leave the
        // cancelling untested.
        QTRY_VERIFY_WITH_TIMEOUT(recognising(), 60000);
        worker.stop();
        QVERIFY(worker.wait(120000));
        QCOMPARE(processed.count(), 1);
        QVERIFY(processed[0][1].toBool());
    } else {
        OrganizerThread worker(organizer);
        QSignalSpy processed(&worker, &OrganizerThread::file_processed);
        worker.start();
        // process_file() blocks its caller until the file is done, so it needs a thread of its own
        // to leave this one free to call stop().
        std::thread monitor([&] { worker.process_file(path); }); // as the folder monitor calls it
        QTRY_VERIFY_WITH_TIMEOUT(recognising(), 60000);
        worker.stop();
        // The file is handled on the monitor thread, so this join, not worker.wait(), marks the
        // end of its processing. It must also come before the std::thread is destroyed, as
        // destroying a joinable one terminates the program.
        monitor.join();
        QVERIFY(worker.wait(10000));
        QTRY_COMPARE(processed.count(), 1);
        QVERIFY(processed[0][1].toBool());
    }
    // Shows that the analysis was really cut short; a recognition that ran to its end would also
    // leave the file organized. On failure the whole captured log is printed.
    QVERIFY2(log.messages_at(QStringLiteral("DEBUG")).contains(QStringLiteral("Analysis of letter.jpg stopped")),
             qPrintable(log.lines().join('\n')));
    QVERIFY(log.messages_at(QStringLiteral("WARNING")).isEmpty());
    QVERIFY(!QFileInfo::exists(path)); // organized, not left behind
}

// QTEST_MAIN also sets up the GUI application that drawing text needs; QTEST_GUILESS_MAIN would
// provide only a core application.
QTEST_MAIN(TestWorkers) // the text page is rendered with a font
#include "tst_workers.moc"
