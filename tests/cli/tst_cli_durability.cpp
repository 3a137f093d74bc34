// SPDX-License-Identifier: LicenseRef-Proprietary
// ordivane-cli against a second process: several runs on one folder, starts at the same instant,
// an undo cut short, an undo while another process watches, and a watch whose folder goes away.
// Real executables on real files; the store is read back through SQLite itself.
#include "tests/support/other_volume.h"
#include "tests/support/test_sandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <sqlite3.h>

#include <csignal>
#include <memory>
#include <vector>

using namespace ordivane;

namespace {

QProcess* start_cli(QObject* parent, const QStringList& arguments, const QString& workdir) {
    auto* process = new QProcess(parent);
    process->setWorkingDirectory(workdir);
    process->start(QStringLiteral(ORDIVANE_CLI_PATH), arguments);
    return process;
}

struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Outcome finish(QProcess* process) {
    if (!process->waitForFinished(180000)) {
        process->kill();
        process->waitForFinished();
    }
    return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1, process->readAllStandardOutput(),
            process->readAllStandardError()};
}

Outcome run_cli(QObject* parent, const QStringList& arguments, const QString& workdir) {
    return finish(start_cli(parent, arguments, workdir));
}

QByteArray bytes_of(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below the folders, by path.
QStringList files_below(const QStringList& folders) {
    QStringList found;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            found << it.next();
        }
    }
    found.sort();
    return found;
}

// Runs one statement and answers its rows, cells joined by '|'.
QStringList query(const QString& db_path, const char* sql) {
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(db_path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("<cannot open>")};
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        rows << QStringLiteral("<error %1>").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        QStringList cells;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            cells << (text != nullptr ? QString::fromUtf8(text) : QStringLiteral("<null>"));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

bool logged(const test::TestSandbox& sandbox, const QString& line) {
    const QDir logs(sandbox.log_dir());
    for (const QString& name : logs.entryList(QDir::Files)) {
        if (bytes_of(logs.filePath(name)).contains(line.toUtf8())) {
            return true;
        }
    }
    return false;
}

qint64 dead_pid() {
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 999999;
}

} // namespace

class TestCliDurability final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void concurrent_runs_take_each_file_once_data();
    void concurrent_runs_take_each_file_once();
    void starts_at_the_same_instant_data();
    void starts_at_the_same_instant();
    void commands_recover_an_undo_cut_short_data();
    void commands_recover_an_undo_cut_short();
    void watch_leaves_a_file_another_process_restored();
    void watch_ends_when_its_folder_goes_data();
    void watch_ends_when_its_folder_goes();
};

void TestCliDurability::concurrent_runs_take_each_file_once_data() {
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("across_devices");
    QTest::newRow("two runs, one device") << 2 << false;
    QTest::newRow("three runs, one device") << 3 << false;
    QTest::newRow("two runs, across devices") << 2 << true;
    QTest::newRow("three runs, across devices") << 3 << true;
}

