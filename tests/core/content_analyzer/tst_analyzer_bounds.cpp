// SPDX-License-Identifier: LicenseRef-Proprietary
// Word packages built to exhaust the reader: a tree a million levels deep, millions of empty
// elements, one text run or a table of a hundred megabytes, and a time limit. Each is read
// up to its bound, keeps what came before it and names the file and the bound in a warning.
#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/content_analyzer/content_readers.h"
#include "tests/support/crafted_docx.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QtTest>

using namespace ordivane;

namespace {

// Far beyond what reading up to a size bound takes even on a machine busy with other work, so
// the bound a row is about is the one that is reached.
const AnalysisTimeLimits generous_time{std::chrono::minutes(2), std::chrono::minutes(2)};

} // namespace

class TestAnalyzerBounds final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void crafted_documents_data();
    void crafted_documents();
    void time_limit();
};

void TestAnalyzerBounds::crafted_documents_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("suggestion");
    QTest::newRow("a million nested elements") << "nested"
                                               << "256 nesting levels"
                                               << "Budget meeting before the nesting"
                                               << "Work";
    QTest::newRow("twenty million empty elements") << "empty"
                                                   << "1000000 elements"
                                                   << "Project report cover Second paragraph"
                                                   << "Work";
    QTest::newRow("one text run of 100 MB")
        << "run"
        << "64 MiB of unpacked XML" << QStringLiteral("lorem ipsum dolor sit amet ").repeated(75).left(2000)
        << "Scanned Documents";
    QTest::newRow("a table of 130 MB and no plain paragraph") << "table"
                                                              << "64 MiB of unpacked XML" << QString() << QString();
}

void TestAnalyzerBounds::crafted_documents() {
    QFETCH(QString, shape);
    QFETCH(QString, bound);
    QFETCH(QString, text);
    QFETCH(QString, suggestion);
    test::TestSandbox sandbox;
    const QString path = sandbox.path(shape + QStringLiteral(".docx"));
    test::GeneratedPart part;
    if (shape == u"nested") {
        part = test::nested_part(1'000'000);
    } else if (shape == u"empty") {
        part = test::empty_elements_part(20'000'000);
    } else if (shape == u"run") {
        part = test::one_run_part("lorem ipsum dolor sit amet ", 100'000'000 / 27);
    } else {
        part = test::table_part(40'000, std::string(1000, 'x'));
    }
    QVERIFY(test::write_generated_docx(path, part, "Crafted"));
    QVERIFY(QFileInfo(path).size() < 10 * 1024 * 1024);

    const ContentAnalyzer analyzer(generous_time);
    test::LogCapture log;
    const AnalysisRecord record = analyzer.analyze_file(path);
    QCOMPARE(record.content_text, text);
    QCOMPARE(record.suggested_category.value_or(QString()), suggestion);
    QCOMPARE(QString::fromStdString(record.metadata.dump()),
             QStringLiteral(R"({"title":"Crafted","author":"Crafter","created":"2024-01-02 03:04:05"})"));
    QCOMPARE(log.messages_at(QStringLiteral("WARNING")),
             QStringList{QStringLiteral("Stopped reading %1.docx at its limit of %2; kept what was read before it")
                             .arg(shape, bound)});
    QVERIFY2(log.messages_at(QStringLiteral("ERROR")).isEmpty(), qPrintable(log.lines().join('\n')));
}

// With no time at all the reading stops at its first check: the properties come out empty and
// the warning names the time bound.
void TestAnalyzerBounds::time_limit() {
    test::LogCapture log;
    content::Partial partial;
    content::DocumentLimits limits;
    limits.max_time = std::chrono::milliseconds(0);
    content::read_docx(test::fixture_path(QStringLiteral("meeting_notes.docx")), partial, limits);
    QVERIFY(partial.text.isEmpty());
    QCOMPARE(QString::fromStdString(partial.metadata.dump()),
             QStringLiteral(R"({"title":"","author":"","created":""})"));
    QCOMPARE(log.messages_at(QStringLiteral("WARNING")),
             QStringList{"Stopped reading meeting_notes.docx at its limit of 0 s of reading; kept what was read "
                         "before it"});

    // The same package under the usual limits reads in full.
    content::Partial full;
    content::read_docx(test::fixture_path(QStringLiteral("meeting_notes.docx")), full);
    QVERIFY(full.text.startsWith(QLatin1String("Paragraph 1 of the project meeting notes.")));
}

QTEST_MAIN(TestAnalyzerBounds)
#include "tst_analyzer_bounds.moc"
