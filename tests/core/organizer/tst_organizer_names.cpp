// SPDX-License-Identifier: LicenseRef-Proprietary
// What the organizer leaves alone, and why it says so: names that are not valid UTF-8 (and
// their valid look-alikes), symbolic links, files still being written while they cross devices.
#include "app/core/database/database.h"
#include "app/core/organizer/organizer.h"
#include "app/core/platform/native_path.h"
#include "tests/support/other_volume.h"
#include "tests/support/symlink.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

using namespace ordivane;

namespace {

namespace fs = std::filesystem;

// The facts a caller acts on: success, message, category, size.
QString expected(bool success, const QString& message, const QString& category, qint64 size) {
    return QStringLiteral("(%1, \"%2\", \"%3\", %4)")
        .arg(success ? QStringLiteral("true") : QStringLiteral("false"), message, category)
        .arg(size);
}

QString describe(const FileOutcome& result) {
    return expected(result.success, result.message, result.category, result.size);
}

// A file that cannot be opened yields the text "<missing>", so a comparison with the expected
// content fails readably.
QByteArray read_all(const std::string& native) {
    // QFile cannot name a name that is not valid UTF-8; the C library takes the bytes as they are.
    FILE* handle = std::fopen(native.c_str(), "rb");
    if (handle == nullptr) {
        return "<missing>";
    }
    QByteArray content;
    char buffer[4096];
    // Appending with the count that fread returned keeps NUL bytes and a short last block intact;
    // a count of 0 ends the loop.
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, handle)) > 0;) {
        content.append(buffer, static_cast<qsizetype>(got));
    }
    std::fclose(handle);
    return content;
}

// Must return void, because QVERIFY2 returns from the function it stands in. By default a failure
// here marks the test as failed but leaves only this helper, and the calling test goes on.
void write_native(const std::string& native, const QByteArray& content) {
    FILE* handle = std::fopen(native.c_str(), "wb");
    QVERIFY2(handle != nullptr, native.c_str());
    std::fwrite(content.constData(), 1, static_cast<size_t>(content.size()), handle);
    std::fclose(handle);
}

// Removes a file by its bytes at the end of a test; QTemporaryDir cannot name it.
struct RawRemoval {
    std::string path;
    ~RawRemoval() {
        // The overload taking an error_code reports file system errors without throwing, which
        // matters in a destructor. A file that was never created is no problem either.
        std::error_code ignored;
        fs::remove(path, ignored);
    }
};

// The names in a folder as the file system's bytes, so invalid ones show as what they are.
std::set<std::string> raw_names(const QString& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(platform::native_path(folder))) {
        // The bytes themselves on POSIX; UTF-8 on Windows, where names are UTF-16.
        const std::u8string name = entry.path().filename().u8string();
        names.insert(std::string(name.begin(), name.end()));
    }
    return names;
}

// The surroundings of one test: a watch folder, a configuration and a database inside a sandbox.
// Without an argument the organized folder lies inside the watch folder; the cross-device test
// passes a folder on another volume instead. Organizers borrow the database as a raw pointer, so
// declare them after the World and they are destroyed first.
struct World {
    explicit World(QString organized = QString()) {
        watch = sandbox.make_dir(QStringLiteral("watch"));
        AppConfigFields fields;
        fields.watch_folder = watch;
        fields.organized_folder = organized.isEmpty() ? watch + QStringLiteral("/Organized") : organized;
        fields.duplicate_folder = watch + QStringLiteral("/Duplicates");
        config.emplace(fields);
        database = std::make_unique<Database>(sandbox.path(QStringLiteral("store/test.db")));
    }
    // Joins the name as plain bytes, without decoding it, so it can hold bytes that are not valid
    // UTF-8.
    std::string native(const std::string& name) const { return QFile::encodeName(watch).toStdString() + '/' + name; }
    // With an empty history a default row comes back instead of front() being called on an empty
    // list; its missing error message then fails the caller's comparison.
    OperationRow last_operation() const {
        const QList<OperationRow> rows = database->get_operation_history(1);
        return rows.isEmpty() ? OperationRow{} : rows.front();
    }

