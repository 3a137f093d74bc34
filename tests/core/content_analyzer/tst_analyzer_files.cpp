// SPDX-License-Identifier: LicenseRef-Proprietary
// Real files of every kind through ContentAnalyzer: the metadata each kind yields, the text,
// keywords and suggestion, and what survives damaged, mislabelled, empty or unreadable input.
#include "app/core/common/logger.h"
#include "app/core/content_analyzer/content_analyzer.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QFile>
#include <QtTest>

#include <zip.h>

#ifndef Q_OS_WIN
#ifndef _WIN32
#include <unistd.h>
#endif
#endif

using namespace ordivane;
using json = nlohmann::ordered_json;

namespace {

// Runs fixture files and files made on the spot through one shared ContentAnalyzer and compares
// the whole record: metadata as exact JSON, text, keywords, suggestion and failure line. The
// analyzer is built once in initTestCase, before the other tests use it, and the _data functions
// supply the rows. Altered or renamed input is written to a sandbox, leaving the fixtures
// untouched. A LogCapture is set up just before the call under test, because a reader's failure is
// expected as a warning whose words also stand in the record, while the ERROR level stays silent.
QByteArray fixture_bytes(const QString& name) {
    QFile file(test::fixture_path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString dump(const json& value) {
    return QString::fromStdString(value.dump());
}

// A copy of the 25-paragraph package with its document part replaced by `body` inside w:body.
QString docx_with_body(const test::TestSandbox& sandbox, const QByteArray& body) {
    // The package is changed in a sandbox copy. Its other parts stay as they were, which is why
    // the core properties of the fixture are still expected whatever the body holds.
    const QString path = sandbox.write_file(QStringLiteral("variant.docx"), fixture_bytes("meeting_notes.docx"));
    int error = 0;
    // Without a create flag libzip opens just an existing archive; a missing or damaged copy gives
    // a null handle and so an empty path, which docx_bodies turns into a failure.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (archive == nullptr) {
        return QString();
    }
    // libzip keeps a pointer to these bytes instead of copying them and reads them when zip_close
    // writes the archive. They must stay alive and unchanged until then; a buffer that ended
    // earlier would leave the source pointing at freed memory.
    static QByteArray xml;
    xml = QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><w:document )"
                     R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)") +
          body + "</w:body></w:document>";
    // The final 0 tells libzip not to free the buffer, which belongs to the QByteArray.
    zip_source_t* source = zip_source_buffer(archive, xml.constData(), static_cast<zip_uint64_t>(xml.size()), 0);
    // The package already has a part of this name, so adding it without the overwrite flag would
    // be refused.
    zip_file_add(archive, "word/document.xml", source, ZIP_FL_OVERWRITE);
    // The changes reach the disk in zip_close, so its result decides whether the path may be used.
    return zip_close(archive) == 0 ? path : QString();
}

// Whether taking read permission away stops this process: not for root, and not on Windows,
// where a file has no such permission to take.
bool read_permission_binds() {
#ifdef Q_OS_WIN
    return false;
#else
    // Access checks go by the effective user, and root reads files whatever their permission bits
    // say.
    return ::geteuid() != 0;
#endif
}

// The argument goes in as raw XML, which lets a row add hyperlinks, deletions or properties beside
// runs; special characters must already be escaped.
QByteArray paragraph(const QByteArray& runs) {
    return "<w:p>" + runs + "</w:p>";
}
// xml:space="preserve" marks blanks at the ends as part of the text, as in "see " before a
// hyperlink. The text is not escaped here, so an ampersand is passed as &amp;.
QByteArray run(const QByteArray& text) {
    return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

} // namespace

class TestAnalyzerFiles final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void images_data();
    void images();
    void pdf_files_data();
    void pdf_files();
    void documents_data();
    void documents();
    void docx_bodies_data();
    void docx_bodies();
    void audio_files_data();
    void audio_files();
    void video_size();
    void failures_data();
    void failures();
    void unreadable_file_data();
    void unreadable_file();
    void zero_byte_files_data();
    void zero_byte_files();
    void any_file_name_reads_the_same_data();
    void any_file_name_reads_the_same();

private:
    // Shared by all rows, so a test must not depend on what an earlier analysis left behind.
    std::unique_ptr<ContentAnalyzer> analyzer_;
};

