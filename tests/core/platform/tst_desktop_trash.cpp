// SPDX-License-Identifier: LicenseRef-Proprietary
// The desktop trash against a real trash folder (XDG_DATA_HOME/Trash inside the sandbox): a file
// goes in with its description, comes back under its old name with the description gone, and is
// never put back over another file or from a trash that no longer holds it. On Windows the
// Recycle Bin holds it ($R... with its $I... record beside it).
#include "app/core/platform/desktop_trash.h"
#include "tests/support/read_all.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace ordivane;

namespace {

using ordivane::test::read_all;

enum class Before { nothing, original_taken, trash_emptied };

} // namespace

Q_DECLARE_METATYPE(Before)

class TestDesktopTrash final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void round_trip_data();
    void round_trip();
    void missing_file_is_not_trashed();
};

void TestDesktopTrash::round_trip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Before>("before");
    QTest::addColumn<int>("error"); // std::errc value, 0 for none
    QTest::newRow("plain") << QStringLiteral("report.pdf") << Before::nothing << 0;
    QTest::newRow("beyond ascii, blanks") << QString::fromUtf8("Été 2024 📷.jpg") << Before::nothing << 0;
    QTest::newRow("original taken meanwhile")
        << QStringLiteral("notes.txt") << Before::original_taken << static_cast<int>(std::errc::file_exists);
    QTest::newRow("trash emptied") << QStringLiteral("old.log") << Before::trash_emptied
                                   << static_cast<int>(std::errc::no_such_file_or_directory);
}

void TestDesktopTrash::round_trip() {
    QFETCH(QString, name);
    QFETCH(Before, before);
    QFETCH(int, error);
    test::TestSandbox sandbox;
    const QString original = sandbox.write_file(QStringLiteral("watch/") + name, "the only copy");

    const platform::TrashResult trashed = platform::move_to_trash(original);
    if (trashed.error && test::running_under_wine()) {
        QSKIP("Wine's shell moves nothing to a Recycle Bin (its IFileOperation is not implemented)");
    }
    QVERIFY2(!trashed.error, trashed.error.message().c_str());
    QVERIFY(!QFile::exists(original));
    QCOMPARE(read_all(trashed.trashed_path), QByteArray("the only copy"));
    const QString entry = platform::trash_entry_path(trashed.trashed_path);
#if defined(Q_OS_WIN)
    QVERIFY2(QFileInfo(trashed.trashed_path).fileName().startsWith(QLatin1String("$R")),
             qPrintable(trashed.trashed_path));
    QVERIFY2(QFileInfo(entry).fileName().startsWith(QLatin1String("$I")) && QFileInfo::exists(entry),
             qPrintable(entry));
#else
    const QString trash = QDir(sandbox.data_home()).filePath(QStringLiteral("Trash"));
    QVERIFY2(trashed.trashed_path.startsWith(trash + QStringLiteral("/files/")), qPrintable(trashed.trashed_path));
    QVERIFY2(read_all(entry).contains("[Trash Info]"), qPrintable(entry));
#endif

    if (before == Before::original_taken) {
        sandbox.write_file(QStringLiteral("watch/") + name, "a newer file");
    } else if (before == Before::trash_emptied) {
        QVERIFY(QFile::remove(trashed.trashed_path));
    }
    const std::error_code restored = platform::restore_from_trash(trashed.trashed_path, original);
    QCOMPARE(restored.value(), error);
    if (error == 0) {
        QCOMPARE(read_all(original), QByteArray("the only copy"));
        QVERIFY(!QFile::exists(trashed.trashed_path));
        QVERIFY(!QFile::exists(entry));
    } else if (before == Before::original_taken) {
        // Nothing was overwritten and the trash still holds and lists the file.
        QCOMPARE(read_all(original), QByteArray("a newer file"));
        QCOMPARE(read_all(trashed.trashed_path), QByteArray("the only copy"));
        QVERIFY(QFile::exists(entry));
    } else {
        QVERIFY(!QFile::exists(original));
    }
}

void TestDesktopTrash::missing_file_is_not_trashed() {
    test::TestSandbox sandbox;
    const platform::TrashResult result = platform::move_to_trash(sandbox.path(QStringLiteral("gone.txt")));
    QCOMPARE(result.error, std::make_error_code(std::errc::no_such_file_or_directory));
    QVERIFY(result.trashed_path.isEmpty());
}

QTEST_GUILESS_MAIN(TestDesktopTrash)
#include "tst_desktop_trash.moc"