    // Declared first and so destroyed last: the database is closed before the sandbox that holds
    // its file goes away.
    test::TestSandbox sandbox;
    QString watch;
    std::optional<AppConfig> config;
    std::unique_ptr<Database> database;
};

// Both texts are compared exactly, with the returned message and with the error message in the
// history, so a change of wording in the organizer must be repeated here.
const QString NOT_UTF8 = QStringLiteral("File name is not valid UTF-8; left in place");
const QString LINK_LEFT = QStringLiteral("Symbolic link left in place");

} // namespace

class TestOrganizerNames final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void names_that_do_not_round_trip_are_left_data();
    void names_that_do_not_round_trip_are_left();
    void symbolic_links_stay_data();
    void symbolic_links_stay();
    void file_written_during_cross_device_move_stays_for_a_later_run();
};

void TestOrganizerNames::names_that_do_not_round_trip_are_left_data() {
    QTest::addColumn<bool>("invalid_present");
    QTest::addColumn<bool>("valid_twin_present");
    QTest::newRow("invalid name alone") << true << false;
    QTest::newRow("invalid name beside its valid twin") << true << true;
    // The control case: a replacement character in a valid name is no reason to refuse the file.
    QTest::newRow("valid name with U+FFFD, no invalid twin") << false << true;
}

// "twin\xff.txt" decodes to the same text as the valid "twin\uFFFD.txt": that text must never
// move the valid file in the other's place, nor pretend the invalid one is missing.
void TestOrganizerNames::names_that_do_not_round_trip_are_left() {
    QFETCH(bool, invalid_present);
    QFETCH(bool, valid_twin_present);
#if defined(Q_OS_WIN)
    QSKIP("Windows names are UTF-16 text: no name there is a byte string that fails to decode");
#endif
    World world;
    const std::string invalid = "twin\xff.txt";
    const std::string valid = "twin\xef\xbf\xbd.txt"; // U+FFFD in UTF-8
    const RawRemoval removal{world.native(invalid)};
    if (invalid_present) {
        write_native(world.native(invalid), "invalid");
    }
    if (valid_twin_present) {
        write_native(world.native(valid), "valid");
    }
    const QString decoded = world.watch + QStringLiteral("/twin") + QChar(QChar::ReplacementCharacter) + ".txt";
    VovaDiverizuz organizer(*world.config, world.database.get());

    const FileOutcome result = organizer.organize_file(decoded);
    QVERIFY(result.reason == (invalid_present ? DecisionReason::invalid_name : DecisionReason::classifier));

    std::set<std::string> expected_names;
    if (invalid_present) {
        QCOMPARE(describe(result), expected(false, NOT_UTF8, QString(), 0));
        QCOMPARE(read_all(world.native(invalid)), QByteArray("invalid"));
        expected_names.insert(invalid);
        if (valid_twin_present) {
            QCOMPARE(read_all(world.native(valid)), QByteArray("valid"));
            expected_names.insert(valid);
        }
        // Left alone on purpose: nothing happened to it, so nothing is recorded (a row on every
        // run would fill the history with failures that are none).
        QCOMPARE(world.database->get_operation_history(10).size(), 0);
    } else {
        QCOMPARE(describe(result), expected(true, "Moved to Documents", "Documents", 5));
        QCOMPARE(read_all(QFile::encodeName(world.watch).toStdString() + "/Organized/Documents/" + valid),
                 QByteArray("valid"));
        expected_names.insert("Organized");
    }
    QCOMPARE(raw_names(world.watch), expected_names);
}

void TestOrganizerNames::symbolic_links_stay_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("relative link to a file beside it") << "relative";
    QTest::newRow("absolute link to a file elsewhere") << "absolute";
    QTest::newRow("dangling link") << "dangling";
}

