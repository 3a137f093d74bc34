// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/config.h"
#include "tests/support/symlink.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cmath>

using namespace ordivane;

// Pins down what an AppConfig holds once it is built: its defaults, the numbers it refuses with
// ConfigValidationError, the form its three folder paths take, and how run_config derives one from
// Settings. Functions ending in _data fill a table, and Qt Test calls the function of the same
// name without that ending once per row, where QFETCH reads the columns by name. Each test builds
// its own configuration, so no state passes between them. The range tests use made-up folders such
// as /w and create nothing on disk, because construction does not need the folders to exist.
class TestAppConfig final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void integer_fields_below_one_are_refused_data();
    void integer_fields_below_one_are_refused();
    void paths_are_normalized_data();
    void paths_are_normalized();
    void derived_from_settings_data();
    void derived_from_settings();
    void quiet_period_range_data();
    void quiet_period_range();
};

void TestAppConfig::defaults() {
    test::TestSandbox sandbox;
    const AppConfig config({.watch_folder = sandbox.root(),
                            .organized_folder = sandbox.path(QStringLiteral("Organized")),
                            .duplicate_folder = sandbox.path(QStringLiteral("Duplicates"))});
    // The three folders are the only fields given above, so each value from here on is a default.
    // A changed default has to be changed here too.
    QVERIFY(config.auto_rename);
    QVERIFY(config.enable_duplicates);
    QVERIFY(!config.cloud_backup);
    QVERIFY(!config.ai_classification);
    QCOMPARE(config.max_file_size_mb, 1000);
    QCOMPARE(config.scan_interval_sec, 5);
    // The default is also the smallest quiet period that quiet_period_range accepts, so raising
    // the lower limit above 0.5 would make a default configuration throw.
    QCOMPARE(config.quiet_seconds, 0.5);
}

// Each refused row breaks one field and leaves the other valid, so the error can be pinned to a
// single name. The pair 1 and 1 shows that the lower limit itself is accepted.
void TestAppConfig::integer_fields_below_one_are_refused_data() {
    QTest::addColumn<int>("max_file_size_mb");
    QTest::addColumn<int>("scan_interval_sec");
    QTest::addColumn<QString>("named_field"); // empty: accepted
    QTest::newRow("both at the minimum") << 1 << 1 << "";
    QTest::newRow("size limit zero") << 0 << 5 << "max_file_size_mb";
    QTest::newRow("size limit negative") << -20 << 5 << "max_file_size_mb";
    QTest::newRow("interval zero") << 1000 << 0 << "scan_interval_sec";
    QTest::newRow("interval negative") << 1000 << -1 << "scan_interval_sec";
}

void TestAppConfig::integer_fields_below_one_are_refused() {
    QFETCH(int, max_file_size_mb);
    QFETCH(int, scan_interval_sec);
    QFETCH(QString, named_field);
    // Designated initializers must follow the order in which the fields are declared, and a field
    // left out keeps its default.
    const AppConfigFields fields{.watch_folder = QStringLiteral("/w"),
                                 .organized_folder = QStringLiteral("/w/Organized"),
                                 .duplicate_folder = QStringLiteral("/w/Duplicates"),
                                 .max_file_size_mb = max_file_size_mb,
                                 .scan_interval_sec = scan_interval_sec};
    // Both outcomes end in a check, so one body serves accepted and refused rows. For 0 and 5 the
    // constructor must throw and the text must contain "max_file_size_mb"; if it returned instead,
    // the non-empty named_field would fail the first check. For 1 and 1 the name is empty, so a
    // throw fails in the handler and prints the error's own text.
    try {
        const AppConfig config(fields);
        QVERIFY2(named_field.isEmpty(), "an out-of-range field was accepted");
        QCOMPARE(config.max_file_size_mb, max_file_size_mb);
        QCOMPARE(config.scan_interval_sec, scan_interval_sec);
    } catch (const ConfigValidationError& error) {
        QVERIFY2(!named_field.isEmpty(), error.what());
        QVERIFY2(QString::fromUtf8(error.what()).contains(named_field), error.what());
    }
}

