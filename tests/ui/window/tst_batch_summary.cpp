// SPDX-License-Identifier: LicenseRef-Proprietary
// The batch summary against real batches: the same words as ever when every file was
// organized, and the number of failures and where to find them when files really failed
// (refused as too large, or a destination folder nobody may write to).

#include "tests/support/locked_folder.h"
#include "tests/ui/window/run_helpers.h"

#include <QtTest>

using namespace ordivane;
using ordivane::test::RunFixture;

namespace {

constexpr int TRY_MS = 10000;

std::optional<test::DialogRequest> box_titled(const test::ScriptedDialogs& dialogs, const QString& title) {
    for (const test::DialogRequest& r : dialogs.messages()) {
        if (r.title == title) {
            return r;
        }
    }
    return std::nullopt;
}

} // namespace

class TestBatchSummary final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void summary_data();
    void summary();
};

void TestBatchSummary::summary_data() {
    QTest::addColumn<QString>("failure"); // how files fail: "none", "too large", "locked destination"
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("text");

    const QString head = QStringLiteral("Batch Organization Complete!\n\nSummary:\n  Total Files: 3\n");
    QTest::newRow("nothing failed")
        << QStringLiteral("none") << 0
        << head + QStringLiteral("  Successfully Organized: 3\n  Failed: 0\n  Success Rate: 100.0%\n\n"
                                 "All files have been organized and the operation has stopped automatically.");
    QTest::newRow("one too large")
        << QStringLiteral("too large") << 1
        << head + QStringLiteral("  Successfully Organized: 2\n  Failed: 1\n  Success Rate: 66.7%\n\n"
                                 "1 file could not be organized: the activity feed says why, and a search in "
                                 "History & Undo lists it.\n\nThe operation has stopped automatically.");
    QTest::newRow("two with nowhere to go")
        << QStringLiteral("locked destination") << 2
        << head + QStringLiteral("  Successfully Organized: 1\n  Failed: 2\n  Success Rate: 33.3%\n\n"
                                 "2 files could not be organized: the activity feed says why, and a search in "
                                 "History & Undo lists them.\n\nThe operation has stopped automatically.");
}

void TestBatchSummary::summary() {
    QFETCH(QString, failure);
    QFETCH(int, failed);
    QFETCH(QString, text);

    RunFixture r;
    const QString watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    r.sandbox().write_file(QStringLiteral("inbox/notes.txt"), "notes");
    r.sandbox().write_file(QStringLiteral("inbox/letter.txt"), "a letter");
    r.sandbox().write_file(QStringLiteral("inbox/photo.jpg"), "not really a photo");
    std::optional<test::LockedFolder> locked;
    if (failure == QLatin1String("too large")) {
        r.sandbox().write_file(QStringLiteral("inbox/letter.txt"), QByteArray(2 * 1024 * 1024, 'L'));
        r.child<QSpinBox>("max_size_spin")->setValue(1);
    } else if (failure == QLatin1String("locked destination")) {
        // Both text files are headed for a category folder that takes no new file.
        locked.emplace(r.sandbox().make_dir(QStringLiteral("inbox/Organized/Documents")));
        if (!locked->effective()) {
            QSKIP("this file system lets the test's user write into a locked folder");
        }
    }
    r.choose_folders(watch);
    r.choose_batch();
    r.dialogs().answer_message(QMessageBox::Yes);
    r.start();

    QTRY_VERIFY_WITH_TIMEOUT(box_titled(r.dialogs(), QStringLiteral("Batch Complete")).has_value(), TRY_MS);
    const test::DialogRequest summary = *box_titled(r.dialogs(), QStringLiteral("Batch Complete"));
    QCOMPARE(summary.text, text);
    QCOMPARE(summary.icon, QMessageBox::Information);

    // What the summary points to is there: a failure line per file and a row in the store.
    int failure_lines = 0;
    for (const QString& line : r.feed()) {
        failure_lines += line.startsWith(QStringLiteral("❌ ")) ? 1 : 0;
    }
    QCOMPARE(failure_lines, failed);
    QCOMPARE(test::failed_operations(r.db_path()), failed);
    // A file that could not be organized is still where it was.
    if (failed > 0) {
        QVERIFY(QFileInfo::exists(QDir(watch).filePath(QStringLiteral("letter.txt"))));
    }
}

QTEST_MAIN(TestBatchSummary)
#include "tst_batch_summary.moc"
