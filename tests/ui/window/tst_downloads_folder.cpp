// SPDX-License-Identifier: LicenseRef-Proprietary
// The window's runs over a watch folder used as a browser's Downloads folder: a batch leaves
// what is still being written where it is and says so, a continuous run ends cleanly when the
// folder goes away, and a file an undo put back is not taken again.
#include "tests/ui/window/run_helpers.h"

#include <QProcess>
#include <QtTest>

using namespace ordivane;
using ordivane::test::RunFixture;

namespace {

constexpr int TRY_MS = 10000;

const test::DialogRequest* box_titled(const test::ScriptedDialogs& dialogs, const QString& title) {
    for (const test::DialogRequest& r : dialogs.messages()) {
        if (r.title == title) {
            return &r;
        }
    }
    return nullptr;
}

} // namespace

class TestDownloadsFolder final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void batch_leaves_unfinished_files_in_place();
    void watch_folder_gone_ends_the_run();
    void restored_file_stays_put();
};

void TestDownloadsFolder::batch_leaves_unfinished_files_in_place() {
#if defined(Q_OS_WIN)
    QSKIP("the writer that keeps a file changing is a POSIX shell loop");
#endif
    RunFixture r;
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    const QDir dir(watch);
    r.sandbox().write_file(QStringLiteral("inbox/done.txt"), "finished download");
    r.sandbox().write_file(QStringLiteral("inbox/movie.mp4.part"), "half a movie");
    r.sandbox().write_file(QStringLiteral("inbox/report.pdf"), "%PDF- the first bytes");
    r.sandbox().write_file(QStringLiteral("inbox/report.pdf.crdownload"), "the rest");
    r.sandbox().write_file(QStringLiteral("inbox/empty.pdf"), QByteArray());
    r.choose_folders(watch);
    r.choose_batch(); // dates the files above back
    // A file that only just arrived is waited for and organized; one a writer keeps changing is
    // left where it is once the wait runs out.
    r.sandbox().write_file(QStringLiteral("inbox/fresh.txt"), "written this very moment");
    const QString growing = r.sandbox().write_file(QStringLiteral("inbox/growing.log"), "started\n");
    QProcess writer;
    writer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("while :; do echo more >> '%1'; sleep 0.2; done").arg(growing)});
    QVERIFY(writer.waitForStarted());
    r.dialogs().answer_message(QMessageBox::Yes);
    r.start();

    const test::DialogRequest* confirm = box_titled(r.dialogs(), QStringLiteral("Confirm Batch Organization"));
    QVERIFY(confirm);
    QVERIFY2(confirm->text.startsWith(QStringLiteral("Found 3 files to organize.")), qPrintable(confirm->text));
    QTRY_VERIFY_WITH_TIMEOUT(box_titled(r.dialogs(), QStringLiteral("Batch Complete")), TRY_MS);
    writer.kill();
    writer.waitForFinished();

    const QStringList feed = r.feed();
    for (const QString& line :
         {QStringLiteral("⏭️ movie.mp4.part → skipped: still downloading"),
          QStringLiteral("⏭️ report.pdf → skipped: still downloading"),
          QStringLiteral("⏭️ report.pdf.crdownload → skipped: still downloading"),
          QStringLiteral("⏭️ empty.pdf → skipped: empty file"),
          // The file a writer kept changing is left in place too, not failed.
          QStringLiteral("⏭️ Left in place: 3 still downloading, 1 empty, 1 changed just now")}) {
        QVERIFY2(feed.contains(line), qPrintable(line + QStringLiteral("\nnot in\n") + feed.join(QLatin1Char('\n'))));
    }
    QVERIFY2(
        !feed.filter(QStringLiteral("growing.log")).filter(QStringLiteral("changed within the last 0.5 s")).isEmpty(),
        qPrintable(feed.join(QLatin1Char('\n'))));
    const QString summary = box_titled(r.dialogs(), QStringLiteral("Batch Complete"))->text;
    QVERIFY2(summary.startsWith(QStringLiteral("Batch Organization Complete!\n\nSummary:\n  Total Files: 2\n"
                                               "  Successfully Organized: 2\n  Failed: 0\n")),
             qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("  Left in place: 3 still downloading, 1 empty, 1 changed just now\n")),
             qPrintable(summary));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("Organized/Documents/done.txt"))));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("Organized/Documents/fresh.txt"))));
    for (const char* name : {"movie.mp4.part", "report.pdf", "report.pdf.crdownload", "empty.pdf", "growing.log"}) {
        QVERIFY2(QFileInfo::exists(dir.filePath(QLatin1String(name))), name);
    }
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Duplicates/empty.pdf"))));
}

