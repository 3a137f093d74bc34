// SPDX-License-Identifier: LicenseRef-Proprietary
// A burst of file results told in one notification: what it says for one file, for many, for
// failures among them, and that it goes out by itself once the gathering time is over.

#include "app/ui/tray/file_notices.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ordivane::ui;
using namespace std::chrono_literals;

// Feeds file results to FileNotices through add() and reads back, with a QSignalSpy on its notice
// signal, the title, text and warning flag sent. The data function supplies rows of success and
// failure counts, and the test of the same base name runs once per row, ending each burst with
// flush(). The other tests let the gathering time run out by itself, or drop the burst with
// clear(). Each test run builds its own FileNotices, so no burst carries over.
class TestFileNotices final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void one_notification_per_burst_data();
    void one_notification_per_burst();
    void sent_once_the_gathering_time_is_over();
    void nothing_gathered_sends_nothing();
};

void TestFileNotices::one_notification_per_burst_data() {
    QTest::addColumn<int>("organized");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warning");
    QTest::newRow("one file") << 1 << 0 << "File Organized"
                              << "file0.pdf -> Documents" << false;
    QTest::newRow("one failure") << 0 << 1 << "Error"
                                 << "Failed to organize: bad0.bin" << true;
    QTest::newRow("300 files") << 300 << 0 << "Files Organized"
                               << "Organized 300 files" << false;
    // A mixed burst counts the two kinds apart, 298 and 2 rather than 300 in total, and one
    // failure is enough to set the warning flag.
    QTest::newRow("failures among them") << 298 << 2 << "Files Organized"
                                         << "Organized 298 files; 2 could not be organized" << true;
    // The title stays plural once kinds are mixed, though the text says "1 file"; a single success
    // names its file only when nothing failed.
    QTest::newRow("one of each") << 1 << 1 << "Files Organized"
                                 << "Organized 1 file; 1 could not be organized" << true;
    QTest::newRow("only failures") << 0 << 3 << "Error"
                                   << "Failed to organize 3 files" << true;
}

void TestFileNotices::one_notification_per_burst() {
    QFETCH(int, organized);
    QFETCH(int, failed);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, warning);
    FileNotices notices(2s);
    QSignalSpy spy(&notices, &FileNotices::notice);
    for (int i = 0; i < organized; ++i) {
        notices.add(QStringLiteral("file%1.pdf").arg(i), true, QStringLiteral("Documents"));
    }
    for (int i = 0; i < failed; ++i) {
        notices.add(QStringLiteral("bad%1.bin").arg(i), false, QString());
    }
    // No event loop has run since the first add(), so this catches a notice emitted directly from
    // add().
    QVERIFY(spy.isEmpty()); // gathered, not sent one by one
    notices.flush();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), title);
    QCOMPARE(spy.at(0).at(1).toString(), text);
    QCOMPARE(spy.at(0).at(2).toBool(), warning);
    notices.flush(); // what was sent is not sent again
    QCOMPARE(spy.size(), 1);
}

void TestFileNotices::sent_once_the_gathering_time_is_over() {
    FileNotices notices(200ms);
    QSignalSpy spy(&notices, &FileNotices::notice);
    for (int i = 0; i < 5; ++i) {
        notices.add(QStringLiteral("file%1.txt").arg(i), true, QStringLiteral("Documents"));
    }
    // Runs the event loop and returns at the first notice; 30 seconds is only the limit for a slow
    // machine.
    QVERIFY(spy.wait(30000));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Organized 5 files"));
    // The next file starts a burst of its own.
    notices.add(QStringLiteral("late.txt"), true, QStringLiteral("Documents"));
    QVERIFY(spy.wait(30000));
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(1).at(1).toString(), QStringLiteral("late.txt -> Documents"));
}

void TestFileNotices::nothing_gathered_sends_nothing() {
    FileNotices notices(2s);
    QSignalSpy spy(&notices, &FileNotices::notice);
    notices.add(QStringLiteral("a.txt"), true, QStringLiteral("Documents"));
    // Without this, flush() would send "a.txt -> Documents".
    notices.clear();
    notices.flush();
    QVERIFY(spy.isEmpty());
}

// Creates the application object that the event loop in spy.wait() needs.
QTEST_MAIN(TestFileNotices)
#include "tst_file_notices.moc"
