// SPDX-License-Identifier: LicenseRef-Proprietary
// The analysis worker process seen from the application: a worker that aborts, hangs, floods its
// output or answers garbage is killed with a warning naming the file and the limit, the file
// gets a record without content and the next file a fresh worker; a file that failed twice is
// not tried again; a stop ends the analysis in hand at once; crafted PDF and MP3 files run the
// real worker into its limits; the libraries' own output reaches the log at DEBUG only.
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/platform/worker_channel.h"
#include "app/core/platform/worker_process.h"
#include "tests/support/crafted_media.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QFile>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace ordivane;

namespace {

// Readers' bounds far below the defaults, so the whole-analysis limit (never shorter than the
// longest reader bound plus two seconds) is 2.2 s here.
const AnalysisTimeLimits short_time{std::chrono::milliseconds(200), std::chrono::milliseconds(200)};

AnalysisWorkerLimits misbehaving(std::chrono::milliseconds wall = std::chrono::seconds(1)) {
    AnalysisWorkerLimits limits;
    limits.program = QStringLiteral(MISBEHAVING_ANALYZER_PATH);
    limits.wall_time = wall;
    limits.analysis_time = std::chrono::milliseconds(0); // the helper keeps no bounds of its own
    limits.output_bytes = 1024 * 1024;
    return limits;
}

bool empty_record(const AnalysisRecord& record) {
    return record.content_text.isEmpty() && record.metadata.empty() && record.keywords.isEmpty() &&
           !record.suggested_category;
}

// Runs one analysis on a thread of its own, as the organizer's thread does.
class Background {
public:
    Background(const ContentAnalyzer& analyzer, const QString& path)
        : thread_([this, &analyzer, path] {
              record_ = analyzer.analyze_file(path);
              done_ = true;
          }) {}
    ~Background() { thread_.join(); }
    bool done() const { return done_.load(); }
    const AnalysisRecord& record() const { return record_; }

private:
    AnalysisRecord record_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace

class TestAnalyzerWorker final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void faults_data();
    void faults();
    void failed_twice_not_retried();
    void stop_during_analysis_data();
    void stop_during_analysis();
    void crafted_files_data();
    void crafted_files();
    void stop_during_real_analysis();
    void library_output_logged_at_debug();
    void one_recognition_thread();
};

void TestAnalyzerWorker::faults_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("failure");
    const bool memory = platform::WorkerProcess::memory_limit_supported();
#if defined(Q_OS_WIN)
    // Windows has no signals: abort() ends the process with exit code 3, as exit(3) does.
    const QString abort_end = QStringLiteral("exit code 0x00000003");
    const QString exit_end = QStringLiteral("exit code 0x00000003");
#else
    const QString abort_end = QStringLiteral("signal 6");
    const QString exit_end = QStringLiteral("exit status 3");
#endif
    const auto ended = [memory](const QString& file, const QString& end) {
        return memory ? QStringLiteral("The analysis worker ended while reading %1 (%2) within its limit of 1024 MB of "
                                       "memory; it is organized without its content")
                            .arg(file, end)
                      : QStringLiteral("The analysis worker ended while reading %1 (%2); it is organized without "
                                       "its content")
                            .arg(file, end);
    };
    QTest::newRow("abort") << "abort" << ended(QStringLiteral("abort.txt"), abort_end)
                           << QStringLiteral("Content analysis ended early (%1)").arg(abort_end);
    QTest::newRow("exit") << "exit" << ended(QStringLiteral("exit.txt"), exit_end)
                          << QStringLiteral("Content analysis ended early (%1)").arg(exit_end);
    QTest::newRow("hang") << "hang"
                          << "Stopped analysing hang.txt at its limit of 2.2 s for the whole analysis; it is "
                             "organized without its content"
                          << "Content analysis stopped at its limit of 2.2 s";
    QTest::newRow("flood") << "noise"
                           << "Stopped analysing noise.txt at its limit of 1 MB of analysis output; it is organized "
                              "without its content"
                           << "Content analysis stopped at its limit of 1 MB of output";
    QTest::newRow("garbage") << "garbage"
                             << "The analysis worker answered garbage.txt with something that is not an analysis "
                                "record; it is organized without its content"
                             << "Content analysis gave no usable answer";
}

