// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/classifier/classifier.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QCoreApplication>
#include <QFile>

#include <QtTest>

using namespace ordivane;

// Checks how FileClassifier picks a category from a file's suffix, from keywords in its name and
// from its content, and how classify() combines the first two and logs the result. Tables of rows
// drive the single steps and the combined call; one further test walks the classifier's own suffix
// table. Suffix and keyword rows work on path strings with no file behind them, while the content
// rows first create a real file in a sandbox.
class TestClassifier final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classify_data();
    void classify();
    void by_extension_data();
    void by_extension();
    void by_name_data();
    void by_name();
    void every_listed_suffix_maps_to_its_category();
    void by_content_type_data();
    void by_content_type();
};

void TestClassifier::classify_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("use_ai");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("log_line");

    // Keeps the rows short and fixes the column order: path, keyword switch, category, log line.
    // The values must be streamed in the order the columns were added.
    const auto row = [](const char* tag, const QString& path, bool ai, const char* category, const QString& line) {
        QTest::newRow(tag) << path << ai << QString::fromUtf8(category) << line;
    };
    row("suffix lower-cased", QStringLiteral("/w/holiday.JPG"), false, "Images",
        QStringLiteral("Classified 'holiday.JPG' as Images"));
    // The suffix starts at the last dot, so "data.tar.gz" is looked up as ".gz" and the ".tar"
    // before it plays no part.
    row("only the last suffix", QStringLiteral("/w/data.tar.gz"), false, "Archives",
        QStringLiteral("Classified 'data.tar.gz' as Archives"));
    row("no suffix", QStringLiteral("/w/Makefile"), false, "Other", QStringLiteral("Classified 'Makefile' as Other"));
    // A name whose sole dot comes first is treated as having no suffix, so ".gitignore" ends in
    // the fallback category.
    row("leading dot is no suffix", QStringLiteral("/w/.gitignore"), false, "Other",
        QStringLiteral("Classified '.gitignore' as Other"));
    row("trailing dot is no suffix", QStringLiteral("/w/notes."), false, "Other",
        QStringLiteral("Classified 'notes.' as Other"));
    row("keyword step off", QStringLiteral("/w/invoice.pdf"), false, "Documents",
        QStringLiteral("Classified 'invoice.pdf' as Documents"));
    // Same path as the row before, with the keyword step on: "invoice" now wins over ".pdf", and
    // the log line gains the "AI" prefix that marks a keyword match.
    row("keyword found", QStringLiteral("/w/invoice.pdf"), true, "Finance",
        QStringLiteral("AI classified 'invoice.pdf' as Finance"));
    // When a name matches terms of two categories, the order of the keyword table decides, not the
    // position in the name. Reordering that table would change this row and the next.
    row("education before work", QStringLiteral("/w/project_report.docx"), true, "Education",
        QStringLiteral("AI classified 'project_report.docx' as Education"));
    row("finance first in the table", QStringLiteral("/w/family_invoice.pdf"), true, "Finance",
        QStringLiteral("AI classified 'family_invoice.pdf' as Finance"));
    // Keywords match as plain substrings without word boundaries, so "billboard" contains "bill"
    // and becomes Finance although ".png" alone would suggest an image.
    row("substring bill", QStringLiteral("/w/billboard.png"), true, "Finance",
        QStringLiteral("AI classified 'billboard.png' as Finance"));
    row("substring photo", QStringLiteral("/w/photos.zip"), true, "Personal",
        QStringLiteral("AI classified 'photos.zip' as Personal"));
    row("extension is searched too", QStringLiteral("/w/x.billing"), true, "Finance",
        QStringLiteral("AI classified 'x.billing' as Finance"));
    // With the keyword step on but nothing found, the suffix decides and the log line is the
    // ordinary one without the prefix.
    row("no keyword falls back", QStringLiteral("/w/song.mp3"), true, "Audio",
        QStringLiteral("Classified 'song.mp3' as Audio"));
    row("keyword case folded, name kept", QStringLiteral("/w/Q3 MEETING notes.odt"), true, "Work",
        QStringLiteral("AI classified 'Q3 MEETING notes.odt' as Work"));
    // The folder name contains "invoice", yet the answer comes from ".mp4": the keyword search has
    // to be limited to the last path component.
    row("folders are not searched", QStringLiteral("/invoices/holiday.mp4"), true, "Videos",
        QStringLiteral("Classified 'holiday.mp4' as Videos"));
    // Matching is done on a lower-cased name, but the log must show the name as it was given,
    // accents and capitals included.
    row("unicode lower-casing", QStringLiteral(u"/w/ÉTÉ_VACATION.ÄPP"), true, "Personal",
        QStringLiteral(u"AI classified 'ÉTÉ_VACATION.ÄPP' as Personal"));
    row("unknown suffix", QStringLiteral("/w/model.blend"), false, "Other",
        QStringLiteral("Classified 'model.blend' as Other"));
}

