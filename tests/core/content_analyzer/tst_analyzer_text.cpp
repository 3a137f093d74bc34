// SPDX-License-Identifier: LicenseRef-Proprietary
// Kinds by suffix, keywords, the suggestion order and the reading of plain-text files.
#include "app/core/content_analyzer/content_analyzer.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QtTest>

using namespace ordivane;

// Covers the analysis steps that need no image: telling a file's kind from its name, finding
// keywords, choosing a suggestion and reading plain-text files. The table tests of the first three
// call the free functions directly, with names, strings or a hand-built record. The text tests
// write real files into a sandbox and run them through ContentAnalyzer, so decoding, keywords and
// suggestion are checked together. Tests share no state: each one builds its own record, or its
// own sandbox and analyzer. The metatype declaration lets FileKind be a column of a test table.
Q_DECLARE_METATYPE(ordivane::FileKind)

class TestAnalyzerText final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs each _data slot with its test by name and runs the test once per row, so both
    // must be renamed together.
    void kinds_data();
    void kinds();
    void keywords_data();
    void keywords();
    void suggestion_data();
    void suggestion();
    void text_files_data();
    void text_files();
    void text_reading_stops_early();
};

// The kind follows the part after the last dot, in either letter case: x.tar.txt is a document. A
// dot in a folder name (dir.jpg/file), a leading dot (.txt) or a trailing one (notes.) gives no
// usable suffix, hence other. The near misses are deliberate rows too: TIFF is an image while tif
// is not.
void TestAnalyzerText::kinds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileKind>("kind");
    const QList<std::pair<const char*, FileKind>> cases{
        {"a.jpg", FileKind::image},     {"a.JPEG", FileKind::image},       {"a.png", FileKind::image},
        {"a.gif", FileKind::image},     {"a.bmp", FileKind::image},        {"scan.TIFF", FileKind::image},
        {"scan.tif", FileKind::other},  {"a.webp", FileKind::other},       {"a.svg", FileKind::other},
        {"a.ico", FileKind::other},     {"a.pdf", FileKind::pdf},          {"a.PDF", FileKind::pdf},
        {"a.docx", FileKind::document}, {"a.doc", FileKind::document},     {"a.txt", FileKind::document},
        {"a.odt", FileKind::document},  {"a.rtf", FileKind::other},        {"a.mp3", FileKind::audio},
        {"a.wav", FileKind::audio},     {"a.flac", FileKind::audio},       {"a.m4a", FileKind::audio},
        {"a.aac", FileKind::other},     {"a.ogg", FileKind::other},        {"a.wma", FileKind::other},
        {"a.mp4", FileKind::video},     {"a.avi", FileKind::video},        {"a.mkv", FileKind::video},
        {"a.MOV", FileKind::video},     {"a.wmv", FileKind::other},        {"a.flv", FileKind::other},
        {"a.webm", FileKind::other},    {".txt", FileKind::other},         {"notes.", FileKind::other},
        {"README", FileKind::other},    {"dir.jpg/file", FileKind::other}, {"x.tar.txt", FileKind::document},
    };
    // The file name doubles as the row's label, so a failure names the input that caused it.
    for (const auto& [name, kind] : cases) {
        QTest::newRow(name) << QString::fromLatin1(name) << kind;
    }
}

void TestAnalyzerText::kinds() {
    QFETCH(QString, name);
    QFETCH(FileKind, kind);
    QCOMPARE(file_kind_of(name), kind);
}

void TestAnalyzerText::keywords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << "a quiet afternoon" << QStringList{};
    QTest::newRow("case folded, once each") << "INVOICE and invoice and Invoice" << QStringList{"invoice"};
    // Terms match inside longer words: billion holds bill, syntax holds tax and strips holds trip.
    QTest::newRow("substrings count") << "the syntax of a billion strips" << QStringList{"bill", "tax", "trip"};
    QTest::newRow("all three lists") << "Payroll budget; project proposal; family wedding"
                                     << QStringList{"payroll", "budget", "project", "proposal", "family", "wedding"};
    QTest::newRow("unicode lower-casing") << QString::fromUtf8("ÜBER THE RECEIPT") << QStringList{"receipt"};
}