// Each fault ends in a warning and a record without content; the same analyzer then serves the
// next file with a fresh worker.
void TestAnalyzerWorker::faults() {
    QFETCH(QString, command);
    QFETCH(QString, warning);
    QFETCH(QString, failure);
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(command + QStringLiteral(".txt"), command.toUtf8());
    const QString fine = sandbox.write_file(QStringLiteral("fine.txt"), "invoice");
    const ContentAnalyzer analyzer(short_time, misbehaving());
    QCOMPARE(analyzer.analyze_file(fine).content_text, QStringLiteral("invoice")); // a worker is running
    test::LogCapture log;
    const AnalysisRecord record = analyzer.analyze_file(path);
    QVERIFY(empty_record(record));
    QCOMPARE(record.failure, failure);
    QCOMPARE(log.messages_at(QStringLiteral("WARNING")), QStringList{warning});
    log.clear();
    QCOMPARE(analyzer.analyze_file(fine).content_text, QStringLiteral("invoice"));
    QCOMPARE(log.messages_at(QStringLiteral("INFO")), QStringList{"asked about invoice"});
    QVERIFY(log.messages_at(QStringLiteral("WARNING")).isEmpty());
}

void TestAnalyzerWorker::failed_twice_not_retried() {
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(QStringLiteral("crash.txt"), "abort");
    const ContentAnalyzer analyzer(short_time, misbehaving());
    test::LogCapture log;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY(empty_record(analyzer.analyze_file(path)));
        QVERIFY(QFile::remove(path + QStringLiteral(".started")));
    }
    QCOMPARE(log.messages_at(QStringLiteral("WARNING")).size(), 2);
    log.clear();
    const AnalysisRecord skipped = analyzer.analyze_file(path);
    QVERIFY(empty_record(skipped));
    QCOMPARE(skipped.failure, QStringLiteral("Content not analysed again: the analysis worker failed on it twice"));
    QVERIFY(!QFile::exists(path + QStringLiteral(".started"))); // the worker was not asked
    QCOMPARE(log.messages_at(QStringLiteral("INFO")),
             QStringList{"crash.txt is not analysed again: the analysis worker failed on it twice"});
    QVERIFY(log.messages_at(QStringLiteral("WARNING")).isEmpty());
}

void TestAnalyzerWorker::stop_during_analysis_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("hang") << "hang";
    QTest::newRow("flood") << "noise";
}

// With limits that would hold the analysis for ten minutes, a stop ends it at once, without a
// warning, and the file does not count as one that failed.
void TestAnalyzerWorker::stop_during_analysis() {
    QFETCH(QString, command);
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(QStringLiteral("stuck.txt"), command.toUtf8());
    const QString fine = sandbox.write_file(QStringLiteral("fine.txt"), "report");
    AnalysisWorkerLimits limits = misbehaving(std::chrono::minutes(10));
    limits.output_bytes = std::uint64_t{1} << 40;
    ContentAnalyzer analyzer(short_time, limits);
    test::LogCapture log;
    for (int round = 0; round < 3; ++round) {
        Background analysis(analyzer, path);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path + QStringLiteral(".started")), 60000);
        QVERIFY(!analysis.done());
        analyzer.stop();
        QTRY_VERIFY_WITH_TIMEOUT(analysis.done(), 60000);
        QVERIFY(empty_record(analysis.record()));
        QVERIFY(QFile::remove(path + QStringLiteral(".started")));
    }
    QVERIFY2(log.messages_at(QStringLiteral("WARNING")).isEmpty(), qPrintable(log.lines().join('\n')));
    QCOMPARE(analyzer.analyze_file(fine).content_text, QStringLiteral("report"));
}

