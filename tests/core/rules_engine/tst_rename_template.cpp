// SPDX-License-Identifier: LicenseRef-Proprietary
// New names from a rule's template: each placeholder, the escapes, the names refused, and the
// faults the editor refuses before a rule is saved.

#include "app/core/rules_engine/rename_template.h"
#include "tests/support/test_sandbox.h"

#include <QDateTime>
#include <QFile>
#include <QtTest>

using namespace ordivane;

namespace {

// The two dates differ in year, month and day, so a template that mixed up {date} and {today}
// would show. The category has a slash in it on purpose, for the row that must be refused.
RenameInputs invoice_inputs() {
    RenameInputs inputs;
    inputs.stem = QStringLiteral("invoice march");
    // The suffix carries its own dot, so a template writes {name}{ext} with nothing between.
    inputs.suffix = QStringLiteral(".pdf");
    inputs.category = QStringLiteral("Finance/Invoices");
    inputs.rule_name = QStringLiteral("Invoices");
    inputs.modified = QDate(2025, 3, 7);
    inputs.today = QDate(2026, 1, 2);
    inputs.counter = 3;
    return inputs;
}

} // namespace

// Two routes are tested: expand() on fixed inputs, and the static problem(), which judges the text
// with no inputs at all. The last pair checks the inputs taken from a file on disk.
class TestRenameTemplate final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void expand_data();
    void expand();
    void faults_data();
    void faults();
    void inputs_from_a_real_file_data();
    void inputs_from_a_real_file();
};

void TestRenameTemplate::expand_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name"); // empty: the name is refused
    QTest::addColumn<bool>("counts");
    // The counter flag defaults to false; the one row with {counter} sets it.
    const auto row = [](const char* tag, const QString& text, const QString& name, bool counts = false) {
        QTest::newRow(tag) << text << name << counts;
    };
    row("name and suffix", QStringLiteral("{name}{ext}"), QStringLiteral("invoice march.pdf"));
    row("dated by modification", QStringLiteral("{date:yyyy-MM}_{name}{ext}"),
        QStringLiteral("2025-03_invoice march.pdf"));
    // Without a format the date comes out as yyyy-MM-dd, and without {ext} no suffix is added.
    row("date without a format", QStringLiteral("{date}-{name}"), QStringLiteral("2025-03-07-invoice march"));
    row("today", QStringLiteral("{today:yyyyMMdd} {name}{ext}"), QStringLiteral("20260102 invoice march.pdf"));
    row("month name in English", QStringLiteral("{date:MMMM} {name}{ext}"), QStringLiteral("March invoice march.pdf"));
    row("rule and counter", QStringLiteral("{rule}-{counter}{ext}"), QStringLiteral("Invoices-3.pdf"), true);
    // Read from the left, "{{" gives a brace, "{name}" the stem, "}}" the closing brace, and then
    // the suffix follows.
    row("escaped braces", QStringLiteral("{{{name}}}{ext}"), QStringLiteral("{invoice march}.pdf"));
    row("literal only", QStringLiteral("fixed.txt"), QStringLiteral("fixed.txt"));
    // A category with a folder in it would put a separator into the name.
    row("category holds a separator", QStringLiteral("{category}{ext}"), QString());
    // Would give 07/03/2025.pdf, which names folders.
    row("date format with a slash", QStringLiteral("{date:dd/MM/yyyy}{ext}"), QString());
    row("leads to the parent", QStringLiteral(".."), QString());
    row("suffix twice", QStringLiteral("{ext}{ext}"), QStringLiteral(".pdf.pdf"));
    // The limit counts UTF-8 bytes: 126 letters of 2 bytes and 4 for ".pdf" make 256, though the
    // name has just 130 characters.
    row("longer than 255 bytes", QStringLiteral("%1{ext}").arg(QString(126, QChar(0xe9))), QString());
    // 127 letters of 2 bytes and one of 1 byte make 255, the longest name accepted.
    row("exactly 255 bytes", QString(127, QChar(0xe9)) + QLatin1Char('x'),
        QString(127, QChar(0xe9)) + QLatin1Char('x'));
}

void TestRenameTemplate::expand() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(bool, counts);
    // Built outside the throw check below, so a refused name must still parse and fail no earlier
    // than expand().
    const RenameTemplate parsed(text);
    QCOMPARE(parsed.uses_counter(), counts);
    if (name.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, parsed.expand(invoice_inputs()));
    } else {
        QCOMPARE(parsed.expand(invoice_inputs()), name);
    }
}