// Both lists are sorted because the order of the keywords is not part of the check. Whole lists
// are compared, so a term reported twice fails as well.
void TestAnalyzerText::keywords() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QStringList found = extract_keywords(text);
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
}

// Rows set several possible reasons against each other and name the winner: Finance, then Work,
// Personal, Photos and last the length of the text. An empty expected string stands for no
// suggestion.
void TestAnalyzerText::suggestion_data() {
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("camera_make");
    QTest::addColumn<int>("text_length");
    QTest::addColumn<QString>("expected");
    QTest::newRow("finance first") << QStringList{"meeting", "vacation", "tax"} << "Canon" << 500 << "Finance";
    QTest::newRow("work before personal") << QStringList{"family", "report"} << "Canon" << 500 << "Work";
    QTest::newRow("personal before photos") << QStringList{"personal"} << "Canon" << 500 << "Personal";
    // The keyword budget does not lead to Finance by itself, so the camera make decides, ahead of
    // the 500 characters.
    QTest::newRow("photos before length") << QStringList{"budget"} << "Canon" << 500 << "Photos";
    QTest::newRow("empty make is no make") << QStringList{} << "" << 101 << "Scanned Documents";
    // The length rule needs more than 100 characters: 101 in the row above is enough, 100 is not.
    QTest::newRow("exactly 100 characters") << QStringList{} << QString() << 100 << QString();
    // With 20 characters and no camera make nothing else can decide, so the row shows that none of
    // these ten terms brings a suggestion.
    QTest::newRow("non-leading terms alone") << QStringList{"expense",  "salary",    "payroll",  "budget",  "proposal",
                                                            "contract", "agreement", "birthday", "wedding", "trip"}
                                             << QString() << 20 << QString();
}

void TestAnalyzerText::suggestion() {
    QFETCH(QStringList, keywords);
    QFETCH(QString, camera_make);
    QFETCH(int, text_length);
    QFETCH(QString, expected);
    AnalysisRecord record;
    record.keywords = keywords;
    // Filler of the wanted length; the keywords come from the table and are not looked up in this
    // text.
    record.content_text = QString(text_length, QLatin1Char('x'));
    // A null make leaves the entry out, while an empty one is stored as an empty string. The row
    // "empty make is no make" depends on that difference.
    if (!camera_make.isNull()) {
        record.metadata["camera_make"] = camera_make.toStdString();
    }
    QCOMPARE(suggest_category(record).value_or(QString()), expected);
}