void TestAnalyzerFiles::initTestCase() {
    analyzer_ = std::make_unique<ContentAnalyzer>();
    // Qt Test runs no test function once initTestCase has failed, so a machine without recognition
    // data gives this one message instead of a misleading failure in the image rows.
    QVERIFY2(analyzer_->ocr_enabled(), "these cases expect Tesseract with English data");
}

// Expected metadata is the exact JSON, so key order and value types are checked too.
void TestAnalyzerFiles::images_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("metadata");
    QTest::addColumn<QString>("suggestion");
    QTest::newRow("jpeg with camera data, no text: no suggestion")
        << "photo_camera.jpg"
        << R"({"width":320,"height":240,"format":"JPEG","mode":"RGB","date_taken":"2023:07:14 09:30:00","camera_make":"Canon","camera_model":"Canon EOS 80D"})"
        << QString();
    QTest::newRow("gps info sets has_gps")
        << "photo_gps.jpg"
        << R"({"width":320,"height":240,"format":"JPEG","mode":"RGB","date_taken":"2023:07:14 09:30:00","camera_make":"Canon","camera_model":"Canon EOS 80D","has_gps":true})"
        << QString();
    // The suggestion needs both halves: the first two rows have a camera make but no text, and
    // they expect none.
    QTest::newRow("recognised text and a camera make: Photos")
        << "photo_text.jpg"
        << R"({"width":1000,"height":160,"format":"JPEG","mode":"L","camera_make":"Nikon","camera_model":"D750"})"
        << "Photos";
    QTest::newRow("cmyk jpeg") << "cmyk.jpg"
                               << R"({"width":40,"height":30,"format":"JPEG","mode":"CMYK"})" << QString();
    QTest::newRow("png rgb") << "rgb.png"
                             << R"({"width":40,"height":30,"format":"PNG","mode":"RGB"})" << QString();
    QTest::newRow("png rgba") << "rgba.png"
                              << R"({"width":40,"height":30,"format":"PNG","mode":"RGBA"})" << QString();
    QTest::newRow("png grey") << "gray.png"
                              << R"({"width":40,"height":30,"format":"PNG","mode":"L"})" << QString();
    QTest::newRow("png palette") << "palette.png"
                                 << R"({"width":40,"height":30,"format":"PNG","mode":"P"})" << QString();
    QTest::newRow("png one bit") << "mono.png"
                                 << R"({"width":40,"height":30,"format":"PNG","mode":"1"})" << QString();
    QTest::newRow("gif") << "small.gif"
                         << R"({"width":40,"height":30,"format":"GIF","mode":"P"})" << QString();
    QTest::newRow("bmp") << "small.bmp"
                         << R"({"width":40,"height":30,"format":"BMP","mode":"RGB"})" << QString();
}

void TestAnalyzerFiles::images() {
    QFETCH(QString, fixture);
    QFETCH(QString, metadata);
    QFETCH(QString, suggestion);
    test::LogCapture log;
    const AnalysisRecord record = analyzer_->analyze_file(test::fixture_path(fixture));
    // Parsing and dumping the expected string puts both sides in the same layout. ordered_json
    // keeps keys in the order written, so a reader that adds its keys in another order fails here.
    QCOMPARE(dump(record.metadata), dump(json::parse(metadata.toStdString())));
    QCOMPARE(record.suggested_category.value_or(QString()), suggestion);
    // The two camera pictures must yield no text at all. The 40 by 30 pictures enter neither
    // branch, so for them metadata, suggestion, confidence and log are what counts.
    if (fixture.startsWith(QLatin1String("photo_camera")) || fixture.startsWith(QLatin1String("photo_gps"))) {
        QVERIFY2(record.content_text.isEmpty(), qPrintable(record.content_text));
        QVERIFY(record.keywords.isEmpty());
    } else if (!suggestion.isEmpty()) {
        QVERIFY2(record.content_text.contains(QLatin1String("garden gate")), qPrintable(record.content_text));
        QCOMPARE(record.content_text, record.content_text.trimmed());
    }
    QCOMPARE(record.confidence, 0.0);
    QVERIFY2(log.messages_at(QStringLiteral("ERROR")).isEmpty(), qPrintable(log.lines().join('\n')));
}