void TestAppConfig::paths_are_normalized_data() {
    // Paths are relative to the sandbox root unless absolute; "@" marks the working folder, "^"
    // the drive an absolute path without one is on (the working folder's; nothing off Windows).
    QTest::addColumn<QString>("given");
    // Besides the two markers above, "%" stands for the sandbox root. It is the root as handed out
    // in the given path, but its resolved form in the expected one.
    QTest::addColumn<QString>("expected");
    QTest::newRow("relative to the working folder") << "watch"
                                                    << "@/watch";
    QTest::newRow("dot and dot-dot") << "a/./b/../c"
                                     << "@/a/c";
    QTest::newRow("trailing separator") << "/srv/files/"
                                        << "^/srv/files";
    // The dot-dot is worked out although none of these folders exist: "place" and ".." cancel out
    // and leave /no/such/other.
    QTest::newRow("absent absolute path") << "/no/such/place/../other"
                                          << "^/no/such/other";
    QTest::newRow("link resolved") << "%/link"
                                   << "%/real";
    // The part that exists is resolved and the absent rest is appended unchanged, so link becomes
    // real and new/deeper stays.
    QTest::newRow("link with absent tail") << "%/link/new/deeper"
                                           << "%/real/new/deeper";
    // "real" and "link" both sit directly in the root, so one step up from the link's target is
    // the root itself.
    QTest::newRow("dot-dot after link leaves the target") << "%/link/../sibling"
                                                          << "%/sibling";
}

void TestAppConfig::paths_are_normalized() {
    QFETCH(QString, given);
    QFETCH(QString, expected);
    test::TestSandbox sandbox;
    // The sandbox root may itself sit behind a link; compare against its resolved form.
    const QString root = QDir(sandbox.root()).canonicalPath();
    // The link's target has to exist before the link is made, and it must be a folder so that
    // paths can continue below it.
    QVERIFY(QDir().mkpath(sandbox.path(QStringLiteral("real"))));
    // The row's text is tested before it is expanded, so a sandbox path that happens to contain
    // "link" plays no part. Rows without a link still run on systems where none can be created.
    if (given.contains(QLatin1String("link"))) {
        MAKE_SYMLINK_OR_SKIP(sandbox.path(QStringLiteral("real")), sandbox.path(QStringLiteral("link")));
    }
    // The working folder may also be reached through a link, so the expected side uses its
    // resolved path.
    const QString work = QDir::current().canonicalPath();
#if defined(Q_OS_WIN)
    // The first two characters are the drive, such as "C:" from "C:/build". Elsewhere the string
    // stays empty, so "^/srv/files" becomes "/srv/files".
    const QString drive = work.left(2);
#else
    const QString drive;
#endif
    const auto expand = [&](QString text, const QString& sandbox_root) {
        text.replace(QLatin1Char('%'), sandbox_root);
        text.replace(QLatin1Char('@'), work);
        text.replace(QLatin1Char('^'), drive);
        return text;
    };
    const QString path = expand(given, sandbox.root());
    // The same path goes into the three fields, so a folder that skipped normalization would show
    // up in one of the comparisons below.
    const AppConfig config({.watch_folder = path, .organized_folder = path, .duplicate_folder = path});
    const QString want = expand(expected, root);
    QCOMPARE(config.watch_folder, want);
    QCOMPARE(config.organized_folder, want);
    QCOMPARE(config.duplicate_folder, want);
    // The free function has to agree with what the constructor stores, since other code may
    // compare its result with a configured folder.
    QCOMPARE(normalize_path(path), want);
}

void TestAppConfig::derived_from_settings_data() {
    QTest::addColumn<QString>("output"); // relative to the sandbox; empty: the default
    QTest::addColumn<QString>("expected_output");
    QTest::newRow("default output") << QString() << QStringLiteral("inbox/Organized");
    // The detour through "sorted/.." also shows that a chosen output folder is normalized on its
    // way through run_config.
    QTest::newRow("output of its own") << QStringLiteral("sorted/../out") << QStringLiteral("out");
}

