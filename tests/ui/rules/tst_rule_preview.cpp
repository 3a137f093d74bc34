// SPDX-License-Identifier: LicenseRef-Proprietary
// The rule editor's preview against a real watch folder: the files a rule takes and what a run
// would do with each, planned off the GUI thread, at most 200 rows, with nothing written.
#include "app/ui/rules/rule_preview.h"
#include "app/ui/rules/rules_manager.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_sandbox.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

using namespace ordivane;
using ordivane::ui::RuleEditor;
using ordivane::ui::RulePreview;

namespace {

// Hands rules to RulePreview, first directly and then through the controls of RuleEditor, and
// compares the table with the expected rows as plain text. Answers arrive later, so a test waits
// up to ROOM_MS, either for the shown signal or for the rows themselves, before it reads the
// table. Where the signal is counted, the spy is attached before show_rule() is called.
constexpr int ROOM_MS = 20000; // the machine may be busy

// Joins the file name in column 0 and the outcome in column 1 with a blank, as in "a.pdf" and "→
// Organized/Finance/a.pdf". Both cells of a row must hold an item.
QStringList rows_of(const QTableWidget* table) {
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        rows << table->item(row, 0)->text() + QStringLiteral(" ") + table->item(row, 1)->text();
    }
    return rows;
}

// Covers the whole tree with hidden entries, so a stray file anywhere under the root is noticed.
// Entries come from the iterator in no promised order, and the sort makes two listings comparable.
QStringList listing(const QString& root) {
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        names << it.next();
    }
    names.sort();
    return names;
}

// The output folder sits directly in the watch folder and is named Organized, the first part of
// the targets in the expected rows.
AppConfig config_for(const QString& watch) {
    return AppConfig({.watch_folder = watch,
                      .organized_folder = watch + QStringLiteral("/Organized"),
                      .duplicate_folder = watch + QStringLiteral("/Duplicates")});
}

} // namespace

class TestRulePreview final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rows_data();
    void rows();
    void at_most_two_hundred_rows();
    void editor_shows_as_the_user_types();
};

void TestRulePreview::rows_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("rename");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("moves") << "*.pdf"
                           << "move"
                           << "" << QStringList{"a.pdf → Organized/Finance/a.pdf", "b.pdf → Organized/Finance/b.pdf"};
    // The pattern takes a.pdf and a.txt but not b.pdf. {ext} brings its own dot, so the rule Bills
    // turns a.pdf into "Bills" + "-" + "a" + ".pdf".
    QTest::newRow("renames while moving")
        << "a.*"
        << "move"
        << "{rule}-{name}{ext}"
        << QStringList{"a.pdf → Organized/Finance/Bills-a.pdf", "a.txt → Organized/Finance/Bills-a.txt"};
    QTest::newRow("leaves") << "*.txt"
                            << "leave"
                            << "" << QStringList{"a.txt stays: Left in place by rule \"Bills\""};
    QTest::newRow("nothing fits") << "*.doc"
                                  << "move"
                                  << "" << QStringList{};
    // An empty pattern takes no file, yet the preview must still answer: rows() waits for the
    // shown signal here too.
    QTest::newRow("no pattern yet") << ""
                                    << "move"
                                    << "" << QStringList{};
}

void TestRulePreview::rows() {
    QFETCH(QString, pattern);
    QFETCH(QString, action);
    QFETCH(QString, rename);
    QFETCH(QStringList, expected);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    for (const char* name : {"a.pdf", "b.pdf", "a.txt"}) {
        sandbox.write_file(QStringLiteral("watch/") + QLatin1String(name), "bytes");
    }
    const QStringList before = listing(sandbox.root());

    RulePreview preview(config_for(watch));
    QSignalSpy shown(&preview, &RulePreview::shown);
    Rule rule(1, QStringLiteral("Bills"), pattern, QStringLiteral("Finance"));
    // The key is dereferenced unchecked, so the action column may hold only keys that
    // action_from_key() knows.
    rule.action = *action_from_key(action);
    rule.rename_to = rename;
    preview.show_rule(rule);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, ROOM_MS);
    QCOMPARE(rows_of(preview.table()), expected);
    QCOMPARE(listing(sandbox.root()), before);
}