// A link is left where it is, pointing where it pointed, and the file it names is untouched.
void TestOrganizerNames::symbolic_links_stay() {
    QFETCH(QString, kind);
    World world;
    const QString beside = world.sandbox.write_file(QStringLiteral("watch/real.pdf"), "real");
    const QString elsewhere = world.sandbox.write_file(QStringLiteral("elsewhere/real.pdf"), "elsewhere");
    const QString link = world.watch + QStringLiteral("/link.pdf");
    const QString pointing_to = kind == QLatin1String("relative")   ? QStringLiteral("real.pdf")
                                : kind == QLatin1String("absolute") ? elsewhere
                                                                    : QStringLiteral("gone.pdf");
    MAKE_SYMLINK_OR_SKIP(pointing_to, link);
    VovaDiverizuz organizer(*world.config, world.database.get());

    const FileOutcome result = organizer.organize_file(link);

    QCOMPARE(describe(result), expected(false, LINK_LEFT, QString(), 0));
    QVERIFY(result.reason == DecisionReason::symlink);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(platform::from_native_path(fs::read_symlink(platform::native_path(link))), pointing_to);
    QVERIFY(!QFileInfo::exists(world.watch + QStringLiteral("/Organized")));
    QVERIFY(!QFileInfo::exists(world.watch + QStringLiteral("/Duplicates")));
    QCOMPARE(read_all(QFile::encodeName(beside).toStdString()), QByteArray("real"));
    QCOMPARE(read_all(QFile::encodeName(elsewhere).toStdString()), QByteArray("elsewhere"));
    QCOMPARE(world.database->get_operation_history(10).size(), 0);
    QCOMPARE(organizer.get_stats().errors, 0);
}

// A download still being written when its turn comes is not moved to another device: the
// attempt is recorded as failed with the reason, the file keeps growing where it is, and the
// next attempt after the writer is done moves all of it.
void TestOrganizerNames::file_written_during_cross_device_move_stays_for_a_later_run() {
#ifdef ORDIVANE_GENERIC_PLATFORM
    QSKIP("the generic form cannot see a writer that keeps the file open (no lease exists there)");
#endif
#if defined(Q_OS_WIN)
    QSKIP("the writer is a POSIX shell script");
#endif
    test::TestSandbox outside;
    test::OtherVolume volume(outside.root());
    if (!volume.valid()) {
        QSKIP(qPrintable(volume.reason()));
    }
    World world(volume.folder());
    const QString path = world.sandbox.write_file(QStringLiteral("watch/video.bin"), QByteArray(1 << 20, 'v'));
    QProcess writer;
    writer.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("exec 3>>\"$1\"; i=0; while [ $i -lt 20 ]; do head -c 65536 /dev/zero >&3; "
                                 "sleep 0.1; i=$((i+1)); done"),
                  QStringLiteral("sh"), path});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > (1 << 20), 10000);
    VovaDiverizuz organizer(*world.config, world.database.get());

    const FileOutcome first = organizer.organize_file(path);

    QVERIFY2(!first.success && first.message.startsWith(QLatin1String("Error: ")) &&
                 first.message.contains(QLatin1String("changed while being moved")),
             qPrintable(describe(first)));
    const OperationRow row = world.last_operation();
    QVERIFY(!row.success);
    QVERIFY(row.error_message.value_or(QString()).contains(QLatin1String("changed while being moved")));
    QVERIFY(QDir(volume.folder() + QStringLiteral("/Documents"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty());
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(QFileInfo(path).size(), qint64(1 << 20) + 20 * 65536);

    const FileOutcome second = organizer.organize_file(path);

    QVERIFY2(second.success, qPrintable(describe(second)));
    QCOMPARE(QFileInfo(volume.folder() + QStringLiteral("/") + second.category + QStringLiteral("/video.bin")).size(),
             qint64(1 << 20) + 20 * 65536);
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_GUILESS_MAIN(TestOrganizerNames)
#include "tst_organizer_names.moc"
