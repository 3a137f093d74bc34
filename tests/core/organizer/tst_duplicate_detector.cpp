// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/duplicate_detector.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtTest>

#include <stdexcept>

using namespace ordivane;

// Checks the digests that compute_hash returns for files on disk, and how it fails. Known test
// vectors fix the algorithm and the lowercase hex form, random contents of chosen sizes are
// compared with Qt's own SHA-256, and unreadable paths must both throw and log. Each case writes
// its input into a new sandbox.
class TestDuplicateDetector final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void known_digests_data();
    void known_digests();
    void digest_matches_independent_sha256_data();
    void digest_matches_independent_sha256();
    void unreadable_paths_fail_and_log_data();
    void unreadable_paths_fail_and_log();
};

void TestDuplicateDetector::known_digests_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("digest");
    // An empty file is valid input with a digest of its own, not an error.
    QTest::newRow("empty") << QByteArray() << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    QTest::newRow("abc") << QByteArray("abc") << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    // The text is 56 bytes; with one padding byte and the 8-byte length that makes 65, just over
    // the 64-byte block, so a second block is needed.
    QTest::newRow("two blocks of the standard")
        << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
        << "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
}

void TestDuplicateDetector::known_digests() {
    QFETCH(QByteArray, content);
    QFETCH(QString, digest);
    test::TestSandbox sandbox;
    QCOMPARE(DuplicateDetector().compute_hash(sandbox.write_file(QStringLiteral("f.bin"), content)), digest);
}

void TestDuplicateDetector::digest_matches_independent_sha256_data() {
    QTest::addColumn<int>("size");
    // Around the 8192-byte read block, where an off-by-one in the loop would show.
    for (const int size : {1, 8191, 8192, 8193, 3 * 8192, 1048576 + 7}) {
        QTest::newRow(qPrintable(QString::number(size) + QStringLiteral(" bytes"))) << size;
    }
}

void TestDuplicateDetector::digest_matches_independent_sha256() {
    QFETCH(int, size);
    test::TestSandbox sandbox;
    QByteArray content(size, Qt::Uninitialized);
    // Seeding with the size gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator generator(static_cast<quint32>(size));
    for (char& byte : content) {
        byte = static_cast<char>(generator.bounded(256));
    }
    const QString path = sandbox.write_file(QStringLiteral("random.bin"), content);
    const QString digest = DuplicateDetector().compute_hash(path);
    QCOMPARE(digest, QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    // 32 bytes at two hex digits each.
    QCOMPARE(digest.size(), 64);
}

void TestDuplicateDetector::unreadable_paths_fail_and_log_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << "No such file or directory";
    // On POSIX systems a directory can be opened for reading and fails only at the read, so this
    // row reaches a different step than the missing file.
    QTest::newRow("directory") << "directory"
                               << "Is a directory";
}

void TestDuplicateDetector::unreadable_paths_fail_and_log() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    test::TestSandbox sandbox;
    const QString path = kind == QLatin1String("directory") ? sandbox.make_dir(QStringLiteral("folder"))
                                                            : sandbox.path(QStringLiteral("gone.txt"));
    test::LogCapture capture;
    try {
        DuplicateDetector().compute_hash(path);
        // QFAIL records the failure and returns; it does not throw a runtime_error, so the handler
        // below cannot swallow it.
        QFAIL("hashing an unreadable path succeeded");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromUtf8(error.what()), reason);
    }
    // Comparing the whole list also proves that the error is logged exactly once, with the same
    // reason the exception carries.
    QCOMPARE(capture.messages_at(QStringLiteral("ERROR")),
             QStringList{QStringLiteral("Error hashing %1: %2").arg(path, reason)});
}

QTEST_GUILESS_MAIN(TestDuplicateDetector)
#include "tst_duplicate_detector.moc"