// Several organize runs started together on one folder: every file is taken by exactly one of
// them, every content is on disk exactly once, the history has one move per file, and the runs
// that lost a file say so without failing.
void TestCliDurability::concurrent_runs_take_each_file_once() {
    QFETCH(int, runs);
    QFETCH(bool, across_devices);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    std::unique_ptr<test::OtherVolume> volume;
    QString output = sandbox.make_dir(QStringLiteral("out"));
    if (across_devices) {
        volume = std::make_unique<test::OtherVolume>(watch, QStringLiteral("256m"));
        if (!volume->valid()) {
            QSKIP(qPrintable(volume->reason()));
        }
        output = volume->folder();
    }
    constexpr int FILES = 40;
    QSet<QByteArray> contents;
    for (int n = 0; n < FILES; ++n) {
        const QByteArray content = QByteArray("page %1 of the scan\n")
                                       .replace("%1", QByteArray::number(n))
                                       .repeated(across_devices ? 8000 : 20);
        contents.insert(QCryptographicHash::hash(content, QCryptographicHash::Sha256));
        sandbox.write_file(QStringLiteral("watch/f%1.txt").arg(n, 3, 10, QLatin1Char('0')), content);
    }
    test::age_files(watch);
    // The store exists before the runs, so this is about the files, not about creating it.
    QCOMPARE(run_cli(this, {QStringLiteral("stats")}, sandbox.work_dir()).status, 0);

    std::vector<QProcess*> processes;
    for (int i = 0; i < runs; ++i) {
        processes.push_back(start_cli(
            this, {QStringLiteral("organize"), watch, QStringLiteral("--output"), output, QStringLiteral("--json")},
            sandbox.work_dir()));
    }
    int moved = 0;
    int taken = 0;
    for (QProcess* process : processes) {
        const Outcome outcome = finish(process);
        for (const QByteArray& line : outcome.out.split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            const QString reason = object.value(QStringLiteral("reason")).toString();
            if (object.contains(QStringLiteral("destination"))) {
                ++moved;
            } else if (reason == QLatin1String("taken")) {
                QCOMPARE(object.value(QStringLiteral("message")).toString(), QStringLiteral("taken by another run"));
                ++taken;
            } else if (!reason.isEmpty()) {
                QFAIL(line.constData());
            }
        }
        QVERIFY2(outcome.status == 0, outcome.out.constData());
    }
    QCOMPARE(moved, FILES);

    const QStringList files = files_below({watch, output});
    QCOMPARE(files.size(), FILES);
    QSet<QByteArray> on_disk;
    for (const QString& file : files) {
        on_disk.insert(QCryptographicHash::hash(bytes_of(file), QCryptographicHash::Sha256));
        QVERIFY2(file.startsWith(output + QStringLiteral("/Documents/f")), qPrintable(file));
    }
    QCOMPARE(on_disk, contents);

    const QString db_path = sandbox.store_path();
    const QStringList per_source = query(db_path, "SELECT original_path, COUNT(*) FROM file_operations "
                                                  "WHERE success = 1 GROUP BY original_path");
    QCOMPARE(per_source.size(), FILES);
    for (const QString& row : per_source) {
        QVERIFY2(row.endsWith(QLatin1String("|1")), qPrintable(row));
    }
    QCOMPARE(query(db_path, "SELECT COUNT(*) FROM file_operations WHERE success = 0"), QStringList{"0"});
    QCOMPARE(query(db_path, "SELECT COUNT(*) FROM move_intents"), QStringList{"0"});
}

void TestCliDurability::starts_at_the_same_instant_data() {
    QTest::addColumn<bool>("store_exists");
    QTest::newRow("new store") << false;
    QTest::newRow("existing store") << true;
}

// Runs started together on a store that is being created, or opened, by the others: each starts
// and organizes its own folder.
void TestCliDurability::starts_at_the_same_instant() {
    QFETCH(bool, store_exists);
    for (int round = 0; round < 4; ++round) {
        test::TestSandbox sandbox;
        if (store_exists) {
            QCOMPARE(run_cli(this, {QStringLiteral("stats")}, sandbox.work_dir()).status, 0);
            sandbox.write_file(QStringLiteral("first/old.txt"), "an older note");
            test::age_files(sandbox.path(QStringLiteral("first")));
            QCOMPARE(
                run_cli(this, {QStringLiteral("organize"), sandbox.path(QStringLiteral("first"))}, sandbox.work_dir())
                    .status,
                0);
        }
        std::vector<QProcess*> processes;
        for (int i = 0; i < 4; ++i) {
            const QString folder = sandbox.make_dir(QStringLiteral("watch%1").arg(i));
            sandbox.write_file(QStringLiteral("watch%1/note%1.txt").arg(i), "note number " + QByteArray::number(i));
            test::age_files(folder);
            processes.push_back(start_cli(this, {QStringLiteral("organize"), folder}, sandbox.work_dir()));
        }
        for (int i = 0; i < 4; ++i) {
            const Outcome outcome = finish(processes[static_cast<size_t>(i)]);
            QVERIFY2(outcome.status == 0, outcome.err.constData());
            QVERIFY(QFileInfo::exists(sandbox.path(QStringLiteral("watch%1/Organized/Documents/note%1.txt").arg(i))));
        }
    }
}

