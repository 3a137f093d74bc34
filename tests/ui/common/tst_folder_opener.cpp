// SPDX-License-Identifier: LicenseRef-Proprietary
// Opening a folder in the file manager: the folder reaches a real opener program as one
// argument, and a missing or broken opener is reported by name with what to install.

#include "app/ui/common/folder_opener.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_sandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QtTest>

using namespace ordivane;
using ordivane::ui::FolderOpener;

namespace {

// Runs FolderOpener against small shell scripts that take the place of the system's opener, and
// checks what reaches the script, the dialogs and the log. The tests that need a program write it
// into their sandbox and narrow PATH to sandbox folders just for the open() call. A missing
// folder, or a program that is not found or cannot start, makes open() answer false at once. What
// a started program does shows only later, so those tests wait up to TRY_MS milliseconds for it.
constexpr int TRY_MS = 10000;

// Swaps the PATH of the whole process for the lifetime of the object. The destructor puts the old
// value back on every way out of the scope, also on the early return a failed QVERIFY makes. A
// copy would restore PATH a second time, so copying is disabled.
class PathOverride {
public:
    // The initialiser runs before the body, so previous_ holds the old PATH and not the new one.
    explicit PathOverride(const QString& path) : previous_(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~PathOverride() { qputenv("PATH", previous_); }
    PathOverride(const PathOverride&) = delete;
    PathOverride& operator=(const PathOverride&) = delete;

private:
    QByteArray previous_;
};

// An executable script named like the system's opener in its own folder; answers the folder.
QString write_opener(const test::TestSandbox& sandbox, const QByteArray& text) {
    const QString path = sandbox.write_file(QStringLiteral("bin/") + FolderOpener::opener_program(), text);
    // Adds the owner's execute bit to the permissions the file already has. Without it the script
    // would be passed over, which is the case opener_not_installed sets up.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return QFileInfo(path).absolutePath();
}

} // namespace

#if defined(Q_OS_WIN)
// QSKIP returns from the function it stands in, so this has to be a macro: inside a helper
// function it would leave the helper and let the test run on.
#define SKIP_WITHOUT_OPENER_PROGRAM()                                                                                  \
    QSKIP("Windows opens a folder through the shell's default action, not through a program on PATH")
#else
#define SKIP_WITHOUT_OPENER_PROGRAM() static_cast<void>(0)
#endif

class TestFolderOpener final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missing_folder();
    void folder_is_one_argument_data();
    void folder_is_one_argument();
    void opener_not_installed();
    void opener_cannot_start();
    void opener_failing_later_is_reported();
};

void TestFolderOpener::missing_folder() {
    test::TestSandbox sandbox;
    test::ScriptedDialogs dialogs;
    test::LogCapture log;
    const QString missing = sandbox.path(QStringLiteral("gone"));
    QVERIFY(!FolderOpener(dialogs, nullptr).open(missing));
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.last().icon, QMessageBox::Warning);
    QCOMPARE(dialogs.last().title, QStringLiteral("Folder Not Found"));
    QCOMPARE(dialogs.last().text, QStringLiteral("The folder does not exist:\n") + missing);
    // The user is told, but the log gets no ERROR entry, unlike the opener failures below.
    QVERIFY(log.messages_at(QStringLiteral("ERROR")).isEmpty());
}

void TestFolderOpener::folder_is_one_argument_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("Organized");
    // A shell would split this name and run parts of it. It must still arrive as one argument with
    // every character in place.
    QTest::newRow("shell syntax") << QStringLiteral("My Files; $(echo x) `id` | *");
    QTest::newRow("quotes") << QStringLiteral("it's \"here\"");
    QTest::newRow("leading dash") << QStringLiteral("-rf");
    QTest::newRow("non-ASCII") << QStringLiteral("Über Ordner ☕");
}

void TestFolderOpener::folder_is_one_argument() {
    QFETCH(QString, name);
    SKIP_WITHOUT_OPENER_PROGRAM();
    test::TestSandbox sandbox;
    test::ScriptedDialogs dialogs;
    test::LogCapture log;
    const QString record = sandbox.path(QStringLiteral("arguments.txt"));
    // Records how many arguments it got and each one on a line of its own, written aside and
    // renamed so the test never reads half a record.
    const QString bin = write_opener(sandbox, QStringLiteral("#!/bin/sh\n"
                                                             "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; }"
                                                             " > '%1.part'\n/bin/mv '%1.part' '%1'\n")
                                                  .arg(record)
                                                  .toUtf8());
    const QString folder = sandbox.make_dir(QStringLiteral("out/") + name);
    {
        // PATH holds nothing but the script's folder while open() runs, which is why the script
        // calls /bin/mv by its full path.
        const PathOverride path(bin);
        QVERIFY(FolderOpener(dialogs, nullptr).open(folder));
    }
    // open() does not wait for the script to finish, so the record may not exist yet. Once it
    // does, it is complete.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), TRY_MS);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // For the plain row the record is a line with 1 and then a line with the full path ending in
    // out/Organized.
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("1\n") + folder + QLatin1Char('\n'));
    QVERIFY(dialogs.requests().isEmpty());
    QVERIFY(log.messages_at(QStringLiteral("ERROR")).isEmpty());
}