void TestClassifier::classify() {
    QFETCH(QString, path);
    QFETCH(bool, use_ai);
    QFETCH(QString, category);
    QFETCH(QString, log_line);
    // The capture has to exist before classify() runs, or the line it logs would be missed.
    test::LogCapture capture;
    QCOMPARE(FileClassifier().classify(path, use_ai), category);
    QCOMPARE(capture.messages_at(QStringLiteral("INFO")), QStringList{log_line});
    // The line above looks at INFO alone; the total of one also rules out extra messages at other
    // levels.
    QCOMPARE(capture.messages().size(), 1);
}

void TestClassifier::by_extension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("category");
    QTest::newRow("upper-case code") << QStringLiteral("main.CPP") << QStringLiteral("Code");
    QTest::newRow("mixed case") << QStringLiteral("deck.PpTx") << QStringLiteral("Presentations");
    // The dot belongs to the folder. Searching the whole path for the last dot would give
    // ".pdf/readme" instead of no suffix.
    QTest::newRow("dots in folders only") << QStringLiteral("/a.pdf/readme") << QStringLiteral("Other");
    QTest::newRow("non-ascii upper suffix") << QStringLiteral(u"x.ÄPP") << QStringLiteral("Other");
    // A suffix has to equal a listed term in full; being close to one or the beginning of one is
    // not enough.
    QTest::newRow("suffix must match exactly") << QStringLiteral("page.htm") << QStringLiteral("Other");
    QTest::newRow("just a dot") << QStringLiteral(".") << QStringLiteral("Other");
    // An empty path is valid input and gets the fallback category rather than an error.
    QTest::newRow("empty") << QString() << QStringLiteral("Other");
}

void TestClassifier::by_extension() {
    QFETCH(QString, path);
    QFETCH(QString, category);
    QCOMPARE(FileClassifier().classify_by_extension(path), category);
}

void TestClassifier::by_name_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("category"); // empty: absent
    QTest::newRow("none") << QStringLiteral("/w/song.mp3") << QString();
    // The same folder rule as in classify(), checked on the keyword step by itself: no match in
    // the file name means no answer, not a fallback category.
    QTest::newRow("keyword only in folder") << QStringLiteral("/invoice/song.mp3") << QString();
    QTest::newRow("upper case keyword") << QStringLiteral("RECEIPT-7.txt") << QStringLiteral("Finance");
    QTest::newRow("lecture") << QStringLiteral("lecture3.mp4") << QStringLiteral("Education");
    QTest::newRow("proposal") << QStringLiteral("new_proposal.doc") << QStringLiteral("Work");
    QTest::newRow("work before personal") << QStringLiteral("family_meeting.doc") << QStringLiteral("Work");
}

void TestClassifier::by_name() {
    QFETCH(QString, path);
    QFETCH(QString, category);
    const std::optional<QString> answer = FileClassifier().classify_by_name(path);
    // An empty expected category stands for "no answer". In the other branch has_value() is
    // verified first, because a failed QVERIFY leaves the function before the optional is
    // dereferenced.
    if (category.isEmpty()) {
        QVERIFY(!answer.has_value());
    } else {
        QVERIFY(answer.has_value());
        QCOMPARE(*answer, category);
    }
}

