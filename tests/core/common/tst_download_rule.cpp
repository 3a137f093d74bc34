// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/download_rule.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

using namespace ordivane;

// The rule is tested in three layers: on bare names with a made-up folder, on real files, and
// through a FolderListings that serves a whole batch. The later layers must come to the same
// answers as the disk.
class TestDownloadRule final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void still_downloading_data();
    void still_downloading();
    void final_names_data();
    void final_names();
    void looks_beside_the_file_on_disk_data();
    void looks_beside_the_file_on_disk();
    void folder_listings_answer_as_the_disk_does();
};

// A name counts as downloading for one of two reasons: it looks like a partial file itself, or a
// partial file for exactly this name lies beside it. The rows with an empty `beside` test the
// first reason alone.
void TestDownloadRule::still_downloading_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("beside"); // other names in the same folder
    QTest::addColumn<bool>("downloading");
    const QStringList none;
    QTest::newRow("chrome") << "movie.mp4.crdownload" << none << true;
    QTest::newRow("firefox") << "movie.mp4.part" << none << true;
    QTest::newRow("partial") << "a.partial" << none << true;
    QTest::newRow("safari bundle") << "a.zip.download" << none << true;
    QTest::newRow("opera") << "setup.exe.opdownload" << none << true;
    QTest::newRow("qbittorrent") << "linux.iso.!qB" << none << true;
    // The suffix is compared without regard to case, as is TMP below.
    QTest::newRow("qbittorrent, other case") << "linux.iso.!QB" << none << true;
    QTest::newRow("utorrent") << "album.zip.!ut" << none << true;
    QTest::newRow("aria2 control file") << "x.iso.aria2" << none << true;
    QTest::newRow("tmp upper case") << "COPY.TMP" << none << true;
    // The lock file is known by its "~$" prefix; its suffix is that of an ordinary document.
    QTest::newRow("office lock") << "~$report.docx" << none << true;
    QTest::newRow("plain, alone") << "report.pdf" << none << false;
    // Neither neighbour is this full name plus a download suffix: one has another stem, the other
    // ends in .bak.
    QTest::newRow("plain, unrelated neighbours")
        << "report.pdf" << QStringList{"other.pdf.part", "report.pdf.bak"} << false;
    // The plain name has no mark of its own; "report.pdf" + ".part" beside it is what decides.
    QTest::newRow("empty placeholder beside firefox part") << "report.pdf" << QStringList{"report.pdf.part"} << true;
    QTest::newRow("file beside its aria2 control file") << "x.iso" << QStringList{"x.iso.aria2"} << true;
    QTest::newRow("file beside chrome download") << "a.zip" << QStringList{"a.zip.crdownload"} << true;
    QTest::newRow("file beside qbittorrent part") << "linux.iso" << QStringList{"linux.iso.!qB"} << true;
    QTest::newRow("file beside safari bundle") << "a.zip" << QStringList{"a.zip.download"} << true;
    // The sibling would have to be "report.pdf.part"; a shared stem is not enough.
    QTest::newRow("sibling must carry the whole name") << "report.pdf" << QStringList{"report.part"} << false;
    // The other way round: for "report" only "report.part" and the like would count, not a partial
    // file of "report.pdf".
    QTest::newRow("sibling of a longer name does not count") << "report" << QStringList{"report.pdf.part"} << false;
    // The word counts as a suffix only, not at the start of a name.
    QTest::newRow("part inside name") << "part.txt" << none << false;
    QTest::newRow("tilde without dollar") << "~notes.txt" << none << false;
    // The whole name is the suffix, with nothing in front of it that could be downloading, so it
    // is an ordinary dot file.
    QTest::newRow("dot file only") << ".tmp" << none << false;
    // Its own partial file would be ".part.part"; "..part" belongs to the name "." and does not
    // count.
    QTest::newRow("suffix without a stem") << ".part" << QStringList{"..part"} << false;
}

void TestDownloadRule::still_downloading() {
    QFETCH(QString, name);
    QFETCH(QStringList, beside);
    QFETCH(bool, downloading);
    const QSet<QString> folder(beside.begin(), beside.end());
    // The set compares exactly, so the rule has to ask for siblings in the spelling of the rows,
    // such as "linux.iso.!qB".
    QCOMPARE(is_still_downloading(name, [&](const QString& sibling) { return folder.contains(sibling); }), downloading);
}

void TestDownloadRule::final_names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("final");
    // The folder is dropped along with the suffix: the result is a bare name, not a path.
    QTest::newRow("firefox") << "/w/report.pdf.part"
                             << "report.pdf";
    QTest::newRow("aria2") << "x.iso.aria2"
                           << "x.iso";
    QTest::newRow("qbittorrent, other case") << "a.iso.!QB"
                                             << "a.iso";
    // An empty result means that no final name can be derived. The lock's mark is a prefix, so
    // there is no suffix to take off.
    QTest::newRow("office lock has none") << "~$report.docx"
                                          << "";
    QTest::newRow("plain name has none") << "report.pdf"
                                         << "";
}