void TestAppConfig::derived_from_settings() {
    QFETCH(QString, output);
    QFETCH(QString, expected_output);
    test::TestSandbox sandbox;
    Settings settings;
    // The trailing slash is deliberate and must be gone from the result. The folder is never
    // created, so the expected path is built from the sandbox's resolved root.
    settings.watch_folder = sandbox.path(QStringLiteral("inbox/"));
    settings.output_folder = output.isEmpty() ? QString() : sandbox.path(output);
    // The values from here to the quiet period differ from the defaults checked above (250 against
    // 1000, 9 against 5, 7.5 against 0.5), so a setting that was not carried over would be
    // noticed.
    settings.enable_duplicates = false;
    settings.ai_classification = true;
    settings.max_file_size_mb = 250;
    settings.scan_interval_sec = 9;
    settings.quiet_seconds = 7.5;
    settings.mode = RunMode::batch;

    const AppConfig config = run_config(settings);
    const QString root = QDir(sandbox.root()).canonicalPath();
    QCOMPARE(config.watch_folder, root + QStringLiteral("/inbox"));
    QCOMPARE(config.organized_folder, root + QLatin1Char('/') + expected_output);
    // The duplicates folder follows the watch folder, even in the row where the output goes
    // elsewhere.
    QCOMPARE(config.duplicate_folder, root + QStringLiteral("/inbox/Duplicates"));
    QVERIFY(!config.enable_duplicates);
    QVERIFY(config.ai_classification);
    QCOMPARE(config.max_file_size_mb, 250);
    QCOMPARE(config.scan_interval_sec, 9);
    QCOMPARE(config.quiet_seconds, 7.5);
    // Nothing above sets these two, so they must come out with the defaults of AppConfig.
    QVERIFY(config.auto_rename);
    QVERIFY(!config.cloud_backup);

    // An ordered_json object keeps its keys in insertion order, so comparing the dumped text fixes
    // the order of the keys as well as their choice. The scan interval and the quiet period are
    // not part of the snapshot, and adding a key means changing this string.
    const nlohmann::ordered_json snapshot = config_snapshot(config);
    QCOMPARE(QString::fromStdString(snapshot.dump()),
             QStringLiteral("{\"watch_folder\":\"%1\",\"organized_folder\":\"%2\",\"duplicate_folder\":\"%3\","
                            "\"enable_duplicates\":false,\"ai_classification\":true,\"max_file_size_mb\":250}")
                 .arg(config.watch_folder, config.organized_folder, config.duplicate_folder));

    // A record out of range is refused by the configuration it would make.
    settings.max_file_size_mb = 0;
    QVERIFY_THROWS_EXCEPTION(ConfigValidationError, run_config(settings));
}

void TestAppConfig::quiet_period_range_data() {
    QTest::addColumn<double>("quiet_seconds");
    QTest::addColumn<bool>("accepted");
    // Both ends of the range, 0.5 and 60, belong to it; 0.49 and 60.01 lie just outside.
    QTest::newRow("shortest") << 0.5 << true;
    QTest::newRow("a network share") << 7.5 << true;
    QTest::newRow("longest") << 60.0 << true;
    QTest::newRow("just below the shortest") << 0.49 << false;
    QTest::newRow("zero") << 0.0 << false;
    QTest::newRow("negative") << -1.0 << false;
    QTest::newRow("just above the longest") << 60.01 << false;
    // Every ordering comparison with NaN is false, so a check that merely refuses values below 0.5
    // or above 60 would let it through. The check has to demand that the value lies within the
    // range.
    QTest::newRow("not a number") << std::nan("") << false;
}

void TestAppConfig::quiet_period_range() {
    QFETCH(double, quiet_seconds);
    QFETCH(bool, accepted);
    const AppConfigFields fields{.watch_folder = QStringLiteral("/w"),
                                 .organized_folder = QStringLiteral("/w/Organized"),
                                 .duplicate_folder = QStringLiteral("/w/Duplicates"),
                                 .quiet_seconds = quiet_seconds};
    // As with the integer fields, a row passes either by being stored unchanged or by an error
    // that names quiet_seconds.
    try {
        const AppConfig config(fields);
        QVERIFY2(accepted, "an out-of-range quiet period was accepted");
        QCOMPARE(config.quiet_seconds, quiet_seconds);
    } catch (const ConfigValidationError& error) {
        QVERIFY2(!accepted, error.what());
        QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("quiet_seconds")), error.what());
    }
}

// This main creates a QCoreApplication, so the test needs no display. The moc include below is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_app_config.moc"
