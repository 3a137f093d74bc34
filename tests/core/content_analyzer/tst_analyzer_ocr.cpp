// SPDX-License-Identifier: LicenseRef-Proprietary
// Text recognition with the real Tesseract engine: rendered sentences, the capability probe and
// its log lines, the engine shared between threads, an engine that cannot start, photos without
// text, images past the size and mark bounds, the time limit and a cancel from another thread.
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/content_analyzer/content_readers.h"
#include "tests/support/json_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using namespace ordivane;

namespace {

const QString SENTENCE = QStringLiteral("The quick brown fox jumps over the lazy dog");

// Dark text on a white (or transparent) page, the way a scan or a screenshot looks.
QImage render_lines(const QStringList& lines, QSize size, QImage::Format format, QColor background) {
    QImage image(size, format);
    image.fill(background);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int y = 90;
    for (const QString& line : lines) {
        painter.drawText(40, y, line);
        y += 80;
    }
    painter.end();
    return image;
}

void set_camera_make(const QString& path, const char* make) {
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = make;
    image->setExifData(exif);
    image->writeMetadata();
}

QString normalised(const QString& text) {
    return text.simplified();
}

// Lines of the same sentence with their numbers, enough to fill a page.
QStringList numbered_lines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        lines << QStringLiteral("Line %1 of the long letter about the old garden wall").arg(i);
    }
    return lines;
}

// A grey page with `specks` black squares of 3x3 pixels at fixed pseudo-random places.
QImage speckled(QSize size, int specks) {
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(200);
    std::uint32_t state = 2024;
    const auto next = [&state](int bound) {
        state = state * 1664525U + 1013904223U;
        return int((state >> 8) % std::uint32_t(bound));
    };
    for (int i = 0; i < specks; ++i) {
        const int x = next(size.width() - 3);
        const int y = next(size.height() - 3);
        for (int dy = 0; dy < 3; ++dy) {
            std::fill_n(image.scanLine(y + dy) + x, 3, uchar(0));
        }
    }
    return image;
}

// Points Tesseract at another data folder for one analyzer's lifetime.
class TessdataOverride {
public:
    explicit TessdataOverride(const QString& folder)
        : previous_(qgetenv("TESSDATA_PREFIX")), had_(qEnvironmentVariableIsSet("TESSDATA_PREFIX")) {
        qputenv("TESSDATA_PREFIX", QFile::encodeName(folder + QLatin1Char('/')));
    }
    ~TessdataOverride() {
        if (had_) {
            qputenv("TESSDATA_PREFIX", previous_);
        } else {
            qunsetenv("TESSDATA_PREFIX");
        }
    }
    TessdataOverride(const TessdataOverride&) = delete;
    TessdataOverride& operator=(const TessdataOverride&) = delete;

private:
    QByteArray previous_;
    bool had_;
};

// Far beyond what a recognition takes even on a machine busy with other work: a test reads the
// whole text, or reaches the bound it is about, never the clock by chance.
const AnalysisTimeLimits generous_time{std::chrono::minutes(2), std::chrono::minutes(2)};

} // namespace

class TestAnalyzerOcr final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void probe_logs_enabled();
    void recognises_rendered_sentence_data();
    void recognises_rendered_sentence();
    void photo_with_text_is_a_photo();
    void text_recognised_only_when_asked();
    void engine_shared_between_threads();
    void disabled_without_language_data();
    void engine_that_cannot_start();
    void photo_without_text_data();
    void photo_without_text();
    void oversized_images_data();
    void oversized_images();
    void recognition_time_limit();
    void cancel_ends_running_recognition();
};

void TestAnalyzerOcr::probe_logs_enabled() {
    test::LogCapture log;
    const ContentAnalyzer analyzer(generous_time);
    QVERIFY(analyzer.ocr_enabled());
    QCOMPARE(log.messages_at(QStringLiteral("INFO")),
             (QStringList{"OCR enabled (Tesseract found)", "Metadata extraction enabled"}));
    QVERIFY(log.messages_at(QStringLiteral("WARNING")).isEmpty());
}

void TestAnalyzerOcr::recognises_rendered_sentence_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<QColor>("background");
    QTest::newRow("png") << "sentence.png" << int(QImage::Format_RGB32) << QColor(Qt::white);
    QTest::newRow("png on a transparent page")
        << "sentence.png" << int(QImage::Format_ARGB32) << QColor(Qt::transparent);
    QTest::newRow("grey jpeg") << "sentence.jpg" << int(QImage::Format_Grayscale8) << QColor(Qt::white);
    QTest::newRow("bmp") << "sentence.bmp" << int(QImage::Format_RGB888) << QColor(Qt::white);
}