void TestAnalyzerFiles::pdf_files_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("metadata");
    QTest::addColumn<QStringList>("pages_in_text");
    QTest::addColumn<QStringList>("pages_not_in_text");
    // %1 takes the page count, so info.arg(10) ends in "pages":10, a number and not a string.
    const QString info = QStringLiteral(
        R"({"title":"Quarterly Report","author":"Jane Doe","subject":"Figures","creator":"Writer","pages":%1})");
    QTest::newRow("one page") << "one_page.pdf" << info.arg(1) << QStringList{"Page 1 "} << QStringList{"Page 2 "};
    // The blank after the number matters: "Page 1" alone would also be found in "Page 10", whereas
    // "Page 1 " is not. Page 4 is the first one past the limit.
    QTest::newRow("ten pages: text of the first three")
        << "ten_pages.pdf" << info.arg(10) << QStringList{"Page 1 ", "Page 2 ", "Page 3 "}
        << QStringList{"Page 4 ", "Page 10 "};
    // Without document information the page count is left out as well, yet the text is still read
    // and still leads to a suggestion.
    QTest::newRow("no document information: text, no pages key") << "no_info.pdf"
                                                                 << "{}" << QStringList{"Page 1 "} << QStringList{};
}

void TestAnalyzerFiles::pdf_files() {
    QFETCH(QString, fixture);
    QFETCH(QString, metadata);
    QFETCH(QStringList, pages_in_text);
    QFETCH(QStringList, pages_not_in_text);
    test::LogCapture log;
    const AnalysisRecord record = analyzer_->analyze_file(test::fixture_path(fixture));
    QCOMPARE(dump(record.metadata), dump(json::parse(metadata.toStdString())));
    for (const QString& page : pages_in_text) {
        QVERIFY2(record.content_text.contains(page), qPrintable(record.content_text));
    }
    for (const QString& page : pages_not_in_text) {
        QVERIFY2(!record.content_text.contains(page), qPrintable(record.content_text));
    }
    // The phrase stands once on a page, so ten_pages.pdf must give exactly 3. This also catches
    // pages 5 to 9, which the list of unwanted pages does not name.
    QCOMPARE(record.content_text.count(QLatin1String("of the quarterly report")), pages_in_text.size());
    QVERIFY(record.keywords.contains(QStringLiteral("report")));
    QCOMPARE(record.suggested_category.value_or(QString()), QStringLiteral("Work"));
    QVERIFY(log.messages_at(QStringLiteral("ERROR")).isEmpty());
}

void TestAnalyzerFiles::documents_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("metadata");
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<QString>("suggestion");
    QTest::newRow("docx: core properties, first 20 of 25 paragraphs")
        << "meeting_notes.docx"
        << R"({"title":"Meeting Notes","author":"John Smith","created":"2024-03-05 14:30:15"})" << 20 << "Work";
    // A paragraph count of 0 does not mean an empty document; it makes the test compare with the
    // fixed text of this letter.
    QTest::newRow("docx without title or author") << "no_properties.docx"
                                                  << R"({"title":"","author":"","created":""})" << 0 << QString();
}

void TestAnalyzerFiles::documents() {
    QFETCH(QString, fixture);
    QFETCH(QString, metadata);
    QFETCH(int, paragraphs);
    QFETCH(QString, suggestion);
    test::LogCapture log;
    const AnalysisRecord record = analyzer_->analyze_file(test::fixture_path(fixture));
    const json actual = record.metadata;
    json expected = json::parse(metadata.toStdString());
    // Applies to the row that leaves "created" empty. The key itself is still required: if the
    // reader omits it, nothing is copied and the dumps differ. A date given in the row is compared
    // as it stands.
    if (expected["created"] == "" && actual.contains("created")) {
        expected["created"] = actual["created"]; // the converter stamps its own creation time
    }
    QCOMPARE(dump(actual), dump(expected));
    if (paragraphs > 0) {
        QStringList expected_text;
        for (int i = 1; i <= paragraphs; ++i) {
            expected_text << QStringLiteral("Paragraph %1 of the project meeting notes.").arg(i);
        }
        // Twenty paragraphs joined by blanks make 850 characters, well under the 2000 at which
        // text is cut, so it is the paragraph limit that ends the text here.
        QCOMPARE(record.content_text, expected_text.join(' '));
    } else {
        QCOMPARE(record.content_text, QStringLiteral("Short letter to a friend. See you soon."));
    }
    QCOMPARE(record.suggested_category.value_or(QString()), suggestion);
    QVERIFY(log.messages_at(QStringLiteral("ERROR")).isEmpty());
}

