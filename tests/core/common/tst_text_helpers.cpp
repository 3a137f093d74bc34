// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/file_suffix.h"
#include "app/core/common/human_size.h"
#include "app/core/common/json_depth.h"

#include <QtTest>

using namespace ordivane;

// Runs the size, suffix and JSON depth helpers against tables of inputs and exact expected
// results. QtTest calls a slot ending in _data first and then runs the slot of the same name once
// for each row, so the two halves are tied only by their names and by the column names that QFETCH
// looks up. The rows share no state and can run in any order.
class TestTextHelpers final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sizes_data();
    void sizes();
    void suffixes_data();
    void suffixes();
    void json_depths_data();
    void json_depths();
};

void TestTextHelpers::sizes_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("human");
    QTest::addColumn<QString>("megabytes");
    QTest::newRow("zero") << qint64(0) << "0 B"
                          << "0.00 MB";
    QTest::newRow("bytes stay whole") << qint64(512) << "512 B"
                                      << "0.00 MB";
    // The largest size still printed in bytes; one more byte switches to KB with two decimals.
    QTest::newRow("just below a kilobyte") << qint64(1023) << "1023 B"
                                           << "0.00 MB";
    QTest::newRow("one kilobyte") << qint64(1024) << "1.00 KB"
                                  << "0.00 MB";
    // 1536 / 1024 gives 1.50 KB, while the same size is about 0.0015 MB and rounds to 0.00.
    QTest::newRow("1536 bytes") << qint64(1536) << "1.50 KB"
                                << "0.00 MB";
    QTest::newRow("one and a half megabytes") << qint64(1572864) << "1.50 MB"
                                              << "1.50 MB";
    QTest::newRow("gigabytes") << qint64(5368709120) << "5.00 GB"
                               << "5120.00 MB";
    // The first factor is qint64, so the whole product is computed in 64 bits: 2^51 bytes. Divided
    // by 2^40 that is 2048 TB, and by 2^20 it is 2147483648 MB. The human form stays in TB
    // although the number passes 1024.
    QTest::newRow("terabytes are the last unit") << qint64(1024) * 1024 * 1024 * 1024 * 2048 << "2048.00 TB"
                                                 << "2147483648.00 MB";
}

void TestTextHelpers::sizes() {
    QFETCH(qint64, bytes);
    QFETCH(QString, human);
    QFETCH(QString, megabytes);
    QCOMPARE(human_size(bytes), human);
    QCOMPARE(megabytes_text(bytes), megabytes);
}

void TestTextHelpers::suffixes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("lower");
    QTest::newRow("plain") << "report.PDF"
                           << ".PDF"
                           << ".pdf";
    QTest::newRow("last dot counts") << "archive.tar.gz"
                                     << ".gz"
                                     << ".gz";
    // A dot at the very start marks a hidden file and begins no suffix.
    QTest::newRow("leading dot only") << ".bashrc"
                                      << ""
                                      << "";
    QTest::newRow("trailing dot") << "notes."
                                  << ""
                                  << "";
    QTest::newRow("no dot") << "README"
                            << ""
                            << "";
    // The dot in some.dir belongs to a folder, so a search for the last dot in the whole path
    // would wrongly give ".dir/README".
    QTest::newRow("path: last component only") << "/data/some.dir/README"
                                               << ""
                                               << "";
    // The last dot is at index 1 and not at the start, so it does begin a suffix, unlike the one
    // in .bashrc.
    QTest::newRow("two leading dots") << "..a"
                                      << ".a"
                                      << ".a";
    QTest::newRow("unicode lower-casing")
        << QString::fromUtf8("foto.JPĞ") << QString::fromUtf8(".JPĞ") << QString::fromUtf8(".jpğ");
}

void TestTextHelpers::suffixes() {
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QFETCH(QString, lower);
    QCOMPARE(file_suffix(name), suffix);
    QCOMPARE(lower_suffix(name), lower);
}

void TestTextHelpers::json_depths_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("refused");
    // Balanced arrays without content: nested(2) gives [[]].
    const auto nested = [](int levels) { return QByteArray(levels, '[') + QByteArray(levels, ']'); };
    QTest::newRow("64 levels") << nested(64) << false;
    QTest::newRow("65 levels") << nested(65) << true;
    // 33 objects around 32 arrays make 65 levels. Neither kind passes 64 alone, so the row fails
    // if the two are counted apart.
    QTest::newRow("objects and arrays mixed, 65 levels")
        << QByteArray(R"({"a": )").repeated(33) + nested(32) + QByteArray("}").repeated(33) << true;
    QTest::newRow("brackets inside a string do not count")
        << QByteArray(R"({"watch_folder": ")") + QByteArray(200, '[') + QByteArray(R"("["})") << false;
    QTest::newRow("not json: left to the parser") << QByteArray("{\"a\": [[[") << false;
    // Nothing here is ever closed, so the refusal must come while the brackets are still opening.
    QTest::newRow("too deep before the text breaks off") << QByteArray(100000, '[') << true;
}

void TestTextHelpers::json_depths() {
    QFETCH(QByteArray, text);
    QFETCH(bool, refused);
    bool thrown = false;
    try {
        check_json_depth(text);
    } catch (const std::runtime_error& error) {
        thrown = true;
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("the document is nested deeper than 64 levels"));
    }
    // Compared outside the handler, so a missing exception fails the row just as an unexpected one
    // does.
    QCOMPARE(thrown, refused);
}

QTEST_GUILESS_MAIN(TestTextHelpers)
#include "tst_text_helpers.moc"
