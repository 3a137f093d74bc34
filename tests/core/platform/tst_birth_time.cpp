// SPDX-License-Identifier: LicenseRef-Proprietary
// A file's birth time, in this build's form of the seam and in the generic form: absent for a
// missing file, and where the file system keeps one, the moment the file was made (a later
// write or a changed modification time leaves it).
#include "app/core/platform/birth_time.h"
#include "tests/support/test_sandbox.h"

#include <QDateTime>
#include <QFile>
#include <QtTest>

#include <chrono>
#include <functional>

using namespace ordivane;

namespace {

using BirthTime = std::function<std::optional<std::int64_t>(const QString&)>;

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

Q_DECLARE_METATYPE(BirthTime)

class TestBirthTime final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void birth_time_data();
    void birth_time();
};

void TestBirthTime::birth_time_data() {
    QTest::addColumn<BirthTime>("birth_time");
    QTest::addColumn<std::int64_t>("resolution_ns");
    QTest::newRow("this build") << BirthTime(platform::birth_time_ns) << std::int64_t(1);
    QTest::newRow("generic") << BirthTime(platform::generic::birth_time_ns) << std::int64_t(1000000);
}

void TestBirthTime::birth_time() {
    QFETCH(BirthTime, birth_time);
    QFETCH(std::int64_t, resolution_ns);
    test::TestSandbox sandbox;
    QCOMPARE(birth_time(sandbox.path(QStringLiteral("missing.txt"))), std::nullopt);

    // File systems stamp with a coarse clock tick, so allow one tick either side.
    constexpr std::int64_t tick = 20'000'000;
    const std::int64_t before = now_ns();
    const QString path = sandbox.write_file(QString::fromUtf8("Été 📄.txt"), "first");
    const std::int64_t after = now_ns();
    const std::optional<std::int64_t> born = birth_time(path);
    if (!born) {
        QVERIFY(!platform::birth_time_ns(path) || !platform::generic::birth_time_ns(path));
        QSKIP("This file system keeps no birth time");
    }
    QVERIFY2(*born >= before - tick - resolution_ns && *born <= after + tick,
             qPrintable(QStringLiteral("%1 not within %2..%3").arg(*born).arg(before).arg(after)));

    if (test::running_under_wine()) {
        // Wine has no birth time from a Linux file system: it gives the older of the change and
        // modification times, which the next step moves.
        QSKIP("Wine makes a file's creation time up from its modification time");
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write("more"), qint64(4));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addYears(-5), QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(birth_time(path), born);
}

QTEST_GUILESS_MAIN(TestBirthTime)
#include "tst_birth_time.moc"