void TestFolderOpener::opener_not_installed() {
    SKIP_WITHOUT_OPENER_PROGRAM();
    test::TestSandbox sandbox;
    test::ScriptedDialogs dialogs;
    test::LogCapture log;
    // A PATH with other programs but no opener, and a same-named file that cannot be run.
    const QString bin = sandbox.make_dir(QStringLiteral("bin"));
    QVERIFY(QFile::link(QStringLiteral("/bin/sh"), bin + QStringLiteral("/sh")));
    // Written without write_opener, so the name matches but the execute bit is not set.
    sandbox.write_file(QStringLiteral("other/") + FolderOpener::opener_program(), "#!/bin/sh\n");
    {
        const PathOverride path(bin + QLatin1Char(':') + sandbox.path(QStringLiteral("other")));
        // The folder itself exists, so the failure can come only from the opener.
        QVERIFY(!FolderOpener(dialogs, nullptr).open(sandbox.work_dir()));
    }
    const QString error =
        QStringLiteral("the program \"xdg-open\" was not found; install the package xdg-utils, which provides it");
    QCOMPARE(log.messages_at(QStringLiteral("ERROR")), QStringList{QStringLiteral("Failed to open folder: ") + error});
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.last().icon, QMessageBox::Warning);
    QCOMPARE(dialogs.last().title, QStringLiteral("Error"));
    QCOMPARE(dialogs.last().text, QStringLiteral("Failed to open folder:\n") + error);
}

void TestFolderOpener::opener_cannot_start() {
    SKIP_WITHOUT_OPENER_PROGRAM();
    test::TestSandbox sandbox;
    test::ScriptedDialogs dialogs;
    test::LogCapture log;
    // The script has its execute bit, so the search finds it, but it cannot start because the
    // interpreter on its first line does not exist.
    const QString bin = write_opener(sandbox, "#!/no/such/interpreter\n");
    {
        const PathOverride path(bin);
        QVERIFY(!FolderOpener(dialogs, nullptr).open(sandbox.work_dir()));
    }
    const QStringList errors = log.messages_at(QStringLiteral("ERROR"));
    QCOMPARE(errors.size(), 1);
    const QString prefix = QStringLiteral("Failed to open folder: could not start \"xdg-open\": ");
    // The wording of the reason is left open; the test asks only that something follows the
    // prefix.
    QVERIFY2(errors.first().startsWith(prefix) && errors.first().size() > prefix.size(), qPrintable(errors.first()));
    QCOMPARE(dialogs.messages().size(), 1);
    // Cuts the log's prefix off and expects the rest in the dialog word for word.
    QCOMPARE(dialogs.last().text, QStringLiteral("Failed to open folder:\n") +
                                      errors.first().mid(QStringLiteral("Failed to open folder: ").size()));
}

void TestFolderOpener::opener_failing_later_is_reported() {
    SKIP_WITHOUT_OPENER_PROGRAM();
    test::TestSandbox sandbox;
    test::ScriptedDialogs dialogs;
    test::LogCapture log;
    QWidget window;
    // Starts, then finds nothing to open the folder with and says so through its status.
    const QString bin = write_opener(sandbox, "#!/bin/sh\necho 'no method available for opening' >&2\nexit 3\n");
    {
        const PathOverride path(bin);
        // The FolderOpener is a temporary and is gone after this statement, so the report has to
        // arrive without it. The dialogs and the window outlive the wait.
        QVERIFY(FolderOpener(dialogs, &window).open(sandbox.work_dir()));
    }
    // Starting counted as success. The exit status is known only later, and the message must join
    // it with the line the script wrote to its error output.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.messages().size(), 1, TRY_MS);
    const QString error = QStringLiteral("\"xdg-open\" could not open the folder (exit status 3): "
                                         "no method available for opening");
    QCOMPARE(dialogs.last().title, QStringLiteral("Error"));
    QCOMPARE(dialogs.last().text, QStringLiteral("Failed to open folder:\n") + error);
    QCOMPARE(log.messages_at(QStringLiteral("ERROR")), QStringList{QStringLiteral("Failed to open folder: ") + error});
}

QTEST_MAIN(TestFolderOpener)
#include "tst_folder_opener.moc"