void TestDownloadRule::final_names() {
    QFETCH(QString, name);
    QFETCH(QString, final);
    QCOMPARE(final_name_for(name), final);
}

void TestDownloadRule::looks_beside_the_file_on_disk_data() {
    QTest::addColumn<QString>("sibling"); // made beside report.pdf; empty: nothing
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("downloading");
    QTest::newRow("alone") << QString() << false << false;
    QTest::newRow("part file") << QStringLiteral("report.pdf.part") << false << true;
    // A bundle is a folder, so the look beside the file must not be limited to regular files.
    QTest::newRow("safari bundle folder") << QStringLiteral("report.pdf.download") << true << true;
    QTest::newRow("unrelated file") << QStringLiteral("report.pdf.txt") << false << false;
}

void TestDownloadRule::looks_beside_the_file_on_disk() {
    QFETCH(QString, sibling);
    QFETCH(bool, folder);
    QFETCH(bool, downloading);
    test::TestSandbox sandbox;
    // The file is empty, like a browser's placeholder. The row "alone" shows that emptiness by
    // itself does not count as downloading.
    const QString path = sandbox.write_file(QStringLiteral("inbox/report.pdf"), QByteArray());
    if (!sibling.isEmpty()) {
        if (folder) {
            sandbox.make_dir(QStringLiteral("inbox/") + sibling);
        } else {
            sandbox.write_file(QStringLiteral("inbox/") + sibling, "data");
        }
    }
    QCOMPARE(is_still_downloading_at(path), downloading);
    // Same question through a fresh listing: a single file must get the same answer as from the
    // disk.
    FolderListings listings;
    QCOMPARE(is_still_downloading_at(path, listings), downloading);
    // Another folder's siblings do not count.
    sandbox.write_file(QStringLiteral("elsewhere/report.pdf.part"), "x");
    // The listing is left out here, so the disk is asked anew after the stray partial file was
    // made.
    QCOMPARE(is_still_downloading_at(sandbox.path(QStringLiteral("inbox/report.pdf"))), downloading);
}

// A batch asks one listing per folder instead of the disk per name. Names that differ only in
// case or in their Unicode form are the same file on some file systems and not on others: the
// listing leaves those to the disk, so both ways agree wherever the test runs.
void TestDownloadRule::folder_listings_answer_as_the_disk_does() {
    test::TestSandbox sandbox;
    // Both spellings show the same text: one uses the single character U+00E9, the other an "e"
    // followed by the combining accent U+0301. As strings they differ.
    const QString nfc = QStringLiteral("caf\u00e9.pdf");
    const QString nfd = QStringLiteral("cafe\u0301.pdf");
    QStringList files;
    for (const QString& name : {QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf"),
                                QStringLiteral("d.pdf"), QStringLiteral("e.pdf"), nfc}) {
        files << sandbox.write_file(QStringLiteral("inbox/") + name, "x");
    }
    sandbox.write_file(QStringLiteral("inbox/a.pdf.part"), "x");
    // Belongs to b.pdf only where the file system ignores case.
    sandbox.write_file(QStringLiteral("inbox/B.PDF.CRDOWNLOAD"), "x");
    sandbox.write_file(QStringLiteral("inbox/c.pdf.!qB"), "x");
    sandbox.make_dir(QStringLiteral("inbox/e.pdf.download"));
    // The partial file uses the decomposed spelling while the file itself has the composed one.
    sandbox.write_file(QStringLiteral("inbox/") + nfd + QStringLiteral(".part"), "x");
    // Lies in another folder than inbox/d.pdf and must not make that file count as downloading.
    sandbox.write_file(QStringLiteral("other/d.pdf.part"), "x");

    FolderListings listings;
    // One listing serves all the files, so answers that come from an earlier look at the folder
    // are compared with the disk too.
    for (const QString& file : std::as_const(files)) {
        QCOMPARE(is_still_downloading_at(file, listings), is_still_downloading_at(file));
    }
    // Fixed answers, so that both ways being wrong alike does not pass. b.pdf and the accented
    // name are left out, as their answers depend on the file system.
    QCOMPARE(is_still_downloading_at(files.at(0), listings), true);  // its .part beside it
    QCOMPARE(is_still_downloading_at(files.at(2), listings), true);  // a torrent client's
    QCOMPARE(is_still_downloading_at(files.at(3), listings), false); // another folder's
    QCOMPARE(is_still_downloading_at(files.at(4), listings), true);  // a bundle folder
    // Files of a folder it has not listed yet are looked up too.
    const QString elsewhere = sandbox.write_file(QStringLiteral("other/d.pdf"), "x");
    // The same file name got "false" in inbox, so the listing must keep its folders apart.
    QCOMPARE(is_still_downloading_at(elsewhere, listings), true);
}

// Runs with a QCoreApplication only; files and names need no display.
QTEST_GUILESS_MAIN(TestDownloadRule)
#include "tst_download_rule.moc"