// How the body's XML becomes text: which paragraphs count, what a run contributes, the cut, and
// a part that breaks after some paragraphs.
void TestAnalyzerFiles::docx_bodies_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("log_start");
    // The same element name has two meanings: w:tab inside a run is a tab character, inside the
    // paragraph properties it defines a tab stop and adds nothing.
    QTest::newRow("tabs and breaks in runs, tab stops ignored")
        << paragraph("<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
                     "<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r>")
        << "a\tb\nc" << QString();
    // Paragraphs are joined by one blank even when empty: "", "x", "" and "y" give " x  y", with a
    // leading blank and two in the middle. The result is not trimmed.
    QTest::newRow("empty paragraphs still take a blank")
        << paragraph("") + paragraph(run("x")) + "<w:p/>" + paragraph(run("y")) << " x  y" << QString();
    // The table adds neither its text nor a separator, so one blank stands between "site" and
    // "end".
    QTest::newRow("hyperlink text counts, table cells do not")
        << paragraph(run("see ") + "<w:hyperlink><w:r><w:t>the site</w:t></w:r></w:hyperlink>") +
               "<w:tbl><w:tr><w:tc>" + paragraph(run("cell")) + "</w:tc></w:tr></w:tbl>" + paragraph(run("end"))
        << "see the site end" << QString();
    QTest::newRow("deleted text is not text")
        << paragraph(run("kept") + "<w:del><w:r><w:delText>gone</w:delText></w:r></w:del>") << "kept" << QString();
    // Entities count as the one character they stand for. The expected text is 13 characters plus
    // 300 times 7, or 2113, cut to 2000; the cut falls right after an accented letter, so no blank
    // is left at the end.
    QTest::newRow("a run of 300 KiB gives the first 2000 characters")
        << paragraph(run("fish &amp; chips " + QByteArray("salt &#233; ").repeated(30000)))
        << (QStringLiteral("fish & chips ") + QString::fromUtf8("salt \xc3\xa9 ").repeated(300)).left(2000)
        << QString();
    // The end tag of the paragraph meets an open run, which is a well-formedness error. Text from
    // the two complete paragraphs is not kept, so the row expects none.
    QTest::newRow("broken XML after two paragraphs")
        << paragraph(run("one")) + paragraph(run("two")) + "<w:p><w:r></w:p>" << QString()
        << "Document analysis failed: ";
}

void TestAnalyzerFiles::docx_bodies() {
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(QString, log_start);
    test::TestSandbox sandbox;
    const QString path = docx_with_body(sandbox, body);
    QVERIFY(!path.isEmpty());
    test::LogCapture log;
    const AnalysisRecord record = analyzer_->analyze_file(path);
    QCOMPARE(record.content_text, text);
    // The core properties were read before the body and stay when it breaks.
    QCOMPARE(dump(record.metadata),
             QStringLiteral(R"({"title":"Meeting Notes","author":"John Smith","created":"2024-03-05 14:30:15"})"));
    // Holds warnings despite its name: that is the level at which a reader reports a file it could
    // not read.
    const QStringList errors = log.messages_at(QStringLiteral("WARNING"));
    if (log_start.isEmpty()) {
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(record.failure, QString());
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(log_start), qPrintable(errors.first()));
        // The same words travel with the file, for its own line of output.
        QCOMPARE(record.failure, errors.first());
    }
}

void TestAnalyzerFiles::audio_files_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("tags");
    QTest::newRow("tagged mp3")
        << "tagged.mp3"
        << R"({"title":"Morning Song","artist":"The Band","album":"First Album","genre":"Chillwave"})";
    // Here "{}" stands for the tags alone; duration, bitrate and sample rate are checked apart
    // from them for each file.
    QTest::newRow("untagged mp3: stream data only") << "untagged.mp3"
                                                    << "{}";
    // Missing tag values show up as four empty strings, unlike the untagged mp3, where the keys
    // are absent altogether.
    QTest::newRow("flac: other tag format gives empty entries") << "tagged.flac"
                                                                << R"({"title":"","artist":"","album":"","genre":""})";
}

