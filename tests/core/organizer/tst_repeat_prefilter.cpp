// SPDX-License-Identifier: LicenseRef-Proprietary
// Repeats are found by size first: a file whose size nothing recorded has is not fingerprinted
// to decide. The repeats the organizer and the preview find must be exactly those a full
// fingerprint of every file finds, on a real folder of 10,000 files of mixed sizes.
#include "app/core/database/database.h"
#include "app/core/organizer/organizer.h"
#include "app/core/organizer/planner.h"
#include "tests/support/test_sandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

using namespace ordivane;

namespace {

QString sha256_of(const QByteArray& content) {
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// One file of the mixed folder: its name, bytes and full fingerprint.
struct Sample {
    QString name;
    QByteArray content;
    QString digest;
};

// Files whose sizes mostly collide without being repeats, some repeats of earlier files (of this
// batch or the one before), and some of a size of their own.
QList<Sample> mixed_files(const QString& prefix, int count, QList<QByteArray>& earlier, QRandomGenerator& random) {
    QList<Sample> files;
    for (int i = 0; i < count; ++i) {
        QByteArray content;
        const int kind = random.bounded(100);
        if (kind < 30 && !earlier.isEmpty()) {
            content = earlier.at(random.bounded(static_cast<int>(earlier.size()))); // a repeat
        } else {
            // Most sizes are one of a few dozen, so same-size files of different bytes abound.
            const int size = kind < 85 ? 64 * (1 + random.bounded(40)) : 3000 + random.bounded(200000);
            content.resize(size);
            for (char& byte : content) {
                byte = static_cast<char>(random.bounded(256));
            }
            // Same size and nearly the same bytes: only a full comparison tells them apart.
            if (kind % 7 == 0 && !earlier.isEmpty() && earlier.last().size() == size) {
                content = earlier.last();
                content[size - 1] = static_cast<char>(content[size - 1] ^ 0x01);
            }
            earlier << content;
        }
        files.append(
            {QStringLiteral("%1_%2.bin").arg(prefix).arg(i, 5, 10, QLatin1Char('0')), content, sha256_of(content)});
    }
    return files;
}

} // namespace

class TestRepeatPrefilter final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void repeats_match_a_full_fingerprint_of_every_file();
    void files_alike_in_their_first_bytes_data();
    void files_alike_in_their_first_bytes();
};

void TestRepeatPrefilter::repeats_match_a_full_fingerprint_of_every_file() {
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const AppConfig config({.watch_folder = watch,
                            .organized_folder = watch + QStringLiteral("/Organized"),
                            .duplicate_folder = watch + QStringLiteral("/Duplicates"),
                            .enable_duplicates = true,
                            .ai_classification = false});
    Database store(sandbox.path(QStringLiteral("store/file_organizer.db")));
    QRandomGenerator random(20250131);
    QList<QByteArray> earlier;
    QSet<QString> seen; // the fingerprints filed so far: what every file hashed in full would say
    int repeats = 0;
    int same_size_new = 0;

    // Two runs of 5,000 files: the second also repeats files only the store knows of.
    for (const QString& batch : {QStringLiteral("a"), QStringLiteral("b")}) {
        const QList<Sample> files = mixed_files(batch, 5000, earlier, random);
        QStringList paths;
        QSet<qint64> sizes_so_far;
        QStringList expected;
        for (const Sample& file : files) {
            paths << sandbox.write_file(QStringLiteral("watch/") + file.name, file.content);
            if (seen.contains(file.digest)) {
                expected << file.name;
            } else {
                same_size_new += sizes_so_far.contains(file.content.size()) ? 1 : 0;
                seen.insert(file.digest);
            }
            sizes_so_far.insert(file.content.size());
        }
        repeats += static_cast<int>(expected.size());

        // The preview finds the same repeats before anything moves.
        Planner planner(config, &store, nullptr, nullptr);
        QStringList planned;
        for (const FileOutcome& plan : planner.plan_batch(paths)) {
            QCOMPARE(plan.reason == DecisionReason::error, false);
            if (plan.reason == DecisionReason::duplicate) {
                planned << QFileInfo(plan.source).fileName();
            }
        }
        QCOMPARE(planned, expected);

        VovaDiverizuz organizer(config, &store);
        QStringList moved_aside;
        for (int i = 0; i < paths.size(); ++i) {
            const FileOutcome result = organizer.organize_file(paths.at(i));
            QVERIFY2(result.success, qPrintable(result.message));
            if (result.reason == DecisionReason::duplicate) {
                moved_aside << files.at(i).name;
            }
        }
        QCOMPARE(moved_aside, expected);
    }
    // The folder really mixes the cases the size test must get right.
    QVERIFY(repeats > 2000);
    QVERIFY(same_size_new > 3000);

    // Every filed file's row carries its full fingerprint, and the registry holds each content.
    const QList<OperationRow> rows = store.get_operation_history(20000);
    QCOMPARE(rows.size(), 10000);
    QSet<QString> registered;
    for (const OperationRow& row : rows) {
        QVERIFY(row.file_hash.has_value());
        QFile filed(row.destination_path);
        QVERIFY(filed.open(QIODevice::ReadOnly));
        QCOMPARE(*row.file_hash, sha256_of(filed.readAll()));
        if (row.operation_type == u"organize") {
            registered.insert(*row.file_hash);
        }
    }
    QCOMPARE(registered, seen);
    for (const QString& digest : std::as_const(seen)) {
        QVERIFY(store.find_duplicate_hash(digest).has_value());
    }
}