void TestAnalyzerOcr::recognises_rendered_sentence() {
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(QColor, background);
    test::TestSandbox sandbox;
    const QString path = sandbox.path(name);
    QVERIFY(render_lines({SENTENCE}, QSize(1100, 140), QImage::Format(format), background).save(path));
    const ContentAnalyzer analyzer(generous_time);
    test::LogCapture log;
    const AnalysisRecord record = analyzer.analyze_file(path);
    QCOMPARE(normalised(record.content_text), SENTENCE);
    QCOMPARE(record.content_text, record.content_text.trimmed());
    QVERIFY(record.keywords.isEmpty());
    QVERIFY(!record.suggested_category); // 43 characters, no terms, no camera
    QCOMPARE(record.metadata["width"].get<int>(), 1100);
    QVERIFY(log.messages_at(QStringLiteral("ERROR")).isEmpty());
}

// Recognised text longer than 100 characters without listed terms still makes a camera photo
// a photo: the camera make outranks the text length.
void TestAnalyzerOcr::photo_with_text_is_a_photo() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("board.jpg"));
    const QStringList lines{"Seven lanterns hang above the old market square", "where the baker sells warm bread",
                            "to neighbours each cold morning"};
    QVERIFY(render_lines(lines, QSize(1600, 600), QImage::Format_RGB32, Qt::white).save(path, "JPEG", 95));
    set_camera_make(path, "Fujifilm");
    const ContentAnalyzer analyzer(generous_time);
    const AnalysisRecord record = analyzer.analyze_file(path);
    QCOMPARE(normalised(record.content_text), lines.join(' '));
    QVERIFY(record.content_text.size() > 100);
    QCOMPARE(QString::fromStdString(record.metadata["camera_make"].get<std::string>()), QStringLiteral("Fujifilm"));
    QCOMPARE(record.suggested_category.value_or(QString()), QStringLiteral("Photos"));
}

// Calls reach the analyzer from different threads; the one engine serves them one at a time.
// Without text the photo's properties are read as with it, and no recognition starts: Tesseract
// says nothing (its "Estimating resolution" line is logged at DEBUG whenever it runs).
void TestAnalyzerOcr::text_recognised_only_when_asked() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("board.jpg"));
    QVERIFY(render_lines({SENTENCE}, QSize(1100, 140), QImage::Format_RGB32, Qt::white).save(path, "JPEG", 95));
    set_camera_make(path, "Fujifilm");
    const ContentAnalyzer analyzer(generous_time);
    test::LogCapture log;
    const AnalysisRecord without = analyzer.analyze_file(path, false);
    QCOMPARE(without.content_text, QString());
    QVERIFY(without.keywords.isEmpty());
    QVERIFY(!without.suggested_category);
    QCOMPARE(QString::fromStdString(without.metadata["camera_make"].get<std::string>()), QStringLiteral("Fujifilm"));
    const auto recognised = [&log] {
        const QStringList debug = log.messages_at(QStringLiteral("DEBUG"));
        return std::any_of(debug.begin(), debug.end(),
                           [](const QString& line) { return line.contains(QLatin1String("Estimating resolution")); });
    };
    QVERIFY2(!recognised(), qPrintable(log.lines().join('\n')));

    const AnalysisRecord with = analyzer.analyze_file(path, true);
    QCOMPARE(normalised(with.content_text), SENTENCE);
    QCOMPARE(test::json_text(with.metadata), test::json_text(without.metadata));
    QVERIFY2(recognised(), qPrintable(log.lines().join('\n')));
}