void TestCliDurability::commands_recover_an_undo_cut_short_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("file_moved_back"); // how far the undo got before its process died
    for (const char* command : {"history", "stats", "undo", "organize"}) {
        QTest::addRow("%s, undo died before the move", command) << QString::fromLatin1(command) << false;
        QTest::addRow("%s, undo died after the move", command) << QString::fromLatin1(command) << true;
    }
}

// An undo whose process died leaves its mark and intent in the store. The next command that reads
// or changes the history resolves it first, so the history matches where the file is.
void TestCliDurability::commands_recover_an_undo_cut_short() {
    QFETCH(QString, command);
    QFETCH(bool, file_moved_back);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const QString original = sandbox.write_file(QStringLiteral("watch/report.txt"), "quarterly report");
    test::age_files(watch);
    QCOMPARE(run_cli(this, {QStringLiteral("organize"), watch}, sandbox.work_dir()).status, 0);
    const QString filed = watch + QStringLiteral("/Organized/Documents/report.txt");
    QVERIFY(QFileInfo::exists(filed));
    const QString db_path = sandbox.store_path();
    const QString id = query(db_path, "SELECT id FROM file_operations WHERE success = 1").value(0);

    // What the undo had done when it died: the mark taken and its intent written (in one
    // transaction), and perhaps the file moved back.
    const QString sql = QStringLiteral("UPDATE file_operations SET can_undo = 0 WHERE id = %1; "
                                       "INSERT INTO move_intents (kind, filename, source, destination, category, "
                                       "file_size, undo_of, owner_pid, started) VALUES ('undo', 'report.txt', "
                                       "'%2', '%3', 'Undo', 16, %1, %4, '2025-01-01T00:00:00')")
                            .arg(id, filed, original)
                            .arg(dead_pid());
    for (const QString& statement : sql.split(QStringLiteral("; "))) {
        QCOMPARE(query(db_path, statement.toUtf8().constData()), QStringList{});
    }
    if (file_moved_back) {
        QVERIFY(QFile::rename(filed, original));
    }

    QStringList arguments{command};
    if (command == QLatin1String("undo")) {
        arguments << id;
    } else if (command == QLatin1String("organize")) {
        arguments << sandbox.make_dir(QStringLiteral("elsewhere"));
    }
    const Outcome outcome = run_cli(this, arguments, sandbox.work_dir());

    QCOMPARE(query(db_path, "SELECT COUNT(*) FROM move_intents"), QStringList{"0"});
    const QStringList undo_rows = query(db_path, "SELECT COUNT(*) FROM file_operations WHERE operation_type = 'undo'");
    const QString can_undo =
        query(db_path,
              QStringLiteral("SELECT can_undo FROM file_operations WHERE id = %1").arg(id).toUtf8().constData())
            .value(0);
    if (command == QLatin1String("undo") && !file_moved_back) {
        // Undoable again, and this undo then did it.
        QCOMPARE(outcome.status, 0);
        QCOMPARE(bytes_of(original), QByteArray("quarterly report"));
        QVERIFY(!QFileInfo::exists(filed));
        QCOMPARE(undo_rows, QStringList{"1"});
    } else if (file_moved_back) {
        // The undo had happened: the history now says so, once.
        QCOMPARE(bytes_of(original), QByteArray("quarterly report"));
        QCOMPARE(undo_rows, QStringList{"1"});
        QCOMPARE(can_undo, QStringLiteral("0"));
        if (command == QLatin1String("undo")) {
            QCOMPARE(outcome.status, 1);
            QVERIFY2(outcome.err.contains("already undone"), outcome.err.constData());
        }
    } else {
        // It had not: the file is still filed and its move can be undone.
        QCOMPARE(bytes_of(filed), QByteArray("quarterly report"));
        QCOMPARE(undo_rows, QStringList{"0"});
        QCOMPARE(can_undo, QStringLiteral("1"));
        if (command == QLatin1String("history")) {
            QVERIFY2(!outcome.out.contains("[undone]"), outcome.out.constData());
        }
    }
}