void TestDownloadsFolder::watch_folder_gone_ends_the_run() {
    RunFixture r(true);
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    r.choose_folders(watch);
    r.start();
    test::drop_file(r.sandbox(), watch, QStringLiteral("minutes.txt"), "minutes");
    QTRY_VERIFY_WITH_TIMEOUT(r.feed().first().startsWith(QStringLiteral("✅ minutes.txt")), TRY_MS);

    // The user renames the folder (as unplugging the drive would take it away).
    QVERIFY(QDir().rename(watch, r.sandbox().path(QStringLiteral("inbox (old)"))));
    // The reason's words depend on what the backend can tell: inotify sees the rename itself, the
    // polling backend only that the folder is gone.
    const QString start = QStringLiteral("⚠️ Watch folder unavailable: %1 (").arg(watch);
    const QString end = QStringLiteral("). Monitoring stopped; press Start when it is back.");
    QTRY_VERIFY_WITH_TIMEOUT(r.feed().first().startsWith(start), TRY_MS);
    QVERIFY2(r.feed().first().endsWith(end), qPrintable(r.feed().first()));
    QCOMPARE(r.feed()[1], QStringLiteral("⏸️ Monitoring stopped"));
    QCOMPARE(r.text("status_label"), QStringLiteral("🔴 Status: Stopped"));
    QVERIFY(r.start_button()->isEnabled());
    QVERIFY(!r.stop_button()->isEnabled());
    QCOMPARE(r.tray.balloons.last().title, QStringLiteral("Watch Folder Unavailable"));
    QVERIFY(r.tray.balloons.last().message.startsWith(QStringLiteral("inbox: it was ")));
    QVERIFY(r.tray.balloons.last().message.endsWith(QStringLiteral(". Monitoring stopped.")));
    // What was done stays recorded, the session is closed with it.
    QCOMPARE(r.sessions().size(), 1);
    QCOMPARE(r.sessions().first().files_processed, qint64(1));
    QVERIFY(r.sessions().first().end_time.has_value());
    QVERIFY(QFileInfo::exists(r.sandbox().path(QStringLiteral("inbox (old)/Organized/Documents/minutes.txt"))));

    // Once the folder is back, a new run starts and works.
    QVERIFY(QDir().rename(r.sandbox().path(QStringLiteral("inbox (old)")), watch));
    r.start();
    QCOMPARE(r.feed().first(), QStringLiteral("✅ Continuous monitoring started"));
    test::drop_file(r.sandbox(), watch, QStringLiteral("agenda.txt"), "agenda");
    QTRY_VERIFY_WITH_TIMEOUT(r.feed().first().startsWith(QStringLiteral("✅ agenda.txt")), TRY_MS);
    r.stop_button()->click();
    QCOMPARE(r.sessions().size(), 2);
}

// An undo moves the file back into the watched folder; the window hears of it at once and the
// run leaves it there: no second move, and above all no trip to Duplicates.
void TestDownloadsFolder::restored_file_stays_put() {
    RunFixture r;
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    r.choose_folders(watch);
    r.start();
    test::drop_file(r.sandbox(), watch, QStringLiteral("letter.txt"), "dear reader");
    QTRY_VERIFY_WITH_TIMEOUT(r.feed().first().startsWith(QStringLiteral("✅ letter.txt")), TRY_MS);

    const QString back = QDir(watch).filePath(QStringLiteral("letter.txt"));
    QVERIFY(QFile::rename(QDir(watch).filePath(QStringLiteral("Organized/Documents/letter.txt")), back));
    r.window().on_file_put_back(back);
    test::drop_file(r.sandbox(), watch, QStringLiteral("later.txt"), "later");
    QTRY_VERIFY_WITH_TIMEOUT(r.feed().first().startsWith(QStringLiteral("✅ later.txt")), TRY_MS);
    QTest::qWait(1200); // well past the pause and a few of the held file's checks
    r.stop_button()->click();

    QVERIFY(QFileInfo::exists(back));
    QVERIFY(!QFileInfo::exists(QDir(watch).filePath(QStringLiteral("Duplicates/letter.txt"))));
    int lines_for_letter = 0;
    for (const QString& line : r.feed()) {
        lines_for_letter += line.contains(QStringLiteral("letter.txt")) ? 1 : 0;
    }
    QCOMPARE(lines_for_letter, 1); // the first organize only
}

QTEST_MAIN(TestDownloadsFolder)
#include "tst_downloads_folder.moc"