void TestAnalyzerWorker::crafted_files_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("resident_mb");
    QTest::addColumn<int>("analysis_ms");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("limit"); // the worker's limit, not a reader, ended it
    QTest::newRow("PDF path growing past the resident bound")
        << "growing.pdf" << qint64(200) << 0 << "Content analysis stopped at its limit of 200 MB of resident memory"
        << true;
    QTest::newRow("PDF painting nothing, past the worker's own time")
        << "painting_nothing.pdf" << qint64(0) << 500 << "Content analysis stopped at its limit of 2.2 s" << true;
    QTest::newRow("MP3 with a 200 MB title frame")
        << "title.mp3" << qint64(320) << 12000 << "Audio analysis failed: its ID3 tag is larger than the limit of 16 MB"
        << false;
    QTest::newRow("MP3 with two million ID3 frames")
        << "frames.mp3" << qint64(320) << 12000
        << "Audio analysis failed: its ID3 tag is larger than the limit of 16 MB" << false;
    QTest::newRow("MP3 with twenty thousand ID3 frames in a small tag")
        << "many_frames.mp3" << qint64(320) << 12000
        << "Audio analysis failed: its ID3 tag holds more frames than the limit of 10000" << false;
    QTest::newRow("500 MB of zeros named .mp3")
        << "zeros.mp3" << qint64(320) << 12000 << "Audio analysis failed: no MPEG audio frame in its first 1 MB"
        << false;
}

// The real worker on files built to exhaust it: each analysis ends at a bound, its reader's or
// the worker's, with the reason in the file's record and one warning, gives no content, and the
// analyzer goes on with the next file. The application's wall time is far away in every row, so
// only the bound of the row can end it.
void TestAnalyzerWorker::crafted_files() {
    QFETCH(QString, name);
    QFETCH(qint64, resident_mb);
    QFETCH(int, analysis_ms);
    QFETCH(QString, failure);
    QFETCH(bool, limit);
    if (failure.contains(QLatin1String("resident memory")) && platform::worker_resident_bytes() == 0) {
        QSKIP("This platform form does not tell a process's resident memory: the worker keeps no resident bound");
    }
    test::TestSandbox sandbox;
    const QString path = sandbox.path(name);
    if (name == u"growing.pdf") {
        QVERIFY(test::write_inflating_pdf(path, 1536LL * 1024 * 1024));
    } else if (name == u"painting_nothing.pdf") {
        QVERIFY(test::write_inflating_pdf(path, 300LL * 1024 * 1024, test::PdfContent::paths_painting_nothing));
    } else if (name == u"title.mp3") {
        QVERIFY(test::write_mp3_with_huge_title(path, 200U * 1024 * 1024));
    } else if (name == u"frames.mp3") {
        QVERIFY(test::write_mp3_with_many_frames(path, 2'000'000));
    } else if (name == u"many_frames.mp3") {
        QVERIFY(test::write_mp3_with_many_frames(path, 20'000));
    } else {
        QVERIFY(test::write_zero_file(path, 500LL * 1024 * 1024));
    }
    const QString fine = sandbox.write_file(QStringLiteral("fine.txt"), "Project meeting notes");
    AnalysisWorkerLimits limits;
    limits.resident_bytes = static_cast<std::uint64_t>(resident_mb) * 1024 * 1024;
    limits.analysis_time = std::chrono::milliseconds(analysis_ms);
    limits.wall_time = std::chrono::minutes(5);
    const ContentAnalyzer analyzer(short_time, limits);
    test::LogCapture log;
    const AnalysisRecord record = analyzer.analyze_file(path);
    QVERIFY(record.content_text.isEmpty());
    QVERIFY(!record.metadata.contains("title"));
    QCOMPARE(record.failure, failure);
    const QStringList warnings = log.messages_at(QStringLiteral("WARNING"));
    QVERIFY2(warnings.size() == 1, qPrintable(log.lines().join('\n')));
    if (limit) {
        QVERIFY2(warnings[0].startsWith(QStringLiteral("Stopped analysing %1 at its limit").arg(name)),
                 qPrintable(warnings[0]));
    } else {
        QCOMPARE(warnings[0], failure);
    }
    const AnalysisRecord next = analyzer.analyze_file(fine);
    QCOMPARE(next.content_text, QStringLiteral("Project meeting notes"));
    QCOMPARE(next.suggested_category.value_or(QString()), QStringLiteral("Work"));
}

// A stop reaches the real worker whatever it reads: a PDF page of a gigabyte of paths that paint
// nothing, with no bound that would end it before its end.
void TestAnalyzerWorker::stop_during_real_analysis() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("slow.pdf"));
    QVERIFY(test::write_inflating_pdf(path, 1024LL * 1024 * 1024, test::PdfContent::paths_painting_nothing));
    AnalysisWorkerLimits limits;
    limits.wall_time = std::chrono::minutes(10);
    limits.analysis_time = std::chrono::milliseconds(0);
    limits.resident_bytes = 0;
    ContentAnalyzer analyzer(AnalysisTimeLimits{}, limits);
    test::LogCapture log;
    Background analysis(analyzer, path);
    // Repeated, because a stop made before the analysis has begun does not reach it.
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&analyzer] { analyzer.stop(); });
    stopper.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(analysis.done(), 60000);
    stopper.stop();
    QVERIFY(!analysis.record().metadata.contains("title"));
    QVERIFY(log.messages_at(QStringLiteral("WARNING")).isEmpty());
    QVERIFY(log.messages_at(QStringLiteral("ERROR")).isEmpty());
}