// `undo` in one process while `watch` runs in another on the same folder: the watch leaves the
// restored file where the undo put it until the file changes.
void TestCliDurability::watch_leaves_a_file_another_process_restored() {
#ifdef Q_OS_WIN
    QSKIP("a watch stops on SIGTERM, which Windows has no way to send to another process");
#else
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    QProcess* watcher = start_cli(this, {QStringLiteral("watch"), watch, QStringLiteral("--json")}, sandbox.work_dir());
    QTRY_VERIFY_WITH_TIMEOUT(logged(sandbox, QStringLiteral("Started monitoring ") + watch), 60000);
    const QString original = sandbox.write_file(QStringLiteral("watch/contract.txt"), "signed contract");
    const QString filed = watch + QStringLiteral("/Organized/Documents/contract.txt");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(filed), 60000);
    const QString db_path = sandbox.store_path();
    QString id;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(id = query(db_path, "SELECT id FROM file_operations WHERE success = 1 AND operation_type = 'organize'")
                   .value(0))
             .isEmpty(),
        60000);

    const Outcome undone = run_cli(this, {QStringLiteral("undo"), id}, sandbox.work_dir());
    QVERIFY2(undone.status == 0, undone.err.constData());
    QVERIFY(QFileInfo::exists(original));
    // The watch sees it come back and leaves it.
    QTRY_VERIFY_WITH_TIMEOUT(logged(sandbox, QStringLiteral("Leaving %1 where an undo put it").arg(original)), 60000);
    QCOMPARE(bytes_of(original), QByteArray("signed contract"));
    QVERIFY(!QFileInfo::exists(filed));

    // Changed by the user: an ordinary file again, which the watch takes.
    {
        QFile file(original);
        QVERIFY(file.open(QIODevice::Append));
        file.write(", amended");
    }
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(original), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(bytes_of(filed), QByteArray("signed contract, amended"), 60000);
    ::kill(static_cast<pid_t>(watcher->processId()), SIGTERM);
    QCOMPARE(finish(watcher).status, 0);
#endif
}

void TestCliDurability::watch_ends_when_its_folder_goes_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("removed") << "removed";
    QTest::newRow("renamed") << "renamed";
    QTest::newRow("unmounted") << "unmounted";
}

// A watch whose folder is removed, renamed or unmounted ends with a message naming the folder and
// status 1.
void TestCliDurability::watch_ends_when_its_folder_goes() {
    QFETCH(QString, how);
    test::TestSandbox sandbox;
    QString watch = sandbox.make_dir(QStringLiteral("watch"));
    std::unique_ptr<test::OtherVolume> volume;
    if (how == QLatin1String("unmounted")) {
        volume = std::make_unique<test::OtherVolume>(watch);
        if (!volume->valid()) {
            QSKIP(qPrintable(volume->reason()));
        }
        if (!volume->is_private_mount()) {
            QSKIP("a file system to unmount is mounted for the test only by root on Linux");
        }
        watch = volume->folder();
    }
    QProcess* watcher = start_cli(
        this, {QStringLiteral("watch"), watch, QStringLiteral("--output"), sandbox.make_dir(QStringLiteral("out"))},
        sandbox.work_dir());
    QTRY_VERIFY_WITH_TIMEOUT(logged(sandbox, QStringLiteral("Started monitoring ") + watch), 60000);
    if (how == QLatin1String("removed")) {
        QVERIFY(QDir(watch).removeRecursively());
    } else if (how == QLatin1String("renamed")) {
        QVERIFY(QDir().rename(watch, watch + QStringLiteral("-old")));
    } else {
        // The mount point holds the watch folder; a lazy unmount takes it away under the watch.
        QCOMPARE(QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), QFileInfo(watch).path()}), 0);
    }
    const Outcome outcome = finish(watcher);
    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.err.contains(("Watch folder unavailable: " + watch).toUtf8()), outcome.err.constData());
    QVERIFY2(outcome.err.contains("Monitoring stopped"), outcome.err.constData());
}

QTEST_GUILESS_MAIN(TestCliDurability)
#include "tst_cli_durability.moc"