namespace {

QByteArray random_bytes(qsizetype size, QRandomGenerator& random) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) {
        byte = static_cast<char>(random.bounded(256));
    }
    return bytes;
}

QByteArray flipped(QByteArray bytes, qsizetype at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
    return bytes;
}

} // namespace

// Files of one size are first told apart by their first block: only those whose first block is
// the same are read in full. A file that differs beyond the first block, or only within it, must
// still be found new, and a true repeat found whichever file of its size came before it.
void TestRepeatPrefilter::files_alike_in_their_first_bytes_data() {
    QTest::addColumn<QByteArrayList>("contents"); // planned in this order
    QRandomGenerator random(7);
    const QByteArray large = random_bytes(20000, random);
    QTest::newRow("differs only after the first block")
        << QByteArrayList{large, flipped(large, large.size() - 1), flipped(large, 4096), large};
    QTest::newRow("differs only in the first byte") << QByteArrayList{large, flipped(large, 0), flipped(large, 0)};
    const QByteArray block = random_bytes(4096, random);
    QTest::newRow("exactly one block") << QByteArrayList{block, flipped(block, 4095), block, flipped(block, 4095)};
    const QByteArray longer = random_bytes(4097, random);
    QTest::newRow("one byte more than a block")
        << QByteArrayList{longer, flipped(longer, 4096), flipped(longer, 4095), longer, flipped(longer, 4096)};
    QByteArrayList many;
    for (int i = 0; i < 30; ++i) {
        many << flipped(large, i); // thirty of one size, each with another first block
    }
    many << many.at(17) << flipped(many.at(5), 19999) << many.at(0) << flipped(many.at(29), 4200);
    QTest::newRow("one of many of its size") << many;
}

void TestRepeatPrefilter::files_alike_in_their_first_bytes() {
    QFETCH(QByteArrayList, contents);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const AppConfig config({.watch_folder = watch,
                            .organized_folder = watch + QStringLiteral("/Organized"),
                            .duplicate_folder = watch + QStringLiteral("/Duplicates"),
                            .enable_duplicates = true});
    Database store(sandbox.path(QStringLiteral("store/file_organizer.db")));
    QStringList paths;
    QStringList expected;               // by full fingerprint: the files whose bytes came before
    QHash<QString, QString> first_with; // fingerprint -> the first file with it
    QStringList expected_originals;
    for (int i = 0; i < contents.size(); ++i) {
        const QString name = QStringLiteral("f%1.dat").arg(i, 2, 10, QLatin1Char('0'));
        paths << sandbox.write_file(QStringLiteral("watch/") + name, contents.at(i));
        const QString digest = sha256_of(contents.at(i));
        if (first_with.contains(digest)) {
            expected << name;
            expected_originals << first_with.value(digest);
        } else {
            first_with.insert(digest, name);
        }
    }
    QVERIFY(!expected.isEmpty());

    Planner planner(config, &store, nullptr, nullptr);
    QStringList planned;
    QStringList planned_originals;
    for (const FileOutcome& plan : planner.plan_batch(paths)) {
        QVERIFY2(plan.reason != DecisionReason::error, qPrintable(plan.message));
        if (plan.reason == DecisionReason::duplicate) {
            planned << QFileInfo(plan.source).fileName();
            planned_originals << QFileInfo(plan.duplicate_of).fileName();
        }
    }
    QCOMPARE(planned, expected);
    QCOMPARE(planned_originals, expected_originals);

    // One file at a time gives the same answers as the batch.
    Planner one_by_one(config, &store, nullptr, nullptr);
    QStringList planned_alone;
    for (const QString& path : std::as_const(paths)) {
        if (one_by_one.plan_file(path).reason == DecisionReason::duplicate) {
            planned_alone << QFileInfo(path).fileName();
        }
    }
    QCOMPARE(planned_alone, expected);

    // The run agrees, and afterwards the store's copies are the earlier files of every size.
    VovaDiverizuz organizer(config, &store);
    QStringList moved_aside;
    for (const QString& path : std::as_const(paths)) {
        const FileOutcome result = organizer.organize_file(path);
        QVERIFY2(result.success, qPrintable(result.message));
        if (result.reason == DecisionReason::duplicate) {
            moved_aside << QFileInfo(path).fileName();
        }
    }
    QCOMPARE(moved_aside, expected);
    QStringList again;
    for (int i = 0; i < contents.size(); ++i) {
        again << sandbox.write_file(QStringLiteral("watch/again_%1.dat").arg(i), contents.at(i));
    }
    Planner later(config, &store, nullptr, nullptr);
    for (const FileOutcome& plan : later.plan_batch(again)) {
        QVERIFY2(plan.reason == DecisionReason::duplicate, qPrintable(plan.source));
    }
}

QTEST_GUILESS_MAIN(TestRepeatPrefilter)
#include "tst_repeat_prefilter.moc"
