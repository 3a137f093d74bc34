// SPDX-License-Identifier: LicenseRef-Proprietary
// Which files a batch takes, against a real folder with links, subfolders and the run's own
// output and duplicates folders.

#include "app/core/organizer/batch_selection.h"
#include "app/core/platform/native_path.h"
#include "tests/support/symlink.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <filesystem>

using namespace ordivane;

namespace {

// Lays out a watch folder on disk and checks which paths batch_candidates returns, in which order,
// and what happens when the folder is missing. The selection test keeps the files nearly the same
// and varies where the output folder lies, then compares sorted names with a fixed list. The order
// test instead compares unsorted names with a plain directory iteration done by the listing
// helper. Both reduce full paths to file names first, so the expectations do not depend on where
// the sandbox is.
QStringList names_of(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) {
        names.append(QFileInfo(path).fileName());
    }
    return names;
}

// Names of the entries directly in `folder`, in the order the directory lists them.
QStringList listing(const QString& folder) {
    QStringList names;
    // The conversions in both directions keep names that are not plain ASCII intact between
    // QString and the platform's own path type.
    for (const auto& entry : std::filesystem::directory_iterator(platform::native_path(folder))) {
        names.append(platform::from_native_path(entry.path().filename()));
    }
    return names;
}

} // namespace

class TestBatchSelection final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selection_data();
    void selection();
    void keeps_the_listing_order();
    void missing_watch_folder_throws();
};

void TestBatchSelection::selection_data() {
    QTest::addColumn<QString>("output"); // relative to the sandbox; empty: "Organized" in the watch folder
    QTest::addColumn<QStringList>("expected");
    // The list is written in the order QString sorts by: dot, capitals, then lower case.
    // "Organized notes.txt" merely begins with the output folder's name and must still be taken,
    // so the exclusion has to compare whole names.
    const QStringList usual{QStringLiteral(".hidden.txt"), QStringLiteral("Organized notes.txt"),
                            QStringLiteral("a.txt"), QStringLiteral("link.txt")};
    QTest::newRow("default output") << QString() << usual;
    QTest::newRow("output elsewhere") << QStringLiteral("elsewhere") << usual;
    // When the output folder is the watch folder or contains it, everything in the watch folder
    // counts as output and nothing may be taken.
    QTest::newRow("output is the watch folder") << QStringLiteral("inbox") << QStringList();
    QTest::newRow("output holds the watch folder") << QStringLiteral(".") << QStringList();
}

void TestBatchSelection::selection() {
    QFETCH(QString, output);
    QFETCH(QStringList, expected);
    test::TestSandbox s;
    const QString watch = s.make_dir(QStringLiteral("inbox"));
    s.write_file(QStringLiteral("inbox/a.txt"), "a");
    s.write_file(QStringLiteral("inbox/.hidden.txt"), "hidden");
    s.write_file(QStringLiteral("inbox/Organized notes.txt"), "notes");
    s.write_file(QStringLiteral("inbox/sub/inner.txt"), "in a subfolder");
    s.write_file(QStringLiteral("outside/real.txt"), "linked from the watch folder");
    // Of the three links, the one to a file counts as a file even though its target lies outside.
    // The link to a folder and the one whose target is never created are left out.
    MAKE_SYMLINK_OR_SKIP(s.path(QStringLiteral("outside/real.txt")), s.path(QStringLiteral("inbox/link.txt")));
    MAKE_SYMLINK_OR_SKIP(s.path(QStringLiteral("inbox/sub")), s.path(QStringLiteral("inbox/dirlink")));
    MAKE_SYMLINK_OR_SKIP(s.path(QStringLiteral("inbox/nowhere")), s.path(QStringLiteral("inbox/broken.txt")));
    if (!output.isEmpty()) {
        // With the output folder elsewhere a file may carry its name; it is still passed over.
        s.write_file(QStringLiteral("inbox/Organized"), "a file named like the output folder");
        s.write_file(QStringLiteral("inbox/Duplicates"), "a file named like the duplicates folder");
    } else {
        // Here both names are folders with files inside, and neither the folders nor their
        // contents may appear in the batch.
        s.write_file(QStringLiteral("inbox/Organized/Documents/kept.txt"), "already organized");
        s.write_file(QStringLiteral("inbox/Duplicates/seen.txt"), "already set aside");
    }
    // cleanPath turns the "." row into the sandbox root itself, the parent of the watch folder.
    const QString organized =
        output.isEmpty() ? QDir(watch).filePath(QStringLiteral("Organized")) : QDir::cleanPath(s.path(output));
    const AppConfig config({.watch_folder = watch,
                            .organized_folder = organized,
                            .duplicate_folder = QDir(watch).filePath(QStringLiteral("Duplicates"))});

    const QStringList files = batch_candidates(config);

    QStringList names = names_of(files);
    // A directory lists its entries in no fixed order, so the names are sorted before the
    // comparison.
    names.sort();
    QCOMPARE(names, expected);
    for (const QString& file : files) {
        // absolutePath does not follow links, so link.txt must be returned under the watch folder
        // and not as outside/real.txt.
        QCOMPARE(QFileInfo(file).absolutePath(), config.watch_folder);
    }
}

void TestBatchSelection::keeps_the_listing_order() {
    test::TestSandbox s;
    const QString watch = s.make_dir(QStringLiteral("inbox"));
    // Unpadded numbers tell an alphabetical sort from a numeric one: file10.txt sorts before
    // file2.txt. With twenty files, a batch that was reordered is unlikely to match the listing by
    // chance.
    for (int i = 0; i < 20; ++i) {
        s.write_file(QStringLiteral("inbox/file%1.txt").arg(i), QByteArray::number(i));
    }
    const AppConfig config({.watch_folder = watch,
                            .organized_folder = QDir(watch).filePath(QStringLiteral("Organized")),
                            .duplicate_folder = QDir(watch).filePath(QStringLiteral("Duplicates"))});
    // The output and duplicates folders are not created here, so the listing holds nothing but the
    // twenty files and can be compared without filtering.
    QCOMPARE(names_of(batch_candidates(config)), listing(watch));
}

void TestBatchSelection::missing_watch_folder_throws() {
    test::TestSandbox s;
    const QString watch = s.path(QStringLiteral("absent"));
    // Building the configuration for an absent folder must succeed, since an exception here would
    // end the test. The error is expected from the selection below, where an empty list would make
    // a missing folder look like an empty one.
    const AppConfig config({.watch_folder = watch,
                            .organized_folder = QDir(watch).filePath(QStringLiteral("Organized")),
                            .duplicate_folder = QDir(watch).filePath(QStringLiteral("Duplicates"))});
    QVERIFY_THROWS_EXCEPTION(std::filesystem::filesystem_error, batch_candidates(config));
}

QTEST_GUILESS_MAIN(TestBatchSelection)
#include "tst_batch_selection.moc"