void TestAnalyzerFiles::audio_files() {
    QFETCH(QString, fixture);
    QFETCH(QString, tags);
    test::LogCapture log;
    const AnalysisRecord record = analyzer_->analyze_file(test::fixture_path(fixture));
    const json& meta = record.metadata;
    QStringList keys;
    for (const auto& item : meta.items()) {
        keys << QString::fromStdString(item.key());
    }
    // The stream data comes first and in this order; tags may follow it.
    QCOMPARE(keys.mid(0, 3), (QStringList{"duration", "bitrate", "sample_rate"}));
    QVERIFY(meta["duration"].is_number_float());
    // Encoders pad the stream, so the length is checked as a range around one second and not as an
    // exact value.
    QVERIFY2(meta["duration"].get<double>() > 0.9 && meta["duration"].get<double>() < 1.2, qPrintable(dump(meta)));
    QCOMPARE(meta["sample_rate"].get<int>(), 44100);
    QVERIFY(meta["bitrate"].is_number_integer());
    const int bitrate = meta["bitrate"].get<int>();
    if (fixture.endsWith(QLatin1String(".mp3"))) { // encoded at 128 kbit/s; the average includes the headers
        QVERIFY2(bitrate >= 128000 && bitrate <= 135000, qPrintable(dump(meta)));
    } else {
        QVERIFY2(bitrate > 1000, qPrintable(dump(meta)));
    }
    // The value is in bits per second but in whole thousands: 128000 passes, 128500 would not.
    QCOMPARE(bitrate % 1000, 0);
    // What remains without the stream keys is collected in its original order, so the comparison
    // with the row covers the order of the tags as well.
    json tag_part = json::object();
    for (const auto& item : meta.items()) {
        if (item.key() != "duration" && item.key() != "bitrate" && item.key() != "sample_rate") {
            tag_part[item.key()] = item.value();
        }
    }
    QCOMPARE(dump(tag_part), dump(json::parse(tags.toStdString())));
    QVERIFY(record.content_text.isEmpty());
    QVERIFY(record.keywords.isEmpty());
    QVERIFY(!record.suggested_category);
    QVERIFY(log.messages_at(QStringLiteral("ERROR")).isEmpty());
}

void TestAnalyzerFiles::video_size() {
    test::TestSandbox sandbox;
    // 3 * 1048576 / 2 is 1572864 bytes, which at 1048576 bytes to the megabyte gives exactly 1.5.
    // The upper-case suffix shows that the kind is found regardless of case, and the filler bytes
    // that the content need not be a real video.
    const QString path = sandbox.write_file(QStringLiteral("clip.MKV"), QByteArray(3 * 1048576 / 2, 'v'));
    const AnalysisRecord record = analyzer_->analyze_file(path);
    QCOMPARE(dump(record.metadata), QStringLiteral(R"({"size_mb":1.5})"));
    QVERIFY(record.content_text.isEmpty());
    // Capturing starts after the first analysis, so the single warning expected below can only
    // come from the missing file.
    test::LogCapture log;
    const AnalysisRecord missing = analyzer_->analyze_file(sandbox.path(QStringLiteral("gone.mp4")));
    QCOMPARE(dump(missing.metadata), QStringLiteral("{}"));
    QCOMPARE(log.messages_at(QStringLiteral("ERROR")), QStringList{});
    QCOMPARE(log.messages_at(QStringLiteral("WARNING")), QStringList{missing.failure});
    QVERIFY(missing.failure.startsWith(QLatin1String("Video analysis failed: ")));
}

// Bad input: the failure line of the reader that met it and what was read before.
void TestAnalyzerFiles::failures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("log_start");
    QTest::addColumn<QString>("metadata");
    QTest::newRow("plain text named photo.jpg")
        << "photo.jpg" << QByteArray("just some words, not a picture\n") << "Image analysis failed: "
        << "{}";
    // Damage does not have to be a failure: the header and camera data precede the cut, so the
    // metadata is complete and nothing may be logged.
    QTest::newRow("truncated jpeg: the decodable part is read")
        << "cut.jpg" << fixture_bytes("truncated.jpg") << QString()
        << R"({"width":320,"height":240,"format":"JPEG","mode":"RGB","date_taken":"2023:07:14 09:30:00","camera_make":"Canon","camera_model":"Canon EOS 80D"})";
    QTest::newRow("damaged pdf") << "damaged.pdf" << fixture_bytes("damaged.pdf") << "PDF analysis failed: "
                                 << "{}";
    QTest::newRow("encrypted pdf") << "encrypted.pdf" << fixture_bytes("encrypted.pdf") << "PDF analysis failed: "
                                   << "{}";
    QTest::newRow("old binary word file")
        << "notes.doc" << fixture_bytes("meeting_notes.doc") << "Document analysis failed: "
        << "{}";
    // The archive opens as a zip, so the failure has to come from what it contains.
    QTest::newRow("zip that is not a word package")
        << "letter.docx" << fixture_bytes("not_a_docx.docx") << "Document analysis failed: "
        << "{}";
    QTest::newRow("odt is not read") << "notes.odt" << fixture_bytes("meeting_notes.odt") << QString() << "{}";
    // The bytes are a valid PNG, yet no metadata is expected: the suffix chooses the reader, not
    // the content.
    QTest::newRow("scan.tif is of kind other") << "scan.tif" << fixture_bytes("rgb.png") << QString() << "{}";
    QTest::newRow("kind other is not opened") << "archive.rar" << QByteArray("invoice") << QString() << "{}";
}

