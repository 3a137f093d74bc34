// SPDX-License-Identifier: LicenseRef-Proprietary
// Text recognition with the real Tesseract engine: rendered sentences, the capability probe and
// its log lines, the engine shared between threads, and an engine that cannot start.
#include "app/core/content_analyzer/content_analyzer.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <exiv2/exiv2.hpp>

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

} // namespace

class TestAnalyzerOcr final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void probe_logs_enabled();
    void recognises_rendered_sentence_data();
    void recognises_rendered_sentence();
    void photo_with_text_is_a_photo();
    void engine_shared_between_threads();
    void disabled_without_language_data();
    void engine_that_cannot_start();
};

void TestAnalyzerOcr::probe_logs_enabled() {
    test::LogCapture log;
    const ContentAnalyzer analyzer;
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
    const ContentAnalyzer analyzer;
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
    const ContentAnalyzer analyzer;
    const AnalysisRecord record = analyzer.analyze_file(path);
    QCOMPARE(normalised(record.content_text), lines.join(' '));
    QVERIFY(record.content_text.size() > 100);
    QCOMPARE(QString::fromStdString(record.metadata["camera_make"].get<std::string>()), QStringLiteral("Fujifilm"));
    QCOMPARE(record.suggested_category.value_or(QString()), QStringLiteral("Photos"));
}

// Calls reach the analyzer from different threads; the one engine serves them one at a time.
void TestAnalyzerOcr::engine_shared_between_threads() {
    test::TestSandbox sandbox;
    const QStringList sentences{"Invoice for the blue chairs", "Meeting about the garden", "Family dinner on Sunday"};
    QStringList paths;
    for (int i = 0; i < sentences.size(); ++i) {
        paths << sandbox.path(QStringLiteral("line%1.png").arg(i));
        QVERIFY(render_lines({sentences[i]}, QSize(900, 140), QImage::Format_RGB32, Qt::white).save(paths.last()));
    }
    const ContentAnalyzer analyzer;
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
    const ContentAnalyzer analyzer;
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
    const ContentAnalyzer analyzer;
    QVERIFY(analyzer.ocr_enabled());
    for (int attempt = 0; attempt < 2; ++attempt) {
        test::LogCapture log;
        const AnalysisRecord record = analyzer.analyze_file(path);
        QVERIFY(record.content_text.isEmpty());
        QCOMPARE(QString::fromStdString(record.metadata.dump()),
                 QStringLiteral(R"({"width":1100,"height":140,"format":"PNG","mode":"RGB"})"));
        const QStringList errors = log.messages_at(QStringLiteral("ERROR"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QLatin1String("OCR failed: ")), qPrintable(errors.first()));
    }
}

QTEST_MAIN(TestAnalyzerOcr)
#include "tst_analyzer_ocr.moc"
