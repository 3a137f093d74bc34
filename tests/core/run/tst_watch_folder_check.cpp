// SPDX-License-Identifier: LicenseRef-Proprietary
// What Start learns about a watch folder, against real folders, files and links: usable,
// missing, a file in its place or in the way, and the home, root and system folders.

#include "app/core/run/watch_folder_check.h"
#include "tests/support/symlink.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace ordivane;
using State = WatchFolderCheck::State;
using Kind = WatchFolderCheck::Kind;

// Runs check_watch_folder over a table of paths and compares the state, the kind and the blocking
// file it gives. A row writes its path with short signs, which judged turns into real paths once
// it has built a sandbox for that row. The root and system rows name real folders of the machine,
// which the test reads and does not change. The two enums are declared to Qt's meta-type system so
// that they can be table columns.
Q_DECLARE_METATYPE(WatchFolderCheck::State)
Q_DECLARE_METATYPE(WatchFolderCheck::Kind)

class TestWatchFolderCheck final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void judged_data();
    void judged();
};

// The rows are made before judged creates its sandbox, so they cannot hold real paths and use
// signs in their place.
void TestWatchFolderCheck::judged_data() {
    QTest::addColumn<QString>("path"); // "~" is the sandbox's home, "@" the sandbox, "%" the temporary folder
    QTest::addColumn<State>("state");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("blocker"); // relative to the sandbox

    QTest::newRow("a folder") << QStringLiteral("@/inbox") << State::usable << Kind::ordinary << QString();
    // Neither "new" nor "inbox" exists, so a folder missing by more than one level is still
    // missing and not blocked.
    QTest::newRow("nothing there yet") << QStringLiteral("@/new/inbox") << State::missing << Kind::ordinary
                                       << QString();
    QTest::newRow("a file") << QStringLiteral("@/notes.txt") << State::not_a_folder << Kind::ordinary << QString();
    // The blocker is the file that stands in the way, notes.txt, and not the folder asked for two
    // levels below it.
    QTest::newRow("below a file") << QStringLiteral("@/notes.txt/inbox/deeper") << State::blocked << Kind::ordinary
                                  << QStringLiteral("notes.txt");
    QTest::newRow("the home folder") << QStringLiteral("~") << State::usable << Kind::home << QString();
    QTest::newRow("the home folder with a trailing separator")
        << QStringLiteral("~/") << State::usable << Kind::home << QString();
    // The link is followed before the kind is judged, so another name for the home folder does not
    // hide what it is.
    QTest::newRow("a link to the home folder")
        << QStringLiteral("@/home-link") << State::usable << Kind::home << QString();
    QTest::newRow("a folder in the home folder")
        << QStringLiteral("~/Downloads") << State::usable << Kind::ordinary << QString();
    QTest::newRow("the root folder") << QStringLiteral("/") << State::usable << Kind::root << QString();
    QTest::newRow("a system folder") << QStringLiteral("/usr") << State::usable << Kind::system << QString();
    QTest::newRow("below a system folder")
        << QStringLiteral("/usr/share") << State::usable << Kind::system << QString();
    // State and kind are judged apart from each other: a folder that does not exist can still lie
    // in a system place.
    QTest::newRow("missing below a system folder")
        << QStringLiteral("/etc/no-such-folder-here") << State::missing << Kind::system << QString();
    QTest::newRow("the folder of the homes") << QStringLiteral("/home") << State::usable << Kind::system << QString();
    QTest::newRow("a drive mounted below /media")
        << QStringLiteral("/media/no-such-drive/inbox") << State::missing << Kind::ordinary << QString();
    QTest::newRow("the temporary folder's own folders")
        << QStringLiteral("%/ordivane-check") << State::missing << Kind::ordinary << QString();
}

void TestWatchFolderCheck::judged() {
    QFETCH(QString, path);
    QFETCH(State, state);
    QFETCH(Kind, kind);
    QFETCH(QString, blocker);

    test::TestSandbox sandbox;
    const QString home = sandbox.make_dir(QStringLiteral("home"));
    sandbox.make_dir(QStringLiteral("home/Downloads"));
    sandbox.make_dir(QStringLiteral("inbox"));
    sandbox.write_file(QStringLiteral("notes.txt"), "a file where a folder would have to be");
    MAKE_SYMLINK_OR_SKIP(home, sandbox.path(QStringLiteral("home-link")));
    // The sandbox lies in the temporary folder, which is never a system folder (TMPDIR may be
    // /var/tmp).
    const QString temporary = QDir::tempPath();
    // "@/home-link" becomes the sandbox's root followed by "/home-link". An absolute path such as
    // "/usr/share" holds none of the signs and passes unchanged.
    path.replace(QLatin1Char('~'), home).replace(QLatin1Char('@'), sandbox.root()).replace(QLatin1Char('%'), temporary);

    const WatchFolderCheck check = check_watch_folder(path, home, temporary);
    QCOMPARE(check.state, state);
    QCOMPARE(check.kind, kind);
    // The blocker comes back as a full path in the platform's own separators, so the row's
    // relative name is brought into that form. A row without a blocker expects an empty text.
    QCOMPARE(check.blocker, blocker.isEmpty() ? QString() : QDir::toNativeSeparators(sandbox.path(blocker)));
}

QTEST_MAIN(TestWatchFolderCheck)
#include "tst_watch_folder_check.moc"