void TestAnalyzerFiles::failures() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, log_start);
    QFETCH(QString, metadata);
    // fixture_bytes returns nothing when a fixture cannot be opened. Without this check a missing
    // fixture would be analysed as an empty file, and a row expecting a failure could pass for the
    // wrong reason.
    QVERIFY(!content.isEmpty());
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(name, content);
    test::LogCapture log;
    const AnalysisRecord record = analyzer_->analyze_file(path);
    QCOMPARE(dump(record.metadata), dump(json::parse(metadata.toStdString())));
    QVERIFY(record.content_text.isEmpty());
    QVERIFY(record.keywords.isEmpty());
    QVERIFY(!record.suggested_category);
    QCOMPARE(record.confidence, 0.0);
    const QStringList errors = log.messages_at(QStringLiteral("WARNING"));
    if (log_start.isEmpty()) {
        // Looks at the lines of all levels, so for files that are passed over or partly decoded
        // even an informational message fails the row.
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(log_start), qPrintable(errors.first()));
        // The same words travel with the file, for its own line of output.
        QCOMPARE(record.failure, errors.first());
        // The prefix alone is not enough; the reason has to follow it.
        QVERIFY2(errors.first().size() > log_start.size(), "the line names the error");
    }
}

void TestAnalyzerFiles::unreadable_file_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("log_start");
    QTest::newRow("jpeg") << "photo.jpg"
                          << "photo_camera.jpg"
                          << "Image analysis failed: ";
    QTest::newRow("pdf") << "doc.pdf"
                         << "one_page.pdf"
                         << "PDF analysis failed: ";
    QTest::newRow("docx") << "notes.docx"
                          << "meeting_notes.docx"
                          << "Document analysis failed: ";
    // Any readable text would serve as content; a script from the fixtures is used. Plain text
    // shares its failure prefix with the Word formats.
    QTest::newRow("txt") << "notes.txt"
                         << "make_fixtures.sh"
                         << "Document analysis failed: ";
    QTest::newRow("mp3") << "song.mp3"
                         << "tagged.mp3"
                         << "Audio analysis failed: ";
}

// Without read permission (and, where permissions do not bind, a folder of that name) every
// reader fails with its own line and leaves the record empty.
void TestAnalyzerFiles::unreadable_file() {
    QFETCH(QString, name);
    QFETCH(QString, fixture);
    QFETCH(QString, log_start);
    test::TestSandbox sandbox;
    QStringList paths;
    // A folder whose name ends like a file exists but cannot be read as one, so this case runs on
    // every system and for every user.
    const QString folder = sandbox.make_dir(QStringLiteral("dir/") + name);
    paths << folder;
    if (read_permission_binds()) {
        // The separate "locked" folder keeps this file from clashing with the folder of the same
        // name under "dir".
        const QString locked = sandbox.write_file(QStringLiteral("locked/") + name, fixture_bytes(fixture));
        // Leaves the owner nothing but write permission, so opening the file for reading is
        // denied.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        paths << locked;
    }
    for (const QString& path : paths) {
        // A new capture for each path, so that the one warning counted below belongs to this path
        // and not to the previous one.
        test::LogCapture log;
        const AnalysisRecord record = analyzer_->analyze_file(path);
        QCOMPARE(dump(record.metadata), QStringLiteral("{}"));
        QVERIFY(record.content_text.isEmpty());
        const QStringList errors = log.messages_at(QStringLiteral("WARNING"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(log_start), qPrintable(errors.first()));
        // The same words travel with the file, for its own line of output.
        QCOMPARE(record.failure, errors.first());
    }
}

void TestAnalyzerFiles::zero_byte_files_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("log_start");
    QTest::newRow("jpg") << "empty.jpg"
                         << "Image analysis failed: ";
    QTest::newRow("png") << "empty.png"
                         << "Image analysis failed: ";
    QTest::newRow("pdf") << "empty.pdf"
                         << "PDF analysis failed: ";
    QTest::newRow("docx") << "empty.docx"
                          << "Document analysis failed: ";
    // An empty .doc fails while the empty .odt below passes quietly, because .odt files are not
    // read at all.
    QTest::newRow("doc") << "empty.doc"
                         << "Document analysis failed: ";
    // No text is a valid result for a text file, so it raises no warning, unlike formats that need
    // a header or container.
    QTest::newRow("txt") << "empty.txt" << QString();
    QTest::newRow("odt") << "empty.odt" << QString();
    QTest::newRow("mp3: accepted, without stream data") << "empty.mp3" << QString();
    QTest::newRow("flac: not recognised") << "empty.flac" << QString();
    QTest::newRow("mp4") << "empty.mp4" << QString();
}