void TestAnalyzerOcr::engine_shared_between_threads() {
    test::TestSandbox sandbox;
    const QStringList sentences{"Invoice for the blue chairs", "Meeting about the garden", "Family dinner on Sunday"};
    QStringList paths;
    for (int i = 0; i < sentences.size(); ++i) {
        paths << sandbox.path(QStringLiteral("line%1.png").arg(i));
        QVERIFY(render_lines({sentences[i]}, QSize(900, 140), QImage::Format_RGB32, Qt::white).save(paths.last()));
    }
    const ContentAnalyzer analyzer(generous_time);
    std::vector<AnalysisRecord> records(sentences.size());
    std::vector<std::thread> threads;
    for (int i = 0; i < sentences.size(); ++i) {
        threads.emplace_back([&, i] { records[i] = analyzer.analyze_file(paths[i]); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const QStringList suggestions{"Finance", "Work", "Personal"};
    for (int i = 0; i < sentences.size(); ++i) {
        QCOMPARE(normalised(records[i].content_text), sentences[i]);
        QCOMPARE(records[i].suggested_category.value_or(QString()), suggestions[i]);
    }
}

void TestAnalyzerOcr::disabled_without_language_data() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("sign.jpg"));
    QVERIFY(render_lines({SENTENCE}, QSize(1100, 140), QImage::Format_RGB32, Qt::white).save(path));
    set_camera_make(path, "Canon");
    TessdataOverride empty_data(sandbox.make_dir(QStringLiteral("no-tessdata")));
    test::LogCapture log;
    const ContentAnalyzer analyzer(generous_time);
    QVERIFY(!analyzer.ocr_enabled());
    QCOMPARE(log.messages_at(QStringLiteral("INFO")),
             (QStringList{"OCR disabled (Tesseract not installed)", "Metadata extraction enabled"}));
    log.clear();
    const AnalysisRecord record = analyzer.analyze_file(path);
    QVERIFY(record.content_text.isEmpty());
    QCOMPARE(QString::fromStdString(record.metadata.dump()),
             QStringLiteral(R"({"width":1100,"height":140,"format":"JPEG","mode":"RGB","camera_make":"Canon"})"));
    QVERIFY(!record.suggested_category); // a camera make alone never suggests
    QVERIFY(log.lines().isEmpty());
}

// Language data that is there but unusable: the image entries stay, the text is empty, and the
// failure is logged each time without a crash.
void TestAnalyzerOcr::engine_that_cannot_start() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("sign.png"));
    QVERIFY(render_lines({SENTENCE}, QSize(1100, 140), QImage::Format_RGB32, Qt::white).save(path));
    const QString data_dir = sandbox.make_dir(QStringLiteral("bad-tessdata"));
    sandbox.write_file(QStringLiteral("bad-tessdata/eng.traineddata"), QByteArray(4096, 'x'));
    TessdataOverride bad_data(data_dir);
    const ContentAnalyzer analyzer(generous_time);
    QVERIFY(analyzer.ocr_enabled());
    for (int attempt = 0; attempt < 2; ++attempt) {
        test::LogCapture log;
        const AnalysisRecord record = analyzer.analyze_file(path);
        QVERIFY(record.content_text.isEmpty());
        QCOMPARE(QString::fromStdString(record.metadata.dump()),
                 QStringLiteral(R"({"width":1100,"height":140,"format":"PNG","mode":"RGB"})"));
        const QStringList warnings = log.messages_at(QStringLiteral("WARNING"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith(QLatin1String("OCR failed: ")), qPrintable(warnings.first()));
        QCOMPARE(record.failure, warnings.first());
    }
}

// A clear sky photo: its grain is not text, so it gets no text and, even with a camera make,
// no suggestion.
void TestAnalyzerOcr::photo_without_text_data() {
    QTest::addColumn<QString>("make");
    QTest::newRow("no camera data") << QString();
    QTest::newRow("camera make") << QStringLiteral("Olympus");
}

void TestAnalyzerOcr::photo_without_text() {
    QFETCH(QString, make);
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("sky.jpg"));
    QVERIFY(QFile::copy(test::fixture_path(QStringLiteral("photo_sky.jpg")), path));
    if (!make.isEmpty()) {
        set_camera_make(path, make.toLatin1().constData());
    }
    const ContentAnalyzer analyzer(generous_time);
    test::LogCapture log;
    const AnalysisRecord record = analyzer.analyze_file(path);
    QVERIFY2(record.content_text.isEmpty(), qPrintable(record.content_text));
    QVERIFY(record.keywords.isEmpty());
    QVERIFY(!record.suggested_category);
    QCOMPARE(record.metadata["width"].get<int>(), 400);
    QCOMPARE(record.metadata.contains("camera_make"), !make.isEmpty());
    QVERIFY2(log.messages_at(QStringLiteral("ERROR")).isEmpty(), qPrintable(log.lines().join('\n')));
}

// Past the pixel bound a JPEG is recognised scaled down (its text still read) and any other
// image is not recognised; past the mark bound an image is not recognised either. Each refusal
// warns with the file's name; every analysis ends and keeps the image's real size.
void TestAnalyzerOcr::oversized_images_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning"); // its start; empty: none, and the text is read
    QTest::newRow("jpeg text page above the pixel bound") << "text.jpg" << QString();
    QTest::newRow("png above the pixel bound")
        << "large.png"
        << "Text recognition of large.png skipped: 3000x3000 pixels, more than its limit of 4000000";
    QTest::newRow("speckled page past the mark bound") << "speckled.png"
                                                       << "Text recognition of speckled.png skipped: ";
}