// Plain-text files end to end: decoding, line ends, the cut, keywords and suggestion.
void TestAnalyzerText::text_files_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected_text");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("suggestion");
    // 8 + 142 = 150 characters, long enough for Scanned Documents, yet the keyword wins.
    QTest::newRow("150 characters with Invoice")
        << (QStringLiteral("Invoice ") + QString(142, QLatin1Char('z'))).toUtf8()
        << QStringLiteral("Invoice ") + QString(142, QLatin1Char('z')) << QStringList{"invoice"} << "Finance";
    QTest::newRow("150 characters without terms")
        << QByteArray(150, 'q') << QString(150, QLatin1Char('q')) << QStringList{} << "Scanned Documents";
    QTest::newRow("exactly 100 characters")
        << QByteArray(100, 'q') << QString(100, QLatin1Char('q')) << QStringList{} << QString();
    QTest::newRow("tax inside syntax") << QByteArray("a note on syntax") << "a note on syntax" << QStringList{"tax"}
                                       << "Finance";
    // The lone ff goes, which joins "payment" into a keyword. c3 is dropped but the parenthesis
    // after it stays, since it cannot continue the sequence. The cut-off e2 82 leaves two spaces
    // behind, and the complete four-byte character survives.
    QTest::newRow("invalid bytes dropped")
        << QByteArray("pay\xffment \xc3\x28ok \xe2\x82 end \xf0\x9f\x98\x80", 25)
        << QString::fromUtf8("payment (ok  end \xf0\x9f\x98\x80") << QStringList{"payment"} << "Finance";
    // The last CR ends the file with nothing after it and must still come out as LF.
    QTest::newRow("CR LF and CR read as LF")
        << QByteArray("one\r\ntwo\rthree\n\r\nfour\r") << "one\ntwo\nthree\n\nfour\n"
        << QStringList{} << QString();
    // The decoder marks invalid bytes with U+FFFD, so one already in the file goes the same way.
    QTest::newRow("replacement character dropped") << QByteArray("a\xef\xbf\xbd\x80"
                                                                 "b")
                                                   << "ab" << QStringList{} << QString();
    // Once the invalid byte is gone CR and LF are neighbours and must give one line end, not two.
    QTest::newRow("invalid byte between CR and LF") << QByteArray("a\r\x80\nb") << "a\nb" << QStringList{} << QString();
    // Each character takes two bytes, so a cut at 2000 bytes would leave only 1000 characters.
    QTest::newRow("cut at 2000 characters, not bytes")
        << QString(2100, QChar(0x00e9)).toUtf8() << QString(2000, QChar(0x00e9)) << QStringList{}
        << "Scanned Documents";
    // Each of these characters fills two QChars, so the expected text has a size() of 4000; a cut
    // by QChar would keep half of it.
    QTest::newRow("characters outside the basic plane count once")
        << QString::fromUtf8("\xf0\x9f\x98\x80").repeated(2001).toUtf8()
        << QString::fromUtf8("\xf0\x9f\x98\x80").repeated(2000) << QStringList{} << "Scanned Documents";
    // Line ends are joined before counting: 2001 pairs become 2001 LFs, of which 2000 stay.
    // Counting the raw characters would leave 1000.
    QTest::newRow("CR LF counts as one character")
        << QByteArray("\r\n").repeated(2001) << QString(2000, QLatin1Char('\n')) << QStringList{}
        << "Scanned Documents";
    // A multi-byte character split across the reader's 8 KiB chunks survives.
    QTest::newRow("character across a chunk boundary")
        << QByteArray(8191, '\x80') + QByteArray("\xc3\xa9-report") << QString::fromUtf8("\xc3\xa9-report")
        << QStringList{"report"} << "Work";
    // 20000 bytes span more than two 8 KiB chunks, none of which yields a character. The length
    // rule looks at the decoded text, not the file size, so there is no suggestion.
    QTest::newRow("only invalid bytes: no text")
        << QByteArray(20000, '\xfe') << QString() << QStringList{} << QString();
}

void TestAnalyzerText::text_files() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected_text);
    QFETCH(QStringList, keywords);
    QFETCH(QString, suggestion);
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(QStringLiteral("note.TXT"), bytes);
    test::LogCapture log;
    const ContentAnalyzer analyzer;
    // Creating the analyzer logs what is enabled; clearing that here makes the final check cover
    // the analysis alone.
    log.clear();
    const AnalysisRecord record = analyzer.analyze_file(path);
    QCOMPARE(record.content_text, expected_text);
    QCOMPARE(record.metadata.dump(), std::string("{}"));
    // Only the found list is sorted, so a row with several keywords must list them in sorted
    // order.
    QStringList found = record.keywords;
    found.sort();
    QCOMPARE(found, keywords);
    QCOMPARE(record.suggested_category.value_or(QString()), suggestion);
    QCOMPARE(record.confidence, 0.0);
    QVERIFY(log.lines().isEmpty());
}

// A text file far larger than the cut is not read through: a file of a valid start followed by
// a hole the size of a gigabyte gives its 2000 characters at once.
void TestAnalyzerText::text_reading_stops_early() {
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(QStringLiteral("big.txt"), QByteArray(3000, 'w'));
    {
        // The inner block closes the file before the analyzer opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Grows the file to 1073741824 bytes without writing them. The 3000 characters already
        // there exceed the cut of 2000, so the reader never needs the added part.
        QVERIFY(file.resize(qint64(1) << 30));
    }
    const ContentAnalyzer analyzer;
    const AnalysisRecord record = analyzer.analyze_file(path);
    QCOMPARE(record.content_text, QString(2000, QLatin1Char('w')));
    QCOMPARE(record.suggested_category.value_or(QString()), QStringLiteral("Scanned Documents"));
}

// Runs without a GUI application, which is enough while no test here paints or loads fonts.
QTEST_GUILESS_MAIN(TestAnalyzerText)
#include "tst_analyzer_text.moc"