void TestAnalyzerFiles::zero_byte_files() {
    QFETCH(QString, name);
    QFETCH(QString, log_start);
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(name, QByteArray());
    test::LogCapture log;
    const AnalysisRecord record = analyzer_->analyze_file(path);
    QVERIFY(record.content_text.isEmpty());
    QVERIFY(!record.suggested_category);
    const QStringList errors = log.messages_at(QStringLiteral("WARNING"));
    if (log_start.isEmpty()) {
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(record.failure, QString());
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(log_start), qPrintable(errors.first()));
        // The same words travel with the file, for its own line of output.
        QCOMPARE(record.failure, errors.first());
    }
    // Most kinds leave the metadata empty for a file without content; the two exceptions below
    // still report their keys.
    QString expected = QStringLiteral("{}");
    if (name.endsWith(QLatin1String(".mp4"))) {
        // The size is a floating-point value, which the JSON library prints as 0.0; a whole number
        // would print as 0 and fail the comparison.
        expected = QStringLiteral(R"({"size_mb":0.0})");
    } else if (name.endsWith(QLatin1String(".mp3"))) {
        // The stream keys are present with zeros, duration as a float and the other two as
        // integers, and no tag keys follow.
        expected = QStringLiteral(R"({"duration":0.0,"bitrate":0,"sample_rate":0})");
    }
    QCOMPARE(dump(record.metadata), expected);
}

void TestAnalyzerFiles::any_file_name_reads_the_same_data() {
    QTest::addColumn<QString>("fixture");
    QTest::newRow("jpeg, EXIF") << "photo_camera.jpg";
    QTest::newRow("pdf") << "one_page.pdf";
    QTest::newRow("docx") << "meeting_notes.docx";
    QTest::newRow("mp3, ID3v2") << "tagged.mp3";
    QTest::newRow("flac") << "tagged.flac";
}

// Each library gets the name in a form it opens on every system; on Windows a narrow name
// would go through the ANSI code page, which has neither the accent's neighbours nor emoji.
void TestAnalyzerFiles::any_file_name_reads_the_same() {
    QFETCH(QString, fixture);
    test::TestSandbox sandbox;
    // Both the folder and the file name carry characters outside ASCII, so opening has to cope
    // with them anywhere in the path. The fixture's own name stays at the end because its suffix
    // selects the reader.
    const QString renamed =
        sandbox.write_file(QStringLiteral("\U0001F4C1 Jos\u00e9/\U0001F4C4 ") + fixture, fixture_bytes(fixture));
    const AnalysisRecord original = analyzer_->analyze_file(test::fixture_path(fixture));
    // Two failed analyses would both give empty metadata and compare as equal, so the original
    // must have yielded something first.
    QVERIFY(!original.metadata.empty());
    test::LogCapture log;
    const AnalysisRecord record = analyzer_->analyze_file(renamed);
    // A reader that cannot open the name would log a warning, not an error; that case shows up in
    // the comparisons below as missing metadata or text.
    QCOMPARE(log.messages_at(QStringLiteral("ERROR")), QStringList{});
    QCOMPARE(dump(record.metadata), dump(original.metadata));
    QCOMPARE(record.content_text, original.content_text);
}

// Runs with a QCoreApplication, so the tests need no display, the image cases included.
QTEST_GUILESS_MAIN(TestAnalyzerFiles)
#include "tst_analyzer_files.moc"