void TestAnalyzerOcr::oversized_images() {
    QFETCH(QString, name);
    QFETCH(QString, warning);
    test::TestSandbox sandbox;
    const QString path = sandbox.path(name);
    const QStringList lines{"Seven lanterns hang above the old market square", "to neighbours each cold morning"};
    QImage image;
    if (name == u"text.jpg") {
        image = QImage(4400, 2000, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(90);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(100, 400, lines[0]);
        painter.drawText(100, 600, lines[1]);
    } else if (name == u"large.png") {
        image = speckled(QSize(3000, 3000), 100);
    } else {
        image = speckled(QSize(2000, 2000), 30000);
    }
    const bool large = qint64(image.width()) * image.height() > content::MAX_OCR_PIXELS;
    QCOMPARE(large, name != u"speckled.png");
    QVERIFY(image.save(path, nullptr, 95));
    const ContentAnalyzer analyzer(generous_time);
    test::LogCapture log;
    const AnalysisRecord record = analyzer.analyze_file(path);
    QCOMPARE(record.metadata["width"].get<int>(), image.width());
    QCOMPARE(record.metadata["height"].get<int>(), image.height());
    const QStringList warnings = log.messages_at(QStringLiteral("WARNING"));
    if (warning.isEmpty()) {
        QCOMPARE(normalised(record.content_text), lines.join(' '));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        QVERIFY2(log.contains(QStringLiteral("Image scaled from 4400x2000 to ")), qPrintable(log.lines().join('\n')));
    } else {
        QVERIFY2(record.content_text.isEmpty(), qPrintable(record.content_text));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].startsWith(warning), qPrintable(warnings[0]));
        if (name == u"speckled.png") {
            QVERIFY2(warnings[0].endsWith(
                         QStringLiteral("separate marks, more than its limit of %1").arg(OcrEngine::MAX_MARKS)),
                     qPrintable(warnings[0]));
        }
    }
    QVERIFY(log.messages_at(QStringLiteral("ERROR")).isEmpty());
}

// The engine's own monitor ends a recognition at its time limit, with the file and the limit in
// the warning; the engine then serves the next image as usual.
void TestAnalyzerOcr::recognition_time_limit() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("letter.jpg"));
    QVERIFY(
        render_lines(numbered_lines(40), QSize(2000, 3300), QImage::Format_RGB32, Qt::white).save(path, "JPEG", 95));
    OcrEngine engine;
    test::LogCapture log;
    engine.recognise(content::load_image_for_ocr(path), QStringLiteral("letter.jpg"), {}, std::chrono::milliseconds(1));
    QCOMPARE(log.messages_at(QStringLiteral("WARNING")),
             QStringList{"Stopped reading letter.jpg at its limit of 0.001 s of text recognition; kept what was "
                         "read before it"});
    const QString sentence = sandbox.path(QStringLiteral("sentence.png"));
    QVERIFY(render_lines({SENTENCE}, QSize(1100, 140), QImage::Format_RGB32, Qt::white).save(sentence));
    QCOMPARE(normalised(engine.recognise(content::load_image_for_ocr(sentence), QStringLiteral("sentence.png"), {},
                                         generous_time.recognition)),
             SENTENCE);
}

// A cancel from another thread ends the recognition in hand: the call returns with the lines read
// so far and says so. Cancels only reach analyses already running, so the next one reads in full.
void TestAnalyzerOcr::cancel_ends_running_recognition() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("letter.jpg"));
    const QStringList lines = numbered_lines(40);
    QVERIFY(render_lines(lines, QSize(2000, 3300), QImage::Format_RGB32, Qt::white).save(path, "JPEG", 95));
    ContentAnalyzer analyzer(generous_time);
    test::LogCapture log;
    std::atomic<bool> done{false};
    AnalysisRecord record;
    std::thread worker([&] {
        record = analyzer.analyze_file(path);
        done = true;
    });
    // Repeated, because a cancel made before the analysis has begun does not reach it.
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] { analyzer.cancel(); });
    canceller.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 120000);
    canceller.stop();
    worker.join();
    QVERIFY2(log.messages_at(QStringLiteral("INFO"))
                 .contains(QStringLiteral("Text recognition of letter.jpg was cancelled")),
             qPrintable(log.lines().join('\n')));
    QVERIFY2(record.content_text.count(QLatin1Char('\n')) < lines.size() - 1, qPrintable(record.content_text));
    QCOMPARE(record.metadata["width"].get<int>(), 2000);

    const QString sentence = sandbox.path(QStringLiteral("sentence.png"));
    QVERIFY(render_lines({SENTENCE}, QSize(1100, 140), QImage::Format_RGB32, Qt::white).save(sentence));
    QCOMPARE(normalised(analyzer.analyze_file(sentence).content_text), SENTENCE);
}

QTEST_MAIN(TestAnalyzerOcr)
#include "tst_analyzer_ocr.moc"