void TestRenameTemplate::faults_data() {
    QTest::addColumn<QString>("text");
    // Only a part of the message is compared, so its wording may change around that part.
    QTest::addColumn<QString>("problem"); // a part of the text given; empty: none
    QTest::newRow("good") << QStringLiteral("{date:yyyy}-{name}{ext}") << QString();
    QTest::newRow("unknown placeholder") << QStringLiteral("{stem}{ext}")
                                         << QStringLiteral("unknown placeholder {stem}");
    // The first closing brace ends what the first opening brace began, so the fault is the
    // placeholder's name and not a missing brace.
    QTest::newRow("never closed") << QStringLiteral("{name{ext}") << QStringLiteral("unknown placeholder");
    QTest::newRow("open at the end") << QStringLiteral("{name}{") << QStringLiteral("never closed");
    QTest::newRow("lone closing brace") << QStringLiteral("name}") << QStringLiteral("closes nothing");
    QTest::newRow("format where none is taken") << QStringLiteral("{name:x}") << QStringLiteral("takes no format");
    // A colon with nothing after it is a fault, while plain {date} is accepted.
    QTest::newRow("empty date format") << QStringLiteral("{date:}") << QStringLiteral("needs a date format");
    QTest::newRow("empty") << QString() << QStringLiteral("empty");
    QTest::newRow("literal separator") << QStringLiteral("sub/{name}{ext}") << QStringLiteral("folder separator");
    // The backslash counts as a separator on every system, not just on Windows.
    QTest::newRow("literal backslash") << QStringLiteral("sub\\{name}") << QStringLiteral("folder separator");
    QTest::newRow("date format with a slash") << QStringLiteral("{date:MM/dd}") << QStringLiteral("folder separator");
    QTest::newRow("parent") << QStringLiteral("..") << QStringLiteral("names a folder");
    QTest::newRow("too long") << QString(300, QLatin1Char('a')) << QStringLiteral("longer than 255 bytes");
}

void TestRenameTemplate::faults() {
    QFETCH(QString, text);
    QFETCH(QString, problem);
    const std::optional<QString> found = RenameTemplate::problem(text);
    if (problem.isEmpty()) {
        QCOMPARE(found, std::nullopt);
    } else {
        QVERIFY2(found && found->contains(problem), qPrintable(found.value_or(QStringLiteral("<none>"))));
    }
}

void TestRenameTemplate::inputs_from_a_real_file_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("suffix");
    // The suffix keeps its capitals. In each row stem and suffix joined give back the whole name,
    // which the test's last comparison relies on.
    QTest::newRow("plain") << QStringLiteral("report.PDF") << QStringLiteral("report") << QStringLiteral(".PDF");
    QTest::newRow("last suffix only") << QStringLiteral("a.tar.gz") << QStringLiteral("a.tar") << QStringLiteral(".gz");
    QTest::newRow("leading dot") << QStringLiteral(".bashrc") << QStringLiteral(".bashrc") << QString();
    QTest::newRow("no suffix") << QStringLiteral("Makefile") << QStringLiteral("Makefile") << QString();
    // A dot with nothing after it starts no suffix and stays in the stem.
    QTest::newRow("trailing dot") << QStringLiteral("notes.") << QStringLiteral("notes.") << QString();
}

void TestRenameTemplate::inputs_from_a_real_file() {
    QFETCH(QString, name);
    QFETCH(QString, stem);
    QFETCH(QString, suffix);
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(name, "x");
    QFile file(path);
    // setFileTime works on an open file only.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The time is local, and the date read back must be the local one as well.
    QVERIFY(file.setFileTime(QDateTime(QDate(2021, 8, 9), QTime(13, 0)), QFileDevice::FileModificationTime));
    file.close();
    const RenameInputs inputs = rename_inputs_for(path);
    QCOMPARE(inputs.stem, stem);
    QCOMPARE(inputs.suffix, suffix);
    QCOMPARE(inputs.modified, QDate(2021, 8, 9));
    // Expanding {name}{ext} must reproduce the file's name exactly, whichever way it was split.
    QCOMPARE(RenameTemplate(QStringLiteral("{name}{ext}")).expand(inputs), name);
}

QTEST_GUILESS_MAIN(TestRenameTemplate)
#include "tst_rename_template.moc"