void TestClassifier::every_listed_suffix_maps_to_its_category() {
    const FileClassifier classifier;
    int suffixes = 0;
    for (const CategoryEntry& entry : FileClassifier::extension_categories()) {
        for (const QString& suffix : entry.terms) {
            // No dot is added here, so the listed terms must carry their own. Upper-casing them
            // checks case folding for the whole table. A suffix listed under two categories would
            // fail for one of them, since a path gets a single answer.
            QCOMPARE(classifier.classify_by_extension(QStringLiteral("/w/file") + suffix.toUpper()), entry.category);
            ++suffixes;
        }
    }
    // Pins the number of suffixes over all categories. The loop alone would still pass if an entry
    // were lost, so adding or removing a suffix means changing this number too.
    QCOMPARE(suffixes, 56);
    QCOMPARE(FileClassifier::keyword_categories().size(), std::size_t{4});
}

void TestClassifier::by_content_type_data() {
    QTest::addColumn<QString>("fixture");  // a file of tests/fixtures, "@text:..." for bytes, "@self" for this program
    QTest::addColumn<QString>("name");     // the name it is given
    QTest::addColumn<QString>("category"); // empty: none
    // The names in this table have either no suffix or ".q7z", which the suffix table does not
    // know, so the name gives no hint of the category.
    QTest::newRow("PNG without extension") << "rgb.png"
                                           << "picture"
                                           << "Images";
    QTest::newRow("GIF, unknown extension") << "small.gif"
                                            << "anim.q7z"
                                            << "Images";
    QTest::newRow("JPEG") << "photo_sky.jpg"
                          << "IMG0001"
                          << "Images";
    QTest::newRow("PDF") << "one_page.pdf"
                         << "scan.q7z"
                         << "Documents";
    // An OpenDocument file is a zip container; the expected answer shows that the more specific
    // document type must win over Archives.
    QTest::newRow("ODF text, a zip inside") << "meeting_notes.odt"
                                            << "minutes"
                                            << "Documents";
    QTest::newRow("MP3") << "tagged.mp3"
                         << "track"
                         << "Audio";
    QTest::newRow("FLAC") << "tagged.flac"
                          << "track.q7z"
                          << "Audio";
    QTest::newRow("plain text") << "@text:just some words\nand a second line\n"
                                << "README"
                                << "Documents";
    QTest::newRow("shell script") << "@text:#!/bin/sh\necho hello\n"
                                  << "run_me"
                                  << "Code";
    QTest::newRow("gzip") << "@hex:1f8b0800000000000003cb48cdc9c95728cf2fca490100c2a99a4d0c000000"
                          << "bundle"
                          << "Archives";
    // The test program serves as its own sample, so no binary has to be kept among the fixtures.
    // The row expects a platform whose programs are ELF files.
    QTest::newRow("ELF program") << "@self"
                                 << "tool"
                                 << "Executables";
    // Bytes of no recognised type must give no answer, which the empty category stands for.
    QTest::newRow("unknown bytes") << "@hex:0001fffe8d9a00c3a1b2c3d4e5f60718"
                                   << "blob.q7z"
                                   << "";
}

// What the shared MIME database reads from real files under names that say nothing.
void TestClassifier::by_content_type() {
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(QString, category);
    test::TestSandbox sandbox;
    const QString path = sandbox.path(name);
    if (fixture.startsWith(QLatin1String("@text:"))) {
        // The prefix "@text:" is six characters long and "@hex:" five, hence the different
        // offsets. Hex is used where the bytes are not valid text and could not pass through UTF-8
        // unchanged.
        sandbox.write_file(name, fixture.mid(6).toUtf8());
    } else if (fixture.startsWith(QLatin1String("@hex:"))) {
        sandbox.write_file(name, QByteArray::fromHex(fixture.mid(5).toLatin1()));
    } else if (fixture == QLatin1String("@self")) {
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), path));
    } else {
        // QFile::copy does not overwrite and returns false on failure; the sandbox is new for each
        // row, and a missing fixture stops the row here instead of showing up later as a wrong
        // category.
        QVERIFY(QFile::copy(test::fixture_path(fixture), path));
    }
    // Proves the premise of the row first: the name alone leads to the fallback, so a category
    // found in the next check comes from the content.
    QCOMPARE(FileClassifier().classify_by_extension(path), FileClassifier::fallback_category());
    // A missing answer becomes an empty string, so rows with and without a category share one
    // comparison.
    QCOMPARE(FileClassifier().classify_by_content_type(path).value_or(QString()), category);
}

// Provides a QCoreApplication without any GUI, which applicationFilePath() needs for the "@self"
// row.
QTEST_GUILESS_MAIN(TestClassifier)
#include "tst_classifier.moc"