// What Tesseract prints on its own ("Estimating resolution as ...") stays out of the terminal and
// reaches the log at DEBUG; a reader's failure (a PDF that is not one) keeps the level it has.
void TestAnalyzerWorker::library_output_logged_at_debug() {
    test::TestSandbox sandbox;
    const QString fake = sandbox.write_file(QStringLiteral("fake.pdf"), "%PDF-1.4\nthis is no PDF at all\n");
    const ContentAnalyzer analyzer(AnalysisTimeLimits{std::chrono::minutes(2), std::chrono::minutes(2)});
    test::LogCapture log;
    QVERIFY(!analyzer.analyze_file(QStringLiteral(ORDIVANE_FIXTURES_DIR "/photo_text.jpg")).content_text.isEmpty());
    const QStringList debug = log.messages_at(QStringLiteral("DEBUG"));
    QVERIFY2(std::any_of(debug.begin(), debug.end(),
                         [](const QString& line) {
                             return line.startsWith(QLatin1String("Analysis worker output: Estimating resolution as "));
                         }),
             qPrintable(log.lines().join('\n')));
    log.clear();
    const AnalysisRecord unread = analyzer.analyze_file(fake);
    QVERIFY(unread.content_text.isEmpty());
    // The reader's failure is the file's, not the program's: it is no error line (which a terminal
    // shows) but a warning in the log and the record's own failure, for the file's output line.
    const QString failure = QStringLiteral("PDF analysis failed: the file is damaged or not a PDF document");
    QCOMPARE(unread.failure, failure);
    QCOMPARE(log.messages_at(QStringLiteral("ERROR")), QStringList{});
    QCOMPARE(log.messages_at(QStringLiteral("WARNING")), QStringList{failure});
}

// Whatever the application's own environment says, its workers start with one OpenMP thread, so
// a recognition on a busy machine is not spread over threads that wait for each other.
void TestAnalyzerWorker::one_recognition_thread() {
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(QStringLiteral("threads.txt"), "threads");
    const QByteArray previous = qgetenv("OMP_THREAD_LIMIT");
    qputenv("OMP_THREAD_LIMIT", "8");
    const ContentAnalyzer analyzer(short_time, misbehaving());
    if (previous.isEmpty()) {
        qunsetenv("OMP_THREAD_LIMIT");
    } else {
        qputenv("OMP_THREAD_LIMIT", previous);
    }
    QCOMPARE(analyzer.analyze_file(path).content_text, QStringLiteral("1"));
}

QTEST_MAIN(TestAnalyzerWorker)
#include "tst_analyzer_worker.moc"