void TestRulePreview::at_most_two_hundred_rows() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    for (int i = 0; i < 250; ++i) {
        // Padding to three digits makes name order equal number order, scan_000 to scan_249, so
        // the first row is predictable.
        sandbox.write_file(QStringLiteral("watch/scan_%1.png").arg(i, 3, 10, QLatin1Char('0')), "px");
    }
    RulePreview preview(config_for(watch));
    QSignalSpy shown(&preview, &RulePreview::shown);
    preview.show_rule(Rule(1, QStringLiteral("Scans"), QStringLiteral("scan_*"), QStringLiteral("Scans")));
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, ROOM_MS);
    // 250 matching files are cut to the limit. The status text below spells out 200, so it has to
    // change together with MAX_ROWS.
    QCOMPARE(preview.table()->rowCount(), RulePreview::MAX_ROWS);
    QCOMPARE(preview.table()->item(0, 0)->text(), QStringLiteral("scan_000.png"));
    QCOMPARE(preview.status_label()->text(), QStringLiteral("The first 200 files this rule takes"));
}

// Each change of the controls plans again; the answer for an older rule never replaces a newer one.
void TestRulePreview::editor_shows_as_the_user_types() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    sandbox.write_file(QStringLiteral("watch/invoice_march.pdf"), "pdf");
    sandbox.write_file(QStringLiteral("watch/holiday.jpg"), "jpg");
    RulesEngine engine(sandbox.path(QStringLiteral("rules.json")));
    test::ScriptedDialogs dialogs;
    RuleEditor editor(std::nullopt, engine, dialogs);
    editor.set_preview(config_for(watch));
    QVERIFY(editor.preview() != nullptr);
    // Fetched once and read to the end of the test, so the preview has to refill this same table
    // and not replace it.
    QTableWidget* table = editor.preview()->table();

    editor.name_edit()->setText(QStringLiteral("Invoices"));
    editor.target_edit()->setText(QStringLiteral("Finance"));
    // Replaced by the next line before the event loop runs again, so a late answer with
    // holiday.jpg must not be what remains.
    editor.pattern_edit()->setText(QStringLiteral("*.jpg"));
    editor.pattern_edit()->setText(QStringLiteral("*invoice*"));
    // Waits for the rows and not for a number of signals, since several changes were made before
    // the first answer.
    QTRY_COMPARE_WITH_TIMEOUT(rows_of(table), QStringList{"invoice_march.pdf → Organized/Finance/invoice_march.pdf"},
                              ROOM_MS);
    // The file was written moments ago, so the test expects the current year in front of its name.
    editor.rename_edit()->setText(QStringLiteral("{date:yyyy} {name}{ext}"));
    const QString year = QDate::currentDate().toString(QStringLiteral("yyyy"));
    QTRY_COMPARE_WITH_TIMEOUT(
        rows_of(table),
        QStringList{QStringLiteral("invoice_march.pdf → Organized/Finance/%1 invoice_march.pdf").arg(year)}, ROOM_MS);
    // The new name typed above is still in its field, but a file left in place is shown without
    // it.
    editor.action_combo()->setCurrentIndex(editor.action_combo()->findData(QStringLiteral("leave")));
    QTRY_COMPARE_WITH_TIMEOUT(rows_of(table),
                              QStringList{"invoice_march.pdf stays: Left in place by rule \"Invoices\""}, ROOM_MS);
    QVERIFY(QFile::exists(sandbox.path(QStringLiteral("watch/invoice_march.pdf"))));
    QVERIFY(!QFile::exists(sandbox.path(QStringLiteral("watch/Organized"))));
}

QTEST_MAIN(TestRulePreview)
#include "tst_rule_preview.moc"
